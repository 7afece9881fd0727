// Flickering characters: a row of one-character labels runs through random
// permutations of a character pool until told to stop on a result; and a
// rich-text label that reports which of its links was tapped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/component_types.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/ui_event.h"

namespace Brackenly::UI {

// Partial Fisher-Yates draws over 0 .. SourceCount - 1; each draw shuffles
// further from the previous order.
class RandomFromListSample {
 public:
  RandomFromListSample() = default;
  RandomFromListSample(std::int32_t sourceCount, std::int32_t resultCount);

  std::int32_t SourceCount() const { return m_SourceCount; }
  std::int32_t ResultCount() const { return m_ResultCount; }
  // sourceList := 0 .. SourceCount - 1.
  void InitializeSample();
  // Draws and returns a copy of the whole list (its first ResultCount
  // entries are the sample).
  std::vector<std::int32_t> RandomItem();
  // The same into `out`, reusing its storage.
  void RandomItem(std::vector<std::int32_t>& out);

  // One generator for every sample, seeded from the clock on first use.
  static std::mt19937& RandomEvent();

 private:
  std::vector<std::int32_t> sourceList;
  std::int32_t m_SourceCount = 0;
  std::int32_t m_ResultCount = 0;
};

class RandomCharAnimation : public engine::Component {
 public:
  const char* TypeName() const override { return "RandomCharAnimation"; }
  static engine::ComponentTypeInfo TypeInfo();

  // Starts rolling, changing the slots every `intervalTime` seconds of
  // scaled time. Without a pool logs "randomCharPool is Null" and stays idle.
  void StartPlay(std::string_view endShowResult, float intervalTime, std::function<void()> onFinished);
  // Stops on the result (slot i shows its i-th character, or nothing) and
  // calls the callback once.
  void Finish();
  // Fills every slot with the next characters of the permutation.
  void SettingItemText();

  bool IsActive() const { return m_Active; }
  std::vector<std::weak_ptr<engine::RichTextLabel>> richTextUGUIs;
  std::vector<std::string> randomCharPool;

  RandomCharAnimation();

 protected:
  void Awake() override;
  void Update() override;

 private:
  RandomFromListSample m_RandomFromListSample;
  std::int32_t m_RandomPoolLength = 0;
  std::vector<std::int32_t> m_RandomItem;
  std::int32_t m_CurIndex = 0;
  bool m_Active = false;
  float m_IntervalTime = 0.1f;
  float m_NowTime = 0.0f;
  std::string m_EndShwoResult;
  std::function<void()> OnFinished;
};

// Reports the id of the link under a tap (`OnValueChanged`); a tap beside
// every link reports nothing.
class OnClickRichText : public engine::Component, public engine::IPointerClickHandler {
 public:
  const char* TypeName() const override { return "OnClickRichText"; }
  static engine::ComponentTypeInfo TypeInfo();

  engine::UiEvent<const std::string&>& OnValueChanged() { return _OnValueChanged; }
  void OnPointerClick(engine::PointerEventData& data) override;

 protected:
  void Awake() override;

 private:
  std::weak_ptr<engine::RichTextLabel> _Text;
  glm::vec3 _Pos{0.0f};
  engine::UiEvent<const std::string&> _OnValueChanged;
};

}  // namespace Brackenly::UI
