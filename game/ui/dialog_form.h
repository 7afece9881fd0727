// The native message box: built from a built-in template before any asset
// is loaded, reused for every dialog until it is destroyed. Modes: 1 shows
// the cancel button (confirm and cancel), 2 hides it (confirm only), other
// values leave it as it is.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/component_types.h"
#include "engine/ui/text_label.h"

namespace Brackenly::UI {

// Button callbacks get the dialog's user data.
using DialogCallback = std::function<void(const std::any& userData)>;

struct DialogParams {
  std::int32_t Mode = 1;
  std::string Title;
  std::string Message;
  bool PauseGame = false;
  std::string ConfirmText;  // empty: the dictionary's default (text id 101)
  DialogCallback OnClickConfirm;
  std::string CancelText;   // carried, not shown
  DialogCallback OnClickCancel;
  std::string OtherText;    // carried, not shown
  DialogCallback OnClickOther;
  std::string UserData;
};

class DialogForm final : public engine::Component {
 public:
  // Text id of the default confirm label.
  static constexpr std::int32_t DefaultConfirmTextId = 101;

  const char* TypeName() const override { return "DialogForm"; }
  static engine::ComponentTypeInfo TypeInfo();

  std::int32_t DialogMode() const { return m_DialogMode; }
  bool PauseGame() const { return m_PauseGame; }
  const std::any& UserData() const { return m_UserData; }

  // Shows the dialog for `userData`, a DialogParams (nothing when empty;
  // anything else throws FrameworkException).
  void OnOpen(const std::any& userData);
  // Hides the dialog and resets it to its idle state.
  void OnClose();
  // Button handlers: confirm keeps the dialog shown, the others close it.
  void OnConfirmButtonClick();
  void OnCancelButtonClick();
  void OnOtherButtonClick();

 protected:
  // Wires the template's buttons to the handlers.
  void Awake() override;
  void OnDestroy() override;

 private:
  void ApplyMode();
  static std::string DefaultConfirmText();

  std::weak_ptr<engine::SceneObject> m_ButtonConfirm;
  std::weak_ptr<engine::SceneObject> m_ButtonCancel;
  std::weak_ptr<engine::TextLabel> m_TitleText;
  std::weak_ptr<engine::TextLabel> m_MessageText;
  std::weak_ptr<engine::TextLabel> m_ConfirmTexts;
  std::int32_t m_DialogMode = 1;
  bool m_PauseGame = false;
  std::any m_UserData;
  DialogCallback m_OnClickConfirm;
  DialogCallback m_OnClickCancel;
  DialogCallback m_OnClickOther;
  std::weak_ptr<engine::SceneObject> m_ButtonOther;  // optional third button
  struct Wiring;
  std::shared_ptr<Wiring> m_Wiring;
};

}  // namespace Brackenly::UI
