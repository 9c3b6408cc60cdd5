# globeshine_public_headers(TARGETS <target>... HEADERS <header>...)
# Declares the headers of the library in the calling folder that its users
# include as "<folder>/<header>". Only they are on the users' include path: in
# the build tree through links in <build>/include/<folder>/, once installed in
# <prefix>/include/<folder>/. The library's own sources also reach its
# private headers, as "<folder>/<header>" from the source tree.
function(globeshine_public_headers)
  cmake_parse_arguments(PUBLIC "" "" "TARGETS;HEADERS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  # Made afresh, so that a header dropped from the list is gone from it too.
  file(REMOVE_RECURSE ${root})
  foreach(header IN LISTS PUBLIC_HEADERS)
    if(IS_ABSOLUTE ${header})
      file(RELATIVE_PATH header ${CMAKE_CURRENT_SOURCE_DIR} ${header})
    endif()
    get_filename_component(subfolder ${header} DIRECTORY)
    file(MAKE_DIRECTORY ${root}/${folder}/${subfolder})
    # A link, not a copy: an edited header needs no new configure.
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${folder}/${header}
      SYMBOLIC COPY_ON_ERROR)
    install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder}/${subfolder})
  endforeach()
  foreach(target IN LISTS PUBLIC_TARGETS)
    target_include_directories(${target}
      PUBLIC $<BUILD_INTERFACE:${root}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
      PRIVATE ${PROJECT_SOURCE_DIR})
  endforeach()
endfunction()
