// Brackenly.SoundExtension: the user data of a play call may be any Lua
// value; it is kept as a registry reference inside the sound's std::any and
// comes back untouched in the play events.
#include "game/sound/wrap_sound_extension.h"

#include <cstdint>
#include <optional>
#include <string>

#include "framework/components/sound_component.h"
#include "game/sound/sound_extension.h"
#include "lua/binding/binding.h"

namespace Brackenly {
namespace {

// Any Lua value, nil included.
struct LuaUserData {
  lua::LuaRef Value;
};

}  // namespace
}  // namespace Brackenly

namespace lua {

template <>
struct Stack<Brackenly::LuaUserData> {
  using Storage = Brackenly::LuaUserData;
  static constexpr bool kIsValue = false;
  static void Push(lua_State* L, const Brackenly::LuaUserData& v) { v.Value.Push(L); }
  static Brackenly::LuaUserData Check(lua_State* L, int idx, const ArgInfo&) {
    return {LuaRef(L, lua_absindex(L, idx))};
  }
  static int Match(lua_State*, int) { return kConvertible; }
  static std::string Name() { return "any"; }
};

}  // namespace lua

namespace Brackenly {
namespace {

using framework::SoundComponent;
using SerialId = std::optional<std::int32_t>;
using UserDataArg = std::optional<LuaUserData>;

// Nil stays an empty std::any, so C++ handlers see "no user data".
std::any ToAny(UserDataArg userData) {
  if (!userData || !userData->Value.IsValid()) return {};
  return std::any(std::move(userData->Value));
}

}  // namespace

void RegisterSoundExtensionLua(lua_State* L) {
  lua::ClassBuilder<SoundExtension>(L, "Brackenly.SoundExtension")
      .Constant("FadeVolumeDuration", SoundExtension::FadeVolumeDuration)
      .Function("PlayMusic",
                [](SoundComponent& sound, std::int32_t musicId, UserDataArg userData) -> SerialId {
                  return SoundExtension::PlayMusic(sound, musicId, ToAny(std::move(userData)));
                })
      .Function("StopMusic", [](SoundComponent& sound) { SoundExtension::StopMusic(sound); })
      .Function("PlaySystemSound",
                [](SoundComponent& sound, std::int32_t soundId, UserDataArg userData) -> SerialId {
                  return SoundExtension::PlaySystemSound(sound, soundId, ToAny(std::move(userData)));
                })
      .Function("PlaySound",
                [](SoundComponent& sound, const std::string& flag, std::int32_t soundId,
                   UserDataArg userData) -> SerialId {
                  return SoundExtension::PlaySound(sound, flag, soundId, ToAny(std::move(userData)));
                })
      .Function("StopSound",
                [](SoundComponent& sound, std::int32_t serialId, std::optional<float> fadeOutSeconds) {
                  SoundExtension::StopSound(sound, serialId, fadeOutSeconds.value_or(0.0F));
                })
      .Function("PlayUISound",
                [](SoundComponent& sound, std::int32_t uiSoundId, UserDataArg userData) -> SerialId {
                  return SoundExtension::PlayUISound(sound, uiSoundId, ToAny(std::move(userData)));
                })
      .Function("IsMuted", [](SoundComponent& sound, const std::string& group) {
        return SoundExtension::IsMuted(sound, group);
      })
      .Function("Mute", [](SoundComponent& sound, const std::string& group, bool mute) {
        SoundExtension::Mute(sound, group, mute);
      })
      .Function("GetVolume", [](SoundComponent& sound, const std::string& group) {
        return SoundExtension::GetVolume(sound, group);
      })
      .Function("SetVolume", [](SoundComponent& sound, const std::string& group, float volume) {
        SoundExtension::SetVolume(sound, group, volume);
      })
      .StaticProperty("MusicSerialId", [] { return SoundExtension::MusicSerialId(); });
}

}  // namespace Brackenly
