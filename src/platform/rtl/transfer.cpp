// Network transfers over HTTP, HTTPS and FTP through libcurl, read block by block, with their limits.
#include "platform/rtl/transfer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <mutex>
#include <thread>

#include "platform/rtl/dynlib.h"

namespace {

std::mutex TrustLock;
std::string TrustedFile;
TTransferLimits Limits;

uint64_t NowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// libcurl, and the TLS, SSH and directory libraries under it, are loaded at
// the first transfer: linked in, they were loaded and set up at every start
// of the program, a sixth of its memory. Without the library every call
// fails as libcurl fails a call without a handle.
CURLcode MissingOption(CURL*, CURLoption, ...) { return CURLE_FAILED_INIT; }
CURLcode MissingInfo(CURL*, CURLINFO, ...) { return CURLE_FAILED_INIT; }

struct TCurlApi {
  decltype(&::curl_global_init) global_init = [](long) { return CURLE_FAILED_INIT; };
  decltype(&::curl_easy_init) easy_init = []() -> CURL* { return nullptr; };
  decltype(&::curl_easy_cleanup) easy_cleanup = [](CURL*) {};
  decltype(&::curl_easy_setopt) easy_setopt = MissingOption;
  decltype(&::curl_easy_getinfo) easy_getinfo = MissingInfo;
  decltype(&::curl_easy_pause) easy_pause = [](CURL*, int) { return CURLE_FAILED_INIT; };
  decltype(&::curl_easy_strerror) easy_strerror = [](CURLcode) {
    return "the network library (libcurl) could not be loaded";
  };
  decltype(&::curl_multi_init) multi_init = []() -> CURLM* { return nullptr; };
  decltype(&::curl_multi_cleanup) multi_cleanup = [](CURLM*) { return CURLM_BAD_HANDLE; };
  decltype(&::curl_multi_add_handle) multi_add_handle = [](CURLM*, CURL*) { return CURLM_BAD_HANDLE; };
  decltype(&::curl_multi_remove_handle) multi_remove_handle = [](CURLM*, CURL*) { return CURLM_BAD_HANDLE; };
  decltype(&::curl_multi_perform) multi_perform = [](CURLM*, int* running) {
    *running = 0;
    return CURLM_BAD_HANDLE;
  };
  decltype(&::curl_multi_info_read) multi_info_read = [](CURLM*, int* queued) -> CURLMsg* {
    *queued = 0;
    return nullptr;
  };
  decltype(&::curl_multi_timeout) multi_timeout = [](CURLM*, long* timeout) {
    *timeout = -1;
    return CURLM_BAD_HANDLE;
  };
  decltype(&::curl_multi_poll) multi_poll = [](CURLM*, curl_waitfd*, unsigned, int, int*) { return CURLM_BAD_HANDLE; };
  decltype(&::curl_slist_append) slist_append = [](curl_slist*, const char*) -> curl_slist* { return nullptr; };
  decltype(&::curl_slist_free_all) slist_free_all = [](curl_slist*) {};
};

template <typename F>
void Bind(HMODULE library, const char* name, F& f) {
  if (void* p = GetProcAddress(library, name)) f = reinterpret_cast<F>(p);
}

const TCurlApi& Curl() {
  static const TCurlApi api = [] {
    TCurlApi a;
    HMODULE library = LoadLibrary("libcurl.so.4");
    if (!library || !GetProcAddress(library, "curl_multi_poll")) return a;
    Bind(library, "curl_global_init", a.global_init);
    Bind(library, "curl_easy_init", a.easy_init);
    Bind(library, "curl_easy_cleanup", a.easy_cleanup);
    Bind(library, "curl_easy_setopt", a.easy_setopt);
    Bind(library, "curl_easy_getinfo", a.easy_getinfo);
    Bind(library, "curl_easy_pause", a.easy_pause);
    Bind(library, "curl_easy_strerror", a.easy_strerror);
    Bind(library, "curl_multi_init", a.multi_init);
    Bind(library, "curl_multi_cleanup", a.multi_cleanup);
    Bind(library, "curl_multi_add_handle", a.multi_add_handle);
    Bind(library, "curl_multi_remove_handle", a.multi_remove_handle);
    Bind(library, "curl_multi_perform", a.multi_perform);
    Bind(library, "curl_multi_info_read", a.multi_info_read);
    Bind(library, "curl_multi_timeout", a.multi_timeout);
    Bind(library, "curl_multi_poll", a.multi_poll);
    Bind(library, "curl_slist_append", a.slist_append);
    Bind(library, "curl_slist_free_all", a.slist_free_all);
    return a;
  }();
  return api;
}

void GlobalInit() {
  static const bool done = (Curl().global_init(CURL_GLOBAL_DEFAULT), true);
  (void)done;
}

// Data held back by the transfer before the reader takes it; past this the
// network is paused, so a slow reader never makes the buffer grow.
constexpr size_t MaxBuffered = 1 << 20;

}  // namespace

