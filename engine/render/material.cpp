/*
 * Holds a shader name and a sorted map of properties, each a variant that remembers its kind. The
 * typed setters all go through Set, which may change the kind of an existing entry, and the typed
 * getters look the name up and convert between near kinds, or fall back to a zero value.
 */
#include "engine/render/material.h"

namespace engine {

// The base is built from the new name alone, and the suffix is added on each copy, so copying
// "Wood (Instance)" gives "Wood (Instance) (Instance)". Textures are held by shared pointer, so
// both materials point at the same ones.
Material::Material(const Material& other)
    : Asset(other.GetName() + " (Instance)"), m_Shader(other.m_Shader), m_Properties(other.m_Properties) {}

// The name of this material stays as it was.
void Material::CopyFrom(const Material& other) {
  if (&other == this) return;
  m_Shader = other.m_Shader;
  m_Properties = other.m_Properties;
}

std::vector<std::string> Material::PropertyNames() const {
  std::vector<std::string> names;
  for (const auto& [name, value] : m_Properties) names.push_back(name);
  return names;
}

// The map's comparator accepts a string_view, so the lookup builds no string; one is made just for
// a new key.
void Material::Set(std::string_view name, Value value) {
  auto it = m_Properties.find(name);
  if (it == m_Properties.end()) {
    m_Properties.emplace(std::string(name), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

std::optional<Material::Value> Material::GetValue(std::string_view name) const {
  auto it = m_Properties.find(name);
  if (it == m_Properties.end()) return std::nullopt;
  return it->second;
}

int Material::GetInt(std::string_view name) const {
  auto it = m_Properties.find(name);
  if (it == m_Properties.end()) return 0;
  if (const int* i = std::get_if<int>(&it->second)) return *i;
  // The cast drops the fraction towards zero: 2.7 reads as 2 and -2.7 as -2.
  if (const float* f = std::get_if<float>(&it->second)) return static_cast<int>(*f);
  return 0;
}

float Material::GetFloat(std::string_view name) const {
  auto it = m_Properties.find(name);
  if (it == m_Properties.end()) return 0.0f;
  if (const float* f = std::get_if<float>(&it->second)) return *f;
  if (const int* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
  return 0.0f;
}

glm::vec4 Material::GetVector(std::string_view name) const {
  auto it = m_Properties.find(name);
  if (it == m_Properties.end()) return glm::vec4(0.0f);
  if (const glm::vec4* v = std::get_if<glm::vec4>(&it->second)) return *v;
  // Vectors and colours stand in for each other component by component, here and in GetColor.
  if (const Color* c = std::get_if<Color>(&it->second)) return {c->r, c->g, c->b, c->a};
  return glm::vec4(0.0f);
}

Color Material::GetColor(std::string_view name) const {
  auto it = m_Properties.find(name);
  if (it == m_Properties.end()) return {0, 0, 0, 0};
  if (const Color* c = std::get_if<Color>(&it->second)) return *c;
  if (const glm::vec4* v = std::get_if<glm::vec4>(&it->second)) return {v->x, v->y, v->z, v->w};
  return {0, 0, 0, 0};
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view name) const {
  auto it = m_Properties.find(name);
  if (it == m_Properties.end()) return nullptr;
  if (const auto* t = std::get_if<std::shared_ptr<Texture2D>>(&it->second)) return *t;
  return nullptr;
}

void Material::Destroy() {
  m_Properties.clear();
  MarkDestroyed();
}

}  // namespace engine
