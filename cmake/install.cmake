# Installing the library for the suite's other programs: the static library, its public headers
# (ptxcommon.h and what it includes, in their folders), pxchem and qxprocesses, the shipped
# configuration, a CMake package (find_package(ptxcommon) gives ptxcommon::ptxcommon, which
# brings pugixml along) and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PTX_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/ptxcommon)
set(PTX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/ptxcommon)

# Consumers include "ptxcommon.h" from the installed folder, as programs in the tree include it
# from the library's public include path (the public headers only); the headers need C++17.
set_property(TARGET ptxcommon PROPERTY INTERFACE_INCLUDE_DIRECTORIES
  $<BUILD_INTERFACE:${CMAKE_BINARY_DIR}/include/ptxcommon>
  $<INSTALL_INTERFACE:${PTX_INSTALL_INCLUDEDIR}>)
target_compile_features(ptxcommon PUBLIC cxx_std_17)

# The public headers, as the top-level CMakeLists.txt computed them (PTX_PUBLIC_HEADERS).
foreach(ptx_header IN LISTS PTX_PUBLIC_HEADERS)
  get_filename_component(ptx_dir ${ptx_header} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/${ptx_header} DESTINATION ${PTX_INSTALL_INCLUDEDIR}/${ptx_dir})
endforeach()

install(TARGETS ptxcommon EXPORT ptxcommonTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS pxchem qxprocesses RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The shipped configuration, as the parameters directory programs find relative to the
# working directory.
if(EXISTS ${CMAKE_SOURCE_DIR}/msparams_ptx/pxconfig.xml)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/msparams_ptx
    DESTINATION ${CMAKE_INSTALL_DATADIR}/ptxcommon)
endif()

install(EXPORT ptxcommonTargets NAMESPACE ptxcommon:: DESTINATION ${PTX_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ptxcommonConfig.cmake.in
  ${CMAKE_BINARY_DIR}/ptxcommonConfig.cmake INSTALL_DESTINATION ${PTX_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/ptxcommonConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/ptxcommonConfig.cmake
  ${CMAKE_BINARY_DIR}/ptxcommonConfigVersion.cmake DESTINATION ${PTX_INSTALL_CMAKEDIR})

# The pkg-config file finds the prefix from its own place, so that it holds for whatever prefix
# cmake --install is given.
file(RELATIVE_PATH PTX_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
# zlib comes along when the library reads gzip-compressed FASTA files with it.
if(PTX_HAVE_ZLIB)
  set(PTX_PC_ZLIB ", zlib")
else()
  set(PTX_PC_ZLIB "")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/ptxcommon.pc.in ${CMAKE_BINARY_DIR}/ptxcommon.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/ptxcommon.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
