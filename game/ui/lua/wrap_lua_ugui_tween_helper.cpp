// Brackenly.LuaUGuiTweenHelper: scripts hold generation-checked handles;
// once the opening ended a kept handle raises instead of acting.
#include "game/ui/lua/wrap_lua_ugui_tween_helper.h"

#include <optional>
#include <string>
#include <utility>

#include "game/ui/lua/lua_ugui_tween_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly::UI {

namespace {

using H = LuaUGuiTweenHelper;
using Ref = LuaUGuiTweenHelperRef;

// Binds the tween helper of a form to Lua, with scripts holding a handle and never the helper
// itself. Animation calls pass through Forward, which resolves the handle and hands the arguments
// on unchanged; calls that act on an existing tween pass through ById, which also filters out
// missing ids. The two fit together through the tween id: some animation calls return one, and a
// script can give it back to play, pause or end that tween. Both adapters resolve the handle on
// each call, so an expired one is caught before any helper method runs.
template <auto M>
struct Forward;
// Recovers the return type and the argument types from M, which spares a handwritten lambda for
// each animation. Only non-const members of the helper match; a const one would reach the
// undefined primary template and stop the build. An overloaded member cannot be named here without
// a cast that picks one overload.
template <class R, class... A, R (H::*M)(A...)>
struct Forward<M> {
  // Get() is evaluated on every call and its result is used at once, so do not cache it across
  // calls: the helper may be gone by the next one. The result of M goes back as it is, which is
  // how the tween ids of methods such as DOFadeToImage reach the script.
  static R Call(const Ref& self, A... args) { return (self.Get().*M)(std::forward<A>(args)...); }
};
// Gives the address of the static Call for one M, a plain function pointer with the handle as
// first parameter. A new animation method with a matching signature needs only a Fwd entry and its
// Doc below.
template <auto M>
constexpr auto Fwd = &Forward<M>::Call;

// Id operations take a missing id as none.
template <void (H::*M)(std::string_view)>
void ById(const Ref& self, const std::optional<std::string>& tweenID) {
  // The handle is resolved before the id is looked at, so an expired handle raises even when the
  // id is nil or empty. Moving this line into the condition would hide such stale calls. The
  // optional is tested before it is dereferenced, and nil or "" then ends the call quietly. The
  // string_view passed on points into the caller's string, so a method that wants to keep the id
  // beyond the call must copy it.
  H& helper = self.Get();
  if (tweenID && !tweenID->empty()) (helper.*M)(*tweenID);
}

}  // namespace

