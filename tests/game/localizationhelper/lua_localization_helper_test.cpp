// The scripts' localization helper after a real start-up: the dictionary
// queue, its callbacks and failures, and the language switch with its font.
#include <gmock/gmock.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/setting/setting_store.h"
#include "game/entry/constant.h"
#include "game/localizationhelper/lua_localization_helper.h"
#include "game/luahost/lua_component.h"
#include "game/procedures/procedure_lua_framework.h"
#include "framework/ui/ui_form.h"
#include "engine/ui/rich_text_label.h"
#include "game/ui/ugui_form.h"
#include "game/localizationhelper/ui_fonts.h"
#include "tests/game/procedures/procedures_fixture.h"

namespace Brackenly::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A dictionary in the record format: 7-bit lengths, integer keys, UTF-8 values.
void Write7Bit(std::string& out, std::uint32_t value) {
  // Writes seven bits per byte, lowest first, with the top bit set while more follow: 5001 becomes
  // 89 27 in hex. The value must be unsigned, since shifting a negative number right would never
  // bring it to zero; a negative key instead takes five bytes.
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}
std::string Records(const std::vector<std::pair<std::int32_t, std::string>>& entries) {
  std::string out;
  for (const auto& [key, value] : entries) {
    // The body is collected separately because its length goes in front of it. For key 5001 and "A
    // story begins." it holds 2 key bytes, 1 length byte and 15 characters, so the prefix is 18.
    std::string body;
    Write7Bit(body, static_cast<std::uint32_t>(key));
    Write7Bit(body, static_cast<std::uint32_t>(value.size()));
    body += value;
    Write7Bit(out, static_cast<std::uint32_t>(body.size()));
    out += body;
  }
  return out;
}

// A form logic as a script's form would be.
class FontProbeForm final : public UI::UGuiForm {
 public:
  const char* TypeName() const override { return "FontProbeForm"; }
  // The name given here is the one the form template uses as a component type, so it has to be
  // registered before such a template is opened.
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<FontProbeForm>("FontProbeForm", {}, "UGuiForm");
  }
};

