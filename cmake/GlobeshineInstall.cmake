# Installation: the five static libraries and their headers, the sources the
# program variants compile into each program, the CMake package (one export
# set per component) and pkg-config files for the module variants.
include(CMakePackageConfigHelpers)

set(GLOBESHINE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Globeshine)
# Program variants are sources, not libraries: they are installed as data.
set(GLOBESHINE_PROGRAM_SOURCE_DIR ${CMAKE_INSTALL_DATADIR}/globeshine/src)

# Installed consumers find every header under <prefix>/include/<library>/.
function(globeshine_add_installed_include_root target)
  get_target_property(roots ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT roots MATCHES "INSTALL_INTERFACE")
    target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  endif()
endfunction()

# Copies a program variant's sources, keeping their folders relative to the
# project, and points the installed interface at the copies.
function(globeshine_install_program_sources target)
  get_target_property(sources ${target} INTERFACE_SOURCES)
  set(interface_sources "")
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      list(APPEND interface_sources "${source}")
      continue()
    endif()
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    get_filename_component(folder ${relative} DIRECTORY)
    install(FILES ${source} DESTINATION ${GLOBESHINE_PROGRAM_SOURCE_DIR}/${folder})
    list(APPEND interface_sources
      "$<BUILD_INTERFACE:${source}>"
      "$<INSTALL_INTERFACE:${GLOBESHINE_PROGRAM_SOURCE_DIR}/${relative}>")
  endforeach()
  set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${interface_sources}")
endfunction()

foreach(target tensorik tensorik_program meshwick meshwick_program pictor shadrel fenestra)
  globeshine_add_installed_include_root(${target})
endforeach()
globeshine_install_program_sources(tensorik_program)
globeshine_install_program_sources(meshwick_program)

# Meshwick's sources include its private headers as "meshwick/internal.h".
target_include_directories(meshwick_program INTERFACE
  $<INSTALL_INTERFACE:${GLOBESHINE_PROGRAM_SOURCE_DIR}>)
install(FILES meshwick/internal.h meshwick/messages.h meshwick/variant.h meshwick/text_source.h
  meshwick/face_sweep.h meshwick/chunked_parse.h meshwick/partition.h
  DESTINATION ${GLOBESHINE_PROGRAM_SOURCE_DIR}/meshwick)

# Public headers; Tensorik.hpp defines its math through internal/.
install(FILES tensorik/Tensorik.h tensorik/Tensorik.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tensorik)
install(DIRECTORY tensorik/internal DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tensorik)
install(FILES meshwick/Meshwick.h meshwick/Meshwick.hpp meshwick/declarations.inc
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/meshwick)
install(FILES pictor/Pictor.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pictor)
install(FILES shadrel/Shadrel.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/shadrel)
install(FILES fenestra/Fenestra.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/fenestra)

# The GL usage every library shares, exported as Globeshine::gl.
set_target_properties(globeshine_gl PROPERTIES EXPORT_NAME gl)
install(TARGETS globeshine_gl EXPORT GlobeshineGLTargets)
install(EXPORT GlobeshineGLTargets NAMESPACE Globeshine:: DESTINATION ${GLOBESHINE_CMAKE_DIR})

set(GLOBESHINE_COMPONENT_Tensorik tensorik tensorik_program)
set(GLOBESHINE_COMPONENT_Meshwick meshwick meshwick_program)
set(GLOBESHINE_COMPONENT_Pictor pictor)
set(GLOBESHINE_COMPONENT_Shadrel shadrel)
set(GLOBESHINE_COMPONENT_Fenestra fenestra)
foreach(component Tensorik Meshwick Pictor Shadrel Fenestra)
  install(TARGETS ${GLOBESHINE_COMPONENT_${component}} EXPORT Globeshine${component}Targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT Globeshine${component}Targets NAMESPACE Globeshine::
    DESTINATION ${GLOBESHINE_CMAKE_DIR})
endforeach()

# The C++ runtime that Meshwick and Fenestra use, beyond what the C compiler
# links anyway: a program linked by cc (pkg-config, a C-only CMake project)
# needs it named.
set(cxx_runtime ${CMAKE_CXX_IMPLICIT_LINK_LIBRARIES})
list(REMOVE_ITEM cxx_runtime ${CMAKE_C_IMPLICIT_LINK_LIBRARIES})
set(GLOBESHINE_CXX_RUNTIME ${cxx_runtime})
list(TRANSFORM cxx_runtime PREPEND -l)
list(JOIN cxx_runtime " " GLOBESHINE_PC_CXX_RUNTIME)
configure_package_config_file(cmake/GlobeshineConfig.cmake.in
  ${PROJECT_BINARY_DIR}/cmake/GlobeshineConfig.cmake
  INSTALL_DESTINATION ${GLOBESHINE_CMAKE_DIR})
# 0.x releases may change the interface with every minor version.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/GlobeshineConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/cmake/GlobeshineConfig.cmake
  ${PROJECT_BINARY_DIR}/cmake/GlobeshineConfigVersion.cmake
  DESTINATION ${GLOBESHINE_CMAKE_DIR})

# pkg-config: the libraries are static only, so what they link goes in Libs
# and Requires.

# A path in a .pc file: under ${prefix} when relative to the install prefix.
# pkg-config splits its values at spaces unless they are escaped.
function(globeshine_pc_path variable dir)
  if(IS_ABSOLUTE ${dir})
    string(REPLACE " " "\\ " escaped "${dir}")
    set(${variable} "${escaped}" PARENT_SCOPE)
  else()
    set(${variable} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
globeshine_pc_path(GLOBESHINE_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
globeshine_pc_path(GLOBESHINE_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})

# The prefix is known only at install time (cmake --install --prefix), so
# each file is written with everything else now and the prefix then.
set(GLOBESHINE_PC_PREFIX "@GLOBESHINE_PC_PREFIX@")
foreach(library tensorik meshwick pictor shadrel fenestra)
  set(staged ${PROJECT_BINARY_DIR}/cmake/pkgconfig/${library}.pc.in)
  set(written ${PROJECT_BINARY_DIR}/cmake/pkgconfig/${library}.pc)
  configure_file(cmake/pkgconfig/${library}.pc.in ${staged} @ONLY)
  install(CODE "string(REPLACE \" \" \"\\\\ \" GLOBESHINE_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${staged}\" \"${written}\" @ONLY)")
  install(FILES ${written} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
