// The framework's localization manager: one flat key/value map of texts for
// the current language, filled by the configured LocalizationReader from
// text given directly or from dictionary assets read asynchronously.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/core/language.h"
#include "framework/localization/localization_reader.h"

namespace framework {

class EventPool;
class ResourceManager;

class LocalizationManager {
 public:
  LocalizationManager();
  virtual ~LocalizationManager();
  LocalizationManager(const LocalizationManager&) = delete;
  LocalizationManager& operator=(const LocalizationManager&) = delete;

  // Current language; its name selects dictionaries. Starts as Unspecified.
  Language GetLanguage() const { return m_Language; }
  // Changes the current language; the map is left as it is.
  void SetLanguage(Language language) { m_Language = language; }

  // Adds `value` under `key`. Returns false, changing nothing, when the key
  // is already present. Throws FrameworkException("Key is invalid.") for an
  // empty key.
  bool AddRawString(std::string_view key, std::string_view value);

  // The value stored under `key`, or "<NoKey>" followed by the key.
  std::string GetString(std::string_view key) const;

  // GetString(key) with "{n}" replaced by args[n] ("{n,width}" pads, a
  // ":format" part is ignored since the arguments are already text, "{{" and
  // "}}" are literal braces). A malformed placeholder or an index without an
  // argument is logged with the key and the text is returned unformatted.
  std::string GetString(std::string_view key, std::span<const std::string> args) const;

  // The stored value, or nullptr; valid until the entry is removed.
  const std::string* GetRawString(std::string_view key) const;

  bool HasRawString(std::string_view key) const;
  // Removes one entry; false when there was none.
  bool RemoveRawString(std::string_view key);
  // Empties the map (used when the language or story changes).
  void RemoveAllRawStrings();
  std::size_t Count() const { return m_Strings.size(); }

  // Makes `reader` the one ParseData uses (nullptr unsets it).
  void SetLocalizationReader(std::unique_ptr<LocalizationReader> reader);
  LocalizationReader* GetLocalizationReader() const { return m_Reader.get(); }

  // Parses dictionary text with the configured reader. Returns true when the
  // whole dictionary was added; entries before a failing one stay. Throws
  // FrameworkException when no reader is set.
  bool ParseData(std::string_view dictionaryString, const std::any& userData = {});
  // Byte form over all of `dictionaryBytes`.
  bool ParseData(std::span<const std::uint8_t> dictionaryBytes, const std::any& userData = {});
  // Byte form over `length` bytes from `startIndex`.
  bool ParseData(std::span<const std::uint8_t> dictionaryBytes, int startIndex, int length,
                 const std::any& userData = {});
  // Parses a loaded asset by its name's ".bytes" rule (byte form, else text).
  // This is the step the asynchronous asset read ends with.
  bool ParseAsset(std::string_view dictionaryAssetName, std::span<const std::uint8_t> contents,
                  const std::any& userData = {});

  // The load-dictionary failure message for `dictionaryAssetName`.
  static std::string LoadDataFailureMessage(std::string_view dictionaryAssetName);

  // Queues the load of `dictionaryAssetName` through the resource manager
  // (higher priority first) and parses it with ParseAsset once it arrives,
  // so the ".bytes" rule picks the byte or text form. Ends in exactly one
  // LoadDictionarySuccessEventArgs or LoadDictionaryFailureEventArgs
  // carrying the asset name and `userData`, fired on the event pool (logged
  // when there is none). A parse failure's message is
  // LoadDataFailureMessage(name); a load failure names the asset and the
  // resource manager's status and reason. Throws FrameworkException for an
  // empty name, without a reader or without a resource manager.
  void ReadData(const std::string& dictionaryAssetName, int priority = 0, std::any userData = {});
  // Hot reload: reads a dictionary again that ReadData added to the map
  // since it was last emptied. Its entries replace the stored ones only when
  // the whole asset parses; then the usual success event fires with the
  // first read's user data. A failure is logged and the entries stay (no
  // event). False when the dictionary was not read, or nothing can read it.
  bool ReloadData(const std::string& dictionaryAssetName);
  // True when ReadData added this dictionary since the map was last emptied.
  bool HasReadDictionary(const std::string& dictionaryAssetName) const;

  // Reads queued and not yet finished.
  int ReadingDataCount() const { return m_ReadingCount; }
  // Drops every read in flight without an event; the entries stay.
  void Shutdown();

  // Where reads load assets and fire their events; a subclass may find them
  // elsewhere (the scene component uses the component registry).
  void SetResourceManager(ResourceManager* resources) { m_ResourceManager = resources; }
  void SetEventPool(EventPool* events) { m_EventPool = events; }

 protected:
  virtual ResourceManager* GetResourceManager() const { return m_ResourceManager; }
  virtual EventPool* GetEventPool() const { return m_EventPool; }

 private:
  struct ReadRequest;
  void FinishRead(ReadRequest& request, bool ok, std::string errorMessage);
  void StartRead(const std::string& dictionaryAssetName, int priority, std::any userData, bool reload);
  // Parses into `target` with this manager's reader (a reload parses aside).
  bool ParseAssetInto(LocalizationManager& target, std::string_view dictionaryAssetName,
                      std::span<const std::uint8_t> contents, const std::any& userData);

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  LocalizationReader& RequireReader() const;
  // Runs one reader call; an exception a reader lets out is a failed parse.
  template <class Parse>
  bool RunReader(std::string_view what, Parse&& parse);

  Language m_Language = Language::Unspecified;
  std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> m_Strings;
  std::unique_ptr<LocalizationReader> m_Reader;
  // Reads in flight hold this weakly: a shut-down or destroyed manager is never called back.
  std::shared_ptr<LocalizationManager*> m_Life;
  int m_ReadingCount = 0;
  // Dictionaries read into the map since it was last emptied, with their user data.
  std::vector<std::pair<std::string, std::any>> m_ReadDictionaries;
  ResourceManager* m_ResourceManager = nullptr;
  EventPool* m_EventPool = nullptr;
};

}  // namespace framework
