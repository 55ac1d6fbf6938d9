# Installation: the programs into bin/, libboxsolver.a into lib/, the public
# header into include/boxsolver/, and a CMake package so that another project
# finds the library with find_package(boxsolver) and links boxsolver::boxsolver.
# `make install PREFIX=...` and `cmake --install BUILD --prefix ...` both run it.
include(CMakePackageConfigHelpers)

set(BX_INSTALLED_PROGRAMS ${BX_PROGRAMS})
if(TARGET boxsolver-bench)
  list(APPEND BX_INSTALLED_PROGRAMS boxsolver-bench)
endif()

install(TARGETS ${BX_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS boxsolver_lib EXPORT boxsolverTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/boxsolver
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")

set(BX_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/boxsolver)
install(EXPORT boxsolverTargets NAMESPACE boxsolver:: DESTINATION ${BX_PACKAGE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/boxsolverConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/boxsolverConfig.cmake
                              INSTALL_DESTINATION ${BX_PACKAGE_DIR})
# Before 1.0 a minor version may change the interface: only the same minor matches.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/boxsolverConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/boxsolverConfig.cmake
              ${CMAKE_BINARY_DIR}/boxsolverConfigVersion.cmake
        DESTINATION ${BX_PACKAGE_DIR})

# What the installation holds, as one target to build before it (`make install`
# builds only these, not the tests and the benchmarks).
add_custom_target(installed_parts DEPENDS boxsolver_lib ${BX_INSTALLED_PROGRAMS})
