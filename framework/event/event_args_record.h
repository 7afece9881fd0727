// Event records made of a plain argument struct (the record derives from
// it): filling one and clearing it are one assignment each.
#pragma once

#include <utility>

#include "framework/pool/reference_pool.h"

namespace framework {

// A record of event E from the reference pool, holding `args`.
template <class E, class Args>
E* AcquireEventArgs(Args&& args) {
  E* e = ReferencePool::Acquire<E>();
  static_cast<std::decay_t<Args>&>(*e) = std::forward<Args>(args);
  return e;
}

}  // namespace framework
