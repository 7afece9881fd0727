// Downloads the resources the version list names and the device lacks,
// after the player's consent on a mobile data network, behind the built-in
// progress view; then hands over to the preload. An update that fails for
// good tells the player and offers a retry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/event/event_pool.h"
#include "game/procedures/procedure_base.h"

namespace engine {
class SceneObject;
}

namespace Brackenly {
namespace UI {
class UpdateResourceForm;
}

class ProcedureUpdateResource final : public ProcedureBase {
 public:
  struct UpdateLengthData {
    explicit UpdateLengthData(std::string name) : m_Name(std::move(name)) {}
    const std::string& Name() const { return m_Name; }
    std::int32_t Length = 0;

   private:
    std::string m_Name;  // set at construction only
  };

  const char* ProcedureName() const override { return "ProcedureUpdateResource"; }
  bool UseNativeDialog() const override { return true; }

  // "1023 Bytes", "1.00 KB", "1.00 MB", "1.00 GB" (two decimals).
  static std::string GetLengthString(std::int64_t length);

  // State, for tests.
  bool UpdateAllComplete() const { return m_UpdateAllComplete; }
  std::int32_t UpdateCount() const { return m_UpdateCount; }
  std::int32_t UpdateSuccessCount() const { return m_UpdateSuccessCount; }
  const std::vector<UpdateLengthData>& LengthData() const { return m_UpdateLengthData; }
  UI::UpdateResourceForm* Form() const;
  // The last status line shown on the progress view.
  const std::string& LastStatus() const { return m_LastStatus; }

 protected:
  void OnEnter(ProcedureOwner& procedureOwner) override;
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
  void OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) override;

 private:
  void CheckResources();
  void OnCheckResourcesComplete(int updateCount, std::int64_t updateTotalZipLength);
  void StartUpdateResources();
  void OnUpdateResourcesComplete(const std::string& groupName, bool result);
  void RefreshProgress();
  UpdateLengthData* Find(const std::string& name);
  void OnStart(const framework::GameEventArgs& e);
  void OnChanged(const framework::GameEventArgs& e);
  void OnSuccess(const framework::GameEventArgs& e);
  void OnFailure(const framework::GameEventArgs& e);
  void Unsubscribe();

  bool m_UpdateAllComplete = false;
  std::int32_t m_UpdateCount = 0;
  std::int64_t m_UpdateTotalZipLength = 0;
  std::int32_t m_UpdateSuccessCount = 0;
  std::vector<UpdateLengthData> m_UpdateLengthData;
  std::weak_ptr<engine::SceneObject> m_UpdateResourceFormObject;
  std::weak_ptr<UI::UpdateResourceForm> m_UpdateResourceForm;
  std::string m_LastStatus;
  std::vector<std::pair<int, framework::EventToken>> m_Subscriptions;
  bool m_Active = false;
  std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};

}  // namespace Brackenly
