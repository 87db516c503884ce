// The updater: after the program ends, puts delivered files in place, applies patches and unpacks archives.
#include "webupdate/updater.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <thread>
#include <unistd.h>

#include "platform/rtl/datetime.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/process.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/sysinfo.h"
#include "webupdate/cabinet_files.h"
#include "webupdate/local_files.h"
#include "webupdate/update_writes.h"

namespace {

// List files may name further list files; this deep and no deeper, so a
// list that names itself ends.
constexpr int MaxListDepth = 4;

class TUpdater {
public:
  TUpdater(bool logging, const TUpdaterOptions& options)
      : FLogging(logging), FOptions(options), FPlaces(TUpdatePlaces::OfUpdater()) {}
  void Process(const std::string& name, const std::string& target, int depth);
  void Log(const std::string& text);
  void Settle() {
    if (FOptions.SettleMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(FOptions.SettleMs));
  }

private:
  void ProcessList(const std::string& name, int depth);
  // Runs the patcher of the current folder on a patch and the file it
  // patches and waits for it; its output goes to the log when logging.
  // False (logged) when it could not run or failed.
  bool RunPatcher(const std::string& patch, const std::string& patched);
  // The judged target, or none after logging why it is refused.
  std::optional<TUpdateTarget> Judged(const std::string& path, TTargetKind kind = TTargetKind::File);
  // Removes a file the update delivered, when it may.
  void Remove(const std::string& path);
  bool FLogging;
  TUpdaterOptions FOptions;
  // The updater works in the folder the program was started in, which the
  // program checked to be its own before it started the updater.
  TUpdatePlaces FPlaces;
};

void TUpdater::Log(const std::string& text) {
  if (FLogging) AppendToLog("WUPDATE.LOG", FormatDateTime(LogStampFormat, Now()) + " : " + text);
}

std::optional<TUpdateTarget> TUpdater::Judged(const std::string& path, TTargetKind kind) {
  TTargetJudgement judged = FPlaces.Judge(path, kind);
  if (!judged) Log("upd refused target " + judged.Refusal);
  return judged.Target;
}

void TUpdater::Remove(const std::string& path) {
  if (const std::optional<TUpdateTarget> file = Judged(path, TTargetKind::Delivered)) RemoveFile(*file);
}

bool EndsWithNew(const std::string& name) {
  return name.size() > 4 && UpperCase(name.substr(name.size() - 4)) == "_NEW";
}

// What a downloaded file is decides what becomes of it: "_NEW" files
// replace their namesake, ".INF" lists name further files, ".PAT" patches,
// ".CAB" cabinets, ".EXE" programs to run, and SZDD-compressed files are
// expanded; anything else is left alone.
void TUpdater::Process(const std::string& name, const std::string& target, int depth) {
  const std::string local = LocalPath(name);
  const std::string ext = UpperCase(ExtractFileExt(local));
  if (EndsWithNew(local)) {
    // The new file takes the old one's name in one step; without it, the
    // old file stays as it is.
    const std::string stem = local.substr(0, local.size() - 4);
    if (!FileExists(local)) return;
    const std::optional<TUpdateTarget> from = Judged(local, TTargetKind::Delivered);
    const std::optional<TUpdateTarget> to = from ? Judged(LocalPath(target) + stem) : std::nullopt;
    if (from && to && !MoveInPlace(*from, *to))
      Log("upd io error " + std::to_string(errno) + " in rename file:" + LocalPath(target) + stem);
  } else if (ext == ".INF") {
    ProcessList(local, depth);
  } else if (ext == ".PAT") {
    // The file to patch is the patch's name without ".pat" (in the target
    // folder when there is one).
    const std::string stem = local.substr(0, local.size() - 4);
    const std::string patched = target.empty() ? stem : LocalPath(target) + ExtractFileName(stem);
    // A patch for a file the update may not write is not applied; either way it has done its part.
    if (Judged(patched)) RunPatcher(local, patched);
    Remove(local);
  } else if (ext == ".CAB") {
    Log("upd cab extract " + name + " " + target);
    // A cabinet that cannot be extracted (damaged, or refused before a byte
    // was written) stays in place to be looked at.
    std::string why;
    const int extracted = ExtractCabinet(local, target, FPlaces, &why);
    if (extracted != 0) Log("upd refused " + why);
    if (extracted == 0) Remove(local);
  } else if (ext == ".EXE") {
    Log("upd execute " + name + " " + target);
    const std::string program = local.find('/') == std::string::npos ? "./" + local : local;
    int error = 0;
    TProcessHandle p = CreateProcessArgs({program}, NORMAL_PRIORITY_CLASS, std::string(), TStartupInfo{}, error);
    if (p) {
      p->WaitFor(INFINITE);
      // The program just run may still hold its files for a moment: wait
      // before the next file is touched.
      Settle();
      Remove(local);
    } else {
      Log("upd io error " + std::to_string(error) + " in execute:" + name);
    }
  } else {
    const std::string expanded = LZExpandedName(local);
    if (expanded.empty()) return;  // not LZ-compressed: nothing to expand
    Log("upd lzexpand " + name + " " + target);
    Log("upd lzexpand dest. filename " + ExtractFileName(expanded));
    const std::optional<TUpdateTarget> there = Judged(expanded);
    if (!there) return;
    std::optional<TUpdateTarget> dest = there;
    if (!target.empty() && !(dest = Judged(LocalPath(target) + ExtractFileName(expanded)))) return;
    if (!ExpandLZFileTo(local, *there)) return;
    if (!target.empty() && !MoveInPlace(*there, *dest))
      Log("upd io error " + std::to_string(errno) + " in rename file:" + LocalPath(target) + ExtractFileName(expanded));
  }
}

bool TUpdater::RunPatcher(const std::string& patch, const std::string& patched) {
  std::vector<std::string> args = {"./patcher.exe"};
  if (FLogging) args.push_back("-v");
  args.push_back(patch);
  args.push_back(patched);
  TStartupInfo startup;
  if (FLogging) startup.Output = OpenLogForAppend("WUPDATE.LOG");
  int error = 0;
  TProcessHandle p = CreateProcessArgs(args, NORMAL_PRIORITY_CLASS, std::string(), startup, error);
  if (startup.Output >= 0) ::close(startup.Output);
  if (!p) {
    Log("upd io error " + std::to_string(error) + " in execute:patcher.exe");
    return false;
  }
  p->WaitFor(INFINITE);
  DWORD code = 0;
  if (!p->GetExitCode(code) || code != 0) {
    // Above 8192 in the log: the patcher's own exit code, kept apart from the system's error numbers.
    Log("upd io error " + std::to_string(8192 + static_cast<int>(code)) + " in execute:patcher.exe");
    return false;
  }
  return true;
}

void TUpdater::ProcessList(const std::string& name, int depth) {
  Log("upd inf file " + name);
  if (depth >= MaxListDepth) return;
  TMemIniFile ini("./" + name);
  // No list has more entries than it has lines.
  TStringList keys;
  ini.ReadSection("FILES", keys);
  const int count = std::min(ini.ReadInteger("FILES", "COUNT", 0), keys.Count());
  for (int n = 1; n <= count; ++n) {
    // Names are cut at 128 characters, the longest the list format carries.
    const std::string file = ini.ReadString("FILES", "FILE" + std::to_string(n), "").substr(0, 128);
    const std::string target = ini.ReadString("FILES", "TARGET" + std::to_string(n), "").substr(0, 128);
    Log("upd inf: " + file + " " + target);
    const std::string expanded = ExpandUpdaterTarget(target);
    if (Judged(expanded, TTargetKind::Folder)) Process(file, expanded, depth + 1);
  }
}

// A 32-bit integer in decimal, with an optional sign.
bool ToInteger(const std::string& s, long long& value) {
  size_t i = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
  if (i == s.size() || s.size() - i > 10) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  value = s[0] == '-' ? -v : v;
  return value >= INT32_MIN && value <= INT32_MAX;
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string ExpandUpdaterTarget(const std::string& target) {
  return ExpandPrefixes(target, [](const std::string& name) -> std::string {
    if (name == "WIN") return WithSlash(SystemSettingsFolder());
    if (name == "SYS") return WithSlash(SystemLibraryFolder());
    if (name == "APP") return WithSlash(GetCurrentDir());
    if (name == "TMP") return UpdatePrivateFolder();
    if (name == "PF") return WithSlash(InstallationPrefix());
    return std::string();
  });
}

int RunUpdater(const std::vector<std::string>& args, const TUpdaterOptions& options) {
  // The program's process id, "L" to log, the command that restarts the program (or "null"), the delivered files.
  long long pid = 0;
  if (args.empty() || !ToInteger(args[0], pid)) return 1;
  // No process has a number of 0 or below: there is nothing to wait for.
  if (pid > 0) WaitForProcessEnd(static_cast<unsigned>(pid), INFINITE);
  TUpdater updater(args.size() > 1 && args[1] == "L", options);
  // The program that started us has ended, but the system may still hold its
  // files for a moment: wait before replacing them.
  updater.Settle();
  for (size_t i = 3; i < args.size(); ++i) updater.Process(args[i], std::string(), 0);
  if (args.size() > 2 && args[2] != "null") {
    updater.Log("upd restart " + args[2]);
    int error = 0;
    CreateProcessArgs(SplitCommandLine(args[2]), NORMAL_PRIORITY_CLASS | CREATE_NEW_CONSOLE, std::string(),
                      TStartupInfo{}, error);
  }
  return 0;
}
