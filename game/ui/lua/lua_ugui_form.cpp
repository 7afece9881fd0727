// LuaUGuiForm: open/close hand-over to Lua, per-opening helpers from the
// reference pool, list registrations, the release call on destroy.
#include "game/ui/lua/lua_ugui_form.h"

#include <any>
#include <exception>
#include <utility>

#include "engine/core/log.h"
#include "framework/components/base_component.h"
#include "framework/core/exception.h"
#include "framework/pool/reference_pool.h"
#include "framework/ui/ui_form.h"
#include "game/entry/game_entry.h"
#include "game/ui/lua/lua_ugui_list_item.h"
#include "lua/binding/binding.h"
#include "lua/binding/callback_errors.h"

namespace Brackenly::UI {

namespace {

// Returns a pooled object without letting a pool error escape a teardown.
void ReleaseQuietly(framework::IReference* reference, const char* what) {
  // The destructor gets here through ReturnHelpers and ReturnSegments, and an exception leaving a
  // destructor would end the program. Catching per object also lets ReturnSegments go on to the
  // next segment after a failure.
  try {
    framework::ReferencePool::Release(reference);
  } catch (const std::exception& e) {
    engine::LogError("Failed to return the {} of a Lua form to the reference pool: {}", what, e.what());
  }
}

}  // namespace

LoopScrollItemViewData* LoopScrollItemViewData::Create(std::int32_t viewModel, std::int32_t totalDataCount,
                                                       std::string itemName, bool isItemNeedScript,
                                                       std::string itemScriptPath) {
  // The pool may hand back a used segment whose Clear reset only the view model, so every field
  // has to be set here. A field added later needs its own line, or it keeps the previous user's
  // value.
  auto* data = framework::ReferencePool::Acquire<LoopScrollItemViewData>();
  data->m_ViewModel = viewModel;
  data->TotalDataCount = totalDataCount;
  data->ItemName = std::move(itemName);
  data->IsItemNeedScript = isItemNeedScript;
  data->ItemScriptPath = std::move(itemScriptPath);
  return data;
}

engine::ComponentTypeInfo LuaUGuiForm::TypeInfo() {
  return engine::DescribeComponent<LuaUGuiForm>("LuaUGuiForm", {engine::Field("mIsItem", &LuaUGuiForm::mIsItem)},
                                                "UGuiForm");
}

LuaUGuiForm::~LuaUGuiForm() {
  // A form that never woke gets no OnDestroy; its pooled objects still go back.
  ReturnHelpers();
  // After OnDestroy this finds nothing left, because returning also empties the map and nulls the
  // pointers.
  ReturnSegments();
}

void LuaUGuiForm::LuaSetInit(std::int32_t formID, lua::LuaFunction releaseUIFormFunction, bool isCreateTween,
                             lua::LuaFunction luaTweenCallback) {
  // Create throws when the form's object is gone, so it runs before any member changes and a
  // failure leaves the form as it was. Without a UIForm the serial id is 0.
  LuaUGuiHelper* helper = LuaUGuiHelper::Create(GetSceneObject(), formID, GetUIForm() ? GetUIForm()->SerialId() : 0);
  m_FormID = formID;
  m_ReleaseUIFormFunction = std::move(releaseUIFormFunction);
  // A second LuaSetInit in one opening must not leak the first helper.
  if (m_LuaUGuiHelper) ReleaseQuietly(m_LuaUGuiHelper, "UI helper");
  m_LuaUGuiHelper = helper;
  // An earlier tween helper is still bound to the UI helper just returned, so both branches deal
  // with it: one replaces it, the other rebinds it.
  if (isCreateTween) {
    LuaUGuiTweenHelper* tweens = LuaUGuiTweenHelper::Create(helper, std::move(luaTweenCallback));
    if (m_LuaUGuiTweenHelper) ReleaseQuietly(m_LuaUGuiTweenHelper, "tween helper");
    m_LuaUGuiTweenHelper = tweens;
  } else if (m_LuaUGuiTweenHelper) {
    m_LuaUGuiTweenHelper->Rebind(helper);  // never left on a UI helper that went back to the pool
  }
}

// The template's mIsItem decides; the caller's argument is ignored.
void LuaUGuiForm::OnInit(const std::any& userData, bool /*isItem*/) { UGuiForm::OnInit(userData, mIsItem); }

void LuaUGuiForm::OnOpen(const std::any& userData) {
  if (!userData.has_value()) {
    // Neither made available nor shown: a fresh instance comes out of its
    // template active, so hide it rather than leave it on screen.
    SetVisible(false);
    return;
  }
  // Cast before the base's OnOpen, so that wrong user data throws while the form is still
  // unopened.
  const auto& open = std::any_cast<const lua::LuaFunction&>(userData);  // anything else: a cast error, no Lua
  UGuiForm::OnOpen(userData);
  const std::int32_t serialId = GetUIForm() ? GetUIForm()->SerialId() : 0;
  // Before the script has set a form id, asset Shop with serial id 7 reads: open function of form
  // 'Shop' (serial id 7).
  const std::string role = "open function of form " + FormLabel() + " (serial id " + std::to_string(serialId) + ")";
  lua::CallbackRole scope(role);
  open.Call(serialId, GetSceneObject(), this);
}

void LuaUGuiForm::OnResume() {
  if (Available()) UGuiForm::OnResume();
}

void LuaUGuiForm::OnClose(bool isShutdown, const std::any& userData) {
  framework::BaseComponent* base = GameEntry::Base();
  // A pending shutdown request counts like the flag. The Lua close function is then skipped, but
  // the base still closes and the helpers still go back.
  const bool shuttingDown = isShutdown || (base && base->ShutdownRequest().has_value());
  if (!shuttingDown) {
    if (!userData.has_value()) return;  // stays shown, helpers untouched
    const auto& close = std::any_cast<const lua::LuaFunction&>(userData);
    const std::string role = "close function of form " + FormLabel();
    lua::CallbackRole scope(role);
    // Called before the helpers are returned, so the script can still use them while closing.
    close.Call();
  }
  UGuiForm::OnClose(isShutdown, userData);
  ReturnHelpers();
}

void LuaUGuiForm::OnDestroy() {
  if (m_ReleaseUIFormFunction) {
    // Moved out and emptied before the call, so the release function runs at most once even if the
    // call leads back here.
    lua::LuaFunction release = std::move(m_ReleaseUIFormFunction);
    m_ReleaseUIFormFunction = {};
    const std::string role = "release function of form " + FormLabel();
    lua::CallbackRole scope(role);
    release.Call(m_FormID);
  }
  ReturnHelpers();  // destroyed while open
  ReturnSegments();
  UGuiForm::OnDestroy();
}

// Form id 12 with asset Shop gives 12 'Shop'; without a UIForm it is just 12, and with neither it
// is (unknown).
std::string LuaUGuiForm::FormLabel() const {
  std::string label = m_FormID != 0 ? std::to_string(m_FormID) : std::string();
  if (const framework::UIForm* form = GetUIForm()) {
    if (!label.empty()) label += ' ';
    label += "'" + form->UIFormAssetName() + "'";
  }
  return label.empty() ? std::string("(unknown)") : label;
}

void LuaUGuiForm::ReturnHelpers() {
  // The tween helper works on the UI helper, so it goes back first. Each member is nulled before
  // its release, so a nested or repeated call finds nothing to return.
  if (LuaUGuiTweenHelper* tweens = std::exchange(m_LuaUGuiTweenHelper, nullptr)) {
    ReleaseQuietly(tweens, "tween helper");
  }
  if (LuaUGuiHelper* helper = std::exchange(m_LuaUGuiHelper, nullptr)) ReleaseQuietly(helper, "UI helper");
}

void LuaUGuiForm::ReturnSegments() {
  // The list helper was set up with these segments, so it goes back before them.
  if (auto* list = std::exchange(m_LuaUGuiLoopScrollViewHelper, nullptr)) ReleaseQuietly(list, "list helper");
  for (auto& [viewModel, data] : m_LuaUGuiLoopScrollViewDatas) ReleaseQuietly(data, "list segment");
  m_LuaUGuiLoopScrollViewDatas.clear();
}

void LuaUGuiForm::SetLuaUGuiLoopScrollViewDatas(std::int32_t viewModel, std::int32_t totalDataCount,
                                                std::string itemName, bool isItemNeedScript,
                                                std::string itemScriptPath) {
  if (auto it = m_LuaUGuiLoopScrollViewDatas.find(viewModel); it != m_LuaUGuiLoopScrollViewDatas.end()) {
    it->second->TotalDataCount = totalDataCount;  // template, script flag and path stay as first given
    return;
  }
  // The map holds plain pointers that this form must give back to the pool. OnClose leaves them
  // alone, so registrations last from one opening to the next until the form is destroyed.
  m_LuaUGuiLoopScrollViewDatas.emplace(viewModel,
                                       LoopScrollItemViewData::Create(viewModel, totalDataCount, std::move(itemName),
                                                                      isItemNeedScript, std::move(itemScriptPath)));
}

void LuaUGuiForm::SetLuaUGuiLoopScrollViewHelper(std::int32_t formId, std::int32_t uiSerialId,
                                                 std::string_view loopScrollViewPath, bool openScrollRec,
                                                 std::int32_t dataModel, lua::LuaFunction initFunction,
                                                 bool isNeedStickyHead, std::string_view stickyHeadPath,
                                                 std::int32_t showStickyHeadNum,
                                                 const std::optional<std::vector<std::int32_t>>& userViewDatas) {
  if (m_LuaUGuiLoopScrollViewDatas.empty()) return;
  engine::Transform* root = GetTransform();
  engine::SceneObject* stickyHead = nullptr;
  // Resolved before the choice between refresh and creation, so a missing head stops a refresh as
  // well.
  if (isNeedStickyHead) {
    engine::Transform* head = root ? root->Find(stickyHeadPath) : nullptr;
    if (!head) return;
    stickyHead = head->GetSceneObject();
  }
  // Once a helper exists, loopScrollViewPath and initFunction are ignored; those of the call that
  // created it stay in force.
  if (m_LuaUGuiLoopScrollViewHelper) {
    m_LuaUGuiLoopScrollViewHelper->RefreshView(formId, uiSerialId, openScrollRec, dataModel, isNeedStickyHead,
                                               stickyHead, showStickyHeadNum, m_LuaUGuiLoopScrollViewDatas,
                                               userViewDatas);
    return;
  }
  engine::Transform* listObject = root ? root->Find(loopScrollViewPath) : nullptr;
  // A missing object or component leaves list null, which Create answers with its exception. The
  // member is then still null, which is why a later call can try again.
  auto* list = listObject ? listObject->GetSceneObject()->GetComponent<engine::VirtualListView>() : nullptr;
  m_LuaUGuiLoopScrollViewHelper = LuaUGuiLoopScrollViewHelper::Create(
      formId, uiSerialId, list, openScrollRec, dataModel, std::move(initFunction), isNeedStickyHead, stickyHead,
      showStickyHeadNum);
  m_LuaUGuiLoopScrollViewHelper->Init(m_LuaUGuiLoopScrollViewDatas, userViewDatas);
}

void RegisterLuaUIComponentTypes(engine::ComponentTypeRegistry& types) {
  types.Register(LuaUGuiForm::TypeInfo());
  types.Register(LuaUGuiListItem::TypeInfo());
  types.Register(LuaUGuiUIFormItem::TypeInfo());
}

}  // namespace Brackenly::UI
