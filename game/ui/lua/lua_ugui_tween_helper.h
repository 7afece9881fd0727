// Tweens for a Lua-scripted form: each operation finds its widget through
// the opening's LuaUGuiHelper (child path rule), starts one tween on the
// world's tween engine and, when asked, reports its completion to Lua.
// Pooled: one helper per opening, returned to the reference pool when the
// form closes.
//
// Tweens outlive their opening (only killing their id, or destroying their
// widget, stops them). Their completion is tied to the opening that
// started them: once this helper went back to the pool, a late completion
// reports nothing, so it never reaches the callback of a later opening
// that took the same helper from the pool.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/pool/reference.h"
#include "game/ui/lua/lua_ugui_helper.h"
#include "game/ui/lua/pool_lease.h"
#include "lua/binding/lua_ref.h"

namespace engine {
class World;
namespace tween {
class Tween;
class TweenEngine;
}  // namespace tween
}  // namespace engine

namespace Brackenly::UI {

class LuaUGuiTweenHelper final : public framework::IReference {
 public:
  static constexpr const char* kLuaName = "LuaUGuiTweenHelper";
  static constexpr const char* kLeaseEnd = "when its opening ended";

  LuaUGuiTweenHelper() : m_Lease(this) {}

  // Takes a helper from the pool for `luaUGuiHelper`. Throws
  // framework::FrameworkException "luaUGuiHelper is invalid." without one.
  static LuaUGuiTweenHelper* Create(LuaUGuiHelper* luaUGuiHelper, lua::LuaFunction tweenCallback);
  // The pool reset: forgets the UI helper and the callback; handles and
  // pending completions of this opening stop reaching it.
  void Clear() override;

  // Serves a new UI helper of the same opening (a second LuaSetInit).
  void Rebind(LuaUGuiHelper* luaUGuiHelper);
  LuaUGuiHelper* GetLuaUGuiHelper() const { return m_LuaUGuiHelper; }
  const PoolLeaseOwner<LuaUGuiTweenHelper>& Lease() const { return m_Lease; }
  std::int32_t FormID() const { return m_FormID; }
  std::int32_t UISerialId() const { return m_UISerialId; }

  // "{formId}_{serialId}_{path}_{kind}".
  std::string TweenId(std::string_view path, std::string_view kind) const;

  // Id operations; an empty id does nothing.
  void PlayTweenForID(std::string_view tweenID);
  void StopTweenForID(std::string_view tweenID);
  void KillTweenForID(std::string_view tweenID);

  // Tween operations; a missing widget starts nothing (and gives "").
  void DOLocalJump(std::string_view path, float eX, float eY, float eZ, float jumpPower, std::int32_t numJumps,
                   float duration, bool snapping, std::int32_t easeType, std::int32_t isLoop, bool isHaveOnComplete);
  void DOMove(std::string_view path, float eX, float eY, float eZ, float duration, bool snapping, std::int32_t easeType,
              std::int32_t isLoop, bool isHaveOnComplete);
  void DOLocalMove(std::string_view path, float eX, float eY, float eZ, float duration, bool snapping,
                   std::int32_t easeType, std::int32_t isLoop, bool isHaveOnComplete);
  void DOLocalMoveX(std::string_view path, float eX, float duration, bool snapping, std::int32_t easeType,
                    std::int32_t isLoop, bool isHaveOnComplete);
  void DOLocalMoveY(std::string_view path, float eY, float duration, bool snapping, std::int32_t easeType,
                    std::int32_t isLoop, bool isHaveOnComplete);
  void DOLocalMoveZ(std::string_view path, float eZ, float duration, bool snapping, std::int32_t easeType,
                    std::int32_t isLoop, bool isHaveOnComplete);
  void DOLocalPositionJumpY(std::string_view path, float eY, float jumpPower, std::int32_t numJumps, float duration,
                            bool snapping, std::int32_t easeType, std::int32_t isLoop, bool isHaveOnComplete);
  void DORectTransformLocalRotate(std::string_view path, float sX, float sY, float sZ, float duration,
                                  std::int32_t easeType, std::int32_t isLoop, bool isHaveOnComplete);
  void DORectTransformScale(std::string_view path, float sX, float sY, float sZ, float duration, std::int32_t easeType,
                            std::int32_t isLoop, bool isHaveOnComplete);
  void DORectTransformSize(std::string_view path, float width, float height, float duration, float delayTime,
                           bool snapping, std::int32_t easeType, std::int32_t isLoop, bool isHaveOnComplete);
  std::string DORectTransformShakeRotation(std::string_view path, float duration, float sX, float sY, float sZ,
                                           float delayTime, std::int32_t vibrato, float randomness, bool fadeOut,
                                           std::int32_t isLoop, bool isHaveOnComplete);
  void DOAnchoredPositionMoveX(std::string_view path, float eX, float duration, bool snapping, std::int32_t easeType,
                               std::int32_t isLoop, bool isHaveOnComplete);
  std::string DOAnchoredPositionMoveY(std::string_view path, float eY, float duration, bool snapping,
                                      std::int32_t easeType, std::int32_t isLoop, bool isHaveOnComplete);
  void DOAnchoredPositionMove(std::string_view path, float eX, float eY, float duration, bool snapping,
                              std::int32_t easeType, std::int32_t isLoop, bool isHaveOnComplete);
  void DOAnchoredPositionPath(std::string_view path, float starX, float starY, float middX, float middY, float endX,
                              float endY, float duration, std::int32_t easeType, bool isHaveOnComplete);
  std::string DOSequenceMoveAnchoredPositionPath(std::string_view path, float eX, float eY, float eDuration,
                                                 float pauseDuration, float sX, float sY, float sDuration);
  void DORichTextFontSize(std::string_view path, std::int32_t targetFontSize, float duration, std::int32_t easeType,
                          std::int32_t isLoop, bool isHaveOnComplete);
  std::string DOFadeToImage(std::string_view path, float endValue, float duration, std::int32_t easeType,
                            bool isHaveOnComplete);
  std::string DOColorToImage(std::string_view path, float eR, float eG, float eB, float eA, float duration,
                             std::int32_t easeType, bool isHaveOnComplete);
  std::string DOFadeToRichText(std::string_view path, float endValue, float duration, std::int32_t easeType,
                               bool isHaveOnComplete);
  std::string DOValueForSlider(std::string_view path, std::string_view textPath, float endValue, float duration);

 private:
  // The world's tween engine, or null once the form's world is unknown.
  engine::tween::TweenEngine* Engine() const;
  // Ease, loops and snapping as Lua passed them, the completion report
  // when asked, the widget as target; then hands the tween to the engine.
  void Start(std::unique_ptr<engine::tween::Tween> tween, engine::SceneObject& widget, std::int32_t easeType,
             std::int32_t loops, bool snapping, bool isHaveOnComplete, std::string id = {});
  // Calls the Lua callback with this opening's ids.
  void ReportCompletion() const;

  LuaUGuiHelper* m_LuaUGuiHelper = nullptr;
  lua::LuaFunction m_LuaTweenCallback;
  engine::World* m_World = nullptr;
  std::int32_t m_FormID = 0;
  std::int32_t m_UISerialId = 0;
  PoolLeaseOwner<LuaUGuiTweenHelper> m_Lease;
};

using LuaUGuiTweenHelperRef = PooledRef<LuaUGuiTweenHelper>;

}  // namespace Brackenly::UI
