# Registers each Windows test program (one per folder of tests/windows) to run under Wine.
# ONESETUP_TEST_PROGRAMS is the Linux folder of the setupstub.exe and uninst.exe built for the
# test architecture (Z: plus the path with backslashes, seen from Wine).
file(GLOB WINDOWS_TEST_GROUPS LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/*)
foreach(dir ${WINDOWS_TEST_GROUPS})
  get_filename_component(group ${dir} NAME)
  file(GLOB group_sources ${dir}/*.cpp)
  if(IS_DIRECTORY ${dir} AND NOT group STREQUAL "common" AND group_sources)
    add_test(NAME windows_${group}
             COMMAND ${RUN_WINE} ${WINDOWS_TEST_BUILD_DIR}/tests/${group}_tests.exe)
    set_tests_properties(windows_${group} PROPERTIES TIMEOUT 600
      ENVIRONMENT "ONESETUP_BUILD_DIR=${CMAKE_BINARY_DIR};ONESETUP_OUT_DIR=${ONESETUP_OUT_DIR};ONESETUP_TEST_PROGRAMS=${WINDOWS_TEST_PROGRAM_DIR}")
  endif()
endforeach()
