/*
 * Keeps typed settings in a sorted map and moves them between memory and a JSON file. Load checks
 * the whole document envelope, then turns each JSON value into the matching variant type; getters
 * and setters work on the map alone, and Save writes the map back through Serialize. The two
 * halves share a flag: a Load that rejects the file sets it, and the next Save then moves that
 * file aside before writing. A value's type must survive the round trip, so floats are written in
 * a form that Load does not take for integers.
 */
#include "framework/setting/setting_store.h"

#include <fmt/format.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>
#include <limits>
#include <system_error>

#include "engine/core/atomic_file.h"
#include "engine/core/json_bounds.h"
#include "engine/core/log.h"
#include "framework/core/exception.h"
#include "framework/setting/setting_file.h"

namespace framework {
namespace {

constexpr const char* kFormatName = "BrackenlySettings";
constexpr int kFormatVersion = 1;
// Settings are a few hundred small values; anything far larger is damage.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

// Merges several lambdas into one callable, so std::visit picks the lambda by the type the variant
// holds. A new type in Value needs a lambda of its own in Serialize.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Shortest text that reads back as the same float, always with a decimal
// point or exponent so that Load tells it from an integer ("1.0", not "1").
std::string FloatText(float value) {
  // A float that formats as "3" becomes "3.0", while "0.25" and "1e+20" stay as they are. The
  // value must be finite, since "inf" would get the suffix too; SetFloat and the range check in
  // Load keep such values out.
  std::string text = fmt::format("{}", value);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

SettingStore::SettingStore(std::filesystem::path persistentDataPath)
    : m_FilePath(std::move(persistentDataPath) / kFileName) {}

bool SettingStore::Load() {
  m_Values.clear();
  m_KeepCorruptFile = false;
  std::error_code ec;
  // Only a definite "does not exist" counts as a first run. If the check itself fails, the code
  // goes on to the read, which reports the problem.
  if (!std::filesystem::exists(m_FilePath, ec) && !ec) return true;  // first run

  // Shared exit for every rejected file. It clears the map because the loop below may already have
  // stored some settings, so a half-read file never leaves a partial set behind.
  auto corrupt = [&](const std::string& reason) {
    m_Values.clear();
    m_KeepCorruptFile = true;
    engine::LogError(
        "Failed to load settings file '{}': {}. Starting with empty settings; the file is kept until the next save.",
        m_FilePath.string(), reason);
    return false;
  };

  std::string text;
  std::string error;
  if (!ReadWholeFile(m_FilePath, text, error, kMaxFileBytes)) return corrupt(error);

  rapidjson::Document document;
  std::size_t errorOffset = 0;
  if (!engine::ParseJsonBounded(document, text, error, errorOffset)) {
    return corrupt("invalid JSON at offset " + std::to_string(errorOffset) + ": " + error);
  }
  if (!document.IsObject()) return corrupt("the top level is not an object");
  auto format = document.FindMember("Format");
  // The type test comes before GetString, which is only valid on a string value. Converting the
  // constant to std::string makes this compare text rather than pointers.
  if (format == document.MemberEnd() || !format->value.IsString() ||
      format->value.GetString() != std::string(kFormatName)) {
    return corrupt(std::string("\"Format\" is not \"") + kFormatName + "\"");
  }
  auto version = document.FindMember("Version");
  if (version == document.MemberEnd() || !version->value.IsInt() || version->value.GetInt() != kFormatVersion) {
    return corrupt("unsupported \"Version\"; expected " + std::to_string(kFormatVersion));
  }
  auto settings = document.FindMember("Settings");
  if (settings == document.MemberEnd() || !settings->value.IsObject()) return corrupt("\"Settings\" is not an object");

  // One bad setting rejects the whole file. When a key occurs twice, the later value replaces the
  // earlier one.
  for (const auto& member : settings->value.GetObject()) {
    // The explicit length keeps keys that contain a NUL character whole.
    const std::string key(member.name.GetString(), member.name.GetStringLength());
    const rapidjson::Value& value = member.value;
    if (key.empty()) return corrupt("a setting has an empty key");
    if (value.IsBool()) {
      m_Values[key] = value.GetBool();
    } else if (value.IsInt()) {
      m_Values[key] = static_cast<std::int32_t>(value.GetInt());
    } else if (value.IsDouble()) {
      const double number = value.GetDouble();
      // Tested before the narrowing cast, which is undefined for a value beyond the float range:
      // 1e39 is rejected. The negated form also rejects NaN, for which every comparison is false.
      if (!(std::fabs(number) <= std::numeric_limits<float>::max())) {
        return corrupt("setting '" + key + "' is out of the float range");
      }
      m_Values[key] = static_cast<float>(number);
    } else if (value.IsString()) {
      m_Values[key] = std::string(value.GetString(), value.GetStringLength());
    } else {
      return corrupt("setting '" + key + "' is not a boolean, 32-bit integer, float or string");
    }
  }
  return true;
}

// Builds the full text in memory, so Save has the complete content before it replaces the file.
// The three top-level names and the version must match what Load checks.
std::string SettingStore::Serialize() const {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("Format");
  writer.String(kFormatName);
  writer.Key("Version");
  writer.Int(kFormatVersion);
  writer.Key("Settings");
  writer.StartObject();
  for (const auto& [key, value] : m_Values) {
    writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
    std::visit(Overloaded{
                   [&](bool v) { writer.Bool(v); },
                   [&](std::int32_t v) { writer.Int(v); },
                   [&](float v) {
                     // Written as raw text because the writer's own Double would widen the float
                     // first, turning 0.1 into 0.10000000149011612.
                     const std::string number = FloatText(v);
                     writer.RawValue(number.data(), number.size(), rapidjson::kNumberType);
                   },
                   [&](const std::string& v) { writer.String(v.data(), static_cast<rapidjson::SizeType>(v.size())); },
               },
               value);
  }
  writer.EndObject();
  writer.EndObject();
  std::string text(buffer.GetString(), buffer.GetSize());
  text.push_back('\n');
  return text;
}

bool SettingStore::Save() {
  // A failed save is not retried every frame: the next change asks again.
  m_SaveRequested = false;
  std::error_code ec;
  const std::filesystem::path folder = m_FilePath.parent_path();
  // An empty parent means a bare file name in the current directory, so there is no folder to
  // create.
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      engine::LogError("Failed to save settings file '{}': can not create folder '{}': {}.", m_FilePath.string(),
                       folder.string(), ec.message());
      return false;
    }
  }
  if (m_KeepCorruptFile) {
    // The unreadable file may still matter to someone: keep it beside the new
    // one. A rename (unlike a copy) never writes through a link planted at
    // the destination, and costs nothing for a huge file.
    std::filesystem::path copy = m_FilePath.string() + ".corrupt";
    std::filesystem::rename(m_FilePath, copy, ec);
    // A failed rename is only a warning: the save goes on, since current settings matter more than
    // the copy.
    if (ec) {
      engine::LogWarning("Can not keep a copy of the corrupt settings file '{}' as '{}': {}.", m_FilePath.string(),
                         copy.string(), ec.message());
    }
  }
  std::string error;
  if (!engine::ReplaceFileAtomically(m_FilePath, Serialize(), error)) {
    engine::LogError("Failed to save settings file '{}': {}.", m_FilePath.string(), error);
    return false;
  }
  m_KeepCorruptFile = false;
  return true;
}

std::vector<std::string> SettingStore::GetAllSettingNames() const {
  std::vector<std::string> names;
  names.reserve(m_Values.size());
  for (const auto& [key, value] : m_Values) names.push_back(key);
  return names;
}

bool SettingStore::RemoveSetting(const std::string& key) { return m_Values.erase(key) != 0; }

bool SettingStore::GetBool(const std::string& key, bool defaultValue) const {
  auto it = m_Values.find(key);
  if (it == m_Values.end()) return defaultValue;
  // get_if gives null when the key holds another type, so a stored integer 1 does not read as
  // true; the caller gets its default.
  const bool* value = std::get_if<bool>(&it->second);
  return value ? *value : defaultValue;
}

std::int32_t SettingStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
  auto it = m_Values.find(key);
  if (it == m_Values.end()) return defaultValue;
  const std::int32_t* value = std::get_if<std::int32_t>(&it->second);
  return value ? *value : defaultValue;
}

