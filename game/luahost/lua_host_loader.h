// Building the Lua host from its template: what GameEntry.InitCustomsLuaComponents
// runs. The host registers it with the entry, so the entry does not depend
// on the host.
#pragma once

namespace Brackenly {

// Loads the "LuaComponent" customs template unless a live host exists and,
// once loaded, builds it under "Customs" and fills GameEntry::LuaMgr (see
// GameEntry::InitCustomsLuaComponents).
void InitCustomsLuaComponents();

// Makes GameEntry::InitCustomsLuaComponents run the function above.
void RegisterLuaHostLoader();

}  // namespace Brackenly
