/*
 * Each running VirtualCamera computes a damped, optionally confined placement into its
 * CameraState, and CameraBrain then copies or blends the winning state onto the output camera.
 * Enabling and disabling maintain a list shared by all worlds, which FindLive searches by world,
 * priority and activation serial. The execution orders matter: virtual cameras update before the
 * brain, so the brain reads this frame's state. The aspect flows the other way, from the brain to
 * the live camera, and so reaches the confiner at that camera's next update.
 */
#include "engine/camera/virtual_camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "engine/camera/camera.h"
#include "engine/camera/polygon_confiner2d.h"
#include "engine/core/exception.h"
#include "engine/platform/screen.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Running virtual cameras of every world (main thread only).
std::vector<VirtualCamera*>& RunningCameras() {
  // Holds raw pointers that OnEnable adds and OnDisable removes, so a camera must be disabled
  // before it is destroyed or FindLive would follow a dangling pointer.
  static std::vector<VirtualCamera*> cameras;
  return cameras;
}
std::uint64_t g_ActivationSerial = 0;

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Share of a distance still left after `dt` with damping `seconds`.
float Remaining(float seconds, float dt) {
  if (seconds <= 0.0f || !std::isfinite(seconds)) return 0.0f;
  // The exponent makes damping independent of the frame rate: with 1 second of damping, a step of
  // 0.5 leaves 0.1 of the distance, and two such steps leave 0.01, the same as one step of 1.
  return std::pow(0.01f, dt / seconds);
}

float ScreenAspect() {
  ScreenSize s = GetScreenSize();
  return static_cast<float>(s.width) / static_cast<float>(s.height);
}

}  // namespace

VirtualCamera::VirtualCamera() {
  m_Lens.aspect = ScreenAspect();
  m_State.lens = m_Lens;
}

ComponentTypeInfo VirtualCamera::TypeInfo() {
  // Size and damping are written through their setters, so loaded values get the same validation
  // or clamping as calls from code, and a new size also reaches the state's lens.
  FieldDescriptor size;
  size.name = "orthographicSize";
  size.kind = FieldKind::Float;
  size.get = [](const Component& c) -> FieldValue { return static_cast<const VirtualCamera&>(c).m_Lens.orthographicSize; };
  size.set = [](Component& c, const FieldValue& v) { static_cast<VirtualCamera&>(c).SetOrthographicSize(std::get<float>(v)); };
  FieldDescriptor damping = Field("damping", &VirtualCamera::m_Damping);
  damping.set = [](Component& c, const FieldValue& v) { static_cast<VirtualCamera&>(c).SetDamping(std::get<glm::vec3>(v)); };
  return DescribeComponent<VirtualCamera>("VirtualCamera", {
      Field("priority", &VirtualCamera::m_Priority),
      Field("lookAt", &VirtualCamera::m_LookAt),
      Field("followOffset", &VirtualCamera::m_FollowOffset),
      damping,
      size,
  });
}

Transform* VirtualCamera::LookAt() const {
  // The object may still be held in memory after it has stopped being alive, so a successful lock
  // alone is not enough.
  auto target = m_LookAt.lock();
  return target && target->IsAlive() ? target->GetTransform() : nullptr;
}

void VirtualCamera::SetLookAt(Transform* target) {
  m_LookAt = target ? WeakFrom(target->GetSceneObject()) : std::weak_ptr<SceneObject>();
}

void VirtualCamera::SetOrthographicSize(float size) {
  // The finite test is needed separately because NaN <= 0 is false.
  if (!std::isfinite(size) || size <= 0.0f) {
    throw EngineException(fmt::format("Invalid orthographic size {}; expected a finite value above 0.", size));
  }
  m_Lens.orthographicSize = size;
  m_State.lens.orthographicSize = size;
}

void VirtualCamera::SetOutputAspect(float aspect) {
  // A bad aspect is dropped without an exception and the last good one stays in use.
  if (!std::isfinite(aspect) || aspect <= 0.0f) return;
  m_Lens.aspect = aspect;
  m_State.lens.aspect = aspect;
}

glm::vec2 VirtualCamera::HalfExtents() const {
  // The orthographic size is half the view's height: size 5 at aspect 2 gives half extents (10,
  // 5).
  return {m_Lens.orthographicSize * m_Lens.aspect, m_Lens.orthographicSize};
}

void VirtualCamera::Awake() {
  Transform* t = GetTransform();
  // Seeds the state from the transform so that State() gives a real placement before the first
  // update.
  m_State.rawPosition = m_State.correctedPosition = t->Position();
  m_State.rawOrientation = m_State.correctedOrientation = t->Rotation();
}

void VirtualCamera::OnEnable() {
  // Each enabling takes a fresh serial, so a camera that is switched off and on again wins ties
  // against those already running.
  m_ActivationSerial = ++g_ActivationSerial;
  m_PreviousStateValid = false;
  RunningCameras().push_back(this);
}

