/*
 * Parses an XML dictionary with pugixml and hands its entries to a visitor one at a time. The
 * whole document is parsed before the visitor is first called, so malformed XML is reported
 * without any entry delivered. After that the walk ends at the first problem, whether found here
 * or raised by the visitor, and entries already delivered are not taken back. LineIndex turns
 * pugixml's byte offsets into the line numbers used in the errors.
 */
#include "game/localization/xml_dictionary.h"

#include <algorithm>
#include <vector>

#include <pugixml.hpp>

namespace Brackenly {
namespace {

// Maps byte offsets of the parsed buffer to line numbers. Offsets are only
// those of the input when pugixml did not have to convert it (UTF-8).
class LineIndex {
 public:
  LineIndex(std::string_view data, bool known) : m_Known(known) {
    if (!known) return;
    for (std::size_t i = 0; i < data.size(); ++i) {
      if (data[i] == '\n') m_Breaks.push_back(i);
    }
  }
  int LineOf(std::ptrdiff_t offset) const {
    if (!m_Known || offset < 0) return 0;
    auto it = std::lower_bound(m_Breaks.begin(), m_Breaks.end(), static_cast<std::size_t>(offset));
    return static_cast<int>(it - m_Breaks.begin()) + 1;
  }
  int LineOf(const pugi::xml_node& node) const { return LineOf(node.offset_debug()); }

 private:
  bool m_Known;
  std::vector<std::size_t> m_Breaks;
};

XmlDictionaryError Error(int line, std::string message) { return {line, std::nullopt, std::move(message)}; }

}  // namespace

// Unknown parts drop out together with their separators: with neither line nor key, only the
// message is left.
std::string XmlDictionaryError::Describe() const {
  std::string text;
  if (line > 0) text = "line " + std::to_string(line);
  if (key) text += (text.empty() ? "" : ", ") + std::string("key '") + *key + "'";
  return text.empty() ? message : text + ": " + message;
}

std::optional<XmlDictionaryError> WalkXmlDictionary(std::string_view data, XmlDictionaryInput input,
                                                    XmlDictionaryVisitor& visitor) {
  pugi::xml_document document;
  pugi::xml_encoding encoding = input == XmlDictionaryInput::Utf8Text ? pugi::encoding_utf8 : pugi::encoding_auto;
  pugi::xml_parse_result result = document.load_buffer(data.data(), data.size(), pugi::parse_default, encoding);
  // Built before the result is checked, because the error for malformed XML needs a line as well.
  LineIndex lines(data, result.encoding == pugi::encoding_utf8);
  if (!result) {
    return Error(lines.LineOf(result.offset), std::string("malformed XML: ") + result.description());
  }

  pugi::xml_node root;
  // pugixml accepts several top-level elements, so the rule of a single document element is
  // enforced here. Comments and declarations beside it are passed over.
  for (pugi::xml_node node : document.children()) {
    if (node.type() != pugi::node_element) continue;
    if (root) return Error(lines.LineOf(node), "more than one document element");
    root = node;
  }
  if (!root) return Error(0, "no document element 'Dictionaries'");
  if (std::string_view(root.name()) != "Dictionaries") {
    return Error(lines.LineOf(root), "the document element is '" + std::string(root.name()) +
                                         "', expected 'Dictionaries'");
  }

  std::string why;
  for (pugi::xml_node dictionary : root.children()) {
    if (dictionary.type() != pugi::node_element || std::string_view(dictionary.name()) != "Dictionary") continue;
    int dictionaryLine = lines.LineOf(dictionary);
    pugi::xml_attribute language = dictionary.attribute("Language");
    if (!language) return Error(dictionaryLine, "Dictionary without a 'Language' attribute");
    // A refusal with an empty text means skip this Dictionary, one with a text means stop.
    // Clearing first keeps text left by an earlier call from turning a skip into an error.
    why.clear();
    if (!visitor.SelectDictionary(language.value(), dictionaryLine, why)) {
      if (!why.empty()) return Error(dictionaryLine, why);
      continue;
    }
    // Only the entries of selected dictionaries are checked, so a String without a Key in another
    // language goes unnoticed.
    for (pugi::xml_node entry : dictionary.children()) {
      if (entry.type() != pugi::node_element || std::string_view(entry.name()) != "String") continue;
      int line = lines.LineOf(entry);
      pugi::xml_attribute key = entry.attribute("Key");
      pugi::xml_attribute value = entry.attribute("Value");
      // This catches a missing attribute only; an empty Key or Value is passed on for the visitor
      // to judge.
      if (!key) return Error(line, "String without a 'Key' attribute");
      if (!value) return XmlDictionaryError{line, std::string(key.value()), "String without a 'Value' attribute"};
      why.clear();
      // The views point into the local document, so a visitor must copy whatever it keeps beyond
      // the walk.
      if (!visitor.AddString(language.value(), key.value(), value.value(), line, why)) {
        return XmlDictionaryError{line, std::string(key.value()), why};
      }
    }
  }
  return std::nullopt;
}

}  // namespace Brackenly
