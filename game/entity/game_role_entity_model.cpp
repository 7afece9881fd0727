/*
 * Runs a role card in the world. OnInit finds the template's children by path and keeps weak
 * references, through which the setters write sprites and texts, skipping a child that is absent.
 * A click goes from the event trigger through OnClickSelf to a Lua callback. Two tweens, the money
 * pop-up and the scale pulse, advance in StepAnimations, called from OnUpdate. OnHide clears
 * sprites, texts and the callback, while the material instances stay until OnDestroy. The vampire
 * card adds a gauge with a material of its own and follows the same order of calls.
 */
#include "game/entity/game_role_entity_model.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/text_format.h"

namespace Brackenly::Entity {
namespace {

constexpr const char* kGrayScale = "_IsGrayScale";
constexpr const char* kFullness = "_Fullnes";
// A target height in local space, not a distance: PlayMoneyAnimation puts it in place of y and
// keeps x and z.
constexpr float kMoneyRiseY = 0.4F;
constexpr float kMoneyRiseSeconds = 0.4F;

// Renderers may share the pointer, so the material is destroyed explicitly instead of waiting for
// the last holder. After the reset a second call does nothing, and setters that test the pointer
// skip it.
void DestroyMaterial(std::shared_ptr<engine::Material>& material) {
  if (material) material->Destroy();
  material.reset();
}

}  // namespace

void AddEventTriggerFun(engine::EventTrigger& trigger, engine::EventTriggerType eventType,
                        engine::EventTrigger::Callback callback) {
  trigger.AddListener(eventType, std::move(callback));
}

engine::ComponentTypeInfo GameRoleEntityModel::TypeInfo() {
  return engine::DescribeComponent<GameRoleEntityModel>("GameRoleEntityModel", {}, "BRKEntity");
}

engine::Transform* GameRoleEntityModel::FindChild(const char* path) const {
  engine::Transform* root = CachedTransform();
  return root ? root->Find(path) : nullptr;
}

// A missing child and a child without the component both give an empty pointer, so a template may
// leave parts out and OnInit needs no checks of its own.
template <class T>
std::weak_ptr<T> GameRoleEntityModel::FindChildComponent(const char* path) const {
  engine::Transform* child = FindChild(path);
  T* component = child ? child->GetSceneObject()->GetComponent<T>() : nullptr;
  return component ? engine::WeakFrom(component) : std::weak_ptr<T>();
}

void GameRoleEntityModel::OnInit(const std::any& userData) {
  BRKEntity::OnInit(userData);
  if (auto* trigger = GetSceneObject()->GetComponent<engine::EventTrigger>()) {
    _eventTrigger = engine::WeakFrom(trigger);
    // Held weakly: the trigger may outlive this logic on the same object.
    std::weak_ptr<GameRoleEntityModel> self = engine::WeakFrom(this);
    // The listener is added here and reads _onClickSelf at click time, so Initialize can swap the
    // callback without adding a second listener.
    AddEventTriggerFun(*trigger, engine::EventTriggerType::PointerClick, [self](engine::PointerEventData&) {
      if (GameRoleEntityModel* card = Live(self)) card->OnClickSelf();
    });
  }
  _spriteBG = FindChildComponent<engine::SpriteRenderer>("BG");
  _spriteInnerBG = FindChildComponent<engine::SpriteRenderer>("InnerBG");
  _spriteHead = FindChildComponent<engine::SpriteRenderer>("Head");
  _spritePetHead = FindChildComponent<engine::SpriteRenderer>("PetHead");
  // One material instance for the three, so grey-scale greys them together.
  if (engine::SpriteRenderer* head = Live(_spriteHead)) {
    // Without a Head child no material is kept, and SetNormalState and the grey-scale part of
    // SetDeathState then have no effect.
    _materialHead = head->GetMaterialInstance();
    if (engine::SpriteRenderer* bg = Live(_spriteBG)) bg->SetMaterial(_materialHead);
    if (engine::SpriteRenderer* inner = Live(_spriteInnerBG)) inner->SetMaterial(_materialHead);
  }
  _textMeshAge = FindChildComponent<engine::WorldTextLabel>("Age/AgeText");
  _textMeshMakeMoney = FindChildComponent<engine::WorldTextLabel>("MoneyInfo/MakeMoney");
  if (engine::Transform* animation = FindChild("Animation")) _transAnimation = engine::WeakFrom(animation);
  _textAnimaMeshMakeMoney = FindChildComponent<engine::WorldTextLabel>("Animation/MakeMoney");
  // The place to which EndMoneyAnimation returns the pop-up; nothing is moved yet.
  _transAnimationPosition = glm::vec3(0.3F, 0.0F, 0.0F);
  // The scale at the peak of the pulse, an absolute value and not a factor on the current scale.
  _eventAnimationSize = glm::vec3(1.5F, 1.5F, 0.0F);
  if (engine::Transform* jail = FindChild("JailBG")) _jailBG = engine::WeakFrom(jail->GetSceneObject());
}

void GameRoleEntityModel::OnHide(bool isShutdown, const std::any& userData) {
  BRKEntity::OnHide(isShutdown, userData);
  if (engine::SpriteRenderer* head = Live(_spriteHead)) head->SetSprite(nullptr);
  if (engine::SpriteRenderer* pet = Live(_spritePetHead)) {
    pet->SetSprite(nullptr);
    pet->GetSceneObject()->SetActive(false);
  }
  if (engine::WorldTextLabel* age = Live(_textMeshAge)) age->SetText("");
  if (engine::WorldTextLabel* money = Live(_textMeshMakeMoney)) money->SetText("");
  if (engine::WorldTextLabel* money = Live(_textAnimaMeshMakeMoney)) money->SetText("");
  // With the callback dropped, a click that still reaches a hidden card ends in OnClickSelf, and
  // the card no longer holds on to the Lua function.
  _onClickSelf = {};
  // Animations do not outlive the show: the pop-up is put away at once.
  if (m_MoneyTween.Running()) EndMoneyAnimation();
  // Stopping leaves the scale wherever the pulse had brought it; BRKEntity::OnShow sets it back to
  // 1 at the next show that carries an EntityData.
  m_PulseTween.Stop();
}

void GameRoleEntityModel::OnDestroy() {
  BRKEntity::OnDestroy();
  DestroyMaterial(_materialHead);
}

// The animations run on elapseSeconds, while the timers of the base class run on real time, so a
// changed time scale affects only the animations.
void GameRoleEntityModel::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  BRKEntity::OnUpdate(elapseSeconds, realElapseSeconds);
  if (Available()) StepAnimations(elapseSeconds);  // a timer may have hidden the card
}

