// File and folder routines with the class library's names. Paths are UTF-8.
// The name routines accept both '/' and '\' as separators, so paths stored in
// files written on other platforms ("C:\data\x.dat") still split correctly.
#pragma once

#include <climits>
#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/heldfolder.h"

// The path separator, the drive separator (none) and the separator of a list of paths.
constexpr char PathDelim = '/';
constexpr char DriveDelim = '\0';  // no drives here
constexpr char PathSep = ':';

// An existing file (not a folder), or folder; a path longer than the system
// opens by (below) is looked for name by name, here and by FileSize and
// FileAge, so that a reader goes on to its open, which says the path is too
// long rather than that it is missing.
bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& dir);

// The longest path the system opens a file by: PATH_MAX bytes with the end
// of the text. The file layer could walk a longer one name by name, but no
// reader could open what it made there: it writes nothing there, saying so.
constexpr std::size_t MaxPathLength = PATH_MAX - 1;
// Why fileName is longer than that ("its path is too long: 4368 bytes, more
// than the 4095 a path may have on this system"); empty when it is not.
std::string PathTooLong(const std::string& fileName);

// What a file is that no reader or writer of the program takes as a file,
// in the words of a refusal: "it is a folder", "it is a named pipe", "it is
// a device", "it is a socket", "it is a symbolic link", or for a file the
// kernel makes as it is read (its size says nothing of what it holds) "it is
// a file of the kernel (/proc), not a stored file"; empty for a regular file
// that is stored. handle: the file open (any way, O_PATH too), or its
// folder, so that the file system it lies on is known; -1 when neither is.
std::string SpecialFileReason(const struct stat& st, int handle);
// The same of the file a name leads to now (a link followed), looked at
// without opening it; empty for a stored regular file, or none there. For
// the words of a refusal whose judgement was made already.
std::string SpecialFileAt(const std::string& fileName);
// Why a stored file is not written in place (its bytes or its mode): it has
// another name too (a hard link), "it has another name too (a hard link)",
// and the file of that name, wherever it lies, would change with it; empty
// for a file of one name. Every open for writing of the file layer and every
// mode it gives refuses such a file (EMLINK); a save, which replaces the
// name, leaves the other name's file as it was.
std::string OtherNameReason(const struct stat& st);
// The same of the file a name leads to now (a link followed), for the words
// of a refusal judged already (an open that failed with EMLINK).
std::string OtherNameAt(const std::string& fileName);

// What a file was when a program read it (its handle's device, inode,
// size, times and the digest of its bytes), or that there was none: a save
// made from what was read replaces that file only while it is unchanged
// (WriteFileAtomicOver).
struct TFileVersion {
  // Whether a file was there; its device and inode, size in bytes, and last
  // modification and status change times.
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  struct timespec Modified {
  }, Changed{};
  // The SHA-256 of the bytes read (32 bytes): a change in place that keeps
  // the size and puts the times back is told by them. Empty only for a file
  // a save found but may not read (it replaces it judged by the rest).
  std::string Digest;
};
// Of the file a handle has open (a TReadFile's), with the bytes the caller
// read from it, or without them the handle's bytes read for it. A version
// that cannot be had matches no file: no save is made over it.
TFileVersion VersionOfOpenFile(int handle, const std::string* bytesRead = nullptr);
// Whether the file at fileName now (a link followed) is that version, its
// bytes unread: the device, inode, size and times. For a writer that reads
// its file again only when another program changed it.
bool FileIsVersion(const std::string& fileName, const TFileVersion& version);
// The file at fileName now as FileIsVersion looks at it, its bytes unread
// (no digest); none when there is none. What tells a change of a file that
// could not be read.
TFileVersion LookAtFile(const std::string& fileName);

// ---- Writing
// Every file the program writes, creates, removes, renames or locks is
// reached through these (filewrites.cpp): each walks its path to the folder
// the file is in and holds that folder open (heldfolder.h), so a link or
// folder swapped in on the path meanwhile never carries the write elsewhere;
// a symbolic link on the way is followed only where the kernel's
// protected-links rule would follow it. The entries that answer yes or no
// keep the reason of a refusal for FileProblem. (scripts/file-writes.py
// fails on a write anywhere else.)

