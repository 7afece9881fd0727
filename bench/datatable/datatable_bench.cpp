// Loading a 200 000-row binary DRGameRoleRandomEvent table, against
// libprotobuf parsing the same rows as length-delimited messages, once into
// heap messages and once into an Arena (what a bulk load would use). Prints
// rows per second of each and the table's ratio to both baselines.
#include <benchmark/benchmark.h>

#include <google/protobuf/arena.h>
#include <google/protobuf/io/coded_stream.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/core/binary_reader.h"
#include "framework/datatable/data_table.h"
#include "game/datatable/rows_role.h"
#include "game/datatable/table_codec.h"
#include "game_role_random_event.pb.h"

namespace {

using Brackenly::DRGameRoleRandomEvent;
using Brackenly::IntList;
using Brackenly::IntListList;

// Builds one set of pseudo-random rows in two encodings, times three ways of loading them and
// compares the speeds. The encodings sit in a fixture made once and shared read-only by the
// benchmarks. Each benchmark reports its rows as items processed; the library turns that into
// items_per_second, which RatioReporter collects by function name and divides at the end. Renaming
// a benchmark function therefore means changing the names in the reporter as well.
constexpr int kRows = 200000;

struct Fixture {
  std::string Binary;    // our table asset
  std::string Protobuf;  // the same rows, each a varint length and a message
};

// The static is filled on the first call and later calls return the same object. Each pass of the
// row loop sets one table row and copies its values into one message, so both encodings hold the
// same data in the same order.
const Fixture& Data() {
  static const Fixture fixture = [] {
    // The fixed seed repeats the same rows from run to run with one standard library; the
    // distribution's algorithm may differ between libraries.
    std::mt19937 rng(42);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto list = [&](int n, int lo, int hi) {
      std::vector<std::int32_t> v(static_cast<std::size_t>(n));
      for (auto& x : v) x = pick(lo, hi);
      return v;
    };
    // Makes n inner lists of one to three values each, with values from 0 to 5000.
    auto lists = [&](int n) {
      std::vector<IntList> v;
      for (int i = 0; i < n; ++i) v.emplace_back(list(pick(1, 3), 0, 5000));
      return v;
    };
    framework::DataTable table(DRGameRoleRandomEvent::StaticSchema().RowType, std::nullopt);
    Fixture f;
    std::string message;
    for (int i = 0; i < kRows; ++i) {
      auto row = std::make_shared<DRGameRoleRandomEvent>();
      // Ids run from 100000 to 299999, so none repeats.
      Brackenly::SchemaAccess::SetId(*row, 100000 + i);
      row->ActiveTriggering = pick(0, 1) == 1;
      row->EventType = pick(1, 12);
      row->TitleId = pick(10000, 99999);
      row->ContentId = pick(10000, 99999);
      // Left unset in about half the rows, so loading also meets missing lists; ParticipantKinship
      // below is unset in about a third.
      if (pick(0, 1)) row->ContentFormat = lists(pick(1, 3));
      row->MinimumAge = pick(0, 40);
      row->MaxAge = row->MinimumAge + pick(1, 60);
      if (pick(0, 2)) row->ParticipantKinship = lists(pick(1, 2));
      // Gives text such as "age>=18&money>500" in about two rows of three and an empty string in
      // the rest.
      row->AdditionalCondition = pick(0, 2) ? "age>=" + std::to_string(row->MinimumAge) + "&money>" + std::to_string(pick(0, 9999)) : "";
      // The option count sets the length of all three option lists: with 3 options, OptionId has 3
      // values and the other two have 3 inner lists each.
      int options = pick(1, 4);
      row->OptionNum = static_cast<std::uint8_t>(options);
      row->OptionId = list(options, 1, 99999);
      row->OptionRandomId = lists(options);
      row->OptionProbability = lists(options);
      table.AddDataRow(row);

      brkbench::GameRoleRandomEvent m;
      auto fill = [](brkbench::IntListList* out, const IntListList& in) {
        for (const auto& inner : *in) {
          // The inner message is added before the null test, so a null inner list becomes an empty
          // one and the later lists keep their positions.
          auto* l = out->add_lists();
          if (inner) l->mutable_values()->Add(inner->begin(), inner->end());
        }
      };
      m.set_id(row->Id());
      m.set_active_triggering(row->ActiveTriggering);
      m.set_event_type(row->EventType);
      m.set_title_id(row->TitleId);
      m.set_content_id(row->ContentId);
      // The test avoids calling the mutable accessor for an unset list, since that call alone
      // would mark the field as present.
      if (row->ContentFormat) fill(m.mutable_content_format(), row->ContentFormat);
      m.set_minimum_age(row->MinimumAge);
      m.set_max_age(row->MaxAge);
      if (row->ParticipantKinship) fill(m.mutable_participant_kinship(), row->ParticipantKinship);
      m.set_additional_condition(row->AdditionalCondition);
      m.set_option_num(row->OptionNum);
      m.mutable_option_id()->mutable_values()->Add(row->OptionId->begin(), row->OptionId->end());
      fill(m.mutable_option_random_id(), row->OptionRandomId);
      fill(m.mutable_option_probability(), row->OptionProbability);
      // Replaces the string's former content, so one string serves all the rows.
      m.SerializeToString(&message);
      framework::BinaryWriter prefix;
      // For non-negative numbers this is the same encoding as a protobuf varint, which lets
      // ReadVarint32 read it back: 300 becomes the bytes AC 02.
      prefix.Write7BitEncodedInt(static_cast<std::int32_t>(message.size()));
      f.Protobuf += prefix.Buffer();
      f.Protobuf += message;
    }
    f.Binary = Brackenly::WriteBinaryTable(table);
    return f;
  }();
  return fixture;
}

void BM_LoadBinaryTable(benchmark::State& state) {
  const std::string& bytes = Data().Binary;
  for (auto _ : state) {
    // Constructed inside the timed loop, so freeing the rows is part of the measured cost, as it
    // is for the two protobuf benchmarks.
    framework::DataTable table(DRGameRoleRandomEvent::StaticSchema().RowType, std::nullopt);
    auto result = table.ParseData("GameRoleRandomEvent_Story1.bytes", bytes);
    // Guards the figure: a load that fails or loses rows must not be shown as a fast one.
    if (!result.Ok || table.Count() != kRows) state.SkipWithError("table load failed");
    benchmark::DoNotOptimize(table);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["asset_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void BM_ParseProtobuf(benchmark::State& state) {
  const std::string& bytes = Data().Protobuf;
  for (auto _ : state) {
    std::vector<std::unique_ptr<brkbench::GameRoleRandomEvent>> rows;
    // Reserving up front keeps regrowth of the pointer array out of the comparison.
    rows.reserve(kRows);
    google::protobuf::io::CodedInputStream in(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              static_cast<int>(bytes.size()));
    std::uint32_t length;
    // Returns false at the end of the input, which is how the loop normally ends.
    while (in.ReadVarint32(&length)) {
      // ParseFromCodedStream reads until a limit or the end of the stream, so without this it
      // would run on into the next row. The returned former limit must be restored before the next
      // length can be read.
      auto limit = in.PushLimit(static_cast<int>(length));
      auto row = std::make_unique<brkbench::GameRoleRandomEvent>();
      // The second test checks that parsing stopped at the limit and not at a stray end tag inside
      // the message.
      if (!row->ParseFromCodedStream(&in) || !in.ConsumedEntireMessage()) {
        state.SkipWithError("protobuf parse failed");
        break;
      }
      in.PopLimit(limit);
      rows.push_back(std::move(row));
    }
    if (rows.size() != kRows) state.SkipWithError("protobuf row count");
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["asset_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

// The same messages made in an Arena: one block per many rows, freed at
// once with the arena.
void BM_ParseProtobufArena(benchmark::State& state) {
  const std::string& bytes = Data().Protobuf;
  for (auto _ : state) {
    // A new arena per iteration puts both its growth and its release in the measured time. It is
    // declared before the pointers and so outlives them.
    google::protobuf::Arena arena;
    std::vector<brkbench::GameRoleRandomEvent*> rows;
    rows.reserve(kRows);
    google::protobuf::io::CodedInputStream in(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              static_cast<int>(bytes.size()));
    std::uint32_t length;
    while (in.ReadVarint32(&length)) {
      auto limit = in.PushLimit(static_cast<int>(length));
      // The arena owns the message; it must not be deleted singly.
      auto* row = google::protobuf::Arena::CreateMessage<brkbench::GameRoleRandomEvent>(&arena);
      if (!row->ParseFromCodedStream(&in) || !in.ConsumedEntireMessage()) {
        state.SkipWithError("protobuf parse failed");
        break;
      }
      in.PopLimit(limit);
      rows.push_back(row);
    }
    if (rows.size() != kRows) state.SkipWithError("protobuf row count");
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["asset_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

BENCHMARK(BM_LoadBinaryTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseProtobuf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseProtobufArena)->Unit(benchmark::kMillisecond);

// Console output plus the rows-per-second ratio of the two benchmarks.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Single runs are kept as a list per benchmark, in order, so Finalize can pair them. From the
  // aggregates only the median is stored. Runs without a rate are passed over.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto it = run.counters.find("items_per_second");
      if (it == run.counters.end()) continue;
      if (run.run_type == Run::RT_Iteration) {
        m_Rates[run.run_name.function_name].push_back(it->second.value);
      } else if (run.aggregate_name == "median") {
        m_Medians[run.run_name.function_name] = it->second.value;
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // Looking up a benchmark that was filtered out adds an empty entry, which leads to n == 0 and
    // a zero median, so no ratio is printed for it. Such insertions do not invalidate references
    // into a std::map.
    const auto& ours = m_Rates["BM_LoadBinaryTable"];
    for (const char* base : {"BM_ParseProtobuf", "BM_ParseProtobufArena"}) {
      const auto& theirs = m_Rates[base];
      // Pairs as many repetitions as both sides have: 5 against 3 compares the first 3.
      const std::size_t n = std::min(ours.size(), theirs.size());
      if (n == 0) {
        // Aggregates only (--benchmark_report_aggregates_only): medians.
        const double a = m_Medians["BM_LoadBinaryTable"], b = m_Medians[base];
        if (a > 0 && b > 0) std::printf("rows/s: binary table %.0f, %s %.0f, ratio %.2fx (medians)\n", a, base, b, a / b);
        continue;
      }
      // Repetition by repetition, so a drift of the machine's speed cancels.
      std::vector<double> ratios;
      // Above 1 the table is faster: 600000 rows/s against 200000 gives 3.00x.
      for (std::size_t i = 0; i < n; ++i) ratios.push_back(ours[i] / theirs[i]);
      std::sort(ratios.begin(), ratios.end());
      std::printf("rows/s: binary table %.0f, %s %.0f, ratio %.2fx (%.2f-%.2f, %zu runs)\n", Median(ours), base,
                  Median(theirs), ratios[ratios.size() / 2], ratios.front(), ratios.back(), n);
    }
  }

 private:
  // Takes a copy because it sorts. The list must not be empty; with an even count the upper middle
  // value is returned, so 4 values give the third smallest.
  static double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
  std::map<std::string, std::vector<double>> m_Rates;
  std::map<std::string, double> m_Medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Data();  // build the fixture outside the timed runs
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
