// Typewriter text: reveals a label's text character by character, at a
// fixed rate or spread over a duration, never showing half a colour tag.
// Characters are code points; markup positions are code-point indices.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component_types.h"
#include "engine/scene/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text_graphic.h"
#include "engine/ui/ui_event.h"

namespace Brackenly::UI {

class TypewriterEffect : public engine::Component {
 public:
  // One character of the plain sequence: where it stands in `val` and
  // whether it lies inside a tag pair (whose closing tag is then appended).
  struct cont {
    std::int32_t realIdx = 0;
    bool bCont = false;
    std::string_view endStr = "</color>";
  };

  const char* TypeName() const override { return "TypewriterEffect"; }
  static engine::ComponentTypeInfo TypeInfo();

  // Rate mode: `speed` characters per second (below 1 counts as 1), plus
  // `delaySpace` seconds after each space. A running reveal first ends as
  // QuickShow ends it (so the new callback runs once for it).
  void WordByWord(std::string_view content, std::int32_t speed, float delaySpace, std::function<void()> callback);
  // Timed mode: the whole text over `needTime` seconds, held `displayTime`
  // seconds after the last character.
  void WordByWordToTime(std::string_view content, float needTime, float displayTime, std::function<void()> callback);
  // Shows `content` at once; fires onFinished, not the callback.
  void ShowByWord(std::string_view content);
  // Ends a running reveal at once with the whole text, onFinished and the callback.
  void QuickShow();
  // Empties the content and the label. A running reveal stops silently
  // first (a later step would cut the emptied text).
  void ClearContent();
  void Finish();

  cont GetRealIndex(std::int32_t index) const;
  // The plain sequence of a marked-up text; fills the position list.
  std::u32string ReplaceCharInTag(const std::u32string& text);
  // Skips one 17-character colour opening tag at `offset`.
  static bool ParseSymbol(const std::u32string& text, std::int32_t& offset);
  static std::int32_t HexToDecimal(char32_t c);

  bool isActive() const { return mActive; }
  bool IsComplete() const { return isComplete; }
  const std::string& Val() const { return val; }
  const std::u32string& FullText() const { return mFullText; }
  std::int32_t CurrentOffset() const { return mCurrentOffset; }
  std::int32_t CharsPerSecond() const { return charsPerSecond; }
  engine::UiEvent<>& OnFinished() { return onFinished; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool RendersMarkup() const;
  engine::TextGraphic* Label() const;
  void SetLabel(std::string_view text);
  // Code-point boundaries of `val` (one more than its length).
  void IndexVal();
  std::size_t ValBytes(std::int32_t characters) const;
  void BeginReveal(std::string_view content);
  void EndScroll();
  void FireFinished();
  void CallCallback();
  double Now() const;

  std::string val;
  std::int32_t charsPerSecond = 20;
  float delayOnSpace = 1.0f;
  float needDelayTime = 0.0f;
  bool m_IsToTime = false;
  engine::UiEvent<> onFinished;
  std::weak_ptr<engine::ScrollRect> scrollRect;
  std::weak_ptr<engine::RectTransform> m_ContentRect;
  std::weak_ptr<engine::TextGraphic> mLabel;
  std::u32string mFullText;
  std::int32_t mCurrentOffset = 0;
  double mNextChar = 0.0;
  bool mReset = false;
  bool mActive = false;
  double m_FinishTime = 0.0;
  float m_DisplayTime = 0.0f;
  std::function<void()> m_LuaCompleteCallback;
  bool isComplete = true;
  std::vector<cont> realPosList;  // dense: plain index -> cont (empty without a tag pair)
  std::vector<std::size_t> m_ValBytes;
  std::string m_Scratch;
};

}  // namespace Brackenly::UI
