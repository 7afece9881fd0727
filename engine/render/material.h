// Materials: a shader name and named properties that graphics draw with.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/asset.h"
#include "engine/core/color.h"
#include "engine/render/texture2d.h"

namespace engine {

// A property keeps the kind it was last set with. Graphics share a material
// until someone copies it; a copy is independent of its original.
class Material : public Asset {
 public:
  using Value = std::variant<int, float, glm::vec4, Color, std::shared_ptr<Texture2D>>;

  Material(std::string name, std::string shader) : Asset(std::move(name)), m_Shader(std::move(shader)) {}
  // A copy named "<name> (Instance)" with the same shader and properties.
  Material(const Material& other);
  Material& operator=(const Material&) = delete;
  const char* TypeName() const override { return "Material"; }

  const std::string& Shader() const { return m_Shader; }
  void SetShader(std::string shader) { m_Shader = std::move(shader); }
  // Takes the shader and every property of `other` (properties of this one
  // that `other` lacks are dropped).
  void CopyFrom(const Material& other);

  bool HasProperty(std::string_view name) const { return m_Properties.find(name) != m_Properties.end(); }
  // Property names in name order.
  std::vector<std::string> PropertyNames() const;

  void SetInt(std::string_view name, int value) { Set(name, value); }
  void SetFloat(std::string_view name, float value) { Set(name, value); }
  void SetVector(std::string_view name, const glm::vec4& value) { Set(name, value); }
  void SetColor(std::string_view name, const Color& value) { Set(name, value); }
  void SetTexture(std::string_view name, std::shared_ptr<Texture2D> value) { Set(name, std::move(value)); }

  // Readers give the value, converted between int and float; 0 / zero vector
  // / transparent black / null when the property is missing or of another kind.
  int GetInt(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  glm::vec4 GetVector(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  std::shared_ptr<Texture2D> GetTexture(std::string_view name) const;
  // The raw value, or nothing when missing.
  std::optional<Value> GetValue(std::string_view name) const;

  // Ends the life of a material copy: it is marked dead and its properties
  // dropped; graphics still pointing at it draw as without a material.
  void Destroy();

 private:
  void Set(std::string_view name, Value value);

  std::string m_Shader;
  std::map<std::string, Value, std::less<>> m_Properties;
};

}  // namespace engine
