// Chooses where the resources come from. Loose files (editor resource mode)
// go straight to the preload. Packaged and updatable resources need the
// version check and the resource update, which this build does not have:
// it stops with a fatal start-up error instead of waiting for ever.
#pragma once

#include "game/procedures/procedure_base.h"

namespace Brackenly {

class ProcedureSplash final : public ProcedureBase {
 public:
  bool UseNativeDialog() const override { return true; }
  const char* ProcedureName() const override { return "ProcedureSplash"; }

  static constexpr const char* NoPackedResourcesMessage =
      "Editor resource mode is off, but this build reads resources only as loose files of the asset root: "
      "packaged and updatable resources (their initialisation, version check and update) are not available. "
      "Set 'editorResourceMode' of the BaseComponent in the boot scene to true.";

 protected:
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
};

}  // namespace Brackenly
