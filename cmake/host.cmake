# The host flavour: the builder, native tests under sanitizers, the fuzzer, and the
# Windows flavour as a sub-build whose test programs run under Wine.
include(ExternalProject)
enable_testing()

set(SRC ${CMAKE_SOURCE_DIR}/src)
set(CMAKE_CXX_FLAGS "${CMAKE_CXX_FLAGS} -Wall -Wextra -Werror=format")
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release)
endif()

include(${CMAKE_SOURCE_DIR}/cmake/portable_sources.cmake)
list(APPEND PORTABLE_SOURCES ${SRC}/framework/file_posix.cpp)

find_package(ZLIB REQUIRED)
# The builder's compressor: zlib streams from a better parse than zlib's own deflate makes.
find_path(LIBDEFLATE_INCLUDE_DIR libdeflate.h REQUIRED)
find_library(LIBDEFLATE_LIBRARY deflate REQUIRED)
# The builder's encoder of solid blocks.
find_package(LibLZMA REQUIRED)

# The readers and the writer, optimised, for the builder.
add_library(lzma_dec STATIC ${LZMA_DIR}/LzmaDec.c)
target_include_directories(lzma_dec SYSTEM PUBLIC ${LZMA_DIR})
add_library(archive_host STATIC ${PORTABLE_SOURCES})
target_include_directories(archive_host PUBLIC ${SRC})
target_link_libraries(archive_host PUBLIC ZLIB::ZLIB lzma_dec)

