// Built-in data of the application: the build information record, the
// dictionary used before any asset is loaded, and the two native form
// templates of the start-up procedures.
#pragma once

#include <memory>
#include <optional>

#include "engine/core/asset.h"
#include "engine/scene/component_types.h"
#include "engine/template/template_asset.h"
#include "framework/components/framework_component.h"
#include "game/entry/build_info.h"

namespace Brackenly {

class BuiltinDataComponent final : public framework::FrameworkComponent {
 public:
  const char* TypeName() const override { return "BuiltinDataComponent"; }
  static engine::ComponentTypeInfo TypeInfo();

  // The parsed record, or null until InitBuildInfo has read a non-empty text.
  const Brackenly::BuildInfo* BuildInfo() const { return m_BuildInfo ? &*m_BuildInfo : nullptr; }
  const std::shared_ptr<engine::TemplateAsset>& UpdateResourceFormTemplate() const { return m_UpdateResourceFormTemplate; }
  const std::shared_ptr<engine::TemplateAsset>& DialogFormTemplate() const { return m_DialogFormTemplate; }

  // Parses the build-info text; a missing or empty text leaves the record
  // empty. A malformed text is logged with the asset name and also leaves it
  // empty, so the version check is never entered with a half-read record.
  void InitBuildInfo();
  // Hands the built-in dictionary text to the localization manager.
  void InitDefaultDictionary();

 private:
  std::shared_ptr<engine::BytesAsset> m_BuildInfoTextAsset;
  std::shared_ptr<engine::BytesAsset> m_DefaultDictionaryTextAsset;
  std::shared_ptr<engine::TemplateAsset> m_UpdateResourceFormTemplate;
  std::shared_ptr<engine::TemplateAsset> m_DialogFormTemplate;
  std::optional<Brackenly::BuildInfo> m_BuildInfo;
};

}  // namespace Brackenly
