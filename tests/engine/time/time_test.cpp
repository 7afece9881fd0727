// Frame time: deterministic clock, time scale, fixed steps and the loop.
#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "engine/scene/world.h"
#include "engine/time/clock.h"
#include "engine/time/frame_loop.h"
#include "engine/time/time.h"

namespace engine {
namespace {

// Counts fixed steps and records the time seen in each phase.
class StepCounter : public Component {
 public:
  int fixedSteps = 0;
  std::vector<double> fixedDeltas;
  std::vector<double> updateDeltas;
  // Frame counts are not negative, so -1 means that no quit is requested.
  int quitAtFrame = -1;

 protected:
  void FixedUpdate() override {
    ++fixedSteps;
    // During a fixed step DeltaTime must read as the fixed step length, not the frame's; the
    // values are kept so the test can check each step.
    fixedDeltas.push_back(GetWorld().GetTime().DeltaTime());
  }
  void Update() override {
    updateDeltas.push_back(GetWorld().GetTime().DeltaTime());
    // The count already includes the running frame, so a value of 3 is met during the third
    // update.
    if (GetWorld().GetTime().FrameCount() == quitAtFrame) GetWorld().RequestQuit();
  }
};

TEST(Time, DeterministicClockAdvancesByExactlyDt) {
  World world;
  // 0.25 has an exact binary form, so eight frames add up to 2.0 without rounding error.
  DeterministicClock clock(0.25);
  FrameLoop loop(world, clock);
  EXPECT_EQ(loop.Run(8), 8);
  const Time& time = world.GetTime();
  EXPECT_EQ(time.FrameCount(), 8);
  EXPECT_DOUBLE_EQ(time.DeltaTime(), 0.25);
  EXPECT_DOUBLE_EQ(time.UnscaledDeltaTime(), 0.25);
  EXPECT_DOUBLE_EQ(time.GameTime(), 2.0);
  EXPECT_DOUBLE_EQ(time.UnscaledTime(), 2.0);
  EXPECT_DOUBLE_EQ(time.RealtimeSinceStartup(), 2.0);
}

TEST(Time, TimeScaleScalesGameTimeOnly) {
  World world;
  world.GetTime().SetTimeScale(0.5);
  world.RunFrames(4, 0.1);
  const Time& time = world.GetTime();
  EXPECT_DOUBLE_EQ(time.DeltaTime(), 0.05);
  EXPECT_DOUBLE_EQ(time.UnscaledDeltaTime(), 0.1);
  // Repeated addition of 0.05 may round, so sums get a small tolerance where single deltas do not.
  EXPECT_NEAR(time.GameTime(), 0.2, 1e-12);
  EXPECT_NEAR(time.UnscaledTime(), 0.4, 1e-12);

  // With a scale of zero game time stays at 0.2, while unscaled time goes on from 0.4 to 0.5.
  world.GetTime().SetTimeScale(0.0);  // paused
  world.Step(0.1);
  EXPECT_NEAR(world.GetTime().GameTime(), 0.2, 1e-12);
  EXPECT_NEAR(world.GetTime().UnscaledTime(), 0.5, 1e-12);
}

TEST(Time, FixedStepsFollowAccumulatedScaledTime) {
  struct Case {
    double dt;
    double scale;
    double fixed;
    int frames;
    int expectedSteps;
  };
  // Time left over after a fixed step carries into the next frame. In the second row 0.05 s allows
  // two steps and leaves 0.01 s, so the next frame has 0.06 s and runs three: 2 + 3 + 2 + 3 = 10.
  const Case cases[] = {
      {0.02, 1.0, 0.02, 50, 50},  // one step per frame, no rounding loss
      {0.05, 1.0, 0.02, 4, 10},   // 0.2 s of game time
      {0.01, 1.0, 0.02, 10, 5},   // a step every other frame
      {0.1, 0.5, 0.02, 4, 10},    // scaled: 0.2 s
      {0.1, 0.0, 0.02, 5, 0},     // paused: no fixed steps
      {1.0, 1.0, 0.02, 1, 50},    // a long frame catches up fully
  };
  for (const auto& c : cases) {
    World world;
    world.GetTime().SetTimeScale(c.scale);
    world.GetTime().SetFixedDeltaTime(c.fixed);
    auto* counter = world.CreateObject("Counter")->AddComponent<StepCounter>();
    world.RunFrames(c.frames, c.dt);
    EXPECT_EQ(counter->fixedSteps, c.expectedSteps) << "dt " << c.dt << " scale " << c.scale;
    // Fixed steps see the fixed length whatever the scale; updates see the scaled frame time.
    for (double d : counter->fixedDeltas) EXPECT_DOUBLE_EQ(d, c.fixed);
    for (double d : counter->updateDeltas) EXPECT_DOUBLE_EQ(d, c.dt * c.scale);
  }
}

TEST(Time, QuitRequestStopsTheLoopAfterThatFrame) {
  World world;
  auto* counter = world.CreateObject("Counter")->AddComponent<StepCounter>();
  counter->quitAtFrame = 3;
  DeterministicClock clock(0.1);
  FrameLoop loop(world, clock);
  // Run returns the number of frames it ran. The frame that asks to quit is completed and counted,
  // so the result is 3.
  EXPECT_EQ(loop.Run(100), 3);
  EXPECT_EQ(loop.Run(100), 0);  // stays stopped
}

TEST(Time, InvalidValuesAreRefused) {
  Time time;
  EXPECT_THROW(time.SetTimeScale(-1.0), EngineException);
  // NaN compares false with every number, so a plain test for negative values would let it
  // through.
  EXPECT_THROW(time.SetTimeScale(std::nan("")), EngineException);
  EXPECT_THROW(time.SetFixedDeltaTime(0.0), EngineException);
  EXPECT_THROW(time.BeginFrame(-0.1, 0.0), EngineException);
  EXPECT_THROW(DeterministicClock(-1.0), EngineException);
  // Refused values change nothing, so the defaults still stand.
  EXPECT_DOUBLE_EQ(time.TimeScale(), 1.0);
  EXPECT_DOUBLE_EQ(time.FixedDeltaTime(), 0.02);
  World world;
  // The bad delta is refused before the frame is counted, which leaves the count at 0.
  EXPECT_THROW(world.Step(-1.0), EngineException);
  EXPECT_EQ(world.GetTime().FrameCount(), 0);
}

TEST(Time, RealClockCapsLongFrames) {
  RealClock clock;
  // Real frame times vary by machine, so the test checks bounds only: no delta may be negative or
  // exceed this cap.
  clock.SetMaximumDelta(0.001);
  double total = 0;
  for (int i = 0; i < 3; ++i) {
    double d = clock.NextFrameDelta();
    EXPECT_GE(d, 0.0);
    EXPECT_LE(d, 0.001);
    total += d;
  }
  EXPECT_GE(clock.Realtime(), 0.0);
  // A maximum of zero is refused; it would hold every delta at zero and stop time.
  EXPECT_THROW(clock.SetMaximumDelta(0.0), EngineException);
}

}  // namespace
}  // namespace engine