float SettingStore::GetFloat(const std::string& key, float defaultValue) const {
  auto it = m_Values.find(key);
  if (it == m_Values.end()) return defaultValue;
  if (const float* value = std::get_if<float>(&it->second)) return *value;
  // Lets a file edited by hand say 1 where a float is meant. Integers beyond 2^24 may round:
  // 16777217 reads as 16777216.
  if (const std::int32_t* value = std::get_if<std::int32_t>(&it->second)) return static_cast<float>(*value);
  return defaultValue;
}

std::string SettingStore::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = m_Values.find(key);
  if (it == m_Values.end()) return defaultValue;
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : defaultValue;
}

void SettingStore::SetBool(const std::string& key, bool value) { Set(key, value); }
void SettingStore::SetInt(const std::string& key, std::int32_t value) { Set(key, value); }
void SettingStore::SetString(const std::string& key, std::string value) { Set(key, std::move(value)); }

void SettingStore::SetFloat(const std::string& key, float value) {
  // JSON has no notation for infinity or NaN, so such a value is stopped here, before it reaches
  // the map and the file.
  if (!std::isfinite(value)) {
    throw FrameworkException("Setting '" + key + "' value " + std::to_string(value) +
                             " is invalid; expected a finite number.");
  }
  Set(key, value);
}

// Common path of all setters, so the empty-key rule, which Load applies too, holds for each type.
// It changes memory only; the caller must still call RequestSave or Save to keep the change.
void SettingStore::Set(const std::string& key, Value value) {
  if (key.empty()) throw FrameworkException("Setting name is invalid.");
  m_Values[key] = std::move(value);
}

}  // namespace framework
