# The uninstaller after a real installation: mksetup packs a product with out/uninst.exe, the
# setup program installs it under Wine, and the uninstall shortcut it made removes it again.
# Included by cmake/host.cmake; uses the scripted user and prefix helpers of tests/e2e.
if(TARGET mksetup AND EXISTS ${CMAKE_SOURCE_DIR}/tests/e2e/wine_prefix.py)
  add_test(NAME uninstall_round_trip
           COMMAND python3 -m unittest -v test_round_trip
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/uninstall)
  set_tests_properties(uninstall_round_trip PROPERTIES TIMEOUT 600
    ENVIRONMENT "PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/e2e;MKSETUP=$<TARGET_FILE:mksetup>;ONESETUP_BUILD_DIR=${CMAKE_BINARY_DIR};ONESETUP_OUT_DIR=${ONESETUP_OUT_DIR};ONESETUP_TEST_PROGRAMS=${WINDOWS_TEST_PROGRAM_DIR};ONESETUP_E2E_PROGRAMS=${WINDOWS_TEST_BUILD_DIR}/e2e")
endif()
