// Throughput of the scripts' TCP channels: the header decoder alone, the
// stream splitter, sockets to the queue on the I/O thread, and the queue to
// a Lua callback one packet per frame through the whole host, each against
// a baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/brk-echo-server/echo_server.h"
#include "engine/scene/world.h"
#include "engine/template/memory_asset_source.h"
#include "engine/template/template_asset.h"
#include "framework/components/network_component.h"
#include "framework/core/app_environment.h"
#include "framework/registry/component_registry.h"
#include "game/entry/game_entry.h"
#include "game/host/game_types.h"
#include "game/luahost/lua_component.h"
#include "game/network/dispatch_packet_queue.h"
#include "game/network/frame_format.h"
#include "game/network/frame_reader.h"
#include "lua/binding/lua_env.h"

namespace {

using namespace Brackenly;
using namespace Brackenly::Network;

// Measures each stage a received packet passes through, with separate baselines for the raw copy,
// the empty host frame and the bare Lua call. The decoder and splitter benchmarks work on bytes
// built in memory, with Frame joining a header to its body and counting the body alone in
// PacketLength. The host benchmarks each build a Host, which boots the game world, starts an echo
// server and connects a channel before timing begins. One message then brings back a burst, which
// the I/O thread queues and later world steps deliver to Lua. FillQueue must therefore find the
// queue empty, or leftovers count towards the next burst.
std::string Frame(std::int16_t id, const std::string& body) {
  FrameHeader header;
  header.PacketLength = static_cast<std::int32_t>(body.size());
  header.Id = id;
  std::array<std::uint8_t, kFrameHeaderLength> bytes{};
  WriteFrameHeader(header, bytes);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()) + body;
}

// Headers decoded from a buffer of 1024 frame headers.
void BM_ReadFrameHeader(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(1024 * kFrameHeaderLength);
  // Lengths run from 0 to 7161 and ids from 1 to 1024, so each header holds different values.
  for (std::size_t i = 0; i < 1024; ++i) {
    FrameHeader h;
    h.PacketLength = static_cast<std::int32_t>(i * 7);
    h.Id = static_cast<std::int16_t>(i + 1);
    WriteFrameHeader(h, std::span<std::uint8_t, kFrameHeaderLength>(buffer.data() + i * kFrameHeaderLength, kFrameHeaderLength));
  }
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < 1024; ++i) {
      const FrameHeader h = ReadFrameHeader(
          std::span<const std::uint8_t, kFrameHeaderLength>(buffer.data() + i * kFrameHeaderLength, kFrameHeaderLength));
      // Adding both fields makes the result depend on each decoded header, so the compiler cannot
      // drop the decoding.
      sum += h.PacketLength + h.Id;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_ReadFrameHeader);

