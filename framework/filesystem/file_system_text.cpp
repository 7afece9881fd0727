/*
 * Makes a record name fit for one line of a message by escaping its control bytes.
 */
#include "framework/filesystem/file_system_text.h"

#include <fmt/format.h>

namespace framework {

std::string PrintableRecordName(std::string_view name) {
  std::string printable;
  printable.reserve(name.size());
  for (const char c : name) {
    // Unsigned, so UTF-8 bytes from 0x80 up pass through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      printable += fmt::format("\\x{:02X}", byte);
    } else {
      printable += c;
    }
  }
  return printable;
}

}  // namespace framework
