/*
 * Turns finger movement into brush stamps on a low-resolution mask and measures how much of it is
 * open. Init must come first, since it sizes the mask and binds it to the covering material. While
 * input is open, Update reads the touch and stores a segment from _beginPos to _endPos, marking it
 * dirty. LateUpdate then paints that segment: Paint places stamps along it, DrawBatch blends them
 * into the 8-bit mask, and Publish mirrors the result into the RGBA pixels. Points are in
 * rectangle units from the lower-left corner until DrawBatch scales them to mask pixels.
 */
#include "game/ui/widgets/scratch_image.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/input/input_system.h"
#include "engine/scene/world.h"
#include "game/camera/camera_component.h"
#include "game/entry/game_entry.h"
#include "game/ui/widgets/widget_support.h"

// ScratchMaskTexture

ScratchMaskTexture::ScratchMaskTexture(std::string name, int width, int height)
    : engine::Texture2D(std::move(name), width, height,
                        std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0)),
      m_R8(static_cast<std::size_t>(width) * height, 0) {}

std::uint8_t ScratchMaskTexture::Value(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  return m_R8[static_cast<std::size_t>(y) * Width() + x];
}

// Changes only the 8-bit mask; the RGBA pixels keep the old picture until Publish.
void ScratchMaskTexture::Clear(std::uint8_t value) {
  std::fill(m_R8.begin(), m_R8.end(), value);
  m_Dirty = true;
}

// Moves the value towards 255 by the share alpha, so overlapping stamps add up and only Clear
// lowers it. At alpha 0.5 a pixel goes from 0 to 128, then to 192.
void ScratchMaskTexture::Blend(int x, int y, float alpha) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height() || alpha <= 0.0f) return;
  std::uint8_t& v = m_R8[static_cast<std::size_t>(y) * Width() + x];
  const float blended = v + (255.0f - v) * std::min(alpha, 1.0f);
  v = static_cast<std::uint8_t>(std::lround(blended));
  m_Dirty = true;
}

void ScratchMaskTexture::Publish() {
  if (!m_Dirty) return;
  m_Dirty = false;
  std::vector<std::uint8_t>& rgba = MutablePixels();
  const int w = Width();
  const int h = Height();
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = &m_R8[static_cast<std::size_t>(y) * w];
    // The mask counts rows from the bottom and the base texture from the top: with three rows,
    // mask row 0 lands in row 2.
    std::uint8_t* dst = &rgba[static_cast<std::size_t>(h - 1 - y) * w * 4];  // top row first
    for (int x = 0; x < w; ++x) std::fill_n(dst + x * 4, 4, src[x]);
  }
}

float ScratchMaskTexture::CoveredRatio(std::uint8_t threshold) const {
  if (m_R8.empty()) return 0.0f;
  auto open = std::count_if(m_R8.begin(), m_R8.end(), [threshold](std::uint8_t v) { return v >= threshold; });
  return static_cast<float>(open) / static_cast<float>(m_R8.size());
}

// ScratchImage

engine::ComponentTypeInfo ScratchImage::TypeInfo() {
  return engine::DescribeComponent<ScratchImage>(
      "ScratchImage",
      {engine::Field("maskRawImage", &ScratchImage::maskRawImage), engine::Field("brushTex", &ScratchImage::brushTex),
       engine::Field("brushSize", &ScratchImage::brushSize), engine::Field("paintStep", &ScratchImage::paintStep),
       engine::Field("moveThreshhold", &ScratchImage::moveThreshhold),
       engine::Field("brushAlpha", &ScratchImage::brushAlpha),
       engine::Field("paintMaterial", &ScratchImage::paintMaterial), engine::Field("uiCamera", &ScratchImage::uiCamera),
       engine::Field("_interactiveImage", &ScratchImage::_interactiveImage)});
}

int ScratchImage::LastStampCount() const {
  int total = 0;
  for (int n : m_DrawBatches) total += n;
  return total;
}

