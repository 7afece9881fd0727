/*
 * Turns the authored list of widgets and keys into adapters grouped by role. GetAdapters walks the
 * bindings, has MakeAdapter choose an adapter by the widget's runtime type, and caches the arrays,
 * while m_Owned keeps the adapters behind their raw pointers alive. SetBindings drops both, so the
 * next request builds anew. Collector uses this component when an object has one and otherwise
 * gathers component adapters from the hierarchy.
 */
#include "game/ui/binding/view_binding.h"

#include "game/ui/binding/widget_adapters.h"

#include "engine/scene/scene_object.h"
#include "framework/core/exception.h"

namespace Brackenly::UI::Binding {

using namespace Adapters;

engine::ComponentTypeInfo ViewBinding::TypeInfo() {
  return engine::DescribeComponent<ViewBinding>("ViewBinding", {engine::Field("Components", &ViewBinding::m_Components),
                                                                engine::Field("BindTo", &ViewBinding::m_BindTo),
                                                                engine::Field("Types", &ViewBinding::m_Types)});
}

// The component list sets the length. With three components and two keys, the third binding gets
// an empty key; a missing type stays Text, and surplus keys or types are ignored.
std::vector<Binding> ViewBinding::Bindings() const {
  std::vector<Binding> out;
  for (std::size_t i = 0; i < m_Components.size(); ++i) {
    Binding b;
    b.Component = m_Components[i];
    if (i < m_BindTo.size()) b.BindTo = m_BindTo[i];
    if (i < m_Types.size()) b.Type = static_cast<ComponentType>(m_Types[i]);
    out.push_back(std::move(b));
  }
  return out;
}

void ViewBinding::SetBindings(const std::vector<Binding>& bindings) {
  m_Components.clear();
  m_BindTo.clear();
  m_Types.clear();
  for (const Binding& b : bindings) {
    m_Components.push_back(b.Component);
    m_BindTo.push_back(b.BindTo);
    m_Types.push_back(static_cast<int>(b.Type));
  }
  // The adapters are released along with the cache, so arrays and pointers obtained from
  // GetAdapters earlier must not be used after this call.
  cacheAdapters.reset();
  m_Owned.clear();
}

namespace {

template <class A, class W>
std::shared_ptr<RawAdapterBase> Make(W* widget, const std::string& bindTo, bool listens) {
  auto adapter = std::make_shared<A>(*widget);
  adapter->BindTo = bindTo;
  // Adapters without a Listen method compile through this check. Listening has to wait until
  // make_shared is done, because Guard calls shared_from_this, which fails inside a constructor.
  if constexpr (requires { adapter->Listen(); }) {
    if (listens) adapter->Listen();
  }
  return adapter;
}

}  // namespace

std::shared_ptr<RawAdapterBase> ViewBinding::MakeAdapter(engine::Component* c, const std::string& bindTo) {
  // A missing or destroyed widget gives null, which GetAdapters turns into an exception.
  if (!c || !c->IsAlive()) return nullptr;
  // Tested in this order; the first kind the widget is (or derives from) decides.
  if (auto* w = dynamic_cast<engine::TextLabel*>(c)) return Make<RawTextAdapter>(w, bindTo, false);
  // Must stay ahead of the plain slider test: a widget that passes both would otherwise get
  // RawSliderAdapter, which only consumes and never reports changes.
  if (auto* w = dynamic_cast<CustomSlider*>(c)) return Make<RawCustomSliderAdapter>(w, bindTo, true);
  if (auto* w = dynamic_cast<engine::Slider*>(c)) return Make<RawSliderAdapter>(w, bindTo, false);
  if (auto* w = dynamic_cast<engine::Button*>(c)) return Make<RawButtonAdapter>(w, bindTo, true);
  if (auto* w = dynamic_cast<engine::Toggle*>(c)) return Make<RawToggleAdapter>(w, bindTo, true);
  if (auto* w = dynamic_cast<engine::RichTextLabel*>(c)) return Make<RawRichTextAdapter>(w, bindTo, false);
  if (auto* w = dynamic_cast<CustomRichTextInputField*>(c)) {
    return Make<RawCustomRichTextInputFieldAdapter>(w, bindTo, true);
  }
  if (auto* w = dynamic_cast<engine::RichTextInputField*>(c)) return Make<RawRichTextInputField>(w, bindTo, true);
  if (auto* w = dynamic_cast<engine::RichTextDropdown*>(c)) return Make<RawRichTextDropdownAdapter>(w, bindTo, true);
  if (auto* w = dynamic_cast<CommonButton*>(c)) return Make<RawCommonButtonAdapter>(w, bindTo, true);
  if (auto* w = dynamic_cast<LongPressButton*>(c)) return Make<RawLongPressButtonAdapter>(w, bindTo, true);
  if (auto* w = dynamic_cast<UIDragImage*>(c)) return Make<RawCustomUIDragImageButtonAdapter>(w, bindTo, true);
  if (auto* w = dynamic_cast<DragAndOnClickButton*>(c)) return Make<RawDragAndOnClickButtonAdapter>(w, bindTo, true);
  if (auto* w = dynamic_cast<OnClickRichText*>(c)) return Make<RawOnClickRichTextAdapter>(w, bindTo, true);
  if (auto* w = dynamic_cast<CustomOnHoverUI*>(c)) return Make<RawCustomOnHoverUIAdapter>(w, bindTo, true);
  return nullptr;
}

const AdapterArrays& ViewBinding::GetAdapters() {
  if (cacheAdapters) return *cacheAdapters;
  AdapterArrays result;
  std::vector<std::shared_ptr<RawAdapterBase>> owned;
  if (!m_Components.empty()) {
    // All three lists exist from here on, even if some stay empty. Without bindings the result has
    // size 0, so check the size before indexing.
    result.assign(3, {});
    for (const Binding& binding : Bindings()) {
      auto component = binding.Component.lock();
      std::shared_ptr<RawAdapterBase> adapter = MakeAdapter(component.get(), binding.BindTo);
      if (!adapter) {
        std::string text;
        if (component && component->IsAlive() && component->GetSceneObject()) {
          text = component->GetSceneObject()->GetName() + " (" + component->TypeName() + ")";
        }
        // For a widget that is null or destroyed, the text after "for " is empty.
        throw framework::FrameworkException("no adatper for " + text);
      }
      // An adapter can land in several lists: a toggle has roles 1 | 2 = 3 and goes into lists 0
      // and 1, yet is owned once.
      const unsigned roles = adapter->Roles();
      if (roles & kConsumer) result[0].push_back(adapter.get());
      if (roles & kProducer) result[1].push_back(adapter.get());
      if (roles & kEmitter) result[2].push_back(adapter.get());
      owned.push_back(std::move(adapter));
    }
  }
  // Members change only after the whole loop has succeeded. If a binding throws, the adapters made
  // so far die with the local list and their guarded listeners do nothing.
  m_Owned = std::move(owned);
  cacheAdapters = std::move(result);
  return *cacheAdapters;
}

AdapterArrays Collector::Collect(engine::SceneObject& object, ComponentAdapterArrays* components) {
  // On this path `components` is left untouched, and the returned copy still points to adapters
  // owned by the ViewBinding.
  if (auto* binding = object.GetComponent<ViewBinding>()) return binding->GetAdapters();
  ComponentAdapterArrays found;
  for (AdapterBase* adapter : object.GetComponentsInChildren<AdapterBase>(true)) {
    const unsigned roles = adapter->Roles();
    if (roles & kConsumer) found.consumers.push_back(adapter);
    if (roles & kProducer) found.producers.push_back(adapter);
    if (roles & kEmitter) found.emitters.push_back(adapter);
  }
  if (components) *components = std::move(found);
  // Three empty lists, since component adapters are not RawAdapterBase objects; they reach the
  // caller through `components` alone and are dropped when it is null.
  return AdapterArrays(3);
}

}  // namespace Brackenly::UI::Binding
