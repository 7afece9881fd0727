/*
 * Parses the web service's JSON replies and converts between bytes and Base64. Parsing leaves the
 * payload encoded; the caller decodes it when needed. Both Base64 directions share one alphabet,
 * which the decoder inverts at compile time.
 */
#include "game/webrequest/custom_send_message_data.h"

#include <array>

namespace Brackenly {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Unused entries are -1 because 0 is a real value, that of 'A'. '=' stays at -1 too, so padding
// needs its own test.
constexpr std::array<int, 256> DecodeTable() {
  std::array<int, 256> table{};
  for (int& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}

}  // namespace

PostCallbackMassage ParsePostCallbackMassage(std::string_view text) {
  rapidjson::Document doc;
  json_detail::Parse(doc, text);
  if (!doc.IsObject()) json_detail::ThrowType("$", "an object");
  // A default reply has code 0, which means success, so a missing code must be an error.
  if (!doc.HasMember("code")) throw JsonError("The reply has no member 'code'.");
  PostCallbackMassage reply;
  json_detail::Read(doc, reply, "$");
  return reply;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  static constexpr std::array<int, 256> kTable = DecodeTable();
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int values[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // Padding counts in the last two places of the final group; elsewhere '=' fails the table
      // lookup.
      if (c == '=' && last && k >= 2) {
        values[k] = 0;
        ++padding;
        continue;
      }
      if (padding > 0) return std::nullopt;  // a character after '='
      values[k] = kTable[static_cast<unsigned char>(c)];
      if (values[k] < 0) return std::nullopt;
    }
    // "TWE=" gives 19, 22, 4, 0, so triple is 0x4D6100; with one '=' two bytes are written, "Ma".
    const unsigned triple = (static_cast<unsigned>(values[0]) << 18) | (static_cast<unsigned>(values[1]) << 12) |
                            (static_cast<unsigned>(values[2]) << 6) | static_cast<unsigned>(values[3]);
    out.push_back(static_cast<char>((triple >> 16) & 0xFF));
    if (padding < 2) out.push_back(static_cast<char>((triple >> 8) & 0xFF));
    if (padding < 1) out.push_back(static_cast<char>(triple & 0xFF));
  }
  return out;
}

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // The final group may hold 1 or 2 bytes, which end in "==" or "=".
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    unsigned triple = static_cast<unsigned char>(bytes[i]) << 16;
    if (n > 1) triple |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (n > 2) triple |= static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[(triple >> 18) & 63]);
    out.push_back(kAlphabet[(triple >> 12) & 63]);
    out.push_back(n > 1 ? kAlphabet[(triple >> 6) & 63] : '=');
    out.push_back(n > 2 ? kAlphabet[triple & 63] : '=');
  }
  return out;
}

}  // namespace Brackenly
