// Storage of a table's rows: rows made in place in a few growing blocks.
// The table and every row it hands out share the arena (the rows are
// aliases of it), so a row stays valid while anyone holds it, also after
// its table is gone.
#pragma once

#include <cstddef>
#include <vector>

#include "framework/datatable/data_row_base.h"

namespace framework {

class DataRowArena {
 public:
  // `type` has Construct and Destroy.
  explicit DataRowArena(const DataRowType& type) : m_Type(&type) {}
  ~DataRowArena();
  DataRowArena(const DataRowArena&) = delete;
  DataRowArena& operator=(const DataRowArena&) = delete;

  // An empty row in the next free place.
  DataRowBase* Emplace();
  // Destroys the row made last (one that failed to read or was refused).
  void DropLast();
  // The next block holds at least this many rows.
  void ReserveMore(std::size_t rows);
  std::size_t Count() const { return m_Count; }

 private:
  struct Block {
    std::byte* Storage;
    std::size_t Capacity;
    std::size_t Used;
  };
  std::byte* At(const Block& block, std::size_t i) const { return block.Storage + i * m_Type->Size; }

  const DataRowType* m_Type;
  std::vector<Block> m_Blocks;
  std::size_t m_NextCapacity = 64;
  std::size_t m_Count = 0;
};

}  // namespace framework
