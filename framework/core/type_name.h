// Readable type names for error messages and pool statistics.
#pragma once

#include <string>
#include <typeindex>

namespace framework {

// The demangled C++ name of a type ("Brackenly::ProcedureLaunch").
std::string TypeName(std::type_index type);

}  // namespace framework
