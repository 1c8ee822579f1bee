# Cross toolchain for the 32-bit Windows programs, linked statically. GoogleTest needs the
# posix thread model (std::mutex); a build without tests uses the win32 model, which keeps
# the threads library out of the programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ONESETUP_MINGW_THREADS)
if(ONESETUP_MINGW_THREADS STREQUAL "win32")
  set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
  set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
else()
  set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
  set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
endif()
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
