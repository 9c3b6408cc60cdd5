// Every line of text Shadrel prints, in one place.
#ifndef SHADREL_MESSAGES_H
#define SHADREL_MESSAGES_H

// Info-log headers: the source files a log belongs to.
#define SHADREL_MSG_LOG_FROM_1 "[From %s:]\n"
#define SHADREL_MSG_LOG_FROM_2 "[From %s+%s:]\n"
#define SHADREL_MSG_LOG_FROM_3 "[From %s+%s+%s:]\n"
#define SHADREL_MSG_LOG_FROM_5 "[From %s+%s+%s+%s+%s:]\n"
#define SHADREL_MSG_LOG_TEXT "%s\n"

#define SHADREL_MSG_READ_FAILED "Failed to read %s from disk.\n"
#define SHADREL_MSG_SOURCE_TOO_LARGE "%s: %lld bytes, more than the %d MiB a shader source may have\n"

#define SHADREL_MSG_INFO_VENDOR "Vendor: %s\n"
#define SHADREL_MSG_INFO_RENDERER "Renderer: %s\n"
#define SHADREL_MSG_INFO_VERSION "Version: %s\n"
#define SHADREL_MSG_INFO_GLSL "GLSL: %s\n"
#define SHADREL_MSG_INFO_ERROR_LABEL "dumpInfo"

#define SHADREL_MSG_GL_ERROR "GL error 0x%X detected in %s\n"
#define SHADREL_MSG_FRAMEBUFFER_INCOMPLETE "Framebuffer not complete\n"

#define SHADREL_MSG_FBO_COLOR_TEXTURE "%i \n"
#define SHADREL_MSG_FBO_DEPTH_TEXTURE "depthtexture: %i\n"
#define SHADREL_MSG_FBO_NAME "Framebuffer object %d\n"
#define SHADREL_MSG_FBO_SIDES_REFUSED "%s: framebuffer sides %d x %d refused: each must lie in 0..%d, the GL limit\n"
#define SHADREL_MSG_FBO_NO_MEMORY "%s: out of memory for the framebuffer record\n"

// Labels and GL strings are printed through this, so a null one reads "(null)"
// instead of being handed to printf.
inline const char *shadrelText(const char *text) { return text != nullptr ? text : "(null)"; }

inline const char *shadrelText(const unsigned char *text) { return shadrelText(reinterpret_cast<const char *>(text)); }

#endif
