// The component registry of the game: every framework manager and game
// component, looked up once when the boot scene starts and served to all
// later code (the scripts included) through static properties.
#pragma once

#include <memory>
#include <string>

#include "engine/core/asset.h"
#include "engine/scene/component.h"
#include "engine/scene/component_types.h"
#include "engine/scene/scene_object.h"
#include "framework/components/base_component.h"
#include "framework/components/data_table_component.h"
#include "framework/components/download_component.h"
#include "framework/components/entity_component.h"
#include "framework/components/event_component.h"
#include "framework/components/localization_component.h"
#include "framework/components/network_component.h"
#include "framework/components/procedure_component.h"
#include "framework/components/resource_component.h"
#include "framework/components/scene_component.h"
#include "framework/components/setting_component.h"
#include "framework/components/small_manager_components.h"
#include "framework/components/sound_component.h"
#include "framework/components/ui_component.h"
#include "framework/components/web_request_component.h"
#include "framework/registry/component_registry.h"


namespace Brackenly {

class BuiltinDataComponent;
class ModelComponent;
class CameraComponent;
class InputComponent;
class SDKBridge;
class LuaComponent;

// A registry entry: a weak reference that reads as null once its component
// is destroyed.
template <class T>
class RegistrySlot {
 public:
  T* Get() const {
    auto locked = m_Ref.lock();
    return locked && locked->IsAlive() ? locked.get() : nullptr;
  }
  void Fill() { m_Ref = framework::ComponentRegistry::Get<T>(); }
  void Set(const std::shared_ptr<T>& value) { m_Ref = value; }
  void Reset() { m_Ref.reset(); }

 private:
  std::weak_ptr<T> m_Ref;
};

class GameEntry final : public engine::Component {
 public:
  const char* TypeName() const override { return "GameEntry"; }
  // The registry is filled before any other component starts.
  int ExecutionOrder() const override { return -1000; }
  static engine::ComponentTypeInfo TypeInfo() { return engine::DescribeComponent<GameEntry>("GameEntry", {}); }

  // Framework managers.
  static framework::BaseComponent* Base() { return s_Base.Get(); }
  static framework::ConfigComponent* Config() { return s_Config.Get(); }
  static framework::DataNodeComponent* DataNode() { return s_DataNode.Get(); }
  static framework::DataTableComponent* DataTable() { return s_DataTable.Get(); }
  static framework::DebuggerComponent* Debugger() { return s_Debugger.Get(); }
  static framework::DownloadComponent* Download() { return s_Download.Get(); }
  static framework::EntityComponent* Entity() { return s_Entity.Get(); }
  static framework::EventComponent* Event() { return s_Event.Get(); }
  static framework::FileSystemComponent* FileSystem() { return s_FileSystem.Get(); }
  static framework::LocalizationComponent* Localization() { return s_Localization.Get(); }
  static framework::NetworkComponent* Network() { return s_Network.Get(); }
  static framework::ObjectPoolComponent* ObjectPool() { return s_ObjectPool.Get(); }
  static framework::ProcedureComponent* Procedure() { return s_Procedure.Get(); }
  static framework::ResourceComponent* Resource() { return s_Resource.Get(); }
  static framework::SceneComponent* Scene() { return s_Scene.Get(); }
  static framework::SettingComponent* Setting() { return s_Setting.Get(); }
  static framework::SoundComponent* Sound() { return s_Sound.Get(); }
  static framework::UIComponent* UI() { return s_UI.Get(); }
  static framework::WebRequestComponent* WebRequest() { return s_WebRequest.Get(); }

