// Event-pool events of the UI manager: a form opened or failed to open, load
// progress and dependencies of an opening form, and a form closed. The UI
// component fires them with itself as sender.
#pragma once

#include <any>
#include <memory>
#include <string>

#include "framework/event/game_event_args.h"

namespace framework {

class UIForm;

// What every opening event carries about the request.
struct UIFormRequest {
  int SerialId = 0;
  std::string UIFormAssetName;
  std::string UIGroupName;
  bool PauseCoveredUIForm = false;
  std::any UserData;
  void Reset();
};

class OpenUIFormSuccessEventArgs final : public GameEventArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::OpenUIFormSuccessEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static OpenUIFormSuccessEventArgs* Create(UIForm& uiForm, float duration, const std::any& userData);

  // The form, or null once it is destroyed.
  UIForm* GetUIForm() const;
  int SerialId = 0;
  std::string UIFormAssetName;
  float Duration = 0.0F;  // seconds from the open request
  std::any UserData;

 private:
  std::weak_ptr<UIForm> m_UIForm;
};

class OpenUIFormFailureEventArgs final : public GameEventArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::OpenUIFormFailureEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static OpenUIFormFailureEventArgs* Create(const UIFormRequest& request, const std::string& errorMessage);

  UIFormRequest Request;
  std::string ErrorMessage;
};

class OpenUIFormUpdateEventArgs final : public GameEventArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::OpenUIFormUpdateEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static OpenUIFormUpdateEventArgs* Create(const UIFormRequest& request, float progress);

  UIFormRequest Request;
  float Progress = 0.0F;  // 0 to 1
};

class OpenUIFormDependencyAssetEventArgs final : public GameEventArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::OpenUIFormDependencyAssetEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static OpenUIFormDependencyAssetEventArgs* Create(const UIFormRequest& request,
                                                    const std::string& dependencyAssetName, int loadedCount,
                                                    int totalCount);

  UIFormRequest Request;
  std::string DependencyAssetName;
  int LoadedCount = 0;
  int TotalCount = 0;
};

class CloseUIFormCompleteEventArgs final : public GameEventArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::CloseUIFormCompleteEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static CloseUIFormCompleteEventArgs* Create(int serialId, const std::string& uiFormAssetName,
                                              const std::string& uiGroupName, const std::any& userData);

  int SerialId = 0;
  std::string UIFormAssetName;
  std::string UIGroupName;
  std::any UserData;
};

}  // namespace framework
