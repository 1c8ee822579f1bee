// Reading the final path of an open handle.
#include "final_path.h"

#include <vector>

#include "file_system_path.h"

CString FinalPathOf(HANDLE hFile)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD nLength = GetFinalPathNameByHandleW(hFile, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (nLength == 0)
            return CString();
        if (nLength < buffer.size())
            return PathFromSystem(buffer.data());
        buffer.resize(nLength + 1);
    }
}
