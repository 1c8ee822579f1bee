# The uninstaller after a real installation: mksetup packs a product with out/uninst.exe, the
# setup program installs it under Wine, and the uninstall shortcut it made removes it again.
# Included by cmake/host.cmake; uses the scripted user and prefix helpers of tests/support.
add_test(NAME uninstall_round_trip
         COMMAND python3 -m unittest -v test_round_trip
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/uninstall)
add_wine_test_properties(uninstall_round_trip 600)
