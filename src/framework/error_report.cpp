// Turning a caught exception into the user's message.
#include "error_report.h"

#include <exception>
#include "exceptions.h"
#include "message_box.h"

namespace {
const char kUnknownErrorText[] = "An unexpected error occurred. The operation could not be completed.";
}

CString AfxDescribeCurrentException()
{
    if (!std::current_exception())
        return CString(kUnknownErrorText);
    try {
        throw;
    } catch (const CException& e) {
        CString strText = e.GetErrorMessage();
        return strText.IsEmpty() ? CString(kUnknownErrorText) : strText;
    } catch (const std::exception& e) {
        const char* pszWhat = e.what();
        return CString(pszWhat && *pszWhat ? pszWhat : kUnknownErrorText);
    } catch (...) {
        return CString(kUnknownErrorText);
    }
}

void AfxReportCurrentException()
{
    try {
        CString strText = AfxDescribeCurrentException();
        AfxMessageBox(strText.c_str(), MB_OK | MB_ICONERROR);
    } catch (...) {
        // Describing the error failed too (no memory): a fixed text needs no allocation.
        MessageBoxA(nullptr, kUnknownErrorText, nullptr, MB_OK | MB_ICONERROR);
    }
}
