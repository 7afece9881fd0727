// Brackenly.SoundExtension for the scripts.
#pragma once

struct lua_State;

namespace Brackenly {

// Registers Brackenly.SoundExtension; every function takes the sound
// component first (Brackenly.GameEntry.Sound). Brackenly.SoundComponent
// must be registered before.
void RegisterSoundExtensionLua(lua_State* L);

}  // namespace Brackenly
