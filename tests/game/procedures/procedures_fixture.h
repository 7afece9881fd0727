// The boot scene's managers and the game's four start-up procedures in a
// real world over a temp asset root holding the demo's compiled tables,
// dictionary, fonts, emoji sheet and Lua host template.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/scene/world.h"
#include "framework/procedure/procedure_base.h"
#include "game/entry/game_entry.h"
#include "tests/framework/support/test_support.h"

namespace Brackenly::test {

struct BootOptions {
  bool EditorResourceMode = true;
  int EditorLanguage = 0;                // language number, 0 = none
  std::string DeviceLanguage = "English";
  std::string StoredSettings;            // Settings.json text written before the boot ("" = none)
  int ResourceMode = 0;                  // "resourceMode" of the resource component
};

class ProceduresTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Copies the demo's Base tables (not Scene and SystemSound unless asked),
  // dictionaries, rich-text assets and host template, and writes a launch
  // module that records its start in the global "started".
  void CopyDemoAssets(bool withOptionalTables = false);
  // Loads the boot scene; the procedures start in its first frame.
  void Boot(const BootOptions& options = {});
  void Step(int frames = 1);
  // Steps until the current procedure is TProcedure (at most `frames`).
  template <class TProcedure>
  bool StepUntil(int frames) {
    for (int i = 0; i < frames && !In<TProcedure>(); ++i) Step();
    return In<TProcedure>();
  }
  template <class TProcedure>
  bool In() const {
    auto* procedure = GameEntry::Procedure();
    return procedure && dynamic_cast<TProcedure*>(procedure->CurrentProcedure()) != nullptr;
  }
  // The settings file as another run would read it.
  std::string SettingsFile() const;
  const std::filesystem::path& AssetRoot() const { return m_AssetRoot; }
  const std::filesystem::path& PersistentPath() const { return m_PersistentPath; }

  framework::test::TempDir m_Root;
  std::filesystem::path m_AssetRoot;
  std::filesystem::path m_PersistentPath;
  std::unique_ptr<engine::World> m_World;
};

}  // namespace Brackenly::test
