/*
 * Executes a draw list with a single shader program, one vertex array and two streamed buffers.
 * Draw uploads the frame's geometry once, then walks passes and batches, setting viewport,
 * scissor, textures and effect uniforms before each draw call. Textures reach the GPU on first use
 * through TextureFor and GlyphPage, and asset textures whose owners are gone are released at the
 * end of Draw. FitRect supplies the scaled, centred rectangle that places logical coordinates on
 * the target. Constructors, destructors and drawing all need the same GL context to be current.
 */
#include "engine/gfx/gl_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include <fmt/format.h>

#include "engine/core/exception.h"
#include "engine/render/texture2d.h"

namespace engine {
namespace {

// The attribute locations here must match those set up in the GlRenderer constructor. v_Pos
// carries the position before projection, so holes are measured in the pass's coordinates. The
// slot arrives as a float and is rounded to an integer, which must be flat because integers cannot
// be interpolated.
constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec2 a_Uv;
layout(location = 2) in vec2 a_Local;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in float a_Slot;
uniform mat4 u_ViewProjection;
out vec2 v_Uv;
out vec2 v_Local;
out vec2 v_Pos;
out vec4 v_Color;
flat out int v_Slot;
void main() {
  v_Uv = a_Uv;
  v_Local = a_Local;
  v_Pos = a_Position.xy;
  v_Color = a_Color;
  v_Slot = int(floor(a_Slot + 0.5));
  gl_Position = u_ViewProjection * vec4(a_Position, 1.0);
}
)";

// One shader for every material effect: the effects are switched by
// uniforms, so elements with equal effects share a batch.
constexpr const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D u_Texture0;
uniform sampler2D u_Texture1;
uniform sampler2D u_Texture2;
uniform sampler2D u_Texture3;
uniform int u_AlphaOnly;    // bit n: slot n holds glyph coverage
uniform int u_Gray;
uniform float u_Fill;       // visible part from the element's bottom
uniform int u_Hole;         // 0 none, 1 circle, 2 rectangle
uniform vec2 u_HoleCenter;
uniform vec2 u_HoleSize;
uniform int u_HasAlphaMask;
uniform sampler2D u_AlphaMask;
in vec2 v_Uv;
in vec2 v_Local;
in vec2 v_Pos;
in vec4 v_Color;
flat in int v_Slot;
out vec4 o_Color;
vec4 Sample(int slot, vec2 uv) {
  if (slot == 0) return texture(u_Texture0, uv);
  if (slot == 1) return texture(u_Texture1, uv);
  if (slot == 2) return texture(u_Texture2, uv);
  if (slot == 3) return texture(u_Texture3, uv);
  return vec4(1.0);
}
void main() {
  vec4 t = vec4(1.0);
  if (v_Slot >= 0) {
    t = Sample(v_Slot, v_Uv);
    if (((u_AlphaOnly >> v_Slot) & 1) == 1) t = vec4(1.0, 1.0, 1.0, t.r);
  }
  vec4 c = t * v_Color;
  if (u_Fill < 1.0 && v_Local.y > u_Fill) discard;
  if (u_Hole == 1 && distance(v_Pos, u_HoleCenter) < u_HoleSize.x) discard;
  if (u_Hole == 2 && all(lessThan(abs(v_Pos - u_HoleCenter), u_HoleSize * 0.5))) discard;
  if (u_HasAlphaMask == 1) c.a *= 1.0 - texture(u_AlphaMask, vec2(v_Local.x, 1.0 - v_Local.y)).r;
  if (u_Gray == 1) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
  o_Color = c;
}
)";

// Returns a shader the caller has to delete. On failure the log is read before the shader is
// deleted, since it goes with the shader.
unsigned Compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw EngineException(fmt::format("Failed to compile the {} shader: {}", kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log));
  }
  return shader;
}

// Works on the texture bound to the active unit. The minifying filter has to be set because GL's
// default expects mipmaps, and a texture with only level 0 would then be incomplete.
void SetSampling(GLint filter) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

