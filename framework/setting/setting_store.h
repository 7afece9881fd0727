// The persistent settings store: typed values by key, kept in one JSON file
// under the persistent data path and replaced atomically on Save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace framework {

class SettingStore {
 public:
  // File name inside the persistent data path.
  static constexpr const char* kFileName = "Settings.json";

  // Nothing is read until Load().
  explicit SettingStore(std::filesystem::path persistentDataPath);

  // "<persistent>/Settings.json".
  const std::filesystem::path& FilePath() const { return m_FilePath; }

  // Replaces the values in memory by the file's. A missing file gives an
  // empty store (true). An unreadable or corrupt file is logged with its path,
  // leaves the store empty and is left untouched until the next Save, which
  // first keeps a copy of it as "Settings.json.corrupt" (false).
  bool Load();

  // Writes every value to the file: a temp file in the same folder, flushed
  // to disk, then renamed over the old one, so the file on disk is always the
  // old or the new one in full. Creates the folder when needed. Failures are
  // logged with the path and return false; the old file stays as it was.
  bool Save();
  // Asks for a Save later (the settings component does it at the end of the
  // frame), so many changes in one frame cost one write of the file.
  void RequestSave() { m_SaveRequested = true; }
  bool SaveRequested() const { return m_SaveRequested; }
  // Saves when a save was requested since the last one; true when nothing
  // was due or the save succeeded.
  bool SaveIfRequested() { return !m_SaveRequested || Save(); }

  int Count() const { return static_cast<int>(m_Values.size()); }
  // Every key, in sorted order.
  std::vector<std::string> GetAllSettingNames() const;
  bool HasSetting(const std::string& key) const { return m_Values.count(key) != 0; }
  // False when there was no such key.
  bool RemoveSetting(const std::string& key);
  void RemoveAllSettings() { m_Values.clear(); }

  // Getters return the stored value when the key holds that type (GetFloat
  // also accepts an integer value), else the default.
  bool GetBool(const std::string& key, bool defaultValue = false) const;
  std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0.0F) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = std::string()) const;

  // Setters replace the key's value and type. An empty key, or a float that
  // is not finite, throws FrameworkException.
  void SetBool(const std::string& key, bool value);
  void SetInt(const std::string& key, std::int32_t value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, std::string value);

 private:
  using Value = std::variant<bool, std::int32_t, float, std::string>;
  void Set(const std::string& key, Value value);
  std::string Serialize() const;

  std::filesystem::path m_FilePath;
  std::map<std::string, Value> m_Values;  // sorted: the file's order is stable
  bool m_KeepCorruptFile = false;         // the last Load met a corrupt file
  bool m_SaveRequested = false;
};

}  // namespace framework
