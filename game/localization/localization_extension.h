// Lookups of dictionary texts by integer text id, with the game's escape
// rules and the player-name placeholder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/localization/localization_manager.h"

namespace Brackenly {

// Static extension operations; the first argument is the manager they extend.
class LocalizationExtension {
 public:
  // Sets the placeholder text that GetStringForintPlayerName replaces.
  static void SetPlayerNameKey(framework::LocalizationManager& localization, std::string_view name);
  // Sets the text the placeholder is replaced with.
  static void SetPlayerName(framework::LocalizationManager& localization, std::string_view name);

  // The text under the decimal `key`, each backslash-n turned into a line
  // feed, then each "Ω" into a double quote; "<NoKey>{key}" when missing.
  static std::string GetStringForint(const framework::LocalizationManager& localization, std::int32_t key);
  // As GetStringForint without the "Ω" rule; then, when the placeholder is
  // set, every occurrence of it replaced by the player name.
  static std::string GetStringForintPlayerName(const framework::LocalizationManager& localization,
                                               std::int32_t key);
  // GetStringForint(key_1) immediately followed by GetStringForint(key_2).
  static std::string GetStringForintTextFormat(const framework::LocalizationManager& localization,
                                               std::int32_t key_1, std::int32_t key_2);

  static const std::string& PlayerNameKey() { return m_PlayerNameKey; }
  static const std::string& PlayerName() { return m_PlayerName; }
  // Empties both process-wide strings (tests, and a new game session).
  static void Reset();

 private:
  static std::string m_PlayerNameKey;
  static std::string m_PlayerName;
};

// Replaces every occurrence of `from` (non-empty) in `text` by `to`, left to
// right, never rescanning replaced text.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

}  // namespace Brackenly
