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

// Registers adapter class A under RawAdapterBase with one extra property, Value. Its setter hands
// the Lua value to SetValue as a V; its getter ignores the adapter and returns an empty optional,
// which is how a read becomes nil. V still appears in the getter's return type so that both halves
// of the property are declared with the same value type. When V is itself
// std::optional<std::string>, the getter returns an optional of an optional, and nullopt empties
// the outer one.
template <class A, class V>
void BindConsumer(lua_State* L, const char* name, const char* summary, const char* value) {
  // A is a template parameter, so the builder's type is dependent and the member templates need
  // the `template` keyword before Base. The setter's own parameter `value` hides the function's
  // `value` only inside that lambda; the last Doc call gets the description string.
  lua::ClassBuilder<A>(L, name)
      .Doc(summary)
      .template Base<RawAdapterBase>()
      .Property(
          "Value", [](const A&) -> std::optional<V> { return std::nullopt; },
          [](A& adapter, V value) { adapter.SetValue(value); })
      .Doc(value);
}

}  // namespace

// The order runs from the enum through RawAdapterBase to the adapters that name it as their base,
// then to ViewBinding and Collector, which hand adapters out. A new adapter class belongs after
// RawAdapterBase.
void RegisterViewBindingLua(lua_State* L) {
  // The Lua names are string literals, separate from the C++ enumerators: renaming an enumerator
  // does not rename it for scripts, and a new one needs its own line here to get a name.
  lua::EnumBuilder<ComponentType>(L, "Brackenly.UI.Binding.ComponentType")
      .Doc("The widget kinds a view binding can name.")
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

  // BindTo has a getter but no setter, so a script can read the key and not change it through this
  // property. The two callback setters move the new function over the old one, so a slot holds one
  // function at a time and assigning again replaces it.
  lua::ClassBuilder<RawAdapterBase>(L, "Brackenly.UI.Binding.Adapters.RawAdapterBase")
      .Doc("One bound widget as a view-model slot: its key, and the functions told about its changes and actions.")
      .Property("BindTo", [](const RawAdapterBase& a) { return a.BindTo; })
      .Doc("The view-model key the widget is bound to.")
      .Property(
          "OnValueChange", [](const RawAdapterBase& a) { return a.OnValueChange; },
          [](RawAdapterBase& a, lua::LuaFunction f) { a.OnValueChange = std::move(f); })
      .Doc("The function called with the widget's new value when the player changes it (nil: not reported).",
           {"fun(value: string|number|boolean)"})
      .Property(
          "OnAction", [](const RawAdapterBase& a) { return a.OnAction; },
          [](RawAdapterBase& a, lua::LuaFunction f) { a.OnAction = std::move(f); })
      .Doc("The function called when the widget's action happens, such as a click (nil: not reported).", {"fun()"});
  // V is an optional string so that nil has a C++ form to arrive in: the setter passes an empty
  // optional on to SetValue instead of needing a text.
  BindConsumer<RawTextAdapter, std::optional<std::string>>(
      L, "Brackenly.UI.Binding.Adapters.RawTextAdapter", "Shows a view-model text in a plain text label.",
      "Write-only: assigning shows the text (nil: empty); reads give nil.");
  // V is a plain float, with no empty state like that of the text adapters. The number is held in
  // single precision by the time SetValue sees it, so 0.1 arrives as the nearest float, not the
  // nearest double.
  BindConsumer<RawSliderAdapter, float>(L, "Brackenly.UI.Binding.Adapters.RawSliderAdapter",
                                        "Binds a slider to a view-model number.",
                                        "Write-only: assigning moves the slider; reads give nil.");
  // Registered without BindConsumer because a button has no value to show: it adds no Value
  // property and offers scripts what RawAdapterBase declares.
  lua::ClassBuilder<RawButtonAdapter>(L, "Brackenly.UI.Binding.Adapters.RawButtonAdapter")
      .Doc("Reports a button's clicks through OnAction.")
      .Base<RawAdapterBase>();
  BindConsumer<RawToggleAdapter, bool>(L, "Brackenly.UI.Binding.Adapters.RawToggleAdapter",
                                       "Binds a toggle to a view-model flag.",
                                       "Write-only: assigning turns the toggle on or off; reads give nil.");
  BindConsumer<RawRichTextAdapter, std::optional<std::string>>(
      L, "Brackenly.UI.Binding.Adapters.RawRichTextAdapter", "Shows a view-model text in a rich-text label.",
      "Write-only: assigning shows the text (nil: empty); reads give nil.");
  BindConsumer<RawRichTextInputField, std::optional<std::string>>(
      L, "Brackenly.UI.Binding.Adapters.RawRichTextInputField", "Binds a rich-text input field to a view-model text.",
      "Write-only: assigning replaces the typed text (nil: empty); reads give nil.");
  // The index goes to SetValue unchanged, while Lua sequences start at 1. A script that picks the
  // third entry of its own option table must therefore assign 2, not 3.
  BindConsumer<RawRichTextDropdownAdapter, std::int32_t>(
      L, "Brackenly.UI.Binding.Adapters.RawRichTextDropdownAdapter",
      "Binds a rich-text dropdown to a view-model option index.",
      "Write-only: assigning picks the option at that zero-based index; reads give nil.");
  BindConsumer<RawCustomSliderAdapter, float>(L, "Brackenly.UI.Binding.Adapters.RawCustomSliderAdapter",
                                              "Binds a custom slider to a view-model number.",
                                              "Write-only: assigning moves the slider; reads give nil.");
  BindConsumer<RawCustomRichTextInputFieldAdapter, std::optional<std::string>>(
      L, "Brackenly.UI.Binding.Adapters.RawCustomRichTextInputFieldAdapter",
      "Binds a custom rich-text input field to a view-model text.",
      "Write-only: assigning replaces the typed text (nil: empty); reads give nil.");
  lua::ClassBuilder<RawCommonButtonAdapter>(L, "Brackenly.UI.Binding.Adapters.RawCommonButtonAdapter")
      .Doc("Reports a common button's clicks through OnAction.")
      .Base<RawAdapterBase>();
  lua::ClassBuilder<RawLongPressButtonAdapter>(L, "Brackenly.UI.Binding.Adapters.RawLongPressButtonAdapter")
      .Doc("Reports a long-press button's clicks through OnAction.")
      .Base<RawAdapterBase>();
  lua::ClassBuilder<RawCustomUIDragImageButtonAdapter>(
      L, "Brackenly.UI.Binding.Adapters.RawCustomUIDragImageButtonAdapter")
      .Doc("Reports a drag-image button's clicks through OnAction.")
      .Base<RawAdapterBase>();
  lua::ClassBuilder<RawDragAndOnClickButtonAdapter>(L, "Brackenly.UI.Binding.Adapters.RawDragAndOnClickButtonAdapter")
      .Doc("Reports the clicks of a button that also lets drags through, via OnAction.")
      .Base<RawAdapterBase>();
  // Uses OnValueChange although a tap is an action, because OnAction is declared as taking no
  // arguments and could not carry the link id.
  lua::ClassBuilder<RawOnClickRichTextAdapter>(L, "Brackenly.UI.Binding.Adapters.RawOnClickRichTextAdapter")
      .Doc("Reports the id of a tapped link in a rich-text label through OnValueChange.")
      .Base<RawAdapterBase>();
  // OnAction has no arguments, so the callback learns that the hover event happened and nothing
  // more about it.
  lua::ClassBuilder<RawCustomOnHoverUIAdapter>(L, "Brackenly.UI.Binding.Adapters.RawCustomOnHoverUIAdapter")
      .Doc("Reports a hover element's hover event through OnAction.")
      .Base<RawAdapterBase>();

  // The lambda takes a non-const ViewBinding because the first GetAdapters call builds the
  // adapters. Its deduced return type is a value, so the outer arrays reach the binding layer as a
  // copy, even if GetAdapters were to return a reference.
  lua::ClassBuilder<ViewBinding>(L, "Brackenly.UI.Binding.ViewBinding")
      .Doc("The bindings authored on a form object: its widgets and their view-model keys.")
      .Base<engine::Component>()
      .Method("GetAdapters", [](ViewBinding& binding) { return binding.GetAdapters(); })
      .Doc(
          "The adapters as three arrays {consumers, producers, emitters}, built on the first call; raises \"no adatper "
          "for <component>\" for a widget no adapter serves.");
  // Collect is registered as a Function, not a Method: its lambda takes just the object to search
  // and no Collector instance.
  lua::ClassBuilder<Collector>(L, "Brackenly.UI.Binding.Collector")
      .Doc("Finds the adapters of an object: its view binding's, or those of every widget below it.")
      .Function("Collect",
                [](engine::SceneObject* object) -> AdapterArrays {
                  // Collector::Collect needs a reference, so null has to be handled first.
                  // Returning three empty arrays rather than an empty result keeps the shape the
                  // same, and a script can loop over consumers, producers and emitters without
                  // testing for nil.
                  if (!object) return AdapterArrays(3);
                  return Collector::Collect(*object);
                })
      .Doc(
          "The adapters of an object as {consumers, producers, emitters}: its view binding's, else those of every "
          "widget on and below it (three empty arrays for nil).",
          {"object"});
}

}  // namespace Brackenly::UI::Binding
