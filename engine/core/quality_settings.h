// The engine's rendering quality level: one process-wide index into the
// named levels, lowest first. Headless builds draw nothing, so the level is
// only kept for whoever reads it (renderers, the scripts).
#pragma once

#include <span>
#include <string_view>

namespace engine {

class QualitySettings {
 public:
  // The level names, lowest first ("Fastest" .. "Fantastic").
  static std::span<const std::string_view> Names();
  // The current level; the highest until someone sets another.
  static int GetQualityLevel();
  // Sets the level, clamped to the named levels. `applyExpensiveChanges`
  // tells whether changes that stall a frame may be applied now; both ways
  // the level takes effect at once here.
  static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
};

}  // namespace engine
