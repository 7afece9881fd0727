// 1 000 running tweens per frame against a bare loop doing the same
// interpolations, and a 10 000-row list scrolled for 600 frames against a
// bare loop moving the same shown rows; prints both ratios, the rows the
// list made and the allocations after warm-up.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/tween/tween_engine.h"
#include "engine/tween/tween_kinds.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_types.h"
#include "engine/ui/virtual_list_view.h"
#include "tests/framework/event/allocation_counter.h"

namespace {

// Times the tween engine and the virtual list against hand-written loops that move the same number
// of objects. The engine benchmarks do their first steps before allocation counting starts, so the
// reported counter covers the running state and not set-up. A tween iteration is one frame, while
// a list iteration is 600 scrolled frames, which the reporter divides out. RatioReporter stores
// the times by function name and prints both comparisons once all runs are over.
constexpr int kTweens = 1000;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kRows = 10000;
constexpr int kScrollFrames = 600;

struct Movers {
  // Declared ahead of the pointers it owns the targets of; the transforms are valid for as long as
  // this world is.
  engine::World world;
  std::vector<engine::Transform*> transforms;
  Movers() {
    for (int i = 0; i < kTweens; ++i) transforms.push_back(world.CreateObject("Mover")->GetTransform());
  }
};

void BM_TweenEngineFrame(benchmark::State& state) {
  Movers m;
  engine::tween::TweenEngine engine;
  for (engine::Transform* t : m.transforms) {
    // Each tween reads and writes its transform through a captured raw pointer. That holds because
    // the movers are declared before the engine and so are destroyed after it. Endless yoyo loops
    // keep all 1000 tweens running however many iterations are timed.
    engine.Add(engine::tween::MakeValueTween(
                   [t] { return t->LocalPosition(); }, [t](const glm::vec3& v) { t->SetLocalPosition(v); },
                   glm::vec3(100, 50, 0), 1.0f))
        .SetEase(engine::tween::Ease::OutQuad)
        .SetLoops(-1, engine::tween::LoopType::Yoyo)
        .SetTarget(t->shared_from_this());
  }
  engine.Step(kDt, kDt);  // starts every tween
  framework::test::StartCountingAllocations();
  for (auto _ : state) engine.Step(kDt, kDt);
  state.counters["allocations"] = static_cast<double>(framework::test::StopCountingAllocations());
}
BENCHMARK(BM_TweenEngineFrame)->Unit(benchmark::kMicrosecond);

void BM_BareTweenLoop(benchmark::State& state) {
  // The same work written out by hand: per tween its own clock, yoyo loop,
  // curve, blend and write.
  Movers m;
  // Holds the state for one tween side by side in a vector, so the loop measures little beyond the
  // arithmetic and the transform write.
  struct Bare {
    engine::Transform* transform;
    glm::vec3 start;
    glm::vec3 end;
    float position;
    float duration;
  };
  std::vector<Bare> tweens;
  for (engine::Transform* t : m.transforms) tweens.push_back({t, t->LocalPosition(), glm::vec3(100, 50, 0), 0.0f, 1.0f});
  for (auto _ : state) {
    for (Bare& b : tweens) {
      b.position += kDt;
      const float loops = b.position / b.duration;
      // The whole part counts finished loops and the rest is the progress within the current one.
      // At position 1.25 with duration 1, loop is 1 and t is 0.25; as odd loops run backwards, t
      // becomes 0.75.
      const int loop = static_cast<int>(loops);
      float t = loops - static_cast<float>(loop);
      if (loop % 2 == 1) t = 1.0f - t;
      const float f = engine::tween::Evaluate(engine::tween::Ease::OutQuad, t);
      b.transform->SetLocalPosition(engine::tween::Blend(b.start, b.end, f));
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareTweenLoop)->Unit(benchmark::kMicrosecond);

struct ListScene {
  engine::World world;
  engine::VirtualListView* list = nullptr;
  ListScene() {
    engine::RegisterUiTypes(world.Types());
    engine::SceneObject* canvas = world.CreateObject("Canvas", nullptr, engine::TransformKind::Rect);
    canvas->AddComponent<engine::Canvas>()->FitToScreen({800, 600});
    engine::SceneObject* object = world.CreateObject("List", canvas->GetTransform(), engine::TransformKind::Rect);
    // The list is 600 high and a row is 60, so ten rows fill it.
    object->GetRectTransform()->SetSizeDelta({300, 600});
    engine::SceneObject* content = world.CreateObject("Content", object->GetTransform(), engine::TransformKind::Rect);
    engine::SceneObject* row = world.CreateObject("Row", content->GetTransform(), engine::TransformKind::Rect);
    row->GetRectTransform()->SetSizeDelta({300, 60});
    row->AddComponent<engine::Image>();
    // Added once Content and the Row that the callback names are in place.
    list = object->AddComponent<engine::VirtualListView>();
    // The callback ignores the index and fills in no content, so the benchmark measures row
    // placement and reuse alone.
    list->InitListView(kRows, [](engine::VirtualListView& view, int) { return view.NewListViewItem("Row"); });
  }
};

void BM_ListScrollFrame(benchmark::State& state) {
  ListScene scene;
  engine::ScrollRect* scroll = scene.list->GetScrollRect();
  float offset = 0.0f;
  // More than one row height, so each frame moves the view past at least one row boundary.
  float step = 97.0f;
  auto frame = [&] {  // down to the end and back up, as a user would
    // The direction flips before the move, which keeps the offset between 0 and MaxOffset. At
    // offset 0 going up, the next value would be -97, so step becomes 97 and the list moves down
    // again.
    if (offset + step > scroll->MaxOffset() || offset + step < 0.0f) step = -step;
    offset += step;
    scroll->SetOffset(offset);
    scene.list->UpdateShownItems();
  };
  for (int i = 0; i < 60; ++i) frame();  // warm-up: the row pool reaches its size
  // Started after the warm-up so that the first creation of rows is not counted.
  framework::test::StartCountingAllocations();
  for (auto _ : state) {
    for (int i = 0; i < kScrollFrames; ++i) frame();
  }
  state.counters["allocations"] = static_cast<double>(framework::test::StopCountingAllocations());
  // Shows reuse: the count should be read against the 10000 rows that the list stands for.
  state.counters["rows_made"] = scene.list->CreatedItemCount();
}
BENCHMARK(BM_ListScrollFrame)->Unit(benchmark::kMicrosecond);

void BM_BareRowsLoop(benchmark::State& state) {
  ListScene scene;
  std::vector<engine::RectTransform*> rows;
  // Takes as many rows as the list shows after its set-up, so both sides move a similar number.
  // The list itself is not updated again here.
  for (int i = 0; i < scene.list->ShownItemCount(); ++i) {
    rows.push_back(scene.list->GetShownItemByIndex(i)->CachedRectTransform());
  }
  float offset = 0.0f;
  for (auto _ : state) {
    for (int f = 0; f < kScrollFrames; ++f) {
      offset += 97.0f;
      // The index of the row at the top: offset 97 gives 1, so the first row is placed at -60 and
      // the next at -120.
      const int first = static_cast<int>(offset / 60.0f);
      for (std::size_t r = 0; r < rows.size(); ++r) {
        rows[r]->SetAnchoredPosition({0.0f, -60.0f * static_cast<float>(first + static_cast<int>(r))});
      }
      benchmark::ClobberMemory();  // every frame's moves happen
    }
  }
}
BENCHMARK(BM_BareRowsLoop)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregates are skipped, so with repetitions the last single run is the one kept.
      if (run.run_type == Run::RT_Iteration) m_Time[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // A benchmark that was filtered out reads as 0; the check then gives a ratio of 0 instead of
    // dividing by it.
    auto ratio = [&](const char* a, const char* b) { return m_Time[b] > 0 ? m_Time[a] / m_Time[b] : 0.0; };
    std::printf("%d tweens per frame: engine %.1f us, bare loop %.1f us, ratio %.2fx\n", kTweens,
                m_Time["BM_TweenEngineFrame"], m_Time["BM_BareTweenLoop"],
                ratio("BM_TweenEngineFrame", "BM_BareTweenLoop"));
    // Both times are microseconds for 600 frames. Multiplying by 1000 and dividing by 600 gives
    // nanoseconds per frame, so 60 us becomes 100 ns.
    std::printf("%d-row list, %d scrolled frames: list %.0f ns/frame, bare row moves %.0f ns/frame, ratio %.1fx\n",
                kRows, kScrollFrames, 1000.0 * m_Time["BM_ListScrollFrame"] / kScrollFrames,
                1000.0 * m_Time["BM_BareRowsLoop"] / kScrollFrames, ratio("BM_ListScrollFrame", "BM_BareRowsLoop"));
  }

 private:
  std::map<std::string, double> m_Time;
};

}  // namespace

// Passes the custom reporter to the run, which BENCHMARK_MAIN would not do.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
