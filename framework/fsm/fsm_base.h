// What every state machine offers without knowing its owner type: name,
// running state, the current state's name and time, and named data slots.
#pragma once

#include <any>
#include <string>
#include <unordered_map>

namespace framework {

class FsmBase {
 public:
  explicit FsmBase(std::string name) : m_Name(std::move(name)) {}
  virtual ~FsmBase() = default;
  FsmBase(const FsmBase&) = delete;
  FsmBase& operator=(const FsmBase&) = delete;

  const std::string& Name() const { return m_Name; }
  // True between Start and Shutdown.
  virtual bool IsRunning() const = 0;
  // True once Shutdown has run; a destroyed machine does nothing.
  bool IsDestroyed() const { return m_Destroyed; }
  // Type name of the current state, empty when not running.
  virtual std::string CurrentStateName() const = 0;
  // Seconds (scaled) spent in the current state.
  float CurrentStateTime() const { return m_CurrentStateTime; }
  virtual int StateCount() const = 0;

  // Gives the current state its update beat.
  virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;
  // Leaves the current state (isShutdown = true) and destroys every state.
  virtual void Shutdown() = 0;

  // Named data slots shared by the states. Values are copied in; GetData
  // returns null when the slot is missing or holds another type.
  void SetData(const std::string& name, std::any value);
  template <class T>
  T* GetData(const std::string& name) {
    auto it = m_Data.find(name);
    return it == m_Data.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  bool HasData(const std::string& name) const { return m_Data.count(name) != 0; }
  // False when there was no such slot.
  bool RemoveData(const std::string& name) { return m_Data.erase(name) != 0; }

 protected:
  void ClearData() { m_Data.clear(); }

  std::string m_Name;
  float m_CurrentStateTime = 0.0F;
  bool m_Destroyed = false;

 private:
  std::unordered_map<std::string, std::any> m_Data;
};

}  // namespace framework
