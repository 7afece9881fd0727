/*
 * Looks up dictionary texts by integer id and rewrites them for display. An id becomes its decimal
 * text, the manager supplies the raw string, and ReplaceAll then applies one rule after another to
 * it. The placeholder and the player name are process-wide, so they apply to whichever manager is
 * passed in.
 */
#include "game/localization/localization_extension.h"

namespace Brackenly {

std::string LocalizationExtension::m_PlayerNameKey;
std::string LocalizationExtension::m_PlayerName;

namespace {

// Two characters, a backslash and an n, as they stand in the dictionary text; not a line feed.
constexpr std::string_view kEscapedLineBreak = "\\n";
constexpr std::string_view kOmega = "\xCE\xA9";  // U+03A9, stands for a double quote in texts

}  // namespace

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // An empty pattern would match at the same position again and again, and the loop below would
  // not end.
  if (from.empty()) return text;
  std::string out;
  std::size_t start = 0;
  // Copies the text between hits and appends the replacement. Replacing "X" by "XX" in "aXb" gives
  // "aXXb": the search resumes behind the hit in the source, so inserted text is not matched
  // again.
  for (std::size_t hit = text.find(from); hit != std::string::npos; hit = text.find(from, start)) {
    out.append(text, start, hit - start);
    out += to;
    start = hit + from.size();
  }
  // Any hit moves start past a non-empty pattern, so 0 means that nothing was found.
  if (start == 0) return text;
  out.append(text, start, std::string::npos);
  return out;
}

void LocalizationExtension::SetPlayerNameKey(framework::LocalizationManager&, std::string_view name) {
  m_PlayerNameKey = name;
}

void LocalizationExtension::SetPlayerName(framework::LocalizationManager&, std::string_view name) {
  m_PlayerName = name;
}

std::string LocalizationExtension::GetStringForint(const framework::LocalizationManager& localization,
                                                   std::int32_t key) {
  std::string text = ReplaceAll(localization.GetString(std::to_string(key)), kEscapedLineBreak, "\n");
  return ReplaceAll(std::move(text), kOmega, "\"");
}

std::string LocalizationExtension::GetStringForintPlayerName(const framework::LocalizationManager& localization,
                                                             std::int32_t key) {
  std::string text = ReplaceAll(localization.GetString(std::to_string(key)), kEscapedLineBreak, "\n");
  // The name goes in after the line-break rule, so a backslash-n inside a player name stays as
  // typed. An empty name removes the placeholder from the text.
  if (m_PlayerNameKey.empty()) return text;
  return ReplaceAll(std::move(text), m_PlayerNameKey, m_PlayerName);
}

std::string LocalizationExtension::GetStringForintTextFormat(const framework::LocalizationManager& localization,
                                                             std::int32_t key_1, std::int32_t key_2) {
  return GetStringForint(localization, key_1) + GetStringForint(localization, key_2);
}

void LocalizationExtension::Reset() {
  m_PlayerNameKey.clear();
  m_PlayerName.clear();
}

}  // namespace Brackenly
