// The version check and the resource update inside a real run of the demo,
// packed with brk-pack's builder and served by an HTTP server on 127.0.0.1.
// A probe component in the boot scene records each frame's procedure, the
// dialogs and the progress, and answers dialogs as a player would.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/resource/resource_manager.h"
#include "apps/brackenly/runner.h"
#include "apps/brk-pack/pack_builder.h"
#include "engine/core/log.h"
#include "engine/platform/platform_services.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text_label.h"
#include "framework/components/resource_component.h"
#include "framework/resource/version_list.h"
#include "game/entry/game_entry.h"
#include "game/procedures/procedure_check_version.h"
#include "game/procedures/procedure_lua_framework.h"
#include "game/procedures/procedure_preload.h"
#include "game/procedures/procedure_update_resource.h"
#include "game/ui/dialog_form.h"
#include "game/ui/ui_extension.h"
#include "tests/framework/support/test_support.h"
#include "tests/framework/webrequest/test_http_server.h"

namespace Brackenly::test {
namespace {

namespace fs = std::filesystem;

// A Lua comment, so adding it to a script changes the bytes but not the behaviour. SetUp puts it
// into version 2 only, and the probe searches for it.
constexpr const char* kMarker = "-- resource version 2";

// What the probe saw and how it answers; reset by every test.
struct ProbeState {
  std::vector<std::string> events;  // procedure changes, dialog titles, progress lines
  // By default no dialog is confirmed, so a run that meets one stays there until its frames are
  // used up.
  std::function<bool(const std::string& title)> confirm = [](const std::string&) { return false; };
  bool sawMarker = false;  // the running scripts are those of resource version 2
  // Drops only repeats that follow each other: check, check, update, check is kept as check,
  // update, check. The order of changes survives without one entry per frame.
  void Add(const std::string& e) {
    if (events.empty() || events.back() != e) events.push_back(e);
  }
  // Compares whole entries, so "dialog " matches only a dialog whose title is empty.
  bool Has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
  std::string All() const {
    std::string all;
    for (const auto& e : events) all += e + "\n";
    return all;
  }
};
// Global because the probe is created from the scene inside RunGame, where a test has no object to
// hand it.
ProbeState g_Probe;

// Runs as an ordinary component of the boot scene, so it sees the game from inside its frame loop
// and can press dialog buttons there.
class UpdateProbe final : public engine::Component {
 public:
  const char* TypeName() const override { return "UpdateProbe"; }
  static engine::ComponentTypeInfo TypeInfo() { return engine::DescribeComponent<UpdateProbe>("UpdateProbe", {}); }

