/*
 * Copies the format in one pass, swapping each valid "{N}" for its argument; inserted text isn't
 * scanned again.
 */
#include "framework/core/text_format.h"

#include <vector>

namespace framework {

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args) {
  std::vector<std::string_view> argv(args);
  std::string out;
  out.reserve(format.size() + 32);
  std::size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    if (c == '{') {
      std::size_t j = i + 1;
      std::size_t index = 0;
      bool digits = false;
      // The cap allows seven digits, so the index can't overflow.
      while (j < format.size() && format[j] >= '0' && format[j] <= '9' && j - i < 8) {
        index = index * 10 + static_cast<std::size_t>(format[j] - '0');
        digits = true;
        ++j;
      }
      if (digits && j < format.size() && format[j] == '}' && index < argv.size()) {
        out.append(argv[index]);
        i = j + 1;
        continue;
      }
    }
    // Only the brace is copied, so "{{0}" gives "{" followed by argument 0.
    out.push_back(c);
    ++i;
  }
  return out;
}

}  // namespace framework