// Baseline: the same 1024 x 10 bytes copied with memcpy.
void BM_CopyHeaderBytesBaseline(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(1024 * kFrameHeaderLength, 1);
  std::array<std::uint8_t, kFrameHeaderLength> out{};
  for (auto _ : state) {
    for (std::size_t i = 0; i < 1024; ++i) {
      std::memcpy(out.data(), buffer.data() + i * kFrameHeaderLength, kFrameHeaderLength);
      // Marking the buffer as used after each copy stops the compiler from keeping only the last
      // of the 1024.
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_CopyHeaderBytesBaseline);

// 1000 frames of 64-byte bodies fed in 4 KiB reads.
void BM_FrameReaderSplitsStream(benchmark::State& state) {
  std::string stream;
  // Each frame is 10 header bytes plus 64 body bytes, so the stream is 74000 bytes long and takes
  // 19 reads.
  for (int i = 0; i < 1000; ++i) stream += Frame(static_cast<std::int16_t>(i % 30000 + 1), std::string(64, 'b'));
  for (auto _ : state) {
    FrameReader reader(1 << 20);
    std::size_t frames = 0;
    for (std::size_t at = 0; at < stream.size(); at += 4096) {
      // A read boundary can fall anywhere in a frame: the first 4096 bytes hold 55 whole frames
      // and 26 bytes of the next, which can complete only after a later Feed. The inner loop takes
      // out all finished frames before more bytes go in. The last substr is cut to the 272 bytes
      // that remain.
      reader.Feed(std::string_view(stream).substr(at, 4096));
      while (auto frame = reader.Next()) frames += frame->Body.size() > 0 ? 1 : 0;
    }
    benchmark::DoNotOptimize(frames);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameReaderSplitsStream);

// A booted host with the network helper and a server, made once.
class Host {
 public:
  // Must equal the repeat count in the server script below. With a larger value FillQueue would
  // wait for packets that the server does not send.
  static constexpr int kBurst = 1000;

  Host() {
    // The process id keeps two runs at the same time out of each other's files.
    m_Root = std::filesystem::temp_directory_path() / ("brk-network-bench-" + std::to_string(::getpid()));
    // An ofstream does not create missing directories, so they must exist before Write is called.
    std::filesystem::create_directories(m_Root / "assets/Assets/GameMain/Lua/Base");
    std::filesystem::create_directories(m_Root / "assets/Assets/GameMain/Templates/Component");
    Write("assets/Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes",
          "received = 0\nfunction OnPacket(id, body) received = received + 1 end\n");
    Write("assets/Assets/GameMain/Templates/Component/LuaComponent.template", R"({
      "name": "LuaComponent", "components": [ { "type": "LuaComponent" } ],
      "children": [ { "name": "LuaNetworkHelper", "components": [ { "type": "LuaNetworkHelper" } ] } ] })");
    // The paths are set before the world is built, so that the boot finds the files just written.
    auto& environment = framework::AppEnvironment::Current();
    environment.AssetRoot = m_Root / "assets";
    environment.PersistentDataPath = m_Root / "persistent";
    // Google Benchmark may call a benchmark function several times to settle its iteration count,
    // and each call builds a new Host. The process-wide registries are cleared so that a boot does
    // not meet the components of an earlier one.
    framework::ComponentRegistry::ResetForTests();
    GameEntry::ResetForTests();
    m_World = std::make_unique<engine::World>();
    // The scene text names its component types, so they are registered before it is parsed.
    RegisterGameTypes(m_World->Types());
    engine::MemoryAssetSource assets(m_World->TypesPtr());
    auto boot = engine::TemplateAsset::Parse("Boot.scene", R"({ "name": "Root",
      "components": [ { "type": "GameEntry" }, { "type": "BaseComponent", "editorResourceMode": true },
                      { "type": "EventComponent" }, { "type": "ResourceComponent" }, { "type": "NetworkComponent" } ],
      "children": [ { "name": "Customs" } ] })", m_World->TypesPtr(), &assets);
    engine::LoadScene(*boot, *m_World);
    m_World->Step(0.016);
    GameEntry::InitCustomsLuaComponents();
    m_World->Step(0.016);
    // Start-up comes before the Lua chunk below, which passes OnPacket, a global defined by the
    // LuaLaunch script.
    GameEntry::LuaMgr()->StartUpLuaFramework();
    m_Net = GameEntry::LuaMgr()->GetLuaNetworkHelper();
    // A packet with id 20 is echoed 1000 times, so a single send from the client yields a whole
    // burst.
    m_Server = std::make_unique<brkecho::EchoServer>(brkecho::ServerScript::Parse(
        R"({ "replies": [ { "on": 20, "echo": true, "repeat": 1000 } ] })", "bench"));
    m_Server->Start();
    // The server has already started, so its port can be pasted in as the last argument of
    // Connect. The loop after the chunk steps frames until the channel reports itself connected,
    // so that no benchmark starts without a link.
    Lua(R"(
      net = Brackenly.GameEntry.LuaMgr.GetLuaNetworkHelper
      net:LuaSetInit(OnPacket, nil)
      net:CreateNetworkChannel("bench")
      net:SettingNetworkChannel("bench", 0, true)
      net:Connect("bench", "127.0.0.1", )" + std::to_string(m_Server->Port()) + ")");
    while (!GameEntry::Network()->GetNetworkChannel("bench")->Connected()) Step();
  }
  // The world goes first, while the server and the registries still exist, and the files go last.
  ~Host() {
    m_World.reset();
    m_Server.reset();
    GameEntry::ResetForTests();
    framework::ComponentRegistry::ResetForTests();
    // The overload taking an error code is used because an exception leaving a destructor would
    // end the process.
    std::error_code ignored;
    std::filesystem::remove_all(m_Root, ignored);
  }

  void Lua(const std::string& code) { GameEntry::LuaMgr()->GetLuaEnv()->DoString(code, "bench"); }
  void Step() { m_World->Step(0.016); }
  // Asks for a burst of kBurst 64-byte packets and waits until all are queued.
  void FillQueue() {
    // The id must match the "on" value in the server script.
    Lua("net:SendMessage('bench', 20, string.rep('p', 64))");
    // The wait that follows yields without stepping, because a step would hand queued packets to
    // Lua and lower the count being waited for. The I/O thread fills the queue meanwhile.
    Step();  // sends it
    while (m_Net->DispatchPacketCount() < kBurst) std::this_thread::yield();
  }
  LuaNetworkHelper* Net() const { return m_Net; }

 private:
  void Write(const std::string& rel, const std::string& text) { std::ofstream(m_Root / rel) << text; }

  std::filesystem::path m_Root;
  std::unique_ptr<engine::World> m_World;
  std::unique_ptr<brkecho::EchoServer> m_Server;
  LuaNetworkHelper* m_Net = nullptr;
};

// Server write to the helper's queue: socket reads, header and body decode,
// pooled packets, the locked queue (I/O thread), per packet.
void BM_SocketToQueue(benchmark::State& state) {
  Host host;
  for (auto _ : state) {
    host.FillQueue();
    // Emptying the queue is left out of the time but must finish here, since FillQueue expects to
    // start from zero.
    state.PauseTiming();
    while (host.Net()->DispatchPacketCount() > 0) host.Step();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * Host::kBurst);
}
// Much of the work happens on the server and I/O threads, so wall time is used instead of the CPU
// time of this thread.
BENCHMARK(BM_SocketToQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

// Queue to the script: one whole frame of the host per packet delivered.
void BM_QueueToLuaOnePacketPerFrame(benchmark::State& state) {
  Host host;
  for (auto _ : state) {
    state.PauseTiming();
    host.FillQueue();
    state.ResumeTiming();
    // With one packet delivered per frame, 1000 steps use up the burst and leave the queue empty
    // for the next round.
    for (int i = 0; i < Host::kBurst; ++i) host.Step();
  }
  state.SetItemsProcessed(state.iterations() * Host::kBurst);
}
BENCHMARK(BM_QueueToLuaOnePacketPerFrame)->Unit(benchmark::kMillisecond);

// Baseline: the same host frames with nothing queued.
void BM_EmptyFramesBaseline(benchmark::State& state) {
  // The connection stays open, so the difference in time per item from the queue benchmark is the
  // cost of delivering a packet.
  Host host;
  for (auto _ : state) {
    for (int i = 0; i < Host::kBurst; ++i) host.Step();
  }
  state.SetItemsProcessed(state.iterations() * Host::kBurst);
}
BENCHMARK(BM_EmptyFramesBaseline)->Unit(benchmark::kMillisecond);

// Baseline: the plain Lua C API call of a function with an int and a 64-byte string.
void BM_PlainLuaCallBaseline(benchmark::State& state) {
  lua::LuaEnv env;
  lua_State* L = env.State();
  luaL_dostring(L, "received = 0\nfunction OnPacket(id, body) received = received + 1 end");
  const std::string body(64, 'p');
  for (auto _ : state) {
    for (int i = 0; i < Host::kBurst; ++i) {
      // The global is looked up on each call, so the baseline includes that cost.
      lua_getglobal(L, "OnPacket");
      lua_pushinteger(L, 20);
      lua_pushlstring(L, body.data(), body.size());
      // A successful call pops the function and both arguments and leaves no result, so the Lua
      // stack does not grow over the run.
      lua_pcall(L, 2, 0, 0);
    }
  }
  state.SetItemsProcessed(state.iterations() * Host::kBurst);
}
BENCHMARK(BM_PlainLuaCallBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
