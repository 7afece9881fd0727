// The two helper components the UI manager works through: the form helper
// (how an instance is made from a loaded asset, becomes a form under a
// group, and is released) and the group helper (how a group shows its
// depth). The game supplies both.
#pragma once

#include <any>
#include <memory>

#include "engine/core/asset.h"
#include "engine/scene/component.h"

namespace framework {

class UIForm;
class UIGroup;

class UIFormHelperBase : public engine::Component {
 public:
  const char* TypeName() const override { return "UIFormHelperBase"; }

  // A new instance of the loaded form asset.
  virtual std::shared_ptr<engine::Object> InstantiateUIForm(const std::shared_ptr<engine::Asset>& uiFormAsset) = 0;
  // Places the instance under the group and returns its framework form, or
  // null when the instance can not be a form.
  virtual UIForm* CreateUIForm(const std::shared_ptr<engine::Object>& uiFormInstance, UIGroup& uiGroup,
                               const std::any& userData) = 0;
  // Gives the asset back and destroys the instance (the pool let go of it).
  virtual void ReleaseUIForm(const std::shared_ptr<engine::Asset>& uiFormAsset,
                             const std::shared_ptr<engine::Object>& uiFormInstance) = 0;
};

class UIGroupHelperBase : public engine::Component {
 public:
  const char* TypeName() const override { return "UIGroupHelperBase"; }

  // The group's depth changed (also called once when the group is added).
  virtual void SetDepth(int depth) = 0;
};

}  // namespace framework
