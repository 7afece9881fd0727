// The id index of a data table: open addressing in one flat array (no node
// per id), id -> row position, sized for at most half full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace framework {

class FlatIdIndex {
 public:
  std::size_t Count() const { return m_Count; }
  // Room for `count` ids without growing again.
  void Reserve(std::size_t count);
  // False (and nothing changed) when the id is there already.
  bool Insert(std::int32_t id, std::uint32_t position);
  std::optional<std::uint32_t> Find(std::int32_t id) const;
  void Clear();
  void swap(FlatIdIndex& other) noexcept {
    m_Slots.swap(other.m_Slots);
    std::swap(m_Count, other.m_Count);
    std::swap(m_Shift, other.m_Shift);
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  struct Slot {
    std::int32_t Id = 0;
    std::uint32_t Position = kEmpty;
  };
  // Ids of a table are mostly consecutive: a multiplicative hash spreads them.
  std::size_t Home(std::int32_t id) const {
    return static_cast<std::size_t>((static_cast<std::uint32_t>(id) * 0x9E3779B1u) >> m_Shift);
  }
  void Rehash(std::size_t capacity);

  std::vector<Slot> m_Slots;  // a power of two in size, or empty
  std::size_t m_Count = 0;
  int m_Shift = 32;
};

}  // namespace framework