// Why the last of these that failed in this thread failed ("Cannot delete
// <name>: it is a symbolic link that ... put in the shared folder /tmp;
// such a link is not followed.").
std::string FileProblem();
// Creates every missing folder (mode less the umask).
bool ForceDirectories(const std::string& dir, unsigned mode = 0777);
bool CreateDir(const std::string& dir);
bool RemoveDir(const std::string& dir);  // only an empty folder
// A folder and all it holds; links in it are removed, never followed.
bool RemoveFolderTree(const std::string& dir);
// Makes the folder owner-only (0700), or checks that an existing one is a
// folder of this user's (not a link) and makes it owner-only.
bool MakePrivateFolder(const std::string& dir);
// A link named is deleted itself, not what it leads to.
bool DeleteFile(const std::string& fileName);
// Never replaces an existing file.
bool RenameFile(const std::string& oldName, const std::string& newName);
// Moves a plain file to newName in one step: with Replace over whatever is
// there (a link there is replaced itself, as a rename does), with
// KeepExisting only where nothing is. With a mode (0 to 07777; -1 keeps its
// own) the file takes it first, and a file that has another name too (a hard
// link) is refused, since that name's mode would change as well.
enum class TMoveOver { Replace, KeepExisting };
bool MoveFileOver(const std::string& oldName, const std::string& newName, TMoveOver how, int mode);
// Copies a file's bytes; with failIfExists an existing target is kept and
// false returned. The target appears complete or not at all.
bool CopyFile(const std::string& source, const std::string& target, bool failIfExists);
// How far a save goes before it returns. Flushed: the file and its entry in
// the folder are on the disk (every file of the user's). Regenerable: a file
// a program makes anew on every run (the engine's listing and maps), replaced
// as atomically (a program that dies leaves the old file or the new one) but
// written out when the system writes it; after a crash of the system it may
// hold the old data, or on some file systems none, until it is made again.
enum class TSaveDurability { Flushed, Regenerable };
// The one way files are saved for the user: readers see the old or the new
// file, never a part. The data goes to a temporary file "<name>.tmp<pid>-<n>"
// in the same folder, which is flushed to disk and put in the place of the
// name (a symbolic link is followed and its target replaced; the mode and,
// where allowed, the owner of an existing file are kept). A read-only or
// non-plain target is refused. On any failure the temporary file is removed,
// the old file is untouched, and EInOutError says what failed ("Cannot save
// <name>: writing failed - No space left on device; ..."), with the system's
// error number in SysError. Every save replaces only the version of the file
// it started from: the one a writer read (WriteFileAtomicOver), else the one
// it found as it began (its bytes' digest taken then), so that what another
// program writes, puts there or removes while it saves is never lost: the
// save is refused instead (EFileChanged, "Cannot save <name>: another
// program changed it while it was being saved; ..."), and a file that was
// not there is made only where there is still none. Files in the process's own work folder (InWorkFolder:
// scratch that ends with the program) are replaced the same way but not
// flushed, and left alone when they hold the data already; a Regenerable
// save is not flushed either, and leaves a file that holds the data as it is.
void WriteFileAtomic(const std::string& fileName, const std::string& data,
                     TSaveDurability durability = TSaveDurability::Flushed);
void WriteFileAtomic(const std::string& fileName, const void* data, size_t size,
                     TSaveDurability durability = TSaveDurability::Flushed);
// The same save with the data in pieces: Next fills the next piece and
// returns false when there is none left; Written, after each piece, is told
// the bytes written so far. Whatever either raises ends the save with the
// old file untouched and no temporary file left.
void WriteFileAtomic(const std::string& fileName, const std::function<bool(std::string& piece)>& Next,
                     const std::function<void(size_t written)>& Written = {});
