// The current language's name as the language enumeration spells it, taken
// from the localization manager the game entry holds.
#pragma once

#include <string>

namespace Brackenly {

std::string CurrentLanguageName();

}  // namespace Brackenly
