/*
 * Translates between layer numbers and names by scanning one small constant table, so both
 * directions agree on the same entries.
 */
#include "engine/scene/layers.h"

#include <array>

namespace engine {
namespace {

struct LayerEntry {
  int number;
  std::string_view name;
};

// Numbers 8..18 are left free for the game's physics layers.
constexpr std::array<LayerEntry, 8> kLayerTable{{
    {0, "Default"},
    {1, "TransparentFX"},
    {2, "Ignore Raycast"},
    {4, "Water"},
    {5, "UI"},
    {20, "Character"},
    {21, "FX"},
    {22, "RenderTexture"},
}};

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  for (const auto& entry : kLayerTable) {
    if (entry.name == name) return entry.number;
  }
  return -1;
}

std::string Layers::LayerToName(int layer) {
  for (const auto& entry : kLayerTable) {
    if (entry.number == layer) return std::string(entry.name);
  }
  // Also reached for valid but unnamed numbers such as 3, so an empty result does not prove the
  // number is out of range.
  return {};
}

}  // namespace engine
