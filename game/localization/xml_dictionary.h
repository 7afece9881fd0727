// Walks the XML dictionary format (Dictionaries > Dictionary[Language] >
// String[Key, Value]) in document order. Shared by both dictionary readers
// and by the brk-dict tool, so every consumer agrees on what is malformed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Brackenly {

// How the input bytes are decoded.
enum class XmlDictionaryInput {
  Utf8Text,        // already text: UTF-8, an optional byte-order mark
  DetectEncoding,  // raw file bytes: byte-order mark or declaration decide
};

// The first problem found: where it is and, when known, which key.
struct XmlDictionaryError {
  int line = 0;  // 1-based; 0 when the input was not UTF-8 and lines are unknown
  std::optional<std::string> key;
  std::string message;

  // "line 12, key '1001': <message>" (parts that are unknown are left out).
  std::string Describe() const;
};

// Decides which Dictionary elements are read and receives their entries.
class XmlDictionaryVisitor {
 public:
  virtual ~XmlDictionaryVisitor() = default;
  // Whether the Dictionary whose Language attribute is `language` is read.
  // May refuse the dictionary as a whole by setting `error` (then it stops).
  virtual bool SelectDictionary(std::string_view language, int line, std::string& error) = 0;
  // One String of a selected Dictionary, in document order. Returns false
  // with `error` set to stop the walk at this entry.
  virtual bool AddString(std::string_view language, std::string_view key, std::string_view value, int line,
                         std::string& error) = 0;
};

// Parses `data` as one XML document and feeds its selected entries to
// `visitor`. Returns nullopt when the document is well formed and the
// visitor took every entry; otherwise the first problem. Elements of other
// names, comments and processing instructions are skipped. Never throws for
// bad input.
std::optional<XmlDictionaryError> WalkXmlDictionary(std::string_view data, XmlDictionaryInput input,
                                                    XmlDictionaryVisitor& visitor);

}  // namespace Brackenly
