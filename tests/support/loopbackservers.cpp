// Loopback servers for tests: scripted, silent, trickling and endless HTTP servers, and Python HTTPS and FTP.
#include "support/loopbackservers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A single send may take just part of the buffer, so the loop advances past what went out until
// nothing is left. MSG_NOSIGNAL turns a write to a closed connection into an error return; without
// it SIGPIPE would end the whole test process. An interrupted call is repeated, and other failures
// return false.
bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can hold.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

TLoopbackHttpServer::TLoopbackHttpServer() {
  FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, so tests running side by side don't collide;
  // getsockname below reads back which one it was.
  a.sin_port = 0;
  ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(FListen, 16);
  socklen_t len = sizeof a;
  ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
  FPort = ntohs(a.sin_port);
  // Started last, since Serve uses FListen from its first step.
  FThread = std::thread([this] { Serve(); });
}

TLoopbackHttpServer::~TLoopbackHttpServer() {
  // The order matters. The flag is set before the shutdown that wakes Serve from its unlimited
  // poll, so Serve sees it on waking, and the listener is closed only after the join, so the
  // thread never uses a descriptor number that has been given away. The join also waits for an
  // exchange in progress, so clients must have finished with their connections by then.
  FStop = true;
  ::shutdown(FListen, SHUT_RDWR);
  if (FThread.joinable()) FThread.join();
  ::close(FListen);
}

void TLoopbackHttpServer::Put(const std::string& path, const std::string& body) {
  std::lock_guard<std::mutex> lock(FLock);
  FFiles[path] = body;
}

std::string TLoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + path;
}

std::vector<THttpRequest> TLoopbackHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FRequests;
}

// Connections are answered one after another on this thread; further clients wait in the listen
// backlog until Answer returns.
void TLoopbackHttpServer::Serve() {
  while (!FStop) {
    pollfd p{FListen, POLLIN, 0};
    if (::poll(&p, 1, -1) <= 0) continue;
    if (FStop) break;
    const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (FStop) break;
      continue;
    }
    Answer(fd);
    ::close(fd);
  }
}

