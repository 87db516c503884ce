// TNetUpdate's transfers: the control file, the listed files and texts over
// HTTP(S), FTP or from a folder; Basic authorisation; the post of update
// information; the HTML message.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dialogs.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/process.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/textfile.h"
#include "platform/rtl/transfer.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/loophold.h"
#include "platform/ui/controls/stdctrls.h"
#include "webupdate/base64.h"
#include "webupdate/cabinet_files.h"
#include "webupdate/crc32.h"
#include "webupdate/dialogs.h"
#include "webupdate/login_dialog.h"
#include "webupdate/net_update.h"
#include "webupdate/update_writes.h"

namespace {

// An update freed while its run let the windows work (its window went) ends
// the run there: nothing of it is touched again, and the silent exception
// takes the run's frames down to the event that started it.
void ServeWindowsHolding(const TLoopHold& Held) {
  if (!Application->ProcessMessages(Held)) throw EAbort("The update was freed while it ran");
}

// Lets the windows work between blocks. Serving them after every 4 KiB
// block would cost more than the block itself on a fast link; every 16th
// block, and whenever 5 ms have passed, keeps them answering just the same.
void ServeWindows(TNetUpdate* Update) {
  static unsigned blocks = 0;
  static uint64_t last = 0;
  const uint64_t now = GetTickCount();
  if (blocks++ % 16 != 0 && now - last < 5) return;
  ServeWindowsHolding(TLoopHold{Update});
  last = GetTickCount();
}

}  // namespace

std::string TNetUpdate::FileNameFromURL(const std::string& AURL) {
  std::string name = AURL;
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  // Control files written on other systems may name paths with backslashes.
  const size_t back = name.find_last_of('\\');
  if (back != std::string::npos) name = name.substr(back + 1);
  if (OnFileNameFromURL) OnFileNameFromURL(this, AURL, name);
  return name;
}

std::string TNetUpdate::HostFromURL(const std::string& AURL) {
  std::string s = AURL;
  const size_t scheme = s.find("://");
  if (scheme != std::string::npos) s = s.substr(scheme + 3);
  return s.substr(0, s.find('/'));
}

std::string TNetUpdate::AddProxyLogin(const std::string& AURL) const {
  if (ProxyUserID.empty() || UpperCase(AURL.substr(0, 7)) != "HTTP://") return AURL;
  return "http://" + ProxyUserID + ":" + ProxyPassword + "@" + AURL.substr(7);
}

bool TNetUpdate::KeepWaiting() {
  ServeWindows(this);
  bool cancel = false;
  if (OnProgressCancel) OnProgressCancel(this, cancel);
  if (cancel) FWaitCancelled = true;
  return !cancel;
}

bool TNetUpdate::IsSafeName(const std::string& Name) {
  // A hidden file (".bashrc", ".profile") is the user's, never one of the program's.
  return !Name.empty() && Name[0] != '.' && Name.find('/') == std::string::npos && Name.find('\\') == std::string::npos;
}

std::string TNetUpdate::NameRefusal(const std::string& AURL, const std::string& Name) {
  if (Name.size() > 1 && Name[0] == '.' && Name != ".." && Name.find_first_of("/\\") == std::string::npos)
    return "Refused: " + AURL + " names the hidden file " + Name + ", which is no file of the program's";
  return "Refused: " + AURL + " names no file";
}