// A folder held for the files a program writes side by side in it, many
// times over (an engine run's listing and maps): walked once, each save and
// append of a file named in it (its folder named as given here) then names
// the file relative to the folder held, as the entries above do after their
// walk, with their answers and refusals. A link at the file's name is
// followed through a walk of its own, and a file named elsewhere, or a
// folder that could not be held, takes the entries above.
class TRunFolder {
public:
  TRunFolder() = default;
  // Walks folder (empty: the current one) and holds it; a refused walk holds
  // nothing, and each save then walks and says why.
  explicit TRunFolder(const std::string& folder);
  // Whether fileName is one name directly in the held folder, named as given.
  bool Holds(const std::string& fileName) const;
  // The entries above, through the held folder where it holds the file.
  void WriteFileAtomic(const std::string& fileName, const std::string& data, TSaveDurability durability) const;
  void AppendFile(const std::string& fileName, const std::string& text) const;

private:
  std::string FFolder;
  THeldFolder FHeld;
};
// A save refused because another program changed, replaced or removed the
// file since it was read or found, or made one where there was none; the
// file is left as that program wrote it. A writer that keeps its changes
// reads the file again and makes them on it (TFolderLock::SaveMadeFromRead).
class EFileChanged : public EInOutError {
public:
  using EInOutError::EInOutError;
};
// The same save of data made from the file as it was read (read): when
// another program has changed, replaced or removed the file since, or made
// one where there was none, it is refused with EFileChanged ("Cannot save
// <name>: another program changed it since it was read; ..."), the file left
// as that program wrote it. Looked at once the data is on the disk, and
// again after the new file and the one at the name swapped names in one
// step: what came out is put back when it is not the file read, its device,
// inode, size, modification time and bytes (their digest). A file system
// that cannot swap (a FUSE mount answering EINVAL) gets a plain rename after
// a last look at them, both under the kernel's lock of the file read, which
// every save of it there takes (waited for SaveLockWaitSeconds at most, then
// refused): a save of another instance cannot come between; a program that
// takes no such lock and changes the file in that moment loses its change
// there, since the rename leaves nothing to look at or put back (where the
// file system takes no lock, the user is told once). Left open everywhere:
// a write into the old file, through a handle opened before, in the
// microseconds between the second look and its removal. The version saved
// (the new file at the name).
TFileVersion WriteFileAtomicOver(const std::string& fileName, const std::string& data, const TFileVersion& read);
// Raises the EInOutError a save of fileName would end with before writing
// (a refused link, a missing folder, a read-only file); writes nothing. For a
// question asked before a save, so no one is asked about a save that cannot be.
void CheckSaveTarget(const std::string& fileName);
// Adds text at the end of a log (made when missing); EInOutError on failure.
void AppendFile(const std::string& fileName, const std::string& text);
// A handle open for writing (open's flags and mode: a lock file, a stream
// written in place; with O_NOFOLLOW a link at the name is refused, as open
// refuses it): a stored regular file only, as OpenInHeldFolder takes one; -1
// with errno set on failure.
int OpenFileForWriting(const std::string& fileName, int flags, unsigned mode);
// Sets the file's last modification.
bool SetFileModified(const std::string& fileName, const struct timespec& when);
// Removes the temporary files that saves of fileName by processes no longer
// running left behind (a save killed before its rename); the number removed.
int RemoveStaleTempFiles(const std::string& fileName);
// A file in a folder held (a walk's TReachedName::Folder) by its name there
// (one name, no '/'), a link at that name never followed: for a library
// that keeps files side by side under names of its own and opens them
// itself (the database's files, db/dbfiles.h). open's flags and mode; -1
// with errno set (ELOOP for a link) and the reason kept for FileProblem.
// As every open for writing here (OpenFileForWriting, AppendFile), it never
// waits and takes only a stored regular file, refusing anything else by what
// it is (SpecialFileReason; errno EISDIR for a folder, ENXIO for the rest)
// before it is opened, and again once open; opened for writing, a file that
// has another name too (OtherNameReason, EMLINK), and says what stands in the
// way of a write the system refuses ("the file is read-only", "it is marked
// immutable", "the folder <folder> is read-only"). besideOwner: AnyOwner for a file
// the user named; for one a library keeps beside a file of its under a name
// of its own (a database's journal), that file's owner: in a folder other
// users may make files in (group or others may write it), a file owned by
// neither the user, that owner nor the folder's owner is then refused
// (EPERM), for what another user put there would be taken for the library's
// own (a journal played back into the database). reason, when given, gets
// the reason of a refusal alone ("the file is read-only"), for a message of
// the caller's own.
inline constexpr uid_t AnyOwner = static_cast<uid_t>(-1);
int OpenInHeldFolder(const THeldFolder& folder, const std::string& name, int flags, unsigned mode, uid_t besideOwner,
                     std::string* reason = nullptr);
