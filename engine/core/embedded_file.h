// A file compiled into the program (built-in boot scene and data).
#pragma once

#include <span>
#include <string_view>

namespace engine {

struct EmbeddedFile {
  std::string_view name;   // base file name
  std::string_view bytes;  // contents
};

}  // namespace engine
