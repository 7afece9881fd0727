// Base of every engine object that can be destroyed while other code (Lua
// above all) may still refer to it.
#pragma once

#include <memory>
#include <string>

namespace engine {

// Objects are owned through std::shared_ptr by whoever creates them (the scene
// for scene objects, the scene object for its components). Anything that must
// not keep an object alive holds a std::weak_ptr<Object> and asks IsAlive():
// an object is dead once destroyed, even if a shared_ptr still pins its memory.
class Object : public std::enable_shared_from_this<Object> {
 public:
  Object() = default;
  explicit Object(std::string name) : m_Name(std::move(name)) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& GetName() const { return m_Name; }
  void SetName(std::string name) { m_Name = std::move(name); }

  // False once the object has been destroyed (not merely marked for it).
  bool IsAlive() const { return !m_Destroyed; }

  // Type name for messages ("SceneObject", "Image", ...).
  virtual const char* TypeName() const { return "Object"; }

 protected:
  // Called exactly once by the owner when the object is torn down.
  void MarkDestroyed() { m_Destroyed = true; }

 private:
  std::string m_Name;
  bool m_Destroyed = false;
};

// True when a weak reference still names a live object.
template <class T>
bool IsValid(const std::weak_ptr<T>& ref) {
  auto locked = ref.lock();
  return locked && locked->IsAlive();
}

}  // namespace engine
