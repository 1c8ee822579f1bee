# Builder tests: its pieces (sanitized, linked with the builder's own sources) and the real
# out/mksetup run on real files. Included by cmake/host.cmake.
add_library(mksetup_sanitized STATIC ${BUILDER_SOURCES})
target_include_directories(mksetup_sanitized PUBLIC ${CMAKE_SOURCE_DIR}/tools/mksetup)
target_include_directories(mksetup_sanitized SYSTEM PUBLIC ${LIBDEFLATE_INCLUDE_DIR})
target_link_libraries(mksetup_sanitized PUBLIC archive_sanitized Threads::Threads ${LIBDEFLATE_LIBRARY} LibLZMA::LibLZMA)

file(GLOB BUILDER_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/builder/*.cpp)
add_executable(builder_tests ${BUILDER_TEST_SOURCES})
target_link_libraries(builder_tests PRIVATE mksetup_sanitized test_support gtest_main)
# The setup program's resources, whose texts the projects init writes must match.
target_compile_definitions(builder_tests PRIVATE ONESETUP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(builder_tests mksetup)
add_test(NAME builder_tests COMMAND builder_tests)
set_tests_properties(builder_tests PROPERTIES TIMEOUT 600 ENVIRONMENT "MKSETUP=$<TARGET_FILE:mksetup>")

# Setup programs that mksetup built, installed under Wine through their windows by the scripted
# user (tests/support), compared byte for byte with their source trees.
add_test(NAME builder_install_wine
         COMMAND python3 -m unittest -v test_install_wine
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/builder)
add_wine_test_properties(builder_install_wine 900)
# The same in the user's language: chosen by the UI language or /LANG=, Arabic mirrored, the texts
# whole; the uninstaller removes in one language what a run in another installed.
add_test(NAME builder_languages_wine
         COMMAND python3 -m unittest -v test_languages_wine
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/builder)
add_wine_test_properties(builder_languages_wine 900)

# The builder's JSON output, signing with a SoftHSM2 token or a key file and timestamps from an
# authority on the loopback address, and the Debian package unpacked: native, the real mksetup
# and the real products of out/.
foreach(module json_output signing package)
  add_test(NAME builder_${module} COMMAND python3 -m unittest -v test_${module}
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/builder)
  set_tests_properties(builder_${module} PROPERTIES TIMEOUT 300 ENVIRONMENT
                       "MKSETUP=$<TARGET_FILE:mksetup>;ONESETUP_OUT_DIR=${ONESETUP_OUT_DIR};PYTHONDONTWRITEBYTECODE=1")
endforeach()