 protected:
  void Update() override {
    // Game time is fixed per frame but the server answers in real time: 600 frames last at least
    // 1.2 s with this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // lets the server answer within the frames
    auto* procedures = GameEntry::Procedure();
    // May be null before the procedures start; dynamic_cast of a null pointer gives null, so the
    // checks below need no guard.
    framework::ProcedureBase* current = procedures ? procedures->CurrentProcedure() : nullptr;
    if (dynamic_cast<ProcedureCheckVersion*>(current)) g_Probe.Add("check");
    if (auto* update = dynamic_cast<ProcedureUpdateResource*>(current)) {
      g_Probe.Add("update");
      if (!update->LastStatus().empty()) g_Probe.Add("progress " + update->LastStatus());
    }
    if (dynamic_cast<ProcedurePreload*>(current)) g_Probe.Add("preload");
    if (dynamic_cast<ProcedureLua*>(current)) {
      g_Probe.Add("lua");
      framework::ResourceComponent* resources = GameEntry::Resource();
      // Once the marker has been seen, the short-circuit keeps the script from being read again in
      // later frames.
      g_Probe.sawMarker = g_Probe.sawMarker || resources->ReadAllBytes("Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes")
                                                       .find(kMarker) != std::string::npos;
    }
    UI::DialogForm* dialog = UI::UIExtension::NativeDialog();
    // The dialog object can exist while hidden, so only an active one counts as shown.
    if (dialog && dialog->GetSceneObject()->ActiveSelf()) {
      auto* title = dialog->GetTransform()->Find("Panel/Title")->GetSceneObject()->GetComponent<engine::TextLabel>();
      const std::string text = title ? title->GetText() : "";
      g_Probe.Add("dialog " + text);
      // Asked in every frame in which the dialog is active, so a confirm callback must cope with
      // being called repeatedly for one dialog.
      if (g_Probe.confirm(text)) dialog->OnConfirmButtonClick();
    }
  }
};

// Builds two versions of the demo: version 1 in out1 is the one that gets played, and version 2 is
// what the server offers. Tests spoil the replies or change the settings and then judge the run by
// its exit code and by g_Probe.
class UpdateProceduresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Probe = ProbeState();
    m_Server.Routes().Get("/version", [this](const httplib::Request&, httplib::Response& r) {
      std::lock_guard lock(m_Mutex);
      // Failures are used up before the non-JSON replies. With both counters at 1, the first
      // request gets status 500, the second gets HTML and the third gets the real reply.
      if (m_VersionFailures > 0) {
        --m_VersionFailures;
        r.status = 500;
        return;
      }
      if (m_NotJson > 0) {
        --m_NotJson;
        r.set_content("<html>maintenance</html>", "text/html");
        return;
      }
      r.set_content(m_VersionReply, "application/json");
    });
    // The part after /game/ is the file's path below the server folder, so
    // /game/0_1_0_2/Android/x.z reads server/0_1_0_2/Android/x.z.
    m_Server.Routes().Get(R"(/game/(.+))", [this](const httplib::Request& q, httplib::Response& r) {
      std::string bytes = framework::test::ReadFile(m_Dir.Path() / "server" / std::string(q.matches[1]));
      // Flips one bit in the middle of a pack and keeps its length, so the damage shows only in
      // the content. Other files are served unchanged.
      if (m_Corrupt && bytes.size() > 8 && std::string(q.matches[1]).ends_with(".pack.z")) bytes[bytes.size() / 2] ^= 1;
      r.set_content(bytes, "application/octet-stream");
    });
    m_Server.Start();
    const fs::path demo = fs::path(std::getenv("BRK_BINARY_DIR")) / "demo/assets";
    for (int version : {1, 2}) {
      const fs::path in = m_Dir.Path() / ("in" + std::to_string(version));
      fs::copy(demo, in, fs::copy_options::recursive);
      // The build's root links its scripts in from the source tree: this
      // copy gets its own, so version 2 can change them.
      fs::remove(in / framework::ResourceManager::kAssetLinksName);
      fs::copy(fs::path(std::getenv("BRK_SOURCE_DIR")) / "demo/assets/Assets/GameMain/Lua", in / "Assets/GameMain/Lua",
               fs::copy_options::recursive);
      std::string boot = framework::test::ReadFile(fs::path(std::getenv("BRK_SOURCE_DIR")) / "demo/builtin/Boot.scene");
      // Each edit must match the text of Boot.scene exactly, and Replace fails the test when it
      // does not. Together they turn off editor mode so packs are used, choose the updating
      // resource mode, point to the build info written below and add the probe.
      Replace(boot, R"("editorResourceMode": true)", R"("editorResourceMode": false)");
      Replace(boot, R"({ "type": "ResourceComponent" })", R"({ "type": "ResourceComponent", "resourceMode": 2 })");
      Replace(boot, R"("m_BuildInfoTextAsset": "Builtin/BuildInfo.json")", R"("m_BuildInfoTextAsset": "BuildInfo.json")");
      Replace(boot, R"({ "type": "SDKBridge" })", R"({ "type": "SDKBridge" }, { "type": "UpdateProbe" })");
      framework::test::WriteFile(in / "Boot.scene", boot);
      // The version numbers repeat those given to the pack builder below. The route is matched on
      // the path alone, so the query that follows /version does not matter to the server.
      framework::test::WriteFile(in / "BuildInfo.json", R"({ "GameVersion": "0.1.0", "InternalGameVersion": 10,
        "CheckVersionUrl": ")" + m_Server.Url("/version?build={0}") + R"(" })");
      if (version == 2) {
        const fs::path launch = in / "Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes";
        // The marker goes on a line of its own ahead of the original script, which still runs in
        // full.
        framework::test::WriteFile(launch, std::string(kMarker) + "\n" + framework::test::ReadFile(launch));
      }
      brkpack::BuildOptions options;
      options.Input = in;
      options.Output = m_Dir.Path() / ("out" + std::to_string(version));
      // Lua has a pack of its own, so the changed script alters just that one; this is why the
      // update test expects 1/1 for 'scripts'.
      options.Packs.Packs = {{"scripts", "Base", {"Assets/GameMain/Lua/"}}, {"main", "", {""}}};
      options.GameVersion = "0.1.0";
      options.InternalGameVersion = 10;
      options.InternalResourceVersion = version;
      options.GameUpdateUrl = m_Server.Url("/game");
      brkpack::BuildPacks(options);
    }
    // The folder follows the names the client asks for: game version 0.1.0 with resource version 2
    // gives 0_1_0_2, and the platform path is Android.
    const fs::path folder = m_Dir.Path() / "server/0_1_0_2/Android";
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(m_Dir.Path() / "out2")) {
      if (entry.path().extension() == ".z") fs::copy_file(entry.path(), folder / entry.path().filename());
    }
    // By default the server announces version 2 while Play starts from version 1, so an update is
    // due.
    m_VersionReply = framework::test::ReadFile(m_Dir.Path() / "out2/version.json");
  }
  // Reachability belongs to the process, not to the fixture, so the value set by the mobile data
  // test must not reach the next test.
  void TearDown() override { engine::Platform().SetInternetReachability(2); }

  // Replaces the first match only. A missing pattern is a fatal failure that returns from this
  // helper before the text is touched.
  static void Replace(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  // The reply with one key's value replaced.
  void SetReply(const std::string& key, const std::string& value) {
    std::lock_guard lock(m_Mutex);
    const std::size_t at = m_VersionReply.find("\"" + key + "\":");
    // The 3 covers the key's two quotes and the colon. For "InternalGameVersion":10 found at 0,
    // the key has 19 characters and the value starts at 22. The value ends at the next comma or
    // brace, so this suits numbers and booleans, and the key must be present.
    const std::size_t start = at + key.size() + 3;
    const std::size_t end = m_VersionReply.find_first_of(",}", start);
    m_VersionReply.replace(start, end - start, value);
  }
  // Every run starts from out1 but keeps the same persistent folder, so a second Play in one test
  // finds what the first stored. The default 600 frames are 12 s of game time. Tests expect 0 once
  // the scripts run and 3 while the game is still starting up.
  int Play(long long frames = 600) {
    runner::RunOptions options;
    options.AssetRoot = m_Dir.Path() / "out1";
    options.PersistentDataPath = m_Dir.Path() / "persistent";
    options.Frames = frames;
    options.FixedDelta = 0.02;
    // Boot.scene names UpdateProbe, so the type has to be known to the runner's registry as well.
    options.RegisterExtraTypes = [](engine::ComponentTypeRegistry& types) { types.Register(UpdateProbe::TypeInfo()); };
    return runner::RunGame(options);
  }

  framework::test::TempDir m_Dir;
  framework::test::TestHttpServer m_Server;
  // Taken by the /version handler, which runs on a server thread, and by SetReply.
  std::mutex m_Mutex;
  std::string m_VersionReply;
  int m_VersionFailures = 0;
  int m_NotJson = 0;
  // Atomic because the /game handler reads it without the mutex while a dialog callback can clear
  // it on the game's thread.
  std::atomic<bool> m_Corrupt{false};
};

