// The update component's run: fetches the control file, compares versions, downloads and starts the updater.
#include "webupdate/net_update.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/stat.h>

#include "platform/dialogs.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/process.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/textfile.h"
#include "platform/rtl/transfer.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/loophold.h"
#include "platform/ui/application/shell.h"
#include "webupdate/cabinet_files.h"
#include "webupdate/crc32.h"
#include "webupdate/dialogs.h"
#include "webupdate/update_writes.h"

// The published properties of the others are in net_update_properties.cpp.
ZV_CLASS_IMPL_NOPROPS(TFileList, TCollection)

void TLastURLEntry::Assign(TPersistent* Source) {
  // A source of another class, or a null one, fails the cast and goes to the base class, which
  // deals with what cannot be copied. A new field must be added to this list too, or copies
  // silently miss it.
  if (auto* s = dynamic_cast<TLastURLEntry*>(Source)) {
    Save = s->Save;
    Key = s->Key;
    Section = s->Section;
    RegRoot = s->RegRoot;
    return;
  }
  TPersistent::Assign(Source);
}

void TPostUpdateInfo::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TPostUpdateInfo*>(Source)) {
    Server = s->Server;
    Action = s->Action;
    Data = s->Data;
    Enabled = s->Enabled;
    return;
  }
  TPersistent::Assign(Source);
}

// The statuses listed count as failures; the default takes in the rest, such as a refused
// what's-new text or no new version. A new failing status has to be added here, or it passes as a
// normal outcome.
bool IsUpdateFailure(TUpdateStatus StatusCode) {
  switch (StatusCode) {
    case usNoConnection:
    case usNotFound:
    case usHttpStatus:
    case usUnpackError:
    case usSpawnFailed:
    case usCopyFailed:
    case usBadSignature:
    case usPostConnectFailed:
    case usPostAccessFailed: return true;
    default: return false;
  }
}

std::string NetUpdateStatusText(int code) {
  // The progress messages by number (the numbers the log and the progress
  // handlers carry); a number without an entry has no text.
  static const std::map<int, const char*> texts = {
      {909, "Download update file : "},
      {910, "Download update files ?"},
      {911, "Shutdown application to update executable files ?"},
      {912, "Equal source and target files : %s"},
      {913, "File not found : %s"},
      {914, "Zero length source file : %s"},
      {915, "Download : %s"},
      {916, "Http status : %s"},
      {917, "File not found : %s"},
      {918, "Checking for Internet connection"},
      {919, "Prompt to open new Internet connection"},
      {920, "Opening Internet connection"},
      {921, "Found open Internet connection"},
      {922, "Cannot open Internet connection"},
      {923, "Connect to host : %s"},
      {924, "Update control file is not valid: %s"},
      {925, "Update control file not found"},
      {926, "Update control file found"},
      {927, "Invalid signature in update control file"},
      {928, "Date based update found"},
      {929, "New version found : %s"},
      {930, "No new version found"},
      {931, "Checksum based update found"},
      {932, "File size based update found"},
      {933, "Version based update found"},
      {934, "Found message instruction"},
      {935, "Found HTML dialog instruction"},
      {936, "Found query instruction"},
      {937, "Found whatsnew instruction"},
      {938, "Whatsnew not accepted"},
      {939, "Found license agreement instruction"},
      {941, "Found URL redirection instruction"},
      {942, "Found URL show instruction"},
      {943, "Found file update instruction"},
      {944, "Version check : %s"},
      {945, "Error applying patch file: %s"},
      {946, "Cannot download update file : %s"},
      {947, "Error decompressing CAB file : %s"},
      {948, "Finished processing update control file"},
      {949, "Closed Internet connection"},
      {950, "Failed to spawn updater process : %s"},
      {951, "Cannot connect to server for post"},
      {952, "Cannot access resource for post"},
      {953, "Dialup failed"},
      {954, "Closed FTP connection"},
      {955, "Disconnect dialup"},
      {956, "Authentication cancelled"},
      {957, "Time allowed: %s"},
      {958, "Spawn %s"},
      {959, "Restart app in directory : %s"},
      {962, "Found application component : %s"},
  };
  // Looked up with find, so an unknown number gives an empty text and adds nothing to the shared
  // table. A "%s" is still in the text here; ReportStatus fills it in.
  const auto it = texts.find(code);
  return it == texts.end() ? std::string() : std::string(it->second);
}

namespace {

// "about 6 days", to the nearest whole unit.
std::string AboutSpan(long long seconds) {
  static const struct {
    long long Seconds, Below;  // of one unit; the unit is used below this many seconds
    const char* Name;
    // Seconds up to two minutes, minutes up to two hours, hours up to two
    // days, then days: never "1 minute" for 89 seconds.
  } units[] = {{1, 120, "second"}, {60, 120 * 60, "minute"}, {3600, 48 * 3600, "hour"}, {86400, -1, "day"}};
  // The first unit whose limit lies above the seconds is taken: 119 stays "about 119 seconds", 120
  // becomes "about 2 minutes", 7200 "about 2 hours". The -1 of the days means no limit, so the
  // loop always returns from there at the latest.
  for (const auto& u : units) {
    if (u.Below >= 0 && seconds >= u.Below) continue;
    // Adding half a unit before dividing rounds to the nearest: 150 seconds give (150 + 30) / 60 =
    // 3 minutes. The lower bound of 1 turns 0 seconds into "about 1 second".
    const long long n = std::max(1ll, (seconds + u.Seconds / 2) / u.Seconds);
    return "about " + std::to_string(n) + " " + u.Name + (n == 1 ? "" : "s");
  }
  return std::string();
}

// As the transfer's own bound message says it.
std::string AtMostSpan(uint64_t ms) { return TransferSpanText(ms); }

}  // namespace

// AtMost is for a size known only as an upper limit: the text then says "for at most 5000 bytes
// of" and the address, otherwise "for the 5000 bytes of".
std::string TransferBoundText(const std::string& URL, long long Size, uint64_t BoundMs, int WholeRate, bool AtMost) {
  return AtMostSpan(BoundMs) + " for " + (AtMost ? "at most " : "the ") + std::to_string(Size) + " bytes of " + URL +
         ", at " + std::to_string(WholeRate) + " bytes a second over the whole transfer";
}

