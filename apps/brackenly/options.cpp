/*
 * Builds the CLI11 validators for the command line, plus two queries about the defined
 * subcommands. A validator gets the raw text of an option and returns an empty string to accept it
 * or a message to refuse it; none of them changes the text. The message travels in a ParseError to
 * main, which prints it. ParsePictureSize is used twice, by its validator during parsing and by
 * main afterwards to get the numbers.
 */
#include "apps/brackenly/options.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "framework/core/language.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

CLI::Validator ExistingFolder() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        // The overloads with an error code do not throw. A path that cannot be examined therefore
        // ends up in one of the messages below instead of an exception.
        std::error_code error;
        if (fs::is_directory(value, error)) return {};
        if (fs::exists(value, error)) return Quoted(value) + " is not a folder";
        return "the folder " + Quoted(value) + " does not exist";
      },
      "FOLDER");
}

CLI::Validator ExistingRegularFile() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        std::error_code error;
        if (fs::is_regular_file(value, error)) return {};
        if (fs::exists(value, error)) return Quoted(value) + " is not a file";
        return "the file " + Quoted(value) + " does not exist";
      },
      "FILE");
}

CLI::Validator FolderOrMissing() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        std::error_code error;
        if (value.empty()) return "the folder name is empty";
        // A missing path passes, because RunGame creates the folder before the game starts.
        if (fs::exists(value, error) && !fs::is_directory(value, error)) return Quoted(value) + " is not a folder";
        return {};
      },
      "FOLDER");
}

// The minimum is captured by value because the validator outlives this call. With a minimum of 1,
// the text 0 gives "it must be 1 or more, not 0".
CLI::Validator WholeNumberFrom(long long minimum) {
  return CLI::Validator(
      [minimum](std::string& value) -> std::string {
        long long number = 0;
        const char* end = value.data() + value.size();
        // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" are refused, and
        // "5x" fails because ptr stops at the x. For too many digits ptr still moves past them
        // all, so a 30-digit number passes the first test and gets the "too large" message.
        auto [ptr, error] = std::from_chars(value.data(), end, number);
        if (value.empty() || error == std::errc::invalid_argument || ptr != end) {
          return Quoted(value) + " is not a whole number";
        }
        if (error == std::errc::result_out_of_range) return Quoted(value) + " is too large";
        if (number < minimum) return "it must be " + std::to_string(minimum) + " or more, not " + value;
        return {};
      },
      "N>=" + std::to_string(minimum));
}

// For "540x960" the x is at index 3, so the width is read from the first three characters and the
// height from the rest. Each part must be used up completely: "540x960x2" fails because the height
// stops at the second x. On failure the outputs may already be changed; "540x" sets the width and
// then returns false.
bool ParsePictureSize(const std::string& value, int& width, int& height) {
  const std::size_t x = value.find('x');
  if (x == std::string::npos) return false;
  const char* begin = value.data();
  const char* end = value.data() + value.size();
  auto [wEnd, wError] = std::from_chars(begin, begin + x, width);
  auto [hEnd, hError] = std::from_chars(begin + x + 1, end, height);
  return x > 0 && wError == std::errc() && wEnd == begin + x && hError == std::errc() && hEnd == end &&
         width >= 1 && width <= 8192 && height >= 1 && height <= 8192;
}

CLI::Validator PictureSize() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        int width = 0, height = 0;
        if (!ParsePictureSize(value, width, height)) {
          return Quoted(value) + " is not a picture size; expected WIDTHxHEIGHT with each from 1 to 8192, e.g. 540x960";
        }
        return {};
      },
      "WxH");
}

CLI::Validator FrameTime() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        double seconds = 0.0;
        const char* end = value.data() + value.size();
        auto [ptr, error] = std::from_chars(value.data(), end, seconds);
        // from_chars also reads "inf" and "nan". NaN would slip through both comparisons of the
        // range check below, so it has to be stopped here. "1/60" is refused because reading stops
        // at the slash.
        if (value.empty() || error != std::errc() || ptr != end || !std::isfinite(seconds)) {
          return Quoted(value) + " is not a number of seconds";
        }
        if (seconds <= 0.0 || seconds > 10.0) {
          return "a frame time must be above 0 and at most 10 seconds, not " + value;
        }
        return {};
      },
      "SECONDS");
}

CLI::Validator LanguageName() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (framework::LanguageFromName(value)) return {};
        std::string supported;
        // Runs only to build the refusal. Numbers without a language and languages the game does
        // not support are left out, so this list is shorter than the set of accepted names.
        for (int number = 0; number < framework::kLanguageCount; ++number) {
          const auto language = framework::LanguageFromNumber(number);
          if (!language || !framework::IsSupportedLanguage(*language)) continue;
          if (!supported.empty()) supported += ", ";
          supported += framework::LanguageName(*language);
        }
        return Quoted(value) + " is not a language name (names are case-sensitive). The game's languages: " +
               supported + ". Other names of the language enumeration (such as PortuguesePortugal) are accepted "
               "too; the game then falls back to English";
      },
      "NAME");
}

CLI::Validator OneOf(std::initializer_list<const char*> values) {
  // The array behind an initializer_list ends with the calling expression, while the validator is
  // kept by the option. The lambda therefore holds copies of its own.
  std::vector<std::string> list(values.begin(), values.end());
  std::string names;
  for (const std::string& v : list) names += (names.empty() ? "" : ", ") + v;
  return CLI::Validator(
      [list, names](std::string& value) -> std::string {
        for (const std::string& v : list) {
          if (v == value) return {};
        }
        return Quoted(value) + " is not one of " + names;
      },
      "{" + names + "}");
}

std::string SubcommandList(const CLI::App& app) {
  std::string out;
  // The filter accepts every subcommand, parsed or not; without a filter only the parsed ones
  // would be returned, and before parsing there are none.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (!out.empty()) out += ", ";
    out += sub->get_name();
  }
  return out;
}

// Works before parsing, because the filter goes through the defined subcommands. The name must
// match exactly.
bool HasSubcommand(const CLI::App& app, const std::string& name) {
  return !app.get_subcommands([&](const CLI::App* sub) { return sub->get_name() == name; }).empty();
}

}  // namespace runner
