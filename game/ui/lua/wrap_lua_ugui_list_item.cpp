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
// Partial specialisation that pulls the return type R and the argument types A out of the member
// pointer M, so one adapter fits helper methods of differing signatures. It matches only non-const
// members of LuaUGuiHelper. Any other pointer falls through to the primary template, which is
// declared but never defined, so a wrong binding fails to compile instead of failing in a script.
template <class R, class... A, R (LuaUGuiHelper::*M)(A...)>
struct Children<M> {
  // Asks the row for its helper on every call and keeps nothing between calls. Forwarding with the
  // declared type A lets a by-value argument be moved on while a reference parameter stays a
  // reference. When M returns void the return statement is still valid, so setters and getters
  // share this body.
  static R Call(Item& self, A... args) { return (self.Children().*M)(std::forward<A>(args)...); }
};
// Turns a helper method into a plain function pointer whose first parameter is the row. It holds
// no state, because M is fixed at compile time; Row<&H::X> and Row<&H::Y> are two separate
// functions.
template <auto M>
constexpr auto Row = &Children<M>::Call;

}  // namespace

// Publishes two component classes to scripts, the list row and the form item, each through its own
// builder chain. A row mixes two kinds of binding: its own members are bound directly, while most
// path operations go through Row to the helper that the row returns from Children(). The form item
// uses no such adapter and binds its own members. Both name engine::Component as their base, so
// the engine classes have to be registered earlier.
void RegisterLuaUGuiListItemLua(lua_State* L) {
  using H = LuaUGuiHelper;
  // The first Doc describes the class, and each later Doc describes the Method or Property just
  // before it, so a new entry must be inserted together with its Doc. The name lists are
  // positional and leave out the row itself; the compiler cannot tell if two names are swapped, so
  // keep them in step with the C++ signature. For filling, LuaSetInit supplies the item id and
  // SetItemData the other values: after LuaSetInit(7, onFill), SetItemData(1, 2, 5, 0) leads to
  // onFill(1, 2, 7, 5, 0). SettingChildObjectRectTransformLocalPosY takes a path too, but is a
  // member of the row itself and so does not use Row.
  lua::ClassBuilder<Item>(L, "Brackenly.UI.LuaUGuiListItem")
      .Doc("One row of a form's virtualised list, filled by the script; its path operations work below the row.")
      .Base<engine::Component>()
      .Property("GetTransform", [](const Item& item) { return item.GetTransform(); })
      .Doc("The row's transform.")
      .Method("Init", &Item::Init)
      .Doc("Prepares the row's caches and calls onInit with the row.",
           {"formId", "serialId", "scriptPath",
            "onInit: fun(formId: integer, serialId: integer, scriptPath: string, object: SceneObject, item: "
            "LuaUGuiListItem)"})
      .Method("LuaSetInit", &Item::LuaSetInit)
      .Doc("Stores the row's id and the function that fills it each time it shows.",
           {"itemId",
            "onFill: fun(formId: integer, serialId: integer, itemId: integer, dataModel: integer, itemIndex: integer)"})
      .Method("SetItemData", &Item::SetItemData)
      .Doc("Calls the fill function for this row's data, when one is set.",
           {"formId", "serialId", "dataModel", "itemIndex"})
      .Method("DeleteLuaScript", &Item::DeleteLuaScript)
      .Doc("Forgets the fill function, so the next use binds the row afresh.")
      .Method("SettingRectTransform", &Item::SettingRectTransform)
      .Doc("Sets the row's height to the sum of its blocks' heights.")
      .Method("SettingRectTransformByValue", &Item::SettingRectTransformByValue)
      .Doc("Sets the row's height to a value.", {"height"})
      .Method("SettingRectTransformSizeToY", &Item::SettingRectTransformSizeToY)
      .Doc("Sets the row's height, keeping its width.", {"height"})
      .Method("SettingCanvas", &Item::SettingCanvas)
      .Doc("Puts the row's canvas at a sorting order relative to the form's.", {"originalDepth"})
      .Method("SettingChildObjectRectTransformLocalPosY", &Item::SettingChildObjectRectTransformLocalPosY)
      .Doc("Sets the local y of the child at path.", {"path", "y"})
      .Method("ShowOrHiddenChildObject", Row<&H::ShowOrHiddenChildObject>)
      .Doc("Activates or deactivates the child at path.", {"path", "isVisible"})
      .Method("GetChildObjectTransform", Row<&H::GetChildObjectTransform>)
      .Doc("The transform of the child at path, or nil.", {"path"})
      .Method("GetChildObjectDerive", Row<&H::GetChildObjectDerive>)
      .Doc("Copies the child at path under parentPath as name, and returns the copy.", {"path", "parentPath", "name"})
      .Method("SettingChildObjectImageSprite", Row<&H::SettingChildObjectImageSprite>)
      .Doc("Shows a sprite in the Image of the child at path.", {"path", "sprite"})
      .Method("SettingChildObjectImageNativeSize", Row<&H::SettingChildObjectImageNativeSize>)
      .Doc("Sizes the Image of the child at path to its sprite.", {"path"})
      .Method("SettingChildObjectImageColor", Row<&H::SettingChildObjectImageColor>)
      .Doc("Sets the colour of the Image of the child at path (components 0 to 1).", {"path", "r", "g", "b", "a"})
      .Method("SettingChildObjectImageFillAmount", Row<&H::SettingChildObjectImageFillAmount>)
      .Doc("Sets the fill amount (0 to 1) of the Image of the child at path.", {"path", "amount"})
      .Method("GetChildObjectRectTransformSize", Row<&H::GetChildObjectRectTransformSize>)
      .Doc("The size delta of the child at path as width, height (zeros when missing).", {"path"})
      .Method("ForceChildRebuildLayoutImmediate", Row<&H::ForceChildRebuildLayoutImmediate>)
      .Doc("Lays out the child at path again at once.", {"path"})
      .Method("SettingChildObjectAnchoredPosition", Row<&H::SettingChildObjectAnchoredPosition>)
      .Doc("Sets the anchored position of the child at path.", {"path", "x", "y"})
      .Method("SettingChildObjectRectTransformSizeToY", Row<&H::SettingChildObjectRectTransformSizeToY>)
      .Doc("Sets the height of the child at path, keeping its width.", {"path", "height"})
      .Method("SettingChildObjectRectTransformSize", Row<&H::SettingChildObjectRectTransformSize>)
      .Doc("Sets the size delta of the child at path.", {"path", "width", "height"})
      .Method("SettingChildObjectRichTextText", Row<&H::SettingChildObjectRichTextText>)
      .Doc("Sets the text of the rich-text label of the child at path.", {"path", "content"})
      .Method("SettingChildObjectRichTextInputText", Row<&H::SettingChildObjectRichTextInputText>)
      .Doc("Sets the text of the input field of the child at path.", {"path", "content"})
      .Method("SettingChildObjectImageInstanceSelfMaterial", Row<&H::SettingChildObjectImageInstanceSelfMaterial>)
      .Doc("Gives the Image of the child at path a private copy of its material.", {"path"})
      .Method("SettingChildObjectImageMaterialSetInt", Row<&H::SettingChildObjectImageMaterialSetInt>)
      .Doc("Sets an integer property of the material of the Image of the child at path.",
           {"path", "valueName", "value"});

  using FormItem = LuaUGuiUIFormItem;
  // Init prepares the child cache that the path operations rely on, so a script must call it
  // before the others. SettingLocalPosition is registered twice under one name, once for three
  // numbers and once for a vector. The lambda unpacks the vector into the three-number member, so
  // a vector (1, 2, 3) ends in SettingLocalPosition(1, 2, 3) and both forms share one
  // implementation.
  lua::ClassBuilder<FormItem>(L, "Brackenly.UI.LuaUGuiUIFormItem")
      .Doc("A reusable piece of a form with a small path-based API; call Init first.")
      .Base<engine::Component>()
      .Method("Init", &FormItem::Init)
      .Doc("Prepares the item's child cache; call it before the other members.")
      .Method("ShowOrHiddenChildObject", &FormItem::ShowOrHiddenChildObject)
      .Doc("Activates or deactivates the child at path.", {"path", "isVisible"})
      .Method("SettingChildObjectOffsetMaxX", &FormItem::SettingChildObjectOffsetMaxX)
      .Doc("Sets the right offset (OffsetMax x) of the child at path.", {"path", "x"})
      .Method("SettingLocalPositionToY", &FormItem::SettingLocalPositionToY)
      .Doc("Sets the item's local y.", {"y"})
      .Method("SettingLocalPosition", &FormItem::SettingLocalPosition)
      .Doc("Sets the item's local position.", {"x", "y", "z"})
      .Method("SettingLocalPosition",
              [](FormItem& item, const glm::vec3& p) { item.SettingLocalPosition(p.x, p.y, p.z); })
      .Doc("Sets the item's local position from a vector.", {"position"})
      .Method("SettingLocalEulerAngles", &FormItem::SettingLocalEulerAngles)
      .Doc("Sets the item's local rotation in degrees.", {"x", "y", "z"});
}

}  // namespace Brackenly::UI
