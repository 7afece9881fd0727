// HTTP transfers on one libcurl multi handle, polled from the main thread:
// no thread of its own. Used by the web-request and download managers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

enum class HttpMethod { Get, Post, Put };

// "GET", "POST" or "PUT".
const char* HttpMethodName(HttpMethod method);

struct HttpHeader {
  std::string Name;
  std::string Value;
};

// Throws FrameworkException naming the header (never its value, which may
// be a secret) when a name is empty or holds ':' or whitespace, or a name or
// value holds CR, LF or NUL: such a header could forge further headers.
void CheckHttpHeaders(const std::vector<HttpHeader>& headers);

struct HttpTransferRequest {
  HttpMethod Method = HttpMethod::Get;
  std::string Uri;                  // http or https only
  std::string Body;                 // sent by POST and PUT
  std::string ContentType;          // empty: no Content-Type unless a header names one
  std::vector<HttpHeader> Headers;  // a "Content-Type" here wins over ContentType
  float TimeoutSeconds = 30.0F;     // whole transfer; 0: none
  float StallTimeoutSeconds = 0.0F; // longest wait for a byte (and to connect); 0: none
  std::int64_t ResumeFrom = 0;      // above 0: asks for the bytes from there on (Range)
  // Extra certificate authorities (PEM file) trusted for https besides the
  // system's; empty: the system's only. Peer and host verification stay on
  // whatever this holds: there is no switch to turn them off.
  std::string CaFile;
};

struct HttpTransferResult {
  bool Success = false;   // transport fine and status 2xx
  long StatusCode = 0;    // 0 when no response came
  std::string ErrorMessage;
  std::string Body;       // the response body, unless a sink took it
};

// Receives body bytes as they arrive, with the response status; returning
// false aborts the transfer (it then fails with `abortMessage` when set).
using HttpDataSink = std::function<bool(long statusCode, std::string_view bytes)>;
using HttpDoneCallback = std::function<void(HttpTransferResult result)>;

class HttpTransfers {
 public:
  HttpTransfers();
  ~HttpTransfers();  // cancels what runs, without callbacks
  HttpTransfers(const HttpTransfers&) = delete;
  HttpTransfers& operator=(const HttpTransfers&) = delete;

  // Starts a transfer and returns its id (never 0). `done` runs exactly once,
  // from a later Poll, unless the transfer is cancelled. Throws
  // FrameworkException for bad headers.
  int Start(const HttpTransferRequest& request, HttpDoneCallback done, HttpDataSink sink = {});

  // Stops a transfer without calling back; false when it is not running.
  bool Cancel(int id);

  // Moves every transfer on and calls back those that finished. Callbacks
  // may start and cancel transfers.
  void Poll();

  int ActiveCount() const { return static_cast<int>(m_Transfers.size()); }

 private:
  struct Transfer;

  void* m_Multi;  // CURLM*
  std::map<int, std::unique_ptr<Transfer>> m_Transfers;
  int m_NextId = 1;
};

}  // namespace framework