void GameRoleEntityModel::Initialize(lua::LuaFunction onClick) { _onClickSelf = std::move(onClick); }

void GameRoleEntityModel::OnClickSelf() {
  if (!_onClickSelf) return;
  lua::LuaFunction call = _onClickSelf;  // the callback may replace itself
  call.Call(static_cast<std::int32_t>(Id()));
}

void GameRoleEntityModel::SetHead(std::shared_ptr<engine::Sprite> sprite) {
  if (engine::SpriteRenderer* head = Live(_spriteHead)) head->SetSprite(std::move(sprite));
}

void GameRoleEntityModel::SetPetHead(std::shared_ptr<engine::Sprite> sprite) {
  engine::SpriteRenderer* pet = Live(_spritePetHead);
  if (!pet) return;
  // Read before the move below, which leaves sprite empty.
  const bool has = sprite != nullptr;
  pet->SetSprite(std::move(sprite));
  pet->GetSceneObject()->SetActive(has);
}

void GameRoleEntityModel::SetAge(std::int32_t age) {
  if (engine::WorldTextLabel* label = Live(_textMeshAge)) label->SetText(std::to_string(age));
}

void GameRoleEntityModel::SetMoneyInfo(const std::string& strFormat, float money, const std::string& unit) {
  // The shortest text that reads back as the same float: 2.5, 100, 1e+10.
  const std::string moneyText = fmt::format("{}", money);
  // The amount is the first argument of the format and the unit the second. Both labels get the
  // text, so the pop-up already has its wording when PlayMoneyAnimation shows it.
  const std::string text = framework::FormatText(strFormat, {moneyText, unit});
  if (engine::WorldTextLabel* label = Live(_textMeshMakeMoney)) label->SetText(text);
  if (engine::WorldTextLabel* label = Live(_textAnimaMeshMakeMoney)) label->SetText(text);
}

void GameRoleEntityModel::PlayMoneyAnimation() {
  engine::Transform* animation = Live(_transAnimation);
  if (engine::WorldTextLabel* label = Live(_textAnimaMeshMakeMoney)) label->GetSceneObject()->SetActive(true);
  if (!animation) return;
  // Starts from the current position: from (0.3, 0, 0) it rises to (0.3, 0.4, 0), and a call made
  // half-way up goes on from that height.
  const glm::vec3 from = animation->LocalPosition();
  m_MoneyTween.Start(from, glm::vec3(from.x, kMoneyRiseY, from.z), kMoneyRiseSeconds);
}

