// brk-serve: a local development server for updates and web services. It
// serves a folder of static files (packs, version lists) with ranges,
// answers the version check from a JSON file, echoes web messages as
// {code, data}, and can slow down, cut or corrupt downloads for tests.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include <CLI/CLI.hpp>

#include "framework/resource/asset_name.h"

namespace {

namespace fs = std::filesystem;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Turns each three bytes into four characters of six bits, padding a short last group with '='.
// "Ma" is 0x4D 0x61, so triple is 0x4D6100 and the indexes are 19, 22 and 4: "TWE=". Empty input
// gives an empty string.
std::string Base64(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended, which would set
    // bits belonging to other positions.
    unsigned triple = static_cast<unsigned char>(bytes[i]) << 16;
    if (n > 1) triple |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (n > 2) triple |= static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[(triple >> 18) & 63]);
    out.push_back(kAlphabet[(triple >> 12) & 63]);
    out.push_back(n > 1 ? kAlphabet[(triple >> 6) & 63] : '=');
    out.push_back(n > 2 ? kAlphabet[triple & 63] : '=');
  }
  return out;
}

// A file that can not be opened reads as an empty string; no error is raised.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Options {
  fs::path Root;
  std::string Bind = "127.0.0.1";
  int Port = 8080;
  fs::path VersionReply;
  std::string StaticPrefix = "/";
  long SlowBytesPerSecond = 0;   // 0: full speed
  std::string CorruptMatch;      // files whose name holds this get one byte flipped
  std::string CutMatch;          // files whose name holds this are cut after CutAfter bytes, once per file
  long CutAfter = 0;
  int FailFirst = 0;             // the first N file requests answer 503
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"brk-serve: development server for resource updates and web messages (docs/publishing.md)."};
  Options o;
  app.add_option("--root", o.Root, "Folder served as static files (brk-pack output, laid out as published)")
      ->required()
      ->check(CLI::ExistingDirectory);
  app.add_option("--bind", o.Bind, "Address to listen on (default 127.0.0.1)");
  app.add_option("--port", o.Port, "Port (0: any free port; the chosen one is printed)");
  app.add_option("--version-reply", o.VersionReply, "JSON file answered to GET /version (the version check)")
      ->check(CLI::ExistingFile);
  app.add_option("--slow", o.SlowBytesPerSecond, "Serve files at about this many bytes per second");
  app.add_option("--corrupt", o.CorruptMatch, "Flip one byte of every file whose path contains this text");
  app.add_option("--cut", o.CutMatch, "Cut the first download of files whose path contains this text");
  app.add_option("--cut-after", o.CutAfter, "Bytes sent before a --cut download is cut (default half the file)");
  app.add_option("--fail-first", o.FailFirst, "Answer the first N file requests with 503");
  CLI11_PARSE(app, argc, argv);

  const fs::path root = fs::canonical(o.Root);
  httplib::Server server;
  // Atomic because the server runs its handlers on several threads.
  std::atomic<int> failuresLeft{o.FailFirst};
  auto cutDone = std::make_shared<std::atomic<bool>>(false);

  // Handlers are tried in the order they were added, so this one must come before the file pattern
  // below, which would match "/version" as well. Capturing by reference works because main stays
  // in listen_after_bind while handlers run.
  server.Get("/version", [&](const httplib::Request&, httplib::Response& response) {
    if (o.VersionReply.empty()) {
      response.status = 404;
      response.set_content("no --version-reply file", "text/plain");
      return;
    }
    // Read anew for each request, so the reply can be edited while the server runs.
    response.set_content(ReadFile(o.VersionReply), "application/json");
  });
  // Web messages: the body comes back as the reply's data.
  auto echo = [](const httplib::Request& request, httplib::Response& response) {
    // The body can be put between the quotes without JSON escaping because Base64 has no quote,
    // backslash or control characters.
    response.set_content("{\"code\":0,\"data\":\"" + Base64(request.body) + "\"}", "application/json");
  };
  server.Put(R"(/web/.*)", echo);
  server.Post(R"(/web/.*)", echo);

  server.Get(R"(/(.+))", [&](const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.matches[1];
    // Only names inside the root: no "..", no absolute paths, no links out.
    std::error_code ec;
    // Resolves ".." and links, so the IsWithin test sees where the path really leads. A name that
    // does not exist is no error here; is_regular_file turns it down.
    const fs::path path = fs::weakly_canonical(root / name, ec);
    if (!framework::AssetNameProblem(name).empty() || ec || !framework::IsWithin(root, path) ||
        !fs::is_regular_file(path)) {
      response.status = 404;
      return;
    }
    // fetch_sub returns the value before the subtraction: with --fail-first 2, requests see 2, 1,
    // 0 and the third is served. Names answered with 404 returned earlier and do not use up a
    // failure.
    if (failuresLeft.fetch_sub(1) > 0) {
      response.status = 503;
      return;
    }
    const std::uint64_t size = fs::file_size(path);
    const bool corrupt = !o.CorruptMatch.empty() && name.find(o.CorruptMatch) != std::string::npos;
    // The exchange runs only once the name has matched, so other downloads do not spend the cut.
    // Of several matching requests at the same time, just one sees false and is cut.
    const bool cut = !o.CutMatch.empty() && name.find(o.CutMatch) != std::string::npos && !cutDone->exchange(true);
    const std::uint64_t cutAt = o.CutAfter > 0 ? static_cast<std::uint64_t>(o.CutAfter) : size / 2;
    const long slow = o.SlowBytesPerSecond;
    // The server calls the provider repeatedly, with the offset reached and the bytes still
    // wanted, after this handler has returned. Hence the captures by value and the file being
    // opened again on each call.
    response.set_content_provider(
        size, "application/octet-stream",
        [path, size, corrupt, cut, cutAt, slow](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          std::ifstream in(path, std::ios::binary);
          in.seekg(static_cast<std::streamoff>(offset));
          // Slow serving sends about 20 chunks a second, each followed by the 50 ms sleep below:
          // 100000 bytes per second gives chunks of 5000. The minimum of one byte keeps rates
          // under 20 from producing empty chunks.
          const std::size_t chunk = slow > 0 ? std::max<std::size_t>(1, static_cast<std::size_t>(slow / 20)) : 65536;
          std::string buffer(std::min(length, chunk), '\0');
          in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
          buffer.resize(static_cast<std::size_t>(in.gcount()));
          // Sends what lies before the cut and then stops. For a 100000-byte file with the default
          // cut at 50000, the first chunk of 65536 passes it, so 50000 bytes go out. A range
          // starting at or after the cut gets no body bytes.
          if (cut && offset + buffer.size() > cutAt) {
            if (offset < cutAt) sink.write(buffer.data(), static_cast<std::size_t>(cutAt - offset));
            return false;  // drops the connection mid-file
          }
          // Flips bits in the byte at the middle of the file, in whichever chunk holds it, so
          // ranges and chunk sizes do not change which byte is hit. The length stays right, so
          // only a check of the content can notice.
          if (corrupt && offset <= size / 2 && size / 2 < offset + buffer.size()) buffer[size / 2 - offset] ^= 0x5a;
          if (slow > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
          return sink.write(buffer.data(), buffer.size());
        });
  });

  int port = o.Port;
  if (port == 0) {
    port = server.bind_to_any_port(o.Bind);
  } else if (!server.bind_to_port(o.Bind, port)) {
    std::cerr << "brk-serve: can not listen on " << o.Bind << ":" << port << "\n";
    return 1;
  }
  // Printed once the bind is done, so the port is the real one even for --port 0. std::endl
  // flushes, letting a program that reads this output through a pipe learn the port at once.
  std::cout << "brk-serve: serving '" << root.string() << "' on http://" << o.Bind << ":" << port << "/" << std::endl;
  // Blocks here serving requests; the exit code is 1 when listening ends in failure.
  return server.listen_after_bind() ? 0 : 1;
}