  // Game components.
  static BuiltinDataComponent* BuiltinData();
  static SDKBridge* SdkBridge();
  static ModelComponent* ModelMgr();
  static CameraComponent* CameraMgr();
  static InputComponent* InputMgr();
  // The Lua host, set by the host itself once its template has loaded.
  static LuaComponent* LuaMgr();
  // Fills (or, with a null host, clears) LuaMgr. The entry does not know the
  // host's type: `life` is the same object, whose liveness LuaMgr reads.
  static void SetLuaMgr(LuaComponent* host, std::weak_ptr<engine::Object> life);
  // The host's loader: logs why the Lua host could not be built and keeps it
  // for LuaHostError (the start-up reports it).
  static void FailLuaHost(std::string message);
  // The Lua host registers the function that InitCustomsLuaComponents runs.
  static void SetLuaHostLoader(void (*loader)());

  // Fills the framework-manager properties from the component registry.
  static void InitBuiltinComponents();
  // Fills the game-component properties from the component registry.
  static void InitCustomsComponents();
  // Creates the Lua host unless a live one exists, through the loader the
  // Lua host registered with SetLuaHostLoader: loads its template
  // asynchronously and, once loaded, builds it under "Customs" as
  // "LuaComponent" and fills LuaMgr. A failed load is logged and leaves
  // LuaMgr empty. A load already under way is not waited for, so two calls
  // before the first load completes build two hosts; LuaMgr names the
  // later one. Throws framework::FrameworkException without a resource
  // manager or without a registered Lua host.
  static void InitCustomsLuaComponents();
  // Why the last InitCustomsLuaComponents can not give a host (its template
  // failed to load or to build), or empty.
  static const std::string& LuaHostError() { return s_LuaHostError; }

  // The "Customs" object under the root (null before the start sequence).
  static engine::SceneObject* CustomsObject();

  // Forgets every property (tests, and a restarted game).
  static void ResetForTests();

 protected:
  // The start sequence: find "Customs", then fill both tables.
  void Start() override;

 private:
  static inline std::string s_LuaHostError;
  static inline RegistrySlot<framework::BaseComponent> s_Base;
  static inline RegistrySlot<framework::ConfigComponent> s_Config;
  static inline RegistrySlot<framework::DataNodeComponent> s_DataNode;
  static inline RegistrySlot<framework::DataTableComponent> s_DataTable;
  static inline RegistrySlot<framework::DebuggerComponent> s_Debugger;
  static inline RegistrySlot<framework::DownloadComponent> s_Download;
  static inline RegistrySlot<framework::EntityComponent> s_Entity;
  static inline RegistrySlot<framework::EventComponent> s_Event;
  static inline RegistrySlot<framework::FileSystemComponent> s_FileSystem;
  static inline RegistrySlot<framework::LocalizationComponent> s_Localization;
  static inline RegistrySlot<framework::NetworkComponent> s_Network;
  static inline RegistrySlot<framework::ObjectPoolComponent> s_ObjectPool;
  static inline RegistrySlot<framework::ProcedureComponent> s_Procedure;
  static inline RegistrySlot<framework::ResourceComponent> s_Resource;
  static inline RegistrySlot<framework::SceneComponent> s_Scene;
  static inline RegistrySlot<framework::SettingComponent> s_Setting;
  static inline RegistrySlot<framework::SoundComponent> s_Sound;
  static inline RegistrySlot<framework::UIComponent> s_UI;
  static inline RegistrySlot<framework::WebRequestComponent> s_WebRequest;
  static inline RegistrySlot<BuiltinDataComponent> s_BuiltinData;
  static inline RegistrySlot<SDKBridge> s_SdkBridge;
  static inline RegistrySlot<ModelComponent> s_ModelMgr;
  static inline RegistrySlot<CameraComponent> s_CameraMgr;
  static inline RegistrySlot<InputComponent> s_InputMgr;
  static inline LuaComponent* s_LuaMgr = nullptr;
  static inline std::weak_ptr<engine::Object> s_LuaMgrLife;
  static inline void (*s_LuaHostLoader)() = nullptr;
  static inline std::weak_ptr<engine::SceneObject> m_CustomsObject;
};

}  // namespace Brackenly
