/*
 * Sets up an OpenGL ES 3 context that has no window or surface behind it. The constructor checks
 * for the surfaceless platform, opens the process-wide display on first use, then creates a
 * context and makes it current; a failing EGL step ends in an exception. Later instances reuse
 * that display and own only their context. Since the context has no default framebuffer, callers
 * bind a framebuffer object before drawing.
 */
#include "engine/gfx/headless_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstring>

#include <fmt/format.h>

#include "engine/core/exception.h"

namespace engine {
namespace {

[[noreturn]] void Fail(const char* step) {
  throw EngineException(fmt::format("Failed to create the headless GL context: {} failed (EGL error 0x{:x}).", step,
                                    static_cast<unsigned>(eglGetError())));
}

// Matches whole space-separated names, so a name that is merely the start of a longer one does not
// count. A null list, which EGL returns when it cannot answer the query, gives false.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t n = std::strlen(name);
  for (const char* p = std::strstr(list, name); p; p = std::strstr(p + n, name)) {
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

// Every context shares the one surfaceless display. It stays initialised
// for the life of the process: terminating it unloads Mesa's driver, and
// the next picture would pay for loading it again.
EGLDisplay g_Display = EGL_NO_DISPLAY;

}  // namespace

HeadlessContext::HeadlessContext() {
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    throw EngineException(
        "Failed to create the headless GL context: EGL lacks the surfaceless platform "
        "(EGL_MESA_platform_surfaceless); install Mesa's EGL (libegl-mesa0) and drivers (libgl1-mesa-dri).");
  }
  // The global is assigned only after eglInitialize succeeds, so a failed attempt leaves it unset
  // and the next constructor starts over.
  if (g_Display == EGL_NO_DISPLAY) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) Fail("eglGetProcAddress(eglGetPlatformDisplayEXT)");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) Fail("eglGetPlatformDisplayEXT");
    if (!eglInitialize(display, nullptr, nullptr)) Fail("eglInitialize");
    g_Display = display;
  }
  EGLDisplay display = g_Display;
  m_Display = display;
  // EGL keeps the bound API per thread, so it is set for each context rather than once with the
  // display.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) Fail("eglBindAPI");
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1) {
    config = nullptr;  // surfaceless: a context without a config is allowed (EGL_KHR_no_config_context)
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) Fail("eglCreateContext");
  m_Context = context;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    // The destructor does not run for a constructor that throws, so the context has to be
    // destroyed here.
    eglDestroyContext(display, context);
    Fail("eglMakeCurrent");
  }
}

// Releases whichever context is current on this thread, so another instance needs MakeCurrent
// before its next GL call. The shared display stays open.
HeadlessContext::~HeadlessContext() {
  eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(m_Display, m_Context);
}

void HeadlessContext::MakeCurrent() const {
  if (eglGetCurrentContext() == m_Context) return;
  if (!eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context)) Fail("eglMakeCurrent");
}

// Describes the context current on the calling thread; without one glGetString returns null and
// the question marks appear.
std::string HeadlessContext::Description() const {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return fmt::format("{} ({})", version ? version : "?", renderer ? renderer : "?");
}

}  // namespace engine
