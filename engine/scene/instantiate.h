// Instantiation of a live object tree: a deep copy with its components.
#pragma once

#include "engine/scene/scene_object.h"

namespace engine {

class Transform;

// Copies `original` and its subtree under `parent` (null: a root object of
// the original's world), keeping the local placement. The copy's root is
// named "<name>(Clone)". Every component is created through the type
// registry and gets the original's enabled flag and registered fields;
// object and component references that point into the copied tree are
// remapped to the copies, others are kept. Awake/OnEnable run only after
// the whole copy is set up. Throws EngineException (nothing is left behind)
// when a component type is not registered.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);

}  // namespace engine
