// Cloud saves live as files in the persistent data path, under names that
// scripts cannot turn into other paths.
#include "engine/platform/cloud_save_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/platform/activity_bridge.h"
#include "tests/engine/platform/platform_test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Exercises cloud saves through the SDK's calls by method name and through the store itself. A
// save goes straight to a file in SdkCloudSaves under a temporary directory and posts no result; a
// load posts one result text, which Frame() delivers. Names are turned into file names first, and
// a refused name throws before any file or folder is made. This helper packs name and data in the
// order the save call expects.
std::vector<PlatformArg> SaveArgs(std::string name, std::string data) { return {std::move(name), std::move(data)}; }

TEST(CloudSaveTest, RoundTripThroughFilesSurvivesANewSdk) {
  test::TempDir dir;
  using namespace std::string_literals;
  // Holds quotes, a two-byte character, a newline and a NUL, each of which a careless text path
  // would change. The s suffix keeps the bytes after the NUL; a plain literal would end there.
  const std::string data = "{\"coins\":5,\"name\":\"\xC3\xA9\"}\n\0tail"s;
  {
    // The harness lives in its own block so that it is destroyed before the load; the second one
    // can then get the data only from disk.
    test::SdkHarness h(dir.Path());
    h.Call("SaveGooglePlayCloud", SaveArgs("slot1", "old"));
    h.Call("SaveGooglePlayCloud", SaveArgs("slot1", data));  // replaces
    EXPECT_TRUE(h.Frame().empty());                          // saving answers nothing
  }
  std::filesystem::path file = dir.Path() / "SdkCloudSaves" / "slot1.save";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(test::ReadFile(file), data);
  // No temporary file may be left beside the finished save.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "SdkCloudSaves" / "slot1.save.tmp"));

  test::SdkHarness again(dir.Path());
  again.Call("LoadGooglePlayCloudSave", {std::string("slot1")});
  std::vector<std::string> frame = again.Frame();
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_THAT(frame[0], HasSubstr(R"("code":0,"fileName":"slot1","data":"{\"coins\":5,)"));
  // The result text above is JSON-escaped and checked only in part, so the full bytes are compared
  // here through the store.
  EXPECT_EQ(*again.Sdk().CloudSaves().Load("slot1"), data);
}

TEST(CloudSaveTest, NamesMapToConfinedOneToOneFileNames) {
  // Letters, digits, underscore and hyphen stay; other bytes become % and two hex digits. The
  // percent sign is itself escaped, so "a b" gives a%20b while "a%20b" gives a%2520b. Dots are
  // escaped too, so the only plain dot is the one in .save.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"slot1", "slot1.save"},
      {"Save_2-b", "Save_2-b.save"},
      {"my save.json", "my%20save%2Ejson.save"},
      {".hidden", "%2Ehidden.save"},
      {".", "%2E.save"},
      {"a%20b", "a%2520b.save"},  // never the same file as "a b"
      {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9.save"},
      {"C:x", "C%3Ax.save"},
  };
  for (const auto& [name, file] : cases) {
    EXPECT_EQ(CloudSaveStore::FileNameFor(name), file) << name;
  }
}

TEST(CloudSaveTest, UnsafeNamesAreRefusedAndTouchNothing) {
  // The NUL case passes its length, since the literal alone would shrink to "a". The run of 65
  // letters is one byte over the limit.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "expected a non-empty name"},
      {"a/b", "path separators are not allowed"},
      {"/etc/passwd", "path separators are not allowed"},
      {"a\\b", "path separators are not allowed"},
      {"..", "\"..\" is not allowed"},
      {"a..b", "\"..\" is not allowed"},
      {std::string("a\0b", 3), "NUL bytes are not allowed"},
      {std::string(65, 'x'), "expected at most 64 bytes"},
  };
  test::TempDir dir;
  test::SdkHarness h(dir.Path());
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    for (const char* method : {"SaveGooglePlayCloud", "LoadGooglePlayCloudSave"}) {
      // Saving takes a name and data, loading only a name, so the argument list depends on the
      // method.
      std::vector<PlatformArg> args = std::string(method) == "SaveGooglePlayCloud" ? SaveArgs(name, "x")
                                                                                   : std::vector<PlatformArg>{name};
      try {
        h.Call(method, args);
        ADD_FAILURE() << method << " accepted the name";
      } catch (const PlatformException& error) {
        EXPECT_THAT(error.what(), HasSubstr("Invalid cloud save file name"));
        EXPECT_THAT(error.what(), HasSubstr(reason));
      }
    }
  }
  EXPECT_TRUE(h.Frame().empty());  // refused loads post no result
  // Even the folder is absent, so the name is checked before anything is created.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "SdkCloudSaves"));
  // The message shows control bytes escaped.
  try {
    CloudSaveStore::FileNameFor(std::string("a\0b", 3));
  } catch (const PlatformException& error) {
    // what() returns a C string, so a raw NUL would cut the message off at that point.
    EXPECT_THAT(error.what(), HasSubstr("'a\\x00b'"));
  }
}

TEST(CloudSaveTest, UnreadableSaveIsReportedAsAFailedLoad) {
  test::TempDir dir;
  test::SdkHarness h(dir.Path());
  // A folder where the save file should be: it exists but cannot be read.
  std::filesystem::create_directories(dir.Path() / "SdkCloudSaves" / "slot.save");
  h.Call("LoadGooglePlayCloudSave", {std::string("slot")});
  std::vector<std::string> frame = h.Frame();
  ASSERT_EQ(frame.size(), 1u);
  // A failed read is an answer, not an exception: it comes back as a result with code 1. A failed
  // write throws, since saving has no result text to carry the error.
  EXPECT_THAT(frame[0], HasSubstr(R"({"type":15,"code":1,"fileName":"slot","message":"Failed to read cloud save)"));
  // Saving over it fails loudly instead of losing the data silently.
  EXPECT_THROW(h.Call("SaveGooglePlayCloud", SaveArgs("slot", "x")), PlatformException);
}

}  // namespace
}  // namespace engine
