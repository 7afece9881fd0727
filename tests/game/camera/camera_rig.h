// Test fixture: the camera tree that CameraComponent expects, built in code.
#pragma once

#include "engine/camera/camera.h"
#include "engine/camera/polygon_confiner2d.h"
#include "engine/camera/virtual_camera.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/camera/camera_component.h"

namespace Brackenly::testing {

// The constructor builds the whole tree inside the given world and fills in the fields as it goes.
// The rig holds plain pointers and frees nothing, so the world has to outlive every use of them.
struct CameraRig {
  explicit CameraRig(engine::World& world, engine::Transform* parent = nullptr) {
    root = world.CreateObject("Customs", parent);
    engine::Transform* t = root->GetTransform();
    engine::SceneObject* main = world.CreateObject("MainCamera", t);
    mainCamera = main->AddComponent<engine::Camera>();
    brain = main->AddComponent<engine::CameraBrain>();
    // The backdrop hangs under the main camera, not under the root, so it follows that camera's
    // transform.
    backdrop = world.CreateObject("DLCBG", main->GetTransform());
    uiCamera = world.CreateObject("UICamera", t)->AddComponent<engine::Camera>();
    familyLookAt = world.CreateObject("FamilyCameraLookAt", t)->GetTransform();
    familyCamera = world.CreateObject("FamilyVirtualCamera", t)->AddComponent<engine::VirtualCamera>();
    // Each virtual camera looks at an object of its own beside it, so moving one target leaves the
    // other camera's target alone.
    familyCamera->SetLookAt(familyLookAt);
    familyCamera->SetOrthographicSize(10);
    investLookAt = world.CreateObject("InvestCameraLookAt", t)->GetTransform();
    engine::SceneObject* invest = world.CreateObject("InvestVirtualCamera", t);
    investCamera = invest->AddComponent<engine::VirtualCamera>();
    investCamera->SetLookAt(investLookAt);
    investCamera->SetOrthographicSize(10);
    // The confiner sits on the same object as the invest camera; the family camera gets none.
    confiner = invest->AddComponent<engine::PolygonConfiner2D>();
    // Added last, when every child and its components exist, so that the component never meets a
    // half-built tree.
    component = root->AddComponent<CameraComponent>();
  }

  engine::SceneObject* root = nullptr;
  engine::Camera* mainCamera = nullptr;
  engine::CameraBrain* brain = nullptr;
  engine::SceneObject* backdrop = nullptr;
  engine::Camera* uiCamera = nullptr;
  engine::Transform* familyLookAt = nullptr;
  engine::VirtualCamera* familyCamera = nullptr;
  engine::Transform* investLookAt = nullptr;
  engine::VirtualCamera* investCamera = nullptr;
  engine::PolygonConfiner2D* confiner = nullptr;
  CameraComponent* component = nullptr;
};

}  // namespace Brackenly::testing