// Each part appears only when its numbers are known; a Total of 0 or less means the size is not.
// For 500000 of 2000000 bytes after 10000 ms the text is "Received 500000 of 2000000 bytes, 50000
// bytes a second, about 30 seconds to go".
std::string TransferProgressText(long long Received, long long Total, uint64_t ElapsedMs, uint64_t AllowedMs) {
  std::string text = "Received " + std::to_string(Received);
  if (Total > 0) text += " of " + std::to_string(Total);
  text += " bytes";
  if (ElapsedMs > 0 && Received > 0) {
    // Worked out in floating point, as Received * 1000 could overflow the integer type for a huge
    // transfer.
    const long long rate =
        static_cast<long long>(static_cast<double>(Received) * 1000.0 / static_cast<double>(ElapsedMs));
    text += ", " + std::to_string(rate) + " bytes a second";
    // Adding rate - 1 rounds the seconds left up: 1500001 bytes at 50000 a second give 31, not 30.
    // The rate is 0 when less than one byte a second came in, and must not be divided by.
    if (Total > Received && rate > 0) text += ", " + AboutSpan((Total - Received + rate - 1) / rate) + " to go";
  }
  if (AllowedMs > 0) text += ", " + AtMostSpan(AllowedMs) + " allowed in all";
  return text;
}

namespace {

std::string ReadWholeFile(const std::string& fileName) {
  // A file that cannot be read looks like an empty one to the caller; LooksLikeControlFile turns
  // both down, so the error ends there as "not a control file".
  try {
    return ReadFileText(fileName);
  } catch (const Exception&) {
    return {};
  }
}

// One name for the whole process: setting LogFileName on one update component changes the log of
// every other. The local static also makes sure the name exists before its first use.
std::string& ProcessLogFileName() {
  static std::string name = "WUPDATE.LOG";
  return name;
}

std::string QuoteIfBlank(const std::string& s) { return s.find(' ') == std::string::npos ? s : "\"" + s + "\""; }

// "\n" (backslash, n) in a control-file text is a line break.
std::string LineBreaks(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Only the pair backslash and n is replaced; another backslash, also one at the very end of
    // the text, is copied as it stands.
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Text in INI form: no NUL byte, and a section line first (after blank
// lines and comments).
bool LooksLikeControlFile(const std::string& fileName) {
  std::string data = ReadWholeFile(fileName);
  if (data.find('\0') != std::string::npos) return false;
  // A UTF-8 byte order mark would stand before the '[' of the first section line and make a good
  // file fail the test below.
  if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    const std::string line = Trim(data.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    // The first line that is neither blank nor a comment decides, and the rest is not looked at:
    // "[update]" passes, "<html>" does not. A file with nothing but comments runs out of the loop
    // and fails.
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
  }
  return false;
}

bool IsWebURL(const std::string& url) {
  const std::string u = LowerCase(url);
  return u.rfind("http://", 0) == 0 || u.rfind("https://", 0) == 0;
}

// Dates kept in the registry are in the user's own form; the "yyyy-mm-dd"
// and "hh:nn:ss" of earlier versions still read.
bool ReadStoredDate(const std::string& s, TDateTime& value) {
  int y, m, d;
  char tail;
  // Three fields and nothing after them (the %c would match a fourth), at
  // the fixed length: only then is it the old fixed form.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) == 3 && s.size() == 10)
    return TryEncodeDate(y, m, d, value);
  return TryStrToDate(s, value);
}

bool ReadStoredTime(const std::string& s, TDateTime& value) {
  int h, n, sec;
  char tail;
  // Same test as for the date: "08:05:09" is the fixed form, while "08:05:09 PM" matches a fourth
  // field and "8:05:09" is too short, so both are read in the user's form.
  if (std::sscanf(s.c_str(), "%2d:%2d:%2d%c", &h, &n, &sec, &tail) == 3 && s.size() == 8)
    return TryEncodeTime(h, n, sec, 0, value);
  return TryStrToTime(s, value);
}

}  // namespace

TNetUpdate::TNetUpdate(TComponent* AOwner)
    : TComponent(AOwner),
      FLastURLEntry(std::make_unique<TLastURLEntry>()),
      FPostUpdateInfo(std::make_unique<TPostUpdateInfo>()),
      FFileList(std::make_unique<TFileList>()) {}

// The utility is not owned, only told to forget this component. CloseInternet clears FControlPath
// once the file is gone, so a path found here belongs to a run that ended before it got that far.
TNetUpdate::~TNetUpdate() {
  if (FUtility) FUtility->RemoveFreeNotification(this);
  if (!FControlPath.empty()) Remove(FControlPath);
}

std::string TNetUpdate::LogFileName() const { return ProcessLogFileName(); }
void TNetUpdate::SetLogFileName(const std::string& v) { ProcessLogFileName() = v; }

// The free notification always belongs to the utility held at the moment: the old one is told to
// stop before the new one is asked. Without this pairing Notification would not hear of the
// utility's end and FUtility would dangle.
void TNetUpdate::SetUtility(TNetUpdateUtility* v) {
  if (FUtility == v) return;
  if (FUtility) FUtility->RemoveFreeNotification(this);
  FUtility = v;
  if (FUtility) FUtility->FreeNotification(this);
}

void TNetUpdate::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The utility is being destroyed, so the pointer is dropped; FinishControlFile and the
  // destructor test it before use.
  if (Operation == opRemove && AComponent == FUtility) FUtility = nullptr;
}

// ---- Status and log ---------------------------------------------------------

void TNetUpdate::LogLine(const std::string& Text) {
  AppendToLog(LocalPath(ProcessLogFileName()), FormatDateTime(LogStampFormat, Now()) + " : " + Text);
}

void TNetUpdate::ReportStatus(int Code, const std::string& Arg, TUpdateStatus StatusCode, int ErrCode) {
  std::string text = NetUpdateStatusText(Code);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, Arg);
  if (Logging)
    LogLine("[" + std::to_string(Code) + "] " + text + " (Status:" + std::to_string(StatusCode) +
            ") (Error:" + std::to_string(ErrCode) + ")");
  if (OnStatus) OnStatus(this, text, StatusCode, ErrCode);
}

void TNetUpdate::ReportInternetError(const std::string& Text, int Code) {
  // Code 0 means no error and shows nothing. A caller whose failure has no code of its own must
  // pass something else, as ConnectFtpHost does with -1.
  if (Code == 0) return;
  if (OnStatus) OnStatus(this, Text, usNoConnection, Code);
  else MessageDlg(Text, mtError, {mbOK});
}

// Anything but Yes counts as No, also a dialog closed without an answer.
bool TNetUpdate::AskYes(const std::string& Text) { return MessageDlg(Text, mtConfirmation, {mbYes, mbNo}) == mrYes; }