std::unique_ptr<TTransfer> TNetUpdate::OpenRequest(const std::string& AURL, long long& Total) {
  Total = 0;
  if (UpdateType == ftpUpdate) {
    if (!FFtp) {
      ReportStatus(917, AURL, usNotFound, 1);
      return nullptr;
    }
    if (!FTPDirectory.empty() && !FFtpFolderSet) {
      FFtp->SetCurrentDirectory(LocalPath(ConvertPrefix(FTPDirectory)));
      FFtpFolderSet = true;
    }
    const std::string name = FileNameFromURL(AURL);
    long long size = 0;
    FWaitCancelled = false;
    FFtp->OnWait = [this] { return KeepWaiting(); };
    // Sizes are kept to 32 bits, as the control file states them (see the
    // int32 sizes FileNeedsUpdate compares).
    if (FFtp->FindFile(name, size)) Total = size & 0xFFFFFFFFll;
    std::unique_ptr<TTransfer> t = FWaitCancelled ? nullptr : FFtp->OpenFile(name);
    if (FWaitCancelled) {
      t.reset();
      FCancelled = true;
      ReportStatus(964, "", usInfo, 0);
    } else if (!t) {
      // Why first: the failure's status closes its reasons.
      ReportInternetError(FFtp->ErrorText, FFtp->ErrorCode);
      ReportStatus(917, AURL, usNotFound, 1);
    }
    return t;
  }
  const std::string caption = "Connect to " + HostFromURL(AURL);
  if (Authenticate == waAlways && (UserID.empty() || Password.empty())) {
    if (!LoginDialog(caption, UserID, Password)) {
      ReportStatus(956, "", usInfo, 0);
      return nullptr;
    }
  }
  for (;;) {
    auto t = std::make_unique<TTransfer>();
    t->Agent = Agent;
    t->Proxy = Proxy;
    t->KeepConnection = HTTPKeepAliveAuthentication || ExistingConnection;
    if (!UserID.empty() || !Password.empty())
      t->Headers.push_back("Authorization: Basic " + EncodeBase64(UserID + ":" + Password));
    t->OnWait = [this] { return KeepWaiting(); };
    if (!t->OpenUrl(AURL)) {
      if (t->Abandoned()) {
        FCancelled = true;
        ReportStatus(964, "", usInfo, 0);
        return nullptr;
      }
      ReportInternetError(t->ErrorText, t->ErrorCode);
      ReportStatus(917, AURL, usNotFound, 1);
      return nullptr;
    }
    const int status = t->StatusCode();
    if (status == 401 && Authenticate == waAuto) {
      t.reset();
      if (LoginDialog(caption, UserID, Password)) continue;
      ReportStatus(956, "", usInfo, 0);
      return nullptr;
    }
    if (status >= 300) {
      ReportStatus(916, std::to_string(status), usHttpStatus, status);
      return nullptr;
    }
    Total = std::max<long long>(0, t->ContentLength());
    return t;
  }
}

std::string TNetUpdate::Rejection(const std::string& AURL, long long Received, long long Announced, int32_t ByteSum,
                                  int32_t Crc, const TFileDescription* Checks) const {
  // (A body cut short of its announced length is a failed read already.)
  if (Announced > 0 && Received != Announced)
    return "Refused: " + AURL + " has " + std::to_string(Received) + " of its " + std::to_string(Announced) + " bytes";
  if (Checks && !Checks->Compressed) {
    if (Checks->NewSize > 0 && Received != Checks->NewSize)
      return "Refused: " + AURL + " has " + std::to_string(Received) + " bytes, the update control file says " +
             std::to_string(Checks->NewSize);
    const int32_t sum = UseCRC32 ? Crc : ByteSum;
    if (Checks->NewCheckSum != -1 && sum != Checks->NewCheckSum)
      return "Refused: " + AURL + " has the checksum " + std::to_string(sum) + ", the update control file says " +
             std::to_string(Checks->NewCheckSum);
  }
  return std::string();
}

void TNetUpdate::ReportText(const std::string& Text, TUpdateStatus StatusCode) {
  // The log's one form of a status line, with no number of the table.
  if (Logging) LogLine("[0] " + Text + " (Status:" + std::to_string(StatusCode) + ") (Error:0)");
  if (OnStatus) OnStatus(this, Text, StatusCode, 0);
}

void TNetUpdate::ReportRefusal(const std::string& Text) { ReportText(Text, usNoConnection); }

