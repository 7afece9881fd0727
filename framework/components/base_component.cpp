/*
 * Copies the configured fields into the inherited BaseManager when the component wakes, then hands
 * the manager's game speed to the world's time scale on each update.
 */
#include "framework/components/base_component.h"

#include "engine/scene/world.h"

namespace framework {

engine::ComponentTypeInfo BaseComponent::TypeInfo() {
  return engine::DescribeComponent<BaseComponent>(
      "BaseComponent", {
                           engine::Field("editorResourceMode", &BaseComponent::m_EditorResourceMode),
                           engine::Field("frameRate", &BaseComponent::m_FrameRate),
                           engine::Field("gameSpeed", &BaseComponent::m_GameSpeed),
                           engine::Field("editorLanguage", &BaseComponent::m_EditorLanguage),
                       });
}

void BaseComponent::Awake() {
  // These are this class's own fields; BaseManager has private members with the same names, which
  // change only through its setters.
  SetEditorResourceMode(m_EditorResourceMode);
  SetFrameRate(m_FrameRate);
  SetGameSpeed(m_GameSpeed);
  // A number that maps to no language leaves the editor language as it was.
  if (auto language = LanguageFromNumber(m_EditorLanguage)) SetEditorLanguage(*language);
  FrameworkComponent::Awake();
}

// Reading the speed every frame means that pausing, resuming and speed changes need no access to
// the world.
void BaseComponent::Update() { GetWorld().GetTime().SetTimeScale(GameSpeed()); }

}  // namespace framework
