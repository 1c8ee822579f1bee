# The builder's Debian package: mksetup in /usr/bin, the two Windows programs it packs in
# /usr/lib/onesetup (where mksetup looks when they are not beside it), and a man page made from
# its --help and its commands' (cmake/man_page_commands.cmake). scripts/build.sh runs cpack and leaves onesetup_<version>_amd64.deb in out/.
# cpack packs what the targets below made; it does not build the whole tree (the tests) first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
find_program(HELP2MAN help2man REQUIRED)
set(MKSETUP_MAN_PAGE ${CMAKE_BINARY_DIR}/mksetup.1)
set(MKSETUP_MAN_COMMANDS ${CMAKE_BINARY_DIR}/mksetup_commands.h2m)
add_custom_command(OUTPUT ${MKSETUP_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -DMKSETUP=$<TARGET_FILE:mksetup> -DOUTPUT=${MKSETUP_MAN_COMMANDS}
          -P ${CMAKE_SOURCE_DIR}/cmake/man_page_commands.cmake
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section 1
          --name "build Windows setup programs from project files"
          --include ${CMAKE_SOURCE_DIR}/cmake/mksetup_man.h2m --include ${MKSETUP_MAN_COMMANDS}
          --output ${MKSETUP_MAN_PAGE} $<TARGET_FILE:mksetup>
  DEPENDS mksetup ${CMAKE_SOURCE_DIR}/cmake/mksetup_man.h2m ${CMAKE_SOURCE_DIR}/cmake/man_page_commands.cmake
  VERBATIM)
add_custom_target(mksetup_man_page ALL DEPENDS ${MKSETUP_MAN_PAGE})

install(TARGETS mksetup RUNTIME DESTINATION bin)
install(FILES ${ONESETUP_OUT_DIR}/setupstub.exe ${ONESETUP_OUT_DIR}/uninst.exe DESTINATION lib/onesetup)
install(FILES ${MKSETUP_MAN_PAGE} DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME onesetup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "onesetup developers <onesetup@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "builder of self-contained Windows setup programs")
set(CPACK_PACKAGE_DESCRIPTION "mksetup packs an application into one Windows setup program (and volume
files), signs it and its uninstaller, and lists and verifies setup programs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # dpkg-shlibdeps (dpkg-dev) finds the libraries' packages
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "osslsigncode")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libengine-pkcs11-openssl, wine")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
