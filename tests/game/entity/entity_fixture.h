// The Lua host over a boot scene with the entity, data-table and event
// managers, a DREntity table whose rows name templates in the asset root,
// and helpers to show entities and step frames.
#pragma once

#include <string>

#include "framework/components/entity_component.h"
#include "framework/pool/reference_pool.h"
#include "game/datatable/rows_presentation.h"
#include "game/entity/brk_entity.h"
#include "game/entity/entity_data.h"
#include "game/entity/entity_extension.h"
#include "game/entity/timer_task.h"
#include "tests/game/playerprefs/prefs_fixture.h"

namespace Brackenly::Entity::test {

// DREntity rows: 1 Emoji (template exists), 2 Missing (no template).
inline constexpr const char* kEntityRows =
    "#\tId\tNote\tTypeId\tAssetDirectory\tAssetName\n"
    "\t1\temoji\t1\tEntities\tEmoji\n"
    "\t2\tgone\t2\tEntities\tMissing\n";

class EntityTest : public Brackenly::test::ScriptServicesTest {
 protected:
  // Boots with the managers (the model component on "Customs", over its
  // "InvestModelPool"), starts the Lua host, writes the emoji template and
  // loads the DREntity rows.
  void BootEntities(const std::string& rows = kEntityRows) {
    framework::ReferencePool::ResetForTests();
    WriteTemplate("Entities/Emoji", R"({ "name": "Emoji", "children": [ { "name": "Anchor" } ] })");
    const std::string scene = R"({
      "name": "Root",
      "components": [
        { "type": "GameEntry" }, { "type": "BaseComponent", "editorResourceMode": true },
        { "type": "EventComponent" }, { "type": "ResourceComponent" }, { "type": "SettingComponent" },
        { "type": "DataTableComponent" },
        { "type": "EntityComponent", "entityGroups": ["Role", "Line", "Emoji", "Building"] } ],
      "children": [ { "name": "Customs", "components": [ { "type": "ModelComponent" } ],
                      "children": [ { "name": "InvestModelPool" } ] } ] })";
    engine::MemoryAssetSource assets(m_World->TypesPtr());
    auto boot = engine::TemplateAsset::Parse("Boot.scene", scene, m_World->TypesPtr(), &assets);
    engine::LoadScene(*boot, *m_World);
    Step();
    ASSERT_NE(GameEntry::CustomsObject(), nullptr);
    WriteScript("Base/LuaLaunch", R"(
      function errorOf(f, ...)
        local ok, err = pcall(f, ...)
        return ok and "no error" or tostring(err)
      end
    )");
    ASSERT_NE(StartHost(), nullptr);
    framework::DataTable& table = GameEntry::DataTable()->CreateDataTable<DREntity>();
    const auto result = table.ParseData("Entity.txt", rows);
    ASSERT_TRUE(result.Ok) << result.ErrorMessage;
  }
  void TearDown() override {
    Brackenly::test::ScriptServicesTest::TearDown();
    framework::ReferencePool::ResetForTests();
  }
  // Writes Assets/GameMain/Templates/<path>.template.
  void WriteTemplate(const std::string& path, const std::string& json) {
    framework::test::WriteFile(AssetRoot() / "Assets/GameMain/Templates" / (path + ".template"), json);
  }
  framework::EntityComponent& Entities() { return *GameEntry::Entity(); }
  // A pooled record, as the scripts' helper makes one.
  static EntityData* Data(int id, int typeId, glm::vec3 position = glm::vec3(0.0F)) {
    auto* data = framework::ReferencePool::Acquire<EntityData>();
    data->Init(id, typeId);
    data->SetPosition(position);
    return data;
  }
  // Shows an entity of DREntity row `typeId` and runs the frames that load it.
  BRKEntity* Show(int id, int typeId = 1, const std::string& logic = "GameRoleEmojiEntityModel",
                  const std::string& group = "Emoji", glm::vec3 position = glm::vec3(0.0F)) {
    EntityExtension::ShowEntity(Entities(), logic, group, 90, Data(id, typeId, position));
    Frames(2);
    return EntityExtension::GetGameEntity(Entities(), id);
  }
  void Frames(int count, double dt = 0.02) {
    for (int i = 0; i < count; ++i) Step(dt);
  }
  // Records handed out and not given back.
  template <class T>
  static int InUse() {
    return framework::ReferencePool::GetInfo<T>().UsingReferenceCount;
  }
  // A Lua function defined by `source` (an expression), e.g. "function(id) end".
  lua::LuaFunction Function(const std::string& source) {
    Run("made = " + source);
    return GameEntry::LuaMgr()->GetLuaEnv()->Global().GetFunction("made");
  }
};

}  // namespace Brackenly::Entity::test
