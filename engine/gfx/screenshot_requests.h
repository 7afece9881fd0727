// Screenshot requests: scripts (and tests) ask for a picture of the frame;
// whoever drives the frames (the runner) takes them after the frame and
// renders them. Main thread only.
#pragma once

#include <string>

namespace engine {

struct ScreenshotRequest {
  std::string path;  // PNG file to write
  int width = 0;     // 0: the screen size
  int height = 0;
};

// Queues a picture of the current frame. Throws EngineException for an
// empty path or a size outside 0..8192.
void RequestScreenshot(ScreenshotRequest request);
// Takes the oldest queued request; false when none waits.
bool TakeScreenshotRequest(ScreenshotRequest& out);
// Drops every queued request (the end of a run).
void ClearScreenshotRequests();

}  // namespace engine
