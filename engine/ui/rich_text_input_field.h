// Input fields: an editable single-line text shown through a rich-text
// label, filtered by a content type and a character limit.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

// What characters are accepted (each typed or set character is checked
// against the text before it):
//   Standard       anything printable
//   IntegerNumber  digits; '-' only first
//   DecimalNumber  digits; '-' only first; one '.'
//   Alphanumeric   ASCII letters and digits
//   Name           letters (each word capitalised, the rest lower case),
//                  single spaces between words, one apostrophe
//   EmailAddress   ASCII letters, digits, !#$%&'*+-/=?^_`{|}~, one '@', no ".."
//   Password       anything printable, shown as '*'
//   Pin            digits, shown as '*'
// Any other number is kept as set and accepts everything, as Standard does.
enum class ContentType {
  Standard = 0,
  IntegerNumber = 1,
  DecimalNumber = 2,
  Alphanumeric = 3,
  Name = 4,
  EmailAddress = 5,
  Password = 6,
  Pin = 7,
};

class RichTextInputField : public Selectable, public IPointerClickHandler {
 public:
  const char* TypeName() const override { return "RichTextInputField"; }
  static ComponentTypeInfo TypeInfo();

  const std::string& GetText() const { return m_Text; }
  // Filters `text` as if typed into an empty field, applies the limit,
  // updates the label and notifies onValueChanged when the text changed.
  void SetText(const std::string& text) { Set(text, true); }
  void SetTextWithoutNotify(const std::string& text) { Set(text, false); }
  // Typing at the end: each accepted character is appended; notifies once.
  void AppendText(const std::string& typed);
  // Backspace: removes the last character.
  void DeleteLastCharacter();

  ContentType GetContentType() const { return m_ContentType; }
  // Re-filters the current text.
  void SetContentType(ContentType type);
  // Code points allowed; 0 for no limit. Setting it cuts a longer text.
  int CharacterLimit() const { return m_CharacterLimit; }
  void SetCharacterLimit(int limit);
  bool ReadOnly() const { return m_ReadOnly; }
  void SetReadOnly(bool value) { m_ReadOnly = value; }

  // The label that shows the text (masked for Password and Pin).
  void SetTextComponent(RichTextLabel* label) { m_TextComponent = WeakFrom(label); Refresh(); }
  // Shown (enabled) only while the text is empty.
  void SetPlaceholder(Graphic* placeholder) { m_Placeholder = WeakFrom(placeholder); Refresh(); }

  bool IsFocused() const { return m_Focused; }
  // Editing starts (a click does this when interactable).
  void ActivateInputField();
  // Editing ends: onEndEdit runs with the text.
  void DeactivateInputField();

  UiEvent<const std::string&>& OnValueChanged() { return m_OnValueChanged; }
  UiEvent<const std::string&>& OnEndEdit() { return m_OnEndEdit; }

  // The character to insert for `c` typed at the end of `text`, or 0 when
  // the content type refuses it (Name may change the letter's case).
  static char32_t Validate(ContentType type, const std::u32string& text, char32_t c);

  void OnPointerClick(PointerEventData& data) override;

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  void Set(const std::string& text, bool notify);
  std::u32string Filter(const std::u32string& typed, std::u32string base) const;
  void Refresh();

  std::string m_Text;
  ContentType m_ContentType = ContentType::Standard;
  int m_CharacterLimit = 0;
  bool m_ReadOnly = false;
  std::weak_ptr<RichTextLabel> m_TextComponent;
  std::weak_ptr<Graphic> m_Placeholder;
  bool m_Focused = false;
  UiEvent<const std::string&> m_OnValueChanged;
  UiEvent<const std::string&> m_OnEndEdit;
};

}  // namespace engine