void AddTrustedCertificates(const std::string& pemFile) {
  std::lock_guard<std::mutex> lock(TrustLock);
  TrustedFile = pemFile;
}

void SetTransferLimits(const TTransferLimits& limits) {
  std::lock_guard<std::mutex> lock(TrustLock);
  Limits = limits;
}

TTransferLimits TransferLimits() {
  std::lock_guard<std::mutex> lock(TrustLock);
  return Limits;
}

// "73 hours": rounded up, in the largest unit that gives at least ten of
// them (a bound of three days and an hour is not said as four days).
std::string TransferSpanText(uint64_t ms) {
  static const struct {
    uint64_t Ms;
    const char* Name;
  } units[] = {{86400000, "day"}, {3600000, "hour"}, {60000, "minute"}};
  for (const auto& u : units)
    if (ms >= 10 * u.Ms) return std::to_string((ms + u.Ms - 1) / u.Ms) + " " + u.Name + "s";
  const uint64_t seconds = std::max<uint64_t>(1, (ms + 999) / 1000);
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

uint64_t TransferTimeBoundMs(long long size, const TTransferLimits& limits) {
  if (size <= 0 || limits.WholeRate <= 0) return 0;
  const uint64_t bytes = static_cast<uint64_t>(size), rate = static_cast<uint64_t>(limits.WholeRate);
  return bytes / rate * 1000 + (bytes % rate) * 1000 / rate + static_cast<uint64_t>(std::max(limits.RateWindowMs, 0));
}

std::string TransferHost(const std::string& url) {
  std::string s = url;
  const size_t scheme = s.find("://");
  if (scheme != std::string::npos) s = s.substr(scheme + 3);
  s = s.substr(0, s.find_first_of("/?#"));
  const size_t at = s.rfind('@');  // a log-in is never shown
  if (at != std::string::npos) s = s.substr(at + 1);
  if (!s.empty() && s[0] == '[') return s.substr(0, s.find(']') + 1);
  return s.substr(0, s.find(':'));
}

// A multi handle with one easy handle that is reused, so a server
// connection (an FTP control connection above all) outlives one transfer.
//
// While a transfer runs, a thread of its own drives the library: it receives
// into the buffer and holds the transfer's limits, whatever the caller's
// thread is doing meanwhile (a menu's or a dialog's loop run from OnWait
// included). The caller's thread touches the library only while no such
// thread runs, and shares with it only what the lock guards.
struct TTransferConnection {
  CURLM* Multi = nullptr;
  CURL* Easy = nullptr;
  curl_slist* HeaderList = nullptr;
  std::string Body;  // of a POST; must live while the transfer runs
  char ErrorBuffer[CURL_ERROR_SIZE] = {0};
  std::string Host;  // for messages
  TTransferWaitHook Hook;
  TTransferLimits Limits;
  bool Added = false;
  bool Abandoned = false;

  // Shared with the receiving thread.
  std::mutex Lock;
  std::condition_variable Changed;
  std::string Buffer;
  size_t BufferPos = 0;
  bool Paused = false;
  bool ResumeWanted = false;
  bool StopWanted = false;
  bool HeadersDone = false;
  bool Answered = false;  // the status and the length are known
  bool Done = false;
  CURLcode Result = CURLE_OK;
  std::string LastReply;  // FTP: the server's last reply line
  long Status = 0;
  curl_off_t Length = -1;
  uint64_t LastProgress = 0;
  uint64_t WindowStart = 0;
  uint64_t WindowBytes = 0;
  uint64_t Started = 0;     // when the transfer began
  long long KnownSize = 0;  // the body's size as the caller knows it (0: not known)
  std::thread Worker;

  TTransferConnection() {
    GlobalInit();
    Multi = Curl().multi_init();
    Easy = Curl().easy_init();
  }
  ~TTransferConnection() {
    Detach();
    if (Easy) Curl().easy_cleanup(Easy);
    if (Multi) Curl().multi_cleanup(Multi);
    if (HeaderList) Curl().slist_free_all(HeaderList);
  }
  size_t AvailableLocked() const { return Buffer.size() - BufferPos; }
  size_t Available() {
    std::lock_guard<std::mutex> l(Lock);
    return AvailableLocked();
  }
  // Ends the receiving thread (it stops at its next turn) and waits for it.
  void Stop() {
    if (!Worker.joinable()) return;
    {
      std::lock_guard<std::mutex> l(Lock);
      StopWanted = true;
    }
    Worker.join();
    StopWanted = false;
  }
  // The transfer has ended; the library and what it wrote are the caller's again.
  bool Finished() {
    {
      std::lock_guard<std::mutex> l(Lock);
      if (!Done) return false;
    }
    Stop();
    return true;
  }
  bool HeadersSeen() {
    std::lock_guard<std::mutex> l(Lock);
    return HeadersDone;
  }
  void Detach() {
    Stop();
    if (Added) Curl().multi_remove_handle(Multi, Easy);
    Added = false;
  }
  void Reset() {
    Detach();
    Buffer.clear();
    BufferPos = 0;
    Paused = ResumeWanted = HeadersDone = Answered = Done = Abandoned = false;
    Result = CURLE_OK;
    Status = 0;
    Length = -1;
    ErrorBuffer[0] = 0;
    LastProgress = WindowStart = Started = NowMs();
    WindowBytes = 0;
    KnownSize = 0;
  }
  void SetError(CURLcode code, const std::string& text) {
    Result = code;
    const size_t n = std::min(text.size(), sizeof ErrorBuffer - 1);
    std::memcpy(ErrorBuffer, text.data(), n);
    ErrorBuffer[n] = 0;
  }
  // Ends the transfer from the caller's thread.
  void Fail(CURLcode code, const std::string& text) {
    Stop();
    Done = true;
    SetError(code, text);
    Detach();
  }
  // The reason of a failure, with the host named.
  std::string Reason() const {
    std::string text = ErrorBuffer[0] ? ErrorBuffer : Curl().easy_strerror(Result);
    if (!Host.empty() && text.find(Host) == std::string::npos) text = Host + ": " + text;
    return text;
  }

  // Bytes of the body from the server (under the lock): the limits see the
  // progress, and the least rate counts them as the reader does. Header
  // lines are progress (Heard) but no bytes of the body.
  void Heard() { LastProgress = NowMs(); }
  void Arrived(size_t n) {
    Heard();
    WindowBytes += n;
  }

  static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* c = static_cast<TTransferConnection*>(user);
    const size_t n = size * count;
    std::lock_guard<std::mutex> l(c->Lock);
    if (c->AvailableLocked() >= MaxBuffered) {
      c->Paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    // What the reader took goes before the buffer grows.
    if (c->BufferPos > 0 && (c->BufferPos == c->Buffer.size() || c->BufferPos >= MaxBuffered)) {
      c->Buffer.erase(0, c->BufferPos);
      c->BufferPos = 0;
    }
    c->Buffer.append(data, n);
    c->HeadersDone = true;  // a body byte: the headers are behind
    c->Arrived(n);
    c->Changed.notify_all();
    return n;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* c = static_cast<TTransferConnection*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    bool blockEnd = false;
    long code = 0;
    if (line.empty()) {
      // The end of one header block; an interim 1xx block is followed by
      // another.
      Curl().easy_getinfo(c->Easy, CURLINFO_RESPONSE_CODE, &code);
      blockEnd = true;
    }
    std::lock_guard<std::mutex> l(c->Lock);
    c->Heard();
    if (blockEnd) {
      if (code >= 200 || code == 0) c->HeadersDone = true;
      c->Changed.notify_all();
    } else if (line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
               std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2]))) {
      c->LastReply = line;  // FTP replies come through here as well
    }
    return n;
  }

  static std::string Span(uint64_t ms) {
    return ms < 1000 ? std::to_string(ms) + " ms" : std::to_string((ms + 500) / 1000) + " s";
  }

  // The receiving thread: runs the library until the transfer ends, fails
  // by its limits, or the caller stops it.
  void Receive() {
    const std::string who = Host.empty() ? std::string("the server") : Host;
    for (;;) {
      bool resume = false;
      {
        std::lock_guard<std::mutex> l(Lock);
        if (StopWanted) return;
        if (ResumeWanted && Paused) {
          Paused = false;
          resume = true;
          LastProgress = WindowStart = NowMs();
          WindowBytes = 0;
        }
        ResumeWanted = false;
      }
      if (resume) Curl().easy_pause(Easy, CURLPAUSE_CONT);
      int running = 0;
      Curl().multi_perform(Multi, &running);
      bool ended = false;
      CURLcode result = CURLE_OK;
      int queued = 0;
      while (CURLMsg* m = Curl().multi_info_read(Multi, &queued)) {
        if (m->msg == CURLMSG_DONE && m->easy_handle == Easy) {
          ended = true;
          result = m->data.result;
        }
      }
      bool answered, headers;
      {
        std::lock_guard<std::mutex> l(Lock);
        answered = Answered;
        headers = HeadersDone;
      }
      long status = 0;
      curl_off_t length = -1;
      const bool answer = !answered && (headers || ended);
      if (answer) {
        Curl().easy_getinfo(Easy, CURLINFO_RESPONSE_CODE, &status);
        Curl().easy_getinfo(Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      }
      std::string failure;
      {
        std::lock_guard<std::mutex> l(Lock);
        if (answer) {
          Status = status;
          Length = length;
          Answered = true;
        }
        if (ended) {
          Done = true;
          Result = result;
        } else {
          const uint64_t now = NowMs();
          if (Paused) {
            // A paused transfer waits for its reader, not for the server.
            LastProgress = WindowStart = now;
            WindowBytes = 0;
          }
          const TTransferLimits& L = Limits;
          // A size known bounds the whole time: a server that keeps just
          // above the least rate in every window ends all the same.
          const long long size = Answered && Length > 0 ? static_cast<long long>(Length) : KnownSize;
          const uint64_t bound = TransferTimeBoundMs(size, L);
          if (L.StallMs > 0 && now - LastProgress > static_cast<uint64_t>(L.StallMs)) {
            failure = "No answer from " + who + " for " + Span(static_cast<uint64_t>(L.StallMs));
          } else if (bound > 0 && now - Started > bound) {
            failure = who + " takes longer than the " + TransferSpanText(bound) + " allowed for " +
                      std::to_string(size) + " bytes at " + std::to_string(L.WholeRate) +
                      " bytes a second over the whole transfer";
          } else if (L.RateWindowMs > 0 && L.MinRate > 0 &&
                     now - WindowStart >= static_cast<uint64_t>(L.RateWindowMs)) {
            const uint64_t span = now - WindowStart;
            if (WindowBytes * 1000 < static_cast<uint64_t>(L.MinRate) * span)
              failure = who + " sends too slowly: " + std::to_string(WindowBytes) + " bytes in " + Span(span) +
                        ", at least " + std::to_string(L.MinRate) + " bytes a second are needed";
            WindowStart = now;
            WindowBytes = 0;
          }
          if (!failure.empty()) {
            Done = true;
            SetError(CURLE_OPERATION_TIMEDOUT, failure);
          }
        }
        if (Done || answer) Changed.notify_all();
        if (Done && failure.empty()) return;
      }
      if (!failure.empty()) {
        // The connection goes at once: the server learns that it was given up.
        Curl().multi_remove_handle(Multi, Easy);
        Added = false;
        return;
      }
      // The sockets and the library's own timers are waited for. In some
      // states the library has work without saying so (opening an FTP data
      // connection), so a wait without its timer is kept short.
      long timeout = -1;
      Curl().multi_timeout(Multi, &timeout);
      if (timeout < 0 || timeout > 10) timeout = 10;
      if (timeout > 0) Curl().multi_poll(Multi, nullptr, 0, static_cast<int>(timeout), nullptr);
    }
  }

  void StartReceiving() {
    Worker = std::thread([this] { Receive(); });
  }

  // The caller's side: waits a little for news from the transfer, then
  // lets OnWait serve the caller's windows (or abandon the transfer).
  void Pump() {
    {
      std::unique_lock<std::mutex> l(Lock);
      if (!Done) Changed.wait_for(l, std::chrono::milliseconds(10));
      if (Done) {
        l.unlock();
        Stop();
        return;
      }
    }
    if (Hook && !Hook()) {
      Abandoned = true;
      Fail(CURLE_ABORTED_BY_CALLBACK, "Cancelled");
    }
  }
};

