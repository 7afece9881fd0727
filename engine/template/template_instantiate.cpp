// Building scene objects from template trees.
#include <fmt/format.h>

#include "engine/scene/rect_transform.h"
#include "engine/scene/world.h"
#include "engine/template/template_asset.h"
#include "engine/template/template_paths.h"

namespace engine {
namespace {

// A created component whose fields are set once the whole tree exists.
struct PendingFields {
  // These are plain pointers into the template and the new tree, so an entry is valid only while
  // both exist; it is used up within one Build call.
  const TemplateAsset* asset;  // file the settings come from (for errors)
  SceneObject* refRoot;        // root their reference paths start from
  Component* component;
  const TemplateComponent* settings;
};

// Works in two passes: Build creates the whole tree and queues the component settings, then
// ApplyFields sets them. This lets a reference name an object that is created later than the
// component holding it.
struct Builder {
  World& world;
  std::vector<PendingFields> pending;
  SceneObject* first = nullptr;  // torn down on failure

  SceneObject* Build(const TemplateAsset& asset, const TemplateNode& node, Transform* parent, SceneObject* refRoot);
  void ApplyFields(const PendingFields& p);
};

// An empty optional leaves the transform's current value alone, so a node that wraps a nested
// template overrides only what it states.
void ApplyPlacement(const TemplateNode& node, Transform& transform) {
  if (node.position) transform.SetLocalPosition(*node.position);
  if (node.rotation) transform.SetLocalRotation(*node.rotation);
  if (node.scale) transform.SetLocalScale(*node.scale);
  auto* rect = dynamic_cast<RectTransform*>(&transform);
  if (!rect) return;
  const TemplateRect& r = node.rect;
  if (r.anchorMin) rect->SetAnchorMin(*r.anchorMin);
  if (r.anchorMax) rect->SetAnchorMax(*r.anchorMax);
  if (r.pivot) rect->SetPivot(*r.pivot);
  if (r.sizeDelta) rect->SetSizeDelta(*r.sizeDelta);
  if (r.anchoredPosition) rect->SetAnchoredPosition(*r.anchoredPosition);
  if (r.offsetMin) rect->SetOffsetMin(*r.offsetMin);
  if (r.offsetMax) rect->SetOffsetMax(*r.offsetMax);
}

SceneObject* Builder::Build(const TemplateAsset& asset, const TemplateNode& node, Transform* parent,
                            SceneObject* refRoot) {
  SceneObject* object = nullptr;
  if (node.nested) {
    // the nested template resolves its own references from its own root
    object = Build(*node.nested, node.nested->Root(), parent, nullptr);
  } else {
    object = world.CreateObject(node.name.value_or("Object"), parent,
                                node.isRect ? TransformKind::Rect : TransformKind::Plain);
    // Parents are created before their children, so this is the outermost object, and destroying
    // it removes the whole partial tree.
    if (!first) first = object;
  }
  // Null means this node is the root of its template, so reference paths of the nodes below start
  // from here.
  if (!refRoot) refRoot = object;
  if (node.name) object->SetName(*node.name);
  if (node.active) object->SetActive(*node.active);
  if (node.layer) object->SetLayer(*node.layer);
  ApplyPlacement(node, *object->GetTransform());
  for (const auto& settings : node.components) {
    Component* component = settings.type->create(*object);
    if (settings.enabled) component->SetEnabled(*settings.enabled);
    // Keeps the asset that owns these settings, so an error inside a nested template names that
    // file and not the outer one.
    pending.push_back({&asset, refRoot, component, &settings});
  }
  for (const auto& child : node.children) Build(asset, child, object->GetTransform(), refRoot);
  return object;
}

void Builder::ApplyFields(const PendingFields& p) {
  for (const auto& setting : p.settings->fields) {
    auto fail = [&](const std::string& reason) -> void {
      throw TemplateError(p.asset->GetName(), setting.pointer, reason);
    };
    // "Close#Image" gives the Image component on the object Close, "Close" gives the object
    // itself, and an empty path gives null. A path that leads nowhere throws through fail.
    auto resolve = [&](const std::string& ref) -> std::shared_ptr<Object> {
      if (ref.empty()) return nullptr;
      auto parts = template_paths::Split(ref);
      SceneObject* target = template_paths::ResolveObject(*p.refRoot, parts.path);
      if (!target) fail(fmt::format("bad reference '{}': no such object", ref));
      if (ref.find('#') == std::string::npos) return target->shared_from_this();
      Component* component = target->GetComponent(parts.type);
      if (!component) fail(fmt::format("bad reference '{}': the object has no '{}' component", ref, parts.type));
      return component->shared_from_this();
    };
    // A copy, because the template is const and can be instantiated again with other targets.
    FieldValue value = setting.value;
    switch (setting.field->kind) {
      case FieldKind::ObjectRef:
        // The static cast relies on object references having no '#', as resolve would otherwise
        // return a component.
        value = std::weak_ptr<SceneObject>(std::static_pointer_cast<SceneObject>(resolve(setting.refs.at(0))));
        break;
      case FieldKind::ComponentRef:
        value = std::weak_ptr<Component>(std::static_pointer_cast<Component>(resolve(setting.refs.at(0))));
        break;
      case FieldKind::ObjectRefList: {
        ObjectRefList list;
        // An empty path still adds a null entry, so the list keeps its length and order.
        for (const auto& ref : setting.refs) list.emplace_back(std::static_pointer_cast<SceneObject>(resolve(ref)));
        value = std::move(list);
        break;
      }
      case FieldKind::ComponentRefList: {
        ComponentRefList list;
        for (const auto& ref : setting.refs) list.emplace_back(std::static_pointer_cast<Component>(resolve(ref)));
        value = std::move(list);
        break;
      }
      default:
        break;
    }
    try {
      setting.field->set(*p.component, value);
    } catch (const TemplateError&) {
      // TemplateError is itself an EngineException, so it must be caught first or it would be
      // wrapped in a second location and reason.
      throw;
    } catch (const EngineException& e) {
      fail(e.what());
    }
  }
}

SceneObject* Build(const TemplateAsset& asset, World& world, Transform* parent, bool rename) {
  if (parent && (!parent->GetSceneObject() || &parent->GetSceneObject()->GetWorld() != &world)) {
    throw EngineException(fmt::format("Cannot instantiate template '{}' under a parent of another world.", asset.GetName()));
  }
  Builder builder{world, {}, nullptr};
  // Holds back Awake and OnEnable while the tree is incomplete. If building fails, the components
  // have never awoken, so the teardown in the catch block runs no OnDisable or OnDestroy on them.
  // That call also accepts the null left when not even the first object was created.
  World::LifecycleSuspension suspension(world);
  SceneObject* root = nullptr;
  try {
    root = builder.Build(asset, asset.Root(), parent, nullptr);
    // A template root named "Dialog" becomes "Dialog(Clone)". This comes before the fields are
    // applied.
    if (rename) root->SetName(root->GetName() + "(Clone)");
    for (const auto& p : builder.pending) builder.ApplyFields(p);
  } catch (...) {
    // not swallowed: the partial tree goes, the error goes on to the caller
    world.DestroyImmediate(builder.first);
    throw;
  }
  // Reached only when every field was accepted; the callbacks of the new subtree run here, before
  // the caller gets the root.
  suspension.Resume(root);
  return root;
}

}  // namespace

SceneObject* Instantiate(const TemplateAsset& asset, World& world, Transform* parent) {
  return Build(asset, world, parent, true);
}

SceneObject* Instantiate(const TemplateAsset& asset, Transform& parent) {
  SceneObject* owner = parent.GetSceneObject();
  // The world is taken from the owner, so a transform without one cannot be used as a parent.
  if (!owner) throw EngineException(fmt::format("Cannot instantiate template '{}' under a destroyed parent.", asset.GetName()));
  return Build(asset, owner->GetWorld(), &parent, true);
}

SceneObject* LoadScene(const TemplateAsset& asset, World& world) { return Build(asset, world, nullptr, false); }

}  // namespace engine
