// Loads what the host needs before the scripts take over: the presentation
// data tables, the default dictionary, the language's main UI font and the
// emoji sheet, and the Lua host itself. Leaves for ProcedureLua once every
// load has succeeded and the host exists; a failed load keeps it waiting
// (and is logged, naming the asset).
#pragma once

#include <any>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "framework/event/event_pool.h"
#include "game/procedures/procedure_base.h"

namespace Brackenly {

class ProcedurePreload final : public ProcedureBase {
 public:
  // The presentation tables, loaded from "Base" in this order.
  static constexpr std::array<std::string_view, 6> DataTableNames = {"Music",  "UISound",        "UIForm",
                                                                     "Model",  "SelectRoleInfo", "RoleHeadInfo"};
  // Loaded with them when the asset root has their assets (the scene and
  // system-sound rows the scripts' helpers read).
  static constexpr std::array<std::string_view, 2> OptionalDataTableNames = {"Scene", "SystemSound"};
  static constexpr const char* RichTextFontAssetKey = "RichTextFontAsset.{0}";
  static constexpr const char* RichTextEmojiKey = "RichTextEmoji.{0}";

  bool UseNativeDialog() const override { return true; }
  const char* ProcedureName() const override { return "ProcedurePreload"; }

  // Load key -> done, for this visit.
  const std::map<std::string, bool>& LoadedFlags() const { return m_LoadedFlag; }
  // Load key -> why it failed, for this visit (the flag stays false).
  const std::map<std::string, std::string>& FailedLoads() const { return m_Failed; }
  // The loads still under way and the Lua host when it is still awaited.
  std::string WaitingFor() const override;
  // Some load (or the Lua host) failed and nothing else is still loading.
  bool StartupBlocked() const override;
  std::string StartupFailure() const override;

 protected:
  void OnEnter(ProcedureOwner& procedureOwner) override;
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
  void OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) override;

 private:
  void PreloadResources();
  void LoadDataTable(std::string_view dataTableName);
  void LoadDictionary(std::string_view dictionaryName);
  void LoadFont(std::string_view fontName);
  void LoadEmoji(std::string_view emojiName);
  // Loads a rich-text asset (font or emoji sheet) under its preload flag
  // `key`; `apply` gets it once loaded, a failure is logged as the `what`.
  using RichTextAssetHandler = std::function<void(const std::string&, const std::shared_ptr<engine::Asset>&)>;
  void LoadRichTextAsset(std::string key, std::string_view assetName, const char* what, RichTextAssetHandler apply);
  void Subscribe();
  void Unsubscribe();
  bool IsOurs(const std::any& userData) const;
  // Adds a key of this visit, not done.
  void AddFlag(const std::string& key);
  // Marks a key of this visit done; other keys are not ours to add.
  void SetLoaded(const std::string& key);
  // Records a failed load of this visit and logs it, naming the asset.
  void SetFailed(const std::string& key, const std::string& reason);
  // The Lua host is not there and can not come any more.
  bool HostFailed() const;

  void OnLoadDataTableSuccess(const framework::GameEventArgs& e);
  void OnLoadDataTableFailure(const framework::GameEventArgs& e);
  void OnLoadDictionarySuccess(const framework::GameEventArgs& e);
  void OnLoadDictionaryFailure(const framework::GameEventArgs& e);

  std::map<std::string, bool> m_LoadedFlag;
  std::map<std::string, std::string> m_Failed;
  std::size_t m_Pending = 0;  // flags neither done nor failed
  std::string m_HostStartError;  // creating the Lua host failed at once
  // Subscriptions on the event pool of this visit: (event id, token).
  std::vector<std::pair<int, framework::EventToken>> m_Subscriptions;
  bool m_WaitingForHostLogged = false;
  // Asset callbacks hold this weakly: a load delivered after the procedures
  // are gone does nothing.
  std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};

}  // namespace Brackenly