TTransfer::TTransfer() = default;

TTransfer::~TTransfer() { Close(); }

bool TTransfer::OpenUrl(const std::string& url) {
  Close();
  FConnection = std::make_shared<TTransferConnection>();
  FConnection->Host = TransferHost(url);
  CURL* e = FConnection->Easy;
  Curl().easy_setopt(e, CURLOPT_URL, url.c_str());
  Curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
  return Start(true);
}

bool TTransfer::OpenPost(const std::string& url, const std::string& body) {
  Close();
  FConnection = std::make_shared<TTransferConnection>();
  FConnection->Body = body;
  FConnection->Host = TransferHost(url);
  CURL* e = FConnection->Easy;
  Curl().easy_setopt(e, CURLOPT_URL, url.c_str());
  Curl().easy_setopt(e, CURLOPT_POSTFIELDS, FConnection->Body.data());
  Curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(FConnection->Body.size()));
  return Start(true);
}

bool TTransfer::Start(bool httpOptions) {
  TTransferConnection& c = *FConnection;
  CURL* e = c.Easy;
  c.Reset();
  const TTransferLimits limits = TransferLimits();
  c.Hook = OnWait;
  c.Limits = limits;
  FStatus = 0;
  FContentLength = -1;
  ErrorText.clear();
  ErrorCode = 0;
  Connected = false;
  Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &TTransferConnection::OnWrite);
  Curl().easy_setopt(e, CURLOPT_WRITEDATA, &c);
  Curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &TTransferConnection::OnHeader);
  Curl().easy_setopt(e, CURLOPT_HEADERDATA, &c);
  Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, c.ErrorBuffer);
  Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, limits.ConnectMs)));
  // Never a local file or another kind of address. A redirection is not
  // followed: its status is the answer, which the caller refuses.
  Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  Curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  Curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  Curl().easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024L);
  {
    std::lock_guard<std::mutex> lock(TrustLock);
    // The extra file replaces the bundle; the system's folder of
    // authorities stays in use beside it.
    if (!TrustedFile.empty()) Curl().easy_setopt(e, CURLOPT_CAINFO, TrustedFile.c_str());
  }
  if (httpOptions) {
    if (!Agent.empty()) Curl().easy_setopt(e, CURLOPT_USERAGENT, Agent.c_str());
    if (!Proxy.empty()) Curl().easy_setopt(e, CURLOPT_PROXY, Proxy.c_str());
    if (c.HeaderList) Curl().slist_free_all(c.HeaderList);
    c.HeaderList = nullptr;
    for (const std::string& h : Headers) c.HeaderList = Curl().slist_append(c.HeaderList, h.c_str());
    if (!KeepConnection) c.HeaderList = Curl().slist_append(c.HeaderList, "Connection: close");
    c.HeaderList = Curl().slist_append(c.HeaderList, "Cache-Control: no-cache");
    c.HeaderList = Curl().slist_append(c.HeaderList, "Pragma: no-cache");
    Curl().easy_setopt(e, CURLOPT_HTTPHEADER, c.HeaderList);
  }
  if (Curl().multi_add_handle(c.Multi, e) != CURLM_OK) {
    ErrorText = "The transfer could not be started";
    ErrorCode = -1;
    return false;
  }
  c.Added = true;
  c.StartReceiving();
  for (;;) {
    {
      std::lock_guard<std::mutex> l(c.Lock);
      if (c.Answered || c.Done) break;
    }
    c.Pump();
  }
  bool failed;
  {
    std::lock_guard<std::mutex> l(c.Lock);
    failed = c.Done && c.Result != CURLE_OK && c.AvailableLocked() == 0 && !c.HeadersDone;
    FStatus = static_cast<int>(c.Status);
    FContentLength = c.Length;
  }
  if (failed) {
    c.Finished();
    TakeError();
    c.Detach();
    return false;
  }
  FOpen = true;
  return true;
}

