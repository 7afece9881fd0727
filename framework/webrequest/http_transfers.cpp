/*
 * Runs HTTP requests side by side on one libcurl multi handle without blocking. Start sets up a
 * transfer and registers it under an id, and Poll moves all transfers forward and delivers the
 * finished ones, so nothing progresses unless Poll is called again and again. Received bytes go to
 * the request's sink if it has one, otherwise into a buffer that becomes the result's body. The
 * map of transfers owns the handles, and libcurl holds raw pointers into its entries, so a handle
 * leaves the multi handle before its entry is destroyed.
 */
#include "framework/webrequest/http_transfers.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "framework/core/exception.h"

namespace framework {

namespace {

// libcurl's global setup must come before its other use; call_once keeps that to a single run even
// with several threads.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // above 127 can have.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool HasControlBreak(std::string_view text) {
  // The length is given because the list itself contains a NUL; without it the view would end
  // after the line feed.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

const char* HttpMethodName(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Put: return "PUT";
  }
  return "GET";
}

// Headers are sent as text lines, so a value such as "a\r\nX: b" would become two headers, and a
// NUL would cut the C string handed to libcurl. A colon or space in a name would change where the
// name ends.
void CheckHttpHeaders(const std::vector<HttpHeader>& headers) {
  for (const auto& header : headers) {
    bool badName = header.Name.empty() || HasControlBreak(header.Name);
    for (const char c : header.Name) badName = badName || c == ':' || std::isspace(static_cast<unsigned char>(c));
    if (badName) throw FrameworkException("Invalid HTTP header name '" + header.Name + "'.");
    if (HasControlBreak(header.Value)) {
      throw FrameworkException("Invalid value of HTTP header '" + header.Name + "': it holds a line break or NUL.");
    }
  }
}

// Must stay at one address while its handle exists, since libcurl keeps pointers to this object,
// its body and its error buffer.
struct HttpTransfers::Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;  // kept alive: curl reads the post data from here
  std::string uri;
  HttpMethod method = HttpMethod::Get;
  HttpDoneCallback done;
  HttpDataSink sink;
  std::string response;
  std::string sinkError;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // The handle must already be out of the multi handle, or never have been added.
  ~Transfer() {
    curl_slist_free_all(headers);
    if (easy != nullptr) curl_easy_cleanup(easy);
  }

  // Returning fewer bytes than were offered makes libcurl abort the transfer, which is how a sink
  // stops it. The sink also gets the status, so it can tell a partial answer from a full one or an
  // error page.
  static size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (!self->sink) {
      self->response.append(data, n);
      return n;
    }
    long status = 0;
    curl_easy_getinfo(self->easy, CURLINFO_RESPONSE_CODE, &status);
    // Exceptions must not cross libcurl's C frames.
    try {
      return self->sink(status, std::string_view(data, n)) ? n : 0;
    } catch (const std::exception& error) {
      self->sinkError = error.what();
      return 0;
    }
  }
};

HttpTransfers::HttpTransfers() {
  GlobalInit();
  m_Multi = curl_multi_init();
  if (m_Multi == nullptr) throw FrameworkException("Failed to create the HTTP transfer handle.");
}

HttpTransfers::~HttpTransfers() {
  for (auto& [id, transfer] : m_Transfers) curl_multi_remove_handle(m_Multi, transfer->easy);
  m_Transfers.clear();
  curl_multi_cleanup(m_Multi);
}

