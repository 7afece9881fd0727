// The config manager: read-only typed values by name, parsed from config text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

// Main-thread only. Each value keeps its text and every typed reading of it
// that is valid, decided once when the value is added. The text format
// ("name<TAB>value" lines, '#' comments) is in docs/framework.md.
class ConfigManager {
 public:
  // Adds every value of `text`. All or nothing: on the first bad line nothing
  // is added, false is returned and `errorMessage` (when given) names the
  // line ("Config line 3: ..."). A name already present is a bad line too.
  bool ParseData(std::string_view text, std::string* errorMessage = nullptr);

  bool HasConfig(const std::string& name) const { return m_Configs.count(name) != 0; }
  // Adds one value from its text; false when the name is already present.
  // Throws FrameworkException for an empty name or one with whitespace or
  // control characters.
  bool AddConfig(const std::string& name, std::string_view value);
  // False when there was no such name.
  bool RemoveConfig(const std::string& name);
  void RemoveAllConfigs() { m_Configs.clear(); }
  int Count() const { return static_cast<int>(m_Configs.size()); }
  // Every name, sorted.
  std::vector<std::string> GetAllConfigNames() const;

  // Typed reads: the default when the name is missing or its text is not of
  // that type. Booleans are "true"/"false" (any case) or "1"/"0"; integers
  // are decimal 32-bit; floats are finite decimal numbers (integers too).
  bool GetBool(const std::string& name, bool defaultValue = false) const;
  std::int32_t GetInt(const std::string& name, std::int32_t defaultValue = 0) const;
  float GetFloat(const std::string& name, float defaultValue = 0.0F) const;
  // The value's text exactly as given.
  std::string GetString(const std::string& name, const std::string& defaultValue = std::string()) const;

 private:
  struct ConfigData {
    std::string text;
    std::optional<bool> boolValue;
    std::optional<std::int32_t> intValue;
    std::optional<float> floatValue;
  };
  static ConfigData Convert(std::string_view text);
  const ConfigData* Find(const std::string& name) const;

  std::map<std::string, ConfigData> m_Configs;
};

// Why `name` can not name a config value, or empty when it can.
std::string ConfigNameProblem(std::string_view name);

}  // namespace framework
