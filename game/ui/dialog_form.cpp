/*
 * Runs one message box that is filled, shown, hidden and filled again. Awake hooks the buttons to
 * the click handlers, OnOpen copies a DialogParams into the labels, mode, pause flag and
 * callbacks, and OnClose resets them and deactivates the object. A click passes the stored user
 * data to the stored callback. OnDestroy takes the listeners off again.
 */
#include "game/ui/dialog_form.h"

#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "framework/core/exception.h"
#include "game/entry/game_entry.h"
#include "game/localization/localization_extension.h"

namespace Brackenly::UI {

// Button listeners added in Awake, removed when the dialog goes.
struct DialogForm::Wiring {
  // The references are weak because a button may be gone before the dialog; the int is the id that
  // RemoveListener needs.
  std::vector<std::pair<std::weak_ptr<engine::Button>, int>> listeners;
};

engine::ComponentTypeInfo DialogForm::TypeInfo() {
  return engine::DescribeComponent<DialogForm>("DialogForm", {
                                                                 engine::Field("m_ButtonConfirm", &DialogForm::m_ButtonConfirm),
                                                                 engine::Field("m_ButtonCancel", &DialogForm::m_ButtonCancel),
                                                                 engine::Field("m_ButtonOther", &DialogForm::m_ButtonOther),
                                                                 engine::Field("m_TitleText", &DialogForm::m_TitleText),
                                                                 engine::Field("m_MessageText", &DialogForm::m_MessageText),
                                                                 engine::Field("m_ConfirmTexts", &DialogForm::m_ConfirmTexts),
                                                             });
}

namespace {

// Gives null both for an expired reference and for an object that is still referenced but no
// longer alive. The lock ends on return, so the raw pointer is for immediate use and must not be
// stored.
template <class T>
T* Live(const std::weak_ptr<T>& ref) {
  auto locked = ref.lock();
  return locked && locked->IsAlive() ? locked.get() : nullptr;
}

void SetLabel(const std::weak_ptr<engine::TextLabel>& label, std::string text) {
  if (auto* live = Live(label)) live->SetText(std::move(text));
}

}  // namespace

void DialogForm::Awake() {
  m_Wiring = std::make_shared<Wiring>();
  // A missing object or one without a Button is skipped, which is what makes the third button
  // optional.
  auto wire = [this](const std::weak_ptr<engine::SceneObject>& object, void (DialogForm::*handler)()) {
    engine::SceneObject* live = Live(object);
    auto* button = live != nullptr ? live->GetComponent<engine::Button>() : nullptr;
    if (button == nullptr) return;
    // The listener holds a bare `this`, so it must be removed before the dialog is freed.
    int id = button->OnClick().AddListener([this, handler] { (this->*handler)(); });
    m_Wiring->listeners.emplace_back(engine::WeakFrom(button), id);
  };
  wire(m_ButtonConfirm, &DialogForm::OnConfirmButtonClick);
  wire(m_ButtonCancel, &DialogForm::OnCancelButtonClick);
  wire(m_ButtonOther, &DialogForm::OnOtherButtonClick);
}

void DialogForm::OnDestroy() {
  if (!m_Wiring) return;
  for (auto& [button, id] : m_Wiring->listeners) {
    if (auto* live = Live(button)) live->OnClick().RemoveListener(id);
  }
  m_Wiring.reset();
}

std::string DialogForm::DefaultConfirmText() {
  if (auto* localization = GameEntry::Localization()) {
    return LocalizationExtension::GetStringForint(*localization, DefaultConfirmTextId);
  }
  return "<NoKey>" + std::to_string(DefaultConfirmTextId);
}

// OnClose does not call this, so the button's visibility carries over: after a mode 2 dialog, one
// opened with mode 3 still has no cancel button.
void DialogForm::ApplyMode() {
  engine::SceneObject* cancel = Live(m_ButtonCancel);
  if (cancel == nullptr) return;
  if (m_DialogMode == 1) cancel->SetActive(true);
  if (m_DialogMode == 2) cancel->SetActive(false);
}

void DialogForm::OnOpen(const std::any& userData) {
  if (!userData.has_value()) return;
  // The pointer form of any_cast yields null on a type mismatch instead of throwing. The type must
  // match exactly: a pointer to DialogParams is refused too. The check comes before the first
  // assignment, so a throw leaves the current dialog as it was.
  const auto* params = std::any_cast<DialogParams>(&userData);
  if (params == nullptr) throw framework::FrameworkException("Dialog user data must be DialogParams.");

  m_DialogMode = params->Mode;
  ApplyMode();
  SetLabel(m_TitleText, params->Title);
  SetLabel(m_MessageText, params->Message);
  m_PauseGame = params->PauseGame;
  if (m_PauseGame) {
    if (auto* base = GameEntry::Base()) base->PauseGame();
  }
  // The any now holds a std::string, so callbacks must cast to that type, not to DialogParams.
  m_UserData = params->UserData;
  SetLabel(m_ConfirmTexts, params->ConfirmText.empty() ? DefaultConfirmText() : params->ConfirmText);
  m_OnClickConfirm = params->OnClickConfirm;
  m_OnClickCancel = params->OnClickCancel;
  m_OnClickOther = params->OnClickOther;
  GetSceneObject()->SetActive(true);
}

void DialogForm::OnClose() {
  // Must run before m_PauseGame is reset below. Because of that reset, a second OnClose does not
  // resume the game again.
  if (m_PauseGame) {
    if (auto* base = GameEntry::Base()) base->ResumeGame();
  }
  m_DialogMode = 1;
  SetLabel(m_TitleText, std::string());
  SetLabel(m_MessageText, std::string());
  m_PauseGame = false;
  m_UserData.reset();
  SetLabel(m_ConfirmTexts, DefaultConfirmText());
  m_OnClickConfirm = nullptr;
  m_OnClickCancel = nullptr;
  m_OnClickOther = nullptr;
  GetSceneObject()->SetActive(false);
}

void DialogForm::OnConfirmButtonClick() {
  // A copy: the callback may open the next dialog, replacing the handler.
  if (DialogCallback callback = m_OnClickConfirm) callback(m_UserData);
}

void DialogForm::OnCancelButtonClick() {
  if (DialogCallback callback = m_OnClickCancel) callback(m_UserData);
  OnClose();
}

void DialogForm::OnOtherButtonClick() {
  if (DialogCallback callback = m_OnClickOther) callback(m_UserData);
  OnClose();
}

}  // namespace Brackenly::UI
