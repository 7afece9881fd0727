/*
 * Checks reference paths against a parsed template tree and finds the same paths in built objects.
 * CheckReference splits off the component type, walks the names from the root and then looks for
 * the component. The walk sees through nested templates, so a node shows the name, children and
 * components it inherits as well as its own.
 */
#include "engine/template/template_paths.h"

#include <vector>

#include <fmt/format.h>

#include "engine/scene/transform.h"

namespace engine::template_paths {
namespace {

// The name the node's object will have (a nested template's root name
// unless overridden).
std::string_view NodeName(const TemplateNode& node) {
  if (node.name) return *node.name;
  if (node.nested) return NodeName(node.nested->Root());
  return "Object";
}

// Children in build order: the nested template's first, then the node's own.
void NodeChildren(const TemplateNode& node, std::vector<const TemplateNode*>& out) {
  // The order matters: CheckReference takes the first child with a matching name, so an inherited
  // child hides a later one of the same name.
  if (node.nested) NodeChildren(node.nested->Root(), out);
  for (const auto& child : node.children) out.push_back(&child);
}

// Every object counts as having a Transform, and rect nodes a RectTransform, though neither need
// be listed. Other types match through IsA, so a derived component satisfies a base type.
bool NodeHasComponent(const TemplateNode& node, std::string_view type, const ComponentTypeRegistry& types) {
  if (type == "Transform" || (type == "RectTransform" && node.isRect)) return true;
  for (const auto& c : node.components) {
    if (types.IsA(c.type->name, type)) return true;
  }
  return node.nested && NodeHasComponent(node.nested->Root(), type, types);
}

bool IsRoot(std::string_view path) { return path.empty() || path == "."; }

}  // namespace

// Both parts are views into `ref`, which must outlive them.
RefParts Split(std::string_view ref) {
  std::size_t hash = ref.rfind('#');
  if (hash == std::string_view::npos) return {ref, {}};
  return {ref.substr(0, hash), ref.substr(hash + 1)};
}

std::string CheckReference(const TemplateNode& root, std::string_view ref, const ComponentTypeRegistry& types) {
  RefParts parts = Split(ref);
  const TemplateNode* node = &root;
  if (!IsRoot(parts.path)) {
    std::string_view rest = parts.path;
    while (true) {
      std::size_t slash = rest.find('/');
      std::string_view step = rest.substr(0, slash);
      // Catches "/A", "A//B" and also "A/", whose remainder after the slash is empty.
      if (step.empty()) return fmt::format("bad reference '{}': empty path segment", ref);
      std::vector<const TemplateNode*> children;
      NodeChildren(*node, children);
      const TemplateNode* next = nullptr;
      for (const TemplateNode* child : children) {
        if (NodeName(*child) == step) {
          next = child;
          break;
        }
      }
      if (!next) return fmt::format("bad reference '{}': no object '{}' there", ref, step);
      node = next;
      if (slash == std::string_view::npos) break;
      rest.remove_prefix(slash + 1);
    }
  }
  // Tests `ref` itself because Split gives an empty type both for "A" and for "A#", and only the
  // second is an error.
  if (ref.find('#') != std::string_view::npos) {
    if (parts.type.empty()) return fmt::format("bad reference '{}': empty component type", ref);
    if (!NodeHasComponent(*node, parts.type, types)) {
      return fmt::format("bad reference '{}': the object has no '{}' component", ref, parts.type);
    }
  }
  return {};
}

SceneObject* ResolveObject(SceneObject& root, std::string_view path) {
  if (IsRoot(path)) return &root;
  Transform* found = root.GetTransform()->Find(path);
  return found ? found->GetSceneObject() : nullptr;
}

}  // namespace engine::template_paths
