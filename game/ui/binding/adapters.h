// View-binding adapters: small objects that each wrap one widget and speak
// one or more roles towards Lua: a data consumer takes a pushed value
// (`Value`), a data producer reports the widget's new value
// (`OnValueChange`), an event emitter reports an action (`OnAction`).
// Every adapter carries its view-model key (`BindTo`). Adapters listen to
// their widget from the moment they are made and report only while their
// callback is set.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/rich_text_dropdown.h"
#include "engine/ui/rich_text_input_field.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_label.h"
#include "engine/ui/toggle.h"
#include "lua/binding/lua_ref.h"

namespace Brackenly::UI::Binding::Adapters {

// Roles, as flags of an adapter.
enum Role : unsigned { kConsumer = 1, kProducer = 2, kEmitter = 4 };

class RawAdapterBase : public engine::Object {
 public:
  const char* TypeName() const override { return "RawAdapterBase"; }
  std::string BindTo;
  virtual unsigned Roles() const = 0;

  // Producers and emitters: the Lua callback (empty: the event goes nowhere).
  lua::LuaFunction OnValueChange;
  lua::LuaFunction OnAction;

 protected:
  // Runs OnValueChange / OnAction when set.
  template <class V>
  void Report(const V& value) const {
    if (OnValueChange) OnValueChange.Call(value);
  }
  void Act() const {
    if (OnAction) OnAction.Call();
  }
};

// Holds the widget weakly: pushing into a destroyed widget does nothing.
template <class W>
class RawAdapter : public RawAdapterBase {
 public:
  W* Target() const {
    auto locked = target.lock();
    return locked && locked->IsAlive() ? locked.get() : nullptr;
  }

 protected:
  explicit RawAdapter(W& widget) : target(engine::WeakFrom(&widget)) {}
  // A listener that stops once the adapter is gone.
  template <class Self, class F>
  static auto Guard(Self* self, F f) {
    return [weak = std::weak_ptr<Self>(std::static_pointer_cast<Self>(self->shared_from_this())), f](auto&&... args) {
      if (auto alive = weak.lock()) f(*alive, args...);
    };
  }
  std::weak_ptr<W> target;
};

class RawTextAdapter final : public RawAdapter<engine::TextLabel> {
 public:
  explicit RawTextAdapter(engine::TextLabel& w) : RawAdapter(w) {}
  const char* TypeName() const override { return "RawTextAdapter"; }
  unsigned Roles() const override { return kConsumer; }
  void SetValue(const std::optional<std::string>& text);
};

class RawSliderAdapter final : public RawAdapter<engine::Slider> {
 public:
  explicit RawSliderAdapter(engine::Slider& w) : RawAdapter(w) {}
  const char* TypeName() const override { return "RawSliderAdapter"; }
  unsigned Roles() const override { return kConsumer; }
  void SetValue(float value);
};

class RawButtonAdapter final : public RawAdapter<engine::Button> {
 public:
  explicit RawButtonAdapter(engine::Button& w) : RawAdapter(w) {}
  const char* TypeName() const override { return "RawButtonAdapter"; }
  unsigned Roles() const override { return kEmitter; }
  void Listen();
};

class RawToggleAdapter final : public RawAdapter<engine::Toggle> {
 public:
  explicit RawToggleAdapter(engine::Toggle& w) : RawAdapter(w) {}
  const char* TypeName() const override { return "RawToggleAdapter"; }
  unsigned Roles() const override { return kConsumer | kProducer; }
  // Ignored when equal to the value last pushed (initially false).
  void SetValue(bool isOn);
  void Listen();

 private:
  bool m_Last = false;
};

class RawRichTextAdapter final : public RawAdapter<engine::RichTextLabel> {
 public:
  explicit RawRichTextAdapter(engine::RichTextLabel& w) : RawAdapter(w) {}
  const char* TypeName() const override { return "RawRichTextAdapter"; }
  unsigned Roles() const override { return kConsumer; }
  void SetValue(const std::optional<std::string>& text);
};

// Reports on submit (the end of an edit), not on every change.
class RawRichTextInputField final : public RawAdapter<engine::RichTextInputField> {
 public:
  explicit RawRichTextInputField(engine::RichTextInputField& w) : RawAdapter(w) {}
  const char* TypeName() const override { return "RawRichTextInputField"; }
  unsigned Roles() const override { return kConsumer | kProducer; }
  // Ignored when equal to the text last pushed; a missing text is "".
  void SetValue(const std::optional<std::string>& text);
  void Listen();

 private:
  std::optional<std::string> m_Last;
};

// Lua counts options from 1 on the way out and from 0 on the way in.
class RawRichTextDropdownAdapter final : public RawAdapter<engine::RichTextDropdown> {
 public:
  explicit RawRichTextDropdownAdapter(engine::RichTextDropdown& w) : RawAdapter(w) {}
  const char* TypeName() const override { return "RawRichTextDropdownAdapter"; }
  unsigned Roles() const override { return kConsumer | kProducer; }
  // Ignored when equal to the value last pushed (initially 0).
  void SetValue(std::int32_t index);
  void Listen();

 private:
  std::int32_t m_Last = 0;
};

}  // namespace Brackenly::UI::Binding::Adapters
