// The engine's layer table: layer numbers 0..31 and their names.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Layers {
 public:
  static constexpr int kLayerCount = 32;

  // Number of a named layer, or -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // Name of a layer number, or "" when the number is unnamed or out of range.
  static std::string LayerToName(int layer);
};

}  // namespace engine
