// Where an update may write. A target is judged by what it is, never by how
// it is spelt: its path is resolved through every "." and "..", every link
// and the current folder (a link that leads nowhere, or round in a circle, is
// refused), and where it then lies is held against an allow-list:
//
// - the program's own folder (not when it holds the home folder). There the
//   update replaces the files the build installs (InstalledProgramFiles, also
//   as "<name>_new", the form in which a file in use is delivered) and adds
//   data files, never a library, a plugin or a settings file the program did
//   not ship (ProgramFolderKind);
// - the update's own private temporary folders (UpdatePrivateFolders);
// - nowhere else: not the installation prefix around the program's folder,
//   the user's temporary folder at large, the home, the current folder, the
//   configuration folder or a folder a setting names; nor, anywhere, a
//   hidden file or folder, or a file the program runs or reads as code or
//   settings (SettingsOrCodeKind).
//
// Every file an update writes, makes, moves or removes goes through Judge:
// the writers of update_writes.h take only what it gives back.
#pragma once

#include <optional>
#include <string>
#include <vector>

// A file or folder an update may write, as judged.
class TUpdateTarget {
public:
  // Where it really is: absolute, every link followed, no "." or "..", no
  // trailing '/' (the root is "/").
  const std::string& Path() const { return FPath; }
  // The folder it lies in, with a trailing '/'.
  std::string Folder() const;

private:
  friend class TUpdatePlaces;
  explicit TUpdateTarget(std::string path) : FPath(std::move(path)) {}
  std::string FPath;
};

enum class TTargetKind { File, Folder };

// The verdict on a target: the target when the update may write it, else
// why not ("<path> lies outside the folders an update may write to", "<path>
// is a library the program did not ship, which an update never writes", ...),
// the path shown as it was spelt.
struct TTargetJudgement {
  std::optional<TUpdateTarget> Target;
  std::string Refusal;
  explicit operator bool() const { return Target.has_value(); }
};

class TUpdatePlaces {
public:
  // The places of a program in programFolder, whose build installs the
  // files named in installed there.
  TUpdatePlaces(const std::string& programFolder, std::vector<std::string> installed);
  // The running program's: its folder (zv_sysinfo::ProgramFolder) and what the
  // build installs there.
  static TUpdatePlaces OfThisProgram();
  // The updater's: the folder it works in, which the program started it in
  // after checking that it is the program's own.
  static TUpdatePlaces OfUpdater();

  // Judges a target (a relative one is in the current folder; '\' separates
  // folders as '/' does). The private folders are those made so far.
  TTargetJudgement Judge(const std::string& path, TTargetKind kind = TTargetKind::File) const;
  // The program's folder, resolved; empty when it is no place of the update
  // (it holds the home folder).
  const std::string& ProgramFolder() const { return FProgramFolder; }

private:
  std::string FProgramFolder;
  std::vector<std::string> FInstalled;
};

// The update's private temporary folders made so far in this process
// (resolved): folders the update made for itself, mode 0700, which no one
// else uses (see update_writes.h).
std::vector<std::string> UpdatePrivateFolders();
// Counts a folder the update just made for itself among them.
void AddUpdatePrivateFolder(const std::string& folder);

// Where a path leads, resolved as Judge resolves it: absolute, every "." and
// ".." and every link followed as far as the path exists, the rest as
// written. False (with why) for a link that leads nowhere (when strict), a
// circle of links, a file where a folder should be, or a part that cannot be
// read; not strict, a dangling link counts where it would lead.
bool ResolveTarget(const std::string& path, bool strict, std::string& real, std::string& why);

// What a file is that the program runs or reads as code or settings, which
// an update never writes wherever it is: "a macro" (.rib, .mac), "a settings
// store" (.reg, the registry's files), "a settings file" (.ini: window
// positions, column widths), "the configuration folder" and "a file of the
// configuration folder" (which holds the settings store), "the start-up
// script" or "the macro library" (the files the settings name, whatever
// their names; a relative name, which the program resolves against the
// folder it starts in, counts in every folder). A file delivered as
// "<name>_new" counts as the name it takes; a link counts by its name and by
// where it leads. Empty for any other file.
std::string SettingsOrCodeKind(const std::string& path);
// "<path> is <kind>, which an update never writes"; empty when path is no
// such file.
std::string SettingsOrCodeRefusal(const std::string& path);
// What a file the program's folder did not get from the build is, when the
// program, its libraries or the desktop would load it as code or settings
// from there: "a library" (.so, .so.<n>, .dll), "a plugin" (the same below a
// folder of the program's, where the window system looks for plugins), "a
// settings file" (qt.conf and any .conf, .cfg), "a Python path file" (.pth)
// or "a desktop entry" (.desktop); by name, in any case, "<name>_new" as the
// name it takes. Empty for a data file.
std::string ProgramFolderKind(const std::string& name, bool inSubfolder);
// The installation prefix: the program's folder, or its parent when that is
// a "bin" folder; without a trailing '/'.
std::string InstallationPrefix();
