// Reference pictures: a rendered picture is compared with a committed PNG
// within a tolerance. On a mismatch the actual picture and a difference
// picture (differing pixels in red) are written beside the build, and the
// assertion names them. BRK_UPDATE_REFERENCE_IMAGES=1 rewrites the
// committed PNGs instead (docs/rendering.md).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/gfx/pixel_image.h"

namespace engine::test {

// `relativePath` is the PNG's path in the source tree. A pixel differs when
// one channel is off by more than `channelTolerance`; the picture matches
// while at most `maxDifferingFraction` of its pixels differ.
inline ::testing::AssertionResult MatchesReference(const PixelImage& actual, const std::string& relativePath,
                                                   int channelTolerance = 24, double maxDifferingFraction = 0.002) {
  const char* source = std::getenv("BRK_SOURCE_DIR");
  const char* binary = std::getenv("BRK_BINARY_DIR");
  if (!source || !binary) return ::testing::AssertionFailure() << "run through ctest (BRK_SOURCE_DIR is unset)";
  const std::filesystem::path reference = std::filesystem::path(source) / relativePath;
  const char* update = std::getenv("BRK_UPDATE_REFERENCE_IMAGES");
  if (update && std::string(update) == "1") {
    SavePng(actual, reference);
    return ::testing::AssertionSuccess() << "rewrote " << reference.string();
  }
  const std::filesystem::path out = std::filesystem::path(binary) / "reference-images" / relativePath;
  const std::filesystem::path actualPath = out.parent_path() / (out.stem().string() + ".actual.png");
  const std::filesystem::path diffPath = out.parent_path() / (out.stem().string() + ".diff.png");
  std::error_code error;
  if (!std::filesystem::exists(reference, error)) {
    SavePng(actual, actualPath);
    return ::testing::AssertionFailure() << "no reference picture " << reference.string() << "; the rendered one is "
                                         << actualPath.string()
                                         << " (BRK_UPDATE_REFERENCE_IMAGES=1 makes it the reference)";
  }
  const PixelImage expected = LoadPng(reference);
  const ImageDifference difference = CompareImages(expected, actual, channelTolerance);
  if (!difference.sameSize) {
    SavePng(actual, actualPath);
    return ::testing::AssertionFailure() << fmt::format("{} is {}x{} but the picture is {}x{}; the rendered one is {}",
                                                        reference.string(), expected.width, expected.height,
                                                        actual.width, actual.height, actualPath.string());
  }
  const double fraction =
      static_cast<double>(difference.differingPixels) / (static_cast<double>(actual.width) * actual.height);
  if (fraction > maxDifferingFraction) {
    SavePng(actual, actualPath);
    SavePng(difference.diff, diffPath);
    return ::testing::AssertionFailure() << fmt::format(
               "{} pixels ({:.3f}%) differ from {} by more than {} (largest difference {}); see {} and {}",
               difference.differingPixels, fraction * 100.0, reference.string(), channelTolerance,
               difference.maxChannelDelta, actualPath.string(), diffPath.string());
  }
  return ::testing::AssertionSuccess();
}

}  // namespace engine::test
