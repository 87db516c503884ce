// Everything the web update does to the file system: every file it writes,
// moves or removes and every folder it makes goes through these, and they
// take only targets that TUpdatePlaces::Judge gave (update_places.h). The
// ctest update_writes (scripts/update-writes.py) fails when other code of
// the web update changes the file system another way.
//
// They reach the file system only through the file layer (fileutils.h),
// which walks each path to a folder it holds; a judged target is walked
// following no link (TFollowNoLinks): its path was resolved when it was
// judged, so a link met there now was put there since and is refused.
//
// A file is put in place whole or not at all: its bytes go to a scratch file
// in the target's own folder, which then takes the target's name in one step.
// Every name is given one way (GiveName in update_writes.cpp): in the
// program's folder a file replaces only a file the build installed, while it
// is still the one the build's list names (update_places.h), and is added
// only where nothing is; it takes the list's mode or one that runs nothing,
// never the mode of what it replaces; a file with another name too (a hard
// link) never takes one.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/rtl/datetime.h"
#include "platform/rtl/heldfolder.h"
#include "webupdate/update_places.h"

// The update's own private temporary folder: a folder of this process's
// private work folder that nothing else uses, made (0700) on first use and
// gone with the work folder when the program ends; with a trailing '/'.
// Empty when it cannot be made.
std::string UpdatePrivateFolder();
// A fresh folder of the update's own (0700) in parent, named prefix and six
// characters, for what must outlive this process (the updater program). It
// counts among the update's private folders from then on. Its path with a
// trailing '/'; empty when none can be made (errno then says why).
std::string MakeOwnFolder(const std::string& parent, const std::string& prefix);

// A finished file of the writer's that is not yet in place; it is deleted
// when dropped.
class TScratchFile {
public:
  TScratchFile() = default;
  ~TScratchFile();
  // The file moves on: `other` holds none after.
  TScratchFile(TScratchFile&& other) noexcept : FName(std::move(other.FName)) { other.FName.clear(); }
  // Deletes the file held, then takes other's.
  TScratchFile& operator=(TScratchFile&& other) noexcept;
  TScratchFile(const TScratchFile&) = delete;
  TScratchFile& operator=(const TScratchFile&) = delete;
  // Whether it holds no file.
  bool Empty() const { return FName.empty(); }
  // The file's scratch name (empty when none).
  const std::string& Name() const { return FName; }
  // Keeps the file under its scratch name (a temporary file the caller
  // reads and removes); its name.
  std::string Release();

private:
  friend class TIncomingFile;
  friend bool GiveName(const std::string& From, const TUpdateTarget& To, int Mode, bool MayReplace);
  friend bool PutInPlace(TScratchFile Scratch, const TUpdateTarget& File);
  friend bool FillAndPut(const TUpdateTarget& File, const std::function<bool(const TReachedName& Scratch)>& Fill);
  explicit TScratchFile(std::string name) : FName(std::move(name)) {}
  std::string FName;
};

// A file being received into a judged folder. It has no name until it is
// whole (where the file system allows that), so a run that is killed or cut
// off leaves nothing behind.
class TIncomingFile {
public:
  // Opens a file without a name in the judged folder (F).
  explicit TIncomingFile(const TUpdateTarget& Folder);
  ~TIncomingFile() { Discard(); }
  TIncomingFile(const TIncomingFile&) = delete;
  TIncomingFile& operator=(const TIncomingFile&) = delete;
  // Where the bytes go; null when the file could not be made (Error and
  // Problem, in the file layer's words when it refused, say why).
  FILE* F = nullptr;
  int Error = 0;
  std::string Problem;
  // Flushes the whole file to disk and gives it a scratch name in its folder;
  // empty after a failure (then nothing is left).
  TScratchFile Keep();
  // Drops the file; false when a named one could not be deleted (its name
  // in Undeleted).
  bool Discard();
  std::string Undeleted;

private:
  friend bool CopyInto(const std::string& Source, const TUpdateTarget& File, unsigned Mode);
  friend bool GiveName(const std::string& From, const TUpdateTarget& To, int Mode, bool MayReplace);
  explicit TIncomingFile(const std::string& Folder);
  std::string FFolder;
  TReachedName FAt;  // the folder held, and the file's name there (empty while it is nameless)
};

// Gives a scratch file the target's name in one step.
bool PutInPlace(TScratchFile Scratch, const TUpdateTarget& File);
// Makes a scratch file in the target's folder, lets Fill write it, and puts
// it in place when Fill says so; else nothing is left. A library that opens
// files only by name writes it by Scratch.Folder.Through(Scratch.Name),
// which reaches it through the folder held.
bool FillAndPut(const TUpdateTarget& File, const std::function<bool(const TReachedName& Scratch)>& Fill);
// Makes the folder with its missing parents.
bool MakeFolders(const TUpdateTarget& Folder);
bool RemoveFile(const TUpdateTarget& File);
// Removes an empty folder.
bool RemoveFolder(const TUpdateTarget& Folder);
// Gives a file another name in one step (a delivered "<name>_new" takes its
// name); From is a file judged to be written or a delivered one.
bool MoveInPlace(const TUpdateTarget& From, const TUpdateTarget& To);
// Copies a file's bytes to a new file (failing when the target exists),
// of that mode outside the program's folder; the file appears whole or not
// at all.
bool CopyInto(const std::string& Source, const TUpdateTarget& File, unsigned Mode);
bool SetFileDate(const TUpdateTarget& File, TDateTime When);

// The update's log, named by the program (never by an update): one line
// appended, the file made when missing, never through a link.
void AppendToLog(const std::string& LogFile, const std::string& Line);
// The log opened for a program's output to be appended; -1 when it cannot be.
int OpenLogForAppend(const std::string& LogFile);
