#include "game/procedures/procedure_preload.h"

#include <any>
#include <exception>
#include <memory>

#include "engine/core/log.h"
#include "engine/render/sprite_atlas.h"
#include "engine/ui/text/font_asset.h"
#include "framework/core/text_format.h"
#include "framework/datatable/data_table_events.h"
#include "framework/localization/localization_events.h"
#include "game/datatable/data_table_extension.h"
#include "game/entry/asset_utility.h"
#include "game/entry/constant.h"
#include "game/entry/game_entry.h"
#include "game/localizationhelper/language_font_table.h"
#include "game/procedures/procedure_lua_framework.h"
#include "game/localizationhelper/ui_fonts.h"

namespace Brackenly {
namespace {

// The user data of every load this procedure starts: the procedure itself.
std::any Tag(ProcedurePreload* procedure) { return procedure; }

}  // namespace

void ProcedurePreload::OnEnter(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnEnter(procedureOwner);
  Subscribe();
  m_LoadedFlag.clear();
  m_WaitingForHostLogged = false;
  PreloadResources();
}

void ProcedurePreload::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) {
  ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
  for (const auto& [key, done] : m_LoadedFlag) {
    if (!done) return;
  }
  if (!GameEntry::LuaMgr()) {
    if (!m_WaitingForHostLogged) engine::LogInfo("Preload done; waiting for the Lua host.");
    m_WaitingForHostLogged = true;
    return;
  }
  ChangeState<ProcedureLua>(procedureOwner);
}

