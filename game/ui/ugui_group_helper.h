// The game's group helper: a group is a sorting canvas filling the form
// root, ordered by depth x 100.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/component_types.h"
#include "engine/ui/canvas.h"
#include "framework/ui/ui_helpers.h"

namespace Brackenly::UI {

class UGuiGroupHelper final : public framework::UIGroupHelperBase {
 public:
  // Sorting-order step between neighbouring groups.
  static constexpr std::int32_t DepthFactor = 100;

  const char* TypeName() const override { return "UGuiGroupHelper"; }
  static engine::ComponentTypeInfo TypeInfo();

  // Stores the depth and puts the group canvas on depth x 100.
  void SetDepth(int depth) override;
  std::int32_t Depth() const { return m_Depth; }
  engine::Canvas* CachedCanvas() const;

 protected:
  void Awake() override;
  void Start() override;

 private:
  void ApplyDepth();

  std::int32_t m_Depth = 0;
  std::weak_ptr<engine::Canvas> m_CachedCanvas;
};

}  // namespace Brackenly::UI
