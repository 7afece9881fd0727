/*
 * Converts between dictionary entries and the binary record stream, and renders entries as XML. A
 * record is a length followed by a body, so the decoder reads each body through its own reader and
 * cannot run into the next record. DecodeRecords also checks that keys are unique and that values
 * are text XML can hold. ToXml makes no such checks and relies on its entries having passed them.
 */
#include "apps/brk-dict/record_file.h"

#include <set>
#include <sstream>

#include <pugixml.hpp>

#include "framework/core/binary_reader.h"

namespace brkdict {
namespace {

// Well-formed UTF-8 without overlong forms or surrogates.
bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the number of continuation bytes. The value 4 marks a byte that cannot
    // start a character, such as a stray continuation byte or 0xFF.
    std::size_t extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : 4;
    if (extra == 4 || extra > text.size() - i - 1) return false;
    // The mask keeps the lead byte's payload bits. For E2 82 AC, extra is 2 and the mask 0x0F,
    // giving 2, then 0x82, then 0x20AC.
    std::uint32_t cp = extra == 0 ? b : b & (0x3Fu >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(text[i + k]);
      if ((c >> 6) != 0x2) return false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    // The smallest code point that needs each length, indexed by `extra`. C0 80 decodes to 0,
    // which is below 0x80, so it is rejected as overlong.
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// XML 1.0 cannot hold control characters other than tab, line feed and
// carriage return, not even escaped.
bool HasXmlForbiddenControl(std::string_view text) {
  for (char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
    // characters without this cast.
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return true;
  }
  return false;
}

}  // namespace

std::string EncodeRecords(const std::vector<DictEntry>& entries) {
  framework::BinaryWriter out;
  for (const DictEntry& entry : entries) {
    // The body is built apart because its length has to be written first. Key 1 with value "Hi"
    // gives the body 01 02 48 69 and the record 04 01 02 48 69.
    framework::BinaryWriter body;
    body.Write7BitEncodedInt(entry.key);
    body.WriteString(entry.value);
    out.Write7BitEncodedInt(static_cast<std::int32_t>(body.Buffer().size()));
    out.WriteBytes(body.Buffer());
  }
  return out.Buffer();
}

std::vector<DictEntry> DecodeRecords(const std::string& bytes, const std::string& name) {
  std::vector<DictEntry> entries;
  std::set<std::int32_t> seen;
  framework::BinaryReader reader(bytes);
  for (int index = 0; !reader.AtEnd(); ++index) {
    // Taken before the length is read, so errors point to the start of the record.
    std::size_t offset = reader.Position();
    auto fail = [&](const std::string& why) {
      return DictError(name + ": record " + std::to_string(index) + " (offset " + std::to_string(offset) + "): " + why);
    };
    try {
      std::int32_t length = reader.Read7BitEncodedInt();
      // The sign is tested before the cast, so the comparison with the remaining bytes only sees a
      // real size.
      if (length < 0 || static_cast<std::size_t>(length) > reader.Remaining()) {
        throw fail("record length " + std::to_string(length) + " does not fit the " +
                   std::to_string(reader.Remaining()) + " bytes left");
      }
      // The outer reader moves past the whole body here, which is why surplus bytes after the
      // value do not disturb the next record.
      framework::BinaryReader body(reader.ReadBytes(static_cast<std::size_t>(length)));
      DictEntry entry{body.Read7BitEncodedInt(), {}, 0};
      entry.value = body.ReadString();
      if (!seen.insert(entry.key).second) throw fail("duplicate key " + std::to_string(entry.key));
      if (!IsValidUtf8(entry.value)) throw fail("value of key " + std::to_string(entry.key) + " is not valid UTF-8");
      if (HasXmlForbiddenControl(entry.value)) {
        throw fail("value of key " + std::to_string(entry.key) + " holds a control character XML cannot hold");
      }
      entries.push_back(std::move(entry));
    } catch (const framework::FrameworkException& e) {
      throw fail(e.what());
    }
  }
  return entries;
}

std::string ToXml(framework::Language language, const std::vector<DictEntry>& entries) {
  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node dictionary = document.append_child("Dictionaries").append_child("Dictionary");
  dictionary.append_attribute("Language") = std::string(framework::LanguageName(language)).c_str();
  for (const DictEntry& entry : entries) {
    pugi::xml_node string = dictionary.append_child("String");
    string.append_attribute("Key") = std::to_string(entry.key).c_str();
    // Passing c_str() would cut a value at a zero byte; DecodeRecords refuses such values as
    // control characters.
    string.append_attribute("Value") = entry.value.c_str();
  }
  std::ostringstream out;
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

}  // namespace brkdict
