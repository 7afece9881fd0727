// The component on list row templates: a row's link to Lua (bound once by
// the list helper's init function, filled for every index it shows) and a
// small path-based widget API below the row, with the child rule of the
// form helper (a missing child makes setters do nothing).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component_types.h"
#include "engine/scene/rect_transform.h"
#include "engine/ui/virtual_list_view.h"
#include "lua/binding/lua_ref.h"

namespace engine {
class Canvas;
}

namespace Brackenly::UI {

class LuaUGuiHelper;

class LuaUGuiListItem final : public engine::Component {
 public:
  const char* TypeName() const override { return "LuaUGuiListItem"; }
  // Template field: `m_ChildRects` (the blocks whose heights make the row's).
  static engine::ComponentTypeInfo TypeInfo();
  ~LuaUGuiListItem() override;

  // Caches the row's transforms, canvas and list-view row, starts empty
  // child and material caches, then calls
  // initFunction(formId, uiSerialId, scriptPath, row object, this row).
  void Init(std::int32_t formId, std::int32_t uiSerialId, const std::string& scriptPath,
            const lua::LuaFunction& initFunction);
  // Stores the fill function and the id Lua gave this row.
  void LuaSetInit(std::int32_t indexId, lua::LuaFunction action);
  // Calls the fill function (formId, uiSerialId, item id, dataModel, itemIndex) when set.
  void SetItemData(std::int32_t formId, std::int32_t uiSerialId, std::int32_t dataModel, std::int32_t itemIndex);
  // Forgets the fill function and clears the row's init-handler flag, so
  // the next use binds the row afresh.
  void DeleteLuaScript();

  // The row's own height.
  void SettingRectTransform();
  void SettingRectTransformByValue(float rectPosY);
  void SettingRectTransformSizeToY(float sY);
  void SettingCanvas(std::int32_t originalDepth);
  void SettingChildObjectRectTransformLocalPosY(std::string_view path, float sY);

  // The path operations shared with the form helper, resolved below the row.
  LuaUGuiHelper& Children();

  std::int32_t ItemId() const { return m_ItemId; }
  bool HasFillFunction() const { return static_cast<bool>(m_SetItemData); }
  // The serial id of the opening whose init function bound this row.
  std::int32_t BoundSerialId() const { return m_BoundSerialId; }
  engine::ListViewItem* ListViewItem() const;
  engine::RectTransform* RowRect() const;

 protected:
  void OnDestroy() override;

 private:
  void ReleaseChildren();

  std::int32_t m_ItemId = -1;
  lua::LuaFunction m_SetItemData;
  std::weak_ptr<engine::Canvas> m_CachedCanvas;
  std::weak_ptr<engine::ListViewItem> m_ListViewItem;
  std::vector<std::weak_ptr<engine::RectTransform>> m_ChildRects;
  LuaUGuiHelper* m_Children = nullptr;  // pooled: the child and material caches
  std::int32_t m_BoundSerialId = 0;
};

// Reusable pieces of a form: a tiny path-based API. Init comes first.
class LuaUGuiUIFormItem final : public engine::Component {
 public:
  const char* TypeName() const override { return "LuaUGuiUIFormItem"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<LuaUGuiUIFormItem>("LuaUGuiUIFormItem", {});
  }

  void Init();
  void ShowOrHiddenChildObject(std::string_view path, bool isVisible);
  void SettingChildObjectOffsetMaxX(std::string_view path, float sX);
  void SettingLocalPositionToY(float y);
  void SettingLocalPosition(float x, float y, float z);
  void SettingLocalEulerAngles(float x, float y, float z);
  bool IsInitialised() const { return m_Initialised; }

 protected:
  void OnDestroy() override { m_ChildObjectDic.clear(); }

 private:
  engine::SceneObject* Child(std::string_view path);

  std::weak_ptr<engine::Transform> m_Transform;
  std::vector<std::pair<std::string, std::weak_ptr<engine::SceneObject>>> m_ChildObjectDic;
  bool m_Initialised = false;
};

}  // namespace Brackenly::UI
