// The one table of every host class the game scripts can reach by name.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct lua_State;

namespace Brackenly {

// Registers every host class (engine types, framework managers, GameEntry,
// the Lua host and its helpers) in the environment of `L`, dependencies
// first. Called once per environment by LuaComponent::StartUpLuaFramework.
void RegisterHostLuaClasses(lua_State* L);

// Writes the Lua API list (the text of docs/lua-api.md) of a fresh
// environment with every host class registered.
void WriteHostLuaApi(std::ostream& out);

// The language-server annotation files (name, text) of the same API.
std::vector<std::pair<std::string, std::string>> HostLuaAnnotationFiles();

}  // namespace Brackenly
