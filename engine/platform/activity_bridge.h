// The door to the app's native activity: methods called by name with int and
// text arguments, as the phone's Java bridge does it.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// Failures of platform calls (unknown methods, wrong argument lists, refused
// file names or URLs). The message is what a calling script sees.
class PlatformException : public std::runtime_error {
 public:
  explicit PlatformException(const std::string& message) : std::runtime_error(message) {}
};

// One argument of an activity method: Java `int` or `String`.
using PlatformArg = std::variant<std::int32_t, std::string>;

// What an activity method gave back. Methods declared `void` give monostate;
// `boolean` gives bool; `String` gives a std::string, or monostate for a
// null string ("nothing").
using PlatformResult = std::variant<std::monostate, bool, std::string>;

// The argument types an activity method can take.
enum class ArgKind { Int, String };

// The declared result type of an activity method.
enum class ReturnKind { Void, Boolean, String };

// Java spelling of a type, for messages ("int", "String", "boolean", "void").
std::string_view KindName(ArgKind kind);
std::string_view KindName(ReturnKind kind);

// "(int, String)": the Java-style parameter list of the given arguments.
std::string DescribeArgs(std::span<const PlatformArg> args);
std::string DescribeArgs(std::span<const ArgKind> kinds);

// The native side of the app. Calls are synchronous and main-thread only;
// asynchronous answers come back later through the PlatformMessageQueue.
class ActivityBridge {
 public:
  virtual ~ActivityBridge() = default;

  // Calls the activity method `method` with `args` in order, expecting a
  // result of kind `expected`. Throws PlatformException when no method has
  // that name, argument list and result type, or when the method fails.
  virtual PlatformResult CallMethod(std::string_view method, std::span<const PlatformArg> args,
                                    ReturnKind expected) = 0;
};

}  // namespace engine
