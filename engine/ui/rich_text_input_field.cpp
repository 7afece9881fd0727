/*
 * Holds the text as UTF-8 and edits it as code points. Set and typed text goes through Filter,
 * which asks Validate about one character at a time against what has been accepted so far. A
 * change is stored first, then shown by Refresh, then announced, so handlers find the label
 * already up to date. Focus is a separate flag that only decides when onEndEdit runs; the editing
 * methods do not check it.
 */
#include "engine/ui/rich_text_input_field.h"

#include <algorithm>

#include "engine/ui/text/utf8.h"

namespace engine {
namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsUpper(char32_t c) { return c >= U'A' && c <= U'Z'; }
bool IsLower(char32_t c) { return c >= U'a' && c <= U'z'; }
bool IsAsciiLetter(char32_t c) { return IsUpper(c) || IsLower(c); }
// Letters beyond ASCII are accepted as they are (no case mapping).
bool IsLetter(char32_t c) { return IsAsciiLetter(c) || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c != 0xFFFD); }

}  // namespace

ComponentTypeInfo RichTextInputField::TypeInfo() {
  return DescribeComponent<RichTextInputField>("RichTextInputField", {
      Field("text", &RichTextInputField::m_Text),
      EnumField("contentType", &RichTextInputField::m_ContentType,
                {{"Standard", 0}, {"IntegerNumber", 1}, {"DecimalNumber", 2}, {"Alphanumeric", 3}, {"Name", 4},
                 {"EmailAddress", 5}, {"Password", 6}, {"Pin", 7}}),
      Field("characterLimit", &RichTextInputField::m_CharacterLimit),
      Field("readOnly", &RichTextInputField::m_ReadOnly),
      Field("textComponent", &RichTextInputField::m_TextComponent),
      Field("placeholder", &RichTextInputField::m_Placeholder),
  }, "Selectable");
}

char32_t RichTextInputField::Validate(ContentType type, const std::u32string& text, char32_t c) {
  // 0 means refused, which is why Filter can test the result as a condition.
  if (c < 0x20 || c == 0x7f) return 0;  // single line: no control characters
  char32_t last = text.empty() ? 0 : text.back();
  switch (type) {
    case ContentType::Standard:
    case ContentType::Password:
      return c;
    case ContentType::Pin:
      return IsDigit(c) ? c : 0;
    case ContentType::IntegerNumber:
      if (IsDigit(c)) return c;
      return c == U'-' && text.empty() ? c : 0;
    case ContentType::DecimalNumber:
      if (IsDigit(c)) return c;
      if (c == U'-') return text.empty() ? c : 0;
      if (c == U'.') return text.find(U'.') == std::u32string::npos ? c : 0;
      return 0;
    case ContentType::Alphanumeric:
      return IsAsciiLetter(c) || IsDigit(c) ? c : 0;
    case ContentType::Name:
      // The first letter of a word is raised and later ones lowered, except that a capital right
      // after an apostrophe stays: "o'BRIEN" becomes "O'Brien".
      if (IsLetter(c)) {
        bool wordStart = text.empty() || last == U' ';
        if (wordStart && IsLower(c)) return c - U'a' + U'A';
        if (!wordStart && IsUpper(c) && last != U'\'') return c - U'A' + U'a';
        return c;
      }
      if (c == U'\'') {
        return !text.empty() && last != U' ' && last != U'\'' && text.find(U'\'') == std::u32string::npos ? c : 0;
      }
      // Only the text before the space is known here, so a single trailing space is accepted.
      if (c == U' ') return !text.empty() && last != U' ' && last != U'\'' ? c : 0;
      return 0;
    case ContentType::EmailAddress: {
      static constexpr std::u32string_view kSpecial = U"!#$%&'*+-/=?^_`{|}~";
      if (IsAsciiLetter(c) || IsDigit(c)) return c;
      if (c == U'@') return text.find(U'@') == std::u32string::npos ? c : 0;
      if (kSpecial.find(c) != std::u32string_view::npos) return c;
      if (c == U'.') return last != U'.' ? c : 0;
      return 0;
    }
  }
  return c;  // a number of no listed type (scripts pass theirs unchanged) filters like Standard
}

