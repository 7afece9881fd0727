// Role cards: a character's card in the family view (head, pet head, age,
// money, jail and death states, a money pop-up and an event pulse, a click
// callback), and the vampire variant with its bestiality gauge.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/world_text_label.h"
#include "game/entity/brk_entity.h"
#include "game/entity/model_tween.h"
#include "lua/binding/lua_ref.h"

namespace Brackenly::Entity {

// Adds one callback for `eventType` to the trigger's entries.
void AddEventTriggerFun(engine::EventTrigger& trigger, engine::EventTriggerType eventType,
                        engine::EventTrigger::Callback callback);

// Parts are found by child path at the first show; a part the template
// lacks makes the operations on it do nothing.
class GameRoleEntityModel : public BRKEntity {
 public:
  const char* TypeName() const override { return "GameRoleEntityModel"; }
  static engine::ComponentTypeInfo TypeInfo();

  // Stores the click callback (called with the entity id); a hide drops it.
  void Initialize(lua::LuaFunction onClick);
  void SetHead(std::shared_ptr<engine::Sprite> sprite);
  // The pet-head object is active exactly when there is a sprite.
  void SetPetHead(std::shared_ptr<engine::Sprite> sprite);
  void SetAge(std::int32_t age);
  // `strFormat` with {0} the money (general float text) and {1} the unit,
  // on both money labels.
  void SetMoneyInfo(const std::string& strFormat, float money, const std::string& unit);
  // Shows the pop-up label and raises it to y 0.4 over 0.4 s, then hides
  // it and puts it back.
  void PlayMoneyAnimation();
  // Scales the card to (1.5, 1.5, 0) and back to 1 over `animationTime`
  // seconds each.
  void PlayEventAnimation(float animationTime);
  void SetNormalState();
  virtual void SetDeathState();
  void SetJailState(bool isJail);

  // The click path of the card (the pointer-click entry calls it).
  void OnClickSelf();

  // For tests and tools.
  const std::shared_ptr<engine::Material>& HeadMaterial() const { return _materialHead; }
  bool IsAnimating() const { return m_MoneyTween.Running() || m_PulseTween.Running(); }

 protected:
  void OnInit(const std::any& userData) override;
  void OnHide(bool isShutdown, const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
  // The destruction hook: the material instances this card made go.
  void OnDestroy() override;

  template <class T>
  static T* Live(const std::weak_ptr<T>& ref) {
    auto locked = ref.lock();
    return locked && locked->IsAlive() ? locked.get() : nullptr;
  }
  engine::Transform* FindChild(const char* path) const;
  template <class T>
  std::weak_ptr<T> FindChildComponent(const char* path) const;

 private:
  void StepAnimations(float dt);
  void EndMoneyAnimation();

  std::weak_ptr<engine::EventTrigger> _eventTrigger;
  std::weak_ptr<engine::SpriteRenderer> _spriteBG;
  std::weak_ptr<engine::SpriteRenderer> _spriteInnerBG;
  std::weak_ptr<engine::SpriteRenderer> _spriteHead;
  std::weak_ptr<engine::SpriteRenderer> _spritePetHead;
  std::shared_ptr<engine::Material> _materialHead;
  std::weak_ptr<engine::WorldTextLabel> _textMeshAge;
  std::weak_ptr<engine::WorldTextLabel> _textMeshMakeMoney;
  std::weak_ptr<engine::Transform> _transAnimation;
  std::weak_ptr<engine::WorldTextLabel> _textAnimaMeshMakeMoney;
  glm::vec3 _transAnimationPosition{0.3F, 0.0F, 0.0F};
  glm::vec3 _eventAnimationSize{1.5F, 1.5F, 0.0F};
  std::weak_ptr<engine::SceneObject> _jailBG;
  lua::LuaFunction _onClickSelf;

  ModelTween m_MoneyTween;
  ModelTween m_PulseTween;
  bool m_PulseReturning = false;
  float m_PulseTime = 0.0F;
};

class GameVampireRoleEntityModel final : public GameRoleEntityModel {
 public:
  const char* TypeName() const override { return "GameVampireRoleEntityModel"; }
  static engine::ComponentTypeInfo TypeInfo();

  // "_Fullnes" of the gauge's material, `value` clamped to 0..1.
  void SetBestialityValue(float value);
  // The role's death state; the gauge goes away.
  void SetDeathState() override;

  const std::shared_ptr<engine::Material>& BestialityMaterial() const { return _materialBestialityValue; }

 protected:
  void OnInit(const std::any& userData) override;
  void OnHide(bool isShutdown, const std::any& userData) override;
  void OnDestroy() override;

 private:
  std::weak_ptr<engine::SpriteRenderer> _spriteBestialityValue;
  std::shared_ptr<engine::Material> _materialBestialityValue;
};

}  // namespace Brackenly::Entity
