/*
 * Fills the static slots through which other code reaches the managers and game components. Start
 * locates the "Customs" child, then fills the framework slots and the game slots from the
 * component registry. The Lua host takes a separate path: InitCustomsLuaComponents runs a
 * registered loader, and the host arrives later through SetLuaMgr or its failure through
 * FailLuaHost. The slots hold weak references, so getters can return null and callers must test
 * for it.
 */
#include "game/entry/game_entry.h"

#include "engine/core/log.h"
#include "engine/scene/transform.h"
#include "framework/components/base_component.h"
#include "framework/components/event_component.h"
#include "framework/components/localization_component.h"
#include "framework/components/procedure_component.h"
#include "framework/components/resource_component.h"
#include "framework/components/setting_component.h"
#include "framework/core/app_environment.h"
#include "framework/core/exception.h"
#include "game/entry/asset_utility.h"
#include "game/camera/camera_component.h"
#include "game/entry/builtin_data_component.h"
#include "game/input/input_component.h"
#include "game/entry/current_language.h"
#include "game/entity/model_component.h"
#include "game/sdk/sdk_bridge.h"

namespace Brackenly {

void GameEntry::Start() {
  engine::Transform* customs = GetTransform()->Find("Customs");
  if (!customs) {
    // Returning here leaves the slots unfilled, so getters return null on a first start.
    framework::AppEnvironment::ReportFatal("The boot scene's root object '" + GetSceneObject()->GetName() +
                                           "' has no child named 'Customs'; the game can not start.");
    return;
  }
  // A weak reference lets the scene alone decide how long "Customs" lives.
  m_CustomsObject = engine::WeakFrom(customs->GetSceneObject());
  InitBuiltinComponents();
  InitCustomsComponents();
}

void GameEntry::InitBuiltinComponents() {
  // In the order of the registry's table.
  s_Base.Fill();
  s_Config.Fill();
  s_DataNode.Fill();
  s_DataTable.Fill();
  s_Debugger.Fill();
  s_Download.Fill();
  s_Entity.Fill();
  s_Event.Fill();
  s_FileSystem.Fill();
  s_Localization.Fill();
  s_Network.Fill();
  s_ObjectPool.Fill();
  s_Procedure.Fill();
  s_Resource.Fill();
  s_Scene.Fill();
  s_Setting.Fill();
  s_Sound.Fill();
  s_UI.Fill();
  s_WebRequest.Fill();
}

void GameEntry::InitCustomsComponents() {
  s_BuiltinData.Fill();
  s_ModelMgr.Fill();
  s_SdkBridge.Fill();
  s_CameraMgr.Fill();
  s_InputMgr.Fill();
}

// These getters are defined here because the header only forward-declares their types, and the
// slot's IsAlive call needs the complete class.
BuiltinDataComponent* GameEntry::BuiltinData() { return s_BuiltinData.Get(); }
SDKBridge* GameEntry::SdkBridge() { return s_SdkBridge.Get(); }
ModelComponent* GameEntry::ModelMgr() { return s_ModelMgr.Get(); }
CameraComponent* GameEntry::CameraMgr() { return s_CameraMgr.Get(); }
InputComponent* GameEntry::InputMgr() { return s_InputMgr.Get(); }

LuaComponent* GameEntry::LuaMgr() {
  auto locked = s_LuaMgrLife.lock();
  // Both tests are needed: an object already destroyed in the scene can still be held in memory by
  // another shared pointer. The lock ends on return, so the caller gets a pointer it does not own.
  return locked && locked->IsAlive() ? s_LuaMgr : nullptr;
}

void GameEntry::FailLuaHost(std::string message) {
  // Logging comes first because the move below empties the message.
  engine::LogError("{}", message);
  s_LuaHostError = std::move(message);
}

void GameEntry::SetLuaMgr(LuaComponent* host, std::weak_ptr<engine::Object> life) {
  s_LuaMgr = host;
  // A null host also discards the given life, so the pair is cleared together.
  s_LuaMgrLife = host ? std::move(life) : std::weak_ptr<engine::Object>();
}

void GameEntry::SetLuaHostLoader(void (*loader)()) { s_LuaHostLoader = loader; }

void GameEntry::InitCustomsLuaComponents() {
  if (LuaMgr()) return;
  // Cleared only when a new attempt begins, so LuaHostError describes that attempt and not an
  // earlier one.
  s_LuaHostError.clear();
  if (!s_LuaHostLoader) {
    throw framework::FrameworkException(
        "GameEntry.InitCustomsLuaComponents can not load the Lua host: no Lua host is registered.");
  }
  s_LuaHostLoader();
}

engine::SceneObject* GameEntry::CustomsObject() {
  auto locked = m_CustomsObject.lock();
  return locked && locked->IsAlive() ? locked.get() : nullptr;
}

// The registered loader is kept, so InitCustomsLuaComponents can run again without another
// SetLuaHostLoader call.
void GameEntry::ResetForTests() {
  s_Base.Reset();
  s_Config.Reset();
  s_DataNode.Reset();
  s_DataTable.Reset();
  s_Debugger.Reset();
  s_Download.Reset();
  s_Entity.Reset();
  s_Event.Reset();
  s_FileSystem.Reset();
  s_Localization.Reset();
  s_Network.Reset();
  s_ObjectPool.Reset();
  s_Procedure.Reset();
  s_Resource.Reset();
  s_Scene.Reset();
  s_Setting.Reset();
  s_Sound.Reset();
  s_UI.Reset();
  s_WebRequest.Reset();
  s_BuiltinData.Reset();
  s_SdkBridge.Reset();
  s_ModelMgr.Reset();
  s_CameraMgr.Reset();
  s_InputMgr.Reset();
  SetLuaMgr(nullptr, {});
  s_LuaHostError.clear();
  m_CustomsObject.reset();
}

std::string CurrentLanguageName() {
  auto* localization = GameEntry::Localization();
  // Without a localization manager the result is the name of Unspecified, not an error.
  framework::Language language = localization ? localization->GetLanguage() : framework::Language::Unspecified;
  return std::string(framework::LanguageName(language));
}

}  // namespace Brackenly