void TNetUpdate::ReportProgress(long long Received, long long Total, uint64_t Started, uint64_t& LastShown,
                                uint64_t AllowedMs) {
  const uint64_t now = GetTickCount();
  if (now - LastShown < static_cast<uint64_t>(std::max(ProgressStatusMs, 0))) return;
  LastShown = now;
  ReportText(TransferProgressText(Received, Total, now - Started, AllowedMs), usStep);
}

namespace {

std::string TooLarge(const std::string& url, long long maxBytes) {
  return "Refused: " + url + " is larger than " + std::to_string(maxBytes) + " bytes";
}

// The size the control file gives of the bytes that come; 0 when it gives
// none, or gives the size of the unpacked file.
long long ExpectedSize(const TFileDescription* checks) {
  return checks && !checks->Compressed && checks->NewSize > 0 ? checks->NewSize : 0;
}

// Why a file of which bytes have come may not go on; empty when it may.
// announced: the length its source gave (0: none); expected: as above;
// limit: the bound of a file of no expected size.
std::string Overrun(const std::string& url, long long bytes, long long announced, long long expected, long long limit) {
  if (announced > 0 && bytes > announced)
    return "Refused: " + url + " sends more than the " + std::to_string(announced) + " bytes it announced";
  if (expected > 0 && bytes > expected)
    return "Refused: " + url + " has more than the " + std::to_string(expected) + " bytes the update control file says";
  if (expected <= 0 && limit > 0 && bytes > limit) return TooLarge(url, limit);
  return std::string();
}

}  // namespace

TScratchFile TNetUpdate::Receive(const std::string& AURL, const TUpdateTarget& Folder, const std::string& ShownName,
                                 const TFileDescription* Checks, long long MaxBytes) {
  long long total = 0;
  std::unique_ptr<TTransfer> t = OpenRequest(AddProxyLogin(AURL), total);
  if (!t) return TScratchFile();
  const long long expected = ExpectedSize(Checks);
  const long long limit = MaxBytes > 0 ? MaxBytes : MaxFileBytes;
  // What cannot be taken whole is not fetched at all.
  if (expected > 0 && total > expected) {
    ReportRefusal("Refused: " + AURL + " announces " + std::to_string(total) + " bytes, the update control file says " +
                  std::to_string(expected));
    return TScratchFile();
  }
  if (expected <= 0 && total > limit) {
    ReportRefusal(TooLarge(AURL, limit));
    return TScratchFile();
  }
  // A size known bounds the transfer's whole time, and so does the largest
  // file taken when none is known; the status says how long.
  const long long known = total > 0 ? total : expected > 0 ? expected : limit;
  t->SetKnownSize(known);
  const TTransferLimits limits = TransferLimits();
  const uint64_t allowed = TransferTimeBoundMs(known, limits);
  if (allowed > 0)
    ReportStatus(957, TransferBoundText(AURL, known, allowed, limits.WholeRate, total <= 0 && expected <= 0), usStep,
                 0);
  TIncomingFile out(Folder);
  if (!out.F)
    ReportRefusal(!out.Problem.empty()
                      ? out.Problem
                      : "Cannot make a temporary file in " + Folder.Path() + ": " + SystemErrorText(out.Error));
  TByteSum sum;
  TAdditiveCRC32 crc;
  const bool sums = Checks && Checks->NewCheckSum != -1;
  long long pos = 0;
  bool cancel = false, failed = !out.F;
  const uint64_t started = GetTickCount();
  uint64_t shown = started;
  char block[4096];
  while (!failed && !cancel) {
    ServeWindows(this);
    const int n = t->Read(block, sizeof block);
    if (n < 0 && t->Abandoned()) {
      cancel = true;
      ReportStatus(964, "", usInfo, 0);
      break;
    }
    if (n < 0) {
      failed = true;
      ReportInternetError(t->ErrorText, t->ErrorCode);
    }
    if (n <= 0) break;
    if (std::fwrite(block, 1, static_cast<size_t>(n), out.F) != static_cast<size_t>(n)) {
      failed = true;
      break;
    }
    if (sums) {
      if (UseCRC32) crc.Add(block, static_cast<size_t>(n));
      else sum.Add(block, static_cast<size_t>(n));
    }
    pos += n;
    // A source that never ends is cut, not written until the disk is full.
    const std::string overrun = Overrun(AURL, pos, total, expected, limit);
    if (!overrun.empty()) {
      ReportRefusal(overrun);
      failed = true;
      break;
    }
    if (OnFileProgress) OnFileProgress(this, ShownName, static_cast<int>(pos), static_cast<int>(total));
    ReportProgress(pos, total, started, shown, allowed);
    CheckCancel(cancel);
  }
  t->Close();
  FCancelled = cancel;
  if (!cancel && !failed) {
    // No byte at all is a broken transfer, not an empty file to put in place.
    const std::string why =
        pos <= 0 ? "Refused: " + AURL + " is empty" : Rejection(AURL, pos, total, sum.Value(), crc.Value(), Checks);
    if (!why.empty()) {
      ReportRefusal(why);
      failed = true;
    }
  }
  if (cancel || failed) {
    if (!out.Discard()) LogLine("Unable to delete file " + out.Undeleted);
    return TScratchFile();
  }
  return out.Keep();
}

