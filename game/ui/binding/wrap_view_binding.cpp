// View binding for Lua: adapters are host objects owned by their
// ViewBinding (weak in Lua: a destroyed form's adapters raise when used).
// `Value` is write-only (reads give nil); `OnValueChange` and `OnAction`
// hold the Lua callbacks.
#include "game/ui/binding/wrap_view_binding.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/scene/scene_object.h"
#include "game/ui/binding/view_binding.h"
#include "game/ui/binding/widget_adapters.h"
#include "lua/binding/binding.h"

namespace Brackenly::UI::Binding {

namespace {

using namespace Adapters;

template <class A, class V>
void BindConsumer(lua_State* L, const char* name) {
  lua::ClassBuilder<A>(L, name)
      .template Base<RawAdapterBase>()
      .Property("Value", [](const A&) -> std::optional<V> { return std::nullopt; },
                [](A& adapter, V value) { adapter.SetValue(value); });
}

}  // namespace

void RegisterViewBindingLua(lua_State* L) {
  lua::EnumBuilder<ComponentType>(L, "Brackenly.UI.Binding.ComponentType")
      .Value("Text", ComponentType::Text)
      .Value("InputField", ComponentType::InputField)
      .Value("Button", ComponentType::Button)
      .Value("Dropdown", ComponentType::Dropdown)
      .Value("Slider", ComponentType::Slider)
      .Value("Toggle", ComponentType::Toggle)
      .Value("RichTextLabel", ComponentType::RichTextLabel)
      .Value("RichTextInputField", ComponentType::RichTextInputField)
      .Value("CommonButton", ComponentType::CommonButton)
      .Value("LongPressButton", ComponentType::LongPressButton)
      .Value("CustomRichTextInputField", ComponentType::CustomRichTextInputField)
      .Value("UIDragImage", ComponentType::UIDragImage)
      .Value("RichTextDropdown", ComponentType::RichTextDropdown)
      .Value("DragAndOnClickButton", ComponentType::DragAndOnClickButton)
      .Value("OnClickRichText", ComponentType::OnClickRichText)
      .Value("CustomSlider", ComponentType::CustomSlider)
      .Value("CustomOnHoverUI", ComponentType::CustomOnHoverUI);

  lua::ClassBuilder<RawAdapterBase>(L, "Brackenly.UI.Binding.Adapters.RawAdapterBase")
      .Property("BindTo", [](const RawAdapterBase& a) { return a.BindTo; })
      .Property("OnValueChange", [](const RawAdapterBase& a) { return a.OnValueChange; },
                [](RawAdapterBase& a, lua::LuaFunction f) { a.OnValueChange = std::move(f); })
      .Property("OnAction", [](const RawAdapterBase& a) { return a.OnAction; },
                [](RawAdapterBase& a, lua::LuaFunction f) { a.OnAction = std::move(f); });
  BindConsumer<RawTextAdapter, std::optional<std::string>>(L, "Brackenly.UI.Binding.Adapters.RawTextAdapter");
  BindConsumer<RawSliderAdapter, float>(L, "Brackenly.UI.Binding.Adapters.RawSliderAdapter");
  lua::ClassBuilder<RawButtonAdapter>(L, "Brackenly.UI.Binding.Adapters.RawButtonAdapter").Base<RawAdapterBase>();
  BindConsumer<RawToggleAdapter, bool>(L, "Brackenly.UI.Binding.Adapters.RawToggleAdapter");
  BindConsumer<RawRichTextAdapter, std::optional<std::string>>(L, "Brackenly.UI.Binding.Adapters.RawRichTextAdapter");
  BindConsumer<RawRichTextInputField, std::optional<std::string>>(
      L, "Brackenly.UI.Binding.Adapters.RawRichTextInputField");
  BindConsumer<RawRichTextDropdownAdapter, std::int32_t>(L,
                                                         "Brackenly.UI.Binding.Adapters.RawRichTextDropdownAdapter");
  BindConsumer<RawCustomSliderAdapter, float>(L, "Brackenly.UI.Binding.Adapters.RawCustomSliderAdapter");
  BindConsumer<RawCustomRichTextInputFieldAdapter, std::optional<std::string>>(
      L, "Brackenly.UI.Binding.Adapters.RawCustomRichTextInputFieldAdapter");
  lua::ClassBuilder<RawCommonButtonAdapter>(L, "Brackenly.UI.Binding.Adapters.RawCommonButtonAdapter")
      .Base<RawAdapterBase>();
  lua::ClassBuilder<RawLongPressButtonAdapter>(L, "Brackenly.UI.Binding.Adapters.RawLongPressButtonAdapter")
      .Base<RawAdapterBase>();
  lua::ClassBuilder<RawCustomUIDragImageButtonAdapter>(
      L, "Brackenly.UI.Binding.Adapters.RawCustomUIDragImageButtonAdapter")
      .Base<RawAdapterBase>();
  lua::ClassBuilder<RawDragAndOnClickButtonAdapter>(L, "Brackenly.UI.Binding.Adapters.RawDragAndOnClickButtonAdapter")
      .Base<RawAdapterBase>();
  lua::ClassBuilder<RawOnClickRichTextAdapter>(L, "Brackenly.UI.Binding.Adapters.RawOnClickRichTextAdapter")
      .Base<RawAdapterBase>();
  lua::ClassBuilder<RawCustomOnHoverUIAdapter>(L, "Brackenly.UI.Binding.Adapters.RawCustomOnHoverUIAdapter")
      .Base<RawAdapterBase>();

  lua::ClassBuilder<ViewBinding>(L, "Brackenly.UI.Binding.ViewBinding")
      .Base<engine::Component>()
      .Method("GetAdapters", [](ViewBinding& binding) { return binding.GetAdapters(); });
  lua::ClassBuilder<Collector>(L, "Brackenly.UI.Binding.Collector")
      .Function("Collect", [](engine::SceneObject* object) -> AdapterArrays {
        if (!object) return AdapterArrays(3);
        return Collector::Collect(*object);
      });
}

}  // namespace Brackenly::UI::Binding