// Returns x, y, width and height in target pixels. A 500x1000 screen on a 1920x1080 target scales
// by min(3.84, 1.08), giving 540x1080 at (690, 0). Flooring the offset keeps the picture's origin
// on a whole pixel. A logical size without area yields the whole target.
glm::vec4 FitRect(glm::vec2 logicalSize, int targetWidth, int targetHeight) {
  if (logicalSize.x <= 0.0f || logicalSize.y <= 0.0f) return {0.0f, 0.0f, float(targetWidth), float(targetHeight)};
  const float s = std::min(float(targetWidth) / logicalSize.x, float(targetHeight) / logicalSize.y);
  const float w = logicalSize.x * s, h = logicalSize.y * s;
  return {std::floor((float(targetWidth) - w) * 0.5f), std::floor((float(targetHeight) - h) * 0.5f), w, h};
}

GlRenderer::GlRenderer() {
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
  GLuint fs = 0;
  // The vertex shader has no owner yet, so it must be deleted by hand if the second compile
  // throws.
  try {
    fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  m_Program = glCreateProgram();
  glAttachShader(m_Program, vs);
  glAttachShader(m_Program, fs);
  glLinkProgram(m_Program);
  // Attached shaders are only flagged here; GL frees them together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(m_Program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(m_Program, sizeof log, nullptr, log);
    // The destructor does not run when the constructor throws, so the program is deleted here.
    glDeleteProgram(m_Program);
    throw EngineException(fmt::format("Failed to link the UI shader: {}", log));
  }
  auto at = [&](const char* name) { return glGetUniformLocation(m_Program, name); };
  m_Uniform.viewProjection = at("u_ViewProjection");
  for (int i = 0; i < kMaxBatchTextures; ++i) m_Uniform.textures[i] = at(fmt::format("u_Texture{}", i).c_str());
  m_Uniform.alphaOnly = at("u_AlphaOnly");
  m_Uniform.gray = at("u_Gray");
  m_Uniform.fill = at("u_Fill");
  m_Uniform.hole = at("u_Hole");
  m_Uniform.holeCenter = at("u_HoleCenter");
  m_Uniform.holeSize = at("u_HoleSize");
  m_Uniform.hasAlphaMask = at("u_HasAlphaMask");
  m_Uniform.alphaMask = at("u_AlphaMask");

  glGenVertexArrays(1, &m_VertexArray);
  glGenBuffers(1, &m_VertexBuffer);
  glGenBuffers(1, &m_IndexBuffer);
  // The vertex array remembers the attribute layout and the index buffer binding, so it must be
  // bound before both are set. Each attribute also captures the array buffer bound at the time of
  // its pointer call.
  glBindVertexArray(m_VertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
  const auto stride = static_cast<GLsizei>(sizeof(DrawVertex));
  auto offset = [](std::size_t o) { return reinterpret_cast<const void*>(o); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(DrawVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(DrawVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(DrawVertex, local)));
  glEnableVertexAttribArray(3);
  // Normalizing turns the bytes 0..255 into 0..1, in the R, G, B, A order that PackColor writes.
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset(offsetof(DrawVertex, color)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, offset(offsetof(DrawVertex, slot)));
  glBindVertexArray(0);

  // One white texel stands in for a null texture and fills the units a batch leaves unused.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &m_White);
  glBindTexture(GL_TEXTURE_2D, m_White);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  SetSampling(GL_NEAREST);
}

GlRenderer::~GlRenderer() {
  for (auto& [texture, cached] : m_Textures) glDeleteTextures(1, &cached.id);
  if (!m_GlyphPages.empty()) glDeleteTextures(static_cast<GLsizei>(m_GlyphPages.size()), m_GlyphPages.data());
  glDeleteTextures(1, &m_White);
  glDeleteBuffers(1, &m_VertexBuffer);
  glDeleteBuffers(1, &m_IndexBuffer);
  glDeleteVertexArrays(1, &m_VertexArray);
  glDeleteProgram(m_Program);
}

// Uploads the pixels once per cache entry and returns the same texture name while the entry is
// valid. An upload binds the texture to whichever unit is active, so callers select their unit
// first.
unsigned GlRenderer::TextureFor(const Texture2D* texture) {
  if (!texture) return m_White;
  auto it = m_Textures.find(texture);
  if (it != m_Textures.end()) {
    // An expired owner means the address may now belong to another texture;
    // a texture not held by a shared pointer lives for one frame.
    if (!it->second.owner.expired() || it->second.frame == m_Frame) return it->second.id;
    glDeleteTextures(1, &it->second.id);
    m_Textures.erase(it);
  }
  CachedTexture cached;
  // For a texture not held by a shared pointer this is an empty weak pointer, which counts as
  // expired from the start; the frame number then keeps the entry usable for the current Draw.
  cached.owner = texture->weak_from_this();
  cached.frame = m_Frame;
  glGenTextures(1, &cached.id);
  glBindTexture(GL_TEXTURE_2D, cached.id);
  // Pixel store settings are global to the context, and GlyphPage sets 1, so the value is set
  // again before this upload.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texture->Pixels().data());
  SetSampling(GL_LINEAR);
  return m_Textures.emplace(texture, cached).first->second.id;
}

// Creates page textures up to the requested index, so that positions in m_GlyphPages match the
// atlas's page numbers. Only the rows changed since the last upload are sent.
unsigned GlRenderer::GlyphPage(GlyphAtlas& atlas, int page) {
  while (m_GlyphPages.size() <= static_cast<std::size_t>(page)) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kPageSize, GlyphAtlas::kPageSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);
    SetSampling(GL_LINEAR);
    m_GlyphPages.push_back(id);
  }
  const GLuint id = m_GlyphPages[static_cast<std::size_t>(page)];
  const GlyphAtlas::Page& p = atlas.Pages()[static_cast<std::size_t>(page)];
  // dirtyBottom is exclusive: rows 10 to 14 mean an upload of 4 rows, starting 10 * kPageSize
  // bytes into the page. Equal values mean nothing is pending.
  if (p.dirtyBottom > p.dirtyTop) {
    glBindTexture(GL_TEXTURE_2D, id);
    // Glyph texels are one byte each, so rows are read as tightly packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, p.dirtyTop, GlyphAtlas::kPageSize, p.dirtyBottom - p.dirtyTop, GL_RED,
                    GL_UNSIGNED_BYTE, p.pixels.data() + static_cast<std::size_t>(p.dirtyTop) * GlyphAtlas::kPageSize);
    atlas.MarkUploaded(page);
  }
  return id;
}

