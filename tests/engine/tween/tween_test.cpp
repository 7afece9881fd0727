// Tweens stepped by a world's runner on a fixed clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/tween/tween_engine.h"
#include "engine/tween/tween_kinds.h"

namespace engine::tween {
namespace {

// Runs tweens inside a real world and reads the animated values after a counted number of fixed
// frames. A tween reads its start through a getter and writes through a setter, both capturing
// fixture members or test locals by reference, so those must outlive the last frame stepped. Add
// hands the tween to the world's engine and returns a reference for further settings. Expected
// positions follow from frames times 1/8 s, mostly with a linear ease so that they can be worked
// out by hand.
class TweenTest : public ::testing::Test {
 protected:
  // A float tween of `value` to `end`.
  ValueTween<float>& FloatTo(float end, float duration) {
    return Tweens(world).Add(std::make_unique<ValueTween<float>>([this] { return value; },
                                                                 [this](const float& v) { value = v; }, end, duration));
  }
  // Frames of 1/8 s (exact in binary, so positions add up exactly).
  void Frames(int n) { world.RunFrames(n, 0.125); }

  World world;
  float value = 0.0f;
};

TEST_F(TweenTest, ValueMovesAlongTheCurveAndCompletesOnce) {
  int completed = 0;
  FloatTo(10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  // One frame is 1/8 of the one-second tween, so the value is 10 / 8 = 1.25.
  Frames(1);  // the runner made by Add steps in the first frame
  EXPECT_FLOAT_EQ(value, 1.25f);
  Frames(3);
  EXPECT_FLOAT_EQ(value, 5.0f);
  Frames(4);
  EXPECT_FLOAT_EQ(value, 10.0f);
  EXPECT_EQ(completed, 1);
  // Frames past the end show that the completion callback is not repeated and that the finished
  // tween leaves the active count.
  Frames(3);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Tweens(world).ActiveCount(), 0);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
  FloatTo(10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  Frames(3);
  EXPECT_EQ(value, 0.0f);
  value = 4.0f;  // moved by someone else before the tween begins
  // The tween runs from 4 to 10, so an eighth of the way is 4 + 6 * 0.125 = 4.75. A start read
  // when the tween was added would give 1.25 instead.
  Frames(2);     // 0.625 s: 1/8 s into the tween
  EXPECT_FLOAT_EQ(value, 4.75f);
}

TEST_F(TweenTest, RestartAndYoyoLoops) {
  int completed = 0;
  FloatTo(10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(2, LoopType::Restart).OnComplete([&] { ++completed; });
  Frames(10);  // 1.25 s: second loop, from the start again
  EXPECT_FLOAT_EQ(value, 2.5f);
  EXPECT_EQ(completed, 0);
  Frames(6);
  EXPECT_FLOAT_EQ(value, 10.0f);
  EXPECT_EQ(completed, 1);

  // The start value comes from the getter. Left at 10 by the first tween, it would equal the end
  // value and the yoyo would show no movement.
  value = 0.0f;
  FloatTo(10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3, LoopType::Yoyo);
  // 1.25 s is a quarter into the reversed loop: 10 * (1 - 0.25) = 7.5. An odd number of loops
  // finishes going forward, hence the end value after 24 frames.
  Frames(10);  // second loop runs back
  EXPECT_FLOAT_EQ(value, 7.5f);
  Frames(14);  // third loop ends at the end value
  EXPECT_FLOAT_EQ(value, 10.0f);
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
  int completed = 0;
  FloatTo(10.0f, 0.5f).SetLoops(-1).OnComplete([&] { ++completed; }).SetId("spin");
  // 12.5 s, or 25 loops of half a second, without a completion.
  Frames(100);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(Tweens(world).CountById("spin"), 1);
  EXPECT_EQ(Tweens(world).KillById("spin"), 1);
  // The active count is read one frame after the kill, so removal from the engine may wait until
  // the next step. The kill itself must not call the completion callback.
  Frames(1);
  EXPECT_EQ(Tweens(world).ActiveCount(), 0);
  EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, PlayPauseAndKillById) {
  int completed = 0;
  FloatTo(10.0f, 1.0f).SetEase(Ease::Linear).SetId("fade").OnComplete([&] { ++completed; });
  Frames(2);
  EXPECT_EQ(Tweens(world).PauseById("fade"), 1);
  const float paused = value;
  // Five frames would carry a running tween on from 2.5 to 8.75, so an unchanged value proves the
  // pause. The calls by id return how many tweens they matched.
  Frames(5);
  EXPECT_EQ(value, paused);
  EXPECT_EQ(Tweens(world).PlayById("fade"), 1);
  Frames(1);
  EXPECT_GT(value, paused);
  EXPECT_EQ(Tweens(world).PlayById("nobody"), 0);
  EXPECT_EQ(Tweens(world).KillById(""), 0);
  EXPECT_EQ(Tweens(world).KillById("fade"), 1);
  // Long enough for the tween to have finished had it survived: the value stays below 10 and no
  // completion arrives.
  Frames(20);
  EXPECT_EQ(completed, 0);
  EXPECT_LT(value, 10.0f);
}

TEST_F(TweenTest, SnappingRoundsEveryValue) {
  std::vector<float> seen;
  FloatTo(3.0f, 1.0f).SetEase(Ease::Linear).SetSnapping(true).OnUpdate([&] { seen.push_back(value); });
  // Without snapping the first frame would give 3 / 8 = 0.375, which fails the rounding check. The
  // frames beyond the eighth let the tween end, so the last value seen is the end value.
  Frames(11);
  for (float v : seen) EXPECT_EQ(v, std::round(v));
  EXPECT_EQ(seen.back(), 3.0f);
}

TEST_F(TweenTest, DiesWithItsTargetWithoutCompleting) {
  SceneObject* object = world.CreateObject("Icon");
  int completed = 0;
  FloatTo(10.0f, 1.0f).SetTarget(object->shared_from_this()).OnComplete([&] { ++completed; });
  Frames(2);
  // Destroyed a quarter of the way through. The following 20 frames go well past the tween's one
  // second, so a tween that ignored its target would complete.
  world.Destroy(object);
  Frames(20);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(Tweens(world).ActiveCount(), 0);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsPaused) {
  float other = 0.0f;
  FloatTo(10.0f, 1.0f).SetEase(Ease::Linear);
  Tweens(world)
      .Add(std::make_unique<ValueTween<float>>([&] { return other; }, [&](const float& v) { other = v; }, 10.0f, 1.0f))
      .SetEase(Ease::Linear)
      .SetUpdate(UpdateType::Unscaled);
  // With a time scale of zero the default tween stands still, while the unscaled one advances by
  // the frames' real length: 4 / 8 s gives half of 10.
  world.GetTime().SetTimeScale(0.0);
  Frames(4);
  EXPECT_EQ(value, 0.0f);
  EXPECT_FLOAT_EQ(other, 5.0f);
}

// The first tween ends in the second frame, at 0.25 s, so its callback changes the set of tweens
// while the engine is stepping it. The new tween lasts 0.2 s and must still be counted after the
// third frame, which means that it may not also receive a full step in the frame that added it:
// two steps would finish it.
TEST_F(TweenTest, CallbacksMayKillAndAddTweens) {
  FloatTo(10.0f, 0.2f).SetId("a").OnComplete([&] {
    Tweens(world).KillById("b");
    FloatTo(0.0f, 0.2f).SetId("c");
  });
  FloatTo(5.0f, 5.0f).SetId("b");
  Frames(3);
  EXPECT_EQ(Tweens(world).CountById("b"), 0);
  EXPECT_EQ(Tweens(world).CountById("c"), 1);
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndOthersGoOn) {
  int completed = 0;
  FloatTo(1.0f, 0.1f).OnComplete([] { throw std::runtime_error("boom"); });
  // Both tweens end in the first frame, so this callback has to run in the same step as the one
  // that throws.
  FloatTo(1.0f, 0.1f).OnComplete([&] { ++completed; });
  Frames(2);
  EXPECT_EQ(completed, 1);
}

// The pieces share one getter and setter. The second reads its start when its turn comes, at (10,
// 0), so x stays at 10 while y climbs. Its setter must not run during the interval, or y would
// already have moved at 1.25 s.
TEST_F(TweenTest, SequenceRunsPiecesOneAfterAnotherWithIntervals) {
  glm::vec2 pos{0.0f};
  auto get = [&] { return pos; };
  auto set = [&](const glm::vec2& v) { pos = v; };
  auto seq = std::make_unique<Sequence>();
  seq->Append(std::make_unique<ValueTween<glm::vec2>>(get, set, glm::vec2(10, 0), 1.0f));
  seq->AppendInterval(0.5f);
  seq->Append(std::make_unique<ValueTween<glm::vec2>>(get, set, glm::vec2(10, 20), 1.0f));
  // 1 + 0.5 + 1 = 2.5 s, which is 20 frames. The sequence is asked before it is moved into the
  // engine, because the local pointer is empty afterwards.
  EXPECT_FLOAT_EQ(seq->Duration(), 2.5f);
  int completed = 0;
  seq->OnComplete([&] { ++completed; });
  Tweens(world).Add(std::move(seq));
  Frames(10);  // 1.25 s: in the pause, the first piece done
  EXPECT_FLOAT_EQ(pos.x, 10.0f);
  EXPECT_FLOAT_EQ(pos.y, 0.0f);
  EXPECT_EQ(completed, 0);
  Frames(10);
  EXPECT_NEAR(pos.y, 20.0f, 1e-4);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, LoopingSequenceRestartsFromItsFirstPiece) {
  glm::vec2 pos{0.0f};
  auto get = [&] { return pos; };
  auto set = [&](const glm::vec2& v) { pos = v; };
  auto seq = std::make_unique<Sequence>();
  auto first = std::make_unique<ValueTween<glm::vec2>>(get, set, glm::vec2(10, 0), 1.0f);
  first->SetEase(Ease::Linear);
  auto back = std::make_unique<ValueTween<glm::vec2>>(get, set, glm::vec2(0, 0), 1.0f);
  back->SetEase(Ease::Linear);
  seq->Append(std::move(first)).Append(std::move(back)).SetLoops(-1);
  Tweens(world).Add(std::move(seq));
  Frames(12);  // 1.5 s: halfway back
  EXPECT_FLOAT_EQ(pos.x, 5.0f);
  Frames(8);  // 2.5 s: halfway out in the second round
  EXPECT_FLOAT_EQ(pos.x, 5.0f);
  // A value of 5 fits both directions. Two more frames settle it: 7.5 on the way out, where the
  // way back would give 2.5.
  Frames(2);  // going out, not back
  EXPECT_FLOAT_EQ(pos.x, 7.5f);
}

TEST_F(TweenTest, JumpHopsAndLandsOnTheEnd) {
  glm::vec3 pos{0.0f};
  auto& jump = Tweens(world).Add(std::make_unique<JumpTween>([&] { return pos; },
                                                            [&](const glm::vec3& v) { pos = v; },
                                                            glm::vec3(10, 0, 0), 3.0f, 2, 1.0f));
  jump.SetEase(Ease::Linear);
  std::vector<float> heights;
  // Add has already given the tween to the engine, and the returned reference is used only before
  // the frames run. Later the finished tween may be gone.
  jump.OnUpdate([&] { heights.push_back(pos.y); });
  Frames(9);
  EXPECT_EQ(pos, glm::vec3(10, 0, 0));
  // Nine frames but eight updates: the last update comes with the end of the tween, and the extra
  // frame adds none.
  ASSERT_EQ(heights.size(), 8u);
  EXPECT_FLOAT_EQ(heights[1], 3.0f);   // t = 1/4: top of the first hop
  EXPECT_FLOAT_EQ(heights[3], 0.0f);   // t = 1/2: between the hops
  // Each hop is a parabola, 4 * 3 * u * (1 - u) with u the position within the hop. At t = 5/8, u
  // is 1/4 and the height is 2.25.
  EXPECT_FLOAT_EQ(heights[4], 2.25f);  // t = 5/8: a quarter into the second hop
}

TEST_F(TweenTest, ShakeComesBackAndFadesOut) {
  glm::vec3 angles{0, 0, 30};
  auto shake = std::make_unique<ShakeTween>([&] { return angles; }, [&](const glm::vec3& v) { angles = v; }, 1.0f,
                                            glm::vec3(0, 0, 10), 10, 20.0f, true, true);
  const std::vector<glm::vec3> offsets = shake->Offsets();
  ASSERT_EQ(offsets.size(), 10u);
  EXPECT_EQ(offsets.back(), glm::vec3(0.0f));
  // Stops before the last offset, which is zero so that the shake returns to its start. A product
  // with zero could not be negative.
  for (std::size_t k = 1; k + 1 < offsets.size(); ++k) {
    EXPECT_LT(offsets[k].z * offsets[k - 1].z, 0.0f) << "harmonic shakes alternate sides";
    EXPECT_LE(std::fabs(offsets[k].z), std::fabs(offsets[k - 1].z) + 1e-4f) << "fading";
  }
  EXPECT_LE(std::fabs(offsets[0].z), 10.0f);
  // The first offset may lean away from its axis by up to 20 degrees, which leaves at least 10 *
  // cos(20 degrees), about 9.4, along z.
  EXPECT_GE(std::fabs(offsets[0].z), 10.0f * std::cos(glm::radians(20.0f)) - 1e-4f);
  Tweens(world).Add(std::move(shake));
  float widest = 0.0f;
  for (int i = 0; i < 11; ++i) {
    Frames(1);
    widest = std::max(widest, std::fabs(angles.z - 30.0f));
  }
  EXPECT_GT(widest, 1.0f);
  EXPECT_FLOAT_EQ(angles.z, 30.0f);
}

TEST_F(TweenTest, PathRunsAtAnEvenSpeedThroughItsPoints) {
  glm::vec3 pos{0.0f};
  auto& path = Tweens(world).Add(std::make_unique<PathTween>(
      [&](const glm::vec3& v) { pos = v; }, std::vector<glm::vec3>{{0, 0, 0}, {30, 0, 0}, {30, 10, 0}}, 1.0f));
  path.SetEase(Ease::Linear);
  // The path is 30 + 10 = 40 long, so 0.5 lies 20 along it, still on the first leg. Giving each
  // leg half the time would put it at the corner (30, 0, 0). Likewise 0.875 is 35 along, 5 up the
  // second leg.
  EXPECT_NEAR(glm::distance(path.PointAt(0.5f), glm::vec3(20, 0, 0)), 0.0f, 1e-4);
  EXPECT_NEAR(glm::distance(path.PointAt(0.875f), glm::vec3(30, 5, 0)), 0.0f, 1e-4);
  Frames(9);
  EXPECT_EQ(pos, glm::vec3(30, 10, 0));
}

TEST_F(TweenTest, RotationTakesTheShortestWay) {
  glm::quat rot = glm::angleAxis(glm::radians(350.0f), glm::vec3(0, 0, 1));
  auto& turn = Tweens(world).Add(std::make_unique<RotationTween>(
      [&] { return rot; }, [&](const glm::quat& q) { rot = q; }, glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 0, 1)),
      1.0f));
  turn.SetEase(Ease::Linear);
  // From 350 to 10 degrees the short way is 20 degrees, with its middle at 0. The long way is 340
  // degrees, with its middle at 180.
  Frames(4);  // halfway: through 0, not through 180
  const glm::vec3 axisAngle = glm::eulerAngles(rot);
  EXPECT_NEAR(std::fabs(axisAngle.z), 0.0f, 1e-3);
}

}  // namespace
}  // namespace engine::tween
