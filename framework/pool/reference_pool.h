// The framework's one reference pool: typed free lists of IReference objects.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "framework/pool/reference.h"

namespace framework {

// Statistics of one reference type.
struct ReferencePoolInfo {
  std::string TypeName;
  int UnusedReferenceCount = 0;   // kept in the pool, ready for Acquire
  int UsingReferenceCount = 0;    // handed out and not yet released
  int AcquireReferenceCount = 0;  // Acquire calls so far
  int ReleaseReferenceCount = 0;  // Release calls so far
  int AddReferenceCount = 0;      // objects created by Add
  int RemoveReferenceCount = 0;   // unused objects deleted by Remove/ClearAll
};

// All state lives in one static place (see reference_pool.cpp); every method
// is thread-safe, because the network I/O thread acquires event records too.
// Objects handed out are owned by the caller until released; objects in the
// pool are owned by the pool. Once a type's free list has grown to its peak,
// Acquire/Release no longer allocate.
class ReferencePool {
 public:
  ReferencePool() = delete;

  // Takes an unused T from the pool, or creates one when none is left.
  template <class T>
  static T* Acquire() {
    static_assert(std::is_base_of_v<IReference, T>, "T must derive from IReference");
    return static_cast<T*>(AcquireImpl(typeid(T), &Create<T>));
  }

  // Clears the object and keeps it for reuse. Throws FrameworkException for
  // null, an object not acquired from the pool, or one released twice.
  static void Release(IReference* reference);

  // Creates `count` unused objects of T ahead of time.
  template <class T>
  static void Add(int count) {
    static_assert(std::is_base_of_v<IReference, T>, "T must derive from IReference");
    AddImpl(typeid(T), &Create<T>, count);
  }

  // Deletes up to `count` unused objects of T.
  template <class T>
  static void Remove(int count) {
    RemoveImpl(typeid(T), count);
  }

  // Deletes every unused object of T.
  template <class T>
  static void RemoveAll() {
    RemoveImpl(typeid(T), -1);
  }

  // Deletes every unused object of every type; counters are kept.
  static void ClearAll();

  // Statistics of T (all zero when T was never pooled).
  template <class T>
  static ReferencePoolInfo GetInfo() {
    return GetInfoImpl(typeid(T));
  }

  // Statistics of every type seen so far, sorted by type name.
  static std::vector<ReferencePoolInfo> GetAllInfos();

  // Number of types seen so far.
  static int Count();

  // Tests only: deletes every unused object and forgets every type and counter.
  // Objects still handed out become foreign: releasing one later deletes it
  // and throws.
  static void ResetForTests();

  // Creates one object of a pooled type.
  using Factory = IReference* (*)();

 private:
  template <class T>
  static IReference* Create() {
    return new T();
  }
  static IReference* AcquireImpl(std::type_index type, Factory factory);
  static void AddImpl(std::type_index type, Factory factory, int count);
  static void RemoveImpl(std::type_index type, int count);
  static ReferencePoolInfo GetInfoImpl(std::type_index type);
};

}  // namespace framework
