// Fuzzes the frame decoder: the first byte picks how the rest is cut into
// reads. Cut any way, the stream must give the same frames (or break at the
// same header) as when it arrives in one piece, never allocate a body above
// the maximum, and every header must re-encode to its bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "framework/network/memory_stream.h"
#include "framework/pool/reference_pool.h"
#include "game/network/frame_reader.h"
#include "game/network/packet_header.h"
#include "game/network/packets.h"

namespace {

using namespace Brackenly::Network;

constexpr std::int32_t kMax = 1 << 16;

struct Outcome {
  std::vector<std::pair<FrameHeader, std::string>> frames;
  bool failed = false;
};

Outcome Decode(std::string_view stream, std::size_t chunk) {
  FrameReader reader(kMax);
  Outcome out;
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    reader.Feed(stream.substr(at, chunk));
    while (auto frame = reader.Next()) {
      if (frame->Body.size() > static_cast<std::size_t>(kMax)) std::abort();
      out.frames.emplace_back(frame->Header, std::move(frame->Body));
    }
  }
  out.failed = reader.Failed();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t chunk = 1 + data[0] % 17;
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

  const Outcome whole = Decode(stream, stream.size() + 1);
  const Outcome cut = Decode(stream, chunk);
  if (whole.failed != cut.failed || whole.frames.size() != cut.frames.size()) std::abort();
  for (std::size_t i = 0; i < whole.frames.size(); ++i)
    if (!(whole.frames[i].first == cut.frames[i].first) || whole.frames[i].second != cut.frames[i].second) std::abort();

  // Header records as the channel helper uses them, and a packet per valid frame.
  for (const auto& [header, body] : whole.frames) {
    SCPacketHeader record;
    std::array<std::uint8_t, kFrameHeaderLength> bytes{};
    WriteFrameHeader(header, bytes);
    if (record.Decode(bytes, 0) != kFrameHeaderLength || !(record.Fields() == header)) std::abort();
    std::array<std::uint8_t, kFrameHeaderLength> again{};
    if (record.Encode(again, 0) != kFrameHeaderLength || again != bytes) std::abort();
    if (record.IsValid() != (header.Id > 0 && header.PacketLength >= 0)) std::abort();
    if (!record.IsValid()) continue;
    framework::MemoryStream source;
    source.Write(body);
    auto* packet = framework::ReferencePool::Acquire<SCPacketBase>();
    packet->Initialize(record.Id(), source);
    if (packet->Data() != body || packet->PacketLength() != static_cast<std::int32_t>(body.size())) std::abort();
    framework::ReferencePool::Release(packet);
  }
  return 0;
}
