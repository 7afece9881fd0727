// Brackenly.Environment.InvestSceneController: every operation for the scripts.
#include "game/environment/wrap_invest_scene_controller.h"

#include "game/environment/invest_scene_controller.h"
#include "lua/binding/binding.h"

namespace Brackenly::Environment {

void RegisterInvestSceneControllerLua(lua_State* L) {
  using C = InvestSceneController;
  lua::ClassBuilder<C>(L, "Brackenly.Environment.InvestSceneController")
      .Base<engine::Component>()
      .StaticProperty("Current", &C::Current)
      .Method("Initialize", &C::Initialize)
      .Method("InitSceneAreaCloudsForAreaId", &C::InitSceneAreaCloudsForAreaId)
      .Method("ShowCloudForAreaId", &C::ShowCloudForAreaId)
      .Method("HideCloudForAreaId", &C::HideCloudForAreaId)
      .Method("SetCloudAlphaForAreaId", &C::SetCloudAlphaForAreaId)
      .Method("ResetCloudForAreaId", &C::ResetCloudForAreaId)
      .Method("ClearCloudAlphaForAreaId", &C::ClearCloudAlphaForAreaId)
      .Method("GetCloudStateUIRootForAreaId", &C::GetCloudStateUIRootForAreaId)
      .Method("GetCloudStateUIRootPositionForAreaId", &C::GetCloudStateUIRootPositionForAreaId);
}

}  // namespace Brackenly::Environment
