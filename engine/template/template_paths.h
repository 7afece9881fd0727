// Reference paths inside a template tree: "." (the root), "A/B" (child
// names from the root, first match at each step), "A/B#Type" (a component
// of that registered type, or a type derived from it, on that object).
#pragma once

#include <string>
#include <string_view>

#include "engine/template/template_asset.h"

namespace engine::template_paths {

struct RefParts {
  std::string_view path;  // "." or "" for the root
  std::string_view type;  // empty for object references
};

RefParts Split(std::string_view ref);

// "" when `ref` names an object (and component) of the tree under `root`,
// else what is wrong with it.
std::string CheckReference(const TemplateNode& root, std::string_view ref, const ComponentTypeRegistry& types);

// The object `path` names below the built root, or null.
SceneObject* ResolveObject(SceneObject& root, std::string_view path);

}  // namespace engine::template_paths
