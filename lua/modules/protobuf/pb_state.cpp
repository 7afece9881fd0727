// Loading schemas into a descriptor pool.
#include "lua/modules/protobuf/pb_state.h"

#include <functional>

namespace lua::pb {
namespace {

namespace gp = google::protobuf;

class Collector : public gp::DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string& filename, const std::string& element, const gp::Message*, ErrorLocation,
                const std::string& message) override {
    if (text.empty()) text = filename + ": " + element + ": " + message;
  }
  std::string text;
};

bool ReadVarint(const unsigned char*& p, const unsigned char* end, uint64_t& out) {
  out = 0;
  for (int shift = 0; shift < 64 && p < end; shift += 7) {
    const unsigned char b = *p++;
    out |= static_cast<uint64_t>(b & 0x7f) << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

void ForEachType(const gp::Descriptor* d, const std::function<void(const std::string&)>& fn) {
  fn(d->full_name());
  for (int i = 0; i < d->nested_type_count(); ++i) ForEachType(d->nested_type(i), fn);
  for (int i = 0; i < d->enum_type_count(); ++i) fn(d->enum_type(i)->full_name());
}

}  // namespace

State::State() : m_Pool(std::make_unique<gp::DescriptorPool>()) {}

bool State::Load(std::string_view data, size_t& failOffset, std::string& error) {
  const auto* begin = reinterpret_cast<const unsigned char*>(data.data());
  const auto* end = begin + data.size();
  const auto* p = begin;
  std::map<std::string, gp::FileDescriptorProto> merged = m_Files;
  std::map<std::string, size_t> offsets;
  while (p < end) {
    const size_t entry = static_cast<size_t>(p - begin);
    uint64_t tag = 0;
    uint64_t len = 0;
    failOffset = entry;
    if (!ReadVarint(p, end, tag)) {
      error = "truncated tag";
      return false;
    }
    const unsigned wire = static_cast<unsigned>(tag & 7);
    if (wire == 2) {
      if (!ReadVarint(p, end, len) || len > static_cast<uint64_t>(end - p)) {
        error = "truncated length-delimited field";
        return false;
      }
      if ((tag >> 3) == 1) {
        gp::FileDescriptorProto file;
        if (!file.ParseFromArray(p, static_cast<int>(len))) {
          error = "invalid FileDescriptorProto";
          return false;
        }
        offsets[file.name()] = entry;
        merged[file.name()] = std::move(file);
      }
      p += len;
    } else if (wire == 0) {
      if (!ReadVarint(p, end, len)) {
        error = "truncated varint";
        return false;
      }
    } else if (wire == 1 || wire == 5) {
      const size_t n = wire == 1 ? 8 : 4;
      if (static_cast<size_t>(end - p) < n) {
        error = "truncated fixed-size field";
        return false;
      }
      p += n;
    } else {
      error = "unexpected wire type " + std::to_string(wire);
      return false;
    }
  }

  // Build a fresh pool from every file, imports first, so a reloaded file
  // replaces its old version.
  auto pool = std::make_unique<gp::DescriptorPool>();
  std::set<std::string> done;
  std::set<std::string> visiting;
  std::string failedFile;
  std::function<bool(const std::string&)> build = [&](const std::string& name) -> bool {
    if (done.count(name)) return true;
    auto it = merged.find(name);
    if (it == merged.end()) {
      error = "missing import '" + name + "'";
      return false;
    }
    if (!visiting.insert(name).second) {
      error = "import cycle through '" + name + "'";
      failedFile = name;
      return false;
    }
    for (const std::string& dep : it->second.dependency()) {
      if (!build(dep)) {
        if (failedFile.empty()) failedFile = name;
        return false;
      }
    }
    Collector collector;
    if (!pool->BuildFileCollectingErrors(it->second, &collector)) {
      error = collector.text;
      failedFile = name;
      return false;
    }
    done.insert(name);
    return true;
  };
  for (const auto& [name, file] : merged) {
    if (!build(name)) {
      auto off = offsets.find(failedFile);
      failOffset = off == offsets.end() ? 0 : off->second;
      return false;
    }
  }
  m_Files = std::move(merged);
  m_Pool = std::move(pool);
  for (const auto& [name, offset] : offsets) {
    const gp::FileDescriptor* file = m_Pool->FindFileByName(name);
    for (int i = 0; file && i < file->message_type_count(); ++i) {
      ForEachType(file->message_type(i), [this](const std::string& n) { m_Cleared.erase(n); });
    }
    for (int i = 0; file && i < file->enum_type_count(); ++i) m_Cleared.erase(file->enum_type(i)->full_name());
  }
  failOffset = data.size();
  return true;
}

void State::Clear() {
  m_Files.clear();
  m_Cleared.clear();
  m_Pool = std::make_unique<gp::DescriptorPool>();
}

void State::Clear(std::string_view name) { m_Cleared.insert(std::string(StripDot(name))); }

std::string_view StripDot(std::string_view name) {
  if (!name.empty() && name.front() == '.') name.remove_prefix(1);
  return name;
}

const gp::Descriptor* State::FindMessage(std::string_view name) const {
  const std::string full(StripDot(name));
  if (m_Cleared.count(full)) return nullptr;
  return m_Pool->FindMessageTypeByName(full);
}

const gp::EnumDescriptor* State::FindEnum(std::string_view name) const {
  const std::string full(StripDot(name));
  if (m_Cleared.count(full)) return nullptr;
  return m_Pool->FindEnumTypeByName(full);
}

}  // namespace lua::pb
