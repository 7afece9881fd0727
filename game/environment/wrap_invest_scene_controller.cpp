// Brackenly.Environment.InvestSceneController: every operation for the scripts.
#include "game/environment/wrap_invest_scene_controller.h"

#include "game/environment/invest_scene_controller.h"
#include "lua/binding/binding.h"

namespace Brackenly::Environment {

// Binds the controller's public operations to the names scripts use. Those strings are the script
// interface, so renaming a C++ method leaves scripts working as long as its string stays the same.
// Scripts should call InitSceneAreaCloudsForAreaId for an area before the other area calls, which
// otherwise do nothing or answer nil or zeros.
void RegisterInvestSceneControllerLua(lua_State* L) {
  using C = InvestSceneController;
  // Each Doc describes the entry just before it, the first one the class itself, so a new Method
  // belongs after the previous entry's Doc. The names in braces follow the C++ parameter order.
  // Current is bound as a function, because the live controller changes as maps load and go.
  lua::ClassBuilder<C>(L, "Brackenly.Environment.InvestSceneController")
      .Doc("The investment map: the clouds over its areas and their UI anchors.")
      .Base<engine::Component>()
      .StaticProperty("Current", &C::Current)
      .Doc(
          "The investment map enabled last that is still alive, or nil: how scripts find it once its scene has loaded.")
      .Method("Initialize", &C::Initialize)
      .Doc("Finds the map's bounds and cloud group and gives the bounds to the camera.")
      .Method("InitSceneAreaCloudsForAreaId", &C::InitSceneAreaCloudsForAreaId)
      .Doc("Prepares the clouds of an area; false (logged) when the map has no object for it.", {"areaId"})
      .Method("ShowCloudForAreaId", &C::ShowCloudForAreaId)
      .Doc("Shows the clouds over an area.", {"areaId"})
      .Method("HideCloudForAreaId", &C::HideCloudForAreaId)
      .Doc("Hides the clouds over an area.", {"areaId"})
      .Method("SetCloudAlphaForAreaId", &C::SetCloudAlphaForAreaId)
      .Doc("Sets the opacity (0 to 1) of an area's clouds.", {"areaId", "alpha"})
      .Method("ResetCloudForAreaId", &C::ResetCloudForAreaId)
      .Doc("Puts an area's clouds back as they were at the start.", {"areaId"})
      .Method("ClearCloudAlphaForAreaId", &C::ClearCloudAlphaForAreaId)
      .Doc("Removes an area's clouds for good and forgets the area.", {"areaId"})
      .Method("GetCloudStateUIRootForAreaId", &C::GetCloudStateUIRootForAreaId)
      .Doc("The transform the area's UI hangs from, or nil.", {"areaId"})
      .Method("GetCloudStateUIRootPositionForAreaId", &C::GetCloudStateUIRootPositionForAreaId)
      .Doc("The world position of the area's UI anchor as x, y, z (zeros when missing).", {"areaId"});
}

}  // namespace Brackenly::Environment
