# Registers each Windows test program (one per folder of tests/windows) to run under Wine.
# ONESETUP_TEST_PROGRAMS is the Linux folder of the setupstub.exe and uninst.exe built for the
# test architecture.
file(GLOB WINDOWS_TEST_GROUPS LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/*)
foreach(dir ${WINDOWS_TEST_GROUPS})
  get_filename_component(group ${dir} NAME)
  if(IS_DIRECTORY ${dir} AND NOT group STREQUAL "common")
    add_test(NAME windows_${group}
             COMMAND ${RUN_WINE} ${WINDOWS_TEST_BUILD_DIR}/tests/${group}_tests.exe)
    add_wine_test_properties(windows_${group} 600)
  endif()
endforeach()