TUpdatePlaces TNetUpdate::Places() const { return TUpdatePlaces::OfThisProgram(); }

std::optional<TUpdateTarget> TNetUpdate::Judged(const std::string& Path, TTargetKind Kind) {
  TTargetJudgement judged = Places().Judge(Path, Kind);
  if (!judged) ReportRefusal("Refused: " + judged.Refusal);
  return judged.Target;
}

void TNetUpdate::Remove(const std::string& Path) {
  const TTargetJudgement judged = Places().Judge(Path, TTargetKind::Delivered);
  if (judged) RemoveFile(*judged.Target);
}

bool TNetUpdate::Unpack(const std::string& Target, const std::string& TargetFolder, bool Cabinet) {
  const std::string local = LocalPath(Target);
  if (!Cabinet) {
    // The name the file expands to counts as much as the one it came by.
    if (LZExpandedName(local).empty()) return true;  // not LZ-compressed: kept as it came
    std::string why;
    if (ExpandLZFile(local, Places(), &why)) return true;
    ReportRefusal("Refused: " + why);
    Remove(local);
    return false;
  }
  std::string why;
  const int extracted = ExtractCabinet(local, LocalPath(TargetFolder), Places(), &why);
  if (extracted == 0) {
    if (!KeepIntermediateFiles) Remove(local);
    return true;
  }
  // Why first: the failure's status closes its reasons. Nothing of a refused
  // cabinet stays; a damaged one stays to be looked at.
  ReportRefusal("Refused: " + why);
  if (extracted == CabinetRefused) Remove(local);
  ReportStatus(947, local, usUnpackError, 0);
  return false;
}

std::string TNetUpdate::TargetOf(const std::string& TargetFolder, const std::string& Name, bool* NamesFile) const {
  // A folder source may name the file itself as its target.
  const std::string folder = LocalPath(TargetFolder);
  const bool namesFile =
      UpdateType == fileUpdate && !folder.empty() && folder.back() != '/' && !DirectoryExists(folder);
  if (NamesFile) *NamesFile = namesFile;
  return namesFile ? TargetFolder : TargetFolder + Name;
}

bool TNetUpdate::DownloadFile(const std::string& AURL, bool Compressed, const std::string& TargetFolder,
                              const TFileDescription* Checks, long long MaxBytes) {
  std::string stored;
  return DownloadFileAs(AURL, Compressed, TargetFolder, Checks, MaxBytes, stored);
}

