/*
 * Starts the loads the scripts depend on, creates the Lua host, and enters ProcedureLua once all
 * of them are there. Each load has a key in m_LoadedFlag: tables and the dictionary report through
 * events, the font and emoji sheet through direct callbacks, and both ways end in SetLoaded or
 * SetFailed. m_Pending counts the keys that have neither loaded nor failed. A failure leaves its
 * flag false, which holds the procedure here, while StartupBlocked, WaitingFor and StartupFailure
 * describe the state to a caller.
 */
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
  // The handlers must be in place before PreloadResources, or a load that finishes at once would
  // go unnoticed and its flag would stay false.
  Subscribe();
  // The flags, failures and counter are reset together, since m_Pending is right only as long as
  // it matches the two maps.
  m_LoadedFlag.clear();
  m_Failed.clear();
  m_Pending = 0;
  m_HostStartError.clear();
  m_WaitingForHostLogged = false;
  PreloadResources();
  engine::LogInfo("ProcedurePreload: loading {} items and the Lua host.", m_LoadedFlag.size());
}

void ProcedurePreload::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) {
  ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
  // One flag still false ends the update, whether its load is running or has failed.
  for (const auto& [key, done] : m_LoadedFlag) {
    if (!done) return;
  }
  // The host is asked for on each update because it may appear some time after the loads are done;
  // the log flag keeps the waiting message to one line.
  if (!GameEntry::LuaMgr()) {
    if (!m_WaitingForHostLogged) engine::LogInfo("Preload done; waiting for the Lua host.");
    m_WaitingForHostLogged = true;
    return;
  }
  engine::LogInfo("ProcedurePreload: all {} items loaded and the Lua host is there; entering ProcedureLua.",
                  m_LoadedFlag.size());
  ChangeState<ProcedureLua>(procedureOwner);
}