void TNetUpdate::CheckCancel(bool& Cancel) {
  // Cancel goes in and out: the handler sees the value passed in and may change it. Without a
  // handler that value stands.
  if (OnProgressCancel) OnProgressCancel(this, Cancel);
  if (Cancel) ReportStatus(964, "", usInfo, 0);
}

void TNetUpdate::NotifyFileDownloaded(const std::string& FileName) {
  if (OnFileDownloaded) OnFileDownloaded(this, FileName);
}

// ---- Prefixes ---------------------------------------------------------------

std::string TNetUpdate::PrefixFolder(const std::string& Name) {
  // Names are compared in upper case only, which is how ExpandPrefixes hands them over. "APP" is
  // the current folder of the process, not the folder the program file lies in; StartUpdater
  // checks that the two agree before it uses the folder.
  std::string folder;
  if (Name == "WIN") folder = SystemSettingsFolder();
  else if (Name == "SYS") folder = SystemLibraryFolder();
  else if (Name == "APP") folder = GetCurrentDir();
  else if (Name == "TMP") folder = UpdatePrivateFolder();
  else if (Name == "PF") folder = InstallationPrefix();
  else return std::string();  // unknown names: no folder
  // A folder ends without its separator, so "{APP}\sub" reads as one path;
  // the root keeps one and gets a point.
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // With a bare "/" the text "{APP}\sub" would become "/\sub", two separators in a row; with the
  // point it is "/.\sub", which names the same folder as "/sub".
  if (folder == "/") folder = "/.";
  return folder;
}

std::string TNetUpdate::ConvertPrefix(const std::string& Text) {
  std::string s = Text;
  // The handler comes first and sees the text with its braces, so it can replace names of its own;
  // what it leaves or puts in is still expanded afterwards.
  if (OnConvertPrefix) OnConvertPrefix(this, s);
  return ExpandPrefixes(s, [this](const std::string& name) { return PrefixFolder(name); });
}

// ---- Dates ------------------------------------------------------------------

TDateTime TNetUpdate::ControlDate(const std::string& DateText, const std::string& TimeText) const {
  // 1980-01-01, older than any update: a date that cannot be read never makes
  // the local copy look newer than the server's. The control file's dates
  // are read in the form the component is told the server writes, not in
  // the user's locale.
  TDateTime value = EncodeDate(1980, 1, 1);
  // A copy of the global settings is changed, so reading the server's form does not disturb how
  // dates are shown to the user.
  TFormatSettings settings = FormatSettings;
  settings.ShortDateFormat = DateFormat;
  settings.DateSeparator = DateSeparator;
  settings.ShortTimeFormat = TimeFormat;
  settings.LongTimeFormat = TimeFormat;
  settings.TimeSeparator = TimeSeparator;
  TDateTime date, time;
  if (TryStrToDate(DateText, date, settings)) value = date;
  // A TDateTime counts days, with the time of day as the fraction, so the two are joined by
  // adding. A missing or unreadable time leaves midnight.
  if (!TimeText.empty() && TryStrToTime(TimeText, time, settings)) value += time;
  return value;
}

namespace {

bool HasPlace(const TLastURLEntry& e) { return !e.Key.empty() && !e.Section.empty(); }

std::unique_ptr<TRegIniFile> OpenPlace(const TLastURLEntry& e) {
  // The constructor opens the key under its default root. For the local machine the root is
  // changed and the key opened again, created if it is not there, as the first opening applied to
  // the other root.
  auto reg = std::make_unique<TRegIniFile>(e.Key);
  if (e.RegRoot == lurLOCALMACHINE) {
    reg->SetRootKey(HKEY_LOCAL_MACHINE);
    reg->OpenKey(e.Key, true);
  }
  return reg;
}

}  // namespace

TDateTime TNetUpdate::ReadLastUpdateDate() {
  // Without a stored date every update on the server counts as new.
  TDateTime value = EncodeDate(1980, 1, 1);
  // The registry place comes before the local file's age; the file is not consulted when a place
  // is set, even if no date is stored there yet. FLocalDateFile must be filled in before the call,
  // as CheckForNewVersion does.
  if (HasPlace(*FLastURLEntry)) {
    auto reg = OpenPlace(*FLastURLEntry);
    TDateTime date, time;
    if (ReadStoredDate(reg->ReadString(FLastURLEntry->Section, "LastDate", ""), date)) {
      value = date;
      if (ReadStoredTime(reg->ReadString(FLastURLEntry->Section, "LastTime", ""), time)) value += time;
    }
    // Tells FinishControlFile that the date came from the registry and the new one has to go back
    // there. A date taken from a file's age is not stored.
    FStoreDate = true;
  } else {
    const std::string local = LocalPath(FLocalDateFile);
    if (!local.empty() && FileExists(local)) value = FileAge(local);
  }
  return value;
}

void TNetUpdate::StoreLastUpdateDate(TDateTime Value) {
  // Writing needs the Save flag as well as the place, while ReadLastUpdateDate needs the place
  // alone.
  if (!HasPlace(*FLastURLEntry) || !FLastURLEntry->Save) return;
  auto reg = OpenPlace(*FLastURLEntry);
  reg->WriteString(FLastURLEntry->Section, "LastDate", DateToStr(Value));
  int h, n, s, ms;
  DecodeTime(Value, h, n, s, ms);
  // A date without a time of day is stored without LastTime, as it was read.
  if (h != 0 || n != 0 || s != 0 || ms != 0) reg->WriteString(FLastURLEntry->Section, "LastTime", TimeToStr(Value));
}

// ---- The control file -------------------------------------------------------

std::string TNetUpdate::ReadControl(const std::string& Section, const std::string& Key, const std::string& Default) {
  // Without a control file, before the fetch and after CloseInternet, every key gives its default,
  // so callers need no check of their own.
  return FControl ? FControl->ReadString(Section, Key, Default) : Default;
}

int TNetUpdate::ReadControlInt(const std::string& Section, const std::string& Key, int Default) {
  return FControl ? FControl->ReadInteger(Section, Key, Default) : Default;
}

std::string TNetUpdate::ControlFileURL() {
  std::string url;
  // An address kept from an earlier run goes before the URL property: FinishControlFile writes
  // LastURL when the control file redirects to another place. It is stored with its prefixes,
  // which are expanded here.
  if (HasPlace(*FLastURLEntry) && FLastURLEntry->Save)
    url = OpenPlace(*FLastURLEntry)->ReadString(FLastURLEntry->Section, "LastURL", "");
  if (url.empty()) url = URL;
  return ConvertPrefix(url);
}

