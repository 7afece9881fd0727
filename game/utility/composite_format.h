// Composite formatting as the game's texts are written: "{0}", "{1,8}",
// "{2:D2}" replaced by the arguments, "{{" and "}}" as literal braces.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Brackenly {

// One argument of a composite format: a text, an integer, a number or a
// boolean (what a script's table holds).
struct FormatArg {
  enum class Kind { Text, Integer, Number, Boolean };

  FormatArg() = default;
  FormatArg(std::string value) : kind(Kind::Text), text(std::move(value)) {}
  FormatArg(std::string_view value) : kind(Kind::Text), text(value) {}
  FormatArg(const char* value) : kind(Kind::Text), text(value) {}
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
  FormatArg(I value) : kind(Kind::Integer), integer(static_cast<std::int64_t>(value)) {}
  FormatArg(double value) : kind(Kind::Number), number(value) {}
  FormatArg(bool value) : kind(Kind::Boolean), boolean(value) {}

  Kind kind = Kind::Text;
  std::string text;
  std::int64_t integer = 0;
  double number = 0.0;
  bool boolean = false;
};

// Appends `format` with its placeholders replaced to `out`. Returns false on
// a format error (`out` then holds a partial result):
//   - a '{' or '}' that is neither doubled nor part of a placeholder;
//   - a placeholder that is not "{index[,width][:format]}" with decimal
//     index and width (optional spaces after the index and around the width);
//   - an index beyond the arguments;
//   - a format the argument does not understand.
// Widths pad with spaces (negative: on the right), counted in UTF-16 units.
// Texts and booleans ignore the format part. Integers take D[n], X[n]/x[n],
// F[n], N[n] and G; numbers take F[n], N[n], G and R. Without a format an
// integer is written in decimal, a number in its shortest round-trip form,
// a boolean as "True"/"False". Numbers use '.' and ',' (invariant culture).
bool AppendCompositeFormat(std::string& out, std::string_view format, std::span<const FormatArg> args);

}  // namespace Brackenly
