// Lua registration of view binding.
#pragma once

struct lua_State;

namespace Brackenly::UI::Binding {

// Registers Brackenly.ComponentType, Brackenly.ViewBinding,
// Brackenly.Collector, Brackenly.RawAdapterBase and the adapters (after the
// engine widgets and Engine.Component).
void RegisterViewBindingLua(lua_State* L);

}  // namespace Brackenly::UI::Binding
