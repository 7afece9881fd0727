/*
 * Connects the XML walker to a localization manager: a visitor picks the dictionaries of the
 * manager's current language and adds their entries as raw strings. The language is read once,
 * when the visitor is built, so it must be set on the manager before parsing starts.
 */
#include "game/localization/xml_dictionary_parse.h"

#include <string>

#include "engine/core/log.h"
#include "framework/core/exception.h"

namespace Brackenly {
namespace {

class ManagerVisitor final : public XmlDictionaryVisitor {
 public:
  explicit ManagerVisitor(framework::LocalizationManager& manager)
      : m_Manager(manager), m_Language(framework::LanguageName(manager.GetLanguage())) {}

  // The names must match exactly, including case. The error stays unset, which tells the walker to
  // skip other languages instead of stopping.
  bool SelectDictionary(std::string_view language, int, std::string&) override { return language == m_Language; }

  bool AddString(std::string_view, std::string_view key, std::string_view value, int, std::string& error) override {
    // A duplicate comes back as false and an invalid key as an exception; both end up as the error
    // text that stops the walk.
    try {
      if (m_Manager.AddRawString(key, value)) return true;
      error = "the key already exists";
    } catch (const framework::FrameworkException& e) {
      error = e.what();  // "Key is invalid." for an empty key
    }
    return false;
  }

 private:
  framework::LocalizationManager& m_Manager;
  std::string_view m_Language;
};

}  // namespace

bool ParseXmlDictionary(framework::LocalizationManager& localizationManager, std::string_view data,
                        XmlDictionaryInput input) {
  ManagerVisitor visitor(localizationManager);
  std::optional<XmlDictionaryError> error = WalkXmlDictionary(data, input, visitor);
  // Also true when no Dictionary matched the language and nothing was added.
  if (!error) return true;
  engine::LogWarning("XML dictionary ({}) stopped at {}", framework::LanguageName(localizationManager.GetLanguage()),
                     error->Describe());
  return false;
}

}  // namespace Brackenly
