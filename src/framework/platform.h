// The few Win32 types and constants the portable code needs, real on Windows and stand-ins elsewhere.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdint>
typedef int BOOL;
typedef unsigned int UINT;
typedef uint32_t DWORD;
typedef const char* LPCTSTR;
typedef const char* LPCSTR;
#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#endif