# The builder: its code in a library that the builder tests link too, main.cpp apart.
# Its folders: project/ (project files and the rules for names), image/ (packing and the setup
# program's image), commands/ (the subcommands); what all three use lies beside them.
file(GLOB_RECURSE BUILDER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/mksetup/*.cpp)
list(FILTER BUILDER_SOURCES EXCLUDE REGEX "/main\\.cpp$")
# The setup program's texts in the other languages, from lang/*.ini.
find_program(PYTHON3 python3 REQUIRED)
file(GLOB LANGUAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lang/*.ini)
set(LANGUAGE_SOURCE ${CMAKE_BINARY_DIR}/generated/language_texts.cpp)
add_custom_command(OUTPUT ${LANGUAGE_SOURCE}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
                   COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/language-packs.py --setup-source ${LANGUAGE_SOURCE}
                   DEPENDS ${CMAKE_SOURCE_DIR}/scripts/language-packs.py ${LANGUAGE_FILES} ${SRC}/res/resource.h
                           ${SRC}/res/setup.rc ${SRC}/res/uninstall.rc
                   VERBATIM)
list(APPEND BUILDER_SOURCES ${LANGUAGE_SOURCE})
find_package(Threads REQUIRED)
add_library(mksetup_core STATIC ${BUILDER_SOURCES})
target_include_directories(mksetup_core PUBLIC ${CMAKE_SOURCE_DIR}/tools/mksetup)
target_include_directories(mksetup_core SYSTEM PUBLIC ${LIBDEFLATE_INCLUDE_DIR})
target_link_libraries(mksetup_core PUBLIC archive_host Threads::Threads ${LIBDEFLATE_LIBRARY} LibLZMA::LibLZMA)
add_executable(mksetup ${CMAKE_SOURCE_DIR}/tools/mksetup/commands/main.cpp)
target_link_libraries(mksetup PRIVATE mksetup_core)
set_target_properties(mksetup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ONESETUP_OUT_DIR})
target_compile_definitions(mksetup PRIVATE ONESETUP_VERSION="${PROJECT_VERSION}")
include(${CMAKE_SOURCE_DIR}/cmake/package.cmake)

# The same sources under AddressSanitizer and UndefinedBehaviorSanitizer, for the tests.
set(SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_library(archive_sanitized STATIC ${PORTABLE_SOURCES})
target_include_directories(archive_sanitized PUBLIC ${SRC})
target_compile_options(archive_sanitized PUBLIC ${SANITIZE} -g -O1)
target_link_options(archive_sanitized PUBLIC ${SANITIZE})
target_link_libraries(archive_sanitized PUBLIC ZLIB::ZLIB lzma_dec)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(archive_sanitized PUBLIC -fsanitize=fuzzer-no-link)
endif()

# The test-support layer (tests/support: scratch folders, whole files, byte generators, archives
# written and read whole), built with the sanitizers of the tests that link it, on the sanitized
# archive code.
file(GLOB TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(test_support STATIC ${TEST_SUPPORT_SOURCES})
target_include_directories(test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
target_compile_options(test_support PUBLIC ${SANITIZE} -g -O1)
target_link_options(test_support PUBLIC ${SANITIZE})
target_link_libraries(test_support PUBLIC archive_sanitized)

add_subdirectory(tests/host)

# The Windows programs: always the 32-bit product in out/. The tests run the same code
# built for WINDOWS_TEST_ARCH: i686 where this kernel runs 32-bit code (32-bit Wine),
# else x86_64 under 64-bit Wine.
set(WINDOWS_TEST_ARCH "i686" CACHE STRING "Windows architecture of the test programs (i686 or x86_64)")
set(WINDOWS_BUILD_DIR ${CMAKE_BINARY_DIR}/windows)
if(WINDOWS_TEST_ARCH STREQUAL "i686")
  set(PRODUCT_BUILD_TESTS ON)
  set(PRODUCT_THREADS posix)
else()
  set(PRODUCT_BUILD_TESTS OFF)
  set(PRODUCT_THREADS win32)
endif()
ExternalProject_Add(windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${WINDOWS_BUILD_DIR}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
             -DONESETUP_PROGRAM_DIR=${ONESETUP_OUT_DIR}
             -DONESETUP_BUILD_TESTS=${PRODUCT_BUILD_TESTS} -DONESETUP_MINGW_THREADS=${PRODUCT_THREADS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON
  STEP_TARGETS configure)  # windows-configure: scripts/build.sh --demo then builds a few of its targets

if(WINDOWS_TEST_ARCH STREQUAL "i686")
  set(WINDOWS_TEST_BUILD_DIR ${WINDOWS_BUILD_DIR})
  set(WINDOWS_TEST_PROGRAM_DIR ${ONESETUP_OUT_DIR})
else()
  set(WINDOWS_TEST_BUILD_DIR ${CMAKE_BINARY_DIR}/windows-${WINDOWS_TEST_ARCH})
  set(WINDOWS_TEST_PROGRAM_DIR ${WINDOWS_TEST_BUILD_DIR}/out)
  ExternalProject_Add(windows_tests
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${WINDOWS_TEST_BUILD_DIR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-${WINDOWS_TEST_ARCH}.cmake
               -DCMAKE_BUILD_TYPE=Release -DONESETUP_PROGRAM_DIR=${WINDOWS_TEST_PROGRAM_DIR}
               -DONESETUP_BUILD_TESTS=ON
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON
    STEP_TARGETS configure)
endif()

set(RUN_WINE ${CMAKE_SOURCE_DIR}/scripts/run-wine.sh)
# Every test that runs Windows programs under Wine gets the folders of the build and of the
# programs, the Python test support, and one lock: they share the one Wine prefix (the first
# free setupN.log in its Windows folder, the products installed in it), so ctest -j must never
# run two of them at once.
set(WINE_TEST_ENVIRONMENT
    "ONESETUP_BUILD_DIR=${CMAKE_BINARY_DIR}" "ONESETUP_OUT_DIR=${ONESETUP_OUT_DIR}"
    "ONESETUP_TEST_PROGRAMS=${WINDOWS_TEST_PROGRAM_DIR}" "ONESETUP_E2E_PROGRAMS=${WINDOWS_TEST_BUILD_DIR}/e2e"
    "PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/support" "PYTHONDONTWRITEBYTECODE=1" "MKSETUP=$<TARGET_FILE:mksetup>")
function(add_wine_test_properties name timeout)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} RESOURCE_LOCK wine_prefix
                       ENVIRONMENT "${WINE_TEST_ENVIRONMENT}")
endfunction()
include(${CMAKE_SOURCE_DIR}/tests/windows/tests.cmake)
file(GLOB E2E_CMAKE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*/e2e.cmake)
foreach(f ${E2E_CMAKE})
  include(${f})
endforeach()
