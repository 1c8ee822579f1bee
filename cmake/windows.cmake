# The Windows flavour: the setup program, the uninstaller and the Windows test programs.
set(ONESETUP_PROGRAM_DIR ${ONESETUP_OUT_DIR} CACHE PATH "Where setupstub.exe and uninst.exe go")
option(ONESETUP_BUILD_TESTS "Build the Windows test programs" ON)
enable_language(RC)

set(CMAKE_CXX_FLAGS "${CMAKE_CXX_FLAGS} -Wall -Wextra -Werror=format -ffunction-sections -fdata-sections")
# Optimised for size: what takes time is the system's work, and the inner loop of inflate has
# options of its own (below).
set(CMAKE_CXX_FLAGS_RELEASE "-Oz")
set(CMAKE_C_FLAGS "${CMAKE_C_FLAGS} -ffunction-sections -fdata-sections")
set(CMAKE_C_FLAGS_RELEASE "-Oz")
set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -static -Wl,--gc-sections")
add_compile_definitions(WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 WINVER=0x0601)
# 32-bit Windows keeps the stack aligned to 4 bytes only: functions need not pad their frames to
# 16 (what needs more, the CRC's vector code, aligns its own frame).
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  set(CMAKE_CXX_FLAGS "${CMAKE_CXX_FLAGS} -mpreferred-stack-boundary=2")
  set(CMAKE_C_FLAGS "${CMAKE_C_FLAGS} -mpreferred-stack-boundary=2")
  set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -mpreferred-stack-boundary=2")
endif()

# Link-time optimisation of the programs' code (the libraries below and the two programs). The
# linker keeps every function that has unwind information: on PE it does not collect unused entries
# of .eh_frame, so --gc-sections alone removes almost nothing from C++ code. Compiled as one unit at
# link time, what is never called is dropped before any code is made. One partition: this compiler
# fails on some of our code when it splits the unit, and one unit is also the smallest.
include(CheckIPOSupported)
check_ipo_supported(RESULT ONESETUP_IPO OUTPUT ipo_output LANGUAGES CXX)
if(NOT ONESETUP_IPO)
  message(FATAL_ERROR "link-time optimisation does not work with ${CMAKE_CXX_COMPILER}: ${ipo_output}")
endif()
set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -flto-partition=one")
# The code made at link time goes into one section, not one per function: the linker aligns each
# section it joins, and the padding between a thousand small functions is more than half a KiB.
# What is never called is gone before then (above), so the sections' collection loses nothing.
# The unwind tables that the support libraries' objects carry are dropped (the script says why).
set(PROGRAM_LINK_SCRIPT ${CMAKE_SOURCE_DIR}/cmake/discard_unwind_tables.ld)
set(PROGRAM_LINK_OPTIONS -fno-function-sections -fno-data-sections -Wl,-T,${PROGRAM_LINK_SCRIPT})

