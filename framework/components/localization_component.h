// The localization manager as a scene component. Its dictionary reader is
// chosen by a configured type name; reader types are registered by name
// (the game registers its own) before the scene loads.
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

 private:
  std::string m_LocalizationHelperTypeName;
};

}  // namespace framework
