// TNetUpdate: brings the installed program up to date from an update site.
// RunUpdate fetches the update control file (an INI file) over HTTP, FTP or
// from a folder, decides whether there is something newer, shows the
// messages, what's-new and licence texts the file names, downloads the
// files it lists that are not current (checked, and unpacked when they are
// cabinets or LZ files, or applied when they are patches), runs its closing
// actions and, when the program's own files were replaced, starts the
// updater program and ends the program (also when the updater did not start:
// the delivered files then wait under their "_new" names).
// Every step is a numbered status through OnStatus (and the log file).
//
// Run on the window thread: transfers let the windows work between blocks.
// A second RunUpdate while one runs (from a window served meanwhile) is
// refused.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/datetime.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application/classes.h"
#include "webupdate/local_files.h"
#include "webupdate/update_places.h"

class TMemIniFile;
class TFtpSession;
class TScratchFile;
class TTransfer;

// Where the control file and the updates come from: an FTP host, an HTTP
// server, or a folder.
enum TNetUpdateType : int { ftpUpdate, httpUpdate, fileUpdate };
// What the run does when no Internet connection is open: fail, dial asking
// the user or silently (the Hangup ones hang up again at the end), or open
// nothing at all (wucNone: the run fetches nothing).
enum TNetUpdateConnect : int {
  wucNoConnect,
  wucConnectPrompt,
  wucConnectSilent,
  wucConnectPromptHangup,
  wucConnectSilentHangup,
  wucNone
};
// How the user is asked before downloads: once for all, for each file, or not.
enum TNetUpdateUpdate : int { wuuPromptOnce, wuuPromptAll, wuuSilent };
// A local file that is missing: fetched only when the control file names no
// local file (vcUpdateOnly), or always (vcAlways).
enum TNetUpdateVersionCheck : int { vcUpdateOnly, vcAlways };
// When an HTTP server that asks for a login (401) gets the login dialog: only
// under waAuto; under the others the run fails there.
enum TNetUpdateAuthentication : int { waAlways, waAuto, waNever };
// The root of TLastURLEntry's key: the user's or the machine's.
enum TLastURLReg : int { lurLOCALUSER, lurLOCALMACHINE };

// The status texts, by number (empty for a number without one).
std::string NetUpdateStatusText(int code);

// What a status reports (the StatusCode of ReportStatus and OnStatus).
enum TUpdateStatus : int {
  usInfo = 0,
  usNoConnection = 1,
  usNotFound = 2,
  usStep = 3,
  usNoNewVersion = 4,
  usNewVersion = 5,
  usHttpStatus = 6,
  usHtmlDialog = 7,
  usUnpackError = 8,
  usSpawnFailed = 9,
  usCopyFailed = 10,
  usBadSignature = 11,
  usWhatsNew = 12,
  usLicence = 13,
  usWhatsNewRefused = 14,
  usPostConnectFailed = 16,
  usPostAccessFailed = 17
};
// True for the status codes of failures: no connection, not found or
// refused, an HTTP status, an unpacking error, no updater, no copy, a wrong
// signature, no post.
bool IsUpdateFailure(TUpdateStatus StatusCode);

// How far a transfer is: "Received <received> of <total> bytes" (without
// "of ..." when the total is not known), the average rate since its start
// ("<n> bytes a second") once time has passed, and the time the rest takes
// at that rate ("about <n> <seconds|minutes|hours|days> to go").
// With the time the transfer is given (AllowedMs, 0: none), that too
// (", <n> <unit> allowed in all").
std::string TransferProgressText(long long Received, long long Total, uint64_t ElapsedMs, uint64_t AllowedMs = 0);

// The bound on a transfer's whole time, as its status (957, "Time allowed:
// %s") says it when the transfer starts: "<n> <seconds|minutes|hours|days>
// for the <Size> bytes of <URL>, at <WholeRate> bytes a second over the
// whole transfer", the span rounded up; "for at most <Size> bytes" when no
// size is known and Size is the largest file taken.
std::string TransferBoundText(const std::string& URL, long long Size, uint64_t BoundMs, int WholeRate,
                              bool AtMost = false);

// Where the last control-file URL and the last update date are kept.
class TLastURLEntry : public TPersistent {
  ZV_CLASS(TLastURLEntry)
public:
  // Whether a finished update stores its date (LastDate, LastTime).
  bool Save = false;
  // The settings key, under RegRoot, and the section in it (a leading '\'
  // makes it a path from the root) that hold LastURL, LastDate and LastTime.
  std::string Key;
  std::string Section;
  TLastURLReg RegRoot = lurLOCALUSER;
  void Assign(TPersistent* Source) override;
};