int TTransfer::Read(void* buffer, int size) {
  if (!FOpen || !FConnection || size <= 0) return 0;
  TTransferConnection& c = *FConnection;
  for (;;) {
    {
      std::lock_guard<std::mutex> l(c.Lock);
      if (c.AvailableLocked() > 0 || c.Done) break;
      if (c.Paused) c.ResumeWanted = true;
    }
    c.Pump();
  }
  size_t n;
  {
    std::lock_guard<std::mutex> l(c.Lock);
    n = std::min<size_t>(static_cast<size_t>(size), c.AvailableLocked());
    if (n > 0) {
      std::memcpy(buffer, c.Buffer.data() + c.BufferPos, n);
      c.BufferPos += n;
      if (c.AvailableLocked() == 0) {
        c.Buffer.clear();
        c.BufferPos = 0;
      }
      // Room again: the transfer goes on while the reader works.
      if (c.Paused && c.AvailableLocked() < MaxBuffered / 2) c.ResumeWanted = true;
    }
  }
  if (n == 0) {
    c.Finished();
    if (c.Result == CURLE_OK) return 0;
    TakeError();
    return -1;
  }
  return static_cast<int>(n);
}

void TTransfer::TakeError() {
  FConnection->Finished();
  ErrorCode = static_cast<int>(FConnection->Result);
  ErrorText = FConnection->Reason();
  curl_off_t connect = 0;
  Connected = Curl().easy_getinfo(FConnection->Easy, CURLINFO_CONNECT_TIME_T, &connect) == CURLE_OK && connect > 0;
}

