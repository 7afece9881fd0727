/*
 * Turns the text of an input script into a list of timed device events plus a list of messages for
 * the lines it could not accept. ParseInputScript cuts the text into lines, strips comments,
 * checks the frame number and passes the tokens to a LineParser, whose handler for the named
 * device fills in the event or returns a reason. An empty reason means the line is good. The set
 * of fingers that are down and the last accepted frame carry over from line to line, so lines must
 * be handled in file order. A bad line does not stop the parse; the next one is tried.
 */
#include "engine/input/input_script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>

namespace engine {
namespace {

constexpr long long kMaxFrame = 1'000'000'000LL;
// Inclusive, and small enough that the cast to int in Finger loses nothing.
constexpr int kMaxFinger = 1'000'000;

// Splits on runs of spaces and tabs, so no token is empty. The tokens are views into `line` and
// copy nothing.
std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Accepts a token only if it is a number to its last character: "12a" stops early, "+5" does not
// start as one for from_chars, and a value too big for long long comes back as an error code.
bool Integer(std::string_view text, long long& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

bool Number(std::string_view text, float& out) {
  // from_chars for floats takes "nan" and "inf": refused below.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// Parses one line's fields after the frame; returns the reason for a bad
// line or "".
struct LineParser {
  // Views into the script text, which must stay alive while the line is parsed.
  std::vector<std::string_view> t;  // all tokens; t[0] is the frame
  // The caller's event, filled in as checks pass. After a non-empty reason it may be half filled
  // and must be dropped.
  InputScriptEvent& e;
  // Shared by the whole script. It changes as the last step of a line that passed its other
  // checks, so a rejected line leaves it as it was.
  std::set<int>& fingersDown;

  // `n` counts all tokens including the frame. The handlers call this before they index t[3] and
  // beyond, which the other helpers rely on.
  std::string Count(std::size_t n, const char* form) const {
    if (t.size() == n) return {};
    return fmt::format("expected \"{}\"", form);
  }
  // Needs t[at] and t[at + 1] to exist, so the token count must be checked first.
  std::string Position(std::size_t at) {
    if (!Number(t[at], e.position.x) || !Number(t[at + 1], e.position.y)) {
      return fmt::format("'{}' '{}' is not a position (two finite numbers)", t[at], t[at + 1]);
    }
    e.hasPosition = true;
    return {};
  }
  std::string Finger() {
    long long id = 0;
    if (!Integer(t[3], id) || id < 0 || id > kMaxFinger) return fmt::format("'{}' is not a finger id (0 or more)", t[3]);
    e.finger = static_cast<int>(id);
    return {};
  }

  std::string Touch() {
    // A line such as "5 touch" has no third token; the empty view then falls through to the final
    // "expected" message.
    std::string_view what = t.size() > 2 ? t[2] : std::string_view();
    if (what == "down" || what == "move") {
      if (auto bad = Count(6, what == "down" ? "<frame> touch down <finger> <x> <y>" : "<frame> touch move <finger> <x> <y>");
          !bad.empty()) {
        return bad;
      }
      if (auto bad = Finger(); !bad.empty()) return bad;
      if (auto bad = Position(4); !bad.empty()) return bad;
      // Looked up before the branch because the two cases need opposite answers: down wants a
      // finger that is up, move one that is down. If a down line is rejected, later moves of that
      // finger are reported as well.
      bool down = fingersDown.count(e.finger) > 0;
      if (what == "down") {
        if (down) return fmt::format("finger {} is already down", e.finger);
        // Tested before the insert: with ten fingers down, an eleventh is refused, so the script
        // never asks for more touches than there are slots.
        if (fingersDown.size() >= static_cast<std::size_t>(kMaxTouches)) {
          return fmt::format("more than {} fingers down at once", kMaxTouches);
        }
        fingersDown.insert(e.finger);
        e.kind = InputScriptEvent::Kind::TouchDown;
      } else {
        if (!down) return fmt::format("finger {} is not down", e.finger);
        e.kind = InputScriptEvent::Kind::TouchMove;
      }
      return {};
    }
    if (what == "up") {
      // The position is optional. With four tokens hasPosition stays false, and the player
      // releases the finger where it last was.
      if (t.size() != 4 && t.size() != 6) return "expected \"<frame> touch up <finger> [<x> <y>]\"";
      if (auto bad = Finger(); !bad.empty()) return bad;
      if (t.size() == 6) {
        if (auto bad = Position(4); !bad.empty()) return bad;
      }
      // erase returns how many entries it removed, so this one call both checks that the finger
      // was down and marks it as lifted.
      if (!fingersDown.erase(e.finger)) return fmt::format("finger {} is not down", e.finger);
      e.kind = InputScriptEvent::Kind::TouchUp;
      return {};
    }
    return "expected touch down, move or up";
  }

  // Unlike fingers, keys are not tracked across lines, so a second down without an up is accepted.
  std::string KeyEvent() {
    if (auto bad = Count(4, "<frame> key down|up <key>"); !bad.empty()) return bad;
    if (t[2] != "down" && t[2] != "up") return "expected key down or up";
    auto key = KeyFromName(t[3]);
    if (!key) return fmt::format("'{}' is not a key name", t[3]);
    e.key = *key;
    e.kind = t[2] == "down" ? InputScriptEvent::Kind::KeyDown : InputScriptEvent::Kind::KeyUp;
    return {};
  }

  std::string Mouse() {
    std::string_view what = t.size() > 2 ? t[2] : std::string_view();
    if (what == "move") {
      if (auto bad = Count(5, "<frame> mouse move <x> <y>"); !bad.empty()) return bad;
      e.kind = InputScriptEvent::Kind::MouseMove;
      return Position(3);
    }
    if (what == "down" || what == "up") {
      if (auto bad = Count(4, "<frame> mouse down|up left|right|middle"); !bad.empty()) return bad;
      auto button = MouseButtonFromName(t[3]);
      if (!button) return fmt::format("'{}' is not a mouse button (left, right, middle)", t[3]);
      e.mouseButton = *button;
      e.kind = what == "down" ? InputScriptEvent::Kind::MouseDown : InputScriptEvent::Kind::MouseUp;
      return {};
    }
    return "expected mouse move, down or up";
  }

  std::string Gamepad() {
    std::string_view what = t.size() > 2 ? t[2] : std::string_view();
    if (what == "stick") {
      if (auto bad = Count(6, "<frame> gamepad stick left|right <x> <y>"); !bad.empty()) return bad;
      auto stick = GamepadStickFromName(t[3]);
      if (!stick) return fmt::format("'{}' is not a stick (left, right)", t[3]);
      e.stick = *stick;
      e.kind = InputScriptEvent::Kind::StickMove;
      if (auto bad = Position(4); !bad.empty()) return bad;
      // Each axis is tested alone, so the corner 1 1 passes. Position has already refused NaN,
      // which would slip through these comparisons.
      if (std::fabs(e.position.x) > 1.0f || std::fabs(e.position.y) > 1.0f) return "stick values lie in -1..1";
      return {};
    }
    if (what == "down" || what == "up") {
      if (auto bad = Count(4, "<frame> gamepad down|up <button>"); !bad.empty()) return bad;
      auto button = GamepadButtonFromName(t[3]);
      if (!button) return fmt::format("'{}' is not a gamepad button", t[3]);
      e.gamepadButton = *button;
      e.kind = what == "down" ? InputScriptEvent::Kind::GamepadDown : InputScriptEvent::Kind::GamepadUp;
      return {};
    }
    return "expected gamepad stick, down or up";
  }
};

}  // namespace

InputScript ParseInputScript(std::string_view text, std::string_view sourceName, std::size_t maxErrors) {
  InputScript script;
  std::set<int> fingersDown;
  // The lowest legal frame, so the first event cannot fail the order check.
  long long lastFrame = 1;
  std::size_t errorCount = 0;
  int lineNumber = 0;
  std::size_t pos = 0;
  // `<=` lets empty text, or the empty piece after a final newline, pass through once and leave by
  // the break.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // Files with Windows line ends keep a '\r' here, which would otherwise stick to the last
    // token.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Taken before the comment is cut, so an error message shows the line as written.
    const std::string_view raw = line;
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> tokens = Tokens(line);
    // Blank and comment lines yield no event but have been counted, so line numbers match an
    // editor's.
    if (tokens.empty()) {
      if (end == text.size()) break;
      continue;
    }

    InputScriptEvent event;
    event.line = lineNumber;
    std::string reason;
    long long frame = 0;
    // The order of these tests decides which single reason is reported for a line with several
    // faults.
    if (!Integer(tokens[0], frame) || frame < 1 || frame > kMaxFrame) {
      reason = fmt::format("'{}' is not a frame number (1 to {})", tokens[0], kMaxFrame);
    } else if (frame < lastFrame) {
      reason = fmt::format("frame {} comes after frame {}; frames must not decrease", frame, lastFrame);
    } else if (tokens.size() < 2) {
      reason = "expected a device (touch, key, mouse, gamepad) after the frame";
    } else {
      event.frame = frame;
      LineParser parser{tokens, event, fingersDown};
      std::string_view device = tokens[1];
      if (device == "touch") reason = parser.Touch();
      else if (device == "key") reason = parser.KeyEvent();
      else if (device == "mouse") reason = parser.Mouse();
      else if (device == "gamepad") reason = parser.Gamepad();
      else reason = fmt::format("'{}' is not a device (touch, key, mouse, gamepad)", device);
    }
    if (reason.empty()) {
      // Moves on accepted lines only. A bad line at frame 900 therefore does not make a following
      // line at frame 12 count as out of order.
      lastFrame = event.frame;
      script.events.push_back(event);
    } else if (++errorCount <= maxErrors) {
      script.errors.push_back(fmt::format("{} line {}: {}: {}", sourceName, lineNumber, reason, raw));
    }
    if (end == text.size()) break;
  }
  // errorCount goes on past the limit: with maxErrors 20 and 23 bad lines, 20 messages are
  // followed by "3 more bad lines".
  if (errorCount > maxErrors) {
    script.errors.push_back(fmt::format("{}: {} more bad lines", sourceName, errorCount - maxErrors));
  }
  return script;
}

// Does not throw for a file it cannot open; the failure becomes the one entry in `errors`, with no
// events.
InputScript LoadInputScript(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    InputScript script;
    script.errors.push_back(fmt::format("Failed to read the input file '{}': it cannot be opened.", path.string()));
    return script;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The temporary text may go after this call because events and messages hold no views into it.
  return ParseInputScript(text.str(), path.string());
}

}  // namespace engine