// Reads one request, records it, then sends the response from Handler or from the files. Serve
// closes fd afterwards, so the early returns here need no cleanup.
void TLoopbackHttpServer::Answer(int fd) {
  std::string data;
  char buffer[8192];
  size_t headerEnd;
  // The search runs over everything received so far, so a blank line split between two reads is
  // still found. A client that leaves before it is not recorded in FRequests.
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    data.append(buffer, static_cast<size_t>(n));
  }
  THttpRequest r;
  const std::string head = data.substr(0, headerEnd);
  size_t lineEnd = head.find("\r\n");
  const std::string first = head.substr(0, lineEnd);
  // For "GET /a.txt HTTP/1.1", s1 is 3 and s2 is 10, so the path is the 6 characters from position
  // 4: "/a.txt".
  const size_t s1 = first.find(' '), s2 = first.find(' ', s1 + 1);
  r.Method = first.substr(0, s1);
  r.Path = first.substr(s1 + 1, s2 - s1 - 1);
  // lineEnd is the line break before the header being read. The head was cut before its final
  // blank line, so the last header has no break after it: next becomes npos, the rest of the head
  // is taken, and the loop ends.
  while (lineEnd != std::string::npos) {
    const size_t next = head.find("\r\n", lineEnd + 2);
    const std::string line =
        head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      size_t v = colon + 1;
      while (v < line.size() && line[v] == ' ') ++v;
      // Names are lowered so that lookups such as "content-length" work however the client wrote
      // them. A repeated header keeps its last value.
      r.Headers[Lower(line.substr(0, colon))] = line.substr(v);
    }
    lineEnd = next;
  }
  // The read that completed the headers may already have brought the start of the body.
  r.Body = data.substr(headerEnd + 4);
  const auto length = r.Headers.find("content-length");
  if (length != r.Headers.end()) {
    const size_t want = static_cast<size_t>(std::atoll(length->second.c_str()));
    // A client that closes early leaves a shorter body; the request is still recorded and
    // answered.
    while (r.Body.size() < want) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      r.Body.append(buffer, static_cast<size_t>(n));
    }
  }
  THttpResponse response;
  std::function<THttpResponse(const THttpRequest&)> handler;
  {
    std::lock_guard<std::mutex> lock(FLock);
    // Recorded before anything is sent, so a client that has its answer will find its request in
    // Requests().
    FRequests.push_back(r);
    // Copied here and called after the lock is released, so a handler may itself call Put or
    // Requests, which take the same non-recursive mutex.
    handler = Handler;
    if (!handler) {
      const auto it = FFiles.find(r.Path);
      if (it == FFiles.end()) {
        response.Status = 404;
        response.Reason = "Not Found";
        response.Body = "not here";
      } else {
        response.Body = it->second;
      }
    }
  }
  if (handler) response = handler(r);
  const long long bodyLength =
      response.Generate ? response.GeneratedLength : static_cast<long long>(response.Body.size());
  // A length that differs from the body scripts a broken transfer: with a 10-byte body and 100
  // announced, the client sees the connection end 90 bytes early. Zero counts as an announced
  // length; only negative values fall back to the real one.
  const long long announced = response.AnnouncedLength >= 0 ? response.AnnouncedLength : bodyLength;
  std::string out = "HTTP/1.1 " + std::to_string(response.Status) + " " + response.Reason + "\r\n";
  out += "Content-Length: " + std::to_string(announced) + "\r\nConnection: close\r\n";
  for (const std::string& h : response.Headers) out += h + "\r\n";
  out += "\r\n";
  if (!SendAll(fd, out.data(), out.size())) return;
  // A HEAD answer carries the same headers, length included, but no body.
  if (r.Method == "HEAD") return;
  if (response.Generate) {
    std::vector<char> block(1 << 20);
    for (long long at = 0; at < bodyLength;) {
      // The last call asks only for what is left: a length of 2500000 is requested as 1048576,
      // 1048576 and 402848 when each block is filled. A generator that returns 0 ends the body
      // early.
      const size_t n = response.Generate(at, block.data(), std::min<size_t>(block.size(), bodyLength - at));
      if (n == 0 || !SendAll(fd, block.data(), n)) break;
      at += static_cast<long long>(n);
    }
  } else {
    SendAll(fd, response.Body.data(), response.Body.size());
  }
  ::shutdown(fd, SHUT_WR);
  // Let the client read to the end before the socket goes.
  while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
  }
}

TSilentServer::TSilentServer() {
  FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(FListen, 16);
  socklen_t len = sizeof a;
  ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
  FPort = ntohs(a.sin_port);
}

TSilentServer::~TSilentServer() { ::close(FListen); }

std::string TSilentServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + path;
}

// ---- A trickling server ---------------------------------------------------

TTrickleServer::TTrickleServer(int intervalMs, long long announced, bool announce)
    : FInterval(intervalMs), FAnnounced(announced), FAnnounce(announce) {
  FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(FListen, 16);
  socklen_t len = sizeof a;
  ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
  FPort = ntohs(a.sin_port);
  // Comes after the port and the listener are set, as Serve runs at once.
  FThread = std::thread([this] { Serve(); });
}

TTrickleServer::~TTrickleServer() {
  // No wake-up is needed: Serve polls for at most 5 ms at a time and then sees the flag. It closes
  // its remaining clients itself, without adding them to FClosed.
  FStop = true;
  if (FThread.joinable()) FThread.join();
  ::close(FListen);
}

std::string TTrickleServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + path;
}