TEST_F(UpdateProceduresTest, UpdatesWithProgressThenPlaysTheNewScripts) {
  std::string logged;
  engine::SetLogCapture([&](engine::LogLevel, const std::string& line) { logged += line + "\n"; });
  EXPECT_EQ(Play(), 0);
  // The capture refers to the local string, so it is removed before that string goes out of scope.
  engine::SetLogCapture({});
  EXPECT_TRUE(g_Probe.Has("lua")) << g_Probe.All();
  EXPECT_TRUE(g_Probe.sawMarker) << g_Probe.All();
  // The progress view's line once the one pack is in (the procedure leaves
  // in the same frame, so the probe never sees it).
  EXPECT_NE(logged.find("Resource 'scripts' is updated: Updating resources 1/1: "), std::string::npos) << logged;
}

TEST_F(UpdateProceduresTest, AForcedUpdateNeedsAStrictlyNewerBuild) {
  SetReply("ForceGameUpdate", "true");
  SetReply("InternalGameVersion", "10");  // the build's own number: not newer
  EXPECT_EQ(Play(), 0);
  EXPECT_TRUE(g_Probe.Has("lua")) << g_Probe.All();

  // Clears the first run's events, which would otherwise satisfy or break the checks on the
  // second.
  g_Probe = ProbeState();
  SetReply("InternalGameVersion", "11");
  EXPECT_EQ(Play(200), 3);  // the run ends on the dialog, still in the start-up
  EXPECT_TRUE(g_Probe.Has("dialog Update required")) << g_Probe.All();
  EXPECT_FALSE(g_Probe.Has("update")) << g_Probe.All();
}

TEST_F(UpdateProceduresTest, NoNetworkAndAReplyThatIsNotJsonAskForARetry) {
  // One reply of each bad kind, so the player has to confirm twice before the third request gets
  // the real version.
  m_VersionFailures = 1;
  m_NotJson = 1;
  g_Probe.confirm = [](const std::string& title) { return title == "Network error"; };
  EXPECT_EQ(Play(), 0);
  EXPECT_TRUE(g_Probe.Has("dialog Network error")) << g_Probe.All();
  EXPECT_TRUE(g_Probe.sawMarker) << g_Probe.All();
}

