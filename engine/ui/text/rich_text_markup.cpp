/*
 * Turns marked-up text into a flat list of elements, each carrying its finished style, plus the
 * ranges covered by links. ParseRichText decodes to code points and cuts out tag candidates,
 * ParseTag splits them, and Parser::Apply changes the style that later elements receive. A
 * candidate refused at either step stays in the text as ordinary characters, so bad markup is
 * shown and never raises an error. Finish must run last, to give a link still open its length.
 */
#include "engine/ui/text/rich_text_markup.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/render/asset_json.h"
#include "engine/ui/text/utf8.h"

namespace engine {
namespace {

// Longest tag looked for; keeps a text full of stray '<' linear.
constexpr std::size_t kMaxTagLength = 256;

// For `<color=#ff0000>` the value is "#ff0000"; for `<sprite name=coin>` there is no value and one
// attribute, name = coin.
struct Tag {
  bool closing = false;
  std::string name;                 // lower case
  std::optional<std::string> value;  // after "name="
  std::vector<std::pair<std::string, std::string>> attributes;
};

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through untouched
// and the locale has no say.
std::string Lower(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

// Reads `key[=value]` from inner[at...]; value may be quoted with " or '.
bool ReadPair(std::string_view inner, std::size_t& at, std::string& key, std::optional<std::string>& value) {
  // `at` ends just past the pair, and `value` stays unset without '='. `size=` therefore has an
  // empty value, while `size` has none.
  std::size_t start = at;
  while (at < inner.size() && inner[at] != '=' && inner[at] != ' ') ++at;
  key = Lower(std::string(inner.substr(start, at - start)));
  if (key.empty()) return false;
  if (at >= inner.size() || inner[at] != '=') return true;
  ++at;
  if (at < inner.size() && (inner[at] == '"' || inner[at] == '\'')) {
    char quote = inner[at++];
    // Only the same kind of quote closes the value, so it can hold spaces and the other kind.
    std::size_t end = inner.find(quote, at);
    if (end == std::string_view::npos) return false;
    value = std::string(inner.substr(at, end - at));
    at = end + 1;
  } else {
    std::size_t end = at;
    while (end < inner.size() && inner[end] != ' ') ++end;
    value = std::string(inner.substr(at, end - at));
    at = end;
  }
  return true;
}

std::optional<Tag> ParseTag(std::string_view inner) {
  Tag tag;
  std::size_t at = 0;
  if (!inner.empty() && inner[0] == '/') {
    tag.closing = true;
    at = 1;
  }
  // A space right after '<' gives an empty key and fails, which keeps text such as "a < b > c" as
  // it is.
  if (!ReadPair(inner, at, tag.name, tag.value)) return std::nullopt;
  while (at < inner.size()) {
    if (inner[at] == ' ') {
      ++at;
      continue;
    }
    std::string key;
    std::optional<std::string> value;
    // Later words need a value, so `<b big>` is no tag.
    if (!ReadPair(inner, at, key, value) || !value) return std::nullopt;
    tag.attributes.emplace_back(std::move(key), std::move(*value));
  }
  if (tag.closing && (tag.value || !tag.attributes.empty())) return std::nullopt;
  return tag;
}

bool ParseNumber(std::string_view text, float& out) {
  if (text.empty() || text.size() > 32) return false;
  // strtod needs a terminated string, which a view does not promise. The end check below refuses
  // trailing text such as "12abc".
  std::string copy(text);
  char* end = nullptr;
  double d = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || !std::isfinite(d)) return false;
  out = static_cast<float>(d);
  return true;
}

bool ParseIndex(std::string_view text, int& out) {
  auto result = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text must be digits: "3x" fails on the pointer, "-1" on the sign test and an
  // overflowing number on the error code. `out` may have been written even then.
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && out >= 0;
}

// Keeps one stack for each kind of style, so tags may overlap: in `<b>x<i>y</b>z</i>` the z is
// italic only. A tag left open lasts to the end of the text.
class Parser {
 public:
  explicit Parser(ParsedText& out) : m_Out(out) {}

  void Character(char32_t cp) {
    TextElement e;
    e.codePoint = cp;
    // The code point stays U'\n', so PlainText still gives a newline.
    if (cp == U'\n') e.kind = TextElementKind::LineBreak;
    e.style = Current();
    m_Out.elements.push_back(std::move(e));
  }

  // Applies a tag; false when it is not one we know (it then stays as text).
  bool Apply(const Tag& tag) {
    const std::string& n = tag.name;
    if (tag.closing) {
      // A closing tag with nothing to close is still consumed and changes nothing.
      if (n == "b") Pop(m_Bold);
      else if (n == "i") Pop(m_Italic);
      else if (n == "color") Pop(m_Colors);
      else if (n == "size") Pop(m_Sizes);
      else if (n == "link") CloseLink();
      else return false;
      return true;
    }
    // These tags take no arguments, so `<b=1>` stays visible as text.
    if ((n == "b" || n == "i" || n == "br") && (tag.value || !tag.attributes.empty())) return false;
    if (n == "b") m_Bold.push_back(true);
    else if (n == "i") m_Italic.push_back(true);
    else if (n == "br") Character(U'\n');
    else if (n == "color") return OpenColor(tag);
    else if (n == "size") return OpenSize(tag);
    else if (n == "link") return OpenLink(tag);
    else if (n == "sprite") return Sprite(tag);
    else return false;
    return true;
  }

  void Finish() { CloseLink(); }

