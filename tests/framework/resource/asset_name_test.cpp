/*
 * Checks the text rules for asset names, the printable form used for odd names, and the test for a
 * path lying inside a root.
 */
#include "framework/resource/asset_name.h"

#include <gtest/gtest.h>

#include <string>

namespace framework {
namespace {

TEST(AssetNameTest, AcceptsRelativeForwardSlashNames) {
  // Dots matter only when a whole segment is "." or "..", so "...", "a..b" and ".hidden" pass.
  for (const char* name : {"a", "Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes", "a/b.c/.hidden", "a/...", "a..b/c"}) {
    EXPECT_EQ(AssetNameProblem(name), "") << name;
  }
}

TEST(AssetNameTest, RefusesNamesThatCouldLeaveTheRoot) {
  struct Case {
    std::string name;
    const char* problem;
  };
  // The last name passes its length, 12 + 1 + 4 = 17, because a plain literal would end at the NUL
  // and look valid.
  const Case cases[] = {
      {"", "it is empty"},
      {"/etc/passwd", "it is an absolute path"},
      {"..", "it has a '..' segment"},
      {"../outside.txt", "it has a '..' segment"},
      {"Assets/../../outside.txt", "it has a '..' segment"},
      {"Assets/..", "it has a '..' segment"},
      {"./Assets/a.txt", "it has a '.' segment"},
      {"Assets\\..\\a.txt", "it contains a backslash"},
      {"Assets//a.txt", "it has an empty path segment"},
      {"Assets/", "it has an empty path segment"},
      {std::string("Assets/a.txt\0.png", 17), "it contains a NUL byte"},
  };
  for (const Case& c : cases) EXPECT_EQ(AssetNameProblem(c.name), c.problem) << c.name;
}

TEST(AssetNameTest, PrintableNameEscapesControlBytes) {
  EXPECT_EQ(PrintableAssetName("Assets/a b.txt"), "Assets/a b.txt");
  // The length 5 keeps the embedded NUL. Each control byte becomes a backslash, an x and two hex
  // digits.
  EXPECT_EQ(PrintableAssetName(std::string("a\0b\nc", 5)), "a\\x00b\\x0ac");
}

TEST(AssetNameTest, WithinComparesWholeSegments) {
  EXPECT_TRUE(IsWithin("/data/root", "/data/root"));
  EXPECT_TRUE(IsWithin("/data/root", "/data/root/a/b"));
  // A bare prefix comparison would accept this path, since "/data/rootless" starts with
  // "/data/root".
  EXPECT_FALSE(IsWithin("/data/root", "/data/rootless/a"));
  EXPECT_FALSE(IsWithin("/data/root", "/data"));
}

}  // namespace
}  // namespace framework
