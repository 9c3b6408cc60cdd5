# globeshine_public_headers(TARGETS <target>... HEADERS <header>... [COMMON_HEADERS <place>...])
# Declares the headers of the library in the calling folder that its users
# include as "<folder>/<header>". Only they are on the users' include path: in
# the build tree through links in <build>/include/<folder>/, once installed in
# <prefix>/include/<folder>/. The library's own sources also reach its
# private headers, as "<folder>/<header>" from the source tree.
# COMMON_HEADERS are headers of common/ that the public ones include, named
# by where they go in the folder: "internal/common/lanes.h" is common/lanes.h,
# placed where "common/lanes.h" included from internal/ is found first.
function(globeshine_public_headers)
  cmake_parse_arguments(PUBLIC "" "" "TARGETS;HEADERS;COMMON_HEADERS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  # Made afresh, so that a header dropped from the list is gone from it too.
  file(REMOVE_RECURSE ${root})
  foreach(header IN LISTS PUBLIC_HEADERS)
    if(IS_ABSOLUTE ${header})
      file(RELATIVE_PATH header ${CMAKE_CURRENT_SOURCE_DIR} ${header})
    endif()
    globeshine_public_header(${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root} ${folder}/${header})
  endforeach()
  foreach(header IN LISTS PUBLIC_COMMON_HEADERS)
    get_filename_component(name ${header} NAME)
    globeshine_public_header(${PROJECT_SOURCE_DIR}/common/${name} ${root} ${folder}/${header})
  endforeach()
  foreach(target IN LISTS PUBLIC_TARGETS)
    target_include_directories(${target}
      PUBLIC $<BUILD_INTERFACE:${root}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
      PRIVATE ${PROJECT_SOURCE_DIR})
  endforeach()
endfunction()

# The header at source, as <place> under the include root and once installed.
function(globeshine_public_header source root place)
  get_filename_component(subfolder ${place} DIRECTORY)
  file(MAKE_DIRECTORY ${root}/${subfolder})
  # A link, not a copy: an edited header needs no new configure.
  file(CREATE_LINK ${source} ${root}/${place} SYMBOLIC COPY_ON_ERROR)
  install(FILES ${source} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${subfolder})
endfunction()
