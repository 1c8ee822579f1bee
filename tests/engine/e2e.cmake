# A shortcut written by the engine under Wine, read on the host by lnkinfo.
add_test(NAME engine_shortcut_lnkinfo
         COMMAND ${CMAKE_SOURCE_DIR}/tests/engine/lnkinfo_check.sh ${RUN_WINE}
                 ${WINDOWS_TEST_BUILD_DIR}/tests/engine_tests.exe)
add_wine_test_properties(engine_shortcut_lnkinfo 300)
