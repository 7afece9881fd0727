// The first procedure: build information, language, resource variant,
// quality level, sound settings and the built-in dictionary, all in its
// enter hook; its first update moves on to the splash, so it lasts one frame.
#pragma once

#include <string_view>

#include "framework/core/language.h"
#include "game/procedures/procedure_base.h"

namespace Brackenly {

class ProcedureLaunch final : public ProcedureBase {
 public:
  bool UseNativeDialog() const override { return true; }
  const char* ProcedureName() const override { return "ProcedureLaunch"; }

  // The resource variant of `language`: "zh-tw", "en-us", else "zh-cn".
  static std::string_view VariantOf(framework::Language language);

 protected:
  void OnEnter(ProcedureOwner& procedureOwner) override;
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;

 private:
  // Stored language, else the device's; an unsupported one becomes English
  // and is stored. Left alone when the editor language is set.
  void InitLanguageSettings();
  void InitCurrentVariant();
  void InitQualitySettings();
  // The three sound groups' mute flags and volumes from the store; each one
  // is written back and saved.
  void InitSoundSettings();
};

}  // namespace Brackenly