void ScratchImage::Init() {
  if (Brackenly::CameraComponent* cameras = Brackenly::GameEntry::CameraMgr()) {
    if (engine::Camera* camera = cameras->UICamera()) uiCamera = engine::WeakFrom(camera);
  }
  _selfRectTransform = engine::WeakFrom(GetSceneObject()->GetRectTransform());
  _lastPoint = glm::vec2(0.0f);
  _quad = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};  // triangles (0,1,2) and (3,2,1)

  auto cover = maskRawImage.lock();
  engine::RectTransform* coverRect = cover ? cover->GetRectTransform() : nullptr;
  if (!coverRect) coverRect = GetSceneObject()->GetRectTransform();
  _maskSize = coverRect ? coverRect->GetRect().Size() : glm::vec2(0.0f);
  // A 400 x 250 area gives a 160 x 100 mask. At least one pixel per side keeps an empty rectangle
  // from making an empty texture. The size is read only here, so a later resize needs another
  // Init.
  const int w = std::max(1, static_cast<int>(ALPHA_RT_SCALE * _maskSize.x));
  const int h = std::max(1, static_cast<int>(ALPHA_RT_SCALE * _maskSize.y));
  _rt = std::make_shared<ScratchMaskTexture>("ScratchMask", std::min(w, engine::Texture2D::MaxSize()),
                                             std::min(h, engine::Texture2D::MaxSize()));
  _matrixProj = glm::ortho(0.0f, _maskSize.x, 0.0f, _maskSize.y, -1.0f, 1.0f);

  if (!paintMaterial) paintMaterial = std::make_shared<engine::Material>("ScratchBrush", kBrushShader);
  paintMaterial->SetInt("_Instancing", 1);
  if (cover) {
    if (!cover->GetMaterial()) cover->SetMaterial(std::make_shared<engine::Material>("ScratchMask", kMaskShader));
    cover->GetMaterial()->SetTexture("_AlphaTex", _rt);
  }
  _hasCommands = true;
  m_DrawBatches.clear();
  m_DrawBatches.reserve(8);
}

void ScratchImage::ResetMask() {
  if (_rt) {
    _rt->Clear(0);
    _rt->Publish();
  }
  _isDirty = false;
}

void ScratchImage::ClearUserData() {
  _isOpenInput = false;
  if (auto cover = maskRawImage.lock()) {
    // Unbinds the texture only if it is still this mask, so one set by other code stays in place.
    if (cover->GetMaterial() && cover->GetMaterial()->GetTexture("_AlphaTex") == _rt) {
      cover->GetMaterial()->SetTexture("_AlphaTex", nullptr);
    }
  }
  _rt.reset();
  _quad.clear();
  _quad.shrink_to_fit();
  _hasCommands = false;
  _isDirty = false;
}

void ScratchImage::Update() {
  if (_isOpenInput) ReadTouch();
}

// Follows the first touch only. Began is tested before pressed, so the first frame of a touch
// counts as its start even if pressed is already set.
void ScratchImage::ReadTouch() {
  auto camera = uiCamera.lock();
  if (!camera || !camera->IsAlive() || !_rt) return;
  const engine::TouchState& touch = engine::GetInputSystem().Devices().touches[0];
  int state = 0;
  if (touch.phase == engine::TouchPhase::Began) {
    state = 1;
  } else if (touch.pressed) {
    state = 2;
  } else if (touch.phase == engine::TouchPhase::Ended) {
    state = 3;
  }
  if (state == 0) return;
  auto self = _selfRectTransform.lock();
  glm::vec2 local;
  if (!self || !Brackenly::UI::ScreenPointToLocalPointInRectangle(self.get(), touch.position, camera.get(), local)) {
    return;
  }
  // Measured from the rectangle's lower-left corner, as the mask is.
  glm::vec2 point = local - self->GetRect().Min();
  if (point.x < 0 || point.y < 0 || point.x >= _maskSize.x || point.y >= _maskSize.y) return;
  if (state == 1) {
    _beginPos = point;
    _lastPoint = point;
  } else if (state == 2) {
    // _lastPoint moves only when a step is accepted, so slow movement adds up instead of being
    // lost. At threshold 2, moves of one unit along a line paint on the third.
    if (glm::distance(point, _lastPoint) > moveThreshhold) {
      _endPos = point;
      _lastPoint = point;
      _isDirty = true;
    }
  } else {
    // A release skips the threshold, so a tap without movement still leaves one stamp.
    _endPos = point;
    _lastPoint = point;
    _isDirty = true;
  }
  MoveFollower(point, state);
}

void ScratchImage::MoveFollower(glm::vec2 point, int state) {
  auto follower = _interactiveImage.lock();
  auto self = _selfRectTransform.lock();
  if (!follower || !follower->IsAlive() || !self) return;
  // Shifts the origin from the lower-left corner to the centre: in a 400 x 250 area, point (100,
  // 50) becomes (-100, -75).
  _interactiveImageV2 = point - 0.5f * self->GetRect().Size();
  follower->SetAnchoredPosition(_interactiveImageV2);
  if (state == 1) follower->GetSceneObject()->SetActive(true);
  if (state == 3) follower->GetSceneObject()->SetActive(false);
}

