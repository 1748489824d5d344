# What `cmake --install` puts in place, and the Debian packages `cpack -G
# DEB` makes of it:
#  - pelmark (component Programs): the desktop program, pelmark-batch (with
#    its drawing module in lib/pelmark) and pelmark-generate, the desktop
#    entry and the icon;
#  - pelmark-dev (component Development): the core libraries (lib,
#    pedigree, analysis), their headers under include/pelmark and the CMake
#    package (find_package(Pelmark) gives Pelmark::analysis and the rest).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PELMARK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Pelmark)
install(TARGETS pelmark_lib pelmark_pedigree pelmark_analysis EXPORT PelmarkTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pelmark COMPONENT Development)
install(EXPORT PelmarkTargets NAMESPACE Pelmark:: DESTINATION ${PELMARK_CMAKE_DIR}
  COMPONENT Development)
configure_package_config_file(cmake/PelmarkConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/PelmarkConfig.cmake INSTALL_DESTINATION ${PELMARK_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/PelmarkConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/PelmarkConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/PelmarkConfigVersion.cmake
  DESTINATION ${PELMARK_CMAKE_DIR} COMPONENT Development)

install(TARGETS pelmark-generate RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Programs)
if(TARGET pelmark AND TARGET pelmark-batch)
  install(TARGETS pelmark pelmark-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT Programs)
  install(TARGETS pelmark-drawing LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/pelmark
    COMPONENT Programs)
  install(FILES packaging/pelmark.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    COMPONENT Programs)
  install(FILES ui/icons/pelmark.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT Programs)
endif()

set(CPACK_PACKAGE_NAME pelmark)
set(CPACK_PACKAGE_VENDOR "Pelmark")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Checks the relationships stated in a pedigree against its genotypes")
set(CPACK_PACKAGE_CONTACT "Pelmark developers <pelmark@localhost>")
set(CPACK_COMPONENTS_ALL Programs Development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME pelmark)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION science)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME pelmark-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The programs' libraries (Qt, htslib, the C++ runtime) as dpkg-shlibdeps
# finds them; the development package needs the headers of htslib.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "fonts-liberation2")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libhts-dev, pkg-config")
include(CPack)
