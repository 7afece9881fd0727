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

// The values of OpenUIFormSuccessEventArgs.
struct OpenUIFormSuccessArgs {
  int SerialId = 0;
  std::string UIFormAssetName;
  float Duration = 0.0F;  // seconds from the open request
  std::any UserData;
  std::weak_ptr<UIForm> UIFormRef;  // read through GetUIForm()
};

class OpenUIFormSuccessEventArgs final : public GameEventArgs, public OpenUIFormSuccessArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::OpenUIFormSuccessEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static OpenUIFormSuccessEventArgs* Create(UIForm& uiForm, float duration, const std::any& userData);

  // The form, or null once it is destroyed.
  UIForm* GetUIForm() const;
};

// The values of OpenUIFormFailureEventArgs.
struct OpenUIFormFailureArgs {
  UIFormRequest Request;
  std::string ErrorMessage;
};

class OpenUIFormFailureEventArgs final : public GameEventArgs, public OpenUIFormFailureArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::OpenUIFormFailureEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static OpenUIFormFailureEventArgs* Create(const UIFormRequest& request, const std::string& errorMessage);
};

// The values of OpenUIFormUpdateEventArgs.
struct OpenUIFormUpdateArgs {
  UIFormRequest Request;
  float Progress = 0.0F;  // 0 to 1
};

class OpenUIFormUpdateEventArgs final : public GameEventArgs, public OpenUIFormUpdateArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::OpenUIFormUpdateEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static OpenUIFormUpdateEventArgs* Create(const UIFormRequest& request, float progress);
};

// The values of OpenUIFormDependencyAssetEventArgs.
struct OpenUIFormDependencyAssetArgs {
  UIFormRequest Request;
  std::string DependencyAssetName;
  int LoadedCount = 0;
  int TotalCount = 0;
};

class OpenUIFormDependencyAssetEventArgs final : public GameEventArgs, public OpenUIFormDependencyAssetArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::OpenUIFormDependencyAssetEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static OpenUIFormDependencyAssetEventArgs* Create(const UIFormRequest& request,
                                                    const std::string& dependencyAssetName, int loadedCount,
                                                    int totalCount);
};

// The values of CloseUIFormCompleteEventArgs.
struct CloseUIFormCompleteArgs {
  int SerialId = 0;
  std::string UIFormAssetName;
  std::string UIGroupName;
  std::any UserData;
};

class CloseUIFormCompleteEventArgs final : public GameEventArgs, public CloseUIFormCompleteArgs {
 public:
  static constexpr int EventId = EventIdOf("framework::CloseUIFormCompleteEventArgs");
  int Id() const override { return EventId; }
  void Clear() override;
  static CloseUIFormCompleteEventArgs* Create(int serialId, const std::string& uiFormAssetName,
                                              const std::string& uiGroupName, const std::any& userData);
};

}  // namespace framework