// One thread serves all clients at once: each round accepts at most one connection, reads what has
// arrived, and on a tick sends one byte to each answered client that is still owed some.
void TTrickleServer::Serve() {
  struct TClient {
    int Fd;
    std::string Request;
    bool Answered = false;
    long long Sent = 0;
  };
  std::vector<TClient> clients;
  auto next = std::chrono::steady_clock::now();
  while (!FStop) {
    // Rebuilt each round: slot 0 is the listener and client i sits in slot i + 1.
    std::vector<pollfd> fds{{FListen, POLLIN, 0}};
    for (const TClient& c : clients) fds.push_back({c.Fd, POLLIN, 0});
    ::poll(fds.data(), fds.size(), 5);
    if (fds[0].revents & POLLIN) {
      const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) clients.push_back({fd, {}});
    }
    const bool tick = FInterval > 0 && std::chrono::steady_clock::now() >= next;
    // Counted from now rather than from the missed time, so a delayed thread doesn't catch up with
    // a burst of bytes.
    if (tick) next = std::chrono::steady_clock::now() + std::chrono::milliseconds(FInterval);
    for (size_t i = 0; i < clients.size();) {
      TClient& c = clients[i];
      bool gone = false;
      // A client accepted this round has no slot yet, and erasing one shifts those behind it away
      // from theirs. Comparing descriptors skips such clients for this round; poll reports their
      // data again in the next.
      if (i + 1 < fds.size() && fds[i + 1].fd == c.Fd && (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) {
        char buffer[4096];
        const ssize_t n = ::recv(c.Fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) c.Request.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR)) gone = true;
      }
      // The headers go out once, when the request's blank line has arrived. The first body byte
      // has to wait for a later round, as it is sent in the other branch.
      if (!gone && !c.Answered && c.Request.find("\r\n\r\n") != std::string::npos) {
        const std::string length = FAnnounce ? "Content-Length: " + std::to_string(FAnnounced) + "\r\n" : "";
        const std::string head = "HTTP/1.1 200 OK\r\n" + length + "Connection: close\r\n\r\n";
        gone = !SendAll(c.Fd, head.data(), head.size());
        c.Answered = true;
      } else if (!gone && c.Answered && tick && c.Sent < FAnnounced) {
        gone = !SendAll(c.Fd, "x", 1);
        ++c.Sent;
        // Without a length the body ends where the connection does.
        if (!gone && !FAnnounce && c.Sent == FAnnounced) ::shutdown(c.Fd, SHUT_WR);
      }
      if (gone) {
        ::close(c.Fd);
        // Counts failed sends as well as closes seen by recv.
        ++FClosed;
        clients.erase(clients.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  }
  for (const TClient& c : clients) ::close(c.Fd);
}

// ---- An endless server -----------------------------------------------------

TEndlessServer::TEndlessServer(long long most) : FMost(most) {
  FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(FListen, 16);
  socklen_t len = sizeof a;
  ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
  FPort = ntohs(a.sin_port);
  FThread = std::thread([this] { Serve(); });
}

TEndlessServer::~TEndlessServer() {
  FStop = true;
  if (FThread.joinable()) FThread.join();
  ::close(FListen);
}

std::string TEndlessServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + path;
}

// The count is never reset, so a close that happened before the call returns true immediately, and
// so do later calls.
bool TEndlessServer::WaitClosed() {
  std::unique_lock<std::mutex> l(FLock);
  return FChanged.wait_for(l, std::chrono::seconds(10), [this] { return FClosed > 0; });
}

