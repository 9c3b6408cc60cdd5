# Installation: the five libraries and the two program variants as static
# archives with their headers, the CMake package (one export set per
# component) and a pkg-config file for each archive.
include(CMakePackageConfigHelpers)

set(GLOBESHINE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Globeshine)

# Each library's CMakeLists.txt installs its public headers
# (globeshine_public_headers).

# The GL usage every library shares, exported as Globeshine::gl.
if(TARGET globeshine_gl)
  set_target_properties(globeshine_gl PROPERTIES EXPORT_NAME gl)
  install(TARGETS globeshine_gl EXPORT GlobeshineGLTargets)
  if(WIN32)
    set_target_properties(globeshine_wgl PROPERTIES EXPORT_NAME wgl)
    install(TARGETS globeshine_wgl EXPORT GlobeshineGLTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/common/win32_include/GL/gl.h
      DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${GLOBESHINE_WIN32_GL_INCLUDE}/GL)
  endif()
  install(EXPORT GlobeshineGLTargets NAMESPACE Globeshine:: DESTINATION ${GLOBESHINE_CMAKE_DIR})
endif()

set(GLOBESHINE_COMPONENT_Tensorik tensorik tensorik_program)
set(GLOBESHINE_COMPONENT_Meshwick meshwick meshwick_program)
set(GLOBESHINE_COMPONENT_Pictor pictor)
set(GLOBESHINE_COMPONENT_Shadrel shadrel)
set(GLOBESHINE_COMPONENT_Fenestra fenestra)
# The libraries this build has, with the package's components they make.
set(GLOBESHINE_BUILT_LIBRARIES "")
set(GLOBESHINE_BUILT_COMPONENTS "")
foreach(component Tensorik Meshwick Pictor Shadrel Fenestra)
  set(targets "")
  foreach(target IN LISTS GLOBESHINE_COMPONENT_${component})
    if(TARGET ${target})
      list(APPEND targets ${target})
    endif()
  endforeach()
  if(NOT targets)
    continue()
  endif()
  list(APPEND GLOBESHINE_BUILT_LIBRARIES ${targets})
  list(APPEND GLOBESHINE_BUILT_COMPONENTS ${component})
  install(TARGETS ${targets} EXPORT Globeshine${component}Targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT Globeshine${component}Targets NAMESPACE Globeshine::
    DESTINATION ${GLOBESHINE_CMAKE_DIR})
endforeach()

# The reference pages, the README and the licence, beside one another.
set(GLOBESHINE_DOCS README.md LICENSE CHANGELOG.md
  docs/tensorik.md docs/meshwick.md docs/pictor.md docs/shadrel.md docs/fenestra.md)
list(TRANSFORM GLOBESHINE_DOCS PREPEND ${PROJECT_SOURCE_DIR}/)
install(FILES ${GLOBESHINE_DOCS} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/globeshine)

# The C++ runtime that Meshwick and Fenestra use, beyond what the C compiler
# links anyway: a program linked by cc (pkg-config, a C-only CMake project)
# needs it named.
set(cxx_runtime ${CMAKE_CXX_IMPLICIT_LINK_LIBRARIES})
list(REMOVE_ITEM cxx_runtime ${CMAKE_C_IMPLICIT_LINK_LIBRARIES})
set(GLOBESHINE_CXX_RUNTIME ${cxx_runtime})
list(TRANSFORM cxx_runtime PREPEND -l)
list(JOIN cxx_runtime " " GLOBESHINE_PC_CXX_RUNTIME)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/GlobeshineConfig.cmake.in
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
# GL and the window system: Debian's .pc files on Linux; on Windows, where
# mingw has none, the libraries themselves (GL through Globeshine's forwarders).
if(WIN32)
  set(GLOBESHINE_PC_GL "")
  set(GLOBESHINE_PC_AND_GL "")
  set(GLOBESHINE_PC_GL_CFLAGS "-I\${includedir}/${GLOBESHINE_WIN32_GL_INCLUDE} -DGL_GLEXT_PROTOTYPES=1")
  set(GLOBESHINE_PC_GL_LIBS " -lglobeshine_wgl -lopengl32")
  set(GLOBESHINE_PC_FENESTRA_REQUIRES "")
  set(GLOBESHINE_PC_FENESTRA_LIBS "${GLOBESHINE_PC_GL_LIBS} -lgdi32 -luser32")
else()
  set(GLOBESHINE_PC_GL "opengl")
  set(GLOBESHINE_PC_AND_GL ", opengl")
  set(GLOBESHINE_PC_GL_CFLAGS "-DGL_GLEXT_PROTOTYPES=1")
  set(GLOBESHINE_PC_GL_LIBS "")
  set(GLOBESHINE_PC_FENESTRA_REQUIRES "opengl, glx, x11, xkbcommon")
  set(GLOBESHINE_PC_FENESTRA_LIBS "")
endif()

# The prefix is known only at install time (cmake --install --prefix), so
# each file is written with everything else now and the prefix then.
set(GLOBESHINE_PC_PREFIX "@GLOBESHINE_PC_PREFIX@")
foreach(library IN LISTS GLOBESHINE_BUILT_LIBRARIES)
  set(staged ${PROJECT_BINARY_DIR}/cmake/pkgconfig/${library}.pc.in)
  set(written ${PROJECT_BINARY_DIR}/cmake/pkgconfig/${library}.pc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/pkgconfig/${library}.pc.in ${staged} @ONLY)
  install(CODE "string(REPLACE \" \" \"\\\\ \" GLOBESHINE_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${staged}\" \"${written}\" @ONLY)")
  install(FILES ${written} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