// Reached from StepAnimations when the rise is complete and from OnHide when it is cut short, so
// both leave the pop-up hidden and back in its place.
void GameRoleEntityModel::EndMoneyAnimation() {
  m_MoneyTween.Stop();
  if (engine::WorldTextLabel* label = Live(_textAnimaMeshMakeMoney)) label->GetSceneObject()->SetActive(false);
  if (engine::Transform* animation = Live(_transAnimation)) animation->SetLocalPosition(_transAnimationPosition);
}

void GameRoleEntityModel::PlayEventAnimation(float animationTime) {
  engine::Transform* root = CachedTransform();
  if (!root) return;
  // The time covers one leg and is kept for the way back, so a value of 0.3 makes a pulse of about
  // 0.6 seconds.
  m_PulseTime = animationTime;
  m_PulseReturning = false;
  m_PulseTween.Start(root->LocalScale(), _eventAnimationSize, animationTime);
}

void GameRoleEntityModel::StepAnimations(float dt) {
  if (m_MoneyTween.Running()) {
    if (engine::Transform* animation = Live(_transAnimation)) {
      glm::vec3 position = animation->LocalPosition();
      const bool done = m_MoneyTween.Step(dt, position);
      // Written before the test for the end: EndMoneyAnimation moves the transform back, and a
      // write after it would undo that.
      animation->SetLocalPosition(position);
      if (done) EndMoneyAnimation();
    } else {
      m_MoneyTween.Stop();
    }
  }
  if (m_PulseTween.Running()) {
    engine::Transform* root = CachedTransform();
    glm::vec3 scale = root->LocalScale();
    const bool done = m_PulseTween.Step(dt, scale);
    root->SetLocalScale(scale);
    // The end of the first leg starts the second, from the scale reached back to 1. The flag keeps
    // the end of the second leg from starting another.
    if (done && !m_PulseReturning) {
      m_PulseReturning = true;
      m_PulseTween.Start(scale, glm::vec3(1.0F), m_PulseTime);
    }
  }
}

// Only the grey-scale is taken back; the money text that SetDeathState emptied needs a new
// SetMoneyInfo.
void GameRoleEntityModel::SetNormalState() {
  if (_materialHead) _materialHead->SetInt(kGrayScale, 0);
}

void GameRoleEntityModel::SetDeathState() {
  if (_materialHead) _materialHead->SetInt(kGrayScale, 1);
  // The text of the animated pop-up is not touched here.
  if (engine::WorldTextLabel* money = Live(_textMeshMakeMoney)) money->SetText("");
}

void GameRoleEntityModel::SetJailState(bool isJail) {
  if (engine::SceneObject* jail = Live(_jailBG)) jail->SetActive(isJail);
}

// --- vampire ---------------------------------------------------------------

engine::ComponentTypeInfo GameVampireRoleEntityModel::TypeInfo() {
  return engine::DescribeComponent<GameVampireRoleEntityModel>("GameVampireRoleEntityModel", {},
                                                               "GameRoleEntityModel");
}

void GameVampireRoleEntityModel::OnInit(const std::any& userData) {
  GameRoleEntityModel::OnInit(userData);
  _spriteBestialityValue = FindChildComponent<engine::SpriteRenderer>("BestialityValue");
  if (engine::SpriteRenderer* gauge = Live(_spriteBestialityValue)) {
    gauge->GetSceneObject()->SetActive(true);
    // Separate from _materialHead, so the fullness of the gauge and the grey-scale of the card are
    // set independently.
    _materialBestialityValue = gauge->GetMaterialInstance();
  }
}

void GameVampireRoleEntityModel::OnHide(bool isShutdown, const std::any& userData) {
  GameRoleEntityModel::OnHide(isShutdown, userData);
}

// The base class destroys only the head material, so the gauge's own has to be destroyed here.
void GameVampireRoleEntityModel::OnDestroy() {
  GameRoleEntityModel::OnDestroy();
  DestroyMaterial(_materialBestialityValue);
}

void GameVampireRoleEntityModel::SetBestialityValue(float value) {
  // Values outside the range are pulled to its ends: 1.3 is stored as 1 and -0.2 as 0.
  if (_materialBestialityValue) _materialBestialityValue->SetFloat(kFullness, std::clamp(value, 0.0F, 1.0F));
}

// Adds to the base step by hiding the gauge. Its material is kept, so SetBestialityValue can still
// be called on a dead card.
void GameVampireRoleEntityModel::SetDeathState() {
  GameRoleEntityModel::SetDeathState();
  if (engine::SpriteRenderer* gauge = Live(_spriteBestialityValue)) gauge->GetSceneObject()->SetActive(false);
}

}  // namespace Brackenly::Entity
