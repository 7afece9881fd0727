// Headless GL: an OpenGL ES 3 context on EGL's surfaceless platform (Mesa
// renders in software), needing no display. Frames go to an offscreen target.
#pragma once

#include <string>

namespace engine {

class HeadlessContext {
 public:
  // Creates the context and makes it current on this thread. Throws
  // EngineException naming the EGL step that failed.
  HeadlessContext();
  ~HeadlessContext();
  HeadlessContext(const HeadlessContext&) = delete;
  HeadlessContext& operator=(const HeadlessContext&) = delete;

  // Makes the context current on this thread (several may exist).
  void MakeCurrent() const;
  // "OpenGL ES 3.2 Mesa ... (llvmpipe ...)" and the like.
  std::string Description() const;

 private:
  void* m_Display = nullptr;  // EGLDisplay
  void* m_Context = nullptr;  // EGLContext
};

}  // namespace engine
