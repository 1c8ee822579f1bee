# The setup program end to end under Wine and Xvfb (Python's unittest drives it).
add_test(NAME e2e_setup_program
         COMMAND python3 -m unittest -v test_setup_program
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
set_tests_properties(e2e_setup_program PROPERTIES TIMEOUT 900
    ENVIRONMENT "ONESETUP_BUILD_DIR=${CMAKE_BINARY_DIR};ONESETUP_OUT_DIR=${ONESETUP_OUT_DIR};ONESETUP_TEST_PROGRAMS=${WINDOWS_TEST_PROGRAM_DIR};ONESETUP_E2E_PROGRAMS=${WINDOWS_TEST_BUILD_DIR}/e2e")
# No DLL planted beside the setup program or the uninstaller is loaded.
add_test(NAME e2e_dll_planting
         COMMAND python3 -m unittest -v test_dll_planting
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
set_tests_properties(e2e_dll_planting PROPERTIES TIMEOUT 600
    ENVIRONMENT "ONESETUP_BUILD_DIR=${CMAKE_BINARY_DIR};ONESETUP_OUT_DIR=${ONESETUP_OUT_DIR};ONESETUP_TEST_PROGRAMS=${WINDOWS_TEST_PROGRAM_DIR};ONESETUP_E2E_PROGRAMS=${WINDOWS_TEST_BUILD_DIR}/e2e")
