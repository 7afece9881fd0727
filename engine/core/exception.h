// The engine's exception type: bad arguments, broken invariants and bad data
// (templates). Layers above the engine catch it or let it reach the caller.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class EngineException : public std::runtime_error {
 public:
  explicit EngineException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace engine
