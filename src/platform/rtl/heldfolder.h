// Folders held open while files in them are made, replaced, renamed or
// removed. A path is walked from the root (a relative one from the current
// folder) one name at a time, each folder opened from the one before without
// following a link; a link met on the way is read and what it names walked in
// its place, where the kernel's protected-links rule would follow it (a link
// another user put in a sticky folder anyone may write to is refused). Every
// step after the walk names its file relative to the folder held, so a folder
// or link swapped in on the path meanwhile changes nothing: the file layer
// (fileutils.h) reaches every file it writes this way.
#pragma once

#include <string>
#include <sys/stat.h>
#include <utility>

// An open folder descriptor, closed when the object ends: files are then reached relative
// to it, not by a path someone may change meanwhile.
class THeldFolder {
public:
  THeldFolder() = default;
  // Takes ownership of the open folder descriptor handle; path is for messages.
  THeldFolder(int handle, std::string path) : FHandle(handle), FPath(std::move(path)) {}
  // Moving hands the descriptor over; the moved-from holds none.
  THeldFolder(THeldFolder&& other) noexcept;
  THeldFolder& operator=(THeldFolder&& other) noexcept;
  THeldFolder(const THeldFolder&) = delete;
  THeldFolder& operator=(const THeldFolder&) = delete;
  ~THeldFolder();

  // Whether a folder is held, and its descriptor (owned: closed with this object).
  bool Held() const { return FHandle >= 0; }
  int Handle() const { return FHandle; }
  // The folder as the walk went ("/" for the root), links resolved: for messages.
  const std::string& Path() const { return FPath; }
  // Path with name after it.
  std::string PathOf(const std::string& name) const;
  // A name by which a library that opens files only by name reaches name in
  // this folder through the handle (the kernel walks no folder name again).
  std::string Through(const std::string& name) const;

private:
  int FHandle = -1;
  std::string FPath;
};

// Why a walk or a step after it failed, in the words of a message, with the
// system's error number and the class library's I/O error code.
struct TFileProblem {
  // what: the message text; err: errno; code: the I/O error code; missingFolder as below.
  TFileProblem(std::string what, int err = 0, int code = 5, std::string missingFolder = {})
      : What(std::move(what)), Err(err), Code(code), MissingFolder(std::move(missingFolder)) {}
  // The message text, the errno (0: none), and the I/O error code (5: access denied ...).
  std::string What;
  int Err;
  int Code;
  std::string MissingFolder;  // the folder the name would be in, when one on the way is missing
};

// What a walk reached: the folder held and the last name in it.
struct TReachedName {
  // The folder the name is in (held while this lives).
  THeldFolder Folder;
  std::string Name;  // empty when the walk reached a folder itself
  // Whether the name exists; its lstat when it does.
  bool Exists = false;
  struct stat Stat {};  // of the name as it is (a link not followed), when it exists
};

// How a walk treats a link at the last name of the path.
enum class TLastName {
  Followed,  // a link there is followed too (saves, appends): what it names is written
  Itself,    // a link there is the file meant (deletes, renames)
  Folder,    // the whole path is a folder, walked into
};

// While one lives, walks in its thread follow no symbolic link at all, not
// even the user's own: for paths resolved already (every link followed and
// judged), where a link met on the way was put there since and leads where
// no one looked. A link at the last name of an entry that acts on the name
// itself (a delete, a rename) is still that name.
class TFollowNoLinks {
public:
  // Switches link following off for this thread until the destructor puts it back.
  TFollowNoLinks();
  ~TFollowNoLinks();
  TFollowNoLinks(const TFollowNoLinks&) = delete;
  TFollowNoLinks& operator=(const TFollowNoLinks&) = delete;

private:
  bool FBefore;
};

// A user as messages name one: "nobody (uid 65534)", or "uid 1234" for one
// the system has no name for.
std::string OwnerName(uid_t uid);

// Walks fileName as described above; throws TFileProblem. With
// TLastName::Folder and make, missing folders are made (0777 less the umask,
// or mode) on the way.
TReachedName ReachName(const std::string& fileName, TLastName last, bool make = false, unsigned mode = 0777);
