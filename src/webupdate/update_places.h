// Where an update may write. A target is judged by what it is, never by how
// it is spelt: its path is resolved through every "." and "..", every link
// and the current folder (a link that leads nowhere, or round in a circle, is
// refused), and where it then lies is held against an allow-list:
//
// - the program's own folder (not when it holds the home folder). There the
//   update replaces only a file the build installed, while it is still the
//   one installed: the build writes the list of those files beside the
//   program (InstalledListName: name, size, digest, mode), and a name there
//   is replaced only when the list holds it and the file has that size and
//   digest. Any other name it may only add where nothing is, never as a
//   library, a plugin or a settings file the program did not ship
//   (ProgramFolderKind). A file put there takes its mode from the list, or
//   one that runs nothing; never the mode of the file it replaces;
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

// What a target is for: a file to write (put in place, made, given a name),
// a folder, or a file the update delivered that it moves on or removes
// (judged by where it lies, since nothing is written at its name).
enum class TTargetKind { File, Folder, Delivered };

// A file the build installed in the program's folder, as its list says.
struct TInstalledFile {
  std::string Name;  // without a folder
  // In bytes, as installed.
  long long Size = 0;
  std::string Digest;  // SHA-256, lower-case hexadecimal
  // The permission bits it was installed with.
  unsigned Mode = 0;
};

// The list the build writes beside the program: a line for each file it
// installs there, "<digest> <size> <mode in octal> <name>" ('#' begins a
// comment line).
inline constexpr const char* InstalledListName = "zelvora.files";
// The list in folder; empty when there is none (then no file there counts as
// installed). A line that does not read names nothing.
std::vector<TInstalledFile> ReadInstalledList(const std::string& folder);
// Whether the plain file at path (not a link) is still that installed file:
// its size and digest.
bool IsStillInstalled(const std::string& path, const TInstalledFile& file);
// The size and digest of the plain file at path (not a link); false when it
// cannot be read.
bool DigestOfFile(const std::string& path, long long& size, std::string& digest);
// The list's text for files, as the build writes it. An update that
// replaces a listed file writes the new file's size and digest in its line,
// so the list names what is there.
std::string InstalledListText(const std::vector<TInstalledFile>& files);

// A file or folder an update may write, as judged.
class TUpdateTarget {
public:
  // Where it really is: absolute, every link followed, no "." or "..", no
  // trailing '/' (the root is "/").
  const std::string& Path() const { return FPath; }
  // The folder it lies in, with a trailing '/'.
  std::string Folder() const;
  TTargetKind Kind() const { return FKind; }
  // Lies in the program's folder or below it, where only the list's files
  // are replaced.
  bool InProgramFolder() const { return FInProgramFolder; }
  // The list's entry for it; none for a name the build did not install.
  const std::optional<TInstalledFile>& Installed() const { return FInstalled; }

private:
  friend class TUpdatePlaces;
  TUpdateTarget(std::string path, TTargetKind kind) : FPath(std::move(path)), FKind(kind) {}
  std::string FPath;
  TTargetKind FKind;
  bool FInProgramFolder = false;
  std::optional<TInstalledFile> FInstalled;
};

// The verdict on a target: the target when the update may write it, else
// why not ("<path> lies outside the folders an update may write to", "<path>
// is a library the program did not ship, which an update never writes", ...),
// the path shown as it was spelt.
struct TTargetJudgement {
  // The target to write; none when refused.
  std::optional<TUpdateTarget> Target;
  // Why not, when refused.
  std::string Refusal;
  // Whether the update may write it.
  explicit operator bool() const { return Target.has_value(); }
};

// The places an update may write for one program: its folder (only files its
// build installed, unchanged since) and the private folders the update made,
// judged by the paths they resolve to.
class TUpdatePlaces {
public:
  // The places of a program in programFolder, where its build installed the
  // files of installed.
  TUpdatePlaces(const std::string& programFolder, std::vector<TInstalledFile> installed);
  // The running program's: its folder (zv_sysinfo::ProgramFolder) and the
  // build's list there.
  static TUpdatePlaces OfThisProgram();
  // The updater's: the folder it works in, which the program started it in
  // after checking that it is the program's own, and the list there.
  static TUpdatePlaces OfUpdater();

  // Judges a target (a relative one is in the current folder; '\' separates
  // folders as '/' does). The private folders are those made so far. In the
  // program's folder a file to write is refused where a file is that the
  // list does not hold, or that changed since it was installed; a delivered
  // file that has another name too (a hard link) is refused anywhere.
  TTargetJudgement Judge(const std::string& path, TTargetKind kind = TTargetKind::File) const;
  // The program's folder, resolved; empty when it is no place of the update
  // (it holds the home folder).
  const std::string& ProgramFolder() const { return FProgramFolder; }

private:
  std::string FProgramFolder;
  std::vector<TInstalledFile> FInstalled;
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
// or "a desktop entry" (.desktop), and the build's list of installed files
// (InstalledListName); by name, in any case, "<name>_new" as the name it
// takes. Empty for a data file.
std::string ProgramFolderKind(const std::string& name, bool inSubfolder);
// The installation prefix: the program's folder, or its parent when that is
// a "bin" folder, or the prefix an install put it under ("<prefix>/lib/<name>");
// without a trailing '/'.
std::string InstallationPrefix();
// The same for a program in folder.
std::string InstallationPrefixOf(const std::string& folder);
// The system's own folders, which targets may name as {WIN} and {SYS}: where
// it keeps its settings ("/etc") and its libraries ("/usr/lib"). No update
// writes there; the names only make such a target say where it would go.
std::string SystemSettingsFolder();
std::string SystemLibraryFolder();