int HttpTransfers::Start(const HttpTransferRequest& request, HttpDoneCallback done, HttpDataSink sink) {
  // Checked before any handle exists, so bad headers leave nothing to clean up.
  CheckHttpHeaders(request.Headers);
  auto transfer = std::make_unique<Transfer>();
  transfer->easy = curl_easy_init();
  if (transfer->easy == nullptr) throw FrameworkException("Failed to create an HTTP transfer for '" + request.Uri + "'.");
  transfer->uri = request.Uri;
  transfer->method = request.Method;
  transfer->done = std::move(done);
  transfer->sink = std::move(sink);
  transfer->body = request.Body;
  CURL* easy = transfer->easy;
  const int id = m_NextId++;
  if (m_NextId <= 0) m_NextId = 1;

  // libcurl copies string options like this one, so they may point to temporaries. The post data
  // and the header list are not copied and therefore live in the transfer.
  curl_easy_setopt(easy, CURLOPT_URL, request.Uri.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  // Only web addresses: a request must never read local files or other schemes.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirect targets have a protocol list of their own, so a web address can not lead on to a
  // file.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  // Certificates are always checked; a CA file only adds a trusted root
  // (the system folder of roots stays in use).
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 demands that the certificate match the host name.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.CaFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, request.CaFile.c_str());
  if (request.TimeoutSeconds > 0.0F) {
    // A timeout of 0.0004 seconds truncates to 0 ms, which libcurl reads as no limit, so it is
    // raised to 1.
    const long ms = static_cast<long>(request.TimeoutSeconds * 1000.0F);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms > 0 ? ms : 1L);
  }
  if (request.StallTimeoutSeconds > 0.0F) {
    // Rounded up to whole seconds, so 2.5 becomes 3. The transfer ends after that long below one
    // byte per second, while a slow but steady download goes on.
    const long seconds = std::max(1L, static_cast<long>(std::ceil(request.StallTimeoutSeconds)));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, seconds);
  }
  // A plain Range header, not libcurl's resume: a server that ignores ranges
  // answers 200 with the whole body, and the caller decides what to do.
  const std::string range = fmt::format("{}-", request.ResumeFrom);
  // Resuming from 500 asks for "500-", everything from byte 500 on. At 0 no range is sent.
  if (request.ResumeFrom > 0) curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());

  switch (request.Method) {
    case HttpMethod::Get: curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L); break;
    case HttpMethod::Post:
    case HttpMethod::Put:
      // PUT reuses the POST setup to send its body from memory and changes just the method word.
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
      // The explicit size lets a body contain NUL bytes; otherwise libcurl would measure it with
      // strlen.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
      if (request.Method == HttpMethod::Put) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
      break;
  }

  bool contentTypeGiven = false;
  for (const auto& header : request.Headers) {
    // A Content-Type among the caller's headers, in any letter case, wins over the request's
    // ContentType.
    contentTypeGiven = contentTypeGiven || EqualsIgnoreCase(header.Name, "Content-Type");
    transfer->headers = curl_slist_append(transfer->headers, (header.Name + ": " + header.Value).c_str());
  }
  if (!contentTypeGiven) {
    // "Content-Type:" alone stops libcurl from adding its form type to a body.
    const std::string line = request.ContentType.empty() ? "Content-Type:" : "Content-Type: " + request.ContentType;
    if (request.Method != HttpMethod::Get) transfer->headers = curl_slist_append(transfer->headers, line.c_str());
  }
  transfer->headers = curl_slist_append(transfer->headers, "Expect:");  // no 100-continue round trip
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

  if (curl_multi_add_handle(m_Multi, easy) != CURLM_OK) {
    // The transfer is not in the map yet, so leaving here frees its handle and headers.
    throw FrameworkException("Failed to start an HTTP transfer for '" + request.Uri + "'.");
  }
  m_Transfers.emplace(id, std::move(transfer));
  return id;
}

// The done callback is not called for a cancelled transfer. An id that has finished or is unknown
// gives false.
bool HttpTransfers::Cancel(int id) {
  auto it = m_Transfers.find(id);
  if (it == m_Transfers.end()) return false;
  curl_multi_remove_handle(m_Multi, it->second->easy);
  m_Transfers.erase(it);
  return true;
}

void HttpTransfers::Poll() {
  if (m_Transfers.empty()) return;
  int running = 0;
  curl_multi_perform(m_Multi, &running);
  // Collect first: callbacks may add or remove handles, which ends the
  // validity of the messages read so far.
  std::vector<std::pair<Transfer*, CURLcode>> finished;
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(m_Multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    void* self = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &self);
    finished.emplace_back(static_cast<Transfer*>(self), message->data.result);
  }
  for (auto& [pointer, code] : finished) {
    // The pointer is compared but not followed, since an earlier callback may have destroyed the
    // transfer.
    auto it = m_Transfers.begin();
    while (it != m_Transfers.end() && it->second.get() != pointer) ++it;
    if (it == m_Transfers.end()) continue;  // cancelled by an earlier callback
    // Taken out of the map before its callback runs, so the callback may start or cancel
    // transfers, and cancelling its own id returns false.
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    m_Transfers.erase(it);
    curl_multi_remove_handle(m_Multi, transfer->easy);

    HttpTransferResult result;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &result.StatusCode);
    const char* method = HttpMethodName(transfer->method);
    if (code != CURLE_OK) {
      // The sink's own error comes first because libcurl would just report a failed write; next
      // its detailed message, then the general text for the code.
      std::string reason = !transfer->sinkError.empty() ? transfer->sinkError
                           : transfer->errorBuffer[0] != '\0' ? std::string(transfer->errorBuffer)
                                                              : std::string(curl_easy_strerror(code));
      result.ErrorMessage = fmt::format("Failed to {} '{}': {}.", method, transfer->uri, reason);
    } else if (result.StatusCode < 200 || result.StatusCode > 299) {
      // libcurl counts a 404 as a completed transfer, so the status is judged separately. A 206
      // answer to a range request passes as success.
      result.ErrorMessage = fmt::format("Failed to {} '{}': HTTP status {}.", method, transfer->uri, result.StatusCode);
    } else {
      result.Success = true;
    }
    // Handed over on failure too, so the caller can read an error page; with a sink it is empty.
    result.Body = std::move(transfer->response);
    if (transfer->done) transfer->done(std::move(result));
  }
}

}  // namespace framework