// Form data posted to a server after a successful update.
class TPostUpdateInfo : public TPersistent {
  ZV_CLASS(TPostUpdateInfo)
public:
  std::string Server;
  std::string Action;
  std::string Data;
  bool Enabled = false;
  std::string PostResult;  // the server's reply
  void Assign(TPersistent* Source) override;
};

// Settings of the patcher window.
class TNetUpdateUtility : public TComponent {
  ZV_CLASS(TNetUpdateUtility)
public:
  explicit TNetUpdateUtility(TComponent* AOwner) : TComponent(AOwner) {}
  bool ShowWindow = true;
  bool ShowAnimation = false;
  std::string StatusMessage;
  std::string StatusCaption;
};

// One file of the control file's list.
class TFileDescription : public TCollectionItem {
  ZV_CLASS(TFileDescription)
public:
  explicit TFileDescription(TCollection* Collection) : TCollectionItem(Collection) {}
  bool Compressed = false;
  int32_t NewCheckSum = -1;
  int32_t NewSize = 0;
  std::string URL, TargetDir, LocalVersion, NewVersion, Description, NewCustomVer, NewDate, NewTime;
  int32_t FileSize = 0;
  bool Mandatory = false, Hidden = false, Selected = false;
};

// The files of the control file, owning their descriptions; ActiveIndex is
// the one being downloaded (-1 none).
class TFileList : public TCollection {
  ZV_CLASS(TFileList)
public:
  TFileList() : TCollection(&TFileDescription::StaticClass()) {}
  virtual TClass FileItemClass() const { return &TFileDescription::StaticClass(); }
  TFileDescription* Add() { return static_cast<TFileDescription*>(TCollection::Add()); }
  TFileDescription* Item(int Index) const { return static_cast<TFileDescription*>(Items(Index)); }
  int ActiveIndex = -1;
};

using TNetUpdateStatusEvent =
    std::function<void(TObject* Sender, const std::string& StatusStr, TUpdateStatus StatusCode, int ErrCode)>;
using TNetUpdateProgressEvent = std::function<void(TObject* Sender, const std::string& FileName, int Pos, int Size)>;
using TNetUpdateCancelEvent = std::function<void(TObject* Sender, bool& Cancel)>;
using TNetUpdateFileEvent = std::function<void(TObject* Sender, const std::string& FileName)>;
using TNetUpdateFileNameEvent = std::function<void(TObject* Sender, const std::string& URL, std::string& FName)>;
using TNetUpdateTextEvent = std::function<void(TObject* Sender, std::string& Text)>;
using TNetUpdateValidateEvent =
    std::function<void(TObject* Sender, const std::string& Msg, const std::string& Param, bool& Allow)>;
using TNetUpdateProcessEvent = std::function<void(TObject* Sender, const std::string& Msg, const std::string& Param)>;
using TNetUpdateDownloadedTextEvent = std::function<void(TObject* Sender, TStrings* Text, int& Res)>;
using TNetUpdateFileListEvent = std::function<void(TObject* Sender, TStringList* List)>;
using TNetUpdateVersionEvent =
    std::function<void(TObject* Sender, const std::string& NewVersion, const std::string& LocalVersion, bool& IsNew)>;
using TNetUpdateBeforeDownloadEvent =
    std::function<void(TObject* Sender, int FileIdx, const std::string& FileDescription, std::string& URL)>;
using TNetUpdateAllowEvent = std::function<void(TObject* Sender, bool& Allow)>;

// See the top of this file. The component owns its file list and the settings
// objects; the utility component is borrowed.
class TNetUpdate : public TComponent {
  ZV_CLASS(TNetUpdate)
public:
  explicit TNetUpdate(TComponent* AOwner);
  ~TNetUpdate() override;

