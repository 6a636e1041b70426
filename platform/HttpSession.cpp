/*
 * Runs blocking libcurl GETs and turns libcurl's callbacks into HttpReceiver calls. The
 * constructor sets up one easy handle, and every callback's user pointer is the session itself.
 * Get borrows the receiver for one call, resets the per-response state and performs the transfer.
 * While it runs, the callbacks report stages, hand over body bytes and may stop the transfer.
 * Afterwards Get picks one error text from the captured status line, libcurl's error buffer or the
 * response code.
 */
#include "platform/HttpSession.h"

#include <algorithm>
#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// A server that does not answer a connection attempt within this time is given up.
constexpr long kConnectTimeoutMs = 30000;
constexpr long kMaxRedirects = 10;

// Empty when no URL handle can be made, the URL does not parse or it has no host; curl_free
// releases the part libcurl allocated.
std::string HostOf(const std::string& url)
{
  std::string host;
  CURLU* parsed = curl_url();
  if (parsed == nullptr)
    return host;
  char* part = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    host = part;
    curl_free(part);
  }
  curl_url_cleanup(parsed);
  return host;
}

// "404 Not Found" from the status line "HTTP/1.1 404 Not Found\r\n".
std::string StatusOf(const std::string& line)
{
  // For "HTTP/1.1 404 Not Found\r\n", start is 8 and end is the index of the final 'd', so the
  // substring runs from 9 for end - 8 characters and stops at 'd'; no space, or only line ends
  // after it, gives empty.
  const size_t start = line.find(' ');
  if (start == std::string::npos)
    return std::string();
  const size_t end = line.find_last_not_of("\r\n");
  return end == std::string::npos || end <= start ? std::string() : line.substr(start + 1, end - start);
}

}  // namespace

// libcurl calls plain functions; each finds its session through the user pointer.
struct HttpSession::Callbacks {
  // The constructor sets each *DATA option to the session, so every callback's user pointer is
  // this.
  static HttpSession& Of(void* session) { return *static_cast<HttpSession*>(session); }

  static void Report(HttpSession& session, HttpStage stage, const std::string& info = std::string())
  {
    // A stage that fires outside Get, such as a cached connection closing later or when the handle
    // is destroyed, finds no receiver and is dropped.
    if (session.m_Receiver != nullptr)
      session.m_Receiver->OnStage(stage, info);
  }

  static int ResolverStart(void*, void*, void* session)
  {
    HttpSession& s = Of(session);
    char* url = nullptr;
    curl_easy_getinfo(static_cast<CURL*>(s.m_Handle.get()), CURLINFO_EFFECTIVE_URL, &url);
    // Kept so that OpenSocket can report the same host as resolved; returning 0 lets resolving go
    // on.
    s.m_Host = url != nullptr ? HostOf(url) : std::string();
    Report(s, HttpStage::kResolving, s.m_Host);
    return 0;
  }

  // libcurl opens a socket once it has the server's address.
  static curl_socket_t OpenSocket(void* session, curlsocktype, struct curl_sockaddr* address)
  {
    HttpSession& s = Of(session);
    Report(s, HttpStage::kResolved, s.m_Host);
    Report(s, HttpStage::kConnecting);
    // A socket made here is closed by CloseSocket, not by libcurl; on failure ::socket returns -1,
    // which libcurl treats as a bad socket.
    return ::socket(address->family, address->socktype, address->protocol);
  }

  static int CloseSocket(void* session, curl_socket_t socket)
  {
    Report(Of(session), HttpStage::kClosing);
    // The close result goes back to libcurl unchanged.
    const int closed = ::close(socket);
    Report(Of(session), HttpStage::kClosed);
    return closed;
  }

  // Called once the connection stands (a new or a reused one), just before the request goes.
  static int BeforeRequest(void* session, char*, char*, int, int)
  {
    Report(Of(session), HttpStage::kConnected);
    Report(Of(session), HttpStage::kSending);
    // Any other return would abort the request.
    return CURL_PREREQFUNC_OK;
  }

  static int Debug(CURL*, curl_infotype type, char*, size_t, void* session)
  {
    // Only outgoing header data marks the request as sent; all other debug data that
    // CURLOPT_VERBOSE produces is swallowed by returning 0.
    if (type == CURLINFO_HEADER_OUT)
      Report(Of(session), HttpStage::kSent);
    return 0;
  }

  // Each header line of each response, redirects included; a status line starts a response.
  static size_t Header(char* data, size_t unit, size_t count, void* session)
  {
    HttpSession& s = Of(session);
    const size_t size = unit * count;
    // A line shorter than five bytes cannot be a status line.
    const bool statusLine = size >= 5 && std::string(data, 5) == "HTTP/";
    // kReceived fires once per response: the status line sets the flag and the blank line clears
    // it, so every redirect and the final response each report once, and m_Status ends up as the
    // last response's.
    if (statusLine && !s.m_ResponseSeen) {
      s.m_ResponseSeen = true;
      s.m_Status = StatusOf(std::string(data, size));
      Report(s, HttpStage::kReceived);
    } else if (size <= 2) {
      s.m_ResponseSeen = false;  // the blank line that ends a response's headers
    }
    // Returning anything other than size would abort the transfer.
    return size;
  }

