// The walk from the root to a held folder, link by link as the path really goes.
#include "platform/rtl/heldfolder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/textfile.h"

THeldFolder::THeldFolder(THeldFolder&& other) noexcept
    : FHandle(std::exchange(other.FHandle, -1)), FPath(std::move(other.FPath)) {}

THeldFolder& THeldFolder::operator=(THeldFolder&& other) noexcept {
  if (this != &other) {
    if (FHandle >= 0) ::close(FHandle);
    FHandle = std::exchange(other.FHandle, -1);
    FPath = std::move(other.FPath);
  }
  return *this;
}

THeldFolder::~THeldFolder() {
  if (FHandle >= 0) ::close(FHandle);
}

std::string THeldFolder::PathOf(const std::string& name) const {
  if (name.empty()) return FPath;
  return (FPath == "/" ? std::string() : FPath) + "/" + name;
}

std::string THeldFolder::Through(const std::string& name) const {
  return "/proc/self/fd/" + std::to_string(FHandle) + (name.empty() ? std::string() : "/" + name);
}

std::string OwnerName(uid_t uid) {
  const std::string id = "uid " + std::to_string(uid);
  if (const passwd* pw = ::getpwuid(uid); pw && pw->pw_name) return std::string(pw->pw_name) + " (" + id + ")";
  return id;
}

namespace {

thread_local bool gFollowNoLinks = false;

}  // namespace

TFollowNoLinks::TFollowNoLinks() : FBefore(std::exchange(gFollowNoLinks, true)) {}

TFollowNoLinks::~TFollowNoLinks() { gFollowNoLinks = FBefore; }

namespace {

// One name of a path still to walk; Named: the last name of the path the
// caller gave (not one a link led to).
struct TWalkPart {
  std::string Name;
  bool Named;
};

// The names of a path, without empty ones and ".".
std::vector<TWalkPart> WalkParts(const std::string& path, bool lastIsNamed) {
  std::vector<TWalkPart> parts;
  for (std::string::size_type start = 0; start <= path.size();) {
    std::string::size_type end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start && path.compare(start, end - start, ".") != 0)
      parts.push_back({path.substr(start, end - start), false});
    start = end + 1;
  }
  if (lastIsNamed && !parts.empty()) parts.back().Named = true;
  return parts;
}

[[noreturn]] void Problem(std::string what, int err) { throw TFileProblem{std::move(what), err, InOutErrorCode(err)}; }

THeldFolder HoldStart(bool absolute) {
  if (absolute) {
    const int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) Problem("the root folder cannot be opened", errno);
    return THeldFolder(fd, "/");
  }
  const int fd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Problem("the current folder cannot be opened", errno);
  std::string cwd = GetCurrentDir();
  return THeldFolder(fd, cwd.empty() ? std::string(".") : cwd);
}

// Refuses a link the kernel's protected-links rule would not follow: one in
// a sticky folder anyone may write to (/tmp) that neither the folder's owner
// nor the user saving made, put there by another user to make a write land
// on a file of their choosing. whole: the link is the file named itself.
void RefusePlantedLink(const THeldFolder& folder, const std::string& name, const struct stat& link, bool whole) {
  struct stat fst;
  if (::fstat(folder.Handle(), &fst) != 0 || (fst.st_mode & S_ISVTX) == 0 || (fst.st_mode & S_IWOTH) == 0 ||
      link.st_uid == fst.st_uid || link.st_uid == ::geteuid())
    return;
  throw TFileProblem{(whole ? std::string("it is") : folder.PathOf(name) + " is") + " a symbolic link that " +
                         OwnerName(link.st_uid) + " put in the shared folder " + folder.Path() +
                         "; such a link is not followed",
                     0, 5};
}

std::string ReadLinkIn(const THeldFolder& folder, const std::string& name) {
  std::string to(4096, '\0');
  const ssize_t n = ::readlinkat(folder.Handle(), name.c_str(), to.data(), to.size());
  if (n <= 0 || static_cast<size_t>(n) >= to.size())
    Problem("its symbolic link " + folder.PathOf(name) + " cannot be read", n < 0    ? errno
                                                                            : n == 0 ? ENOENT
                                                                                     : ENAMETOOLONG);
  to.resize(static_cast<size_t>(n));
  return to;
}