set(SRC ${CMAKE_SOURCE_DIR}/src)
include(${CMAKE_SOURCE_DIR}/cmake/portable_sources.cmake)
# The layers below both programs: the thin Win32 layer, the INI text and folder codes, and the
# installation log with the rules for removing what it lists (the setup program writes logs and
# removes what an earlier installation left, the uninstaller reads logs and removes what they list).
file(GLOB FRAMEWORK_SOURCES CONFIGURE_DEPENDS ${SRC}/framework/*.cpp)
list(FILTER FRAMEWORK_SOURCES EXCLUDE REGEX "_posix\\.cpp$|/program_entry\\.cpp$")
# The two programs' own entry point instead of the C runtime's start-up code (program_entry.cpp);
# the test programs keep the runtime's.
set(PROGRAM_ENTRY ${SRC}/framework/program_entry.cpp)
set_source_files_properties(${PROGRAM_ENTRY} PROPERTIES COMPILE_OPTIONS -fno-lto)
file(GLOB SCRIPT_SOURCES CONFIGURE_DEPENDS ${SRC}/script/*.cpp)
file(GLOB INSTALL_LOG_SOURCES CONFIGURE_DEPENDS ${SRC}/install_log/*.cpp)
# The setup program's own part: the engine, its dialogs and the archive it reads.
file(GLOB CORE_SOURCES CONFIGURE_DEPENDS ${SRC}/engine/*.cpp ${SRC}/ui/*.cpp)
list(APPEND CORE_SOURCES ${PORTABLE_SOURCES} ${SRC}/archive/zlib_crc32.cpp)
list(REMOVE_ITEM CORE_SOURCES ${FRAMEWORK_SOURCES} ${SCRIPT_SOURCES})
list(REMOVE_DUPLICATES CORE_SOURCES)
# The archive writer is the builder's; the Windows tests make their archives with it (tests/windows).
list(REMOVE_ITEM CORE_SOURCES ${SRC}/archive/archive_writer.cpp)

# The programs are built without C++ exceptions: errors come back as results (a file keeps its
# error), and what cannot come back (memory exhausted) ends the program (src/framework/fatal_error.h).
# The unwinder, its tables and the runtime's exception support are then left out. Local statics
# are made without the runtime's guard, which would bring them back: the programs make them on one
# thread. The test programs keep exceptions for their own checks.
# For size the compiler makes each constructor and destructor one body (not a complete and a base
# variant), but one local to every source file: link-time optimisation then keeps a copy per file
# (twenty of std::string's copy constructor). Without that, each is one shared inline function.
set(PRODUCT_CXX_OPTIONS -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-threadsafe-statics
                        -fno-declone-ctor-dtor)

# zlib from its sources (third_party/zlib): without gzip support, without unwind tables, one
# section per function, so that only the inflate the programs call is linked; the inner loop of
# inflate, where an installation spends most of its time, optimised for speed.
set(ZLIB_DIR ${CMAKE_SOURCE_DIR}/third_party/zlib)
add_library(zlib_windows STATIC
            ${ZLIB_DIR}/adler32.c ${ZLIB_DIR}/compress.c ${ZLIB_DIR}/deflate.c ${ZLIB_DIR}/inffast.c
            ${ZLIB_DIR}/inflate.c ${ZLIB_DIR}/inftrees.c ${ZLIB_DIR}/trees.c ${ZLIB_DIR}/uncompr.c ${ZLIB_DIR}/zutil.c)
# BUILDFIXED: the fixed Huffman tables are built at their first use instead of carried (2.2 KiB);
# that first build is not thread-safe, and the programs inflate on one thread only. Without data
# sections of their own: the compiler would put those zero tables in .data, in the file, not .bss.
target_compile_definitions(zlib_windows PRIVATE NO_GZIP BUILDFIXED)
target_compile_options(zlib_windows PRIVATE -fno-asynchronous-unwind-tables -fno-data-sections)
set_source_files_properties(${ZLIB_DIR}/inffast.c PROPERTIES COMPILE_OPTIONS -O2)
target_include_directories(zlib_windows SYSTEM PUBLIC ${ZLIB_DIR})

# The LZMA decoder (third_party/lzma) likewise, its loop optimised for speed as inflate's is.
add_library(lzma_windows STATIC ${LZMA_DIR}/LzmaDec.c)
target_compile_options(lzma_windows PRIVATE -fno-asynchronous-unwind-tables -O2)
target_include_directories(lzma_windows SYSTEM PUBLIC ${LZMA_DIR})

add_library(framework STATIC ${FRAMEWORK_SOURCES})
target_include_directories(framework PUBLIC ${SRC})
target_link_libraries(framework PUBLIC ole32 uuid shell32 gdi32 user32 advapi32)
add_library(script STATIC ${SCRIPT_SOURCES})
target_link_libraries(script PUBLIC framework)
add_library(install_log STATIC ${INSTALL_LOG_SOURCES})
target_link_libraries(install_log PUBLIC script)
foreach(layer framework script install_log)
  target_compile_options(${layer} PRIVATE ${PRODUCT_CXX_OPTIONS})
endforeach()

# Everything of the setup program but its entry point, shared by the program and its tests.
add_library(setup_core STATIC ${CORE_SOURCES})
target_compile_options(setup_core PRIVATE ${PRODUCT_CXX_OPTIONS})
target_link_libraries(setup_core PUBLIC install_log zlib_windows lzma_windows)

# The application shell without its one application object, so that tests can run the main
# dialog and the backdrop in their own process.
file(GLOB APP_SOURCES CONFIGURE_DEPENDS ${SRC}/app/*.cpp)
list(FILTER APP_SOURCES EXCLUDE REGEX "/setup_main\\.cpp$")
add_library(setup_app STATIC ${APP_SOURCES})
target_compile_options(setup_app PRIVATE ${PRODUCT_CXX_OPTIONS})
target_link_libraries(setup_app PUBLIC setup_core)

# The programs' manifests, as they carry them (cmake/minify_manifest.cmake); the resource files
# find these before the sources in src/res.
set(MANIFEST_DIR ${CMAKE_CURRENT_BINARY_DIR}/manifests)
foreach(manifest setup uninstall)
  add_custom_command(OUTPUT ${MANIFEST_DIR}/${manifest}.manifest
    COMMAND ${CMAKE_COMMAND} -DIN=${SRC}/res/${manifest}.manifest -DOUT=${MANIFEST_DIR}/${manifest}.manifest
            -P ${CMAKE_SOURCE_DIR}/cmake/minify_manifest.cmake
    DEPENDS ${SRC}/res/${manifest}.manifest ${CMAKE_SOURCE_DIR}/cmake/minify_manifest.cmake)
endforeach()
set_source_files_properties(${SRC}/app/setupstub.rc PROPERTIES OBJECT_DEPENDS ${MANIFEST_DIR}/setup.manifest)
set_source_files_properties(${SRC}/res/uninstall_manifest.rc PROPERTIES
                            OBJECT_DEPENDS ${MANIFEST_DIR}/uninstall.manifest)

set(SETUP_RESOURCES ${SRC}/res/setup.rc)
add_executable(setupstub WIN32 ${SRC}/app/setup_main.cpp ${PROGRAM_ENTRY} ${SRC}/app/setupstub.rc ${SETUP_RESOURCES})
target_link_libraries(setupstub PRIVATE setup_app)
target_compile_options(setupstub PRIVATE ${PRODUCT_CXX_OPTIONS})
target_include_directories(setupstub BEFORE PRIVATE ${MANIFEST_DIR})
target_include_directories(setupstub PRIVATE ${SRC}/res)
target_link_options(setupstub PRIVATE ${PROGRAM_LINK_OPTIONS} -nostartfiles -s -Wl,-Map,${CMAKE_CURRENT_BINARY_DIR}/setupstub.map)
set_target_properties(setupstub PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ONESETUP_PROGRAM_DIR})
add_custom_command(TARGET setupstub POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E echo "setupstub.exe: $<TARGET_FILE:setupstub>"
  COMMAND stat -c "setupstub.exe size: %s bytes" $<TARGET_FILE:setupstub>)

# The uninstaller: its removal logic, texts and progress dialog as a library that uninst.exe and
# its test program link; the program itself is the application object and the resources (its icon
# and its manifest only in uninst.exe).
file(GLOB UNINSTALL_SOURCES CONFIGURE_DEPENDS ${SRC}/uninstall/*.cpp)
list(REMOVE_ITEM UNINSTALL_SOURCES ${SRC}/uninstall/uninstall_app.cpp)
# The question about files in use is the setup program's, asked in its dialog.
list(APPEND UNINSTALL_SOURCES ${SRC}/ui/files_in_use_prompt.cpp ${SRC}/ui/files_in_use_dlg.cpp)
# Its texts in the other languages, from lang/*.ini, are a resource of its own (uninstall_texts.rc).
find_program(PYTHON3 python3 REQUIRED)
file(GLOB LANGUAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lang/*.ini)
set(GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
add_custom_command(OUTPUT ${GENERATED_DIR}/uninstall_languages.txt ${GENERATED_DIR}/setup_languages.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GENERATED_DIR}
  COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/language-packs.py --uninstall-pack ${GENERATED_DIR}/uninstall_languages.txt
          --setup-pack ${GENERATED_DIR}/setup_languages.txt
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/language-packs.py ${LANGUAGE_FILES} ${SRC}/res/resource.h ${SRC}/res/setup.rc
          ${SRC}/res/uninstall.rc
  VERBATIM)
set_source_files_properties(${SRC}/res/uninstall_texts.rc PROPERTIES OBJECT_DEPENDS ${GENERATED_DIR}/uninstall_languages.txt)
# The English texts as the programs carry them, in UTF-8 (scripts/program-texts.py): each program
# its own string table's, the test programs both (tests/windows/common/english_texts.rc).
set(TEXTS_SCRIPT ${CMAKE_SOURCE_DIR}/scripts/program-texts.py)
function(add_english_texts name)
  list(TRANSFORM ARGN PREPEND ${SRC}/res/ OUTPUT_VARIABLE sources)
  add_custom_command(OUTPUT ${GENERATED_DIR}/${name}_english.bin
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GENERATED_DIR}
    COMMAND ${PYTHON3} ${TEXTS_SCRIPT} ${GENERATED_DIR}/${name}_english.bin ${sources}
    DEPENDS ${TEXTS_SCRIPT} ${sources} ${SRC}/res/resource.h
    VERBATIM)
endfunction()
add_english_texts(setup setup.rc)
add_english_texts(uninstall uninstall.rc)
add_english_texts(test setup.rc uninstall.rc)
add_custom_target(program_texts DEPENDS ${GENERATED_DIR}/setup_english.bin ${GENERATED_DIR}/uninstall_english.bin
                                        ${GENERATED_DIR}/test_english.bin)
set_source_files_properties(${SRC}/res/setup_english.rc PROPERTIES OBJECT_DEPENDS ${GENERATED_DIR}/setup_english.bin)
set_source_files_properties(${SRC}/res/uninstall_english.rc PROPERTIES OBJECT_DEPENDS ${GENERATED_DIR}/uninstall_english.bin)
target_sources(setupstub PRIVATE ${SRC}/res/setup_english.rc)
target_include_directories(setupstub PRIVATE ${GENERATED_DIR})
set(UNINSTALL_RESOURCES ${SRC}/res/uninstall.rc ${SRC}/res/uninstall_texts.rc)
add_library(uninstall_core STATIC ${UNINSTALL_SOURCES})
target_compile_options(uninstall_core PRIVATE ${PRODUCT_CXX_OPTIONS})
target_link_libraries(uninstall_core PUBLIC install_log)
add_executable(uninst WIN32 ${SRC}/uninstall/uninstall_app.cpp ${PROGRAM_ENTRY} ${UNINSTALL_RESOURCES} ${SRC}/res/uninstall_icon.rc
                      ${SRC}/res/uninstall_manifest.rc ${SRC}/res/uninstall_english.rc)
target_link_libraries(uninst PRIVATE uninstall_core)
target_compile_options(uninst PRIVATE ${PRODUCT_CXX_OPTIONS})
target_include_directories(uninst BEFORE PRIVATE ${MANIFEST_DIR})
target_include_directories(uninst PRIVATE ${SRC}/res ${GENERATED_DIR})
target_link_options(uninst PRIVATE ${PROGRAM_LINK_OPTIONS} -nostartfiles -s -Wl,-Map,${CMAKE_CURRENT_BINARY_DIR}/uninst.map)
set_target_properties(uninst PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ONESETUP_PROGRAM_DIR})
set_target_properties(framework script install_log setup_core setup_app uninstall_core setupstub uninst
                      PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
set_target_properties(setupstub uninst PROPERTIES LINK_DEPENDS ${PROGRAM_LINK_SCRIPT})
# The programs carry their texts in UTF-8 only, without the string table (src/res/*_english.rc).
foreach(program setupstub uninst)
  target_compile_definitions(${program} PRIVATE ONESETUP_TEXTS_IN_UTF8)
  add_dependencies(${program} program_texts)
endforeach()

# --- Example: the demo application that scripts/demo.sh packs (examples/demo) ---
add_executable(demo_app WIN32 ${CMAKE_SOURCE_DIR}/examples/demo/src/demo_app.cpp)
target_link_options(demo_app PRIVATE -s)
set_target_properties(demo_app PROPERTIES OUTPUT_NAME DemoApp
                      RUNTIME_OUTPUT_DIRECTORY ${ONESETUP_PROGRAM_DIR}/demo/app)
add_custom_command(TARGET demo_app POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/examples/demo/readme.txt ${ONESETUP_PROGRAM_DIR}/demo/app/readme.txt)
# --- end of the example ---

# Programs the end-to-end tests use, built with or without the test programs (the 32-bit
# products are driven by their own build of them, tests/i686): a scripted user for the setup
# program's windows, a program for the setup program to start, and a probe of what a process of the
# test's environment sees (its ANSI code page, a shortcut's fields).
add_library(e2e_window_helpers STATIC ${CMAKE_SOURCE_DIR}/tests/support/win32/control_access.cpp
                                      ${CMAKE_SOURCE_DIR}/tests/support/win32/program_texts.cpp
                                      ${CMAKE_SOURCE_DIR}/tests/support/win32/text_fit.cpp)
target_include_directories(e2e_window_helpers PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(e2e_window_helpers PUBLIC user32 gdi32)
add_executable(e2e_driver ${CMAKE_SOURCE_DIR}/tests/e2e/programs/driver.cpp)
target_link_libraries(e2e_driver PRIVATE e2e_window_helpers)
add_executable(e2e_marker WIN32 ${CMAKE_SOURCE_DIR}/tests/e2e/programs/marker.cpp)
add_executable(e2e_probe ${CMAKE_SOURCE_DIR}/tests/e2e/programs/probe.cpp)
target_link_libraries(e2e_probe PRIVATE ole32 uuid shell32)
# Starts a program with the limited token linked to its own: a user without administrator rights.
add_executable(e2e_limited ${CMAKE_SOURCE_DIR}/tests/e2e/programs/limited.cpp)
# Holds a file open with no sharing, as a running product holds its files.
add_executable(e2e_holder ${CMAKE_SOURCE_DIR}/tests/e2e/programs/holder.cpp)
target_link_options(e2e_holder PRIVATE -municode)
set_target_properties(e2e_driver e2e_marker e2e_probe e2e_limited e2e_holder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/e2e)

if(NOT ONESETUP_BUILD_TESTS)
  return()
endif()

# The 32-bit linker cannot join the libraries' link-time code with the inline functions that plain
# objects carry too ("multiple definition ... symbol from plugin"): the 32-bit test programs, and
# GoogleTest with them, are compiled for link-time optimisation as well.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
endif()

# GoogleTest from Debian's sources, cross-compiled.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  # Its own project predates the setting above (policy CMP0069): the options themselves.
  target_compile_options(gtest PRIVATE -flto=auto -fno-fat-lto-objects)
endif()

add_subdirectory(${CMAKE_SOURCE_DIR}/tests/windows ${CMAKE_BINARY_DIR}/tests)
# The uninstaller's tests run its removal logic in-process too, with its dialog and strings.
target_link_libraries(uninstall_tests PRIVATE uninstall_core)
target_sources(uninstall_tests PRIVATE ${UNINSTALL_RESOURCES})
target_include_directories(uninstall_tests PRIVATE ${GENERATED_DIR})
# The dialog tests lay the setup program's dialogs out in every language the builder packs.
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/windows/ui/setup_languages.rc
                            DIRECTORY ${CMAKE_SOURCE_DIR}/tests/windows
                            PROPERTIES OBJECT_DEPENDS ${GENERATED_DIR}/setup_languages.txt)
target_sources(ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/windows/ui/setup_languages.rc)
target_include_directories(ui_tests PRIVATE ${GENERATED_DIR})

# For the DLL planting test: a DLL that leaves a marker wherever it is loaded (kernel32 only, no
# runtime library), and a program that loads DLLs by name without narrowing their search.
add_library(e2e_planted_dll SHARED ${CMAKE_SOURCE_DIR}/tests/e2e/programs/planted_dll.cpp)
target_link_options(e2e_planted_dll PRIVATE -nostdlib -s)
target_link_libraries(e2e_planted_dll PRIVATE kernel32)
add_executable(e2e_unhardened WIN32 ${CMAKE_SOURCE_DIR}/tests/e2e/programs/unhardened.cpp
               ${CMAKE_SOURCE_DIR}/tests/e2e/programs/unhardened.rc)
target_include_directories(e2e_unhardened PRIVATE ${SRC}/res)
target_link_libraries(e2e_unhardened PRIVATE comctl32)
set_target_properties(e2e_planted_dll PROPERTIES PREFIX "" OUTPUT_NAME planted
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/e2e)
set_target_properties(e2e_unhardened PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/e2e)
