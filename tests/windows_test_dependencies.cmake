# The test-only libraries for the mingw build. Debian packages them for the
# host only: GoogleTest is built from its source package, and the header-only
# GLM and tinyobjloader are compiled from the host's headers, seen through a
# folder of their own so that no other host header reaches the cross compiler.
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(host_headers ${CMAKE_BINARY_DIR}/host_headers)
file(MAKE_DIRECTORY ${host_headers})
file(CREATE_LINK /usr/include/glm ${host_headers}/glm SYMBOLIC)
file(CREATE_LINK /usr/include/tiny_obj_loader.h ${host_headers}/tiny_obj_loader.h SYMBOLIC)

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${host_headers})

file(WRITE ${CMAKE_BINARY_DIR}/tinyobjloader.cpp "#define TINYOBJLOADER_IMPLEMENTATION\n#include <tiny_obj_loader.h>\n")
add_library(windows_tinyobjloader STATIC ${CMAKE_BINARY_DIR}/tinyobjloader.cpp)
target_include_directories(windows_tinyobjloader SYSTEM PUBLIC ${host_headers})
add_library(tinyobjloader::tinyobjloader ALIAS windows_tinyobjloader)

# The test folders' find_package calls find these targets through packages
# that only point at them.
foreach(package glm tinyobjloader)
  set(config ${CMAKE_BINARY_DIR}/windows_packages/${package})
  file(WRITE ${config}/${package}-config.cmake "# ${package}: defined by tests/windows_test_dependencies.cmake\n")
  set(${package}_DIR ${config} CACHE PATH "" FORCE)
endforeach()
