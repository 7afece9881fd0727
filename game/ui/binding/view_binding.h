// View binding: a form template lists which widget is bound to which
// view-model key; on request the list becomes adapters sorted into three
// role arrays (consumers, producers, emitters) that Lua wires to its view
// model.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/component_types.h"
#include "game/ui/binding/adapters.h"

namespace Brackenly::UI::Binding {

// The widget kind as authored (not consulted when adapters are made).
enum class ComponentType : int {
  Text = 0, InputField = 1, Button = 2, Dropdown = 3, Slider = 4, Toggle = 5, RichTextLabel = 6,
  RichTextInputField = 7, CommonButton = 8, LongPressButton = 9, CustomRichTextInputField = 10, UIDragImage = 11,
  RichTextDropdown = 12, DragAndOnClickButton = 13, OnClickRichText = 14, CustomSlider = 15, CustomOnHoverUI = 16,
};

struct Binding {
  ComponentType Type = ComponentType::Text;
  std::weak_ptr<engine::Component> Component;
  std::string BindTo;
};

using AdapterList = std::vector<Adapters::RawAdapterBase*>;
// [consumers, producers, emitters], or empty when there are no bindings.
using AdapterArrays = std::vector<AdapterList>;

// A component adapter: found by Collector on objects without a ViewBinding.
class AdapterBase : public engine::Component {
 public:
  const char* TypeName() const override { return "AdapterBase"; }
  std::string BindTo;
  virtual unsigned Roles() const = 0;
};

// Template fields, three parallel lists: `Components` (the bound widgets,
// component references), `BindTo` (the view-model keys) and `Types` (the
// authored ComponentType numbers, optional).
class ViewBinding final : public engine::Component {
 public:
  const char* TypeName() const override { return "ViewBinding"; }
  static engine::ComponentTypeInfo TypeInfo();

  // The bindings in list order (from the template, or as set).
  std::vector<Binding> Bindings() const;
  void SetBindings(const std::vector<Binding>& bindings);

  // Builds the adapters on the first call and returns the same arrays
  // afterwards. Throws framework::FrameworkException "no adatper for <component>"
  // for a binding whose widget no adapter serves (nothing is cached then).
  const AdapterArrays& GetAdapters();

  // The adapter for `component`, or null when no adapter fits it.
  static std::shared_ptr<Adapters::RawAdapterBase> MakeAdapter(engine::Component* component, const std::string& bindTo);

 private:
  std::vector<std::weak_ptr<engine::Component>> m_Components;
  std::vector<std::string> m_BindTo;
  std::vector<int> m_Types;
  std::optional<AdapterArrays> cacheAdapters;
  std::vector<std::shared_ptr<Adapters::RawAdapterBase>> m_Owned;  // the adapters live as long as this component
};

// The component adapters of an object, sorted afresh into role arrays.
struct ComponentAdapterArrays {
  std::vector<AdapterBase*> consumers, producers, emitters;
};

class Collector {
 public:
  // With a ViewBinding on `object`: its adapters. Otherwise the component
  // adapters on the object and all its descendants (inactive ones too),
  // in three arrays (possibly empty), returned in `components`.
  static AdapterArrays Collect(engine::SceneObject& object, ComponentAdapterArrays* components = nullptr);
};

}  // namespace Brackenly::UI::Binding
