# Stands in for CMake's FindX11 on a machine without X11 development files.
set(X11_FOUND FALSE)
if(X11_FIND_REQUIRED)
  message(FATAL_ERROR "No X11 development files on this machine (the consumer check's stand-in)")
endif()
