// A strict reading of schema patterns before RapidJSON compiles them.
#include "lua/modules/rapidjson/json_pattern.h"

#include <cstring>

namespace lua::json {
namespace {

// Decides whether a pattern may be passed on, without building anything from it: SafePattern
// checks the length, then the bytes, then lets a PatternReader walk the text once. The parsing
// methods share the position m_At, which only moves forward, and the first refusal ends the whole
// walk. Alternatives, Sequence and Atom call each other once per group level, with depth as the
// bound.
constexpr size_t kMaxPattern = 1000;
constexpr int kMaxGroups = 50;
constexpr unsigned kMaxRepeat = 100;

bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes, while a stray
    // 0x80 gives 0 and is refused. Zero bytes must go too, because Peek uses '\0' for the end and
    // the strchr in Escape would match one.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || c == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    }
    i += n;
  }
  return true;
}

// Recursive descent over: alternatives of non-empty sequences of atoms, each
// with at most one quantifier.
class PatternReader {
 public:
  explicit PatternReader(std::string_view s) : m_S(s) {}

  bool Read() {
    if (Peek() == '^') ++m_At;
    if (!Alternatives(0)) return false;
    if (Peek() == '$') ++m_At;
    // A ')' without an open group stops Sequence without an error: for "a)" m_At is 1 of 2 here,
    // so the pattern is refused.
    return m_At == m_S.size();
  }

 private:
  char Peek() const { return m_At < m_S.size() ? m_S[m_At] : '\0'; }
  bool AtEnd() const { return m_At >= m_S.size(); }
  // '$' ends the pattern only as its last character.
  bool EndsHere() const { return AtEnd() || (m_S[m_At] == '$' && m_At + 1 == m_S.size()); }

  bool Alternatives(int depth) {
    if (!Sequence(depth)) return false;
    while (Peek() == '|') {
      ++m_At;
      if (!Sequence(depth)) return false;
    }
    return true;
  }

  bool Sequence(int depth) {
    int atoms = 0;
    while (!EndsHere() && Peek() != '|' && Peek() != ')') {
      if (!Atom(depth) || !Quantifier()) return false;
      ++atoms;
    }
    return atoms > 0;  // an empty alternative or group is refused
  }

  bool Atom(int depth) {
    // Sequence has already ruled out the end of the text, so this index is in range.
    const char c = m_S[m_At++];
    switch (c) {
      case '(':
        // Bounds the recursion and so the stack: the outermost group is read at depth 0, the 50th
        // at 49, and a 51st is refused.
        if (depth >= kMaxGroups || !Alternatives(depth + 1) || Peek() != ')') return false;
        ++m_At;
        return true;
      case '[': return Class();
      case '\\': return Escape();
      case ')': case '?': case '*': case '+': case '{': case '}': case ']': case '^': case '$': return false;
      default: return true;  // '.' and literal characters
    }
  }

  bool Escape() {
    if (AtEnd()) return false;
    return std::strchr("^$|()?*+.[]{}\\fnrtv", m_S[m_At++]) != nullptr;
  }

  bool Class() {
    if (Peek() == '^') ++m_At;
    int items = 0;
    while (!AtEnd() && Peek() != ']') {
      if (Peek() == '\\') {
        ++m_At;
        if (!Escape()) return false;
      } else if (Peek() == '[') {
        return false;
      } else {
        ++m_At;
      }
      // A '-' just before ']' is no range: in "[a-]" it is read as an item of its own on the next
      // turn.
      if (Peek() == '-' && m_At + 1 < m_S.size() && m_S[m_At + 1] != ']') {
        m_At += 1;
        if (Peek() == '\\') {
          ++m_At;
          if (!Escape()) return false;
        } else {
          ++m_At;
        }
      }
      ++items;
    }
    if (AtEnd() || items == 0) return false;
    ++m_At;  // ']'
    return true;
  }

  bool Number(unsigned& out) {
    const size_t start = m_At;
    out = 0;
    while (Peek() >= '0' && Peek() <= '9') {
      out = out * 10 + static_cast<unsigned>(Peek() - '0');
      // Checked after each digit, so out is at most 100 * 10 + 9 = 1009 and can not overflow,
      // however many digits follow.
      if (out > kMaxRepeat) return false;
      ++m_At;
    }
    return m_At > start;
  }

  bool Quantifier() {
    const char c = Peek();
    if (c == '?' || c == '*' || c == '+') {
      ++m_At;
    } else if (c == '{') {
      ++m_At;
      unsigned n = 0;
      unsigned m = 0;
      if (!Number(n)) return false;
      if (Peek() == ',') {
        ++m_At;
        // "{2,}" skips the comparison and leaves m at 0; "{3,2}" is refused because 2 < 3.
        if (Peek() != '}' && (!Number(m) || m < n)) return false;
      }
      if (Peek() != '}') return false;
      ++m_At;
    } else {
      return true;
    }
    // One quantifier per atom.
    const char next = Peek();
    return next != '?' && next != '*' && next != '+' && next != '{';
  }

  std::string_view m_S;
  size_t m_At = 0;
};

}  // namespace

bool SafePattern(std::string_view pattern) {
  return pattern.size() <= kMaxPattern && ValidUtf8(pattern) && PatternReader(pattern).Read();
}

}  // namespace lua::json