class LuaLocalizationHelperTest : public ProceduresTest {
 protected:
  // The order matters: the base fixture provides the world, the assets must be on disk before
  // start-up reads them, and the Lua code can run once the Lua procedure is reached. The script
  // then keeps the helper and two result lists as globals, and each callback appends the asset
  // name it receives, so tests can check both outcome and order.
  void SetUp() override {
    ProceduresTest::SetUp();
    m_World->Types().Register(FontProbeForm::TypeInfo());
    CopyDemoAssets();
    WriteDictionary("English", "Story1", {{5001, "A story begins."}});
    Boot();
    ASSERT_TRUE(StepUntil<ProcedureLua>(10));
    Run(R"(
      helper = Brackenly.GameEntry.LuaMgr.GetLuaLocalizationHelper
      loaded, failed = {}, {}
      function OnLoaded(name) loaded[#loaded + 1] = name end
      function OnFailed(name) failed[#failed + 1] = name end
      helper:LuaSetInit(OnLoaded, OnFailed))");
  }
  void WriteDictionary(const std::string& language, const std::string& name,
                       const std::vector<std::pair<std::int32_t, std::string>>& entries) {
    // Replaces or creates the file on disk, so a test can supply a dictionary after start-up as
    // well.
    framework::test::WriteFile(DictionaryPath(language, name), Records(entries));
  }
  std::filesystem::path DictionaryPath(const std::string& language, const std::string& name) const {
    return AssetRoot() / "Assets/GameMain/Localization" / language / "Dictionaries" / (name + ".bytes");
  }
  // The asset name the callbacks report: the same path as DictionaryPath, but without the asset
  // root.
  static std::string Asset(const std::string& language, const std::string& name) {
    return "Assets/GameMain/Localization/" + language + "/Dictionaries/" + name + ".bytes";
  }
  void Run(const std::string& code) { GameEntry::LuaMgr()->GetLuaEnv()->DoString(code, "test"); }
  // The Lua list `global`, in order.
  std::vector<std::string> List(const char* global) {
    // The list is joined in Lua and read back as one string, then split at the line breaks. This
    // relies on names without line breaks; an empty list gives an empty string and so an empty
    // vector.
    Run(std::string("__joined = table.concat(") + global + ", '\\n')");
    const std::string joined = GameEntry::LuaMgr()->GetLuaEnv()->Global().Get<std::string>("__joined").value_or("");
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < joined.size()) {
      const std::size_t end = joined.find('\n', start);
      out.push_back(joined.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return out;
  }
  LuaLocalizationHelper& Helper() { return *GameEntry::LuaMgr()->GetLuaLocalizationHelper(); }
  framework::LocalizationComponent& Localization() { return *GameEntry::Localization(); }
};

TEST_F(LuaLocalizationHelperTest, StoryChangeLoadsDefaultThenTheStoryOnce) {
  // Changing the story already queues Story1 behind Default, so the explicit second request must
  // not add it again.
  Run(R"(helper:GameingChangeStoryLanguage("Story1")
         helper:LoadDictionary("Story1"))");
  EXPECT_EQ(Localization().Count(), 0U);  // emptied first
  // Default is already being loaded and so is not in the waiting list.
  EXPECT_THAT(Helper().NeedLoadDictionaryName(), ElementsAre(Asset("English", "Story1")));
  Step(4);
  // Both names appear once, with Default first, which confirms that the repeated request was
  // dropped.
  EXPECT_THAT(List("loaded"), ElementsAre(Asset("English", "Default"), Asset("English", "Story1")));
  EXPECT_TRUE(List("failed").empty());
  EXPECT_TRUE(Localization().HasRawString("1001"));
  EXPECT_EQ(Localization().GetString("5001"), "A story begins.");
  EXPECT_TRUE(Helper().NeedLoadDictionaryName().empty());
  EXPECT_EQ(Helper().GetLocalizationLanguage(), 14);
}

TEST_F(LuaLocalizationHelperTest, SecondLuaSetInitStillReportsEachDictionaryOnce) {
  // Registering the callbacks again must not make them fire twice. The dictionaries are removed
  // first because Default was loaded at start-up, and loading its keys again would fail as
  // duplicates.
  Run(R"(helper:LuaSetInit(OnLoaded, OnFailed)
         helper:RemoveAllDictionary()
         helper:LoadDictionary("Default"))");
  Step(3);
  EXPECT_THAT(List("loaded"), ElementsAre(Asset("English", "Default")));
}

TEST_F(LuaLocalizationHelperTest, FailedDefaultIsReportedAndTheStoryWaits) {
  // Removed after start-up, so the fixture's own load succeeded and just the reload fails.
  std::filesystem::remove(DictionaryPath("English", "Default"));
  framework::test::LogCapture log;
  Run(R"(helper:GameingChangeStoryLanguage("Story1"))");
  Step(4);
  EXPECT_THAT(List("failed"), ElementsAre(Asset("English", "Default")));
  EXPECT_TRUE(List("loaded").empty());
  EXPECT_FALSE(Localization().HasRawString("5001"));
  // A failure does not skip ahead: Story1 stays queued, and neither callback has been called for
  // it.
  EXPECT_THAT(Helper().NeedLoadDictionaryName(), ElementsAre(Asset("English", "Story1")));
  EXPECT_TRUE(log.Contains({"Default.bytes"}));
  // The next request starts again at once, and the waiting story follows it.
  WriteDictionary("English", "Default", {{1001, "Welcome"}});
  // Story1 is not requested again here; it loads because it was still waiting.
  Run(R"(helper:LoadDictionary("Default"))");
  Step(4);
  EXPECT_THAT(List("loaded"), ElementsAre(Asset("English", "Default"), Asset("English", "Story1")));
}

TEST_F(LuaLocalizationHelperTest, SwitchToRussianStoresFontsAndLoadsInOrder) {
  WriteDictionary("Russian", "Default", {{1001, "Dobro pozhalovat"}});
  WriteDictionary("Russian", "Story1", {{5001, "Istoriya"}});
  // An entry from no dictionary shows that the switch empties the manager rather than replacing
  // matching keys.
  Localization().AddRawString("stale", "x");
  Run(R"(helper:SetLocalizationLanguage(39, "Story1"))");
  EXPECT_FALSE(Localization().HasRawString("stale"));
  EXPECT_EQ(Helper().GetLocalizationLanguage(), 39);
  Step(1);  // the settings are saved at the end of the frame
  // A second store reads the saved file, so this checks what reached the disk and not the running
  // game's own settings.
  framework::SettingStore stored(PersistentPath());
  ASSERT_TRUE(stored.Load());
  EXPECT_EQ(stored.GetString(Constant::Setting::Language), "Russian");
  Step(4);
  // The font and both dictionaries arrive over several frames, so they are checked after stepping,
  // while the language number changes at once.
  ASSERT_NE(UiFonts::MainRichTextFont(), nullptr);
  EXPECT_EQ(UiFonts::MainRichTextFont()->GetName(),
            "Assets/GameMain/FontRichText/Russian/Russian_SDF_512.asset");
  EXPECT_THAT(List("loaded"), ElementsAre(Asset("Russian", "Default"), Asset("Russian", "Story1")));
  EXPECT_EQ(Localization().GetString("5001"), "Istoriya");
}

TEST_F(LuaLocalizationHelperTest, SwitchReFontsOpenForms) {
  WriteDictionary("Russian", "Default", {{1001, "Dobro pozhalovat"}});
  const std::string asset = "Assets/GameMain/Templates/UI/UIPanel/Probe.template";
  // The label sits on a child of the form's object, so the new font has to reach objects below the
  // form and not just its root.
  framework::test::WriteFile(AssetRoot() / asset, R"({"name": "Probe", "rect": {},
      "components": [ { "type": "Canvas" }, { "type": "FontProbeForm" } ],
      "children": [ { "name": "Label", "components": [ { "type": "RichTextLabel" } ] } ] })");
  framework::UIComponent& ui = *GameEntry::UI();
  ui.OpenUIForm(asset, "Default");
  Step(3);
  framework::UIForm* opened = ui.GetUIForm(asset);
  ASSERT_NE(opened, nullptr);
  auto* form = dynamic_cast<UI::UGuiForm*>(opened->Logic());
  ASSERT_NE(form, nullptr);
  auto* label = form->GetSceneObject()->GetComponentInChildren<engine::RichTextLabel>(true);
  ASSERT_NE(label, nullptr);
  ASSERT_NE(label->GetFont(), nullptr);
  // Confirms the starting font, without which the check after the switch would prove little.
  EXPECT_THAT(label->GetFont()->GetName(), HasSubstr("English_SDF_512"));
  Run(R"(helper:SetLocalizationLanguage(39, "Story1"))");
  Step(3);
  ASSERT_NE(label->GetFont(), nullptr);
  // The same label object is checked again: the open form is updated in place and is not reopened.
  EXPECT_THAT(label->GetFont()->GetName(), HasSubstr("Russian_SDF_512"));
}

TEST_F(LuaLocalizationHelperTest, SameLanguageDoesNothingAndBadNumbersAreErrors) {
  // 14 is the language already in use, so nothing is emptied or reloaded and key 1001 from
  // start-up is still there.
  Run(R"(helper:SetLocalizationLanguage(14, "Story1"))");
  // Gives a load started by mistake enough frames to report itself.
  Step(3);
  EXPECT_TRUE(List("loaded").empty());
  EXPECT_TRUE(Localization().HasRawString("1001"));
  try {
    // An invalid number raises an error in the script, which comes out of DoString as a C++
    // exception.
    Run(R"(helper:SetLocalizationLanguage(51, "Story1"))");
    FAIL() << "expected a Lua error";
  } catch (const lua::LuaError& e) {
    EXPECT_THAT(e.what(), HasSubstr("51 is not a language number"));
  }
}

TEST_F(LuaLocalizationHelperTest, ShutdownDropsTheCallbacks) {
  // Emptying the manager first means that key 1001, when found below, must come from this load and
  // not from start-up.
  Run(R"(helper:Shutdown()
         helper:RemoveAllDictionary()
         helper:LoadDictionary("Default"))");
  Step(3);
  EXPECT_TRUE(List("loaded").empty());
  EXPECT_TRUE(Localization().HasRawString("1001"));  // the dictionary itself still loads
  // The helper still follows the load to its end without callbacks, so no dictionary is left
  // marked as loading.
  EXPECT_FALSE(Helper().CurLoadDictionaryName().has_value());
}

TEST_F(LuaLocalizationHelperTest, MissingFontLoadsNoDictionary) {
  // Without its font folder, the switch stops before the dictionaries.
  std::filesystem::remove_all(AssetRoot() / "Assets/GameMain/FontRichText/German");
  Run(R"(helper:SetLocalizationLanguage(20, "Story1"))");
  Step(4);
  EXPECT_TRUE(List("loaded").empty());
  // The failure callback reports dictionaries, so a missing font does not reach it. The old
  // entries are already gone by then, which leaves the manager empty.
  EXPECT_TRUE(List("failed").empty());
  EXPECT_EQ(Localization().Count(), 0U);
}

}  // namespace
}  // namespace Brackenly::test
