// The localization manager as a scene component. Its dictionary reader is
// chosen by a configured type name; reader types are registered by name
// (the game registers its own) before the scene loads. Dictionary reads load
// through the registered ResourceComponent and fire their events on the
// registered EventComponent, both found in the component registry when a
// read starts or ends.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/component_types.h"
#include "framework/components/framework_component.h"
#include "framework/localization/localization_manager.h"

namespace framework {

class LocalizationComponent final : public FrameworkComponent, public LocalizationManager {
 public:
  using ReaderFactory = std::function<std::unique_ptr<LocalizationReader>()>;

  const char* TypeName() const override { return "LocalizationComponent"; }
  static engine::ComponentTypeInfo TypeInfo();

  static void RegisterReaderType(std::string name, ReaderFactory factory);
  static void ClearReaderTypesForTests();

 protected:
  // Sets the device language and the configured reader (an unknown reader
  // name is a fatal start-up error).
  void Awake() override;
  // Reads still in flight end without an event.
  void OnDestroy() override;
  ResourceManager* GetResourceManager() const override;
  EventPool* GetEventPool() const override;

 private:
  std::string m_LocalizationHelperTypeName;
};

}  // namespace framework