void VirtualCamera::OnDisable() {
  auto& cameras = RunningCameras();
  cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

void VirtualCamera::LateUpdate() { UpdateCameraState(static_cast<float>(GetWorld().GetTime().DeltaTime())); }

void VirtualCamera::UpdateCameraState(float deltaTime) {
  Transform* self = GetTransform();
  m_State.lens = m_Lens;
  // While the previous state is valid, the step starts from the stored position and not from the
  // transform. A position written to the transform from outside is therefore overwritten, even
  // without a look-at, unless InvalidatePreviousState is called first.
  glm::vec3 current = m_PreviousStateValid ? m_State.rawPosition : self->Position();
  glm::vec3 target = current;
  if (Transform* lookAt = LookAt()) target = lookAt->Position() + m_FollowOffset;
  if (!Finite(target)) target = current;  // a broken look-at never poisons the view

  glm::vec3 next = target;
  // A negative or non-finite time step jumps to the target. A step of 0 holds every damped axis in
  // place, but an axis with zero damping still jumps.
  if (m_PreviousStateValid && std::isfinite(deltaTime) && deltaTime >= 0.0f) {
    for (int axis = 0; axis < 3; ++axis) {
      // From 0 towards 10 with damping 1 and a step of 0.5, this gives 10 + (0 - 10) * 0.1 = 9.
      next[axis] = target[axis] + (current[axis] - target[axis]) * Remaining(m_Damping[axis], deltaTime);
    }
  }
  m_State.rawPosition = next;
  m_State.rawOrientation = self->Rotation();
  m_State.correctedOrientation = m_State.rawOrientation;
  m_State.correctedPosition = next;
  if (auto* confiner = GetComponent<PolygonConfiner2D>(); confiner && confiner->IsActiveAndEnabled()) {
    m_State.correctedPosition = confiner->Confine(next, HalfExtents());
    // The body continues from the confined place, so pushing past an edge
    // does not build up an invisible offset.
    m_State.rawPosition = m_State.correctedPosition;
  }
  self->SetPosition(m_State.correctedPosition);
  m_PreviousStateValid = true;
}

VirtualCamera* VirtualCamera::FindLive(const World& world) {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* cam : RunningCameras()) {
    if (&cam->GetWorld() != &world) continue;
    // Serials are unique, so the winner does not depend on the order of the list.
    if (!best || cam->m_Priority > best->m_Priority ||
        (cam->m_Priority == best->m_Priority && cam->m_ActivationSerial > best->m_ActivationSerial)) {
      best = cam;
    }
  }
  return best;
}

ComponentTypeInfo CameraBrain::TypeInfo() {
  return DescribeComponent<CameraBrain>("CameraBrain", {Field("blendTime", &CameraBrain::m_BlendTime)});
}

VirtualCamera* CameraBrain::ActiveVirtualCamera() const {
  auto active = m_Active.lock();
  return active && active->IsAlive() ? active.get() : nullptr;
}

void CameraBrain::LateUpdate() { ManualUpdate(static_cast<float>(GetWorld().GetTime().DeltaTime())); }

void CameraBrain::ManualUpdate(float deltaTime) {
  Camera* camera = GetComponent<Camera>();
  VirtualCamera* live = VirtualCamera::FindLive(GetWorld());
  // With no live camera the output keeps its last placement, and m_Active is left as it was.
  if (!camera || !live) return;
  Transform* out = GetTransform();
  live->SetOutputAspect(camera->Aspect());

  VirtualCamera* previous = ActiveVirtualCamera();
  if (live != previous) {
    // The first camera to go live has no predecessor and cuts. The blend starts from the output's
    // present placement, not the old camera's state, so a change in the middle of a blend
    // continues without a jump.
    m_Blending = previous != nullptr && m_BlendTime > 0.0f;
    m_BlendElapsed = 0.0f;
    m_FromPosition = out->Position();
    m_FromRotation = out->Rotation();
    m_FromSize = camera->OrthographicSize();
    m_Active = WeakFrom(live);
  }

  const CameraState& state = live->State();
  glm::vec3 position = state.correctedPosition;
  glm::quat rotation = state.correctedOrientation;
  float size = state.lens.orthographicSize;
  if (m_Blending) {
    // The frame of the change already counts its own time step, so the first blended frame is past
    // the starting placement.
    m_BlendElapsed += std::isfinite(deltaTime) && deltaTime > 0.0f ? deltaTime : 0.0f;
    float k = glm::clamp(m_BlendElapsed / m_BlendTime, 0.0f, 1.0f);
    // Eases in and out: a quarter of the time gives 0.0625 * 2.5, about 0.16 of the way. The end
    // point is the live camera's current state, so the blend lands on it even while it moves.
    k = k * k * (3.0f - 2.0f * k);
    position = glm::mix(m_FromPosition, position, k);
    rotation = glm::slerp(m_FromRotation, rotation, k);
    size = m_FromSize + (size - m_FromSize) * k;
    // Cleared only after the mix, so the last blended frame has k = 1 and shows the live placement
    // exactly.
    if (m_BlendElapsed >= m_BlendTime) m_Blending = false;
  }
  out->SetPosition(position);
  out->SetRotation(rotation);
  if (std::isfinite(size) && size > 0.0f) camera->SetOrthographicSize(size);
}

void RegisterCameraTypes(ComponentTypeRegistry& registry) {
  registry.Register<Camera>();
  registry.Register<VirtualCamera>();
  registry.Register<CameraBrain>();
  registry.Register<PolygonConfiner2D>();
}

}  // namespace engine
