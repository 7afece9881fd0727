// Fuzzes the key/value record reader: arbitrary bytes, arbitrary ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/log.h"
#include "game/localization/csv_localization_helper.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::SetLogLevel(engine::LogLevel::Error);  // every bad input logs a warning
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes pick a range inside (or just outside) the rest.
  int start = data[0] % 8 - 1;
  int cut = data[1] % 8;
  std::span<const std::uint8_t> bytes(data + 2, size - 2);
  int length = static_cast<int>(bytes.size()) - start - cut + 4;

  framework::LocalizationManager manager;
  Brackenly::CSVLocalizationHelper reader;
  bool whole = reader.ParseData(manager, bytes, 0, static_cast<int>(bytes.size()), {});
  // Every record takes at least three bytes (length, key, value length).
  if (manager.Count() * 3 > bytes.size()) std::abort();
  if (whole && bytes.empty() != (manager.Count() == 0)) std::abort();

  framework::LocalizationManager other;
  reader.ParseData(other, bytes, start, length, {});
  reader.ParseDataRow(other, bytes, start, length);
  return 0;
}
