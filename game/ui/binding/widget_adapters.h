// View-binding adapters of the game's own widgets: the custom slider and
// input field, the buttons, the drag image, link taps and hover reports.
#pragma once

#include <optional>
#include <string>

#include "game/ui/binding/adapters.h"
#include "game/ui/widgets/buttons.h"
#include "game/ui/widgets/drag.h"
#include "game/ui/widgets/random_char_animation.h"

namespace Brackenly::UI::Binding::Adapters {

// Always applies the pushed value; reports every change.
class RawCustomSliderAdapter final : public RawAdapter<CustomSlider> {
 public:
  explicit RawCustomSliderAdapter(CustomSlider& w) : RawAdapter(w) {}
  const char* TypeName() const override { return "RawCustomSliderAdapter"; }
  unsigned Roles() const override { return kConsumer | kProducer; }
  void SetValue(float value);
  void Listen();
};

// Ignores a missing text and the text last pushed; reports every change.
class RawCustomRichTextInputFieldAdapter final : public RawAdapter<CustomRichTextInputField> {
 public:
  explicit RawCustomRichTextInputFieldAdapter(CustomRichTextInputField& w) : RawAdapter(w) {}
  const char* TypeName() const override { return "RawCustomRichTextInputFieldAdapter"; }
  unsigned Roles() const override { return kConsumer | kProducer; }
  void SetValue(const std::optional<std::string>& text);
  void Listen();

 private:
  std::optional<std::string> m_Last;
};

// An emitter on a widget event without arguments (`Event` picks it).
template <class W, auto Event>
class RawEventEmitter : public RawAdapter<W> {
 public:
  explicit RawEventEmitter(W& w) : RawAdapter<W>(w) {}
  unsigned Roles() const override { return kEmitter; }
  void Listen() {
    if (W* w = this->Target()) (w->*Event)().AddListener(this->Guard(this, [](RawEventEmitter& self) { self.Act(); }));
  }
};

class RawCommonButtonAdapter final : public RawEventEmitter<CommonButton, &CommonButton::OnClick> {
 public:
  using RawEventEmitter::RawEventEmitter;
  const char* TypeName() const override { return "RawCommonButtonAdapter"; }
};
class RawLongPressButtonAdapter final : public RawEventEmitter<LongPressButton, &LongPressButton::OnClick> {
 public:
  using RawEventEmitter::RawEventEmitter;
  const char* TypeName() const override { return "RawLongPressButtonAdapter"; }
};
class RawCustomUIDragImageButtonAdapter final : public RawEventEmitter<UIDragImage, &UIDragImage::OnClick> {
 public:
  using RawEventEmitter::RawEventEmitter;
  const char* TypeName() const override { return "RawCustomUIDragImageButtonAdapter"; }
};
class RawDragAndOnClickButtonAdapter final
    : public RawEventEmitter<DragAndOnClickButton, &DragAndOnClickButton::OnClick> {
 public:
  using RawEventEmitter::RawEventEmitter;
  const char* TypeName() const override { return "RawDragAndOnClickButtonAdapter"; }
};
class RawCustomOnHoverUIAdapter final : public RawEventEmitter<CustomOnHoverUI, &CustomOnHoverUI::OnHover> {
 public:
  using RawEventEmitter::RawEventEmitter;
  const char* TypeName() const override { return "RawCustomOnHoverUIAdapter"; }
};

// Reports the id of a tapped link.
class RawOnClickRichTextAdapter final : public RawAdapter<OnClickRichText> {
 public:
  explicit RawOnClickRichTextAdapter(OnClickRichText& w) : RawAdapter(w) {}
  const char* TypeName() const override { return "RawOnClickRichTextAdapter"; }
  unsigned Roles() const override { return kProducer; }
  void Listen();
};

}  // namespace Brackenly::UI::Binding::Adapters