void ProcedurePreload::OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) {
  Unsubscribe();
  ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

void ProcedurePreload::PreloadResources() {
  for (std::string_view name : DataTableNames) LoadDataTable(name);
  if (framework::ResourceComponent* resources = GameEntry::Resource()) {
    for (std::string_view name : OptionalDataTableNames) {
      if (resources->HasAsset(AssetUtility::GetDataTableAsset("Base", name, true))) LoadDataTable(name);
    }
  }
  // The built-in dictionary only bridged the start-up; its keys (the
  // dialogs' 101 among them) are in the asset dictionary too, and a key
  // already present would fail the whole read.
  if (framework::LocalizationComponent* texts = GameEntry::Localization()) texts->RemoveAllRawStrings();
  LoadDictionary("Default");
  const framework::LocalizationComponent* localization = GameEntry::Localization();
  const framework::Language language =
      localization ? localization->GetLanguage() : framework::Language::Unspecified;
  LoadFont(LanguageFontTable::GetFontAssetName(language));
  LoadEmoji(LanguageFontTable::EmojiAssetName);

  try {
    GameEntry::InitCustomsLuaComponents();
  } catch (const std::exception& e) {
    engine::LogError("ProcedurePreload: the Lua host can not be created: {}", e.what());
  }
  UiFonts::CloseNativeDialog();
}

void ProcedurePreload::LoadDataTable(std::string_view dataTableName) {
  const std::string asset = AssetUtility::GetDataTableAsset("Base", dataTableName, true);
  m_LoadedFlag[asset] = false;
  framework::DataTableComponent* dataTables = GameEntry::DataTable();
  if (!dataTables) {
    engine::LogError("ProcedurePreload: there is no data-table component to load '{}'.", asset);
    return;
  }
  try {
    DataTableExtension::LoadDataTable(*dataTables, dataTableName, asset, Tag(this));
  } catch (const std::exception& e) {
    engine::LogError("ProcedurePreload: failed to start loading data table '{}': {}", asset, e.what());
  }
}

void ProcedurePreload::LoadDictionary(std::string_view dictionaryName) {
  const std::string asset = AssetUtility::GetDictionaryAsset(dictionaryName, true);
  m_LoadedFlag[asset] = false;
  framework::LocalizationComponent* localization = GameEntry::Localization();
  if (!localization) {
    engine::LogError("ProcedurePreload: there is no localization component to read '{}'.", asset);
    return;
  }
  try {
    localization->ReadData(asset, Constant::AssetPriority::DictionaryAsset, Tag(this));
  } catch (const std::exception& e) {
    engine::LogError("ProcedurePreload: failed to start reading dictionary '{}': {}", asset, e.what());
  }
}

void ProcedurePreload::LoadFont(std::string_view fontName) {
  LoadRichTextAsset(framework::FormatText(RichTextFontAssetKey, {fontName}), fontName, "main font",
                    [](const std::string& assetName, const std::shared_ptr<engine::Asset>& asset) {
                      if (!std::dynamic_pointer_cast<engine::FontAsset>(asset))
                        engine::LogWarning("ProcedurePreload: '{}' is not a font asset; the main font is unchanged.",
                                           assetName);
                      UiFonts::SetMainRichTextFont(asset);
                    });
}

void ProcedurePreload::LoadEmoji(std::string_view emojiName) {
  LoadRichTextAsset(framework::FormatText(RichTextEmojiKey, {emojiName}), emojiName, "emoji sheet",
                    [](const std::string& assetName, const std::shared_ptr<engine::Asset>& asset) {
                      if (!std::dynamic_pointer_cast<engine::SpriteAtlas>(asset))
                        engine::LogWarning("ProcedurePreload: '{}' is not a sprite sheet; the emoji sheet is unchanged.",
                                           assetName);
                      UiFonts::SetMainRichTextSprite(asset);
                    });
}

void ProcedurePreload::LoadRichTextAsset(std::string key, std::string_view assetName, const char* what,
                                         RichTextAssetHandler apply) {
  m_LoadedFlag[key] = false;
  framework::ResourceComponent* resources = GameEntry::Resource();
  if (!resources) return;
  framework::LoadAssetCallbacks callbacks;
  callbacks.LoadAssetSuccess = [this, life = std::weak_ptr<int>(m_Life), key, apply = std::move(apply)](
                                  const std::string& loadedName, const std::shared_ptr<engine::Asset>& asset, float,
                                  const framework::UserData&) {
    if (life.expired()) return;
    SetLoaded(key);
    apply(loadedName, asset);
  };
  callbacks.LoadAssetFailure = [what](const std::string& failedName, framework::LoadResourceStatus,
                                      const std::string& errorMessage, const framework::UserData&) {
    engine::LogError("ProcedurePreload: failed to load the {} '{}': {}", what, failedName, errorMessage);
  };
  resources->LoadAsset(AssetUtility::GetRichTextFontAsset(assetName), Constant::AssetPriority::RichTextFontAsset,
                       std::move(callbacks));
}

void ProcedurePreload::SetLoaded(const std::string& key) {
  if (auto it = m_LoadedFlag.find(key); it != m_LoadedFlag.end()) it->second = true;
}

bool ProcedurePreload::IsOurs(const std::any& userData) const {
  const auto* procedure = std::any_cast<ProcedurePreload*>(&userData);
  return procedure && *procedure == this;
}

void ProcedurePreload::Subscribe() {
  Unsubscribe();
  framework::EventComponent* events = GameEntry::Event();
  if (!events) {
    engine::LogError("ProcedurePreload: there is no event component; the preload can not finish.");
    return;
  }
  auto add = [&](int id, void (ProcedurePreload::*handler)(const framework::GameEventArgs&)) {
    m_Subscriptions.emplace_back(id, events->Subscribe(id, [this, handler](const void*, const framework::GameEventArgs& e) {
                                   (this->*handler)(e);
                                 }));
  };
  add(framework::LoadDataTableSuccessEventArgs::EventId, &ProcedurePreload::OnLoadDataTableSuccess);
  add(framework::LoadDataTableFailureEventArgs::EventId, &ProcedurePreload::OnLoadDataTableFailure);
  add(framework::LoadDictionarySuccessEventArgs::EventId, &ProcedurePreload::OnLoadDictionarySuccess);
  add(framework::LoadDictionaryFailureEventArgs::EventId, &ProcedurePreload::OnLoadDictionaryFailure);
}

void ProcedurePreload::Unsubscribe() {
  if (framework::EventComponent* events = GameEntry::Event()) {
    for (const auto& [id, token] : m_Subscriptions) events->Unsubscribe(id, token);
  }
  m_Subscriptions.clear();
}

void ProcedurePreload::OnLoadDataTableSuccess(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::LoadDataTableSuccessEventArgs&>(e);
  if (IsOurs(args.UserData())) SetLoaded(args.DataTableAssetName());
}

void ProcedurePreload::OnLoadDataTableFailure(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::LoadDataTableFailureEventArgs&>(e);
  if (IsOurs(args.UserData())) {
    engine::LogError("ProcedurePreload: data table '{}' failed to load; the game can not start: {}",
                     args.DataTableAssetName(), args.ErrorMessage());
  }
}

void ProcedurePreload::OnLoadDictionarySuccess(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::LoadDictionarySuccessEventArgs&>(e);
  if (IsOurs(args.UserData())) SetLoaded(args.DictionaryAssetName());
}

void ProcedurePreload::OnLoadDictionaryFailure(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::LoadDictionaryFailureEventArgs&>(e);
  if (IsOurs(args.UserData())) {
    engine::LogError("ProcedurePreload: dictionary '{}' failed to load; the game can not start: {}",
                     args.DictionaryAssetName(), args.ErrorMessage());
  }
}

}  // namespace Brackenly