void GlRenderer::ReleaseDeadTextures() {
  // Keys are collected first because erasing inside the range-for would invalidate its iterator.
  // Entries without a shared owner count as expired too and therefore go after each frame.
  m_Dead.clear();
  for (auto& [texture, cached] : m_Textures) {
    if (cached.owner.expired()) m_Dead.push_back(texture);
  }
  for (const Texture2D* texture : m_Dead) {
    auto it = m_Textures.find(texture);
    glDeleteTextures(1, &it->second.id);
    m_Textures.erase(it);
  }
}

void GlRenderer::Draw(const DrawList& list, GlyphAtlas& atlas, glm::vec2 logicalSize, int targetWidth,
                      int targetHeight) {
  m_DrawCalls = 0;
  // The new number ends the validity of entries from earlier frames that have no living owner.
  ++m_Frame;
  const glm::vec4 fit = FitRect(logicalSize, targetWidth, targetHeight);
  const float scale = logicalSize.x > 0.0f ? fit.z / logicalSize.x : 1.0f;
  // Rounds both edges and takes the size from them, so rectangles that touch in logical space
  // still touch in pixels. At scale 1.5 with no offset, x 0..1 becomes 0..2 and x 1..2 becomes
  // 2..3, without gap or overlap.
  auto toTarget = [&](const glm::vec4& r) {
    const float x0 = std::round(fit.x + r.x * scale), y0 = std::round(fit.y + r.y * scale);
    const float x1 = std::round(fit.x + (r.x + r.z) * scale), y1 = std::round(fit.y + (r.y + r.w) * scale);
    return glm::ivec4(int(x0), int(y0), std::max(0, int(x1 - x0)), std::max(0, int(y1 - y0)));
  };

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: alpha 0.5 over 1 gives 0.5 +
  // 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Scissoring also limits glClear, so it must be off for the whole target, bars included, to turn
  // black.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, targetWidth, targetHeight);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);

  glUseProgram(m_Program);
  glBindVertexArray(m_VertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
  const auto& vertices = list.Vertices();
  const auto& indices = list.Indices();
  // Buffers grow and are then reused; orphaning keeps the driver from waiting.
  if (vertices.size() > m_VertexCapacity) m_VertexCapacity = std::max(vertices.size(), m_VertexCapacity * 2);
  // Growth at least doubles: from a capacity of 600, a need for 700 gives 1200 and a need for 2000
  // gives 2000.
  if (indices.size() > m_IndexCapacity) m_IndexCapacity = std::max(indices.size(), m_IndexCapacity * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_VertexCapacity * sizeof(DrawVertex)), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(DrawVertex)), vertices.data());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_IndexCapacity * sizeof(std::uint32_t)), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                  indices.data());
  // Slot i samples unit i, and the alpha mask takes the unit just after the batch slots. The
  // binding code below relies on this layout.
  for (int i = 0; i < kMaxBatchTextures; ++i) glUniform1i(m_Uniform.textures[i], i);
  glUniform1i(m_Uniform.alphaMask, kMaxBatchTextures);

  const auto& batches = list.Batches();
  for (const DrawPass& pass : list.Passes()) {
    const glm::ivec4 vp = toTarget(pass.viewport);
    glViewport(vp.x, vp.y, vp.z, vp.w);
    if (pass.clear) {
      // glClear ignores the viewport, so the scissor confines the clear to this pass.
      glEnable(GL_SCISSOR_TEST);
      glScissor(vp.x, vp.y, vp.z, vp.w);
      glClearColor(pass.clear->r, pass.clear->g, pass.clear->b, pass.clear->a);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glUniformMatrix4fv(m_Uniform.viewProjection, 1, GL_FALSE, &pass.viewProjection[0][0]);
    for (std::size_t b = pass.firstBatch; b < pass.firstBatch + pass.batchCount; ++b) {
      const DrawBatch& batch = batches[b];
      if (batch.indexCount == 0) continue;
      // A batch without a clip is cut to the pass's viewport; setting the scissor for each drawn
      // batch also keeps an earlier clip from carrying over.
      glm::ivec4 sc = vp;
      if (batch.clip.enabled) {
        const glm::ivec4 c = toTarget(batch.clip.rect);
        // Intersects the clip with the viewport: 0..100 and 80..130 leave 80..100. An empty result
        // skips the batch before its textures are looked up or uploaded.
        const int x0 = std::max(vp.x, c.x), y0 = std::max(vp.y, c.y);
        const int x1 = std::min(vp.x + vp.z, c.x + c.z), y1 = std::min(vp.y + vp.w, c.y + c.w);
        if (x1 <= x0 || y1 <= y0) continue;
        sc = {x0, y0, x1 - x0, y1 - y0};
      }
      glEnable(GL_SCISSOR_TEST);
      glScissor(sc.x, sc.y, sc.z, sc.w);
      int alphaOnly = 0;
      for (int t = 0; t < kMaxBatchTextures; ++t) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(t));
        if (t >= batch.textureCount) {
          // Spare units get white so that they do not keep a texture from an earlier batch.
          glBindTexture(GL_TEXTURE_2D, m_White);
          continue;
        }
        const DrawTexture& texture = batch.textures[static_cast<std::size_t>(t)];
        if (texture.IsGlyphPage()) {
          // Sets bit t for the shader, which then takes red as alpha and white as colour. Glyph
          // pages in slots 0 and 2 give 1 + 4 = 5.
          alphaOnly |= 1 << t;
          glBindTexture(GL_TEXTURE_2D, GlyphPage(atlas, texture.glyphPage));
        } else {
          glBindTexture(GL_TEXTURE_2D, TextureFor(texture.asset));
        }
      }
      const DrawEffect& e = batch.effect;
      // The unit is selected before TextureFor runs, as an upload there would otherwise replace
      // the binding of the last batch slot.
      glActiveTexture(GL_TEXTURE0 + kMaxBatchTextures);
      glBindTexture(GL_TEXTURE_2D, e.alphaMask ? TextureFor(e.alphaMask) : m_White);
      glUniform1i(m_Uniform.alphaOnly, alphaOnly);
      glUniform1i(m_Uniform.gray, e.grayScale ? 1 : 0);
      // The shader discards fragments whose local y lies above this value: 0.25 keeps the bottom
      // quarter, and 1 or more turns the test off.
      glUniform1f(m_Uniform.fill, e.fill);
      // The enum's numbers go straight to the shader, so HoleShape and the u_Hole comparisons must
      // change together.
      glUniform1i(m_Uniform.hole, static_cast<int>(e.hole));
      glUniform2f(m_Uniform.holeCenter, e.holeCenter.x, e.holeCenter.y);
      // A circle uses only x, as its radius. A rectangle uses half of each side: 40x20 cuts out 20
      // to either side of the centre and 10 above and below.
      glUniform2f(m_Uniform.holeSize, e.holeSize.x, e.holeSize.y);
      // When set, alpha is multiplied by 1 minus the mask's red, so red 1 hides a fragment fully.
      // The shader flips local y because the mask's top row is at t = 0.
      glUniform1i(m_Uniform.hasAlphaMask, e.alphaMask ? 1 : 0);
      // With an index buffer bound, the pointer argument is a byte offset: firstIndex 12 starts at
      // byte 48.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<std::size_t>(batch.firstIndex) * sizeof(std::uint32_t)));
      ++m_DrawCalls;
    }
  }
  glDisable(GL_SCISSOR_TEST);
  glActiveTexture(GL_TEXTURE0);
  // Unbinding keeps later index buffer bindings from altering this vertex array.
  glBindVertexArray(0);
  // Runs after the last draw call, since textures without a shared owner must last through the
  // frame.
  ReleaseDeadTextures();
}

