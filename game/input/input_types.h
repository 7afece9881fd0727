// Small input types offered to the scripts.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Brackenly::Input {

class InputDevice {
 public:
  enum class InputDeviceType : std::uint8_t { Mobilephone = 1, PC = 2 };
};

// An event with one 32-bit integer argument.
class IntEvent {
 public:
  using Listener = std::function<void(std::int32_t)>;
  void AddListener(Listener listener) { m_Listeners.push_back(std::move(listener)); }
  void RemoveAllListeners() { m_Listeners.clear(); }
  void Invoke(std::int32_t value) {
    for (std::size_t i = 0; i < m_Listeners.size(); ++i) {
      Listener listener = m_Listeners[i];  // a listener may add others
      listener(value);
    }
  }

 private:
  std::vector<Listener> m_Listeners;
};

}  // namespace Brackenly::Input