// Refused characters are skipped and use up none of the limit: as IntegerNumber with a limit of 3,
// "1a234" gives "123". The starting base is neither checked nor cut, so callers that need the
// whole text judged again pass an empty one.
std::u32string RichTextInputField::Filter(const std::u32string& typed, std::u32string base) const {
  for (char32_t c : typed) {
    if (m_CharacterLimit > 0 && base.size() >= static_cast<std::size_t>(m_CharacterLimit)) break;
    if (char32_t accepted = Validate(m_ContentType, base, c)) base += accepted;
  }
  return base;
}

void RichTextInputField::Set(const std::string& text, bool notify) {
  // The result is built apart from m_Text because `text` may refer to m_Text itself, as in
  // SetContentType and SetCharacterLimit.
  std::string filtered = EncodeUtf8(Filter(DecodeUtf8(text), {}));
  if (filtered == m_Text) {
    // Equal text can still need a new display: going from Standard to Password keeps the text but
    // must mask the label.
    Refresh();
    return;
  }
  m_Text = std::move(filtered);
  Refresh();
  if (notify) m_OnValueChanged.Invoke(m_Text);
}

// The existing text is the base and is not filtered again. Read-only stops typing and backspace,
// but not SetText.
void RichTextInputField::AppendText(const std::string& typed) {
  if (m_ReadOnly) return;
  std::string next = EncodeUtf8(Filter(DecodeUtf8(typed), DecodeUtf8(m_Text)));
  if (next == m_Text) return;
  m_Text = std::move(next);
  Refresh();
  m_OnValueChanged.Invoke(m_Text);
}

void RichTextInputField::DeleteLastCharacter() {
  if (m_ReadOnly || m_Text.empty()) return;
  // Decoding first removes a whole code point; dropping one byte of a two-byte letter would leave
  // broken UTF-8.
  std::u32string chars = DecodeUtf8(m_Text);
  chars.pop_back();
  m_Text = EncodeUtf8(chars);
  Refresh();
  m_OnValueChanged.Invoke(m_Text);
}

void RichTextInputField::SetContentType(ContentType type) {
  m_ContentType = type;
  Set(m_Text, true);
}

void RichTextInputField::SetCharacterLimit(int limit) {
  // A negative limit becomes 0, which Filter takes as no limit.
  m_CharacterLimit = std::max(limit, 0);
  Set(m_Text, true);
}

void RichTextInputField::Refresh() {
  if (auto label = m_TextComponent.lock(); label && label->IsAlive()) {
    bool masked = m_ContentType == ContentType::Password || m_ContentType == ContentType::Pin;
    label->SetRichText(false);  // typed text is never markup
    // One asterisk per code point, not per byte: a two-byte letter shows a single one.
    label->SetText(masked ? std::string(DecodeUtf8(m_Text).size(), '*') : m_Text);
  }
  if (auto placeholder = m_Placeholder.lock(); placeholder && placeholder->IsAlive()) {
    placeholder->SetEnabled(m_Text.empty());
  }
}

// Runs without a change event, whatever the filter removes.
void RichTextInputField::Awake() {
  // The authored text obeys the authored rules too.
  m_Text = EncodeUtf8(Filter(DecodeUtf8(m_Text), {}));
  Refresh();
}

// Disabling a focused field ends the edit, so onEndEdit still runs for it.
void RichTextInputField::OnDisable() {
  if (m_Focused) DeactivateInputField();
}

void RichTextInputField::ActivateInputField() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  m_Focused = true;
}

void RichTextInputField::DeactivateInputField() {
  if (!m_Focused) return;
  // Cleared before the event so that a handler calling this method again returns at once instead
  // of recursing.
  m_Focused = false;
  m_OnEndEdit.Invoke(m_Text);
}

void RichTextInputField::OnPointerClick(PointerEventData& data) {
  if (data.button == PointerButton::Left) ActivateInputField();
}

}  // namespace engine
