/*
 * Holds screenshot requests in first-in, first-out order between the code that asks for a picture
 * and the code that renders it. Path and size are checked on entry, so a request that is taken has
 * already passed them.
 */
#include "engine/gfx/screenshot_requests.h"

#include <deque>

#include <fmt/format.h>

#include "engine/core/exception.h"

namespace engine {
namespace {
std::deque<ScreenshotRequest>& Queue() {
  static std::deque<ScreenshotRequest> queue;
  return queue;
}
}  // namespace

void RequestScreenshot(ScreenshotRequest request) {
  if (request.path.empty()) throw EngineException("Invalid screenshot path ''; expected a PNG file name.");
  // Zero is accepted for each side on its own, so 0x720 passes.
  if (request.width < 0 || request.width > 8192 || request.height < 0 || request.height > 8192) {
    throw EngineException(fmt::format("Invalid screenshot size {}x{}; expected each from 1 to 8192, or 0 for the "
                                      "screen size.",
                                      request.width, request.height));
  }
  Queue().push_back(std::move(request));
}

bool TakeScreenshotRequest(ScreenshotRequest& out) {
  if (Queue().empty()) return false;
  out = std::move(Queue().front());
  Queue().pop_front();
  return true;
}

void ClearScreenshotRequests() { Queue().clear(); }

}  // namespace engine
