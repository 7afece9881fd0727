/*
 * Describes four asset fields to the engine by name and passes two of the text assets on: one
 * becomes the stored build record, the other goes to the localization manager. The dictionary step
 * reaches that manager through GameEntry, so the registry has to be filled first.
 */
#include "game/entry/builtin_data_component.h"

#include <exception>

#include "engine/core/log.h"
#include "game/entry/game_entry.h"

namespace Brackenly {

engine::ComponentTypeInfo BuiltinDataComponent::TypeInfo() {
  return engine::DescribeComponent<BuiltinDataComponent>(
      "BuiltinDataComponent",
      {
          engine::Field("m_BuildInfoTextAsset", &BuiltinDataComponent::m_BuildInfoTextAsset),
          engine::Field("m_DefaultDictionaryTextAsset", &BuiltinDataComponent::m_DefaultDictionaryTextAsset),
          engine::Field("m_UpdateResourceFormTemplate", &BuiltinDataComponent::m_UpdateResourceFormTemplate),
          engine::Field("m_DialogFormTemplate", &BuiltinDataComponent::m_DialogFormTemplate),
      });
}

void BuiltinDataComponent::InitBuildInfo() {
  if (!m_BuildInfoTextAsset || m_BuildInfoTextAsset->Size() == 0) return;
  try {
    // Parse finishes before the assignment starts, so a throw leaves m_BuildInfo as it was, which
    // is empty on a first call.
    m_BuildInfo = BuildInfo::Parse(m_BuildInfoTextAsset->Text(), m_BuildInfoTextAsset->GetName());
  } catch (const std::exception& e) {
    engine::LogError("{}", e.what());
  }
}

void BuiltinDataComponent::InitDefaultDictionary() {
  if (!m_DefaultDictionaryTextAsset || m_DefaultDictionaryTextAsset->Size() == 0) return;
  auto* localization = GameEntry::Localization();
  // An unfilled or dead localization slot skips the dictionary without a log entry.
  if (!localization) return;
  if (!localization->ParseData(m_DefaultDictionaryTextAsset->Text())) {
    engine::LogWarning("Failed to parse the built-in dictionary '{}'.", m_DefaultDictionaryTextAsset->GetName());
  }
}

}  // namespace Brackenly
