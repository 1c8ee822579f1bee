# The setup program end to end under Wine and Xvfb (Python's unittest drives it).
add_test(NAME e2e_setup_program
         COMMAND python3 -m unittest -v test_setup_program
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
add_wine_test_properties(e2e_setup_program 900)
# No DLL planted beside the setup program or the uninstaller is loaded.
add_test(NAME e2e_dll_planting
         COMMAND python3 -m unittest -v test_dll_planting
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
add_wine_test_properties(e2e_dll_planting 600)
# The command lines of the setup program and the uninstaller: silent runs and their exit codes.
add_test(NAME e2e_command_line
         COMMAND python3 -m unittest -v test_command_line
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
add_wine_test_properties(e2e_command_line 600)