// Registers the handle type, not the helper, as the script class. The form of each binding follows
// from its needs: ById where a missing id is acceptable, Fwd where the arguments go through
// untouched.
void RegisterLuaUGuiTweenHelperLua(lua_State* L) {
  // The builder is held in a variable so that the registration can be split into the class text,
  // the id operations and the animations, all adding to the same class.
  lua::ClassBuilder<Ref> b(L, "Brackenly.UI.LuaUGuiTweenHelper");
  // The id carries the form and its serial as well as the path, so the same child in two openings
  // has different ids: with form 12 and path Panel/Icon, serials 3 and 4 give ids starting
  // 12_3_Panel/Icon and 12_4_Panel/Icon. A script that builds an id by hand must match this text
  // exactly.
  b.Doc(
      "Animates a form's widgets by child path; tween ids read \"<formId>_<serialId>_<path>_<kind>\", and a handle "
      "stops working when its opening ends.");
  // Stop only pauses, so a later Play with the same id resumes the tween, whereas Kill ends it and
  // leaves the child where it stands. Because "" is ignored here, a script may pass on the result
  // of an animation call unchecked: if the child was missing, the id is "" and nothing happens.
  b.Method("PlayTweenForID", &ById<&H::PlayTweenForID>)
      .Doc("Plays (or resumes) the tween of that id; nil or \"\" does nothing.", {"tweenId"})
      .Method("StopTweenForID", &ById<&H::StopTweenForID>)
      .Doc("Pauses the tween of that id; nil or \"\" does nothing.", {"tweenId"})
      .Method("KillTweenForID", &ById<&H::KillTweenForID>)
      .Doc("Ends the tween of that id where it is; nil or \"\" does nothing.", {"tweenId"});
  // Arguments are positional, and their order differs between entries, so check each list before
  // copying a call. DORectTransformSize takes its duration after the target size and the delay
  // next, while DORectTransformShakeRotation takes the duration before the strengths and the delay
  // after them. Rotation and scale have no snapping flag, and the shake has loops but no easeType.
  // Where reportCompletion exists it comes last; DOSequenceMoveAnchoredPositionPath and
  // DOValueForSlider do not take it. Only entries whose text mentions a returned tween id promise
  // one to the script.
  b.Method("DOLocalJump", Fwd<&H::DOLocalJump>)
      .Doc(
          "Jumps the child at path to a local position in arcs of that height. easeType is an ease number, loops a "
          "repeat count (-1 forever); reportCompletion calls the form's tween function when done.",
          {"path", "x", "y", "z", "jumpPower", "numJumps", "duration", "snapping", "easeType", "loops",
           "reportCompletion"})
      .Method("DOMove", Fwd<&H::DOMove>)
      .Doc(
          "Moves the child at path to a world position over duration seconds. easeType is an ease number, loops a "
          "repeat count (-1 forever); reportCompletion calls the form's tween function when done.",
          {"path", "x", "y", "z", "duration", "snapping", "easeType", "loops", "reportCompletion"})
      .Method("DOLocalMove", Fwd<&H::DOLocalMove>)
      .Doc(
          "Moves the child at path to a local position over duration seconds. easeType is an ease number, loops a "
          "repeat count (-1 forever); reportCompletion calls the form's tween function when done.",
          {"path", "x", "y", "z", "duration", "snapping", "easeType", "loops", "reportCompletion"})
      .Method("DOLocalMoveX", Fwd<&H::DOLocalMoveX>)
      .Doc(
          "Moves the child at path to a local x over duration seconds. easeType is an ease number, loops a repeat "
          "count (-1 forever); reportCompletion calls the form's tween function when done.",
          {"path", "x", "duration", "snapping", "easeType", "loops", "reportCompletion"})
      .Method("DOLocalMoveY", Fwd<&H::DOLocalMoveY>)
      .Doc(
          "Moves the child at path to a local y over duration seconds. easeType is an ease number, loops a repeat "
          "count (-1 forever); reportCompletion calls the form's tween function when done.",
          {"path", "y", "duration", "snapping", "easeType", "loops", "reportCompletion"})
      .Method("DOLocalMoveZ", Fwd<&H::DOLocalMoveZ>)
      .Doc(
          "Moves the child at path to a local z over duration seconds. easeType is an ease number, loops a repeat "
          "count (-1 forever); reportCompletion calls the form's tween function when done.",
          {"path", "z", "duration", "snapping", "easeType", "loops", "reportCompletion"})
      .Method("DOLocalPositionJumpY", Fwd<&H::DOLocalPositionJumpY>)
      .Doc(
          "Jumps the child at path to a local y in arcs of that height. easeType is an ease number, loops a repeat "
          "count (-1 forever); reportCompletion calls the form's tween function when done.",
          {"path", "y", "jumpPower", "numJumps", "duration", "snapping", "easeType", "loops", "reportCompletion"})
      .Method("DORectTransformLocalRotate", Fwd<&H::DORectTransformLocalRotate>)
      .Doc(
          "Rotates the child at path to local Euler angles (degrees) over duration seconds. easeType is an ease "
          "number, loops a repeat count (-1 forever); reportCompletion calls the form's tween function when done.",
          {"path", "x", "y", "z", "duration", "easeType", "loops", "reportCompletion"})
      .Method("DORectTransformScale", Fwd<&H::DORectTransformScale>)
      .Doc(
          "Scales the child at path to a local scale over duration seconds. easeType is an ease number, loops a repeat "
          "count (-1 forever); reportCompletion calls the form's tween function when done.",
          {"path", "x", "y", "z", "duration", "easeType", "loops", "reportCompletion"})
      .Method("DORectTransformSize", Fwd<&H::DORectTransformSize>)
      .Doc(
          "Resizes the child at path to a size delta after a delay. easeType is an ease number, loops a repeat count "
          "(-1 forever); reportCompletion calls the form's tween function when done.",
          {"path", "width", "height", "duration", "delayTime", "snapping", "easeType", "loops", "reportCompletion"})
      .Method("DORectTransformShakeRotation", Fwd<&H::DORectTransformShakeRotation>)
      .Doc(
          "Shakes the rotation of the child at path with that strength per axis, and returns the tween id (\"\" when "
          "the child is missing).",
          {"path", "duration", "x", "y", "z", "delayTime", "vibrato", "randomness", "fadeOut", "loops",
           "reportCompletion"})
      .Method("DOAnchoredPositionMoveX", Fwd<&H::DOAnchoredPositionMoveX>)
      .Doc(
          "Moves the child at path to an anchored x over duration seconds. easeType is an ease number, loops a repeat "
          "count (-1 forever); reportCompletion calls the form's tween function when done.",
          {"path", "x", "duration", "snapping", "easeType", "loops", "reportCompletion"})
      .Method("DOAnchoredPositionMoveY", Fwd<&H::DOAnchoredPositionMoveY>)
      .Doc(
          "Moves the child at path to an anchored y over duration seconds, and returns the tween id (\"\" when "
          "missing). easeType is an ease number, loops a repeat count (-1 forever); reportCompletion calls the form's "
          "tween function when done.",
          {"path", "y", "duration", "snapping", "easeType", "loops", "reportCompletion"})
      .Method("DOAnchoredPositionMove", Fwd<&H::DOAnchoredPositionMove>)
      .Doc(
          "Moves the child at path to an anchored position over duration seconds. easeType is an ease number, loops a "
          "repeat count (-1 forever); reportCompletion calls the form's tween function when done.",
          {"path", "x", "y", "duration", "snapping", "easeType", "loops", "reportCompletion"})
      .Method("DOAnchoredPositionPath", Fwd<&H::DOAnchoredPositionPath>)
      .Doc(
          "Moves the child at path along a curve from a start through a middle to an end anchored position. easeType "
          "is an ease number; reportCompletion calls the form's tween function when done.",
          {"path", "startX", "startY", "middleX", "middleY", "endX", "endY", "duration", "easeType",
           "reportCompletion"})
      .Method("DOSequenceMoveAnchoredPositionPath", Fwd<&H::DOSequenceMoveAnchoredPositionPath>)
      .Doc(
          "Moves the child at path to one anchored position, pauses, then to a second, and returns the tween id (\"\" "
          "when missing).",
          {"path", "x", "y", "eDuration", "pauseDuration", "x", "y", "sDuration"})
      .Method("DORichTextFontSize", Fwd<&H::DORichTextFontSize>)
      .Doc(
          "Changes the font size of the label at path to a target over duration seconds. easeType is an ease number, "
          "loops a repeat count (-1 forever); reportCompletion calls the form's tween function when done.",
          {"path", "targetFontSize", "duration", "easeType", "loops", "reportCompletion"})
      .Method("DOFadeToImage", Fwd<&H::DOFadeToImage>)
      .Doc(
          "Fades the Image at path to an opacity, and returns the tween id (\"\" when missing). easeType is an ease "
          "number; reportCompletion calls the form's tween function when done.",
          {"path", "endValue", "duration", "easeType", "reportCompletion"})
      .Method("DOColorToImage", Fwd<&H::DOColorToImage>)
      .Doc(
          "Changes the colour of the Image at path, and returns the tween id (\"\" when missing). easeType is an ease "
          "number; reportCompletion calls the form's tween function when done.",
          {"path", "r", "g", "b", "a", "duration", "easeType", "reportCompletion"})
      .Method("DOFadeToRichText", Fwd<&H::DOFadeToRichText>)
      .Doc(
          "Fades the label at path to an opacity, and returns the tween id (\"\" when missing). easeType is an ease "
          "number; reportCompletion calls the form's tween function when done.",
          {"path", "endValue", "duration", "easeType", "reportCompletion"})
      .Method("DOValueForSlider", Fwd<&H::DOValueForSlider>)
      .Doc(
          "Moves the Slider at path to a value, showing it in the label at textPath, and returns the tween id (\"\" "
          "when missing).",
          {"path", "textPath", "endValue", "duration"});
}

}  // namespace Brackenly::UI