int TNetUpdate::FetchControlFile() {
  // Into the update's own private folder, whatever TempDirectory names: an
  // update writes nowhere a setting names.
  std::string local;
  // The result is 0 for a usable control file, 4 when none could be fetched or it does not look
  // like one, and 5 when the signature differs; RunUpdate picks its message by these numbers and
  // goes on only with 0.
  const std::string url = ControlFileURL();
  if (!DownloadToTempFile(url, local, UpdatePrivateFolder(), MaxTextBytes)) {
    ReportStatus(925, "", usNotFound, 0);
    return 4;
  }
  // Kept before the file is judged, so that CloseInternet also removes one that is turned down.
  FControlPath = local;
  // A portal's page or a broken mirror's bytes are no control file: say so
  // rather than finding nothing in them.
  if (!LooksLikeControlFile(LocalPath(local))) {
    ReportStatus(924, url, usNotFound, 0);
    return 4;
  }
  ReportStatus(926, "", usStep, 0);
  FControl = std::make_unique<TMemIniFile>(LocalPath(local));
  int result = 0;
  if (SignatureCheck && ReadControl("update", "signature") != Signature) {
    ReportStatus(927, "", usBadSignature, 4);
    result = 5;
  }
  // The application's values are copied into members here because CloseInternet drops the control
  // file before StartUpdater needs them.
  FAppUpdate = ReadControlInt("application", "appupdate", 0) == 1;
  FAppName = ConvertPrefix(ReadControl("application", "appname"));
  // Without a program name there is nothing to start again, whatever appupdate says.
  if (FAppName.empty()) FAppUpdate = false;
  FAppParams = ReadControl("application", "appparam");
  // The handler may change the parameters, so it has to run before the command is put together
  // from them.
  if (OnSetAppParams) OnSetAppParams(this, FAppParams);
  FAppCommand = FAppName;
  if (!FAppParams.empty()) FAppCommand = QuoteIfBlank(FAppName) + " " + QuoteIfBlank(FAppParams);
  FAppComps = ConvertPrefix(ReadControl("application", "appcomps"));
  FSilentRestart = ReadControlInt("application", "silentrestart", 0) == 1;
  return result;
}

bool TNetUpdate::FileNeedsUpdate(std::string& NewVersion, std::string& LocalFile, int32_t NewSize,
                                 int32_t NewCheckSum) {
  // No version, size or checksum given means there is nothing to compare, and the file is fetched.
  // Both texts are in-out: a version comparison replaces them by the two versions as "a.b.c.d", so
  // a caller that still needs its path passes a copy, as FilterFileList does.
  if (NewVersion.empty() && NewSize == 0 && NewCheckSum == -1) return true;
  const std::string local = LocalPath(LocalFile);
  // The checks in order of strength: a checksum decides alone, else a
  // version number (only when both sides have one, or when told to update
  // always), else the file size.
  if (LocalFile.empty() && VersionCheck == vcUpdateOnly) return true;
  // In the other modes a missing file goes on to the checks. Its byte sum is -1, which differs
  // from any checksum given, so it is fetched; by version or size alone it is not.
  if (!FileExists(local) && VersionCheck == vcAlways) return true;
  bool result = false;
  if (NewCheckSum != -1) {
    // UseCRC32 must match the way the control file's number was made; with the other kind of sum
    // the file would look changed on every run.
    const int32_t sum = UseCRC32 ? FileCRC32(local) : ByteSumChecksum(local);
    result = sum != NewCheckSum;
    ReportStatus(944,
                 "Checksum compare of " + LocalFile + ":" + std::to_string(sum) + ":" + std::to_string(NewCheckSum),
                 usStep, 0);
  } else if (NewSize <= 0) {
    const TVersionNumber have = GetFileVersion(local);
    const TVersionNumber want = TextToVersion(NewVersion);
    ReportStatus(944,
                 "Version compare of " + LocalFile + ":" + VersionToText(have) + " with " + NewVersion + ":" +
                     VersionToText(want),
                 usStep, 0);
    // Both words must be there, so a wanted version whose fourth part does not convert is not
    // compared at all. Only vcAlways goes on without a local version; its -1 is then below any
    // ordinary wanted one.
    if (want.High != -1 && want.Low != -1 && ((have.High != -1 && have.Low != -1) || VersionCheck == vcAlways)) {
      LocalFile = VersionToText(have);
      NewVersion = VersionToText(want);
      result = have.High < want.High || (have.High == want.High && have.Low < want.Low);
    }
  } else {
    const int32_t size = GetFileSizeOf(local);
    // Any difference in size counts, a smaller new file too. A local file that is missing (-1) or
    // empty is updated only under vcAlways.
    result = !(size == NewSize || (size <= 0 && VersionCheck != vcAlways));
  }
  return result;
}

bool TNetUpdate::CheckForNewVersion() {
  // The outcome is settled in steps: the date first, then the unconditional flag, then checksum,
  // version or size, each only while nothing was found before. OnCustomValidate has the last word.
  // The caller learns only whether it is something or nothing.
  enum { nothing, newer, unconditional } outcome = nothing;
  FDescr = ReadControl("update", "descr");
  const std::string date = ReadControl("update", "date");
  if (!date.empty()) {
    ReportStatus(928, "", usStep, 0);
    FControlDate = ControlDate(date, ReadControl("update", "time"));
    // Set before ReadLastUpdateDate, which takes this file's age when no registry place is given.
    // Equal dates count as up to date.
    FLocalDateFile = ConvertPrefix(ReadControl("update", "localversion"));
    if (ReadLastUpdateDate() >= FControlDate) {
      ReportStatus(930, "", usNoNewVersion, 0);
    } else {
      ReportStatus(929, DateToStr(FControlDate), usNewVersion, 0);
      outcome = newer;
    }
  }
  // A control file may ask for its actions to run whatever the dates and
  // versions say.
  if (!ReadControl("update", "unconditional").empty() && outcome == nothing) outcome = unconditional;
  if (outcome == nothing) {
    std::string newVersion = ReadControl("update", "newversion");
    const int newSize = ReadControlInt("update", "newsize", 0);
    std::string localVersion = ConvertPrefix(ReadControl("update", "localversion"));
    const int newCheckSum = ReadControlInt("update", "newchecksum", -1);
    // Without a local file to compare with, these values are ignored here; FileNeedsUpdate alone
    // would take some of these cases as new.
    if ((!newVersion.empty() || newSize > 0 || newCheckSum != -1) && !localVersion.empty()) {
      if (newCheckSum != -1) ReportStatus(931, "", usStep, 0);
      else if (newSize < 1) ReportStatus(933, "", usStep, 0);
      else ReportStatus(932, "", usStep, 0);
      if (FileNeedsUpdate(newVersion, localVersion, newSize, newCheckSum)) {
        ReportStatus(929, newVersion, usNewVersion, 0);
        outcome = newer;
      } else {
        ReportStatus(930, "", usNoNewVersion, 0);
      }
    }
  }
  if (OnCustomValidate) {
    // The handler starts from the verdict so far and can turn it either way: refuse an update that
    // was found or let one through that was not.
    bool allow = outcome != nothing;
    OnCustomValidate(this, ReadControl("custom", "validatemsg"), ReadControl("custom", "validateparam"), allow);
    outcome = allow ? newer : nothing;
  }
  return outcome != nothing;
}

