#include "framework/components/setting_component.h"

#include "framework/core/app_environment.h"

namespace framework {

SettingComponent::SettingComponent() : SettingStore(AppEnvironment::Current().PersistentDataPath) {}

void SettingComponent::Awake() {
  Load();  // a damaged file is reported and kept aside by the store; the game starts with defaults
  FrameworkComponent::Awake();
}

void SettingComponent::LateUpdate() { SaveIfRequested(); }

void SettingComponent::OnDestroy() {
  SaveIfRequested();  // nothing asked for is lost at shutdown
  FrameworkComponent::OnDestroy();
}

}  // namespace framework