 private:
  template <class T>
  static void Pop(std::vector<T>& stack) {
    if (!stack.empty()) stack.pop_back();
  }

  TextStyle Current() const {
    TextStyle s;
    s.bold = !m_Bold.empty();
    s.italic = !m_Italic.empty();
    if (!m_Colors.empty()) s.color = m_Colors.back();
    // A size of 0 leaves the base size open, and the scale then applies to it.
    if (!m_Sizes.empty()) {
      s.size = m_Sizes.back().first;
      s.sizeScale = m_Sizes.back().second;
    }
    s.link = m_OpenLink;
    return s;
  }

  bool OpenColor(const Tag& tag) {
    Color c;
    // Like the other openers, it checks everything before changing any state, because a refused
    // tag must leave no trace.
    if (!tag.value || !tag.attributes.empty() || !ParseHexColor(*tag.value, c)) return false;
    m_Colors.push_back(c);
    return true;
  }

  bool OpenSize(const Tag& tag) {
    if (!tag.value || !tag.attributes.empty()) return false;
    std::string_view v = *tag.value;
    bool percent = !v.empty() && v.back() == '%';
    if (percent) v.remove_suffix(1);
    else if (v.size() > 2 && v.substr(v.size() - 2) == "px") v.remove_suffix(2);
    float number = 0;
    if (!ParseNumber(v, number) || number <= 0 || number > 1000) return false;
    // Inside `<size=40>`, `<size=50%>` gives (20, 1). Without an absolute size around them, two
    // nested 50% tags give (0, 0.25).
    if (percent) {
      float outer = m_Sizes.empty() ? 0.0f : m_Sizes.back().first;
      float scale = m_Sizes.empty() ? 1.0f : m_Sizes.back().second;
      // A percentage of an absolute size is absolute again.
      if (outer > 0) m_Sizes.emplace_back(outer * number / 100.0f, 1.0f);
      else m_Sizes.emplace_back(0.0f, scale * number / 100.0f);
    } else {
      m_Sizes.emplace_back(number, 1.0f);
    }
    return true;
  }

  bool OpenLink(const Tag& tag) {
    if (!tag.value || !tag.attributes.empty()) return false;
    CloseLink();  // links do not nest
    // An index rather than a pointer, since `links` may reallocate as it grows. The length stays 0
    // until CloseLink.
    m_OpenLink = static_cast<int>(m_Out.links.size());
    m_Out.links.push_back({*tag.value, static_cast<int>(m_Out.elements.size()), 0});
    return true;
  }

  void CloseLink() {
    if (m_OpenLink < 0) return;
    TextLink& link = m_Out.links[static_cast<std::size_t>(m_OpenLink)];
    // Counts elements, so sprites and line breaks are included: a link from element 3 to a list of
    // 8 has length 5.
    link.characterCount = static_cast<int>(m_Out.elements.size()) - link.firstCharacter;
    m_OpenLink = -1;
  }

  bool Sprite(const Tag& tag) {
    TextElement e;
    e.kind = TextElementKind::Sprite;
    // The object replacement character stands in for the image, so PlainText keeps one code point
    // for each element.
    e.codePoint = U'\uFFFC';
    if (tag.value) {
      if (!tag.attributes.empty() || !ParseIndex(*tag.value, e.spriteIndex)) return false;
    } else if (tag.attributes.size() == 1 && tag.attributes[0].first == "name" && !tag.attributes[0].second.empty()) {
      e.spriteName = tag.attributes[0].second;
    } else if (tag.attributes.size() == 1 && tag.attributes[0].first == "index") {
      if (!ParseIndex(tag.attributes[0].second, e.spriteIndex)) return false;
    } else {
      return false;
    }
    e.style = Current();
    m_Out.elements.push_back(std::move(e));
    return true;
  }

  ParsedText& m_Out;
  // Only the depth of these two matters; the stored values are not read.
  std::vector<bool> m_Bold, m_Italic;
  std::vector<Color> m_Colors;
  std::vector<std::pair<float, float>> m_Sizes;  // (absolute size or 0, scale)
  int m_OpenLink = -1;
};

}  // namespace

std::string ParsedText::PlainText() const {
  std::string out;
  for (const auto& e : elements) AppendUtf8(out, e.codePoint);
  return out;
}

ParsedText ParseRichText(std::string_view text, bool richText) {
  ParsedText out;
  Parser parser(out);
  std::u32string chars = DecodeUtf8(text);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (c == U'\r') {
      // The '\r' is dropped and the '\n' that follows makes the break; a lone '\r' becomes a break
      // itself.
      if (i + 1 < chars.size() && chars[i + 1] == U'\n') continue;  // "\r\n" is one break
      c = U'\n';
    }
    if (c == U'<' && richText) {
      // The limit counts the '<', so at most 254 characters fit between the brackets.
      std::size_t limit = std::min(chars.size(), i + kMaxTagLength);
      std::size_t close = i + 1;
      while (close < limit && chars[close] != U'>' && chars[close] != U'<') ++close;
      // A second '<' ends the search, so in "a<b<i>" the first one is text and `<i>` is still
      // found.
      if (close < limit && chars[close] == U'>') {
        auto tag = ParseTag(EncodeUtf8(std::u32string_view(chars).substr(i + 1, close - i - 1)));
        if (tag && parser.Apply(*tag)) {
          // The loop's increment then steps past the '>'. After a refusal only the '<' is emitted,
          // and the scan goes on with the next character.
          i = close;
          continue;
        }
      }
    }
    parser.Character(c);
  }
  parser.Finish();
  return out;
}

}  // namespace engine
