// The Lua host over a boot scene with the entity, data-table and event
// managers, a DREntity table whose rows name templates in the asset root,
// and helpers to show entities and step frames.
#pragma once

#include <string>

#include "engine/camera/camera.h"
#include "engine/platform/screen.h"
#include "engine/scene/transform.h"
#include "engine/ui/event_system.h"
#include "engine/ui/physics2d_raycaster.h"
#include "framework/components/entity_component.h"
#include "framework/pool/reference_pool.h"
#include "game/datatable/rows_presentation.h"
#include "game/entity/brk_entity.h"
#include "game/entity/entity_data.h"
#include "game/entity/entity_extension.h"
#include "game/entity/timer_task.h"
#include "tests/game/playerprefs/prefs_fixture.h"

namespace Brackenly::Entity::test {

// DREntity rows: 1 Emoji, 2 Missing (no template), 3 RoleCard,
// 4 VampireCard, 5 Line, 6 Building.
inline constexpr const char* kEntityRows =
    "#\tId\tNote\tTypeId\tAssetDirectory\tAssetName\n"
    "\t1\temoji\t1\tEntities\tEmoji\n"
    "\t2\tgone\t2\tEntities\tMissing\n"
    "\t3\trole\t3\tEntities\tRoleCard\n"
    "\t4\tvampire\t4\tEntities\tVampireCard\n"
    "\t5\tline\t5\tEntities\tLine\n"
    "\t6\tbuilding\t6\tEntities\tBuilding\n";

// The parts of a role card, as its logic finds them by path.
inline constexpr const char* kRoleCardParts = R"(
      { "name": "BG", "components": [ { "type": "SpriteRenderer", "material": "Assets/GameMain/Materials/Card.mat" } ] },
      { "name": "InnerBG", "components": [ { "type": "SpriteRenderer", "material": "Assets/GameMain/Materials/Card.mat" } ] },
      { "name": "Head", "components": [ { "type": "SpriteRenderer", "material": "Assets/GameMain/Materials/Card.mat" } ] },
      { "name": "PetHead", "active": false, "components": [ { "type": "SpriteRenderer" } ] },
      { "name": "Age", "children": [ { "name": "AgeText", "components": [ { "type": "WorldTextLabel" } ] } ] },
      { "name": "MoneyInfo", "children": [ { "name": "MakeMoney", "components": [ { "type": "WorldTextLabel" } ] } ] },
      { "name": "Animation", "position": [0.3, 0, 0],
        "children": [ { "name": "MakeMoney", "active": false, "components": [ { "type": "WorldTextLabel" } ] } ] },
      { "name": "JailBG", "active": false })";

class EntityTest : public Brackenly::test::ScriptServicesTest {
 protected:
  // Boots with the managers (the model component on "Customs", over its
  // "InvestModelPool"), starts the Lua host, writes the emoji template and
  // loads the DREntity rows.
  void BootEntities(const std::string& rows = kEntityRows) {
    framework::ReferencePool::ResetForTests();
    WriteTemplate("Entities/Emoji", R"({ "name": "Emoji", "children": [ { "name": "Anchor" } ] })");
    framework::test::WriteFile(AssetRoot() / "Assets/GameMain/Materials/Card.mat",
                               R"({ "shader": "Custom/Card", "ints": { "_IsGrayScale": 0 } })");
    framework::test::WriteFile(AssetRoot() / "Assets/GameMain/Materials/Gauge.mat",
                               R"({ "shader": "Custom/Gauge", "floats": { "_Fullnes": 0.5 } })");
    const std::string card = R"({ "name": "RoleCard",
        "components": [ { "type": "EventTrigger" }, { "type": "PolygonCollider2D" } ], "children": [)";
    WriteTemplate("Entities/RoleCard", card + kRoleCardParts + " ] }");
    WriteTemplate("Entities/VampireCard", card + kRoleCardParts + R"(,
        { "name": "BestialityValue", "active": false,
          "components": [ { "type": "SpriteRenderer", "material": "Assets/GameMain/Materials/Gauge.mat" } ] } ] })");
    WriteTemplate("Entities/Line", R"({ "name": "Line", "components": [ { "type": "LineRenderer" } ] })");
    WriteTemplate("Entities/Building", R"({ "name": "Building",
        "components": [ { "type": "SpriteRenderer", "material": "Assets/GameMain/Materials/Card.mat" } ],
        "children": [ { "name": "UIState" } ] })");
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
    engine::SetScreenSize(engine::kDefaultScreenSize.width, engine::kDefaultScreenSize.height);
    Brackenly::test::ScriptServicesTest::TearDown();
    framework::ReferencePool::ResetForTests();
  }
  // Writes Assets/GameMain/Templates/<path>.template.
  void WriteTemplate(const std::string& path, const std::string& json) {
    framework::test::WriteFile(AssetRoot() / "Assets/GameMain/Templates" / (path + ".template"), json);
  }
  framework::EntityComponent& Entities() { return *GameEntry::Entity(); }
  // A world camera at z -10 seeing x, y in -5..5 on a 1000 x 1000 screen,
  // with the raycaster and event system that send pointer events to world
  // objects: world (x, y) is screen (500 + 100 x, 500 + 100 y).
  engine::EventSystem& PointerWorld() {
    engine::SetScreenSize(1000, 1000);
    engine::SceneObject* camera = World().CreateObject("WorldCamera");
    camera->GetTransform()->SetPosition({0, 0, -10});
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<engine::Physics2DRaycaster>();
    return *World().CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
  }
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
