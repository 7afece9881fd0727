// Brackenly.LuaUGuiListItem and Brackenly.LuaUGuiUIFormItem: components,
// so a destroyed row raises instead of dangling.
#include "game/ui/lua/wrap_lua_ugui_list_item.h"

#include <utility>

#include "game/ui/lua/lua_ugui_helper.h"
#include "game/ui/lua/lua_ugui_list_item.h"
#include "lua/binding/binding.h"

namespace Brackenly::UI {

namespace {

using Item = LuaUGuiListItem;

// A path operation of the form helper, run on the row's own children.
template <auto M>
struct Children;
template <class R, class... A, R (LuaUGuiHelper::*M)(A...)>
struct Children<M> {
  static R Call(Item& self, A... args) { return (self.Children().*M)(std::forward<A>(args)...); }
};
template <auto M>
constexpr auto Row = &Children<M>::Call;

}  // namespace

void RegisterLuaUGuiListItemLua(lua_State* L) {
  using H = LuaUGuiHelper;
  lua::ClassBuilder<Item>(L, "Brackenly.UI.LuaUGuiListItem")
      .Base<engine::Component>()
      .Property("GetTransform", [](const Item& item) { return item.GetTransform(); })
      .Method("Init", &Item::Init)
      .Method("LuaSetInit", &Item::LuaSetInit)
      .Method("SetItemData", &Item::SetItemData)
      .Method("DeleteLuaScript", &Item::DeleteLuaScript)
      .Method("SettingRectTransform", &Item::SettingRectTransform)
      .Method("SettingRectTransformByValue", &Item::SettingRectTransformByValue)
      .Method("SettingRectTransformSizeToY", &Item::SettingRectTransformSizeToY)
      .Method("SettingCanvas", &Item::SettingCanvas)
      .Method("SettingChildObjectRectTransformLocalPosY", &Item::SettingChildObjectRectTransformLocalPosY)
      .Method("ShowOrHiddenChildObject", Row<&H::ShowOrHiddenChildObject>)
      .Method("GetChildObjectTransform", Row<&H::GetChildObjectTransform>)
      .Method("GetChildObjectDerive", Row<&H::GetChildObjectDerive>)
      .Method("SettingChildObjectImageSprite", Row<&H::SettingChildObjectImageSprite>)
      .Method("SettingChildObjectImageNativeSize", Row<&H::SettingChildObjectImageNativeSize>)
      .Method("SettingChildObjectImageColor", Row<&H::SettingChildObjectImageColor>)
      .Method("SettingChildObjectImageFillAmount", Row<&H::SettingChildObjectImageFillAmount>)
      .Method("GetChildObjectRectTransformSize", Row<&H::GetChildObjectRectTransformSize>)
      .Method("ForceChildRebuildLayoutImmediate", Row<&H::ForceChildRebuildLayoutImmediate>)
      .Method("SettingChildObjectAnchoredPosition", Row<&H::SettingChildObjectAnchoredPosition>)
      .Method("SettingChildObjectRectTransformSizeToY", Row<&H::SettingChildObjectRectTransformSizeToY>)
      .Method("SettingChildObjectRectTransformSize", Row<&H::SettingChildObjectRectTransformSize>)
      .Method("SettingChildObjectRichTextText", Row<&H::SettingChildObjectRichTextText>)
      .Method("SettingChildObjectRichTextInputText", Row<&H::SettingChildObjectRichTextInputText>)
      .Method("SettingChildObjectImageInstanceSelfMaterial", Row<&H::SettingChildObjectImageInstanceSelfMaterial>)
      .Method("SettingChildObjectImageMaterialSetInt", Row<&H::SettingChildObjectImageMaterialSetInt>);

  using FormItem = LuaUGuiUIFormItem;
  lua::ClassBuilder<FormItem>(L, "Brackenly.UI.LuaUGuiUIFormItem")
      .Base<engine::Component>()
      .Method("Init", &FormItem::Init)
      .Method("ShowOrHiddenChildObject", &FormItem::ShowOrHiddenChildObject)
      .Method("SettingChildObjectOffsetMaxX", &FormItem::SettingChildObjectOffsetMaxX)
      .Method("SettingLocalPositionToY", &FormItem::SettingLocalPositionToY)
      .Method("SettingLocalPosition", &FormItem::SettingLocalPosition)
      .Method("SettingLocalPosition",
              [](FormItem& item, const glm::vec3& p) { item.SettingLocalPosition(p.x, p.y, p.z); })
      .Method("SettingLocalEulerAngles", &FormItem::SettingLocalEulerAngles);
}

}  // namespace Brackenly::UI
