// Template assets: parsed object trees (".template" and ".scene" files)
// that instantiate into scene objects with configured components.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/asset.h"
#include "engine/core/exception.h"
#include "engine/scene/component_types.h"

namespace engine {

class AssetSource;
class TemplateAsset;
class Transform;
class World;

// A load or build error of a template. what() is
// "Failed to load template '<file>' at <where>: <reason>." where <where> is
// a JSON pointer (/children/1/components/0/fontSize) or, for malformed JSON,
// "line L, column C".
class TemplateError : public EngineException {
 public:
  TemplateError(std::string file, std::string where, std::string reason);
  const std::string& File() const { return m_File; }
  const std::string& Where() const { return m_Where; }
  const std::string& Reason() const { return m_Reason; }

 private:
  std::string m_File;
  std::string m_Where;
  std::string m_Reason;
};

// One configured field. Reference kinds keep their paths ("Close",
// "Close#Image", "." for the root; "" for null) until instantiation.
struct TemplateField {
  const FieldDescriptor* field = nullptr;
  std::string pointer;
  FieldValue value;
  std::vector<std::string> refs;
};

struct TemplateComponent {
  const ComponentTypeInfo* type = nullptr;
  std::string pointer;
  std::optional<bool> enabled;
  std::vector<TemplateField> fields;
};

struct TemplateRect {
  std::optional<glm::vec2> anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition, offsetMin, offsetMax;
};

struct TemplateNode {
  std::string pointer;
  std::shared_ptr<const TemplateAsset> nested;  // "template": built first, then overridden
  std::optional<std::string> name;
  std::optional<bool> active;
  std::optional<int> layer;
  std::optional<glm::vec3> position;
  std::optional<glm::quat> rotation;
  std::optional<glm::vec3> scale;
  bool isRect = false;  // has a rect transform (own "rect" key or the nested root's)
  TemplateRect rect;
  std::vector<TemplateComponent> components;
  std::vector<TemplateNode> children;
};

class TemplateAsset : public Asset {
 public:
  // Parses `json` (the asset `name`) against the registry; asset fields and
  // nested templates are loaded through `assets` (may be null when the
  // template names none). Throws TemplateError.
  static std::shared_ptr<TemplateAsset> Parse(std::string name, std::string_view json,
                                              std::shared_ptr<const ComponentTypeRegistry> types,
                                              AssetSource* assets);

  TemplateAsset(std::string name, std::shared_ptr<const ComponentTypeRegistry> types, TemplateNode root)
      : Asset(std::move(name)), m_Types(std::move(types)), m_Root(std::move(root)) {}
  const char* TypeName() const override { return "TemplateAsset"; }

  const TemplateNode& Root() const { return m_Root; }
  const ComponentTypeRegistry& Types() const { return *m_Types; }

 private:
  std::shared_ptr<const ComponentTypeRegistry> m_Types;  // keeps the node's type pointers valid
  TemplateNode m_Root;
};

// Builds the template under `parent` (null: a root object of `world`). The
// root is named "<name>(Clone)". Fields and references are set before any
// Awake. Throws TemplateError (nothing is left behind) when a field refuses
// its value.
SceneObject* Instantiate(const TemplateAsset& asset, World& world, Transform* parent = nullptr);
SceneObject* Instantiate(const TemplateAsset& asset, Transform& parent);
// Builds a scene asset as a root object of `world`, keeping its name.
SceneObject* LoadScene(const TemplateAsset& asset, World& world);

}  // namespace engine