void TNetUpdate::RunCommand(const std::string& Command) {
  // A command from the update site runs only when the user saw it and agreed.
  if (!AskYes("The update wants to run this command:\n" + Command + "\nRun it?")) return;
  int error = 0;
  // Whether the command starts has no effect on the run: neither caller is told.
  StartProcess(SplitCommandLine(Command), std::string(), error);
}

bool TNetUpdate::StartProcess(const std::vector<std::string>& Args, const std::string& Folder, int& Error) {
  // The arguments stay separate entries, so a blank inside one does not split it. Error is filled
  // by the call, and false means no process was started.
  return CreateProcessArgs(Args, NORMAL_PRIORITY_CLASS | CREATE_NEW_CONSOLE, Folder, TStartupInfo{}, Error) != nullptr;
}

int TNetUpdate::RunControlActions() {
  // The steps run in a fixed order: message, HTML dialog, the command before the update, the
  // custom handler, the web page, and the question last. A No to the question gives 1 and ends the
  // update, but what ran before it has already happened.
  const std::string msg = LineBreaks(ReadControl("action", "msg"));
  if (!msg.empty()) {
    ReportStatus(934, "", usStep, 0);
    MessageDlg(msg, mtInformation, {mbOK});
  }
  const std::string html = ConvertPrefix(ReadControl("action", "htmldlg"));
  if (!html.empty()) {
    ReportStatus(935, "", usHtmlDialog, 0);
    ShowHTMLMessage(html);
  }
  const std::string before = ConvertPrefix(ReadControl("action", "runbefore"));
  if (!before.empty()) RunCommand(before);
  if (OnCustomProcess)
    OnCustomProcess(this, ReadControl("custom", "processmsg"), ReadControl("custom", "processparam"));
  const std::string show = ConvertPrefix(ReadControl("action", "showURL"));
  if (!show.empty()) {
    ReportStatus(942, "", usStep, 0);
    if (IsWebURL(show)) OpenURL(AddProxyLogin(show));
  }
  const std::string query = LineBreaks(ReadControl("action", "query"));
  if (!query.empty()) {
    ReportStatus(936, "", usStep, 0);
    if (!AskYes(query)) {
      // Keeps the program from being restarted for files that will not be fetched.
      FAppUpdate = false;
      return 1;
    }
  }
  return 0;
}

TStringList* TNetUpdate::FetchText(const std::string& Section, int Code) {
  // The language is part of the section's name: with a LanguageID of "DE" the text comes from
  // [whatsnewDE]. Null means there is no text to accept, and RunUpdate goes on. The list belongs
  // to the caller, which holds it in a unique_ptr.
  const std::string file = ReadControl(Section + LanguageID, "file");
  if (file.empty()) return nullptr;
  ReportStatus(Code, "", Code == 937 ? usWhatsNew : usLicence, 0);
  return DownloadTextLines(file);
}

TStringList* TNetUpdate::FetchWhatsNewText() { return FetchText("whatsnew", 937); }
TStringList* TNetUpdate::FetchLicenceText() { return FetchText("eula", 939); }

int TNetUpdate::ShowWhatsNewText(TStrings* Text) {
  if (OnDownloadedWhatsNew) {
    // A handler takes the place of the dialog. The result starts as accepted, so a handler that
    // only shows the text and leaves it alone agrees; RunUpdate takes any value but 1 as a
    // refusal.
    int res = 1;
    OnDownloadedWhatsNew(this, Text, res);
    return res;
  }
  const int result = ShowWhatsNewDialog(ReadControl("whatsnew", "caption"), ReadControl("whatsnew", "okbtn", "Ok"),
                                        ReadControl("whatsnew", "cancelbtn", "Cancel"), *Text);
  if (result != mrOk) {
    ReportStatus(938, "", usWhatsNewRefused, 0);
    return 0;
  }
  return 1;
}

int TNetUpdate::ShowLicenceText(TStrings* Text) {
  if (OnDownloadedEULA) {
    // The same convention as for the what's-new text: 1 accepts, and a handler that does not touch
    // the value accepts.
    int res = 1;
    OnDownloadedEULA(this, Text, res);
    return res;
  }
  return ShowLicenceDialog(ReadControl("eula", "caption"), ReadControl("eula", "okbtn", "Ok"),
                           ReadControl("eula", "accept", "I accept"),
                           ReadControl("eula", "notaccept", "I do not accept"), *Text)
             ? 1
             : 0;
}

int TNetUpdate::ReadFileList() {
  FFileList->Clear();
  FFileList->ActiveIndex = -1;
  // A count of 0 or less goes straight back and RunUpdate reports an empty list. Past this test
  // FControl cannot be null, since without it the count would have been 0.
  int count = ReadControlInt("files", "count", 0);
  if (count <= 0) return count;
  // Each file has a section of its own: a count beyond the sections there
  // are is damage, not a list.
  TStringList sections;
  FControl->ReadSections(sections);
  // A count of 1000000 in a file with 5 sections gives 5 entries at most. The limit counts every
  // section, not just the file ones, so an entry without a section of its own can still appear,
  // with empty fields.
  count = std::min(count, sections.Count());
  ReportStatus(943, "", usStep, 0);
  // The sections are numbered from 1: [file1], [file2] and so on.
  for (int n = 1; n <= count; ++n) {
    const std::string s = "file" + std::to_string(n);
    TFileDescription* f = FFileList->Add();
    f->URL = ConvertPrefix(ReadControl(s, "url"));
    f->LocalVersion = ConvertPrefix(ReadControl(s, "localversion"));
    f->NewVersion = ReadControl(s, "newversion");
    f->NewSize = ReadControlInt(s, "newsize", 0);
    f->NewCheckSum = ReadControlInt(s, "newchecksum", -1);
    f->NewCustomVer = ReadControl(s, "customversion");
    f->NewDate = ReadControl(s, "date");
    f->NewTime = ReadControl(s, "time");
    f->Description = ReadControl(s, "descr");
    f->TargetDir = ConvertPrefix(ReadControl(s, "targetdir"));
    // Later code joins folder and name by plain adding, so the folder has to end in a separator.
    // An empty one stays empty and means the current folder.
    if (!f->TargetDir.empty() && f->TargetDir.back() != '\\' && f->TargetDir.back() != '/') f->TargetDir += '\\';
    f->Compressed = ReadControlInt(s, "compressed", 0) == 1;
    f->FileSize = ReadControlInt(s, "filesize", 0);
    f->Mandatory = ReadControlInt(s, "mandatory", 0) == 1;
    f->Hidden = ReadControlInt(s, "hidden", 0) == 1;
  }
  return count;
}