bool TNetUpdate::DownloadFileAs(const std::string& AURL, bool Compressed, const std::string& TargetFolder,
                                const TFileDescription* Checks, long long MaxBytes, std::string& Stored) {
  Stored.clear();
  ReportStatus(915, AURL, usStep, 0);
  const std::string name = FileNameFromURL(AURL);
  bool namesFile = false;
  const std::string target = TargetOf(TargetFolder, name, &namesFile);
  if (!namesFile && !IsSafeName(name)) {
    ReportRefusal(NameRefusal(AURL, name));
    return false;
  }
  const std::optional<TUpdateTarget> file = Judged(target);
  if (!file) return false;
  if (UpdateType == fileUpdate) {
    if (!CopySourceFile(AURL, target, Checks, MaxBytes)) return false;
    Stored = target;
    NotifyFileDownloaded(target);
    if (!Compressed) return true;
    // A folder's file is a cabinet when its name holds ".CAB" anywhere.
    const bool cabinet = UpperCase(target).find(".CAB") != std::string::npos;
    if (cabinet) ReportStatus(965, LocalPath(target), usStep, 0);
    return Unpack(target, ExtractFilePath(LocalPath(target)), cabinet);
  }
  const std::optional<TUpdateTarget> folder = Judged(file->Folder(), TTargetKind::Folder);
  if (!folder) return false;
  TScratchFile received = Receive(AURL, *folder, target, Checks, MaxBytes);
  if (received.Empty()) return false;
  const std::string scratch = received.Name();
  if (!PutInPlace(std::move(received), *file)) {
    LogLine("Unable to rename file " + scratch + " to " + file->Path());
    return false;
  }
  Stored = target;
  NotifyFileDownloaded(target);
  return !Compressed || Unpack(target, TargetFolder, SameFileExt(ExtractFileExt(name), ".CAB"));
}

bool TNetUpdate::DownloadToTempFile(const std::string& AURL, std::string& LocalName, const std::string& Folder,
                                    long long MaxBytes) {
  ReportStatus(915, AURL, usStep, 0);
  if (UpdateType == fileUpdate) {
    const std::string name = FileNameFromURL(AURL);
    if (!IsSafeName(name)) {
      ReportRefusal(NameRefusal(AURL, name));
      return false;
    }
    const std::string target = IncludeTrailingPathDelimiter(LocalPath(Folder)) + name;
    if (!CopySourceFile(AURL, target, nullptr, MaxBytes)) return false;
    LocalName = target;
    return true;
  }
  const std::optional<TUpdateTarget> folder = Judged(Folder, TTargetKind::Folder);
  if (!folder) return false;
  TScratchFile received = Receive(AURL, *folder, FileNameFromURL(AURL), nullptr, MaxBytes);
  if (received.Empty()) return false;
  LocalName = received.Release();
  return true;
}

