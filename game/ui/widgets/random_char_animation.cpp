/*
 * Draws the characters for a row of flickering labels, settles them on a result, and looks up
 * tapped links in a rich-text label. Awake fixes the pool length and builds the sampler, so
 * StartPlay needs it to have run first. StartPlay then draws a permutation of pool indices, and
 * Update uses SettingItemText to deal it out to the labels at intervals. Nothing here stops the
 * rolling by time: it goes on until Finish is called.
 */
#include "game/ui/widgets/random_char_animation.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/ui/text/utf8.h"

namespace Brackenly::UI {

// RandomFromListSample

RandomFromListSample::RandomFromListSample(std::int32_t sourceCount, std::int32_t resultCount)
    : m_SourceCount(std::max(sourceCount, 0)), m_ResultCount(std::clamp(resultCount, 0, std::max(sourceCount, 0))) {
  InitializeSample();
}

void RandomFromListSample::InitializeSample() {
  sourceList.resize(static_cast<std::size_t>(m_SourceCount));
  for (std::int32_t i = 0; i < m_SourceCount; ++i) sourceList[static_cast<std::size_t>(i)] = i;
}

std::mt19937& RandomFromListSample::RandomEvent() {
  static std::mt19937 generator(
      static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return generator;
}

// Picks from index to the end, so places already filled stay untouched and no index comes twice.
// From order 0 1 2, picks 2, 1, 2 give 2 1 0. An empty list skips the loop, so n - 1 cannot wrap.
void RandomFromListSample::RandomItem(std::vector<std::int32_t>& out) {
  const std::size_t n = sourceList.size();
  for (std::size_t index = 0; index < static_cast<std::size_t>(m_ResultCount) && index < n; ++index) {
    std::uniform_int_distribution<std::size_t> pick(index, n - 1);
    std::swap(sourceList[index], sourceList[pick(RandomEvent())]);
  }
  out.assign(sourceList.begin(), sourceList.end());
}

std::vector<std::int32_t> RandomFromListSample::RandomItem() {
  std::vector<std::int32_t> out;
  RandomItem(out);
  return out;
}

// RandomCharAnimation

RandomCharAnimation::RandomCharAnimation() {
  for (char c = 'A'; c <= 'Z'; ++c) randomCharPool.emplace_back(1, c);
  for (char c = 'a'; c <= 'z'; ++c) randomCharPool.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) randomCharPool.emplace_back(1, c);
}

engine::ComponentTypeInfo RandomCharAnimation::TypeInfo() {
  return engine::DescribeComponent<RandomCharAnimation>(
      "RandomCharAnimation", {engine::Field("richTextUGUIs", &RandomCharAnimation::richTextUGUIs),
                              engine::Field("randomCharPool", &RandomCharAnimation::randomCharPool)});
}

// The indices drawn later run up to this length, so the pool must not shrink after this point.
void RandomCharAnimation::Awake() {
  m_RandomPoolLength = static_cast<std::int32_t>(randomCharPool.size());
  if (m_RandomPoolLength > 0) m_RandomFromListSample = RandomFromListSample(m_RandomPoolLength, m_RandomPoolLength);
}

void RandomCharAnimation::StartPlay(std::string_view endShowResult, float intervalTime,
                                    std::function<void()> onFinished) {
  if (m_RandomPoolLength <= 0) {
    engine::LogError("randomCharPool is Null");
    return;
  }
  m_IntervalTime = intervalTime;
  m_NowTime = 0.0f;
  m_RandomFromListSample.RandomItem(m_RandomItem);
  m_CurIndex = 0;
  SettingItemText();
  m_EndShwoResult.assign(endShowResult);
  OnFinished = std::move(onFinished);
  m_Active = true;
}

// The frame that reaches the interval only adds its time; the next one changes the labels. With an
// interval of 0.1 and frames of 0.04, the sum is 0.12 after three frames and the fourth deals new
// characters.
void RandomCharAnimation::Update() {
  if (!m_Active) return;
  if (m_IntervalTime > m_NowTime) {
    m_NowTime += static_cast<float>(GetWorld().GetTime().DeltaTime());
  } else {
    SettingItemText();
    m_NowTime = 0.0f;
  }
}

void RandomCharAnimation::SettingItemText() {
  if (m_RandomPoolLength <= 0 || m_RandomItem.empty()) return;
  for (const auto& ref : richTextUGUIs) {
    auto slot = ref.lock();
    const std::string& pick = randomCharPool[static_cast<std::size_t>(m_RandomItem[static_cast<std::size_t>(m_CurIndex)])];
    if (slot && slot->IsAlive() && slot->GetText() != pick) slot->SetText(pick);
    // The index moves on for dead labels too and carries over between calls. With the default 62
    // characters and 70 labels, label 62 starts a fresh permutation.
    if (++m_CurIndex >= m_RandomPoolLength) {
      m_RandomFromListSample.RandomItem(m_RandomItem);
      m_CurIndex = 0;
    }
  }
}

void RandomCharAnimation::Finish() {
  if (!m_Active) return;
  m_Active = false;
  // Decoded to code points, so a multi-byte character takes one label. "A7" over four labels shows
  // A, 7 and two blanks.
  std::u32string result = engine::DecodeUtf8(m_EndShwoResult);
  for (std::size_t i = 0; i < richTextUGUIs.size(); ++i) {
    auto slot = richTextUGUIs[i].lock();
    if (!slot || !slot->IsAlive()) continue;
    slot->SetText(i < result.size() ? engine::EncodeUtf8(std::u32string_view(result).substr(i, 1)) : std::string());
  }
  // Moved out before the call, so a callback that starts a new roll keeps the callback it sets.
  std::function<void()> callback = std::move(OnFinished);
  OnFinished = nullptr;
  if (callback) callback();
}

// OnClickRichText

engine::ComponentTypeInfo OnClickRichText::TypeInfo() {
  return engine::DescribeComponent<OnClickRichText>("OnClickRichText", {});
}

void OnClickRichText::Awake() { _Text = engine::WeakFrom(GetSceneObject()->GetComponent<engine::RichTextLabel>()); }

void OnClickRichText::OnPointerClick(engine::PointerEventData& data) {
  _Pos = {data.position, 0.0f};
  auto label = _Text.lock();
  if (!label || !label->IsAlive()) return;
  const int link = label->FindIntersectingLink({_Pos.x, _Pos.y});
  if (link < 0) return;
  // Copied, so the id stays valid if a listener changes the label's text.
  std::string id = label->GetTextInfo().links[static_cast<std::size_t>(link)].id;
  _OnValueChanged.Invoke(id);
}

}  // namespace Brackenly::UI