bool TNetUpdate::FilterFileList() {
  int i = 0;
  while (i < FFileList->Count()) {
    TFileDescription* f = FFileList->Item(i);
    bool remove = false;
    // With a local file and a date, the date alone decides and version, size and checksum are not
    // looked at. A local file that is missing keeps its entry in the list.
    if (!f->LocalVersion.empty() && !f->NewDate.empty()) {
      const TDateTime date = ControlDate(f->NewDate, f->NewTime);
      const std::string local = LocalPath(f->LocalVersion);
      remove = FileExists(local) && FileAge(local) >= date;
    } else {
      // Copies, because FileNeedsUpdate may overwrite both texts and the entry's own are still
      // needed for the handler and the download.
      std::string newVersion = f->NewVersion, localVersion = f->LocalVersion;
      if (!FileNeedsUpdate(newVersion, localVersion, f->NewSize, f->NewCheckSum)) {
        remove = true;
      } else if (OnFileVersionCheck && !f->NewCustomVer.empty()) {
        // The handler is asked only about files already found to need an update, so it can drop a
        // file but not bring back a current one.
        bool isNew = true;
        OnFileVersionCheck(this, f->NewCustomVer, f->LocalVersion, isNew);
        remove = !isNew;
      }
    }
    // After a removal the next entry moves to index i, so i goes on only when the entry stays.
    if (remove) FFileList->Delete(i);
    else ++i;
  }
  if (OnGetFileList) {
    TStringList list;
    for (int k = 0; k < FFileList->Count(); ++k) list.Add(FFileList->Item(k)->Description);
    OnGetFileList(this, &list);
    // Lines are matched to files by position: a handler drops a file by emptying its line, not by
    // deleting it, which would shift the lines after it. Going backwards keeps the positions still
    // to be visited in step while entries are deleted.
    for (int k = FFileList->Count() - 1; k >= 0; --k)
      if (k >= list.Count() || list.Strings(k).empty()) FFileList->Delete(k);
  }
  return FFileList->Count() > 0;
}

void TNetUpdate::DownloadFileList() {
  // A copy of the property, as a Yes to the single question switches the rest of the list to
  // silent without changing the setting.
  TNetUpdateUpdate mode = UpdateUpdate;
  for (int i = 0; i < FFileList->Count(); ++i) {
    TFileDescription* f = FFileList->Item(i);
    if (mode == wuuPromptAll) {
      if (!AskYes(NetUpdateStatusText(909) + FileNameFromURL(f->URL))) {
        ++FDeclined;
        continue;
      }
    } else if (mode == wuuPromptOnce) {
      if (!AskYes(NetUpdateStatusText(910))) {
        // This file and all after it count as declined, which RunEndText uses to tell a refusal
        // from a failed download.
        FDeclined += FFileList->Count() - i;
        break;
      }
    }
    FFileList->ActiveIndex = i;
    std::string url = f->URL;
    // The handler may change the address, so the file's name is taken from it only afterwards.
    if (OnBeforeFileDownload) OnBeforeFileDownload(this, i + 1, f->Description, url);
    const std::string name = FileNameFromURL(url);
    // A file goes only where an update may write: its folder and the file
    // itself are judged before anything is made.
    const TUpdatePlaces places = Places();
    TTargetJudgement folder = places.Judge(f->TargetDir, TTargetKind::Folder);
    if (!folder) {
      // With no target folder given the judged one is the current folder; the note goes in right
      // after its path, so the message explains where that path came from.
      if (f->TargetDir.empty()) folder.Refusal.insert(GetCurrentDir().size(), " (the current one)");
      ReportRefusal("Refused: the target folder " + folder.Refusal);
    }
    bool safe = bool(folder);
    if (safe && !IsSafeName(name)) {
      ReportRefusal(NameRefusal(url, name));
      safe = false;
    }
    // Judged comes last in the condition, so it runs only when folder and name have passed.
    // Folders are made after that, and a refused file leaves none behind.
    safe = safe && Judged(TargetOf(f->TargetDir, name));
    if (safe) MakeFolders(*folder.Target);
    if (safe && DownloadFile(url, f->Compressed, f->TargetDir, f)) {
      // Counts the file as arrived before any unpacking or patching. A failure there is kept apart
      // in FDownloadFailed, and RunUpdate wants both the full count and no failure for a success.
      ++FFetched;
      // A component of the running program is neither unpacked nor patched here; it is left for
      // the updater, which StartUpdater gives the same list.
      const bool component = TextInList(name, FAppComps);
      if (component) {
        FAppComponent = true;
        ReportStatus(962, name, usInfo, 0);
      }
      const std::string cab = LocalPath(f->TargetDir + name);
      if (!component && ExtractCAB && SameFileExt(ExtractFileExt(name), ".CAB") && FileExists(cab)) {
        std::string why;
        const int extracted = ExtractCabinet(cab, LocalPath(f->TargetDir), places, &why);
        if (extracted != 0) {
          // Why first, then the failure; nothing of a refused cabinet stays,
          // a damaged one stays to be looked at. Either way no success.
          ReportRefusal("Refused: " + why);
          if (extracted == CabinetRefused) Remove(cab);
          ReportStatus(947, cab, usUnpackError, 0);
          FDownloadFailed = true;
        } else if (!KeepIntermediateFiles) {
          Remove(cab);
        }
      }
      const std::string patch = f->TargetDir + name;
      if (!component && ApplyPatch && !f->LocalVersion.empty() && SameFileExt(ExtractFileExt(name), ".PAT")) {
        // A patch that did not apply (or was refused) is no success, though nothing is lost.
        if (!ApplyPatchFile(patch, f->LocalVersion)) FDownloadFailed = true;
        // Goes whether the patch applied or not, unless intermediate files are kept.
        if (!KeepIntermediateFiles) Remove(LocalPath(patch));
      }
    } else {
      ReportStatus(946, url, usNotFound, 0);
      // One file that did not come rules out the restart, but the loop goes on with the others.
      FAppUpdate = false;
      FDownloadFailed = true;
    }
    if (mode == wuuPromptOnce) mode = wuuSilent;
    // A cancel ends the downloads: the files after it are not fetched.
    if (FCancelled) break;
  }
}

