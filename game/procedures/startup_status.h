// How far the start-up got, for whoever runs the game and has to tell its
// user why a run ended (the procedures themselves only wait).
#pragma once

#include <string>

namespace Brackenly {

struct StartupStatus {
  enum class State {
    NotStarted,  // no procedure is current (a boot scene without procedures)
    Running,     // a start-up procedure is current and may still finish
    Blocked,     // the start-up can never finish: something it waits for failed
    Finished,    // the scripts have started
  };
  State Current = State::NotStarted;
  std::string Procedure;  // type name of the current procedure, when known
  std::string Detail;     // Running: what it waits for; Blocked: what failed
};

// Cheap: no text is built; safe to ask every frame.
bool StartupFinished();
bool StartupBlocked();
// The full status with its texts.
StartupStatus GetStartupStatus();

}  // namespace Brackenly
