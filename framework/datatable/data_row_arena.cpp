#include "framework/datatable/data_row_arena.h"

#include <algorithm>
#include <new>

namespace framework {
namespace {

// Blocks double up to this many rows; later ones stay this size.
constexpr std::size_t kMaxBlockRows = 32768;

}  // namespace

DataRowArena::~DataRowArena() {
  for (Block& block : m_Blocks) {
    for (std::size_t i = 0; i < block.Used; ++i) m_Type->Destroy(At(block, i));
    ::operator delete(block.Storage, std::align_val_t(m_Type->Align));
  }
}

DataRowBase* DataRowArena::Emplace() {
  if (m_Blocks.empty() || m_Blocks.back().Used == m_Blocks.back().Capacity) {
    const std::size_t capacity = m_NextCapacity;
    m_Blocks.reserve(m_Blocks.size() + 1);
    auto* storage = static_cast<std::byte*>(::operator new(capacity * m_Type->Size, std::align_val_t(m_Type->Align)));
    m_Blocks.push_back(Block{storage, capacity, 0});
    m_NextCapacity = std::min(kMaxBlockRows, capacity * 2);
  }
  Block& block = m_Blocks.back();
  DataRowBase* row = m_Type->Construct(At(block, block.Used));
  ++block.Used;
  ++m_Count;
  return row;
}

void DataRowArena::DropLast() {
  for (auto it = m_Blocks.rbegin(); it != m_Blocks.rend(); ++it) {
    if (it->Used == 0) continue;
    --it->Used;
    --m_Count;
    m_Type->Destroy(At(*it, it->Used));
    return;
  }
}

void DataRowArena::ReserveMore(std::size_t rows) {
  const std::size_t free = m_Blocks.empty() ? 0 : m_Blocks.back().Capacity - m_Blocks.back().Used;
  // Blocks stay small enough for the allocator to reuse them (no fresh
  // pages to fault in on every load).
  if (rows > free) m_NextCapacity = std::max(m_NextCapacity, std::min(rows - free, kMaxBlockRows));
}

}  // namespace framework
