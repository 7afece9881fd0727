// Shared constant tables: load priorities, render layers, setting keys.
#pragma once

#include <cstdint>

namespace Brackenly {

struct Constant {
  // Load priorities handed to the resource manager (higher loads first).
  struct AssetPriority {
    static constexpr std::int32_t ConfigAsset = 100;
    static constexpr std::int32_t DataTableAsset = 100;
    static constexpr std::int32_t DictionaryAsset = 100;
    static constexpr std::int32_t CharactersAsset = 90;
    static constexpr std::int32_t RichTextFontAsset = 60;
    static constexpr std::int32_t FontAsset = 50;
    static constexpr std::int32_t UIFormAsset = 50;
    static constexpr std::int32_t SoundAsset = 30;
    static constexpr std::int32_t UISoundAsset = 30;
    static constexpr std::int32_t MusicAsset = 20;
    static constexpr std::int32_t SceneAsset = 10;
    static constexpr std::int32_t ShadersAsset = 0;
  };

  // Render-layer names and their numbers, looked up from the engine's layer
  // table the first time any number is read.
  struct Layer {
    static constexpr const char* DefaultLayerName = "Default";
    static constexpr const char* UILayerName = "UI";
    static constexpr const char* CharacterLayerName = "Character";
    static constexpr const char* FXLayerName = "FX";
    static constexpr const char* RenderTextureName = "RenderTexture";
    static std::int32_t DefaultLayerId();
    static std::int32_t UILayerId();
    static std::int32_t CharacterLayerId();
    static std::int32_t FXLayerId();
    static std::int32_t RenderTextureId();
  };

  // Keys of the persistent settings store.
  struct Setting {
    static constexpr const char* Language = "Setting.Language";
    static constexpr const char* QualityLevel = "Setting.QualityLevel";
    static constexpr const char* MusicMuted = "Setting.MusicMuted";
    static constexpr const char* MusicVolume = "Setting.MusicVolume";
    static constexpr const char* SoundMuted = "Setting.SoundMuted";
    static constexpr const char* SoundVolume = "Setting.SoundVolume";
    static constexpr const char* UISoundMuted = "Setting.UISoundMuted";
    static constexpr const char* UISoundVolume = "Setting.UISoundVolume";
    static constexpr const char* SoundGroupMuted = "Setting.{0}Muted";    // {0}: sound-group name
    static constexpr const char* SoundGroupVolume = "Setting.{0}Volume";  // {0}: sound-group name
  };
};

// The engine's quality levels, stored under Constant::Setting::QualityLevel.
enum class QualityLevelType : std::uint8_t {
  Fastest = 0,
  Fast = 1,
  Simple = 2,
  Good = 3,
  Beautiful = 4,
  Fantastic = 5,
};

// Fixed physics-layer numbers; each mask is 1 shifted left by its layer.
struct LayerManager {
  static constexpr std::int32_t ObstaclesLayer = 8;
  static constexpr std::int32_t GroundLayer = 9;
  static constexpr std::int32_t PlayerLayer = 10;
  static constexpr std::int32_t EnemiesLayer = 13;
  static constexpr std::int32_t HoleLayer = 15;
  static constexpr std::int32_t MovingPlatformLayer = 16;
  static constexpr std::int32_t FallingPlatformLayer = 17;
  static constexpr std::int32_t ProjectileLayer = 18;
  static constexpr std::int32_t ObstaclesLayerMask = 1 << ObstaclesLayer;
  static constexpr std::int32_t GroundLayerMask = 1 << GroundLayer;
  static constexpr std::int32_t PlayerLayerMask = 1 << PlayerLayer;
  static constexpr std::int32_t EnemiesLayerMask = 1 << EnemiesLayer;
  static constexpr std::int32_t HoleLayerMask = 1 << HoleLayer;
  static constexpr std::int32_t MovingPlatformLayerMask = 1 << MovingPlatformLayer;
  static constexpr std::int32_t FallingPlatformLayerMask = 1 << FallingPlatformLayer;
  static constexpr std::int32_t ProjectileLayerMask = 1 << ProjectileLayer;
};

// Debug-draw switch; player builds always read false.
class BRKDebug {
 public:
  static constexpr const char* _editorPrefsDebugDraws = "DebugDrawsEnabled";
  static void SetDebugDrawEnabled(bool status) { _debugDrawEnabled = status; }
  // The runner is a player build: the switch reads false and ignores writes.
  static bool DebugDrawEnabled() { return false; }
  static void SetDebugDrawEnabledProperty(bool /*value*/) {}

 private:
  static inline bool _debugDrawEnabled = false;
};

}  // namespace Brackenly