bool TNetUpdate::CopySourceFile(const std::string& Source, const std::string& Target, const TFileDescription* Checks,
                                long long MaxBytes) {
  const std::string source = LocalPath(Source), target = LocalPath(Target);
  if (Source == Target) {
    ReportStatus(912, Source, usCopyFailed, 3);
    return false;
  }
  const std::optional<TUpdateTarget> file = Judged(target);
  const std::optional<TUpdateTarget> folder = file ? Judged(file->Folder(), TTargetKind::Folder) : std::nullopt;
  if (!folder) return false;
  // Through the one open for reading: a pipe or a device at the name is
  // refused at once, saying what it is.
  std::optional<TReadFile> in;
  try {
    if (FileExists(source)) in.emplace(source);
  } catch (const EFileKind& e) {
    ReportRefusal(e.Message());
    return false;
  } catch (const Exception&) {
  }
  if (!in) {
    ReportStatus(913, Source, usNotFound, 1);
    return false;
  }
  const long long size = static_cast<long long>(in->Size());
  const long long expected = ExpectedSize(Checks);
  const long long limit = MaxBytes > 0 ? MaxBytes : MaxFileBytes;
  std::string refusal;
  if (expected > 0 && size > expected)
    refusal = "Refused: " + Source + " has " + std::to_string(size) + " bytes, the update control file says " +
              std::to_string(expected);
  else if (expected <= 0 && size > limit) refusal = TooLarge(Source, limit);
  if (!refusal.empty()) {
    ReportRefusal(refusal);
    return false;
  }
  TIncomingFile out(*folder);
  TByteSum sum;
  TAdditiveCRC32 crc;
  std::vector<char> buffer(16384);
  long long pos = 0;
  bool cancel = false, failed = !out.F;
  const uint64_t started = GetTickCount();
  uint64_t shown = started;
  while (!failed && !cancel) {
    size_t n = 0;
    try {
      n = in->Read(buffer.data(), buffer.size());
    } catch (const EInOutError&) {
      failed = true;
      break;
    }
    if (n == 0) break;
    if (std::fwrite(buffer.data(), 1, n, out.F) != n) {
      failed = true;
      break;
    }
    sum.Add(buffer.data(), n);
    if (UseCRC32) crc.Add(buffer.data(), n);
    pos += static_cast<long long>(n);
    // A source that grows while it is copied.
    const std::string overrun = Overrun(Source, pos, 0, expected, limit);
    if (!overrun.empty()) {
      ReportRefusal(overrun);
      failed = true;
      break;
    }
    if (OnFileProgress) OnFileProgress(this, Source, static_cast<int>(pos), static_cast<int>(size));
    ReportProgress(pos, size, started, shown);
    CheckCancel(cancel);
    ServeWindows(this);
  }
  in.reset();
  FCancelled = cancel;
  if (!cancel && !failed) {
    const std::string why = Rejection(Source, pos, 0, sum.Value(), crc.Value(), Checks);
    if (!why.empty()) {
      ReportRefusal(why);
      failed = true;
    }
  }
  if (cancel || failed) {
    out.Discard();
    return false;
  }
  TScratchFile copied = out.Keep();
  if (copied.Empty()) return false;
  const std::string scratch = copied.Name();
  if (!PutInPlace(std::move(copied), *file)) {
    LogLine("Unable to rename file " + scratch + " to " + Target);
    return false;
  }
  return true;
}

TStringList* TNetUpdate::DownloadTextLines(const std::string& AURL) {
  // Into the update's own private folder (no other program shares it), under
  // its own name, as it is told to OnFileDownloaded.
  const std::string folder = UpdatePrivateFolder();
  if (folder.empty()) {
    ReportRefusal("Refused: " + AURL + ": the update has no private folder to fetch it into");
    return nullptr;
  }
  std::string local;
  if (!DownloadFileAs(AURL, false, IncludeTrailingPathDelimiter(folder), nullptr, MaxTextBytes, local)) return nullptr;
  auto* lines = new TStringList();
  try {
    lines->LoadFromFile(LocalPath(local));
  } catch (const Exception&) {
    delete lines;
    lines = nullptr;
  }
  Remove(local);
  return lines;
}

void TNetUpdate::SendPostInfo() {
  TPostUpdateInfo& info = *FPostUpdateInfo;
  if (info.Server.empty() || info.Action.empty()) return;
  TTransfer t;
  t.Agent = Agent;
  t.OnWait = [this] { return KeepWaiting(); };
  t.Headers.push_back("Content-Type: application/x-www-form-urlencoded");
  const std::string url = "http://" + info.Server + ":80" + (info.Action[0] == '/' ? "" : "/") + info.Action;
  if (!t.OpenPost(url, info.Data)) {
    // No server to talk to, or a server that did not take the request.
    if (t.Connected) ReportStatus(952, "", usPostAccessFailed, 5);
    else ReportStatus(951, "", usPostConnectFailed, 5);
    return;
  }
  // Whatever the status, the reply is the server's answer.
  info.PostResult.clear();
  char block[4096];
  for (;;) {
    ServeWindows(this);
    const int n = t.Read(block, sizeof block);
    if (n <= 0 || info.PostResult.size() > static_cast<size_t>(MaxTextBytes)) break;
    info.PostResult.append(block, static_cast<size_t>(n));
  }
}

