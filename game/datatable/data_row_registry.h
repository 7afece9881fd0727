// Every row class by name, for the loaders, the table tool and the Lua helper.
#pragma once

#include <span>
#include <string_view>

#include "game/datatable/row_schema.h"

namespace Brackenly {

class DataRowRegistry {
 public:
  // The 32 row classes, grouped role, family, economy, presentation.
  static std::span<const RowSchema* const> All();
  // By class name ("DRSound"), full name ("Brackenly.DRSound") or unnamed
  // table name ("Sound"); null if unknown.
  static const RowSchema* Find(std::string_view name);
  // By full type name only ("Brackenly.DRSound"); null if unknown.
  static const RowSchema* FindByFullName(std::string_view fullName);
};

}  // namespace Brackenly