// Deletes such a file (a link at the name itself); false with errno set.
bool DeleteInHeldFolder(const THeldFolder& folder, const std::string& name);
// Makes an empty owner-only file "<prefix>XXXXXX<suffix>" in folder under a
// name no other file there has; the folder held and the name (empty when it
// could not be made). A library that writes only to named files reaches it
// by Folder.Through(Name).
TReachedName CreateUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix);
// A file that has no name until it is whole, so that a run killed or cut off
// leaves nothing behind: a handle for writing (owner-only) in folder, held in
// at; where the file system has no nameless files it is made under a unique
// name "WUPDXXXXXX.tmp" at once (at.Name). -1 with errno set on failure.
int OpenNamelessFile(const std::string& folder, TReachedName& at);
// Gives the file of OpenNamelessFile a unique name "<prefix>XXXXXX<suffix>"
// in its folder (at.Name); false when it has none.
bool NameNamelessFile(int handle, TReachedName& at, const std::string& prefix, const std::string& suffix);
// Makes an owner-only folder "<prefix>XXXXXX"; its name with a trailing '/',
// empty when it could not be made.
std::string CreateUniqueFolder(const std::string& prefix);
// The lock of this user's saves into the folder a file lies in, held while
// the object lives, against every other holder (another process of the
// user's, or another object in this one): the read-merge-write cycles of a
// file that several programs change run one at a time. The file is resolved
// once, a symbolic link at its name followed as a save follows it, and what
// it leads to is what every guard of the save judges (Target, and the saves
// below, made in the folder the walk holds). The lock is a file of the
// user's own, in SaveLockFolder (sysinfo.h), named by the folder's device and
// inode: no other user can take it, whatever they may read, and it survives
// the file being replaced by a rename. It is waited for at most
// SaveLockWaitSeconds; a holder that keeps it longer (an instance stopped mid-save, a file
// system that does not answer) ends the wait in EInOutError naming the file
// ("Cannot save <name>: another program (process 1234) is saving into its
// folder <folder> and has not finished within 5 seconds; try again once it
// has; the file was not changed."). The lock only keeps the user's own
// saves from meeting: what keeps every change is the identity check of each
// save, which writers who share no lock (another user, another cache
// folder) meet too. So where the lock cannot be had (no folder for locks of
// the user's own, a full disk, a link, pipe or folder at the lock's name, a
// file system without locks) the saves go on without it and the user is told
// why, once (SayNotice, dialogs.h); a file's folder that cannot be reached
// is said by the save itself.
class TFolderLock {
public:
  // Resolves fileName and waits for the lock on the folder it lies in.
  explicit TFolderLock(const std::string& fileName);
  ~TFolderLock();
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

