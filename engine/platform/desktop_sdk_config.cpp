/*
 * Turns JSON text into a DesktopSdkConfig and answers lookups on the result. The kChoices table
 * drives both halves: the parser takes its section names and legal outcomes from it, and Outcome()
 * takes its defaults from it. Text passes through ParseJsonBounded, then Root() walks the top
 * level and hands each section to Section(). A wrong key or value throws at once, and the config
 * under construction is a local, so a caller gets a complete config or an exception.
 */
#include "engine/platform/desktop_sdk_config.h"

#include <array>
#include <charconv>
#include <fstream>
#include <span>
#include <sstream>
#include <vector>

#include <fmt/format.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/core/json_bounds.h"

#include "engine/platform/activity_bridge.h"

namespace engine {
namespace {

struct OutcomeName {
  std::string_view name;
  SdkOutcome outcome;
};

constexpr std::array<OutcomeName, 5> kOutcomeNames = {{{"success", SdkOutcome::Success},
                                                        {"fail", SdkOutcome::Fail},
                                                        {"cancel", SdkOutcome::Cancel},
                                                        {"complete", SdkOutcome::Complete},
                                                        {"skip", SdkOutcome::Skip}}};

// A choice key, the outcomes it allows (first one is the default).
struct ChoiceRule {
  std::string_view section;
  std::string_view key;
  std::array<SdkOutcome, 3> allowed;
  // Slots of `allowed` in use. A row with two outcomes leaves the third slot zeroed, which equals
  // Success, so loops must stop at this count and not at the array's size.
  std::size_t allowedCount;
};

constexpr SdkOutcome kS = SdkOutcome::Success, kF = SdkOutcome::Fail, kC = SdkOutcome::Cancel;

// A row makes its key legal in config files and sets its default, and a section exists only
// because a row names it. Keep the array size equal to the number of rows: a larger size would add
// zeroed rows whose empty section name matches an empty key.
constexpr std::array<ChoiceRule, 11> kChoices = {{
    {"init", "result", {kS, kF}, 2},
    {"login", "result", {kS, kF, kC}, 3},
    {"bind", "result", {kS, kF, kC}, 3},
    {"switchAccount", "result", {kS, kF, kC}, 3},
    {"pay", "result", {kS, kF, kC}, 3},
    {"ad", "load", {kS, kF}, 2},
    {"ad", "result", {SdkOutcome::Complete, SdkOutcome::Skip, kF}, 3},
    {"banner", "load", {kS, kF}, 2},
    {"interstitial", "load", {kS, kF}, 2},
    {"interstitial", "show", {kS, kF}, 2},
    {"cloud", "load", {kS, kF}, 2},
}};

// Sections whose "account" text can be configured.
constexpr std::array<std::string_view, 3> kAccountSections = {"login", "bind", "switchAccount"};

// A new enumerator needs a row in kOutcomeNames; otherwise "?" would become the spelling that
// Choice() accepts and prints for it.
std::string_view NameOf(SdkOutcome outcome) {
  for (const auto& entry : kOutcomeNames) {
    if (entry.outcome == outcome) return entry.name;
  }
  return "?";
}

// Null means "not an outcome key", which lets Section() go on to try the text keys. The pointer
// refers to the constant table and stays valid.
const ChoiceRule* FindChoice(std::string_view section, std::string_view key) {
  for (const auto& rule : kChoices) {
    if (rule.section == section && rule.key == key) return &rule;
  }
  return nullptr;
}

bool IsSection(std::string_view name) {
  for (const auto& rule : kChoices) {
    if (rule.section == name) return true;
  }
  return false;
}

bool HasAccount(std::string_view section) {
  for (auto name : kAccountSections) {
    if (name == section) return true;
  }
  return false;
}

class Parser {
 public:
  explicit Parser(std::string_view source) : m_Source(source) {}

  // Being noreturn lets Choice() end in a call to it without returning a value.
  [[noreturn]] void Fail(std::string_view pointer, std::string_view what) const {
    throw PlatformException(fmt::format("Invalid desktop SDK config '{}' at {}: {}", m_Source, pointer, what));
  }

  std::string String(const rapidjson::Value& value, std::string_view pointer) const {
    if (!value.IsString()) Fail(pointer, "expected a string");
    return std::string(value.GetString(), value.GetStringLength());
  }

  // The whole key must be a number: from_chars refuses a leading space or plus sign, the end check
  // refuses "1x", and a value beyond 32 bits sets the error. Negative numbers pass. "1" and "01"
  // give the same login type, so the later entry wins.
  std::int32_t LoginType(std::string_view key, std::string_view pointer) const {
    std::int32_t number = 0;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    if (key.empty() || error != std::errc() || end != key.data() + key.size()) {
      Fail(pointer, "expected a login type number (32-bit integer) as key");
    }
    return number;
  }