void ScratchImage::LateUpdate() { Paint(); }

void ScratchImage::Paint() {
  if (!_isDirty || !_rt || !_hasCommands) return;
  if (paintMaterial) {
    paintMaterial->SetTexture("_MainTex", brushTex);  // none: a plain white square
    paintMaterial->SetFloat("_BrushAlpha", brushAlpha);
  }
  const glm::vec2 d = _endPos - _beginPos;
  const float length = glm::length(d);
  const glm::vec2 direction = length > 0.00001f ? d / length : glm::vec2(0.0f);
  m_DrawBatches.clear();
  int count = 0;
  // Stamps sit at whole multiples of the step. A length of 12 with step 5 stamps at 0, 5 and 10;
  // the end point itself is stamped when the next segment starts there. A zero-length segment
  // still gets its stamp at 0.
  const float step = paintStep > 0.0f ? paintStep : length + 1.0f;  // no step: one stamp
  for (int k = 0;; ++k) {
    const float t = static_cast<float>(k) * step;  // counted, so long strokes gather no rounding
    if (t > length) break;
    // The matrix holds the stamp's lower-left corner, so half the brush is taken off to centre it
    // on the path.
    const glm::vec2 at = _beginPos + direction * t - glm::vec2(0.5f * brushSize);
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(at, 0.0f));
    _arrInstancingMatrixs[static_cast<std::size_t>(count++)] = glm::scale(m, glm::vec3(brushSize, brushSize, 1.0f));
    // The matrix array is full here and must be drawn before it is reused. A length of 1000 with
    // step 5 makes 201 stamps, in batches of 100, 100 and 1.
    if (count == INSTANCE_COUNT_PER_BATCH) {
      DrawBatch(count);
      count = 0;
    }
  }
  if (count > 0) DrawBatch(count);
  _isDirty = false;
  _rt->Publish();
  // The next segment continues from here, which joins the stroke across frames.
  _beginPos = _endPos;
}

void ScratchImage::DrawBatch(int count) {
  // Recorded before the size check, so the stamp counts include batches that draw nothing.
  m_DrawBatches.push_back(count);
  const int w = _rt->Width();
  const int h = _rt->Height();
  if (_maskSize.x <= 0 || _maskSize.y <= 0) return;
  const float sx = static_cast<float>(w) / _maskSize.x;  // mask pixels per unit
  const float sy = static_cast<float>(h) / _maskSize.y;
  const engine::Texture2D* brush = brushTex.get();
  for (int i = 0; i < count; ++i) {
    const glm::mat4& m = _arrInstancingMatrixs[static_cast<std::size_t>(i)];
    const glm::vec2 origin(m[3].x, m[3].y);
    const float size = m[0][0];
    if (size <= 0.0f) continue;
    // The box is rounded outwards and clamped to the mask; the pixel-centre tests below decide
    // what is really covered. At 0.4 pixels per unit, a brush of 50 is 20 pixels wide.
    const int x0 = std::max(0, static_cast<int>(std::floor(origin.x * sx)));
    const int x1 = std::min(w - 1, static_cast<int>(std::ceil((origin.x + size) * sx)));
    const int y0 = std::max(0, static_cast<int>(std::floor(origin.y * sy)));
    const int y1 = std::min(h - 1, static_cast<int>(std::ceil((origin.y + size) * sy)));
    for (int y = y0; y <= y1; ++y) {
      const float cy = (static_cast<float>(y) + 0.5f) / sy;  // pixel centre in units
      const float v = (cy - origin.y) / size;
      // Including 0 but not 1 keeps a pixel centre on the shared edge of two adjoining stamps from
      // being painted by both.
      if (v < 0.0f || v >= 1.0f) continue;
      for (int x = x0; x <= x1; ++x) {
        const float cx = (static_cast<float>(x) + 0.5f) / sx;
        const float u = (cx - origin.x) / size;
        if (u < 0.0f || u >= 1.0f) continue;
        float alpha = brushAlpha;
        if (brush) {
          const int tx = std::min(brush->Width() - 1, static_cast<int>(u * brush->Width()));
          const int ty = std::min(brush->Height() - 1, static_cast<int>(v * brush->Height()));
          // Brush rows are stored top first while v grows upwards, so the row is flipped; offset 3
          // picks the alpha channel.
          const std::size_t at = (static_cast<std::size_t>(brush->Height() - 1 - ty) * brush->Width() + tx) * 4;
          alpha *= brush->Pixels()[at + 3] / 255.0f;
        }
        _rt->Blend(x, y, alpha);
      }
    }
  }
}