std::string ParentPath(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

TReachedName ReachName(const std::string& fileName, TLastName last, bool make, unsigned mode) {
  if (fileName.empty()) throw TFileProblem{"empty file name", ENOENT, 2};
  THeldFolder dir = HoldStart(fileName[0] == '/');
  std::vector<TWalkPart> rest = WalkParts(fileName, true);
  std::reverse(rest.begin(), rest.end());  // the next name last
  int links = 0;
  TReachedName reached;
  while (!rest.empty()) {
    const TWalkPart part = rest.back();
    rest.pop_back();
    const bool isLast = rest.empty() && last != TLastName::Folder;
    if (part.Name == "..") {
      if (isLast) throw TFileProblem{"it is a folder", 0, 5};
      const int up = ::openat(dir.Handle(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (up < 0) Problem("the folder above " + dir.Path() + " cannot be opened", errno);
      dir = THeldFolder(up, ParentPath(dir.Path()));
      continue;
    }
    struct stat st;
    if (::fstatat(dir.Handle(), part.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      const int err = errno;
      // A name too long is the caller's to refuse, in words that say by how much.
      if ((err == ENOENT || err == ENAMETOOLONG) && isLast) {
        reached.Folder = std::move(dir);
        reached.Name = part.Name;
        return reached;
      }
      if (err == ENOENT && make) {
        if (::mkdirat(dir.Handle(), part.Name.c_str(), mode) != 0 && errno != EEXIST)
          Problem("the folder " + dir.PathOf(part.Name) + " cannot be made", errno);
        rest.push_back(part);  // walked into as made
        continue;
      }
      if (err == ENOENT) {
        // The folder the file would be in, as the caller would name it.
        std::string folder = dir.PathOf(part.Name);
        for (size_t i = rest.size(); i > (last == TLastName::Folder ? 0u : 1u); --i) folder += "/" + rest[i - 1].Name;
        throw TFileProblem{"the folder " + folder + " does not exist", ENOENT, 3, folder};
      }
      Problem(dir.PathOf(part.Name) + " cannot be reached", err);
    }
    if (S_ISLNK(st.st_mode) && !(isLast && last == TLastName::Itself)) {
      if (gFollowNoLinks)
        throw TFileProblem{dir.PathOf(part.Name) + " is a symbolic link, which a path resolved already does not follow",
                           0, 5};
      if (++links > 40) Problem("it leads through too many symbolic links", ELOOP);
      RefusePlantedLink(dir, part.Name, st, part.Named && links == 1);
      const std::string to = ReadLinkIn(dir, part.Name);
      if (to[0] == '/') dir = HoldStart(true);
      // What the link leads to is walked in its place, before the names after it.
      const std::vector<TWalkPart> inner = WalkParts(to, false);
      for (auto it = inner.rbegin(); it != inner.rend(); ++it) rest.push_back(*it);
      continue;
    }
    if (isLast) {
      reached.Folder = std::move(dir);
      reached.Name = part.Name;
      reached.Exists = true;
      reached.Stat = st;
      return reached;
    }
    if (!S_ISDIR(st.st_mode)) Problem(dir.PathOf(part.Name) + " is not a folder", ENOTDIR);
    // Never through a link: one swapped in since the look above fails here.
    const int next = ::openat(dir.Handle(), part.Name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) Problem(dir.PathOf(part.Name) + " cannot be opened as a folder", errno);
    dir = THeldFolder(next, dir.PathOf(part.Name));
  }
  // The path ends on a folder (or a link to one).
  reached.Folder = std::move(dir);
  reached.Exists = true;
  if (::fstat(reached.Folder.Handle(), &reached.Stat) != 0) Problem(reached.Folder.Path() + " cannot be read", errno);
  return reached;
}
