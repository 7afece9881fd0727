// The framework's exception type: invalid arguments and broken invariants.
// Its message is what a calling script sees, so it is kept exact.
#pragma once

#include <stdexcept>
#include <string>

namespace framework {

class FrameworkException : public std::runtime_error {
 public:
  explicit FrameworkException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace framework
