# Installs the library, its headers, a pkg-config file and a CMake package. No file holds the
# prefix, so `cmake --install --prefix` works.
include(CMakePackageConfigHelpers)

install(TARGETS qvr EXPORT qvr INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/qvr TYPE INCLUDE)

file(RELATIVE_PATH includedir_from_libdir
  ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/qvr.pc.in qvr.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/qvr.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The target brings -m32 with it, so the project that finds it may be configured for 64 bits.
set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/qvr)
write_basic_package_version_file(qvr-config-version.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(EXPORT qvr FILE qvr-config.cmake NAMESPACE qvr:: DESTINATION ${package_folder})
install(FILES ${PROJECT_BINARY_DIR}/qvr-config-version.cmake DESTINATION ${package_folder})