OffscreenTarget::OffscreenTarget(int width, int height) : m_Width(width), m_Height(height) {
  // Checked before any GL object is made, so this throw has nothing to release.
  if (width <= 0 || height <= 0) {
    throw EngineException(fmt::format("Invalid picture size {}x{}; expected both above 0.", width, height));
  }
  glGenRenderbuffers(1, &m_Colour);
  glBindRenderbuffer(GL_RENDERBUFFER, m_Colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glGenFramebuffers(1, &m_Framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Colour);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    // No destructor follows a throw from here, so both objects are deleted by hand. On success the
    // new framebuffer stays bound.
    glDeleteFramebuffers(1, &m_Framebuffer);
    glDeleteRenderbuffers(1, &m_Colour);
    throw EngineException(fmt::format("Failed to create a {}x{} framebuffer (status 0x{:x}).", width, height, status));
  }
}

OffscreenTarget::~OffscreenTarget() {
  glDeleteFramebuffers(1, &m_Framebuffer);
  glDeleteRenderbuffers(1, &m_Colour);
}

void OffscreenTarget::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer); }

// Binds the target itself, so other framebuffers may have been bound since the drawing, and leaves
// it bound afterwards.
PixelImage OffscreenTarget::Read() const {
  Bind();
  PixelImage image;
  image.width = m_Width;
  image.height = m_Height;
  // The sizes are widened before multiplying, so the byte count is not computed in int.
  image.rgba.resize(static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  // GL's rows run bottom first; pictures run top first.
  const std::size_t row = static_cast<std::size_t>(m_Width) * 4;
  // Swaps rows from the outside inwards. With height 5, rows 0 and 4 and rows 1 and 3 change
  // places, and the middle row stays.
  for (int y = 0; y < m_Height / 2; ++y) {
    std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                     image.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                     image.rgba.begin() + static_cast<std::ptrdiff_t>((m_Height - 1 - y) * row));
  }
  return image;
}

}  // namespace engine