// Serves one client at a time. FSent adds up over all connections, so FMost bounds the server's
// whole output: once it is used up, later clients get headers and no body.
void TEndlessServer::Serve() {
  std::vector<char> block(64 * 1024, 'e');
  while (!FStop) {
    pollfd p{FListen, POLLIN, 0};
    // The short timeouts here and below let the loops notice FStop, which nothing else would wake
    // them for.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::string request;
    char buffer[4096];
    bool gone = false;
    while (!FStop && request.find("\r\n\r\n") == std::string::npos) {
      pollfd r{fd, POLLIN, 0};
      if (::poll(&r, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        gone = true;
        break;
      }
      request.append(buffer, static_cast<size_t>(n));
    }
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    gone = gone || !SendAll(fd, head.data(), head.size());
    // Sends while the client takes it; waits a little at a time, so that the
    // server can be stopped.
    while (!gone && !FStop && FSent < FMost) {
      pollfd w{fd, POLLOUT, 0};
      if (::poll(&w, 1, 20) <= 0) continue;
      if (w.revents & (POLLERR | POLLHUP)) {
        gone = true;
        break;
      }
      // Non-blocking, because writable means room for some bytes, not for a whole block; a
      // blocking send could hold up the destructor's join. The limit is checked before each send,
      // so the total can pass FMost by less than one block.
      const ssize_t n = ::send(fd, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) FSent += n;
      else if (n < 0 && errno != EAGAIN && errno != EINTR) gone = true;
    }
    ::close(fd);
    // Only a connection lost from the client's side counts; ending because of FMost or FStop does
    // not.
    if (gone) {
      std::lock_guard<std::mutex> l(FLock);
      ++FClosed;
      FChanged.notify_all();
    }
  }
}

// ---- Python servers -------------------------------------------------------

bool TPythonServer::Start(const std::string& script, const std::vector<std::string>& args) {
  int out[2];
  // Close-on-exec keeps the pipe's own descriptors out of Python; the copy that dup2 makes as
  // standard output stays open.
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  std::vector<std::string> all = {"/usr/bin/python3", "-u", "-c", script};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers refer into the strings of all, which must not change before execv. Everything
  // is built before the fork, because the child of a threaded process should allocate nothing.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  FPid = ::fork();
  if (FPid == 0) {
    ::dup2(out[1], 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The parent has closed its write end, so a child that dies without printing ends the read loop
  // instead of blocking it. The empty line then gives port 0, which is reported as a failure.
  std::string line;
  char ch;
  while (::read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
  ::close(out[0]);
  FPort = std::atoi(line.c_str());
  if (FPort <= 0) Error = "the server did not start: " + line;
  return FPort > 0;
}

TPythonServer::~TPythonServer() {
  // The check matters: kill with -1 would signal every process the user may signal. The wait reaps
  // the child and makes sure it has gone before the test continues.
  if (FPid > 0) {
    ::kill(FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
  }
}

// The folder must end in a slash, since the file names are appended directly: "/tmp/t/" gives
// "/tmp/t/key.pem".
bool MakeLoopbackCertificate(const std::string& folder) {
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
      "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
      folder + "key.pem' -out '" + folder + "cert.pem' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

bool StartHttpsServer(TPythonServer& server, const std::string& folder) {
  // The certificate must exist beforehand; if loading it fails, the script ends before printing a
  // port and Start returns false. The port is printed once the socket listens, so a client can
  // connect as soon as Start returns.
  static const char* script = R"PY(
import http.server, ssl, sys, os
folder = sys.argv[1]
class Quiet(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=folder, **k)
    def log_message(self, *a):
        pass
httpd = http.server.HTTPServer(('127.0.0.1', 0), Quiet)
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(os.path.join(folder, 'cert.pem'), os.path.join(folder, 'key.pem'))
httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
print(httpd.server_address[1], flush=True)
httpd.serve_forever()
)PY";
  return server.Start(script, {folder});
}

bool StartFtpServer(TPythonServer& server, const std::string& folder, const std::string& commandLog,
                    const std::string& user, const std::string& password) {
  // With -c, sys.argv[0] is "-c", so the folder is 1, the log 2, and user and password 3 and 4;
  // more than 4 entries means both were given. The log line is written before the command is
  // processed, so refused folder changes are logged too.
  static const char* script = R"PY(
import sys, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
logging.disable(logging.CRITICAL)
folder, log = sys.argv[1], sys.argv[2]
a = DummyAuthorizer()
a.add_anonymous(folder)
if len(sys.argv) > 4:
    a.add_user(sys.argv[3], sys.argv[4], folder, perm='elr')
class Handler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        if cmd in ('CWD', 'XCWD', 'CDUP'):
            with open(log, 'a') as f:
                f.write(line + '\n')
        return super().pre_process_command(line, cmd, arg)
Handler.authorizer = a
s = FTPServer(('127.0.0.1', 0), Handler)
print(s.address[1], flush=True)
s.serve_forever()
)PY";
  std::vector<std::string> args = {folder, commandLog};
  // Without a user, the password is ignored and only anonymous login exists.
  if (!user.empty()) {
    args.push_back(user);
    args.push_back(password);
  }
  return server.Start(script, args);
}