TEST_F(UpdateProceduresTest, AMobileDataNetworkWaitsForConsent) {
  engine::Platform().SetInternetReachability(1);
  EXPECT_EQ(Play(150), 3);  // the run ends waiting for consent, still in the start-up
  EXPECT_TRUE(g_Probe.Has("dialog ")) << g_Probe.All();  // the consent dialog has no title
  EXPECT_FALSE(g_Probe.Has("lua")) << g_Probe.All();

  g_Probe = ProbeState();
  // Confirms only the untitled consent dialog; any other dialog would stay open and keep the run
  // from reaching the scripts.
  g_Probe.confirm = [](const std::string& title) { return title.empty(); };
  EXPECT_EQ(Play(), 0);
  EXPECT_TRUE(g_Probe.sawMarker) << g_Probe.All();
}

TEST_F(UpdateProceduresTest, AnUpdateThatFailsForGoodTellsThePlayerAndRetries) {
  m_Corrupt = true;
  g_Probe.confirm = [this](const std::string& title) {
    if (title != "Update failed") return false;
    // Cleared before returning true, because the probe presses the button as soon as this callback
    // returns and the retry must then get intact packs.
    m_Corrupt = false;  // the player retries once the server is mended
    return true;
  };
  EXPECT_EQ(Play(), 0);
  EXPECT_TRUE(g_Probe.Has("dialog Update failed")) << g_Probe.All();
  EXPECT_TRUE(g_Probe.sawMarker) << g_Probe.All();
}

TEST_F(UpdateProceduresTest, NothingToUpdateGoesStraightToThePreload) {
  // The server now announces the version that is already installed, so the run ends in the version
  // 1 scripts, which have no marker.
  m_VersionReply = framework::test::ReadFile(m_Dir.Path() / "out1/version.json");
  EXPECT_EQ(Play(), 0);
  EXPECT_FALSE(g_Probe.Has("progress")) << g_Probe.All();
  EXPECT_TRUE(g_Probe.Has("lua")) << g_Probe.All();
  EXPECT_FALSE(g_Probe.sawMarker);
}

TEST_F(UpdateProceduresTest, PackageModePlaysTheShippedPacksWithoutAsking) {
  const fs::path in = m_Dir.Path() / "in1";
  std::string boot = framework::test::ReadFile(in / "Boot.scene");
  // Matches the text SetUp wrote into this copy, not the original scene, which has no
  // resourceMode.
  Replace(boot, R"("resourceMode": 2)", R"("resourceMode": 1)");
  framework::test::WriteFile(in / "Boot.scene", boot);
  brkpack::BuildOptions options;
  options.Input = in;
  options.Output = m_Dir.Path() / "out1";  // played by Play()
  // Removes the packs SetUp built, so that only the new single pack is left to play.
  fs::remove_all(options.Output);
  options.Packs.Packs = {{"all", "", {""}}};
  brkpack::BuildPacks(options);
  EXPECT_EQ(Play(), 0);
  EXPECT_FALSE(g_Probe.Has("check")) << g_Probe.All();
  EXPECT_TRUE(g_Probe.Has("lua")) << g_Probe.All();
  // Shows that neither the version nor any pack was requested.
  EXPECT_EQ(m_Server.SeenCount(), 0U);
}

TEST(ProcedureUpdateResourceTest, LengthStrings) {
  // The unit is chosen from the exact size before rounding: 1073741823 is one byte short of 1 GB,
  // so it stays in MB, and 1023.999999 is then printed as 1024.00. Plain byte counts have no
  // decimals.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0 Bytes"},          {1023, "1023 Bytes"},       {1024, "1.00 KB"},           {1536, "1.50 KB"},
      {1048576, "1.00 MB"},    {1073741823, "1024.00 MB"}, {1073741824, "1.00 GB"}};
  for (const auto& [length, text] : cases) EXPECT_EQ(ProcedureUpdateResource::GetLengthString(length), text) << length;
}

TEST(ProcedureCheckVersionTest, ResourceVersionNames) {
  // Dots become underscores and the resource version is appended. The game version must have
  // exactly three parts; two or four give an empty name instead of an error.
  EXPECT_EQ(ProcedureCheckVersion::GetResourceVersionName("1.4.2", 37), "1_4_2_37");
  EXPECT_EQ(ProcedureCheckVersion::GetResourceVersionName("1.4", 37), "");
  EXPECT_EQ(ProcedureCheckVersion::GetResourceVersionName("1.4.2.1", 37), "");
  EXPECT_EQ(ProcedureCheckVersion::GetPlatformPath(), "Android");
}

}  // namespace
}  // namespace Brackenly::test
