/*
 * Holds the process-wide quality level as one atomic index that stays valid for the name table,
 * since it starts there and writes are clamped.
 */
#include "engine/core/quality_settings.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace engine {
namespace {

constexpr std::array<std::string_view, 6> kNames = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
std::atomic<int> g_Level{static_cast<int>(kNames.size()) - 1};

}  // namespace

std::span<const std::string_view> QualitySettings::Names() { return kNames; }

int QualitySettings::GetQualityLevel() { return g_Level.load(); }

void QualitySettings::SetQualityLevel(int index, bool /*applyExpensiveChanges*/) {
  // With six names, 9 is stored as 5 and -1 as 0.
  g_Level.store(std::clamp(index, 0, static_cast<int>(kNames.size()) - 1));
}

}  // namespace engine
