// Calling C++ from Lua: argument conversion, out-values, results, overload
// choice and the single place where host exceptions become Lua errors.
#pragma once

#include <array>
#include <deque>
#include <exception>
#include <functional>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "lua/binding/lua_userdata.h"

namespace lua {

// Signature of a function pointer or a (non-generic) lambda.
template <class F>
struct FnTraits : FnTraits<decltype(&F::operator())> {};
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...)> : FnTraits<R (*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (*)(A...)> {};

// The type whose Stack traits handle a parameter: cv, references and the
// constness of a pointee stripped.
template <class P>
struct BareOf {
  using type = std::remove_cvref_t<P>;
};
template <class P>
  requires std::is_pointer_v<std::remove_cvref_t<P>> && (!std::is_same_v<std::remove_cvref_t<P>, const char*>)
struct BareOf<P> {
  using type = std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<P>>>*;
};
template <class P>
using Bare = typename BareOf<P>::type;

// A non-const lvalue reference to a plain value type is an out-value: not
// read from Lua, returned as an extra result after the call.
template <class P>
inline constexpr bool kIsOutParam = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> &&
                                     Stack<Bare<P>>::kIsValue;

// An instance passed as const T& or const T* is not pinned for the call: a
// const member or parameter does not destroy it, and everything runs on the
// main thread, so its liveness is checked once without taking a reference.
// Non-const instances are pinned, since the call may destroy them.
template <class P>
inline constexpr bool kUnpinned =
    IsHeld<typename Stack<Bare<P>>::Storage>::value && !IsSharedPtr<Bare<P>>::value && !IsWeakPtr<Bare<P>>::value &&
    ((std::is_lvalue_reference_v<P> && std::is_const_v<std::remove_reference_t<P>>) ||
     (std::is_pointer_v<std::remove_cvref_t<P>> && std::is_const_v<std::remove_pointer_t<std::remove_cvref_t<P>>>));

template <class S>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Turns the stored argument into what the C++ parameter P wants.
template <class P, class S>
decltype(auto) PassArg(S& s) {
  using Raw = std::remove_cvref_t<P>;
  if constexpr (IsHeld<S>::value) {
    if constexpr (std::is_pointer_v<Raw>) {
      return static_cast<Raw>(s.ptr);
    } else if constexpr (IsSharedPtr<Raw>::value) {
      return ToShared(s);
    } else if constexpr (IsWeakPtr<Raw>::value) {
      return Raw(ToShared(s));
    } else {
      return static_cast<std::remove_reference_t<P>&>(*s.ptr);
    }
  } else if constexpr (std::is_lvalue_reference_v<P>) {
    return static_cast<std::remove_reference_t<P>&>(s);
  } else {
    return static_cast<S&&>(s);
  }
}

template <class R>
struct ResultTraits {
  static constexpr int kCount = 1;
  template <class V>
  static void Push(lua_State* L, V&& v) {
    using B = Bare<R>;
    if constexpr (std::is_lvalue_reference_v<R> && std::is_class_v<std::remove_cvref_t<R>>) {
      Stack<B>::Push(L, static_cast<const B&>(v));
    } else {
      Stack<B>::Push(L, std::forward<V>(v));
    }
  }
};
template <class... T>
struct ResultTraits<std::tuple<T...>> {
  static constexpr int kCount = sizeof...(T);
  static void Push(lua_State* L, const std::tuple<T...>& v) {
    std::apply([L](const auto&... item) { (ResultTraits<std::remove_cvref_t<decltype(item)>>::Push(L, item), ...); }, v);
  }
};

// The only result of a call. A host object is pushed without taking the
// identity cache off the stack: Lua takes a C function's results from the
// top, so what stays below is dropped with the call's frame.
template <class R, class V>
void PushSoleResult(lua_State* L, V&& v) {
  using B = Bare<R>;
  if constexpr (std::is_pointer_v<B> && std::is_base_of_v<engine::Object, std::remove_pointer_t<B>>) {
    using T = std::remove_pointer_t<B>;
    if (!v) {
      lua_pushnil(L);
    } else {
      PushObjectResult(L, const_cast<T*>(v), ClassOf<T>(L));
    }
  } else if constexpr (std::is_lvalue_reference_v<R> && std::is_base_of_v<engine::Object, B>) {
    PushObjectResult(L, const_cast<B*>(&v), ClassOf<B>(L));
  } else {
    ResultTraits<R>::Push(L, std::forward<V>(v));
  }
}

// One C++ callable behind a Lua name.
struct Overload {
  int (*invoke)(lua_State* L, const Overload& self) = nullptr;  // checked call; raises on bad arguments
  int (*match)(lua_State* L, const Overload& self) = nullptr;   // score, or -1 when it does not fit
  // The closure body of a member with this one overload (upvalue 1: this
  // Overload*): calls invoke without the overload choice. May be null.
  lua_CFunction thunk = nullptr;
  // For a stateless callable (a captureless lambda, a function given as a
  // template argument): a plain C function without upvalues doing the same
  // as thunk, or null when this callable type is already bound under
  // another name (it keeps the one name its errors report). May be null.
  lua_CFunction (*light)(const Overload& self) = nullptr;
  // The callable: small trivially copyable ones (function pointers, member
  // pointers, lambdas capturing those) live inline, one load closer to the
  // call; others are held here.
  std::shared_ptr<void> callable;
  alignas(std::max_align_t) unsigned char inlineCallable[32] = {};
  const char* name = "?";  // owned by the OverloadSet
  bool method = false;     // argument 1 is self
  int minArgs = 0;         // Lua arguments, self included
  int maxArgs = 0;
  std::string signature;   // for docs and "no overload" messages
};

// All overloads of one member; Lua closures point at it.
struct OverloadSet {
  std::string name;
  const ClassInfo* owner = nullptr;
  std::deque<Overload> overloads;  // stable addresses: closures point at single overloads

  // Picks the best-matching overload (by argument count, then types) and runs it.
  int Dispatch(lua_State* L) const;
};

// The lua_CFunction behind every bound method and function (upvalue 1: OverloadSet*).
int DispatchThunk(lua_State* L);

// Gives a stateless callable type its one name: true when `slot` was free
// (it takes o's name and kind) or already holds the same ones.
bool ClaimLightSlot(Overload& slot, const Overload& o);

// Pushes the host exception's message as a Lua error value; the caller
// raises it after the catch block.
inline void PushHostError(lua_State* L, const std::exception& e) { lua_pushstring(L, e.what()); }

// Whether a callable of type F is kept in Overload::inlineCallable.
template <class F>
inline constexpr bool kInlineCallable = std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F> &&
                                        sizeof(F) <= sizeof(Overload::inlineCallable) &&
                                        alignof(F) <= alignof(std::max_align_t);

template <class F>
F& CallableOf(const Overload& o) {
  if constexpr (kInlineCallable<F>) {
    return *std::launder(reinterpret_cast<F*>(const_cast<unsigned char*>(o.inlineCallable)));
  } else {
    return *static_cast<F*>(o.callable.get());
  }
}

template <class F, class R, class... P>
struct Binder {
  static constexpr size_t kCount = sizeof...(P);
  static constexpr std::array<bool, kCount + 1> kOut{kIsOutParam<P>..., false};
  static constexpr std::array<bool, kCount + 1> kOpt{IsOptional<std::remove_cvref_t<P>>::value..., false};

  // Lua stack index of each parameter (0 for out-values).
  static constexpr std::array<int, kCount + 1> LuaIndex() {
    std::array<int, kCount + 1> idx{};
    int next = 1;
    for (size_t i = 0; i < kCount; ++i) idx[i] = kOut[i] ? 0 : next++;
    return idx;
  }
  static constexpr std::array<int, kCount + 1> kIdx = LuaIndex();
  static constexpr int MaxArgs() {
    int n = 0;
    for (size_t i = 0; i < kCount; ++i) n += kOut[i] ? 0 : 1;
    return n;
  }
  static constexpr int MinArgs() {
    int n = 0;
    for (size_t i = 0; i < kCount; ++i) {
      if (!kOut[i] && !kOpt[i]) n = kIdx[i];
    }
    return n;
  }

  template <size_t I>
  static auto Fetch(lua_State* L, const Overload& o) {
    using P_ = std::tuple_element_t<I, std::tuple<P...>>;
    using S = typename Stack<Bare<P_>>::Storage;
    if constexpr (kOut[I]) {
      return S{};
    } else if constexpr (kUnpinned<P_>) {
      const int idx = kIdx[I];
      return Stack<Bare<P_>>::CheckUnpinned(L, idx, ArgInfo{o.name, o.method ? idx - 1 : idx});
    } else {
      const int idx = kIdx[I];
      return static_cast<S>(Stack<Bare<P_>>::Check(L, idx, ArgInfo{o.name, o.method ? idx - 1 : idx}));
    }
  }

  template <size_t... I>
  static int Run(lua_State* L, const Overload& o, std::index_sequence<I...>) {
    F& f = CallableOf<F>(o);
    // Braced initialisation converts the arguments left to right.
    std::tuple<typename Stack<Bare<P>>::Storage...> args{Fetch<I>(L, o)...};
    int results = 0;
    bool failed = false;
    try {
      if constexpr (std::is_void_v<R>) {
        std::invoke(f, PassArg<P>(std::get<I>(args))...);
      } else if constexpr (ResultTraits<R>::kCount == 1 && !(kIsOutParam<P> || ...)) {
        PushSoleResult<R>(L, std::invoke(f, PassArg<P>(std::get<I>(args))...));
        results = 1;
      } else {
        ResultTraits<R>::Push(L, std::invoke(f, PassArg<P>(std::get<I>(args))...));
        results = ResultTraits<R>::kCount;
      }
      auto pushOut = [&]<size_t K>(std::integral_constant<size_t, K>) {
        if constexpr (kOut[K]) {
          Stack<Bare<std::tuple_element_t<K, std::tuple<P...>>>>::Push(L, std::get<K>(args));
          ++results;
        }
      };
      (pushOut(std::integral_constant<size_t, I>{}), ...);
      (void)pushOut;
    } catch (const std::exception& e) {
      PushHostError(L, e);
      failed = true;
    }
    if (failed) return lua_error(L);
    return results;
  }

  static int Invoke(lua_State* L, const Overload& o) { return Run(L, o, std::index_sequence_for<P...>{}); }

  // Host errors met while converting arguments (a parameter of a class this
  // environment never registered) become Lua errors like those of the call.
  static int Thunk(lua_State* L) {
    const auto* o = static_cast<const Overload*>(lua_touserdata(L, lua_upvalueindex(1)));
    try {
      return Run(L, *o, std::index_sequence_for<P...>{});
    } catch (const std::exception& e) {
      PushHostError(L, e);
    }
    return lua_error(L);
  }

  static constexpr bool kStateless = std::is_empty_v<F> && std::is_default_constructible_v<F> && kInlineCallable<F>;
  // The name and kind the light thunk reports; the callable is stateless.
  static inline Overload s_Light;

  // Thunk without the upvalue read: the callable is the type itself.
  static int LightThunk(lua_State* L) {
    try {
      return Run(L, s_Light, std::index_sequence_for<P...>{});
    } catch (const std::exception& e) {
      PushHostError(L, e);
    }
    return lua_error(L);
  }
  static lua_CFunction Light(const Overload& o) {
    if constexpr (kStateless) {
      return ClaimLightSlot(s_Light, o) ? &LightThunk : nullptr;
    } else {
      (void)o;
      return nullptr;
    }
  }

  template <size_t... I>
  static int MatchAll(lua_State* L, std::index_sequence<I...>) {
    int total = 0;
    bool ok = true;
    auto one = [&](int idx, int score) {
      if (idx == 0) return;
      if (score == kNoMatch) ok = false;
      total += score;
    };
    (one(kIdx[I], kOut[I] ? 0 : Stack<Bare<P>>::Match(L, kIdx[I])), ...);
    (void)one;
    (void)L;
    return ok ? total : -1;
  }
  static int Match(lua_State* L, const Overload& o) {
    const int n = lua_gettop(L);
    if (n < o.minArgs || n > o.maxArgs) return -1;
    return MatchAll(L, std::index_sequence_for<P...>{});
  }

  // "(string, integer) -> boolean", without self for methods.
  static std::string Signature(bool method) {
    std::string s = "(";
    bool first = true;
    size_t i = 0;
    auto add = [&](std::string name, bool out) {
      const bool skip = out || (method && i == 0);
      ++i;
      if (skip) return;
      if (!first) s += ", ";
      s += name;
      first = false;
    };
    (add(Stack<Bare<P>>::Name(), kIsOutParam<P>), ...);
    (void)add;
    s += ")";
    std::vector<std::string> results;
    if constexpr (!std::is_void_v<R>) results.push_back(ResultName());
    ((kIsOutParam<P> ? results.push_back(Stack<Bare<P>>::Name()) : void()), ...);
    if (!results.empty()) {
      s += " -> ";
      for (size_t k = 0; k < results.size(); ++k) s += (k ? ", " : "") + results[k];
    }
    return s;
  }
  static std::string ResultName() {
    if constexpr (ResultTraits<R>::kCount == 1) {
      return Stack<Bare<R>>::Name();
    } else {
      return TupleNames(static_cast<R*>(nullptr));
    }
  }
  template <class... T>
  static std::string TupleNames(std::tuple<T...>*) {
    std::string s;
    ((s += (s.empty() ? "" : ", ") + Stack<Bare<T>>::Name()), ...);
    return s;
  }
};

template <class F, class R, class... P>
Overload MakeOverloadImpl(F f, bool method, std::tuple<P...>*) {
  using B = Binder<F, R, P...>;
  Overload o;
  o.invoke = &B::Invoke;
  o.match = &B::Match;
  o.thunk = &B::Thunk;
  if constexpr (B::kStateless) o.light = &B::Light;
  if constexpr (kInlineCallable<F>) {
    new (o.inlineCallable) F(std::move(f));
  } else {
    o.callable = std::make_shared<F>(std::move(f));
  }
  o.method = method;
  o.minArgs = B::MinArgs();
  o.maxArgs = B::MaxArgs();
  o.signature = B::Signature(method);
  return o;
}

// Wraps a function pointer or lambda. With `method`, its first parameter is self.
template <class F>
Overload MakeOverload(F f, bool method) {
  using D = std::decay_t<F>;
  using Tr = FnTraits<D>;
  return MakeOverloadImpl<D, typename Tr::Ret>(D(std::move(f)), method, static_cast<typename Tr::Args*>(nullptr));
}

// A function known at compile time as a stateless callable, so its binding
// is a plain C function calling it directly.
template <auto Fn, class Args = typename FnTraits<decltype(Fn)>::Args>
struct StaticFn;
template <auto Fn, class... A>
struct StaticFn<Fn, std::tuple<A...>> {
  typename FnTraits<decltype(Fn)>::Ret operator()(A... a) const { return Fn(std::forward<A>(a)...); }
};

// Member function pointers as callables taking the bound class T as self.
template <class T, class M>
struct MemberWrap;
template <class T, class R, class C, class... A>
struct MemberWrap<T, R (C::*)(A...)> {
  static auto Make(R (C::*m)(A...)) {
    return [m](T& self, A... a) -> R { return (self.*m)(std::forward<A>(a)...); };
  }
};
template <class T, class R, class C, class... A>
struct MemberWrap<T, R (C::*)(A...) const> {
  static auto Make(R (C::*m)(A...) const) {
    return [m](const T& self, A... a) -> R { return (self.*m)(std::forward<A>(a)...); };
  }
};
template <class T, class R, class C, class... A>
struct MemberWrap<T, R (C::*)(A...) noexcept> {
  static auto Make(R (C::*m)(A...) noexcept) {
    return [m](T& self, A... a) -> R { return (self.*m)(std::forward<A>(a)...); };
  }
};
template <class T, class R, class C, class... A>
struct MemberWrap<T, R (C::*)(A...) const noexcept> {
  static auto Make(R (C::*m)(A...) const noexcept) {
    return [m](const T& self, A... a) -> R { return (self.*m)(std::forward<A>(a)...); };
  }
};

// Any callable for a member of T: member function pointers get T as self.
template <class T, class F>
auto AsCallable(F f) {
  if constexpr (std::is_member_function_pointer_v<F>) {
    return MemberWrap<T, F>::Make(f);
  } else {
    return f;
  }
}

// A property accessor reads or changes its instance; it does not destroy
// it. Its self is therefore taken as const T& (not pinned for the call, see
// kUnpinned) and handed to the accessor as it declared it.
template <class T, class F, class Args = typename FnTraits<F>::Args>
struct UnpinnedWrap {
  static F Make(F f) { return f; }
};
template <class T, class F, class Self, class... A>
  requires std::is_same_v<std::remove_cvref_t<Self>, T> && (!std::is_const_v<std::remove_reference_t<Self>>)
struct UnpinnedWrap<T, F, std::tuple<Self, A...>> {
  static auto Make(F f) {
    return [f](const T& self, A... a) -> typename FnTraits<F>::Ret {
      return f(const_cast<T&>(self), std::forward<A>(a)...);
    };
  }
};
template <class T, class F, class Self, class... A>
  requires std::is_same_v<Self, T*>
struct UnpinnedWrap<T, F, std::tuple<Self, A...>> {
  static auto Make(F f) {
    return [f](const T& self, A... a) -> typename FnTraits<F>::Ret {
      return f(const_cast<T*>(&self), std::forward<A>(a)...);
    };
  }
};
template <class T, class F>
auto UnpinnedSelf(F f) {
  return UnpinnedWrap<T, F>::Make(std::move(f));
}

}  // namespace lua