  // The file a save of the name given writes, links resolved ("/a/real.xlsx"
  // for a link "/b/link.xlsx" to it); the name as given where the walk to it
  // was refused (the save then says why).
  const std::string& Target() const { return FTarget; }
  // Why the lock is not held ("the folder for locks ... is a file"); empty
  // while it is, or where the file's folder could not be reached.
  const std::string& Unlocked() const { return FUnlocked; }
  // The saves of WriteFileAtomic and WriteFileAtomicOver of that file, made
  // in the folder held, whatever was swapped in on the path since; their
  // messages name the file as given.
  void WriteFileAtomic(const std::string& data) const;
  TFileVersion WriteFileAtomicOver(const std::string& data, const TFileVersion& read) const;
  // What a writer made from its file as it read it: the version read and the
  // bytes to save over it.
  struct TMadeFromRead {
    TFileVersion Read;
    std::string Bytes;
  };
  // The save of a writer that keeps its changes until they are written and
  // makes its file from what it reads of it with them on top (a settings
  // file's queue, the settings store's journal, a sheet saved into a book):
  // Make reads the file as it is now and gives what it made; a save refused
  // because another program changed the file since (EFileChanged) is made
  // again from the file as it is then, for SaveLockWaitSeconds at most, after
  // which that refusal passes. Whatever else Make or the save raises passes
  // at once. The version saved.
  TFileVersion SaveMadeFromRead(const std::function<TMadeFromRead()>& Make) const;

private:
  TFileVersion Save(const std::string& data, const TFileVersion* read) const;
  void NotLocked(const std::string& why);

  std::string FFileName, FTarget, FName, FUnlocked;
  THeldFolder FFolder;  // where Target lies
  THeldFolder FLocks;   // the folder of the lock file, and its name there
  std::string FLockName;
  int FHandle = -1;
};
// How long a save waits for another holder of the lock of its folder.
inline constexpr int SaveLockWaitSeconds = 5;
// ---- End of writing

// Size in bytes, -1 when the file is missing.
long long FileSize(const std::string& fileName);
// Last modification as local date-time (days since 30 Dec 1899); -1 when missing.
double FileAge(const std::string& fileName);

// "/a/b/c.txt" -> "/a/b/"; "C:\d\x.dat" -> "C:\d\"; "x.dat" -> "".
std::string ExtractFilePath(const std::string& fileName);
// As ExtractFilePath without the final separator (kept for the root "/").
std::string ExtractFileDir(const std::string& fileName);
// "/a/b/c.txt" -> "c.txt"; "C:\d\x.dat" -> "x.dat".
std::string ExtractFileName(const std::string& fileName);
// The extension with its dot ("c.tar.gz" -> ".gz"); empty when the name has
// none. A dot in a folder name is not an extension.
std::string ExtractFileExt(const std::string& fileName);
// Replaces (or adds, or with "" removes) the extension; ext carries its dot.
std::string ChangeFileExt(const std::string& fileName, const std::string& ext);
// Always empty: Linux paths have no drive.
std::string ExtractFileDrive(const std::string& fileName);
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExcludeTrailingPathDelimiter(const std::string& path);
// An absolute, normalised name ("." and ".." resolved, no symlinks followed).
std::string ExpandFileName(const std::string& fileName);
// Compares two extensions ignoring ASCII case; a leading dot is optional on
// either side (".INP", ".inp" and "inp" are all the same).
bool SameFileExt(const std::string& a, const std::string& b);
// True when the file name's extension (ExtractFileExt) equals ext, ignoring
// case: HasFileExt("model.Inp", ".INP").
bool HasFileExt(const std::string& fileName, const std::string& ext);
bool SameFileName(const std::string& a, const std::string& b);  // exact: Linux names are case-sensitive

std::string GetCurrentDir();  // with no trailing '/'
// Changes the process's current folder; false when dir is empty or cannot be entered.
bool SetCurrentDir(const std::string& dir);

// The plain files (not folders) in folder whose names match the wildcard,
// sorted by byte order. '*' matches any run of characters (also none), '?'
// exactly one character. The part of the pattern after its last dot is the
// extension and matches ignoring ASCII case ("*.dat" finds "a.DAT"); the rest
// matches exactly; a name without a dot has an empty extension. A pattern
// whose extension part is only '*' also matches names without a dot, so "*"
// and "*.*" both match every name, and "*." matches names without a dot. Hidden files are included only when the pattern starts with
// '.'. Names are returned without the folder; an unreadable folder gives none.
std::vector<std::string> FindFiles(const std::string& folder, const std::string& wildcard);
// Name-only wildcard test, as FindFiles applies it.
bool MatchesMask(const std::string& name, const std::string& wildcard);
