// The standard library's error paths for the Windows programs: a fatal error with the library's own
// text, without the library parts that its own versions bring into every program.
//
// std::string and std::vector report impossible sizes and bad positions through these functions. The
// library's own versions throw std::logic_error and its kin, whose constructors need the library's
// older reference-counted string, and the throw needs the whole unwinder. The programs are built
// without exceptions and never expect these errors, so each ends the program with its text
// (fatal_error.h). Defining every function of that one library file keeps the file out of the link; a
// program that still needed it would fail to link rather than carry both.
#include <cstdarg>
#include <cstddef>
#include "fatal_error.h"

#ifdef __GLIBCXX__

namespace {

// The text of an error the standard library reports.
class LibraryError {
public:
    explicit LibraryError(const char* pszWhat) { Append(pszWhat); }

    // The text of a position error, from the library's own format: it uses only %s, %zu and %%.
    LibraryError(const char* pszFormat, va_list args)
    {
        for (const char* p = pszFormat; *p; ++p) {
            if (p[0] == '%' && p[1] == 's') {
                Append(va_arg(args, const char*));
                ++p;
            } else if (p[0] == '%' && p[1] == 'z' && p[2] == 'u') {
                AppendNumber(va_arg(args, size_t));
                p += 2;
            } else if (p[0] == '%' && p[1] == '%') {
                AppendChar('%');
                ++p;
            } else {
                AppendChar(*p);
            }
        }
    }

    [[noreturn]] void End() const { AfxFatalError(m_szWhat); }

private:
    void Append(const char* psz)
    {
        while (psz && *psz)
            AppendChar(*psz++);
    }

    // Decimal digits by hand: the C library's formatting would bring in a printf of its own.
    void AppendNumber(size_t n)
    {
        char szDigits[24];
        size_t nDigits = 0;
        do {
            szDigits[nDigits++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n);
        while (nDigits)
            AppendChar(szDigits[--nDigits]);
    }

    void AppendChar(char c)
    {
        if (m_nLength + 1 < sizeof m_szWhat) {
            m_szWhat[m_nLength++] = c;
            m_szWhat[m_nLength] = '\0';
        }
    }

    char m_szWhat[256] = "";
    size_t m_nLength = 0;
};

// Ends the program with pszWhat: one copy, which each function below would otherwise inline.
[[noreturn]] __attribute__((noinline)) void EndWith(const char* pszWhat)
{
    LibraryError(pszWhat).End();
}

}  // namespace

namespace std {

void __throw_bad_exception() { EndWith("std::bad_exception"); }
void __throw_bad_alloc() { EndWith("std::bad_alloc"); }
void __throw_bad_array_new_length() { EndWith("std::bad_array_new_length"); }
void __throw_bad_cast() { EndWith("std::bad_cast"); }
void __throw_bad_typeid() { EndWith("std::bad_typeid"); }
void __throw_logic_error(const char* pszWhat) { EndWith(pszWhat); }
void __throw_domain_error(const char* pszWhat) { EndWith(pszWhat); }
void __throw_invalid_argument(const char* pszWhat) { EndWith(pszWhat); }
void __throw_length_error(const char* pszWhat) { EndWith(pszWhat); }
void __throw_out_of_range(const char* pszWhat) { EndWith(pszWhat); }
void __throw_runtime_error(const char* pszWhat) { EndWith(pszWhat); }
void __throw_range_error(const char* pszWhat) { EndWith(pszWhat); }
void __throw_overflow_error(const char* pszWhat) { EndWith(pszWhat); }
void __throw_underflow_error(const char* pszWhat) { EndWith(pszWhat); }

// From another file of the library (std::function's), whose own version throws.
void __throw_bad_function_call() { EndWith("bad_function_call"); }

void __throw_out_of_range_fmt(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    LibraryError error(pszFormat, args);
    va_end(args);
    error.End();
}

}  // namespace std

#endif  // __GLIBCXX__
