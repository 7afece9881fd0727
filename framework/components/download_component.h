// The download manager as a scene component.
#pragma once

#include "engine/scene/component_types.h"
#include "framework/components/manager_component.h"
#include "framework/download/download_manager.h"

namespace framework {

class DownloadComponent final : public UpdatedManagerComponent<DownloadManager> {
 public:
  const char* TypeName() const override { return "DownloadComponent"; }
  static engine::ComponentTypeInfo TypeInfo();

 protected:
  void Awake() override;

 private:
  int m_AgentHelperCount = 3;
  float m_Timeout = 30.0F;
  std::string m_CaFile;  // "caFile": extra trusted roots for development servers
};

}  // namespace framework
