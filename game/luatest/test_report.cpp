/*
 * Turns test results into a console block for each result, a one-line summary and a JUnit XML
 * document, and writes such text to disk. The functions share no state and can be called in any
 * order. They sort results by the Status string, and a status they don't know counts as an error;
 * the XML also counts timeouts as errors, while the summary lists them separately.
 */
#include "game/luatest/test_report.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

namespace Brackenly {
namespace {

const char* Tag(const std::string& status) {
  if (status == "passed") return "PASS";
  if (status == "failed") return "FAIL";
  if (status == "timeout") return "TIMEOUT";
  return "ERROR";
}

std::string Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // XML 1.0 has no other control characters than tab and line breaks
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          // Replaced and not escaped, because XML 1.0 forbids these characters even as numeric
          // references.
          out += '?';
        } else {
          out += c;
        }
    }
  }
  return out;
}

// Without a line break, find gives npos and substr returns the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

std::string TestResultLine(const LuaTestResult& result) {
  const std::string frames = fmt::format("{} {}", result.Frames, result.Frames == 1 ? "frame" : "frames");
  if (result.Passed()) return fmt::format("PASS    {} ({})", result.Name, frames);
  // The tag is padded to eight columns, so "FAIL" gets four spaces and "TIMEOUT" one, which lines
  // the names up with those of passed tests.
  std::string line = fmt::format("{:<8}{} ({}{})", Tag(result.Status), result.Name,
                                 result.Where.empty() ? "" : result.Where + ", ", frames);
  std::string message = result.Message;
  std::size_t at = 0;
  // The comparison includes the end, so an empty message still adds one indented line. For "a\nb"
  // the first pass takes "a" and moves to 2, and the second takes "b" and stops.
  while (at <= message.size()) {
    const std::size_t end = message.find('\n', at);
    line += "\n        " + message.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return line;
}

std::string TestSummaryLine(const std::vector<LuaTestResult>& results, std::size_t files) {
  std::size_t passed = 0, failed = 0, errors = 0, timeouts = 0;
  for (const LuaTestResult& r : results) {
    if (r.Status == "passed") ++passed;
    else if (r.Status == "failed") ++failed;
    else if (r.Status == "timeout") ++timeouts;
    else ++errors;
  }
  return fmt::format("Tests: {} passed, {} failed, {} {}, {} timed out ({} {} in {} {}).", passed, failed, errors,
                     errors == 1 ? "error" : "errors", timeouts, results.size(), results.size() == 1 ? "test" : "tests",
                     files, files == 1 ? "file" : "files");
}

std::string JUnitXml(const std::vector<LuaTestResult>& results, double frameSeconds) {
  // Groups by file while order keeps first appearance, which the map would lose to sorting: files
  // b, a, b give suite b with two cases, then a with one. The pointers refer into results, which
  // must stay unchanged meanwhile.
  std::map<std::string, std::vector<const LuaTestResult*>> byFile;
  std::vector<std::string> order;
  for (const LuaTestResult& r : results) {
    if (!byFile.count(r.File)) order.push_back(r.File);
    byFile[r.File].push_back(&r);
  }
  std::size_t failures = 0, errors = 0;
  for (const LuaTestResult& r : results) {
    if (r.Status == "failed") ++failures;
    else if (!r.Passed()) ++errors;
  }
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += fmt::format("<testsuites name=\"brackenly test\" tests=\"{}\" failures=\"{}\" errors=\"{}\">\n", results.size(),
                     failures, errors);
  for (const std::string& file : order) {
    const auto& cases = byFile[file];
    std::size_t fileFailures = 0, fileErrors = 0;
    double time = 0;
    for (const LuaTestResult* r : cases) {
      if (r->Status == "failed") ++fileFailures;
      else if (!r->Passed()) ++fileErrors;
      // Time is derived from frames and not measured: 60 frames at 0.05 seconds give 3.000.
      time += static_cast<double>(r->Frames) * frameSeconds;
    }
    xml += fmt::format("  <testsuite name=\"{}\" tests=\"{}\" failures=\"{}\" errors=\"{}\" time=\"{:.3f}\">\n",
                       Escape(file), cases.size(), fileFailures, fileErrors, time);
    for (const LuaTestResult* r : cases) {
      const std::size_t colon = r->Where.rfind(':');
      const std::string line = colon == std::string::npos ? "" : r->Where.substr(colon + 1);
      xml += fmt::format("    <testcase classname=\"{}\" name=\"{}\" file=\"{}\"{} time=\"{:.3f}\"",
                         Escape(file), Escape(r->Name), Escape(file),
                         line.empty() ? "" : " line=\"" + Escape(line) + "\"",
                         static_cast<double>(r->Frames) * frameSeconds);
      if (r->Passed()) {
        xml += "/>\n";
        continue;
      }
      const char* element = r->Status == "failed" ? "failure" : "error";
      // The attribute holds only the first line of the message, the element body all of it.
      xml += fmt::format(">\n      <{} type=\"{}\" message=\"{}\">{}{}</{}>\n    </testcase>\n", element,
                         Escape(r->Status), Escape(FirstLine(r->Message)),
                         r->Where.empty() ? "" : Escape(r->Where) + ": ", Escape(r->Message), element);
    }
    xml += "  </testsuite>\n";
  }
  xml += "</testsuites>\n";
  return xml;
}

void WriteReportFile(const std::filesystem::path& path, const std::string& text) {
  // The text goes to a neighbouring file first, so a failed write leaves an existing report as it
  // was.
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Buffered text may fail only when flushed, so this must come before the check. The block then
    // closes the stream before the rename, which Windows needs.
    out.flush();
    if (!out) throw std::runtime_error("Failed to write the test report '" + path.string() + "'.");
  }
  std::error_code error;
  // The error_code form doesn't throw, which leaves room to remove the temporary file first.
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    throw std::runtime_error("Failed to write the test report '" + path.string() + "': " + error.message() + ".");
  }
}

}  // namespace Brackenly