  static size_t Body(char* data, size_t unit, size_t count, void* session)
  {
    HttpSession& s = Of(session);
    const size_t size = unit * count;
    // Returning 0, less than size, makes libcurl stop with a write error; this happens when the
    // receiver refuses the data or none is set.
    return s.m_Receiver != nullptr && s.m_Receiver->OnBody(data, size) ? size : 0;
  }

  static int Progress(void* session, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
  {
    HttpSession& s = Of(session);
    // A nonzero return aborts the transfer; with no receiver it runs on.
    return s.m_Receiver == nullptr || s.m_Receiver->OnProgress() ? 0 : 1;
  }
};

void HttpSession::HandleDeleter::operator()(void* handle) const
{
  curl_easy_cleanup(static_cast<CURL*>(handle));
}

// If curl_easy_init fails, m_Handle stays null: IsOpen is false, the setters do nothing, and Get
// fails with CURLE_FAILED_INIT.
HttpSession::HttpSession(const std::string& agent) : m_Handle(curl_easy_init())
{
  static_assert(sizeof(m_ErrorBuffer) >= CURL_ERROR_SIZE, "libcurl's error buffer size");
  CURL* curl = static_cast<CURL*>(m_Handle.get());
  if (curl == nullptr)
    return;
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  // Keeps libcurl's timeouts from raising signals in the process.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  // One more redirect than this fails the request.
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  // An error status fails the request before any of its body is delivered.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  // The buffer is a member, so it lives as long as the handle that writes into it.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_ErrorBuffer);

  curl_easy_setopt(curl, CURLOPT_RESOLVER_START_FUNCTION, &Callbacks::ResolverStart);
  curl_easy_setopt(curl, CURLOPT_RESOLVER_START_DATA, this);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &Callbacks::OpenSocket);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, this);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &Callbacks::CloseSocket);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, this);
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &Callbacks::BeforeRequest);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, this);
  // The debug callback sees the request leave; it replaces libcurl's verbose printing.
  curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Callbacks::Debug);
  curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Callbacks::Header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Callbacks::Body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Callbacks::Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  // The progress callback is only called while NOPROGRESS is off.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

HttpSession::~HttpSession()
{
  // Closing the handle closes its connections, which reports to no one any more.
  m_Receiver = nullptr;
  m_Handle.reset();
}

void HttpSession::SetReceiveTimeout(uint32_t milliseconds)
{
  // A required rate of 1 byte per second over the span means a stall that long fails the transfer.
  SetMinimumRate(1, milliseconds);
}

void HttpSession::SetMinimumRate(uint32_t bytesPerSecond, uint32_t milliseconds)
{
  CURL* curl = static_cast<CURL*>(m_Handle.get());
  if (curl == nullptr)
    return;
  // libcurl measures a stall in whole seconds.
  const long seconds = milliseconds == 0 ? 0L : static_cast<long>((milliseconds + 999) / 1000);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, seconds == 0 ? 0L : static_cast<long>(bytesPerSecond));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds);
}

void HttpSession::SetDeadline(std::chrono::milliseconds deadline)
{
  CURL* curl = static_cast<CURL*>(m_Handle.get());
  if (curl != nullptr)
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<int64_t>(deadline.count(), 0)));
}

HttpResult HttpSession::Get(const std::string& url, HttpReceiver& receiver)
{
  HttpResult result;
  CURL* curl = static_cast<CURL*>(m_Handle.get());
  if (curl == nullptr) {
    result.errorText = curl_easy_strerror(CURLE_FAILED_INIT);
    return result;
  }
  // The callbacks read these fields during perform, so they are set first.
  m_Receiver = &receiver;
  m_ResponseSeen = false;
  m_Status.clear();
  // Cleared so that an earlier request's message is not reported again.
  m_ErrorBuffer[0] = '\0';
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // Cleared so that later callbacks, such as a cached connection closing, report to no receiver.
  m_Receiver = nullptr;
  // With FAILONERROR a status of 400 or above ends as CURLE_HTTP_RETURNED_ERROR, and the status
  // line captured by Header supplies the text, as in "The server answered 404 Not Found".
  if (code == CURLE_HTTP_RETURNED_ERROR && !m_Status.empty())
    result.errorText = "The server answered " + m_Status;  // its status with the reason, as sent
  else if (code != CURLE_OK)
    result.errorText = m_ErrorBuffer[0] != '\0' ? std::string(m_ErrorBuffer) : std::string(curl_easy_strerror(code));
  else if (status < 200 || status > 299)
    result.errorText = "The server answered with status " + std::to_string(status);
  else
    result.complete = true;
  return result;
}

}  // namespace platform
