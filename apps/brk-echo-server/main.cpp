// brk-echo-server: a development game server speaking the game's frame
// format, for tests and for the demo's online mode. Echoes frames, answers
// heartbeats and replies or misbehaves on chosen message ids as a JSON
// script says; stops on Ctrl-C or SIGTERM.
#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>
#include <string>

#include "apps/brk-echo-server/echo_server.h"

int main(int argc, char** argv) {
  CLI::App app{"Development game server speaking the game's frame format (10-byte big-endian header, then the body)."};
  std::string address = "127.0.0.1";
  int port = 7100;
  std::string scriptPath;
  bool verbose = false;
  int heartbeatId = 0;
  app.add_option("--address", address, "Numeric address to listen on")->capture_default_str();
  app.add_option("--port", port, "Port to listen on; 0 picks a free one")->capture_default_str()->check(CLI::Range(0, 65535));
  app.add_option("--script", scriptPath, "JSON script of replies, heartbeats and faults (see docs/running.md)");
  app.add_option("--heartbeat-id", heartbeatId,
                 "Message id of heartbeats, answered with the same frame (overrides the script's heartbeat.id)")
      ->check(CLI::Range(1, 32767));
  app.add_flag("-v,--verbose", verbose, "Log every frame received");
  CLI11_PARSE(app, argc, argv);

  try {
    brkecho::ServerScript script = scriptPath.empty() ? brkecho::ServerScript{} : brkecho::ServerScript::Load(scriptPath);
    if (heartbeatId > 0) script.HeartbeatId = heartbeatId;

    // Block the stop signals before the I/O thread starts, so only sigwait sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    brkecho::ServerOptions options;
    options.Address = address;
    options.Port = port;
    options.Log = &std::cout;
    options.Verbose = verbose;
    brkecho::EchoServer server(std::move(script), options);
    server.Start();
    std::cout << "brk-echo-server listening on " << address << ":" << server.Port() << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    std::cout << "brk-echo-server stopping" << std::endl;
    server.Stop();
  } catch (const std::exception& error) {
    std::cerr << "brk-echo-server: " << error.what() << std::endl;
    return 1;
  }
  return 0;
}
