// Framebuffer objects for off-screen rendering, and switching targets between them
// and the screen.
#include "shadrel/Shadrel.h"
#include "messages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The screen viewport's size, restored when rendering returns to the screen.
int lastw = 0;
int lasth = 0;

constexpr int kViewportSideLimit = 65536;

GLint integerLimit(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Mesa crashes inside glTexImage2D on sides far beyond its limits instead of
// raising an error, so no storage is asked for until the sides are known to fit.
bool sidesFit(const char *constructor, int width, int height, bool withRenderbuffer)
{
    GLint limit = integerLimit(GL_MAX_TEXTURE_SIZE);
    if (withRenderbuffer)
        limit = std::min(limit, integerLimit(GL_MAX_RENDERBUFFER_SIZE));
    if (width >= 0 && width <= limit && height >= 0 && height <= limit)
        return true;
    std::fprintf(stderr, SHADREL_MSG_FBO_SIDES_REFUSED, constructor, width, height, static_cast<int>(limit));
    return false;
}

FBOstruct *newRecord(const char *constructor, int width, int height, bool withRenderbuffer)
{
    if (!sidesFit(constructor, width, height, withRenderbuffer))
        return nullptr;
    FBOstruct *fbo = static_cast<FBOstruct *>(std::calloc(1, sizeof(FBOstruct)));
    if (fbo == nullptr) {
        std::fprintf(stderr, SHADREL_MSG_FBO_NO_MEMORY, constructor);
        return nullptr;
    }
    fbo->width = width;
    fbo->height = height;
    return fbo;
}

void setWrapAndFilters(GLint wrap, GLint filter)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

// Makes the colour texture, leaves it bound to GL_TEXTURE_2D and attaches it.
// The bound texture's storage, left undefined. A pixel unpack buffer the
// caller has bound would make the missing data an offset into it (filling the
// texture with the caller's bytes, or failing), so it is set aside meanwhile.
void allocateTextureStorage(GLint internalFormat, GLsizei width, GLsizei height, GLenum format)
{
    GLint unpackBuffer = 0;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    if (unpackBuffer != 0)
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
    if (unpackBuffer != 0)
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer));
}

void attachColorTexture(FBOstruct *fbo, int int_method, GLint internalFormat)
{
    glGenTextures(1, &fbo->texid);
    std::fprintf(stderr, SHADREL_MSG_FBO_COLOR_TEXTURE, static_cast<int>(fbo->texid));
    glBindTexture(GL_TEXTURE_2D, fbo->texid);
    setWrapAndFilters(GL_REPEAT, int_method == 0 ? GL_NEAREST : GL_LINEAR);
    allocateTextureStorage(internalFormat, fbo->width, fbo->height, GL_RGBA);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fbo->texid, 0);
}

void attachDepthTexture(FBOstruct *fbo)
{
    glGenTextures(1, &fbo->depth);
    glBindTexture(GL_TEXTURE_2D, fbo->depth);
    allocateTextureStorage(GL_DEPTH_COMPONENT16, fbo->width, fbo->height, GL_DEPTH_COMPONENT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, fbo->depth, 0);
    std::fprintf(stderr, SHADREL_MSG_FBO_DEPTH_TEXTURE, static_cast<int>(fbo->depth));
}

// The screen becomes the target again, whatever was bound before the constructor.
FBOstruct *finishFramebuffer(FBOstruct *fbo)
{
    CHECK_FRAMEBUFFER_STATUS();
    std::fprintf(stderr, SHADREL_MSG_FBO_NAME, static_cast<int>(fbo->fb));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return fbo;
}

bool isPlausibleSide(int side) { return side > 0 && side < kViewportSideLimit; }

// Width and height less the origin, as the viewport's far corner minus its near one
// would be; with the usual origin at 0,0 that is the size.
void rememberScreenViewport()
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2] - viewport[0];
    const int h = viewport[3] - viewport[1];
    if (isPlausibleSide(w) && isPlausibleSide(h)) {
        lastw = w;
        lasth = h;
    }
}

GLuint colorTextureOf(const FBOstruct *fbo) { return fbo != nullptr ? fbo->texid : 0; }

}  // namespace

extern "C" FBOstruct *initFBO(int width, int height, int int_method)
{
    FBOstruct *fbo = newRecord("initFBO", width, height, true);
    if (fbo == nullptr)
        return nullptr;
    glGenFramebuffers(1, &fbo->fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo->fb);
    attachColorTexture(fbo, int_method, GL_RGBA32F);

    glGenRenderbuffers(1, &fbo->rb);
    glBindRenderbuffer(GL_RENDERBUFFER, fbo->rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fbo->rb);
    return finishFramebuffer(fbo);
}

extern "C" FBOstruct *initFBO2(int width, int height, int int_method, int create_depthimage)
{
    FBOstruct *fbo = newRecord("initFBO2", width, height, false);
    if (fbo == nullptr)
        return nullptr;
    glGenRenderbuffers(1, &fbo->rb);
    glGenFramebuffers(1, &fbo->fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo->fb);
    attachColorTexture(fbo, int_method, GL_RGBA8);
    if (create_depthimage != 0)
        attachDepthTexture(fbo);
    // Bound only, never given storage: without a depth texture there is no depth buffer.
    glBindRenderbuffer(GL_RENDERBUFFER, fbo->rb);
    return finishFramebuffer(fbo);
}

extern "C" void useFBO(FBOstruct *out, FBOstruct *in1, FBOstruct *in2)
{
    GLint current = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &current);
    if (current == 0)
        rememberScreenViewport();

    if (out != nullptr) {
        glBindFramebuffer(GL_FRAMEBUFFER, out->fb);
        glViewport(0, 0, out->width, out->height);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, lastw, lasth);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, colorTextureOf(in2));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colorTextureOf(in1));
}

extern "C" void updateScreenSizeForFBOHandler(int w, int h)
{
    lastw = w;
    lasth = h;
}
