# The portable code, compiled by both flavours from this one rule: the archive format (readers
# and writer), the INI text parser, and the framework pieces they stand on. The host flavour adds the POSIX file layer,
# the Windows flavour its Win32 one.
file(GLOB PORTABLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/archive/*.cpp)
# The Windows programs' own crc32 in place of zlib's (cmake/windows.cmake); the builder uses zlib's.
list(FILTER PORTABLE_SOURCES EXCLUDE REGEX "/zlib_crc32\\.cpp$")
list(APPEND PORTABLE_SOURCES
     ${CMAKE_SOURCE_DIR}/src/script/ini_text.cpp
     ${CMAKE_SOURCE_DIR}/src/script/ini_text_decode.cpp
     ${CMAKE_SOURCE_DIR}/src/framework/cstring.cpp
     ${CMAKE_SOURCE_DIR}/src/framework/exceptions.cpp
     ${CMAKE_SOURCE_DIR}/src/framework/stdio_file.cpp)
# The LZMA decoder of the data archive's solid blocks, kept as zlib is (third_party/lzma): each
# flavour builds it as a library of its own beside the portable code.
set(LZMA_DIR ${CMAKE_SOURCE_DIR}/third_party/lzma)
