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

template <auto M>
struct Forward;
template <class R, class... A, R (H::*M)(A...)>
struct Forward<M> {
  static R Call(const Ref& self, A... args) { return (self.Get().*M)(std::forward<A>(args)...); }
};
template <auto M>
constexpr auto Fwd = &Forward<M>::Call;

// Id operations take a missing id as none.
template <void (H::*M)(std::string_view)>
void ById(const Ref& self, const std::optional<std::string>& tweenID) {
  H& helper = self.Get();
  if (tweenID && !tweenID->empty()) (helper.*M)(*tweenID);
}

}  // namespace

void RegisterLuaUGuiTweenHelperLua(lua_State* L) {
  lua::ClassBuilder<Ref> b(L, "Brackenly.UI.LuaUGuiTweenHelper");
  b.Method("PlayTweenForID", &ById<&H::PlayTweenForID>)
      .Method("StopTweenForID", &ById<&H::StopTweenForID>)
      .Method("KillTweenForID", &ById<&H::KillTweenForID>);
  b.Method("DOLocalJump", Fwd<&H::DOLocalJump>)
      .Method("DOMove", Fwd<&H::DOMove>)
      .Method("DOLocalMove", Fwd<&H::DOLocalMove>)
      .Method("DOLocalMoveX", Fwd<&H::DOLocalMoveX>)
      .Method("DOLocalMoveY", Fwd<&H::DOLocalMoveY>)
      .Method("DOLocalMoveZ", Fwd<&H::DOLocalMoveZ>)
      .Method("DOLocalPositionJumpY", Fwd<&H::DOLocalPositionJumpY>)
      .Method("DORectTransformLocalRotate", Fwd<&H::DORectTransformLocalRotate>)
      .Method("DORectTransformScale", Fwd<&H::DORectTransformScale>)
      .Method("DORectTransformSize", Fwd<&H::DORectTransformSize>)
      .Method("DORectTransformShakeRotation", Fwd<&H::DORectTransformShakeRotation>)
      .Method("DOAnchoredPositionMoveX", Fwd<&H::DOAnchoredPositionMoveX>)
      .Method("DOAnchoredPositionMoveY", Fwd<&H::DOAnchoredPositionMoveY>)
      .Method("DOAnchoredPositionMove", Fwd<&H::DOAnchoredPositionMove>)
      .Method("DOAnchoredPositionPath", Fwd<&H::DOAnchoredPositionPath>)
      .Method("DOSequenceMoveAnchoredPositionPath", Fwd<&H::DOSequenceMoveAnchoredPositionPath>)
      .Method("DORichTextFontSize", Fwd<&H::DORichTextFontSize>)
      .Method("DOFadeToImage", Fwd<&H::DOFadeToImage>)
      .Method("DOColorToImage", Fwd<&H::DOColorToImage>)
      .Method("DOFadeToRichText", Fwd<&H::DOFadeToRichText>)
      .Method("DOValueForSlider", Fwd<&H::DOValueForSlider>);
}

}  // namespace Brackenly::UI
