/*
 * Maps ids to row positions by linear probing over a power-of-two slot array. Insert grows the
 * array before it probes, and Find walks the same path from the home slot, so both loops rely on
 * an empty slot being there to stop them.
 */
#include "framework/datatable/flat_id_index.h"

#include <algorithm>
#include <bit>

namespace framework {

void FlatIdIndex::Reserve(std::size_t count) {
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, count * 2));
  if (wanted > m_Slots.size()) Rehash(wanted);
}

void FlatIdIndex::Rehash(std::size_t capacity) {
  std::vector<Slot> old;
  old.swap(m_Slots);
  m_Slots.assign(capacity, Slot{});
  // The hash keeps its top bits as the slot number: 16 slots give a shift of 28, so results run
  // from 0 to 15.
  m_Shift = 32 - std::countr_zero(capacity);
  const std::size_t mask = capacity - 1;
  for (const Slot& slot : old) {
    if (slot.Position == kEmpty) continue;
    std::size_t i = Home(slot.Id);
    while (m_Slots[i].Position != kEmpty) i = (i + 1) & mask;
    m_Slots[i] = slot;
  }
}

bool FlatIdIndex::Insert(std::int32_t id, std::uint32_t position) {
  // Eight ids fit in 16 slots; the ninth doubles them to 32.
  if ((m_Count + 1) * 2 > m_Slots.size()) Rehash(std::max<std::size_t>(16, m_Slots.size() * 2));
  const std::size_t mask = m_Slots.size() - 1;
  std::size_t i = Home(id);
  while (m_Slots[i].Position != kEmpty) {
    if (m_Slots[i].Id == id) return false;
    i = (i + 1) & mask;
  }
  m_Slots[i] = Slot{id, position};
  ++m_Count;
  return true;
}

std::optional<std::uint32_t> FlatIdIndex::Find(std::int32_t id) const {
  if (m_Slots.empty()) return std::nullopt;
  const std::size_t mask = m_Slots.size() - 1;
  for (std::size_t i = Home(id);; i = (i + 1) & mask) {
    const Slot& slot = m_Slots[i];
    if (slot.Position == kEmpty) return std::nullopt;
    if (slot.Id == id) return slot.Position;
  }
}

void FlatIdIndex::Clear() {
  m_Slots.clear();
  m_Count = 0;
  m_Shift = 32;
}

}  // namespace framework
