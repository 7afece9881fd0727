// Adds the current language's entries of an XML dictionary to a
// localization manager; the step both readers share.
#pragma once

#include <string_view>

#include "framework/localization/localization_manager.h"
#include "game/localization/xml_dictionary.h"

namespace Brackenly {

// Reads every Dictionary of the manager's current language, in document
// order. Returns true when all were added; on the first bad entry or
// duplicate key it logs a warning naming the entry and returns false, the
// entries before it staying in the manager.
bool ParseXmlDictionary(framework::LocalizationManager& localizationManager, std::string_view data,
                        XmlDictionaryInput input);

}  // namespace Brackenly
