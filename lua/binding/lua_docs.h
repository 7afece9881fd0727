// What scripts can see of an environment's registrations, written for
// people (docs/lua-api.md) and for editors (language-server annotations),
// and the check that every registration says what it is for.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "lua/binding/lua_userdata.h"

namespace lua {

// Writes every registered class (properties, methods and functions with
// parameter names, types and descriptions) and enumeration, with a table of
// contents and links between the classes, in the form of docs/lua-api.md.
void WriteApiMarkdown(const Bindings& bindings, std::ostream& out);

// One annotation file per root table ("Engine.lua", "Brackenly.lua"):
// ---@meta files an editor's Lua language server loads to know the host API.
std::vector<std::pair<std::string, std::string>> LuaAnnotationFiles(const Bindings& bindings);

// Every registration that lacks a description, or whose parameter names do
// not fit its parameters; each message names the class and member, where it
// was registered, and the Doc() call to add. Empty when all is described.
std::vector<std::string> FindUndescribed(const Bindings& bindings);

// "(string, integer?) -> boolean, integer" -> parameter and result types.
struct SignatureTypes {
  std::vector<std::string> params;
  std::vector<std::string> results;
};
SignatureTypes ParseSignature(const std::string& signature);

}  // namespace lua