  // Stores values under the dotted form that Outcome() and Text() look up: "result" inside "login"
  // becomes "login.result". If a key is repeated in the file, the last one wins.
  void Section(const rapidjson::Value& object, std::string_view section, DesktopSdkConfig& config) const {
    std::string base = fmt::format("/{}", section);
    if (!object.IsObject()) Fail(base, "expected an object");
    for (const auto& member : object.GetObject()) {
      std::string_view key(member.name.GetString(), member.name.GetStringLength());
      std::string pointer = fmt::format("{}/{}", base, key);
      std::string dotted = fmt::format("{}.{}", section, key);
      if (const ChoiceRule* rule = FindChoice(section, key)) {
        config.outcomes[dotted] = Choice(*rule, member.value, pointer);
      } else if (key == "message" || (key == "account" && HasAccount(section))) {
        config.texts[dotted] = String(member.value, pointer);
      } else {
        Fail(pointer, "unknown key");
      }
    }
  }

  // Matches the exact lower-case name, and only among the outcomes of this rule: "skip" is fine
  // for ad.result but an error for login.result.
  SdkOutcome Choice(const ChoiceRule& rule, const rapidjson::Value& value, std::string_view pointer) const {
    std::string allowed;
    for (std::size_t i = 0; i < rule.allowedCount; ++i) {
      allowed += fmt::format("{}\"{}\"", i == 0 ? "" : ", ", NameOf(rule.allowed[i]));
    }
    if (value.IsString()) {
      std::string_view text(value.GetString(), value.GetStringLength());
      for (std::size_t i = 0; i < rule.allowedCount; ++i) {
        if (NameOf(rule.allowed[i]) == text) return rule.allowed[i];
      }
      Fail(pointer, fmt::format("expected one of {}; got \"{}\"", allowed, text));
    }
    Fail(pointer, fmt::format("expected one of {}", allowed));
  }

  void Root(const rapidjson::Value& root, DesktopSdkConfig& config) const {
    if (!root.IsObject()) Fail("/", "expected an object");
    for (const auto& member : root.GetObject()) {
      std::string_view key(member.name.GetString(), member.name.GetStringLength());
      std::string pointer = fmt::format("/{}", key);
      const rapidjson::Value& value = member.value;
      if (IsSection(key)) {
        Section(value, key, config);
      } else if (key == "countryCode") {
        config.countryCode = String(value, pointer);
      } else if (key == "googlePlayLoginType") {
        // IsInt() also refuses 1.0 and numbers outside the 32-bit range, so GetInt() is valid
        // below.
        if (!value.IsInt()) Fail(pointer, "expected a login type number (32-bit integer)");
        config.googlePlayLoginType = value.GetInt();
      } else if (key == "bindStatus" || key == "bindAccounts") {
        if (!value.IsObject()) Fail(pointer, "expected an object keyed by login type");
        for (const auto& entry : value.GetObject()) {
          std::string_view type(entry.name.GetString(), entry.name.GetStringLength());
          std::string entryPointer = fmt::format("{}/{}", pointer, type);
          std::int32_t loginType = LoginType(type, entryPointer);
          if (key == "bindStatus") {
            if (!entry.value.IsBool()) Fail(entryPointer, "expected true or false");
            config.bindStatus[loginType] = entry.value.GetBool();
          } else {
            config.bindAccounts[loginType] = String(entry.value, entryPointer);
          }
        }
      } else {
        Fail(pointer, "unknown key");
      }
    }
  }

 private:
  // A view, so the source name must outlive the parser; ParseDesktopSdkConfig uses the parser
  // within one statement.
  std::string_view m_Source;
};

// 1-based line and column of a byte offset, for syntax errors.
std::pair<std::size_t, std::size_t> LineColumn(std::string_view text, std::size_t offset) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

}  // namespace

// The default is the first allowed outcome of the matching row, so an unset "ad.result" gives
// Complete and an unset "login.result" gives Success. A key without a row throws, which exposes a
// misspelt key in the calling code.
SdkOutcome DesktopSdkConfig::Outcome(std::string_view key) const {
  if (auto it = outcomes.find(key); it != outcomes.end()) return it->second;
  for (const auto& rule : kChoices) {
    if (fmt::format("{}.{}", rule.section, rule.key) == key) return rule.allowed[0];
  }
  throw PlatformException(fmt::format("Unknown desktop SDK outcome key '{}'", key));
}

std::string DesktopSdkConfig::Text(std::string_view key, std::string_view fallback) const {
  if (auto it = texts.find(key); it != texts.end()) return it->second;
  return std::string(fallback);
}

DesktopSdkConfig ParseDesktopSdkConfig(std::string_view text, std::string_view sourceName) {
  rapidjson::Document document;
  std::string error;
  std::size_t offset = 0;
  if (!ParseJsonBounded<rapidjson::kParseCommentsFlag>(document, text, error, offset)) {
    auto [line, column] = LineColumn(text, offset);
    throw PlatformException(fmt::format("Invalid desktop SDK config '{}' at line {}, column {}: {}", sourceName, line,
                                        column, error));
  }
  DesktopSdkConfig config;
  Parser(sourceName).Root(document, config);
  return config;
}

DesktopSdkConfig LoadDesktopSdkConfigFile(const std::filesystem::path& path) {
  // Binary mode keeps line endings untranslated, so the parser's byte offsets match the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PlatformException(fmt::format("Failed to read desktop SDK config '{}': cannot open the file", path.string()));
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw PlatformException(fmt::format("Failed to read desktop SDK config '{}': read error", path.string()));
  return ParseDesktopSdkConfig(buffer.str(), path.string());
}

}  // namespace engine