void ProcedurePreload::OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) {
  // Stops the event handlers only. The font and emoji callbacks are not subscriptions and can
  // still arrive after leaving.
  Unsubscribe();
  ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

void ProcedurePreload::PreloadResources() {
  for (std::string_view name : DataTableNames) LoadDataTable(name);
  if (framework::ResourceComponent* resources = GameEntry::Resource()) {
    for (std::string_view name : OptionalDataTableNames) {
      // An optional table gets a flag only if its asset exists; a flag for an absent one would
      // hold the start-up forever.
      if (resources->HasAsset(AssetUtility::GetDataTableAsset("Base", name, true))) LoadDataTable(name);
    }
  }
  // The built-in dictionary only bridged the start-up; its keys (the
  // dialogs' 101 among them) are in the asset dictionary too, and a key
  // already present would fail the whole read.
  if (framework::LocalizationComponent* texts = GameEntry::Localization()) texts->RemoveAllRawStrings();
  LoadDictionary("Default");
  const framework::LocalizationComponent* localization = GameEntry::Localization();
  // Without a localization component the font table is still asked, with Unspecified, so a font
  // load is started either way.
  const framework::Language language =
      localization ? localization->GetLanguage() : framework::Language::Unspecified;
  LoadFont(LanguageFontTable::GetFontAssetName(language));
  LoadEmoji(LanguageFontTable::EmojiAssetName);

  try {
    // An exception is kept as text instead of leaving OnEnter, so the loads already started can
    // finish and StartupFailure can name the cause.
    GameEntry::InitCustomsLuaComponents();
  } catch (const std::exception& e) {
    m_HostStartError = e.what();
    engine::LogError("ProcedurePreload: the Lua host can not be created: {}", e.what());
  }
  UiFonts::CloseNativeDialog();
}

// The asset name doubles as the flag key because the load events carry that same name; both must
// be built alike or the flag is never found.
void ProcedurePreload::LoadDataTable(std::string_view dataTableName) {
  const std::string asset = AssetUtility::GetDataTableAsset("Base", dataTableName, true);
  // The flag is added before the load starts, since SetLoaded and SetFailed change nothing for a
  // key they do not know.
  AddFlag(asset);
  framework::DataTableComponent* dataTables = GameEntry::DataTable();
  if (!dataTables) {
    SetFailed(asset, "there is no data-table component to load it");
    return;
  }
  try {
    // The tag lets the handlers tell this load from tables loaded by others. An exception here
    // means that the load did not start, so it is recorded as a failure at once.
    DataTableExtension::LoadDataTable(*dataTables, dataTableName, asset, Tag(this));
  } catch (const std::exception& e) {
    SetFailed(asset, std::string("its load did not start: ") + e.what());
  }
}

// Follows the same pattern as LoadDataTable: the asset name is the key, the flag comes first, and
// the result arrives as an event.
void ProcedurePreload::LoadDictionary(std::string_view dictionaryName) {
  const std::string asset = AssetUtility::GetDictionaryAsset(dictionaryName, true);
  AddFlag(asset);
  framework::LocalizationComponent* localization = GameEntry::Localization();
  if (!localization) {
    SetFailed(asset, "there is no localization component to read it");
    return;
  }
  try {
    localization->ReadData(asset, Constant::AssetPriority::DictionaryAsset, Tag(this));
  } catch (const std::exception& e) {
    SetFailed(asset, std::string("its read did not start: ") + e.what());
  }
}

void ProcedurePreload::LoadFont(std::string_view fontName) {
  LoadRichTextAsset(framework::FormatText(RichTextFontAssetKey, {fontName}), fontName, "main font",
                    [](const std::string& assetName, const std::shared_ptr<engine::Asset>& asset) {
                      // A wrong asset type only gives a warning: the flag is already set by the
                      // time this handler runs, so the game still starts.
                      if (!std::dynamic_pointer_cast<engine::FontAsset>(asset))
                        engine::LogWarning("ProcedurePreload: '{}' is not a font asset; the main font is unchanged.",
                                           assetName);
                      UiFonts::SetMainRichTextFont(asset);
                    });
}

void ProcedurePreload::LoadEmoji(std::string_view emojiName) {
  LoadRichTextAsset(framework::FormatText(RichTextEmojiKey, {emojiName}), emojiName, "emoji sheet",
                    [](const std::string& assetName, const std::shared_ptr<engine::Asset>& asset) {
                      // As with the font, a wrong type is logged and does not hold back the
                      // start-up.
                      if (!std::dynamic_pointer_cast<engine::SpriteAtlas>(asset))
                        engine::LogWarning("ProcedurePreload: '{}' is not a sprite sheet; the emoji sheet is unchanged.",
                                           assetName);
                      UiFonts::SetMainRichTextSprite(asset);
                    });
}

// The failure callback keeps the what pointer without copying its text, so callers must pass a
// string literal or something that lives as long. The key is only a name for the flag; the asset
// path is built separately from assetName.
void ProcedurePreload::LoadRichTextAsset(std::string key, std::string_view assetName, const char* what,
                                         RichTextAssetHandler apply) {
  AddFlag(key);
  framework::ResourceComponent* resources = GameEntry::Resource();
  if (!resources) {
    SetFailed(key, "there is no resource component to load it");
    return;
  }
  framework::LoadAssetCallbacks callbacks;
  // Holds m_Life weakly so that the callback can tell when the procedure is gone. The captured
  // this may not be used once life has expired.
  callbacks.LoadAssetSuccess = [this, life = std::weak_ptr<int>(m_Life), key, apply = std::move(apply)](
                                  const std::string& loadedName, const std::shared_ptr<engine::Asset>& asset, float,
                                  const framework::UserData&) {
    if (life.expired()) return;
    // Marked as loaded before apply runs, so the type check in apply has no say in whether the
    // item counts.
    SetLoaded(key);
    engine::LogInfo("ProcedurePreload: loaded '{}'.", loadedName);
    apply(loadedName, asset);
  };
  callbacks.LoadAssetFailure = [this, life = std::weak_ptr<int>(m_Life), key, what](
                                   const std::string& failedName, framework::LoadResourceStatus,
                                   const std::string& errorMessage, const framework::UserData&) {
    // The failure is still logged after the procedure is gone, using only captured values and
    // arguments, and no member is touched.
    if (life.expired()) {
      engine::LogError("ProcedurePreload: failed to load the {} '{}': {}", what, failedName, errorMessage);
      return;
    }
    SetFailed(key, fmt::format("the {} '{}' failed to load: {}", what, failedName, errorMessage));
  };
  resources->LoadAsset(AssetUtility::GetRichTextFontAsset(assetName), Constant::AssetPriority::RichTextFontAsset,
                       std::move(callbacks));
}

void ProcedurePreload::AddFlag(const std::string& key) {
  // A key added twice counts once; otherwise m_Pending could not get back to zero with a single
  // result.
  if (m_LoadedFlag.emplace(key, false).second) ++m_Pending;
}

void ProcedurePreload::SetLoaded(const std::string& key) {
  auto it = m_LoadedFlag.find(key);
  if (it == m_LoadedFlag.end() || it->second) return;
  it->second = true;
  // A key that failed earlier has already left the count. Starting from one pending key, SetFailed
  // brings it to 0, and a later SetLoaded erases the failure and leaves it at 0 instead of -1.
  if (m_Failed.erase(key) == 0) --m_Pending;
}

void ProcedurePreload::SetFailed(const std::string& key, const std::string& reason) {
  engine::LogError("ProcedurePreload: '{}' failed; the game can not start: {}", key, reason);
  auto it = m_LoadedFlag.find(key);
  // A late failure for an item that has loaded is logged but does not undo the load.
  if (it == m_LoadedFlag.end() || it->second) return;
  // Only the first failure of a key lowers the count, and its reason is the one kept. The flag
  // stays false, which stops OnUpdate from moving on.
  if (m_Failed.emplace(key, reason).second) --m_Pending;
}

// An error counts only while there is no host. It can come from the exception caught in
// PreloadResources or from the error text GameEntry holds.
bool ProcedurePreload::HostFailed() const {
  return !GameEntry::LuaMgr() && (!m_HostStartError.empty() || !GameEntry::LuaHostError().empty());
}

// Waits for the last open load before giving a verdict: with one of five items failed and another
// still running, m_Pending is 1 and the answer is false.
bool ProcedurePreload::StartupBlocked() const { return m_Pending == 0 && (!m_Failed.empty() || HostFailed()); }

std::string ProcedurePreload::WaitingFor() const {
  std::string out;
  for (const auto& [key, done] : m_LoadedFlag) {
    // Failed items are left out because nothing more is expected of them; StartupFailure lists
    // those.
    if (done || m_Failed.count(key) != 0) continue;
    // Opens the quote and the next line closes it, so two keys read 'a', 'b' without a trailing
    // comma.
    out += out.empty() ? "'" : ", '";
    out += key + "'";
  }
  if (!out.empty()) return "the loads of " + out;
  // The host is named only when no load is open and it has not failed.
  if (!GameEntry::LuaMgr() && !HostFailed()) return "the Lua host ('" + AssetUtility::GetCustomsTemplates("LuaComponent") + "')";
  return "nothing that can still arrive";
}

// Gives an empty string when nothing has failed. Unlike StartupBlocked it does not wait for open
// loads, so it can already hold text while others are running.
std::string ProcedurePreload::StartupFailure() const {
  std::string out;
  for (const auto& [key, reason] : m_Failed) {
    if (!out.empty()) out += "; ";
    out += "'" + key + "' failed: " + reason;
  }
  if (HostFailed()) {
    if (!out.empty()) out += "; ";
    // The error caught in this procedure goes ahead of the one GameEntry holds.
    out += "the Lua host failed: " + (m_HostStartError.empty() ? GameEntry::LuaHostError() : m_HostStartError);
  }
  return out;
}

bool ProcedurePreload::IsOurs(const std::any& userData) const {
  // any_cast needs the exact type Tag stored, a plain ProcedurePreload pointer. Empty user data or
  // another type gives null and counts as someone else's load.
  const auto* procedure = std::any_cast<ProcedurePreload*>(&userData);
  return procedure && *procedure == this;
}

void ProcedurePreload::Subscribe() {
  // Drops earlier subscriptions first, so that entering again does not handle each event twice.
  Unsubscribe();
  framework::EventComponent* events = GameEntry::Event();
  if (!events) {
    engine::LogError("ProcedurePreload: there is no event component; the preload can not finish.");
    return;
  }
  auto add = [&](int id, void (ProcedurePreload::*handler)(const framework::GameEventArgs&)) {
    // The inner lambda outlives this function, so it copies this and handler; only the outer
    // helper may capture by reference.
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
  // Without an event component there is nothing to remove from, but the tokens are still
  // discarded.
  if (framework::EventComponent* events = GameEntry::Event()) {
    for (const auto& [id, token] : m_Subscriptions) events->Unsubscribe(id, token);
  }
  m_Subscriptions.clear();
}

void ProcedurePreload::OnLoadDataTableSuccess(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::LoadDataTableSuccessEventArgs&>(e);
  // The event reaches all subscribers, so tables loaded by other code arrive here too and are
  // filtered out by their tag.
  if (IsOurs(args.UserData)) {
    SetLoaded(args.DataTableAssetName);
    engine::LogInfo("ProcedurePreload: loaded data table '{}'.", args.DataTableAssetName);
  }
}

void ProcedurePreload::OnLoadDataTableFailure(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::LoadDataTableFailureEventArgs&>(e);
  // The reason stored here is what StartupFailure later shows next to the asset name.
  if (IsOurs(args.UserData)) SetFailed(args.DataTableAssetName, "the data table failed to load: " + args.ErrorMessage);
}

void ProcedurePreload::OnLoadDictionarySuccess(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::LoadDictionarySuccessEventArgs&>(e);
  if (IsOurs(args.UserData)) {
    // The name in the event must equal the key LoadDictionary added; SetLoaded ignores any other.
    SetLoaded(args.DictionaryAssetName);
    engine::LogInfo("ProcedurePreload: loaded dictionary '{}'.", args.DictionaryAssetName);
  }
}

void ProcedurePreload::OnLoadDictionaryFailure(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::LoadDictionaryFailureEventArgs&>(e);
  // A failed dictionary is as final as a failed table: no second read is started here, and the
  // flag remains false.
  if (IsOurs(args.UserData)) SetFailed(args.DictionaryAssetName, "the dictionary failed to load: " + args.ErrorMessage);
}

}  // namespace Brackenly