  // ---- Settings
  std::string Agent = "TNetUpdate";
  bool ApplyPatch = false;  // apply downloaded ".pat" files with the patcher program
  TNetUpdateAuthentication Authenticate = waNever;
  std::string DateFormat = "dd/mm/yyyy";
  char DateSeparator = '/';
  bool ExtractCAB = false;
  bool ExistingConnection = false;
  std::string FTPDirectory;
  bool FTPPassive = false;
  std::string Host;
  bool HTTPKeepAliveAuthentication = false;
  bool KeepIntermediateFiles = false;
  std::string LanguageID;
  bool Logging = false;
  std::string Password;
  int Port = 21;
  std::string Proxy;
  std::string ProxyUserID, ProxyPassword;
  std::string Signature = "NetUpdate";
  bool SignatureCheck = false;
  // Kept for the form files that set it: the update's temporary files go to
  // its own private folder (UpdatePrivateFolder) whatever it names.
  std::string TempDirectory = ".";
  std::string TimeFormat = "hh:nn";
  char TimeSeparator = ':';
  TNetUpdateType UpdateType = ftpUpdate;
  TNetUpdateConnect UpdateConnect = wucNoConnect;
  TNetUpdateUpdate UpdateUpdate = wuuPromptOnce;
  std::string URL;
  std::string UserID;
  bool UseCRC32 = false;
  TNetUpdateVersionCheck VersionCheck = vcUpdateOnly;
  // The most bytes of a file whose size the control file does not give (or
  // gives of the unpacked file) and of any file fetched without a bound of
  // its own: no mirror can fill the disk, and no file of the program comes
  // near it.
  long long MaxFileBytes = 256ll << 20;
  // A transfer's progress (TransferProgressText) is a status at most this
  // often, so a slow one shows how long it will take.
  int ProgressStatusMs = 1000;

  // The one log file of the process; setting it on any instance sets it for all.
  std::string LogFileName() const;
  void SetLogFileName(const std::string& v);
  TLastURLEntry* LastURLEntry() const { return FLastURLEntry.get(); }
  TPostUpdateInfo* PostUpdateInfo() const { return FPostUpdateInfo.get(); }
  TNetUpdateUtility* Utility() const { return FUtility; }
  void SetUtility(TNetUpdateUtility* v);
  TFileList* FileList() const { return FFileList.get(); }
  // The component's own version; read only.
  std::string Version() const { return "1.7.3.0"; }
  void SetVersion(const std::string&) {}

  // ---- Events
  TNetUpdateStatusEvent OnStatus;
  TNetUpdateProgressEvent OnFileProgress;
  TNetUpdateCancelEvent OnProgressCancel;
  TNetUpdateFileEvent OnFileDownloaded;
  TNetUpdateFileNameEvent OnFileNameFromURL;
  TNetUpdateTextEvent OnConvertPrefix;
  TNetUpdateTextEvent OnSetAppParams;
  TNetUpdateValidateEvent OnCustomValidate;
  TNetUpdateProcessEvent OnCustomProcess;
  TNetUpdateDownloadedTextEvent OnDownloadedWhatsNew;
  TNetUpdateDownloadedTextEvent OnDownloadedEULA;
  TNetUpdateFileListEvent OnGetFileList;
  TNetUpdateVersionEvent OnFileVersionCheck;
  TNetUpdateBeforeDownloadEvent OnBeforeFileDownload;
  TNetUpdateAllowEvent OnBeforePost;
  TNetUpdateAllowEvent OnProcessPostResult;
  TNotifyEvent OnSuccess;
  TNetUpdateAllowEvent OnAppRestart;
  TNotifyEvent OnAppDoClose;

  // Runs the whole update; the outcome is reported through the events.
  void RunUpdate();
  // True while RunUpdate runs.
  bool Running() const { return FRunning; }

  // ---- Steps of the run (a descendant may replace one)
  // The texts are the caller's; 1 accepted, else refused.
  virtual int ShowWhatsNewText(TStrings* Text);  // 1 accepted
  virtual int ShowLicenceText(TStrings* Text);
  virtual void ReportStatus(int Code, const std::string& Arg, TUpdateStatus StatusCode, int ErrCode);
  // Puts the updater program where it can run after this program ended;
  // its full name, empty when that failed.
  virtual std::string WriteUpdaterProgram();
  virtual void WritePatcherProgram() {}
  // Whether the local file differs from the one on offer: by checksum when the
  // control file gives one (-1: none), else by version, else by size (bytes).
  virtual bool FileNeedsUpdate(std::string& NewVersion, std::string& LocalFile, int32_t NewSize, int32_t NewCheckSum);
  virtual void CheckCancel(bool& Cancel);
  virtual void NotifyFileDownloaded(const std::string& FileName);
  // Steps that return int: 0 done, else the run stops (a failure's number).
  virtual int OpenInternet();
  virtual int CloseInternet();
  virtual int ConnectFtpHost();
  virtual std::string ControlFileURL();
  virtual int FetchControlFile();
  virtual bool CheckForNewVersion();
  virtual int RunControlActions();
  // The text the control file names, the caller frees it; nullptr when it names
  // none or it cannot be fetched.
  virtual TStringList* FetchWhatsNewText();
  virtual TStringList* FetchLicenceText();
  // Fills FileList from the control file; the number of files listed.
  virtual int ReadFileList();
  virtual bool FilterFileList();
  virtual void DownloadFileList();
  virtual std::string PrefixFolder(const std::string& Name);
  // Starts a program with its arguments (no shell), in Folder (empty: the
  // current one), without waiting; false with the system's error number.
  virtual bool StartProcess(const std::vector<std::string>& Args, const std::string& Folder, int& Error);

