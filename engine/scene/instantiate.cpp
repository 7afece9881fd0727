/*
 * Copies a scene object with its components and children in two passes. The first builds the whole
 * tree of copies and records which original each came from; the second copies the component fields
 * and redirects references through that record. The passes cannot be merged, since a field may
 * refer to an object whose copy is made later. Lifecycle suspension spans both, and Resume is
 * reached only when both succeed.
 */
#include "engine/scene/instantiate.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/exception.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

struct CloneState {
  World& world;
  std::unordered_map<const Object*, Object*> copies;  // original -> copy
  std::vector<std::pair<const Component*, Component*>> components;
  SceneObject* root = nullptr;  // first object made; torn down on failure
  // copies made so far: a copy placed inside the original must not be copied
  std::unordered_set<const SceneObject*> made;
};

// Layout is copied only when both sides are rect transforms; any other pair takes the plain local
// position. Rotation and scale are copied either way.
void CopyPlacement(const Transform& from, Transform& to) {
  auto* rectFrom = dynamic_cast<const RectTransform*>(&from);
  auto* rectTo = dynamic_cast<RectTransform*>(&to);
  if (rectFrom && rectTo) {
    rectTo->CopyLayoutFrom(*rectFrom);
  } else {
    to.SetLocalPosition(from.LocalPosition());
  }
  to.SetLocalRotation(from.LocalRotation());
  to.SetLocalScale(from.LocalScale());
}

SceneObject* CloneNode(CloneState& state, const SceneObject& original, Transform* parent) {
  // The kind is chosen at creation so that CopyPlacement finds matching transforms on both sides.
  TransformKind kind = original.GetRectTransform() ? TransformKind::Rect : TransformKind::Plain;
  SceneObject* copy = state.world.CreateObject(original.GetName(), parent, kind);
  if (!state.root) state.root = copy;
  state.made.insert(copy);
  copy->SetActive(original.ActiveSelf());
  copy->SetLayer(original.GetLayer());
  CopyPlacement(*original.GetTransform(), *copy->GetTransform());
  state.copies[&original] = copy;
  // The transform is made with the object and skipped by the loop below, so it is recorded here
  // for references that point to it.
  state.copies[original.GetTransform()] = copy->GetTransform();
  const auto& components = original.Components();
  for (std::size_t i = 1; i < components.size(); ++i) {  // [0] is the transform
    const Component& source = *components[i];
    if (!source.IsAlive()) continue;
    const ComponentTypeInfo* info = state.world.Types().Find(source.TypeName());
    if (!info) {
      throw EngineException(fmt::format("Cannot instantiate '{}': component type '{}' on '{}' is not registered.",
                                        original.GetName(), source.TypeName(), original.GetName()));
    }
    Component* created = info->create(*copy);
    created->SetEnabled(source.IsEnabled());
    state.copies[&source] = created;
    state.components.emplace_back(&source, created);
  }
  Transform* copyTransform = copy->GetTransform();
  // ChildCount is read again on each turn because parent may lie inside the original, which then
  // gains children during the loop. Cloning A under A itself adds the copy to A's children, and
  // the made check skips it instead of recursing forever.
  for (int i = 0; i < original.GetTransform()->ChildCount(); ++i) {
    const SceneObject& child = *original.GetTransform()->GetChild(i)->GetSceneObject();
    if (!state.made.count(&child)) CloneNode(state, child, copyTransform);
  }
  return copy;
}

// An expired reference becomes empty. A target inside the cloned tree is swapped for its copy,
// while one outside it is kept, so both original and copy point to the same outside object.
template <class T>
std::weak_ptr<T> Remap(const CloneState& state, const std::weak_ptr<T>& ref) {
  auto target = ref.lock();
  if (!target) return {};
  auto it = state.copies.find(target.get());
  if (it == state.copies.end()) return ref;
  return WeakFrom(static_cast<T*>(it->second));
}

// Kinds other than object and component references pass through unchanged; an asset reference
// therefore shares the asset with the original.
FieldValue RemapValue(const CloneState& state, FieldValue value) {
  if (auto* object = std::get_if<std::weak_ptr<SceneObject>>(&value)) {
    *object = Remap(state, *object);
  } else if (auto* component = std::get_if<std::weak_ptr<Component>>(&value)) {
    *component = Remap(state, *component);
  } else if (auto* objects = std::get_if<ObjectRefList>(&value)) {
    for (auto& ref : *objects) ref = Remap(state, ref);
  } else if (auto* comps = std::get_if<ComponentRefList>(&value)) {
    for (auto& ref : *comps) ref = Remap(state, ref);
  }
  return value;
}

}  // namespace

SceneObject* Instantiate(const SceneObject& original, Transform* parent) {
  if (!original.IsAlive()) throw EngineException(fmt::format("Cannot instantiate the destroyed object '{}'.", original.GetName()));
  World& world = original.GetWorld();
  CloneState state{world, {}, {}, nullptr, {}};
  World::LifecycleSuspension suspension(world);
  // Stays null if CloneNode throws partway, so the cleanup uses state.root, which is set as soon
  // as the first object exists.
  SceneObject* root = nullptr;
  try {
    root = CloneNode(state, original, parent);
    // Only the top object is renamed, as from "Door" to "Door(Clone)"; its children keep their
    // names.
    root->SetName(original.GetName() + "(Clone)");
    for (const auto& [source, copy] : state.components) {
      const ComponentTypeInfo* info = world.Types().Find(copy->TypeName());
      for (const auto& field : info->fields) field.set(*copy, RemapValue(state, field.get(*source)));
    }
  } catch (...) {
    // not swallowed: the partial copy goes, the error goes on to the caller
    world.DestroyImmediate(state.root);
    throw;
  }
  suspension.Resume(root);
  return root;
}

}  // namespace engine