void TNetUpdate::FinishControlFile() {
  // After a cancel nothing is posted, stored or run, so the next run finds the same update again.
  if (FCancelled) return;
  if (FPostUpdateInfo->Enabled) {
    bool allow = true;
    if (OnBeforePost) OnBeforePost(this, allow);
    if (allow) SendPostInfo();
    bool allowResult = true;
    if (OnProcessPostResult) OnProcessPostResult(this, allowResult);
    // A handler that turns down the server's answer stops here, before the new date is stored and
    // before the runafter command.
    if (!allowResult) return;
  }
  if (FStoreDate) StoreLastUpdateDate(FControlDate);
  const std::string next = ReadControl("action", "updateURL");
  if (!next.empty()) {
    ReportStatus(941, "", usStep, 0);
    if (HasPlace(*FLastURLEntry) && FLastURLEntry->Save)
      OpenPlace(*FLastURLEntry)->WriteString(FLastURLEntry->Section, "LastURL", next);
  }
  if (FUtility && ApplyPatch) WritePatcherProgram();
  const std::string after = ConvertPrefix(ReadControl("action", "runafter"));
  if (!after.empty()) RunCommand(after);
  ReportStatus(948, "", usStep, 0);
}

// ---- Restart ----------------------------------------------------------------

std::string TNetUpdate::WriteUpdaterProgram() {
  FUpdaterError = 0;
  const std::string source = zv_sysinfo::ProgramFolder() + "zelvora-upd";
  if (!FileExists(source)) {
    FUpdaterError = ENOENT;
    return std::string();
  }
  // A fresh folder of the update's own, so no one else can put a program there.
  const std::string folder = MakeOwnFolder(TempFolder(), "zelvora-upd-");
  if (folder.empty()) {
    // StartUpdater reports this number, so a failure that left errno at 0 gets EIO instead.
    FUpdaterError = errno ? errno : EIO;
    return std::string();
  }
  const TUpdatePlaces places = Places();
  const TTargetJudgement target = places.Judge(folder + "zelvora-upd");
  // The copy is readable, writable and runnable by its owner only. When it fails, the folder just
  // made is removed again, and the empty result sends the caller to FUpdaterError.
  if (!target || !CopyInto(source, *target.Target, 0700)) {
    FUpdaterError = EIO;
    if (const TTargetJudgement made = places.Judge(folder, TTargetKind::Folder)) RemoveFolder(*made.Target);
    return std::string();
  }
  return target.Target->Path();
}

std::string TNetUpdate::StartUpdater() {
  const std::string folder = GetCurrentDir();
  // The updater puts files in place in the folder it runs in, which it takes
  // for the program's own: only there, never in the user's (the program
  // keeps running then, and the delivered files wait under their "_new"
  // names).
  std::string real, why;
  // The result is empty once the program has been told to end, otherwise the reason it was not,
  // which RunEndText puts into its closing line. The folders are compared after resolving, so
  // another spelling of the same folder does not matter.
  const std::string program = Places().ProgramFolder();
  if (program.empty() || !ResolveTarget(folder, true, real, why) || real != program) {
    ReportRefusal("Refused: the updater would work in " + folder + ", which is not the program's folder");
    return "the updater would work in " + folder + ", which is not the program's folder";
  }
  ReportStatus(959, folder, usInfo, 0);
  bool cancel = false;
  CheckCancel(cancel);
  if (cancel) return "the restart was cancelled";
  bool allow = true;
  // A handler replaces the question, and a silent restart skips it and goes ahead.
  if (OnAppRestart) OnAppRestart(this, allow);
  else if (!FSilentRestart) allow = AskYes(NetUpdateStatusText(911));
  if (!allow) return "Zelvora was not shut down to put them in place";
  const std::string updater = WriteUpdaterProgram();
  std::string restart = QuoteIfBlank(IncludeTrailingPathDelimiter(folder) + FAppName);
  if (!FAppParams.empty()) restart += " " + QuoteIfBlank(FAppParams);
  // The updater's arguments in order: its own path, the id of this process, "L" or "X" for logging
  // on or off, the command that starts the program again as a single argument, then one entry for
  // each component. With no copy made, the usual path still stands here so that the reported
  // command is complete.
  std::vector<std::string> args = {updater.empty() ? zv_sysinfo::ProgramFolder() + "zelvora-upd" : updater,
                                   std::to_string(GetCurrentProcessId()), Logging ? "L" : "X", restart};
  // The same entries that made the files components.
  for (const std::string& c : ListEntries(FAppComps)) args.push_back(c);
  std::string shown;
  for (const std::string& a : args) shown += (shown.empty() ? "" : " ") + QuoteIfBlank(a);
  ReportStatus(958, shown, usInfo, 0);
  // When no updater was written StartProcess is not called, and this keeps the reason from
  // WriteUpdaterProgram.
  int error = FUpdaterError;
  if (updater.empty() || !StartProcess(args, folder, error)) {
    // The program ends all the same: the files it holds stay as they were
    // and the delivered ones wait under their "_new" names.
    if (error == 0) error = ENOENT;
    ReportStatus(950, SystemErrorText(error), usSpawnFailed, error);
  }
  if (OnAppDoClose) OnAppDoClose(this);
  else Application->Terminate();
  return std::string();
}

// ---- The run ----------------------------------------------------------------

