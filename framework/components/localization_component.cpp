/*
 * Prepares the localization manager when the component wakes, with a starting language taken from
 * the environment and a dictionary reader chosen by name. Reader factories sit in one process-wide
 * map filled by RegisterReaderType, so a name must be registered before Awake looks it up. The
 * manager reaches the resource and event components through the two getters, which ask the
 * registry on each call.
 */
#include "framework/components/localization_component.h"

#include <map>

#include <fmt/format.h>

#include "framework/components/event_component.h"
#include "framework/components/resource_component.h"
#include "framework/core/app_environment.h"
#include "framework/core/language.h"
#include "framework/registry/component_registry.h"

namespace framework {
namespace {

// A function-local static is built on first use, so registration works even from static
// initializers in other source files.
std::map<std::string, LocalizationComponent::ReaderFactory, std::less<>>& ReaderTypes() {
  static std::map<std::string, LocalizationComponent::ReaderFactory, std::less<>> types;
  return types;
}

}  // namespace

engine::ComponentTypeInfo LocalizationComponent::TypeInfo() {
  return engine::DescribeComponent<LocalizationComponent>(
      "LocalizationComponent",
      {engine::Field("localizationHelperTypeName", &LocalizationComponent::m_LocalizationHelperTypeName)});
}

// Registering a name again replaces its earlier factory.
void LocalizationComponent::RegisterReaderType(std::string name, ReaderFactory factory) {
  ReaderTypes()[std::move(name)] = std::move(factory);
}

void LocalizationComponent::ClearReaderTypesForTests() { ReaderTypes().clear(); }

void LocalizationComponent::Awake() {
  // The desktop's stand-in for the device language; launch decides what is used.
  const std::string& device = AppEnvironment::Current().DeviceLanguage;
  // A device language name that is not recognised falls back to English.
  SetLanguage(LanguageFromName(device).value_or(Language::English));
  if (!m_LocalizationHelperTypeName.empty()) {
    auto it = ReaderTypes().find(m_LocalizationHelperTypeName);
    if (it == ReaderTypes().end()) {
      // This branch does not return: the component still registers below, but no reader is set
      // here.
      AppEnvironment::ReportFatal(
          fmt::format("Unknown localization helper type '{}' in the localization component.", m_LocalizationHelperTypeName));
    } else {
      // The factory runs on each Awake, so every component gets the result of its own call.
      SetLocalizationReader(it->second());
    }
  }
  FrameworkComponent::Awake();
}

void LocalizationComponent::OnDestroy() {
  LocalizationManager::Shutdown();
  FrameworkComponent::OnDestroy();
}

// The registry holds the managers weakly; the scene owns them, so the raw
// pointers stay valid for the read or delivery that asked.
ResourceManager* LocalizationComponent::GetResourceManager() const {
  return ComponentRegistry::Get<ResourceComponent>().get();
}

EventPool* LocalizationComponent::GetEventPool() const { return ComponentRegistry::Get<EventComponent>().get(); }

}  // namespace framework
