// The key/value record format of binary dictionaries, for brk-dict.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "apps/brk-dict/dictionary_source.h"

namespace brkdict {

// Encodes `entries` as records: 7-bit body length, 7-bit key, 7-bit value
// length and the value's bytes.
std::string EncodeRecords(const std::vector<DictEntry>& entries);

// Decodes a record file strictly (surplus bytes in a record are skipped as
// the game does). Throws DictError naming `name`, the record index and its
// offset for truncated or malformed records, duplicate keys, and values
// that are not valid UTF-8.
std::vector<DictEntry> DecodeRecords(const std::string& bytes, const std::string& name);

// The dictionary as an XML document with one Dictionary element.
std::string ToXml(framework::Language language, const std::vector<DictEntry>& entries);

}  // namespace brkdict