void TNetUpdate::RunUpdate() {
  // A window served during a transfer cannot start a second run.
  if (FRunning) return;
  FRunning = true;
  // A run ends by an exception when a loop of it finds the update freed
  // (its window closed): the flag is put back only on one still there.
  const TLoopHold self{this};
  struct TRunGuard {
    TNetUpdate& Update;
    const TLoopHold& Self;
    ~TRunGuard() {
      if (Self.Kept(&Update)) Update.FRunning = false;
    }
  } guard{*this, self};
  // The state of the last run is cleared before the first report, since RunEndText reads these
  // counters and flags at whichever point the run ends.
  FAppComponent = false;
  FFtpFolderSet = false;
  FControlPath.clear();
  FCancelled = false;
  FDownloadFailed = false;
  FNotDone.clear();
  FToFetch = FFetched = FDeclined = 0;
  ReportStatus(963, Version(), usInfo, 0);
  if (OpenInternet() != 0) {
    NotDone("the Internet connection could not be opened");
    ReportText(RunEndText(""), usInfo);
    return;
  }
  // An update from files needs no connection. With UpdateConnect at wucNone, FInternet stays
  // false, so the other types end with "no connection to" the host.
  bool connected = UpdateType == fileUpdate || FInternet;
  if (UpdateType == ftpUpdate && FInternet && ConnectFtpHost() != 0) connected = false;
  std::string restart;
  int control = -1;
  if (!connected) NotDone("no connection to " + Host);
  else if ((control = FetchControlFile()) != 0)
    NotDone(control == 5 ? "invalid signature in update control file" : "the update control file was not found");
  if (connected && control == 0) {
    if (!CheckForNewVersion()) {
      FAppUpdate = false;
      NotDone("no new version found");
    } else if (RunControlActions() != 0) {
      FAppUpdate = false;
      NotDone("the question of the update control file was answered No");
    } else {
      bool refused = false;
      if (std::unique_ptr<TStringList> text{FetchWhatsNewText()}) {
        refused = ShowWhatsNewText(text.get()) != 1;
        if (refused) NotDone("the what's-new text was not accepted");
      }
      if (std::unique_ptr<TStringList> text{FetchLicenceText()}; text && !refused) {
        refused = ShowLicenceText(text.get()) != 1;
        if (refused) NotDone("the licence agreement was not accepted");
      }
      // A refused text gives 0 without reading the list; the run then skips the downloads and
      // takes the common way out below.
      const int listed = refused ? 0 : ReadFileList();
      if (!refused && listed <= 0) NotDone("the update control file lists no files");
      if (!refused && listed > 0) {
        const bool remain = FilterFileList();
        if (remain) {
          // Set after filtering, so the closing text counts the files that were really due and not
          // all those listed.
          FToFetch = FFileList->Count();
          DownloadFileList();
          FinishControlFile();
        } else {
          NotDone("every file it lists is current here, or none was chosen");
        }
        // The connection and the control file go before the handlers and the restart; what the
        // restart needs was copied by FetchControlFile.
        CloseInternet();
        // Success means every file that was to come arrived whole; only then
        // is it said, and the program restarted for its own files.
        const bool whole = remain && !FCancelled && !FDownloadFailed && FFetched == FToFetch;
        if (whole && OnSuccess) OnSuccess(this);
        if (whole && RestartNeeded()) {
          // Said before the restart question: a Yes ends the program.
          ReportText(RunEndText(""), usInfo);
          restart = StartUpdater();
          if (!restart.empty()) ReportText(RunEndText(restart), usInfo);
          return;
        }
        ReportText(RunEndText(""), usInfo);
        return;
      }
      FAppUpdate = false;
    }
  }
  CloseInternet();
  ReportText(RunEndText(""), usInfo);
}

std::string TNetUpdate::RunEndText(const std::string& Restart) const {
  const std::string files = std::to_string(FFetched) + " of " + std::to_string(FToFetch) + " update files";
  // The tests go from least to most achieved, and their order matters: with nothing to fetch, the
  // reason in FNotDone is given before the counts are looked at. With 2 of 3 files and one
  // declined the text is "Update incomplete: 2 of 3 update files downloaded, the rest declined".
  if (FToFetch == 0) return "No update was made: " + (FNotDone.empty() ? std::string("nothing was fetched") : FNotDone);
  if (FCancelled) return "Update cancelled: " + files + " downloaded";
  if (FFetched == 0)
    return "No update was made: " +
           std::string(FDeclined > 0 ? "the download was declined" : "no update file could be downloaded");
  // Also taken when all files arrived but one could not be unpacked or patched: "3 of 3 update
  // files downloaded, with failures".
  if (FFetched < FToFetch || FDownloadFailed)
    return "Update incomplete: " + files + " downloaded" +
           (FDeclined > 0     ? ", the rest declined"
            : FDownloadFailed ? ", with failures"
                              : "");
  if (!Restart.empty())
    return "Update received, not installed: the new program files wait beside the old ones, as " + Restart;
  return RestartNeeded() ? "Update received: it is complete when Zelvora has restarted" : "Update complete";
}

int TNetUpdate::OpenInternet() {
  FInternet = false;
  FFtp.reset();
  if (UpdateType == fileUpdate) return 0;
  ReportStatus(918, "", usStep, 0);
  if (UpdateConnect == wucNone) return 0;
  // The system keeps its own connections: there is always one to use, so
  // nothing is dialled.
  ReportStatus(921, "", usStep, 0);
  FInternet = true;
  return 0;
}

int TNetUpdate::ConnectFtpHost() {
  FFtpFolderSet = false;
  ReportStatus(923, Host, usStep, 0);
  // Name and password go together: if either is empty, both are sent empty.
  const bool login = !UserID.empty() && !Password.empty();
  FFtp = std::make_unique<TFtpSession>(Host, Port, login ? UserID : "", login ? Password : "", FTPPassive);
  // Lets the session ask during its waits whether to go on. The function holds this object's
  // address, which is fine as long as the session belongs to it and goes with it.
  FFtp->OnWait = [this] { return KeepWaiting(); };
  if (!FFtp->Connect()) {
    // A failure without a code is passed as -1, because ReportInternetError takes 0 as no error
    // and would say nothing.
    ReportInternetError(FFtp->ErrorText, FFtp->ErrorCode ? FFtp->ErrorCode : -1);
    FFtp.reset();
    return -1;
  }
  return 0;
}

int TNetUpdate::CloseInternet() {
  if (UpdateType != fileUpdate) {
    if (FFtp) {
      FFtp.reset();
      ReportStatus(954, "", usStep, 0);
    }
    if (FInternet) {
      FInternet = false;
      ReportStatus(949, "", usStep, 0);
    }
    ReportStatus(949, "", usStep, 0);
  }
  // From here on ReadControl gives only defaults, so anything still wanted from the control file
  // has to be read before. The path is cleared after the removal so that the destructor does not
  // try again.
  FControl.reset();
  if (!FControlPath.empty()) Remove(LocalPath(FControlPath));
  FControlPath.clear();
  return 0;
}