  // ---- Transfers
  // A file longer than MaxBytes (MaxFileBytes when 0) fails; a listed file
  // (Checks) that is not compressed may not be longer than its size in the
  // control file, when that gives one, instead.
  bool DownloadFile(const std::string& AURL, bool Compressed, const std::string& TargetFolder,
                    const TFileDescription* Checks = nullptr, long long MaxBytes = 0);
  // Fetches AURL into Folder under a name of its own (LocalName); false, with
  // the failure's status reported, when it cannot. MaxBytes as for DownloadFile.
  bool DownloadToTempFile(const std::string& AURL, std::string& LocalName, const std::string& Folder,
                          long long MaxBytes = 0);
  // The copy of a local Source for a folder update, checked and bounded as a
  // download is; false, with the status reported, on any failure.
  bool CopySourceFile(const std::string& Source, const std::string& Target, const TFileDescription* Checks = nullptr,
                      long long MaxBytes = 0);
  // The lines of a text file, null when it cannot be fetched; the caller frees it.
  TStringList* DownloadTextLines(const std::string& AURL);
  void SendPostInfo();
  void ShowHTMLMessage(const std::string& AURL);
  // Runs a program with its arguments (no shell) and waits for its end,
  // serving the windows meanwhile; with Animate, a small window shows Caption
  // and Message. Output (when named) gets the program's output appended.
  // True when it ended with exit code 0; otherwise LastRunError is 8192 plus
  // its exit code, or the system's error when it could not be started.
  bool RunAndWait(const std::vector<std::string>& Args, bool ShowWindow, const std::string& Message,
                  const std::string& Caption, bool Animate, const std::string& Output = std::string());
  int LastRunError() const { return FRunError; }
  // The patcher program: "patcher.exe" in the current folder.
  static std::string PatcherProgram();
  // Applies a downloaded patch to the local file with the patcher program;
  // false (after status 945) when that failed.
  virtual bool ApplyPatchFile(const std::string& Patch, const std::string& LocalFile);
  void ReportInternetError(const std::string& Text, int Code);
  std::string FileNameFromURL(const std::string& AURL);
  static std::string HostFromURL(const std::string& AURL);
  std::string AddProxyLogin(const std::string& AURL) const;

