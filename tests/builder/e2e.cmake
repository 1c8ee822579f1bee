# Builder tests: its pieces (sanitized, linked with the builder's own sources) and the real
# out/mksetup run on real files. Included by cmake/host.cmake.
if(TARGET mksetup_core)
  add_library(mksetup_sanitized STATIC ${BUILDER_SOURCES})
  target_include_directories(mksetup_sanitized PUBLIC ${CMAKE_SOURCE_DIR}/tools/mksetup)
  target_link_libraries(mksetup_sanitized PUBLIC archive_sanitized Threads::Threads)

  file(GLOB BUILDER_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/builder/*.cpp)
  add_executable(builder_tests ${BUILDER_TEST_SOURCES})
  target_link_libraries(builder_tests PRIVATE mksetup_sanitized gtest_main)
  add_dependencies(builder_tests mksetup)
  add_test(NAME builder_tests COMMAND builder_tests)
  set_tests_properties(builder_tests PROPERTIES TIMEOUT 600 ENVIRONMENT "MKSETUP=$<TARGET_FILE:mksetup>")
endif()
