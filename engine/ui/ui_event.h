// Widget callbacks: an ordered list of std::function listeners.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

// Listeners run in the order added. Invoke works on a copy of the list, so
// a listener may add or remove listeners (the change applies next time).
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Adds a listener; returns an id for RemoveListener. Empty functions are ignored (id 0).
  int AddListener(Listener listener) {
    if (!listener) return 0;
    m_Listeners.emplace_back(++m_NextId, std::move(listener));
    return m_NextId;
  }
  void RemoveListener(int id) {
    std::erase_if(m_Listeners, [id](const auto& entry) { return entry.first == id; });
  }
  void RemoveAllListeners() { m_Listeners.clear(); }
  int ListenerCount() const { return static_cast<int>(m_Listeners.size()); }

  void Invoke(Args... args) const {
    auto listeners = m_Listeners;
    for (const auto& entry : listeners) entry.second(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> m_Listeners;
  int m_NextId = 0;
};

}  // namespace engine