bool TTransfer::Abandoned() const { return FConnection && FConnection->Abandoned; }

void TTransfer::SetKnownSize(long long size) {
  if (!FConnection) return;
  std::lock_guard<std::mutex> l(FConnection->Lock);
  FConnection->KnownSize = std::max(0ll, size);
}

void TTransfer::Close() {
  if (FConnection) FConnection->Detach();
  // An FTP session keeps its connection; a plain transfer lets it go here.
  FConnection.reset();
  FOpen = false;
}

void TTransfer::Pump() {
  if (FConnection) FConnection->Pump();
}

// ---- FTP -------------------------------------------------------------------

TFtpSession::TFtpSession(const std::string& host, int port, const std::string& user, const std::string& password,
                         bool passive)
    : FConnection(std::make_shared<TTransferConnection>()),
      FHost(host),
      FUser(user),
      FPassword(password),
      FPort(port),
      FPassive(passive) {
  FConnection->Host = TransferHost(host);
}

TFtpSession::~TFtpSession() = default;

namespace {

// A path for an FTP URL: each byte outside the unreserved set escaped, the
// separators kept; a leading '/' (absolute) becomes "%2F".
std::string EscapePath(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(path[i]);
    if (ch == '/' && i > 0) {
      out += '/';
    } else if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

}  // namespace

std::string TFtpSession::UrlOf(const std::string& name) const {
  std::string url = "ftp://" + FHost;
  if (FPort > 0) url += ":" + std::to_string(FPort);
  url += '/';
  std::string folder = FFolder;
  if ((folder.empty() || folder[0] != '/') && !FEntryPath.empty() && FEntryPath[0] == '/')
    folder = FEntryPath + (FEntryPath.back() == '/' || folder.empty() ? "" : "/") + folder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return url + EscapePath(folder + name);
}

void TFtpSession::TakeError(const TTransfer& t) {
  FConnection->Finished();
  const std::string reply = FConnection->LastReply;
  int code = 0;
  if (reply.size() >= 3) code = std::atoi(reply.substr(0, 3).c_str());
  if (code >= 400) {
    ErrorText = reply;
    ErrorCode = code;
  } else {
    ErrorText = t.ErrorText;
    ErrorCode = t.ErrorCode;
  }
}

namespace {

void SetFtpOptions(CURL* e, const std::string& user, const std::string& password, bool passive) {
  Curl().easy_setopt(e, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
  if (passive) {
    Curl().easy_setopt(e, CURLOPT_FTPPORT, nullptr);
    Curl().easy_setopt(e, CURLOPT_FTP_USE_EPSV, 0L);
  } else {
    Curl().easy_setopt(e, CURLOPT_FTPPORT, "-");
  }
  if (!user.empty() && !password.empty()) {
    Curl().easy_setopt(e, CURLOPT_USERNAME, user.c_str());
    Curl().easy_setopt(e, CURLOPT_PASSWORD, password.c_str());
  } else {
    Curl().easy_setopt(e, CURLOPT_USERNAME, "anonymous");
    Curl().easy_setopt(e, CURLOPT_PASSWORD, "anonymous@");
  }
  Curl().easy_setopt(e, CURLOPT_TRANSFERTEXT, 0L);
  Curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, nullptr);
  Curl().easy_setopt(e, CURLOPT_NOBODY, 0L);
  Curl().easy_setopt(e, CURLOPT_DIRLISTONLY, 0L);
}

}  // namespace

bool TFtpSession::Connect() {
  ErrorText.clear();
  ErrorCode = 0;
  TTransfer t;
  t.FConnection = FConnection;
  t.OnWait = OnWait;
  CURL* e = FConnection->Easy;
  SetFtpOptions(e, FUser, FPassword, FPassive);
  std::string url = "ftp://" + FHost;
  if (FPort > 0) url += ":" + std::to_string(FPort);
  url += "/";
  Curl().easy_setopt(e, CURLOPT_URL, url.c_str());
  // Log in and nothing else: no folder change, no listing, no transfer.
  Curl().easy_setopt(e, CURLOPT_NOBODY, 1L);
  Curl().easy_setopt(e, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
  bool ok = t.Start(false);
  while (ok && !FConnection->Finished()) FConnection->Pump();
  ok = ok && FConnection->Result == CURLE_OK;
  if (!ok) TakeError(t);
  // Folders are named from the log-in folder on: a path relative to it would
  // make the library go back there before every transfer.
  const char* entry = nullptr;
  if (ok && Curl().easy_getinfo(e, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry) FEntryPath = entry;
  FConnection->Detach();
  t.FConnection.reset();
  return ok;
}

void TFtpSession::SetCurrentDirectory(const std::string& folder) { FFolder = folder; }

bool TFtpSession::FindFile(const std::string& name, long long& size) {
  size = 0;
  TTransfer t;
  t.FConnection = FConnection;
  t.OnWait = OnWait;
  CURL* e = FConnection->Easy;
  SetFtpOptions(e, FUser, FPassword, FPassive);
  const std::string url = UrlOf("");
  Curl().easy_setopt(e, CURLOPT_URL, url.c_str());
  const std::string request = "LIST " + name;
  Curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.c_str());
  bool found = false;
  if (t.Start(false)) {
    std::string listing;
    char block[4096];
    int n;
    // A listing of one name is short; a hostile server gets no more than this.
    while ((n = t.Read(block, sizeof block)) > 0 && listing.size() < (1u << 20))
      listing.append(block, static_cast<size_t>(n));
    size_t start = 0;
    while (start < listing.size() && !found) {
      size_t end = listing.find('\n', start);
      if (end == std::string::npos) end = listing.size();
      std::string line = listing.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      found = ParseFtpListLine(line, name, size);
      start = end + 1;
    }
  } else {
    TakeError(t);
  }
  FConnection->Detach();
  Curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, nullptr);
  t.FConnection.reset();
  return found;
}

std::unique_ptr<TTransfer> TFtpSession::OpenFile(const std::string& name) {
  auto t = std::make_unique<TTransfer>();
  t->FConnection = FConnection;
  t->OnWait = OnWait;
  CURL* e = FConnection->Easy;
  SetFtpOptions(e, FUser, FPassword, FPassive);
  const std::string url = UrlOf(name);
  Curl().easy_setopt(e, CURLOPT_URL, url.c_str());
  if (!t->Start(false)) {
    TakeError(*t);
    return nullptr;
  }
  // A refusal of the file (550) ends the transfer before any byte.
  if (FConnection->Finished() && FConnection->Result != CURLE_OK && FConnection->Available() == 0) {
    TakeError(*t);
    FConnection->Detach();
    return nullptr;
  }
  return t;
}

bool ParseFtpListLine(const std::string& line, const std::string& name, long long& size) {
  std::vector<std::string> fields;
  std::vector<size_t> starts;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    const size_t s = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    fields.push_back(line.substr(s, i - s));
    starts.push_back(s);
  }
  auto number = [](const std::string& f, long long& v) {
    if (f.empty() || f.size() > 18) return false;
    for (char ch : f)
      if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
    v = std::stoll(f);
    return true;
  };
  auto baseName = [](const std::string& s) {
    const size_t slash = s.find_last_of('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
  };
  // Unix: mode links owner group size month day time-or-year name...
  if (fields.size() >= 9 && (fields[0][0] == '-' || fields[0][0] == 'l')) {
    const std::string shown = line.substr(starts[8]);
    long long v;
    if (baseName(shown) == name && number(fields[4], v)) {
      size = v;
      return true;
    }
    return false;
  }
  // DOS: date time size-or-<DIR> name...
  if (fields.size() >= 4 && fields[0].find('-') != std::string::npos) {
    const std::string shown = line.substr(starts[3]);
    long long v;
    if (baseName(shown) == name && number(fields[2], v)) {
      size = v;
      return true;
    }
  }
  return false;
}
