// A frame of 20 open Lua forms whose scripts set 50 labels and 50 images
// each through the UI helper's cached paths, against the same setter calls
// made from C++ on widgets it already holds; prints the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/ui_types.h"
#include "framework/pool/reference_pool.h"
#include "game/luahost/host_lua_registry.h"
#include "game/ui/lua/lua_ugui_helper.h"
#include "game/ui/lua/lua_ugui_helper_ref.h"
#include "lua/binding/binding.h"

namespace {

// Compares a frame of widget updates driven from Lua with the same updates made directly in C++.
// Both benchmarks build the same Forms scene and set the same texts and colours for a given frame
// number. The Lua one opens a helper per form, runs one untimed update to fill the caches, then
// calls UpdateForms once per iteration. RatioReporter collects both times as the runs finish and
// prints their ratio at the end.
constexpr int kForms = 20;
constexpr int kWidgets = 50;
// Must hold the same strings in the same order as the texts table in the script, or the two sides
// do different work.
const char* kTexts[] = {"Gold 100", "Gold 250", "Wood 7", "Stone 12"};

// The paths are joined once at load time, so string building stays out of the measured frame. The
// literal 50 must match kWidgets. Lua tables start at 1, hence the added 1: frame 1 with row 1
// picks texts[3], "Wood 7", which is kTexts[2] in C++. Since the index moves with the frame, each
// label gets a different text from the one before, and alpha changes too.
constexpr const char* kFormScripts = R"lua(
  local labelPaths, imagePaths = {}, {}
  for i = 1, 50 do
    labelPaths[i] = "Rows/Row" .. i .. "/Label"
    imagePaths[i] = "Rows/Row" .. i .. "/Icon"
  end
  local texts = { "Gold 100", "Gold 250", "Wood 7", "Stone 12" }
  forms = {}
  function OpenForm(helper) forms[#forms + 1] = helper end
  function UpdateForms(frame)
    local alpha = (frame % 10) / 10
    for f = 1, #forms do
      local helper = forms[f]
      for i = 1, 50 do
        helper:SettingChildObjectRichTextText(labelPaths[i], texts[(frame + i) % 4 + 1])
        helper:SettingChildObjectImageColor(imagePaths[i], 1, 0.5, 0.25, alpha)
      end
    end
  end
)lua";

// 20 forms of 50 rows, each row a label and an image.
struct Forms {
  Forms() {
    // The UI types are registered before any of their components are added.
    engine::RegisterUiTypes(world.Types());
    for (int f = 0; f < kForms; ++f) {
      engine::SceneObject* form = world.CreateObject("Form" + std::to_string(f), nullptr, engine::TransformKind::Rect);
      roots.push_back(form);
      engine::SceneObject* rows = world.CreateObject("Rows", form->GetTransform(), engine::TransformKind::Rect);
      // Rows count from 1 because the script looks them up as Row1 to Row50.
      for (int i = 1; i <= kWidgets; ++i) {
        engine::SceneObject* row =
            world.CreateObject("Row" + std::to_string(i), rows->GetTransform(), engine::TransformKind::Rect);
        labels.push_back(world.CreateObject("Label", row->GetTransform(), engine::TransformKind::Rect)
                             ->AddComponent<engine::RichTextLabel>());
        images.push_back(
            world.CreateObject("Icon", row->GetTransform(), engine::TransformKind::Rect)->AddComponent<engine::Image>());
      }
    }
  }
  // Owns the objects that the raw pointers below refer to, so those are valid only while this
  // struct lives.
  engine::World world;
  std::vector<engine::SceneObject*> roots;
  std::vector<engine::RichTextLabel*> labels;  // form-major, row order
  std::vector<engine::Image*> images;
};

void BM_LuaFormsFrame(benchmark::State& state) {
  Forms forms;
  lua::LuaEnv env;
  // The host classes are registered before the script receives its first helper.
  Brackenly::RegisterHostLuaClasses(env.State());
  env.DoString(kFormScripts, "=forms");
  std::vector<Brackenly::UI::LuaUGuiHelper*> helpers;
  lua::LuaFunction open = env.Global().GetFunction("OpenForm");
  for (int f = 0; f < kForms; ++f) {
    helpers.push_back(Brackenly::UI::LuaUGuiHelper::Create(forms.roots[f], 3000 + f, f + 1));
    open.Call(Brackenly::UI::LuaUGuiHelperRef(*helpers.back()));
  }
  lua::LuaFunction update = env.Global().GetFunction("UpdateForms");
  update.Call(0);  // fills the caches
  int frame = 1;
  // Frame 0 was used by the warm-up call, so the timed frames continue from 1.
  for (auto _ : state) update.Call(frame++);
  state.SetItemsProcessed(state.iterations() * kForms * kWidgets * 2);
  benchmark::DoNotOptimize(forms.labels[0]->GetText());
  // Released after the last update, because the forms table in Lua refers to the helpers until
  // then, and before the scene they were created on is destroyed.
  for (auto* helper : helpers) framework::ReferencePool::Release(helper);
}
BENCHMARK(BM_LuaFormsFrame)->Unit(benchmark::kMicrosecond);

// The same 2000 setter calls from C++, on widgets already at hand.
void BM_RawWidgetFrame(benchmark::State& state) {
  Forms forms;
  int frame = 1;
  for (auto _ : state) {
    const float alpha = static_cast<float>(frame % 10) / 10.0f;
    for (int f = 0; f < kForms; ++f) {
      for (int i = 1; i <= kWidgets; ++i) {
        // Turns form and row into a flat index: form 2, row 3 gives 2 * 50 + 2 = 102.
        const int k = f * kWidgets + (i - 1);
        forms.labels[k]->SetText(kTexts[(frame + i) % 4]);
        forms.images[k]->SetColor({1.0f, 0.5f, 0.25f, alpha});
      }
    }
    ++frame;
    // Makes the compiler treat the widget writes as observed, so they are not optimised away
    // between frames.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kForms * kWidgets * 2);
}
BENCHMARK(BM_RawWidgetFrame)->Unit(benchmark::kMicrosecond);

// Console output plus the frame-time ratio of the two benchmarks.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // The median when repetitions are aggregated, otherwise the single run.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      // The first plain run is stored and later ones are ignored, but a median overwrites it. With
      // three repetitions the map holds the first time until the aggregates arrive.
      if (median || (run.run_type == Run::RT_Iteration && !m_Frame.count(run.run_name.function_name))) {
        // The value is in the unit set at registration. Both benchmarks use microseconds, which
        // the printed text relies on.
        m_Frame[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // Looking up a missing name yields 0, so when a filter leaves out either benchmark no ratio is
    // printed. Times of 300 and 100 would print 3.0x.
    const double lua = m_Frame["BM_LuaFormsFrame"], raw = m_Frame["BM_RawWidgetFrame"];
    if (lua > 0 && raw > 0) {
      std::printf("frame of %d forms x %d labels + %d images: Lua helper %.1f us, raw C++ %.1f us, ratio %.1fx\n",
                  kForms, kWidgets, kWidgets, lua, raw, lua / raw);
    }
  }

 private:
  std::map<std::string, double> m_Frame;
};

}  // namespace

// Written out instead of using BENCHMARK_MAIN so that the custom reporter can be passed in.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
