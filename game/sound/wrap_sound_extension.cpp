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
  // Keeps the value alive through the registry for as long as this holder, or a copy of the
  // reference taken from it, exists.
  lua::LuaRef Value;
};

}  // namespace
}  // namespace Brackenly

namespace lua {

// Lets the binder convert LuaUserData arguments. It must be specialised before the registration
// below first uses the type, and in namespace lua, where the primary template lives; that is why
// the anonymous namespace is closed above and reopened after it.
template <>
struct Stack<Brackenly::LuaUserData> {
  using Storage = Brackenly::LuaUserData;
  static constexpr bool kIsValue = false;
  static void Push(lua_State* L, const Brackenly::LuaUserData& v) { v.Value.Push(L); }
  // Takes whatever sits at the index and raises no type error of its own, so the unnamed ArgInfo
  // has nothing to report.
  static Brackenly::LuaUserData Check(lua_State* L, int idx, const ArgInfo&) {
    // The index is made absolute first, so that values pushed while the reference is taken cannot
    // shift what it names: with three values on the stack, -1 becomes 3 and stays the same slot.
    return {LuaRef(L, lua_absindex(L, idx))};
  }
  // Gives the same answer for every value without looking at it, so the type of a user data
  // argument never rules a call out.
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
  // Two cases end here: the argument was left out, or it was given but holds no valid reference.
  // Both yield an any without a value, so has_value() is enough for a handler to tell them apart
  // from real data.
  if (!userData || !userData->Value.IsValid()) return {};
  // The any holds the lua::LuaRef itself, not the LuaUserData around it, so a reader has to
  // any_cast to lua::LuaRef. std::any also requires that type to stay copyable.
  return std::any(std::move(userData->Value));
}

}  // namespace

// Each entry is a thin lambda that adapts the Lua arguments and forwards to SoundExtension, so the
// rules on ids, groups and stored settings stay there. The lambdas take a SoundComponent, which is
// passed on as the sound manager.
void RegisterSoundExtensionLua(lua_State* L) {
  // The chain depends on its order: a Doc call describes the entry just before it, and the first
  // one the class. Put a new entry after the Doc of the previous one, or that text ends up on the
  // wrong entry.
  lua::ClassBuilder<SoundExtension>(L, "Brackenly.SoundExtension")
      .Doc(
          "Plays music, sounds and UI sounds by table row id, and keeps the groups' volume and mute settings; the "
          "sound manager (GameEntry.Sound) comes first.")
      .Constant("FadeVolumeDuration", SoundExtension::FadeVolumeDuration)
      .Doc("Seconds over which music fades out when stopped and in when started.")
      .Function("PlayMusic",
                [](SoundComponent& sound, std::int32_t musicId, UserDataArg userData) -> SerialId {
                  // Looping, group and fade-in are fixed by PlayMusic, so a script can choose only
                  // the row and the user data.
                  return SoundExtension::PlayMusic(sound, musicId, ToAny(std::move(userData)));
                })
      .Doc(
          "Stops the music and plays the Music row of that id looping; returns its serial id, or nil for an unknown "
          "id. userData (any value) comes back in the play events.",
          {"sound", "musicId", "userData"})
      .Function("StopMusic", [](SoundComponent& sound) { SoundExtension::StopMusic(sound); })
      .Doc("Fades the music out and forgets it; nothing when no music plays.", {"sound"})
      .Function("PlaySystemSound",
                [](SoundComponent& sound, std::int32_t soundId, UserDataArg userData) -> SerialId {
                  return SoundExtension::PlaySystemSound(sound, soundId, ToAny(std::move(userData)));
                })
      .Doc("Plays the SystemSound row of that id in group \"Sound\"; returns its serial id, or nil.",
           {"sound", "soundId", "userData"})
      .Function(
          "PlaySound",
          [](SoundComponent& sound, const std::string& flag, std::int32_t soundId, UserDataArg userData) -> SerialId {
            // The flag has no default here, so a script that wants the unnamed table still passes
            // "" between the component and the row id.
            return SoundExtension::PlaySound(sound, flag, soundId, ToAny(std::move(userData)));
          })
      .Doc(
          "Plays a row of the Sound table named flag (\"\" is the unnamed table) in group \"Sound\"; returns its "
          "serial id, or nil.",
          {"sound", "flag", "soundId", "userData"})
      .Function("StopSound",
                [](SoundComponent& sound, std::int32_t serialId, std::optional<float> fadeOutSeconds) {
                  // A call with serial id 7 and no third argument passes 0.0F, one with 1.5 passes
                  // 1.5F. The number is not clamped here.
                  SoundExtension::StopSound(sound, serialId, fadeOutSeconds.value_or(0.0F));
                })
      .Doc("Stops the sound of that serial id, fading out over the seconds given (default 0); 0 does nothing.",
           {"sound", "serialId", "fadeOutSeconds"})
      .Function("PlayUISound",
                [](SoundComponent& sound, std::int32_t uiSoundId, UserDataArg userData) -> SerialId {
                  // The id is looked up in the UISound rows, so the same number may name a
                  // different sound than it does for PlaySystemSound.
                  return SoundExtension::PlayUISound(sound, uiSoundId, ToAny(std::move(userData)));
                })
      .Doc("Plays the UISound row of that id once in group \"UISound\"; returns its serial id, or nil.",
           {"sound", "uiSoundId", "userData"})
      .Function("IsMuted",
                [](SoundComponent& sound, const std::string& group) { return SoundExtension::IsMuted(sound, group); })
      .Doc("The group's mute flag; true for an unknown group.", {"sound", "group"})
      .Function("Mute", [](SoundComponent& sound, const std::string& group,
                           bool mute) { SoundExtension::Mute(sound, group, mute); })
      .Doc("Mutes or unmutes a sound group and saves it as setting \"Setting.<group>Muted\".",
           {"sound", "group", "mute"})
      .Function("GetVolume",
                [](SoundComponent& sound, const std::string& group) { return SoundExtension::GetVolume(sound, group); })
      .Doc("The group's volume, 0 to 1; 0 for an unknown group.", {"sound", "group"})
      .Function("SetVolume", [](SoundComponent& sound, const std::string& group,
                                float volume) { SoundExtension::SetVolume(sound, group, volume); })
      .Doc("Sets a sound group's volume (0 to 1) and saves it as setting \"Setting.<group>Volume\".",
           {"sound", "group", "volume"})
      .StaticProperty("MusicSerialId", [] { return SoundExtension::MusicSerialId(); })
      .Doc("The serial id of the music now playing, or nil.");
}

}  // namespace Brackenly
