# The setup program end to end under Wine and Xvfb (Python's unittest drives it), once for each
# Windows version its manifest names (src/res/setup.manifest: 7, 8, 8.1, 10 and 11): the prefix is
# set to that version for the run and set back afterwards (scripts/windows-version.sh). Windows 10,
# the prefix's own version, is the plain e2e_setup_program.
foreach(version win10 win7 win8 win81 win11)
  if(version STREQUAL "win10")
    set(name e2e_setup_program)
  else()
    set(name e2e_setup_program_${version})
  endif()
  add_test(NAME ${name}
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/windows-version.sh ${version} python3 -m unittest -v test_setup_program
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
  add_wine_test_properties(${name} 900)
endforeach()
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
# Names and texts in any script under the ANSI code pages 1252 and 932: install, shortcuts, log, removal.
add_test(NAME e2e_unicode_names
         COMMAND python3 -m unittest -v test_unicode_names
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
add_wine_test_properties(e2e_unicode_names 600)
# The setup program at 100%, 150% and 200% scale: its main dialog and backdrop laid out for the DPI.
add_test(NAME e2e_dpi_scaling
         COMMAND python3 -m unittest -v test_dpi_scaling
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
add_wine_test_properties(e2e_dpi_scaling 600)
# For all users or for one: per-user installations and removals without administrator rights, and a
# per-machine one started without them, which starts itself elevated and then the product unelevated.
add_test(NAME e2e_install_scope
         COMMAND python3 -m unittest -v test_install_scope
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
add_wine_test_properties(e2e_install_scope 600)
# Files in use: an update or a removal that meets a file another program holds; closed, retried,
# refused, or replaced (deleted) at Wine's restart.
add_test(NAME e2e_files_in_use
         COMMAND python3 -m unittest -v test_files_in_use
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
add_wine_test_properties(e2e_files_in_use 900)
# Setup programs killed mid-run: the next run or the uninstaller recovers (bench/crash.py's checks).
add_test(NAME e2e_crash_recovery
         COMMAND python3 -m unittest -v test_crash_recovery
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
add_wine_test_properties(e2e_crash_recovery 900)