  // Prefixes ({APP}, {TMP}, {PF}, ...) replaced after OnConvertPrefix.
  std::string ConvertPrefix(const std::string& Text);
  // The control date of a date and a time text (1 January 1980 when the date
  // does not convert).
  TDateTime ControlDate(const std::string& DateText, const std::string& TimeText) const;
  // The date of the last update as LastURLEntry keeps it; 1 January 1980
  // (every update counts as new) when none is kept.
  TDateTime ReadLastUpdateDate();
  // Keeps the date there when LastURLEntry says to save it.
  void StoreLastUpdateDate(TDateTime Value);
  // The finished run's state, for descendants and tests.
  bool ApplicationUpdate() const { return FAppUpdate; }
  bool RestartNeeded() const { return FAppUpdate && !FCancelled && FAppComponent; }
  const std::string& ApplicationCommand() const { return FAppCommand; }
  const std::string& ComponentList() const { return FAppComps; }
  const std::string& Description() const { return FDescr; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The control file's last steps after its files: the post of the update
  // information, the date stored, the next control file's URL kept
  // (updateURL) and the program it names to run after (runafter); nothing
  // after a cancel.
  void FinishControlFile();
  // Restarts the program through the updater, which puts the delivered files
  // in place once the program has ended (after the user agreed, unless
  // silent); refused unless the current folder is the program's own. Empty
  // when the program was told to end for it; else why the delivered files
  // were not put in place.
  std::string StartUpdater();
  // The control file being worked through; null outside a run.
  TMemIniFile* ControlFile() const { return FControl.get(); }
  // Where this program's update may write (update_places.h): its folder
  // with the build's list there.
  virtual TUpdatePlaces Places() const;

private:
  // DownloadFile, with the name the file was stored under in Stored (empty
  // when it was not stored).
  bool DownloadFileAs(const std::string& AURL, bool Compressed, const std::string& TargetFolder,
                      const TFileDescription* Checks, long long MaxBytes, std::string& Stored);
  // Opens the request of a network transfer; null after reporting why.
  std::unique_ptr<TTransfer> OpenRequest(const std::string& AURL, long long& Total);
  // Receives a network file into a scratch file in the folder; empty after
  // a failure (then nothing is left). Checks: the announced length, and the
  // size and checksum of a list entry; bytes beyond the announced length or
  // the bound end it.
  TScratchFile Receive(const std::string& AURL, const TUpdateTarget& Folder, const std::string& ShownName,
                       const TFileDescription* Checks, long long MaxBytes = 0);
  // The judged target, or none after reporting why it is refused.
  std::optional<TUpdateTarget> Judged(const std::string& Path, TTargetKind Kind = TTargetKind::File);
  // Removes a file of the update's (a temporary file, an archive unpacked),
  // where it may.
  void Remove(const std::string& Path);
  // Why a downloaded file, with its size and sums, may not replace the
  // target; empty when it may.
  std::string Rejection(const std::string& AURL, long long Received, long long Announced, int32_t ByteSum, int32_t Crc,
                        const TFileDescription* Checks) const;
  // A status of the run's own words (not one of the numbered texts).
  void ReportText(const std::string& Text, TUpdateStatus StatusCode);
  // Why a file or a text was refused, as an error status (code 1) before the
  // status that says what failed.
  void ReportRefusal(const std::string& Text);
  // The progress of a transfer that started at Started (GetTickCount), as a
  // status (code 3) when ProgressStatusMs has passed since LastShown.
  void ReportProgress(long long Received, long long Total, uint64_t Started, uint64_t& LastShown,
                      uint64_t AllowedMs = 0);
  static bool IsSafeName(const std::string& Name);
  // Why a file of that name is not fetched.
  static std::string NameRefusal(const std::string& AURL, const std::string& Name);
  // Serves the windows while a transfer waits; false when the user cancelled.
  bool KeepWaiting();
  bool FWaitCancelled = false;
  static constexpr long long MaxTextBytes = 4 << 20;
  // Extracts a cabinet into the folder, or expands an LZ file; false, with
  // why reported, when that was refused (the archive is then deleted) or
  // failed.
  bool Unpack(const std::string& Target, const std::string& TargetFolder, bool Cabinet);
  // The file a download into TargetFolder writes: TargetFolder + Name, or
  // for a folder source TargetFolder itself when it names a file.
  std::string TargetOf(const std::string& TargetFolder, const std::string& Name, bool* NamesFile = nullptr) const;
  void LogLine(const std::string& Text);
  bool AskYes(const std::string& Text);
  std::string ReadControl(const std::string& Section, const std::string& Key, const std::string& Default = "");
  int ReadControlInt(const std::string& Section, const std::string& Key, int Default);
  TStringList* FetchText(const std::string& Section, int Code);
  void RunCommand(const std::string& Command);

  std::unique_ptr<TLastURLEntry> FLastURLEntry;
  std::unique_ptr<TPostUpdateInfo> FPostUpdateInfo;
  std::unique_ptr<TFileList> FFileList;
  TNetUpdateUtility* FUtility = nullptr;

  // Run state.
  bool FInternet = false;
  std::unique_ptr<TFtpSession> FFtp;
  bool FDialed = false;
  bool FStoreDate = false;
  std::string FControlPath;
  std::unique_ptr<TMemIniFile> FControl;
  bool FFtpFolderSet = false;
  bool FAppUpdate = false;
  bool FAppComponent = false;
  bool FSilentRestart = false;
  bool FCancelled = false;
  bool FRunning = false;
  std::string FAppCommand, FAppName, FAppParams;
  std::string FLocalDateFile;
  bool FDownloadFailed = false;
  // What the run did not do, said at its end (RunEndText): the first reason
  // it stopped before the downloads, and the files it was to fetch, fetched
  // and declined.
  std::string FNotDone;
  int FToFetch = 0, FFetched = 0, FDeclined = 0;
  // Keeps the first reason the run does not update.
  void NotDone(const std::string& Why) {
    if (FNotDone.empty()) FNotDone = Why;
  }
  // The one text every run ends with: the update done, or what stopped it.
  std::string RunEndText(const std::string& Restart) const;
  int FUpdaterError = 0;
  int FRunError = 0;
  std::string FAppComps;
  std::string FDescr;
  TDateTime FControlDate = 0;
};
