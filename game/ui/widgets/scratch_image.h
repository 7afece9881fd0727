// The scratch card: a covering image whose transparency comes from a mask
// that the player's finger paints with brush stamps. The mask is painted
// on the CPU, one 8-bit channel at 0.4 x the scratch area's size, and
// handed to the covering image's material as "_AlphaTex".
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/camera/camera.h"
#include "engine/render/material.h"
#include "engine/render/texture2d.h"
#include "engine/scene/component_types.h"
#include "engine/scene/rect_transform.h"
#include "engine/ui/raw_image.h"

// A texture drawn into at run time: one 8-bit channel, row 0 at the
// bottom (as the paint projection sees it). The RGBA pixels of the base
// texture mirror it (every channel the mask value, top row first) for a
// renderer that samples it like any texture.
class ScratchMaskTexture : public engine::Texture2D {
 public:
  ScratchMaskTexture(std::string name, int width, int height);

  // The mask value at column x, row y from the bottom; 0 outside.
  std::uint8_t Value(int x, int y) const;
  const std::vector<std::uint8_t>& R8() const { return m_R8; }
  void Clear(std::uint8_t value);
  // Blends `alpha` of white over the pixel (x, y from the bottom).
  void Blend(int x, int y, float alpha);
  // Copies the changed mask into the RGBA pixels.
  void Publish();
  // Share of pixels whose value is at least `threshold`, 0 to 1.
  float CoveredRatio(std::uint8_t threshold = 128) const;

 private:
  std::vector<std::uint8_t> m_R8;
  bool m_Dirty = false;
};

class ScratchImage : public engine::Component {
 public:
  static constexpr float ALPHA_RT_SCALE = 0.4f;
  static constexpr int INSTANCE_COUNT_PER_BATCH = 100;
  static constexpr const char* kBrushShader = "UI/ScratchBrush";
  static constexpr const char* kMaskShader = "UI/ScratchMask";

  const char* TypeName() const override { return "ScratchImage"; }
  static engine::ComponentTypeInfo TypeInfo();

  // Takes the UI camera, builds the quad, the mask (cleared by ResetMask),
  // the projection and the command list; gives the covering image's
  // material the mask. Again after ClearUserData.
  void Init();
  // The mask back to fully covered (all zero).
  void ResetMask();
  // Input off; mask, quad and commands freed.
  void ClearUserData();
  bool SetOpenInput() const { return _isOpenInput; }
  void SetOpenInput(bool isOpen) { _isOpenInput = isOpen; }

  // The painted mask, or null before Init / after ClearUserData.
  const std::shared_ptr<ScratchMaskTexture>& Mask() const { return _rt; }
  // Share of the mask scratched open (values of 128 or more), 0 to 1.
  float ScratchedRatio() const { return _rt ? _rt->CoveredRatio() : 0.0f; }
  // What the last painted segment recorded: stamps per instanced draw.
  const std::vector<int>& LastDrawBatches() const { return m_DrawBatches; }
  int LastStampCount() const;
  glm::vec2 MaskSize() const { return _maskSize; }

  float brushSize = 50.0f;
  float paintStep = 5.0f;
  float moveThreshhold = 2.0f;
  float brushAlpha = 1.0f;
  std::shared_ptr<engine::Texture2D> brushTex;
  std::shared_ptr<engine::Material> paintMaterial;
  std::weak_ptr<engine::RawImage> maskRawImage;
  // The UI camera when the scene has no camera component (the camera
  // component's UI camera wins at Init).
  std::weak_ptr<engine::Camera> uiCamera;
  std::weak_ptr<engine::RectTransform> _interactiveImage;

 protected:
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override { ClearUserData(); }

 private:
  void ReadTouch();
  void Paint();
  // Rasterises one instanced draw of `count` stamps from the matrix array.
  void DrawBatch(int count);
  void MoveFollower(glm::vec2 point, int state);

  std::shared_ptr<ScratchMaskTexture> _rt;
  bool _hasCommands = false;  // "PaintOncb" exists
  bool _isDirty = false;
  glm::vec2 _beginPos{0.0f};
  glm::vec2 _endPos{0.0f};
  std::vector<glm::vec3> _quad;  // unit quad, uploaded at Init
  glm::mat4 _matrixProj{1.0f};
  std::array<glm::mat4, INSTANCE_COUNT_PER_BATCH> _arrInstancingMatrixs{};
  glm::vec2 _lastPoint{0.0f};
  glm::vec2 _maskSize{0.0f};
  bool _isOpenInput = false;
  std::weak_ptr<engine::RectTransform> _selfRectTransform;
  glm::vec2 _interactiveImageV2{0.0f};
  std::vector<int> m_DrawBatches;
};
