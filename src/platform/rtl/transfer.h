// Network transfers over HTTP, HTTPS and FTP (libcurl underneath), read by
// the caller block by block so that it can serve its windows in between.
//
// HTTP: certificates are verified against the system's authorities (plus any
// file given to AddTrustedCertificates); a redirection is not followed (its
// status is the answer). Without a proxy name the system's
// configured access applies (the proxy variables of the environment).
//
// Every transfer has a time limit for making its connection, one for
// silence and a least rate: a server that accepts and then sends nothing, or
// sends a trickle, ends the transfer with an error naming the host. A body
// whose size is known (announced, or given with SetKnownSize) has a bound on
// its whole time as well (TransferTimeBoundMs). A thread
// of the transfer's own receives and holds these limits, so they hold
// whatever loop the caller's thread runs meanwhile. While a transfer waits
// for the network it calls its OnWait at short intervals, so a window can be
// served and a transfer abandoned.
//
// FTP: a TFtpSession keeps one control connection; its folder is changed at
// most once per folder, files are looked up in the folder's listing and read
// through passive or active data connections.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Adds a PEM file of certificates trusted for HTTPS besides the system's
// (process-wide, for transfers opened afterwards); an empty name forgets them.
void AddTrustedCertificates(const std::string& pemFile);

// Limits of transfers opened afterwards (process-wide).
struct TTransferLimits {
  int ConnectMs = 20000;  // to make the connection
  int StallMs = 30000;    // without a byte from the server
  // A server that sends, in any whole window of this length, fewer than
  // MinRate bytes a second on average is given up: at one byte a second a
  // file of a megabyte would take eleven days.
  int RateWindowMs = 60000;
  int MinRate = 1024;
  // A body of known size must come at this average rate over the whole
  // transfer (after one rate window for its start), far above the least
  // rate: a server that keeps just above MinRate in every window would
  // otherwise take days over a large file. 0: no such bound.
  int WholeRate = 16384;
};
void SetTransferLimits(const TTransferLimits& limits);
TTransferLimits TransferLimits();
// The longest a transfer of a body of size bytes may take, from its start:
// its bytes at the whole-transfer rate (WholeRate), and one rate window for
// the start. 0 (no bound) when the size is not known or WholeRate is 0.
uint64_t TransferTimeBoundMs(long long size, const TTransferLimits& limits = TransferLimits());

// A span of time allowed as every message of a transfer's bound says it,
// rounded up: "1 second" (never "0 seconds"), "67 seconds", "12 minutes" from
// ten minutes on, "3 hours", "2 days".
std::string TransferSpanText(uint64_t ms);

// The host part of a URL, without a log-in and without the port.
std::string TransferHost(const std::string& url);

// Called while a transfer waits for the network; false abandons it.
using TTransferWaitHook = std::function<bool()>;

struct TTransferConnection;

// One transfer: opened, read to its end (or abandoned), closed.
class TTransfer {
public:
  // Nothing open yet.
  TTransfer();
  ~TTransfer();
  TTransfer(const TTransfer&) = delete;
  TTransfer& operator=(const TTransfer&) = delete;

  // Options of the next OpenUrl / OpenPost.
  std::string Agent;                 // User-Agent
  std::string Proxy;                 // empty: the system's configured access
  std::vector<std::string> Headers;  // extra request lines, "Name: value"
  bool KeepConnection = false;       // ask the server to keep the connection
  TTransferWaitHook OnWait;

  // Sends a GET (HTTP, HTTPS) and waits for the response's status line and
  // headers. False when no response came (no connection, a refused
  // certificate, a bad URL): ErrorText and ErrorCode say why.
  bool OpenUrl(const std::string& url);
  // Sends a POST with the body; as OpenUrl.
  bool OpenPost(const std::string& url, const std::string& body);

  // The response's status (HTTP) or 0.
  int StatusCode() const { return FStatus; }
  // The length the server announced; -1 when it gave none.
  long long ContentLength() const { return FContentLength; }
  // The body's size as the caller knows it from elsewhere, which bounds the
  // whole time of a transfer whose server announced no length.
  void SetKnownSize(long long size);
  // Up to size bytes of the body: the count, 0 at its end, -1 when the
  // transfer failed (the connection broke, the body ended short of its
  // announced length). Waits only for the network.
  int Read(void* buffer, int size);
  // Ends the transfer at once; Read gives 0 afterwards.
  void Close();

  // Why the last open or read failed: the text for the user and the transfer
  // library's code (-1 for a failure of our own).
  std::string ErrorText;
  int ErrorCode = 0;
  // The last failure came after a connection was made (to the server or
  // its proxy): the request itself failed.
  bool Connected = false;
  // The last failure was OnWait abandoning the transfer.
  bool Abandoned() const;

private:
  friend class TFtpSession;
  void TakeError();
  bool Start(bool headersOnly);
  void Pump();

  std::shared_ptr<TTransferConnection> FConnection;
  int FStatus = 0;
  long long FContentLength = -1;
  bool FOpen = false;
};

// An FTP connection and its state on the server.
class TFtpSession {
public:
  // port 0: the FTP port. User and password empty: anonymous.
  TFtpSession(const std::string& host, int port, const std::string& user, const std::string& password, bool passive);
  ~TFtpSession();
  TFtpSession(const TFtpSession&) = delete;
  TFtpSession& operator=(const TFtpSession&) = delete;

  // Connects and logs in; false with ErrorText (the server's answer when it
  // gave one) and ErrorCode (its reply code, else the library's error).
  bool Connect();
  // The folder later names are taken in (relative to the log-in folder, or
  // absolute when it starts with '/').
  void SetCurrentDirectory(const std::string& folder);
  const std::string& CurrentDirectory() const { return FFolder; }
  // The size of a file from the folder's listing; false when it is not listed.
  bool FindFile(const std::string& name, long long& size);
  // Opens a file of the current folder for reading (binary); null when the
  // server refuses it.
  std::unique_ptr<TTransfer> OpenFile(const std::string& name);

  // Given to every transfer of the session.
  TTransferWaitHook OnWait;
  // Why the session's last call failed, as its transfer said.
  std::string ErrorText;
  int ErrorCode = 0;

private:
  std::string UrlOf(const std::string& name) const;
  void TakeError(const TTransfer& t);

  std::shared_ptr<TTransferConnection> FConnection;
  std::string FHost, FUser, FPassword, FFolder, FEntryPath;
  int FPort;
  bool FPassive;
};

// The size field of one line of an FTP listing (the Unix "ls -l" form or the
// DOS form) whose name is name; false when the line is not about that name.
bool ParseFtpListLine(const std::string& line, const std::string& name, long long& size);
