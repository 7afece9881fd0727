/*
 * Expands numbered placeholders in one left-to-right pass, copying other text and collapsing
 * doubled braces. The first bad brace, placeholder or index ends the pass with a reason in the
 * error string, and the partial output is dropped.
 */
#include "framework/localization/indexed_format.h"

#include <charconv>
#include <cstdlib>

namespace framework {
namespace {

bool ParseInt(std::string_view text, long& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use, so the end check is what rejects text
  // such as "1x".
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<std::string> FormatIndexed(std::string_view format, std::span<const std::string> args,
                                         std::string& error) {
  std::string out;
  out.reserve(format.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out.push_back('}');
        ++i;
        continue;
      }
      error = "unmatched '}' at offset " + std::to_string(i);
      return std::nullopt;
    }
    if (c != '{') {
      out.push_back(c);
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out.push_back('{');
      ++i;
      continue;
    }
    std::size_t close = format.find('}', i + 1);
    if (close == std::string_view::npos) {
      error = "unclosed '{' at offset " + std::to_string(i);
      return std::nullopt;
    }
    std::string_view item = format.substr(i + 1, close - i - 1);
    item = item.substr(0, item.find(':'));  // the arguments are text already
    std::string_view indexText = item.substr(0, item.find(','));
    long index = 0;
    long width = 0;
    // A comma makes the width mandatory: "{0,}" leaves an empty width, which ParseInt refuses,
    // while "{0}" keeps width 0.
    if (!ParseInt(indexText, index) || index < 0 ||
        (indexText.size() < item.size() && !ParseInt(item.substr(indexText.size() + 1), width))) {
      error = "malformed placeholder '{" + std::string(format.substr(i + 1, close - i - 1)) + "}'";
      return std::nullopt;
    }
    if (static_cast<std::size_t>(index) >= args.size()) {
      error = "placeholder {" + std::to_string(index) + "} has no argument (" + std::to_string(args.size()) +
              " given)";
      return std::nullopt;
    }
    const std::string& arg = args[static_cast<std::size_t>(index)];
    std::size_t pad = static_cast<std::size_t>(std::labs(width));
    // The comparison keeps the unsigned subtraction from wrapping. For "abc", width 8 gives 5
    // spaces before it, -8 gives 5 after it, and 2 gives none.
    pad = pad > arg.size() ? pad - arg.size() : 0;
    if (width > 0) out.append(pad, ' ');
    out += arg;
    if (width < 0) out.append(pad, ' ');
    i = close;
  }
  return out;
}

}  // namespace framework
