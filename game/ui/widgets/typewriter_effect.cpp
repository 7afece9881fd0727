/*
 * Reveals a label's text step by step. The text is held twice: `val` is the UTF-8 source with its
 * tags, mFullText the code points that are counted out. Starting a reveal stores the text and
 * raises flags; the next Update empties the label, builds mFullText and adds the characters that
 * are due. In marked-up text realPosList maps a counted character to its place in `val`, and
 * m_ValBytes maps that to a byte offset, so IndexVal must follow each change of `val`.
 */
#include "game/ui/widgets/typewriter_effect.h"

#include <algorithm>

#include "engine/scene/world.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/text/utf8.h"

namespace Brackenly::UI {
namespace {

struct Match {
  std::size_t index = 0;
  std::size_t length = 0;
};

// The next match of "<[^>]*>[^<]*</[^>]*>" at or after `from`: an opening
// tag, plain content, a closing tag. Each part can only end at the first
// '>' or '<' it reaches, so the match from a given '<' is unique.
bool NextTagPair(const std::u32string& text, std::size_t from, Match& match) {
  for (std::size_t i = text.find(U'<', from); i != std::u32string::npos; i = text.find(U'<', i + 1)) {
    std::size_t open = text.find(U'>', i + 1);
    if (open == std::u32string::npos) return false;  // no later '<' can close either
    std::size_t close = text.find(U'<', open + 1);
    // In "<b><i>x</i>" the '<' at 0 is followed by another opening tag, so the search moves on to
    // the one at 3 and returns index 3, length 8.
    if (close == std::u32string::npos || close + 1 >= text.size() || text[close + 1] != U'/') continue;
    std::size_t end = text.find(U'>', close + 2);
    if (end == std::u32string::npos) continue;
    match = {i, end + 1 - i};
    return true;
  }
  return false;
}

// ">.*<" within `text` (greedy; '.' is anything but a line feed): the first
// '>' that reaches a later '<' on its line, through the last such '<'.
bool ContentMatch(std::u32string_view text, std::size_t& index, std::size_t& length) {
  for (std::size_t p = text.find(U'>'); p != std::u32string_view::npos; p = text.find(U'>', p + 1)) {
    std::size_t last = std::u32string_view::npos;
    for (std::size_t q = p + 1; q < text.size() && text[q] != U'\n'; ++q) {
      if (text[q] == U'<') last = q;
    }
    if (last != std::u32string_view::npos) {
      index = p;
      length = last + 1 - p;
      return true;
    }
  }
  return false;
}

}  // namespace

engine::ComponentTypeInfo TypewriterEffect::TypeInfo() {
  return engine::DescribeComponent<TypewriterEffect>(
      "TypewriterEffect", {engine::Field("charsPerSecond", &TypewriterEffect::charsPerSecond),
                           engine::Field("delayOnSpace", &TypewriterEffect::delayOnSpace),
                           engine::Field("scrollRect", &TypewriterEffect::scrollRect)});
}

void TypewriterEffect::Awake() {
  engine::Transform* parent = GetSceneObject()->GetTransform()->GetParent();
  m_ContentRect = engine::WeakFrom(dynamic_cast<engine::RectTransform*>(parent));
  engine::TextGraphic* label = GetSceneObject()->GetComponent<engine::TextGraphic>();
  mLabel = engine::WeakFrom(label);
  if (label) label->SetText(std::string());
}

double TypewriterEffect::Now() const { return GetWorld().GetTime().UnscaledTime(); }

engine::TextGraphic* TypewriterEffect::Label() const {
  auto label = mLabel.lock();
  return label && label->IsAlive() ? label.get() : nullptr;
}

bool TypewriterEffect::RendersMarkup() const {
  auto* rich = dynamic_cast<engine::RichTextLabel*>(Label());
  return rich && rich->RichText();
}

void TypewriterEffect::SetLabel(std::string_view text) {
  engine::TextGraphic* label = Label();
  if (!label || label->GetText() == text) return;
  label->SetText(std::string(text));
}

// Each entry is the byte where a character starts, the last one the total size: an "a" and a
// two-byte character give 0, 1, 3. A sequence cut off at the end is clamped to the size.
void TypewriterEffect::IndexVal() {
  m_ValBytes.clear();
  std::size_t i = 0;
  while (i < val.size()) {
    m_ValBytes.push_back(i);
    unsigned char lead = static_cast<unsigned char>(val[i]);
    std::size_t width = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    i = std::min(val.size(), i + width);
  }
  m_ValBytes.push_back(val.size());
}

// Turns a character count into a byte length of `val`. Counts past the end give the whole text,
// zero or less gives none.
std::size_t TypewriterEffect::ValBytes(std::int32_t characters) const {
  if (characters <= 0 || m_ValBytes.empty()) return 0;
  std::size_t n = std::min(static_cast<std::size_t>(characters), m_ValBytes.size() - 1);
  return m_ValBytes[n];
}

void TypewriterEffect::WordByWord(std::string_view content, std::int32_t speed, float delaySpace,
                                  std::function<void()> callback) {
  m_IsToTime = false;
  charsPerSecond = speed;
  delayOnSpace = delaySpace;
  m_LuaCompleteCallback = std::move(callback);
  BeginReveal(content);
}

void TypewriterEffect::WordByWordToTime(std::string_view content, float needTime, float displayTime,
                                        std::function<void()> callback) {
  m_DisplayTime = displayTime;
  m_IsToTime = true;
  m_LuaCompleteCallback = std::move(callback);
  BeginReveal(content);
  // The delay needs the number of counted characters before Update builds the same sequence: 2
  // seconds over 40 characters make 0.05 each. The tags of a pair are not counted.
  std::u32string plain = engine::DecodeUtf8(val);
  mFullText = RendersMarkup() ? ReplaceCharInTag(plain) : plain;
  needDelayTime = mFullText.empty() ? 0.0f : needTime / static_cast<float>(mFullText.size());
}

void TypewriterEffect::BeginReveal(std::string_view content) {
  // Has to come before `val` is replaced, since ending the running reveal puts `val`, still the
  // old text, on the label.
  QuickShow();
  val.assign(content);
  IndexVal();
  isComplete = false;
  mReset = true;
  mActive = true;
  if (auto scroll = scrollRect.lock()) scroll->SetVertical(false);
}

void TypewriterEffect::Update() {
  if (!mActive) return;
  const double now = Now();
  if (mReset) {
    mNextChar = 0.0;
    SetLabel({});
    mCurrentOffset = 0;
    mReset = false;
    std::u32string plain = engine::DecodeUtf8(val);
    mFullText = RendersMarkup() ? ReplaceCharInTag(plain) : std::move(plain);
  }
  const auto length = static_cast<std::int32_t>(mFullText.size());
  const bool markup = RendersMarkup();
  while (mCurrentOffset < length && mNextChar <= now) {
    const std::int32_t i = mCurrentOffset;
    // Keeps the division below from meeting zero; the raised value stays in the field.
    charsPerSecond = std::max(charsPerSecond, 1);
    // Colour tags still in the sequence, such as one around another pair, are passed whole within
    // the step.
    while (ParseSymbol(mFullText, mCurrentOffset)) {
    }
    // A colour tag at the very end would step past it: the reveal ends there.
    mCurrentOffset = std::min(mCurrentOffset + 1, length);
    double delay = m_IsToTime ? needDelayTime : 1.0 / charsPerSecond;
    if (i < length && mFullText[static_cast<std::size_t>(i)] == U' ') delay += delayOnSpace;
    // Later steps count from the previous due time, not from the current frame, so a slow frame
    // catches up. At 20 per second, with the first character at 10.0, a frame at 10.12 shows the
    // ones due at 10.05 and 10.10 and leaves the next for 10.15.
    mNextChar = mNextChar == 0.0 ? now + delay : mNextChar + delay;
    if (markup) {
      // In "a<color=#FF0000FF>bc</color>d" the b is counted character 1 but stands at 18, so its
      // step takes 19 characters of `val`, opening tag included, and appends the closing tag.
      cont c = GetRealIndex(mCurrentOffset - 1);
      m_Scratch.assign(val, 0, ValBytes(c.realIdx + 1));
      if (c.bCont) m_Scratch.append(c.endStr);
    } else {
      // The plain sequence is `val` itself here.
      m_Scratch.assign(val, 0, ValBytes(mCurrentOffset));
    }
    SetLabel(m_Scratch);
    if (auto scroll = scrollRect.lock()) scroll->SetVerticalNormalizedPosition(0.0f);
    m_FinishTime = now + m_DisplayTime;
  }
  if (mCurrentOffset == length && m_FinishTime <= now) {
    EndScroll();
    FireFinished();
    // Cleared before the callback, which may start the next reveal and set it again.
    mActive = false;
    CallCallback();
  }
}

void TypewriterEffect::EndScroll() {
  auto scroll = scrollRect.lock();
  if (!scroll || !scroll->IsAlive()) return;
  if (auto content = m_ContentRect.lock()) {
    // The height read next must include the text just set, so the layout is rebuilt first.
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(content.get());
    scroll->SetContentHeight(content->GetRect().height);
  }
  scroll->SetVertical(true);
  scroll->SetVerticalNormalizedPosition(0.0f);
}

void TypewriterEffect::FireFinished() {
  isComplete = true;
  onFinished.Invoke();
}

void TypewriterEffect::CallCallback() {
  if (!m_LuaCompleteCallback) return;
  std::function<void()> callback = m_LuaCompleteCallback;  // it may start the next reveal
  callback();
}

void TypewriterEffect::QuickShow() {
  mReset = false;
  Finish();
}

// Does nothing unless a reveal is running. mActive drops first, so a listener that calls QuickShow
// from onFinished returns at once instead of ending the reveal twice.
void TypewriterEffect::Finish() {
  if (!mActive) return;
  mActive = false;
  mCurrentOffset = static_cast<std::int32_t>(mFullText.size());
  SetLabel(val);
  FireFinished();
  EndScroll();
  CallCallback();
}

void TypewriterEffect::ShowByWord(std::string_view content) {
  mCurrentOffset = static_cast<std::int32_t>(mFullText.size());
  val.assign(content);
  IndexVal();
  SetLabel(val);
  isComplete = true;
  EndScroll();
  onFinished.Invoke();
}

void TypewriterEffect::ClearContent() {
  mActive = false;
  mReset = false;
  val.clear();
  IndexVal();
  mFullText.clear();
  mCurrentOffset = 0;
  SetLabel({});
}

// Drops the reveal without finishing it: the label keeps the part shown, and neither onFinished
// nor the callback runs.
void TypewriterEffect::OnDisable() {
  m_LuaCompleteCallback = nullptr;
  mReset = false;
  mActive = false;
}

void TypewriterEffect::OnDestroy() { OnDisable(); }

TypewriterEffect::cont TypewriterEffect::GetRealIndex(std::int32_t index) const {
  if (index >= 0 && static_cast<std::size_t>(index) < realPosList.size()) return realPosList[static_cast<std::size_t>(index)];
  return cont{index, false};
}

// Leaves out the tags of each pair. A character enters the list and the result together, so an
// index means the same in both; without a pair the list stays empty and GetRealIndex returns the
// index itself.
std::u32string TypewriterEffect::ReplaceCharInTag(const std::u32string& text) {
  realPosList.clear();
  Match m;
  if (!NextTagPair(text, 0, m)) return text;
  std::u32string sb;
  sb.reserve(text.size());
  auto add = [&](std::size_t realIdx, bool inside) {
    realPosList.push_back(cont{static_cast<std::int32_t>(realIdx), inside});
    sb.push_back(text[realIdx]);
  };
  std::size_t pos = 0;
  bool more = true;
  while (more) {
    while (pos < m.index) add(pos++, false);
    std::size_t ci = 0;
    std::size_t cl = 0;
    if (ContentMatch(std::u32string_view(text).substr(m.index, m.length), ci, cl)) {
      for (std::size_t k = 1; k + 1 < cl; ++k) add(m.index + ci + k, true);
    }
    pos = m.index + m.length;
    more = NextTagPair(text, pos, m);
    if (!more) {
      for (std::size_t j = pos; j < text.size(); ++j) add(j, false);
    }
  }
  return sb;
}

bool TypewriterEffect::ParseSymbol(const std::u32string& text, std::int32_t& offset) {
  static constexpr std::u32string_view kColorTag = U"<color=#";
  if (offset < 0) return false;
  const auto at = static_cast<std::size_t>(offset);
  // The length test comes first, as the others read up to 16 places ahead. "<color=#" and 8 more
  // characters put the '>' at 16; a tag with six digits ends at 14 and is not skipped.
  if (at + 17 > text.size() || text[at] != U'<' || text[at + 16] != U'>' || text[at + 1] == U'/') return false;
  if (std::u32string_view(text).substr(at, kColorTag.size()) != kColorTag) return false;
  offset += 17;
  return true;
}

std::int32_t TypewriterEffect::HexToDecimal(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<std::int32_t>(c - U'0');
  if (c >= U'A' && c <= U'F') return static_cast<std::int32_t>(c - U'A') + 10;
  if (c >= U'a' && c <= U'f') return static_cast<std::int32_t>(c - U'a') + 10;
  return 15;
}

}  // namespace Brackenly::UI
