// Pixel formats and contexts above the seam, and the largest drawable GL renders.
#include "objects.h"

#include <GL/gl.h>

#include <cstdlib>

namespace plat {

namespace {

// Drawable sides GL renders in full, 0 until a context was first current.
int sGLMaximumWidth = 0, sGLMaximumHeight = 0;

// The viewport's and the renderbuffer's limits of the current context.
void readDrawableLimits()
{
    GLint viewport[2] = {0, 0}, renderbuffer = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    if (viewport[0] <= 0 || viewport[1] <= 0 || renderbuffer <= 0)
        return;
    sGLMaximumWidth = viewport[0] < renderbuffer ? viewport[0] : renderbuffer;
    sGLMaximumHeight = viewport[1] < renderbuffer ? viewport[1] : renderbuffer;
}

// A side of the content: at least 1, at most what the screen shows and GL
// renders (a larger drawable only costs memory, and window systems wrap).
double clampedSide(double side, double screen, int glLimit)
{
    double limit = glLimit > 0 && glLimit < screen ? glLimit : screen;
    if (!(side > 1))  // NaN too
        return 1;
    return static_cast<double>(static_cast<unsigned>(side < limit ? side : limit));
}

}  // namespace

FNSize clampedContentSize(FNSize content)
{
    FNRect screen = mainScreenFrame();
    return {clampedSide(content.width, screen.size.width, sGLMaximumWidth),
            clampedSide(content.height, screen.size.height, sGLMaximumHeight)};
}

namespace {

void scoreBuffer(int wanted, int have, PlatFormatScore *score)
{
    if (wanted > 0 && have == 0)
        ++score->missing;
    score->distance += std::labs(static_cast<long>(wanted) - have);
}

}  // namespace

PlatFormatScore scorePixelFormat(const PlatPixelFormatRequest &request, const PlatFormatCandidate &candidate)
{
    PlatFormatScore score;
    scoreBuffer(request.colorBits, candidate.colorBits, &score);
    scoreBuffer(request.alphaBits, candidate.alphaBits, &score);
    scoreBuffer(request.depthBits, candidate.depthBits, &score);
    scoreBuffer(request.stencilBits, candidate.stencilBits, &score);
    scoreBuffer(request.sampleBuffers, candidate.sampleBuffers, &score);
    scoreBuffer(request.samples, candidate.samples, &score);
    if (candidate.doubleBuffer != request.doubleBuffer)
        ++score.missing;
    if (candidate.slow)
        score.distance += 1000;
    return score;
}

PlatPixelFormat *PlatPixelFormat::create(const PlatPixelFormatRequest &request)
{
    if (!platformOpenDisplay())
        return nullptr;
    PlatPixelFormat *format = new PlatPixelFormat;
    if (!platformChoosePixelFormat(request, format)) {
        delete format;
        return nullptr;
    }
    format->profileVersion = request.profileVersion;
    return format;
}

PlatPixelFormat::~PlatPixelFormat() { platformReleaseFormat(native); }

PlatGLContext *PlatGLContext::create(const PlatPixelFormat *format, PlatGLContext *share)
{
    PlatNativeContext *native = platformCreateContext(format, share);
    if (native == nullptr)
        return nullptr;
    PlatGLContext *context = new PlatGLContext;
    context->native = native;
    return context;
}

PlatGLContext::~PlatGLContext() { platformReleaseContext(native); }

void PlatGLContext::bind()
{
    platformMakeContextCurrent(this, m_view);
    if (sGLMaximumWidth == 0 && platformContextIsCurrent(this))
        readDrawableLimits();
}

void PlatGLContext::makeCurrentContext() { bind(); }

void PlatGLContext::clearCurrentContext() { platformClearCurrentContext(); }

void PlatGLContext::clearDrawable()
{
    // Takes effect at the next binding, so that clearDrawable and setView
    // around a draw cost nothing when the view stays the same.
    m_view = nullptr;
}

void PlatGLContext::setView(PlatView *view)
{
    m_view = view;
    if (platformContextIsCurrent(this))
        bind();
}

void PlatGLContext::flushBuffer()
{
    if (m_view != nullptr && m_view->native != nullptr)
        platformSwapBuffers(m_view);
}

}  // namespace plat
