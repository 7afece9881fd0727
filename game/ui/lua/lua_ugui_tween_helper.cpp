// LuaUGuiTweenHelper: widget lookups through the UI helper, one tween per
// operation on the world's tween engine, completion reports tied to the
// opening.
#include "game/ui/lua/lua_ugui_tween_helper.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/scene/rect_transform.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_engine.h"
#include "engine/tween/tween_kinds.h"
#include "engine/ui/image.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/slider.h"
#include "framework/core/exception.h"
#include "framework/pool/reference_pool.h"

namespace Brackenly::UI {

namespace tw = engine::tween;

namespace {

// Component of kind T on the object at `path`, with its object.
template <class T>
T* Find(LuaUGuiHelper* helper, std::string_view path, engine::SceneObject*& object) {
  // The object is written even when the component is missing, so callers test the returned
  // component, not the object. A non-null result implies a non-null object, which is why the
  // operations below can dereference it after that one check. A null helper or an unknown path
  // ends here as null.
  object = helper ? helper->GetChildObjectSceneObject(path) : nullptr;
  return object ? object->GetComponent<T>() : nullptr;
}

// The same lookup for rect transforms, which come from the object's own accessor instead of a
// component query. The result carries the same guarantee: a non-null rect means that the object is
// set.
engine::RectTransform* FindRect(LuaUGuiHelper* helper, std::string_view path, engine::SceneObject*& object) {
  object = helper ? helper->GetChildObjectSceneObject(path) : nullptr;
  return object ? object->GetRectTransform() : nullptr;
}

// A value tween that calls its lambdas directly (no std::function per step).
template <class T, class Get, class Set>
auto Value(Get get, Set set, T end, float duration) {
  // The getter and setter are handed over as their own closure types, so no type-erased call sits
  // between the tween and the widget. The start value is not a parameter; the tween can learn it
  // only through the getter.
  return tw::MakeValueTween<T>(std::move(get), std::move(set), end, duration);
}

// Both coordinates are written on each step. A caller that wants to move along one axis has to
// supply the other coordinate of the end point itself. The closures hold the raw rect pointer, so
// the tween must be tied to the widget, which Start does through SetTarget.
auto AnchoredTo(engine::RectTransform* rect, glm::vec2 end, float duration) {
  return Value<glm::vec2>([rect] { return rect->AnchoredPosition(); },
                          [rect](const glm::vec2& v) { rect->SetAnchoredPosition(v); }, end, duration);
}

// Works in the parent's space, unlike DOMove, which reads and writes world positions. It holds a
// raw pointer under the same condition as AnchoredTo.
auto LocalTo(engine::Transform* t, glm::vec3 end, float duration) {
  return Value<glm::vec3>([t] { return t->LocalPosition(); }, [t](const glm::vec3& v) { t->SetLocalPosition(v); }, end,
                          duration);
}

}  // namespace

LuaUGuiTweenHelper* LuaUGuiTweenHelper::Create(LuaUGuiHelper* luaUGuiHelper, lua::LuaFunction tweenCallback) {
  // Checked before the pool is touched, so a failed call takes no helper that would have to be
  // returned.
  if (!luaUGuiHelper) throw framework::FrameworkException("luaUGuiHelper is invalid.");
  auto* helper = framework::ReferencePool::Acquire<LuaUGuiTweenHelper>();
  // Fills in the ids and the world before the helper is handed out. TweenId, Engine and the
  // completion handle all depend on them.
  helper->Rebind(luaUGuiHelper);
  helper->m_LuaTweenCallback = std::move(tweenCallback);
  return helper;
}

// Running tweens are not killed here; only their way back to this helper is cut. With the world
// null, the id operations of a returned helper do nothing, and with the UI helper null, lookups
// find no widget.
void LuaUGuiTweenHelper::Clear() {
  // Moves the generation on, so that handles made for this opening stop matching. Without it, a
  // completion still pending would call the callback of whichever opening takes this object next.
  m_Lease.Renew();
  m_LuaUGuiHelper = nullptr;
  m_LuaTweenCallback = {};
  m_World = nullptr;
  m_FormID = 0;
  m_UISerialId = 0;
}

// Null only drops the UI helper. Form id, serial id and world stay, so running tweens can still be
// played, paused or killed by id, while new operations find no widget and start nothing.
void LuaUGuiTweenHelper::Rebind(LuaUGuiHelper* luaUGuiHelper) {
  m_LuaUGuiHelper = luaUGuiHelper;
  if (!luaUGuiHelper) return;
  m_FormID = luaUGuiHelper->GetFormID();
  m_UISerialId = luaUGuiHelper->GetUISerialId();
  // The world is reached through the form's root transform. Without a root the field keeps its
  // previous value, which is null for a helper that was cleared.
  if (engine::Transform* root = luaUGuiHelper->GetTransform()) m_World = &root->GetSceneObject()->GetWorld();
}

// Form 12 with serial id 3, path "Root/Icon" and kind "DOFadeToImage" gives
// "12_3_Root/Icon_DOFadeToImage". The serial id keeps two openings of one form apart. Repeating an
// operation on the same path within one opening yields the same id again, so the id names the
// operation on that widget, not a single call.
std::string LuaUGuiTweenHelper::TweenId(std::string_view path, std::string_view kind) const {
  return fmt::format("{}_{}_{}_{}", m_FormID, m_UISerialId, path, kind);
}

// Looked up on each call instead of being stored, so it follows m_World: null after Clear, and the
// new world after a rebind.
tw::TweenEngine* LuaUGuiTweenHelper::Engine() const { return m_World ? &tw::Tweens(*m_World) : nullptr; }

void LuaUGuiTweenHelper::PlayTweenForID(std::string_view tweenID) {
  if (auto* engine = Engine(); engine && !tweenID.empty()) engine->PlayById(tweenID);
}

void LuaUGuiTweenHelper::StopTweenForID(std::string_view tweenID) {
  // Stop means pause on the engine; giving a tween up for good goes through KillTweenForID.
  if (auto* engine = Engine(); engine && !tweenID.empty()) engine->PauseById(tweenID);
}

void LuaUGuiTweenHelper::KillTweenForID(std::string_view tweenID) {
  if (auto* engine = Engine(); engine && !tweenID.empty()) engine->KillById(tweenID);
}

void LuaUGuiTweenHelper::ReportCompletion() const {
  // The callback is optional. It receives only the form id and serial id, so the Lua side cannot
  // tell from the arguments which of several tweens of this opening has finished.
  if (m_LuaTweenCallback) m_LuaTweenCallback.Call(m_FormID, m_UISerialId);
}

void LuaUGuiTweenHelper::Start(std::unique_ptr<tw::Tween> tween, engine::SceneObject& widget, std::int32_t easeType,
                               std::int32_t loops, bool snapping, bool isHaveOnComplete, std::string id) {
  tw::TweenEngine* engine = Engine();
  // Without an engine the tween is destroyed on return, as this function owns it. Operations that
  // return an id still return it then, although no tween carries it.
  if (!engine) return;
  // Ease number and loop count arrive straight from the caller; nothing in this class checks their
  // range.
  tween->SetEase(tw::EaseFromNumber(easeType)).SetLoops(loops).SetSnapping(snapping);
  // The getters and setters hold raw component pointers. Tying the tween to the widget is what
  // stops it when the widget is destroyed, before those pointers could be used again.
  // shared_from_this needs an object already owned by a shared_ptr.
  tween->SetTarget(widget.shared_from_this());
  // An empty id leaves the tween unnamed, so the void operations that pass none cannot be
  // controlled through the id methods.
  if (!id.empty()) tween->SetId(std::move(id));
  if (isHaveOnComplete) {
    // Bound to this opening: after the helper went back to the pool the
    // handle is stale and the completion reports nothing.
    tween->OnComplete([self = LuaUGuiTweenHelperRef(m_Lease, m_FormID, m_UISerialId)] {
      // The handle compares generations. A tween started at generation 3 finds 3 while its opening
      // lasts and reports; after Clear the lease stands at 4, Current gives null and nothing is
      // called. The handle holds the lease weakly, so a helper that has been destroyed also gives
      // null.
      if (LuaUGuiTweenHelper* helper = self.Current()) helper->ReportCompletion();
    });
  }
  // Ownership passes to the engine and the local pointer is null afterwards, so all settings have
  // to be made above this line.
  engine->Add(std::move(tween));
}

void LuaUGuiTweenHelper::DOLocalJump(std::string_view path, float eX, float eY, float eZ, float jumpPower,
                                     std::int32_t numJumps, float duration, bool snapping, std::int32_t easeType,
                                     std::int32_t isLoop, bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  auto* t = Find<engine::Transform>(m_LuaUGuiHelper, path, object);
  if (!t) return;
  // The end point is absolute in the parent's space. Jump power and jump count go to the tween as
  // given, and Start adds the settings shared with the other operations.
  Start(std::make_unique<tw::JumpTween>([t] { return t->LocalPosition(); },
                                        [t](const glm::vec3& v) { t->SetLocalPosition(v); }, glm::vec3(eX, eY, eZ),
                                        jumpPower, numJumps, duration),
        *object, easeType, isLoop, snapping, isHaveOnComplete);
}

void LuaUGuiTweenHelper::DOMove(std::string_view path, float eX, float eY, float eZ, float duration, bool snapping,
                                std::int32_t easeType, std::int32_t isLoop, bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  auto* t = Find<engine::Transform>(m_LuaUGuiHelper, path, object);
  if (!t) return;
  // Reads and writes the world position, so the end point does not depend on where the parent
  // stands. DOLocalMove is the counterpart in the parent's space.
  Start(Value<glm::vec3>([t] { return t->Position(); }, [t](const glm::vec3& v) { t->SetPosition(v); },
                         glm::vec3(eX, eY, eZ), duration),
        *object, easeType, isLoop, snapping, isHaveOnComplete);
}

void LuaUGuiTweenHelper::DOLocalMove(std::string_view path, float eX, float eY, float eZ, float duration, bool snapping,
                                     std::int32_t easeType, std::int32_t isLoop, bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  auto* t = Find<engine::Transform>(m_LuaUGuiHelper, path, object);
  if (!t) return;
  Start(LocalTo(t, glm::vec3(eX, eY, eZ), duration), *object, easeType, isLoop, snapping, isHaveOnComplete);
}

namespace {

// One local axis of a transform.
auto LocalAxisTo(engine::Transform* t, int axis, float end, float duration) {
  return Value<float>([t, axis] { return t->LocalPosition()[axis]; },
                      [t, axis](const float& v) {
                        // The position is read afresh on each step and only one component is
                        // replaced. At (10, 20, 30) with axis 1 and value 25 the result is (10,
                        // 25, 30). Tweens on different axes of one widget can therefore run
                        // together; writing back a position remembered from the start would undo
                        // the other axes' progress.
                        glm::vec3 p = t->LocalPosition();
                        p[axis] = v;
                        t->SetLocalPosition(p);
                      },
                      end, duration);
}

}  // namespace

void LuaUGuiTweenHelper::DOLocalMoveX(std::string_view path, float eX, float duration, bool snapping,
                                      std::int32_t easeType, std::int32_t isLoop, bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  if (auto* t = Find<engine::Transform>(m_LuaUGuiHelper, path, object)) {
    // Axis indices follow glm's order: 0 is x, 1 is y and 2 is z. The Y and Z variants differ from
    // this one only in that index.
    Start(LocalAxisTo(t, 0, eX, duration), *object, easeType, isLoop, snapping, isHaveOnComplete);
  }
}

void LuaUGuiTweenHelper::DOLocalMoveY(std::string_view path, float eY, float duration, bool snapping,
                                      std::int32_t easeType, std::int32_t isLoop, bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  if (auto* t = Find<engine::Transform>(m_LuaUGuiHelper, path, object)) {
    Start(LocalAxisTo(t, 1, eY, duration), *object, easeType, isLoop, snapping, isHaveOnComplete);
  }
}

void LuaUGuiTweenHelper::DOLocalMoveZ(std::string_view path, float eZ, float duration, bool snapping,
                                      std::int32_t easeType, std::int32_t isLoop, bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  if (auto* t = Find<engine::Transform>(m_LuaUGuiHelper, path, object)) {
    Start(LocalAxisTo(t, 2, eZ, duration), *object, easeType, isLoop, snapping, isHaveOnComplete);
  }
}

void LuaUGuiTweenHelper::DOLocalPositionJumpY(std::string_view path, float eY, float jumpPower, std::int32_t numJumps,
                                              float duration, bool snapping, std::int32_t easeType,
                                              std::int32_t isLoop, bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  auto* t = Find<engine::Transform>(m_LuaUGuiHelper, path, object);
  if (!t) return;
  // eY is an offset from the position at the time of the call, not a target height. From (5, 10,
  // 0) with eY = 3 the jump ends at (5, 13, 0). The end point is fixed here, so later movement of
  // the widget does not shift it.
  const glm::vec3 end = t->Position() + glm::vec3(0.0f, eY, 0.0f);
  Start(std::make_unique<tw::JumpTween>([t] { return t->Position(); }, [t](const glm::vec3& v) { t->SetPosition(v); },
                                        end, jumpPower, numJumps, duration),
        *object, easeType, isLoop, snapping, isHaveOnComplete);
}

void LuaUGuiTweenHelper::DORectTransformLocalRotate(std::string_view path, float sX, float sY, float sZ,
                                                    float duration, std::int32_t easeType, std::int32_t isLoop,
                                                    bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  auto* rect = FindRect(m_LuaUGuiHelper, path, object);
  if (!rect) return;
  // The three angles become one quaternion before the tween starts, so it works between
  // orientations and not on separate angles. Different angle triples for the same orientation,
  // such as a full extra turn, therefore do not describe different targets. Snapping is fixed to
  // off, as Lua has no parameter for it here.
  Start(std::make_unique<tw::RotationTween>([rect] { return rect->LocalRotation(); },
                                            [rect](const glm::quat& q) { rect->SetLocalRotation(q); },
                                            engine::EulerToQuaternion(glm::vec3(sX, sY, sZ)), duration),
        *object, easeType, isLoop, false, isHaveOnComplete);
}

void LuaUGuiTweenHelper::DORectTransformScale(std::string_view path, float sX, float sY, float sZ, float duration,
                                              std::int32_t easeType, std::int32_t isLoop, bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  auto* rect = FindRect(m_LuaUGuiHelper, path, object);
  if (!rect) return;
  // All three scale components are driven, so an axis that should keep its scale must be passed
  // its present value.
  Start(Value<glm::vec3>([rect] { return rect->LocalScale(); },
                         [rect](const glm::vec3& v) { rect->SetLocalScale(v); }, glm::vec3(sX, sY, sZ), duration),
        *object, easeType, isLoop, false, isHaveOnComplete);
}

void LuaUGuiTweenHelper::DORectTransformSize(std::string_view path, float width, float height, float duration,
                                             float delayTime, bool snapping, std::int32_t easeType,
                                             std::int32_t isLoop, bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  auto* rect = FindRect(m_LuaUGuiHelper, path, object);
  if (!rect) return;
  auto tween = Value<glm::vec2>([rect] { return rect->SizeDelta(); },
                                [rect](const glm::vec2& v) { rect->SetSizeDelta(v); }, glm::vec2(width, height),
                                duration);
  // The delay is set on the tween itself because Start has no parameter for it, and it must come
  // before the tween is moved away in the next statement.
  tween->SetDelay(delayTime);
  Start(std::move(tween), *object, easeType, isLoop, snapping, isHaveOnComplete);
}

// The returned id lets Lua pause or kill the shake later; it is empty when the widget is missing.
// There is no ease parameter, and a plain 0 goes to Start in its place.
std::string LuaUGuiTweenHelper::DORectTransformShakeRotation(std::string_view path, float duration, float sX, float sY,
                                                             float sZ, float delayTime, std::int32_t vibrato,
                                                             float randomness, bool fadeOut, std::int32_t isLoop,
                                                             bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  auto* rect = FindRect(m_LuaUGuiHelper, path, object);
  if (!rect) return {};
  auto sequence = std::make_unique<tw::Sequence>();
  sequence->Append(std::make_unique<tw::ShakeTween>([rect] { return rect->LocalEulerAngles(); },
                                                    [rect](const glm::vec3& v) { rect->SetLocalEulerAngles(v); },
                                                    duration, glm::vec3(sX, sY, sZ), vibrato, randomness, fadeOut,
                                                    true));
  // The interval follows the shake, so delayTime is a rest after it and not a wait before it. As
  // the loop count applies to the whole sequence, the rest belongs to each round: duration 0.5 and
  // delayTime 2 make a round of 2.5.
  sequence->AppendInterval(delayTime);
  std::string id = TweenId(path, "DORectTransformShakeRotation");
  // The id is passed by copy because it is still needed for the return value.
  Start(std::move(sequence), *object, 0, isLoop, false, isHaveOnComplete, id);
  return id;
}

void LuaUGuiTweenHelper::DOAnchoredPositionMoveX(std::string_view path, float eX, float duration, bool snapping,
                                                 std::int32_t easeType, std::int32_t isLoop, bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  auto* rect = FindRect(m_LuaUGuiHelper, path, object);
  if (!rect) return;
  // The end point's y is the widget's y at the time of the call, so the tween aims to keep it
  // there. Unlike LocalAxisTo, each step also writes that other coordinate, so a simultaneous
  // change to y would be overwritten.
  Start(AnchoredTo(rect, {eX, rect->AnchoredPosition().y}, duration), *object, easeType, isLoop, snapping,
        isHaveOnComplete);
}

std::string LuaUGuiTweenHelper::DOAnchoredPositionMoveY(std::string_view path, float eY, float duration, bool snapping,
                                                        std::int32_t easeType, std::int32_t isLoop,
                                                        bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  auto* rect = FindRect(m_LuaUGuiHelper, path, object);
  if (!rect) return {};
  std::string id = TweenId(path, "DOAnchoredPositionMoveY");
  // Mirror of the X variant: x is taken at the time of the call and written along with y. This one
  // also carries an id.
  Start(AnchoredTo(rect, {rect->AnchoredPosition().x, eY}, duration), *object, easeType, isLoop, snapping,
        isHaveOnComplete, id);
  return id;
}

void LuaUGuiTweenHelper::DOAnchoredPositionMove(std::string_view path, float eX, float eY, float duration,
                                                bool snapping, std::int32_t easeType, std::int32_t isLoop,
                                                bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  auto* rect = FindRect(m_LuaUGuiHelper, path, object);
  if (!rect) return;
  Start(AnchoredTo(rect, {eX, eY}, duration), *object, easeType, isLoop, snapping, isHaveOnComplete);
}

void LuaUGuiTweenHelper::DOAnchoredPositionPath(std::string_view path, float starX, float starY, float middX,
                                                float middY, float endX, float endY, float duration,
                                                std::int32_t easeType, bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  auto* rect = FindRect(m_LuaUGuiHelper, path, object);
  if (!rect) return;
  // Straight segments need no path resolution: points are exact.
  std::vector<glm::vec3> points{{starX, starY, 0.0f}, {middX, middY, 0.0f}, {endX, endY, 0.0f}};
  // The path tween gets no getter, so it runs from the given start point and not from where the
  // widget stands. The points go to the local position, and since each has z = 0, the widget's
  // local z becomes 0 as well. The loop count is fixed to 1.
  Start(std::make_unique<tw::PathTween>([rect](const glm::vec3& v) { rect->SetLocalPosition(v); }, std::move(points),
                                        duration),
        *object, easeType, 1, false, isHaveOnComplete);
}

// Moves to (eX, eY), waits, then moves on to (sX, sY). The widget is not placed at (sX, sY)
// beforehand. To return to its starting place, the caller passes that place as the second point.
std::string LuaUGuiTweenHelper::DOSequenceMoveAnchoredPositionPath(std::string_view path, float eX, float eY,
                                                                   float eDuration, float pauseDuration, float sX,
                                                                   float sY, float sDuration) {
  engine::SceneObject* object = nullptr;
  auto* rect = FindRect(m_LuaUGuiHelper, path, object);
  if (!rect) return {};
  auto sequence = std::make_unique<tw::Sequence>();
  sequence->Append(AnchoredTo(rect, {eX, eY}, eDuration));
  sequence->AppendInterval(pauseDuration);
  sequence->Append(AnchoredTo(rect, {sX, sY}, sDuration));
  std::string id = TweenId(path, "DOSequenceMove");
  // The completion flag is false, so this sequence never calls the Lua callback. The returned id
  // is the caller's means of pausing or killing it.
  Start(std::move(sequence), *object, 0, -1, false, false, id);
  return id;
}

void LuaUGuiTweenHelper::DORichTextFontSize(std::string_view path, std::int32_t targetFontSize, float duration,
                                            std::int32_t easeType, std::int32_t isLoop, bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  auto* label = Find<engine::RichTextLabel>(m_LuaUGuiHelper, path, object);
  if (!label) return;
  // Font sizes are whole numbers.
  Start(Value<float>([label] { return label->FontSize(); },
                     [label](const float& v) { label->SetFontSize(std::round(v)); },
                     static_cast<float>(targetFontSize), duration),
        *object, easeType, isLoop, false, isHaveOnComplete);
}

std::string LuaUGuiTweenHelper::DOFadeToImage(std::string_view path, float endValue, float duration,
                                              std::int32_t easeType, bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  auto* image = Find<engine::Image>(m_LuaUGuiHelper, path, object);
  if (!image) return {};
  std::string id = TweenId(path, "DOFadeToImage");
  // Only alpha is written, which leaves the red, green and blue values to other code. An alpha
  // tween and a colour tween on the same image have different ids, so killing one does not stop
  // the other.
  Start(Value<float>([image] { return image->GetColor().a; }, [image](const float& v) { image->SetAlpha(v); },
                     endValue, duration),
        *object, easeType, 1, false, isHaveOnComplete, id);
  return id;
}

std::string LuaUGuiTweenHelper::DOColorToImage(std::string_view path, float eR, float eG, float eB, float eA,
                                               float duration, std::int32_t easeType, bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  auto* image = Find<engine::Image>(m_LuaUGuiHelper, path, object);
  if (!image) return {};
  std::string id = TweenId(path, "DOColorToImage");
  // Drives all four channels, alpha included. To change the tint alone, the caller has to pass the
  // present alpha as eA.
  Start(Value<engine::Color>([image] { return image->GetColor(); },
                             [image](const engine::Color& c) { image->SetColor(c); }, engine::Color{eR, eG, eB, eA},
                             duration),
        *object, easeType, 1, false, isHaveOnComplete, id);
  return id;
}

std::string LuaUGuiTweenHelper::DOFadeToRichText(std::string_view path, float endValue, float duration,
                                                 std::int32_t easeType, bool isHaveOnComplete) {
  engine::SceneObject* object = nullptr;
  auto* label = Find<engine::RichTextLabel>(m_LuaUGuiHelper, path, object);
  if (!label) return {};
  std::string id = TweenId(path, "DOFadeToRichText");
  // The same alpha-only fade as for images, applied to a label found on the path.
  Start(Value<float>([label] { return label->GetColor().a; }, [label](const float& v) { label->SetAlpha(v); },
                     endValue, duration),
        *object, easeType, 1, false, isHaveOnComplete, id);
  return id;
}

std::string LuaUGuiTweenHelper::DOValueForSlider(std::string_view path, std::string_view textPath, float endValue,
                                                 float duration) {
  engine::SceneObject* object = nullptr;
  engine::SceneObject* textObject = nullptr;
  auto* slider = Find<engine::Slider>(m_LuaUGuiHelper, path, object);
  auto* label = Find<engine::RichTextLabel>(m_LuaUGuiHelper, textPath, textObject);
  // Both widgets are required. If the label is missing, the slider does not move either and the id
  // comes back empty.
  if (!slider || !label) return {};
  std::string id = TweenId(path, "DOFadeToRichText");
  auto tween = Value<float>([slider] { return slider->Value(); }, [slider](const float& v) { slider->SetValue(v); },
                            endValue, duration);
  // The tween's target is the slider's object, so the label's lifetime is not covered by it. This
  // weak reference lets the update notice that the label has gone without keeping it in memory.
  std::weak_ptr<engine::Object> labelRef = textObject->shared_from_this();
  tween->OnUpdate([slider, label, labelRef] {
    auto alive = labelRef.lock();
    // Two checks are needed: the object's memory may be gone, or something may still hold it after
    // the engine has ended its life. The locked pointer keeps it in memory until the text is set.
    if (!alive || !alive->IsAlive()) return;
    // Whole number, fraction dropped; short texts need no allocation.
    char digits[16];
    // The number is read back from the slider, so the text follows what the slider holds: 47.9
    // gives "47" and -0.5 gives "0".
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(std::trunc(slider->Value())));
    // The buffer takes 16 characters including a minus sign. For a longer number to_chars reports
    // an error and the label keeps its previous text. The terminating zero is not written by
    // to_chars, hence the construction from begin and end.
    if (ec == std::errc()) label->SetText(std::string(digits, end));
  });
  // Captures the world and a copy of the id instead of the helper, so the clean-up still runs
  // after the helper went back to the pool. This completion removes the tween from the engine and
  // does not report to Lua.
  tween->OnComplete([world = m_World, id] {
    if (world) tw::Tweens(*world).KillById(id);
  });
  tween->SetId(id);
  // This operation bypasses Start, so target and id are set by hand, and ease, loops and snapping
  // keep the tween's own defaults. The target matters for the same reason as in Start: the
  // closures hold the raw slider pointer.
  tween->SetTarget(object->shared_from_this());
  if (tw::TweenEngine* engine = Engine()) engine->Add(std::move(tween));
  return id;
}

}  // namespace Brackenly::UI
