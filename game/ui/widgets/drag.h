// Dragging: a base that can drop onto everything beneath, a free mover,
// and an image that snaps to its container's left or right edge and also
// works as a button.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/component_types.h"
#include "engine/scene/rect_transform.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_event.h"

namespace Brackenly::UI {

class BaseDrag : public engine::Component,
                 public engine::IBeginDragHandler,
                 public engine::IDragHandler,
                 public engine::IEndDragHandler {
 public:
  const char* TypeName() const override { return "BaseDrag"; }
  static engine::ComponentTypeInfo TypeInfo();

  bool DropAll() const { return dropAll; }
  void SetDropAll(bool value) { dropAll = value; }

  // With `dropAll`: every UI hit under the pointer except the dragged
  // object gets the drop event (sent to it, not to its ancestors), with
  // the event's press-raycast set to that hit.
  void OnEndDrag(engine::PointerEventData& data) override;

 protected:
  bool dropAll = false;
};

enum class OpMode : std::int32_t { None = 0, EnableRotateX = 1, EnableRotateY = 2, EnablePosition = 3 };

class UIDrag : public BaseDrag {
 public:
  const char* TypeName() const override { return "UIDrag"; }
  static engine::ComponentTypeInfo TypeInfo();

  // Takes the own rectangle; mode None, angles (0, 0), model id 0.
  void Initialized();
  void SetOpModeForModelRotation(OpMode opMode) { m_OpMode = opMode; }
  void SetModelAssetId(std::int32_t modelAssetId) { m_ModelAssetId = modelAssetId; }
  void ResetRotation() { m_CurrentOffsetAngle = glm::vec2(0.0f); }
  OpMode GetOpMode() const { return m_OpMode; }
  std::int32_t ModelAssetId() const { return m_ModelAssetId; }

  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;

 private:
  void Move(const engine::PointerEventData& data);

  bool m_isPrecision = true;
  glm::vec3 m_offset{0.0f};
  std::weak_ptr<engine::RectTransform> m_rt;
  OpMode m_OpMode = OpMode::None;
  glm::vec2 m_CurrentOffsetAngle{0.0f};
  std::int32_t m_ModelAssetId = 0;
};

class UIDragImage : public BaseDrag, public engine::IPointerClickHandler {
 public:
  static constexpr float AdsorbSpeed = 2000.0f;

  const char* TypeName() const override { return "UIDragImage"; }
  static engine::ComponentTypeInfo TypeInfo();

  engine::UiEvent<>& OnClick() { return m_OnClick; }
  // Template settings (read at the first frame).
  void SetContainer(engine::RectTransform* rect) { container = engine::WeakFrom(rect); }
  void SetLockUpDown(bool value) { m_IsLockUpDown = value; }
  void SetAdsorbLeftRight(bool value) { m_IsAdsorbLeftRight = value; }
  bool IsDragImage() const { return m_IsDragImage; }
  bool IsStartAdsorb() const { return m_IsStartAdsorb; }
  glm::vec2 RangeMaxX() const { return m_RangeMaxX; }
  glm::vec2 RangeMaxY() const { return m_RangeMaxY; }
  // Left and right offsets of the container := -h and h, the image's
  // -h/2 and h/2, h being the screen height in portrait (else 0).
  void SetRectTransformSize();

  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;
  void OnPointerClick(engine::PointerEventData& data) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  std::weak_ptr<engine::RectTransform> container;
  glm::vec2 m_offset{0.0f};
  glm::vec2 m_LocalPoint{0.0f};
  std::weak_ptr<engine::RectTransform> m_rt;
  glm::vec3 m_TargetPoint{0.0f};
  glm::vec2 m_RangeMaxX{0.0f};
  glm::vec2 m_RangeMaxY{0.0f};
  bool m_IsLockUpDown = false;
  bool m_IsAdsorbLeftRight = false;
  bool m_IsStartAdsorb = false;
  glm::vec3 m_AdsorbPoint{0.0f};
  float m_AdsorbSpeed = AdsorbSpeed;
  bool m_IsDragImage = false;
  engine::UiEvent<> m_OnClick;
};

}  // namespace Brackenly::UI
