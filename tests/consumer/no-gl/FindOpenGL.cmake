# Stands in for CMake's FindOpenGL on a machine without GL development
# files: a project that asks for OpenGL finds none, and one that requires it
# stops here.
set(OpenGL_FOUND FALSE)
set(OPENGL_FOUND FALSE)
if(OpenGL_FIND_REQUIRED)
  message(FATAL_ERROR "No OpenGL development files on this machine (the consumer check's stand-in)")
endif()