void TNetUpdate::ShowHTMLMessage(const std::string& AURL) {
  const auto fail = [&](const std::string& why) {
    ReportText("The message " + AURL + " cannot be shown: " + why, usNoConnection);
  };
  // Only pages of the web: never a local file or another kind of link.
  const std::string u = LowerCase(AURL);
  if (u.rfind("http://", 0) != 0 && u.rfind("https://", 0) != 0) return fail("it is no http or https address");
  TTransfer t;
  t.Agent = Agent;
  t.Proxy = Proxy;
  t.OnWait = [this] { return KeepWaiting(); };
  if (!t.OpenUrl(AddProxyLogin(AURL))) return fail(t.ErrorText);
  if (t.StatusCode() >= 300) return fail("Http status : " + std::to_string(t.StatusCode()));
  std::string page;
  char block[4096];
  for (;;) {
    ServeWindows(this);
    const int n = t.Read(block, sizeof block);
    if (n < 0) return fail(t.ErrorText);
    if (n == 0) break;
    if (page.size() + static_cast<size_t>(n) > static_cast<size_t>(MaxTextBytes))
      return fail("it is larger than " + std::to_string(MaxTextBytes) + " bytes");
    page.append(block, static_cast<size_t>(n));
  }
  ShowHTMLDialog(page);
}

bool TNetUpdate::RunAndWait(const std::vector<std::string>& Args, bool ShowWindow, const std::string& Message,
                            const std::string& Caption, bool Animate, const std::string& Output) {
  // Status 18 marks the start of a helper program's run in the log.
  ReportStatus(18, "", usStep, 0);
  FRunError = 0;
  std::unique_ptr<TForm> window;
  if (Animate) {
    window = ShowRunWindow(Caption, Message);
    ServeWindowsHolding(TLoopHold{this});
  }
  int out = -1;
  if (!Output.empty()) {
    out = OpenLogForAppend(LocalPath(Output));
    if (out < 0) {
      FRunError = errno;
      return false;
    }
  }
  TStartupInfo startup;
  startup.ShowWindow = ShowWindow ? 1 : 0;
  startup.Output = out;
  int error = 0;
  TProcessHandle process = CreateProcessArgs(Args, NORMAL_PRIORITY_CLASS, std::string(), startup, error);
  if (out >= 0) ::close(out);
  if (!process) {
    FRunError = error ? error : ENOENT;
    return false;
  }
  // No time limit, but the windows keep answering while it runs.
  for (;;) {
    const DWORD waited = process->WaitFor(50);
    if (waited != WAIT_TIMEOUT) break;
    ServeWindowsHolding(TLoopHold{this});
  }
  DWORD code = 0;
  // No exit code (killed by a signal, say) counts as a failure.
  if (!process->GetExitCode(code) || code == STILL_ACTIVE) code = 255;
  if (code != 0) {
    // Exit codes are reported above 8192, clear of the errno values the same
    // field carries when the program could not be started.
    FRunError = 8192 + static_cast<int>(code);
    return false;
  }
  return true;
}

std::string TNetUpdate::PatcherProgram() { return IncludeTrailingPathDelimiter(GetCurrentDir()) + "patcher.exe"; }

bool TNetUpdate::ApplyPatchFile(const std::string& Patch, const std::string& LocalFile) {
  // A patch changes the file it is for: that too only where an update may write.
  if (!Judged(LocalFile)) {
    ReportStatus(945, LocalPath(Patch), usUnpackError, 0);
    return false;
  }
  if (FUtility && ApplyPatch && !FileExists(PatcherProgram())) WritePatcherProgram();
  bool show = true, animate = false;
  std::string caption, message;
  if (FUtility) {
    show = FUtility->ShowWindow;
    animate = FUtility->ShowAnimation;
    caption = FUtility->StatusCaption;
    message = FUtility->StatusMessage;
  }
  std::vector<std::string> args = {PatcherProgram()};
  if (Logging) args.push_back("-v");
  args.push_back(LocalPath(Patch));
  args.push_back(LocalPath(LocalFile));
  if (RunAndWait(args, show, message, caption, animate, Logging ? LogFileName() : std::string())) return true;
  ReportStatus(945, LocalPath(Patch), usUnpackError, FRunError);
  return false;
}
