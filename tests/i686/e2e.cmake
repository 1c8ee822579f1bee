# The 32-bit products themselves (out/setupstub.exe, out/uninst.exe, and the scripted user and
# marker program built beside them in the product build) under 32-bit Wine, in a prefix of their
# own: natively where this kernel runs 32-bit code, else under qemu-user emulation that run.sh sets
# up. It holds the wine_prefix lock all the same: emulation takes both cores.
set(I686_TEST_ENVIRONMENT ${WINE_TEST_ENVIRONMENT})
list(FILTER I686_TEST_ENVIRONMENT EXCLUDE REGEX "^(ONESETUP_TEST_PROGRAMS|ONESETUP_E2E_PROGRAMS|PYTHONPATH)=")
list(APPEND I686_TEST_ENVIRONMENT "ONESETUP_TEST_PROGRAMS=${ONESETUP_OUT_DIR}"
     "ONESETUP_E2E_PROGRAMS=${WINDOWS_BUILD_DIR}/e2e"
     "PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/support:${CMAKE_SOURCE_DIR}/tests/e2e")
add_test(NAME i686_products COMMAND ${CMAKE_SOURCE_DIR}/tests/i686/run.sh)
set_tests_properties(i686_products PROPERTIES TIMEOUT 3000 RESOURCE_LOCK wine_prefix
                     ENVIRONMENT "${I686_TEST_ENVIRONMENT}")
