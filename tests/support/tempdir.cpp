// The private temporary folder of one test, with its file write and read helpers.
#include "support/tempdir.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/rtl/fileutils.h"

namespace {

// Every folder from the root down to folder lets others pass.
bool EveryonePasses(const std::string& folder) {
  // Made absolute so that a relative TMPDIR climbs to the root too: "/home/u/tmp/" is tried as it
  // stands, then "/home/u/tmp", "/home/u", "/home" and "/".
  std::filesystem::path p = std::filesystem::absolute(folder);
  for (;;) {
    struct stat st;
    // A folder that cannot be looked at counts as closed to others.
    if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
    if (p == p.root_path() || !p.has_parent_path() || p.parent_path() == p) return true;
    p = p.parent_path();
  }
}

}  // namespace

TTempDir::TTempDir(TReach reach) {
  const char* base = std::getenv("TMPDIR");
  std::string root = base && *base ? base : "/tmp";
  if (root.back() != '/') root += '/';
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  // Asked only after the folders are made: a missing one would count as closed and send the test
  // to /tmp.
  if (reach == rEveryone && !EveryonePasses(root)) root = "/tmp/";
  std::string pattern = root + "zvtest-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with a closing
  // zero.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("cannot create a temporary folder under " + root);
  FPath = std::string(buffer.data()) + '/';
  // mkdtemp makes the folder for its owner alone (0700); chmod opens it whatever the umask.
  if (reach == rEveryone) ::chmod(buffer.data(), 0777);
}

// The parent must exist already: unlike the constructor above, this one makes no folders on the
// way, and mkdtemp's failure throws.
TTempDir::TTempDir(const std::string& parent) {
  std::string pattern = parent + (parent.empty() || parent.back() != '/' ? "/" : "") + "zvtest-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("cannot create a temporary folder under " + parent);
  FPath = std::string(buffer.data()) + '/';
}

TTempDir::~TTempDir() {
  std::error_code ec;
  std::filesystem::remove_all(FPath, ec);
  // A file there past the path limit: removed name by name.
  if (ec) RemoveFolderTree(FPath);
}

std::string TTempDir::Write(const std::string& name, const std::string& content) const {
  const std::string fileName = FPath + name;
  std::filesystem::path parent = std::filesystem::path(fileName).parent_path();
  std::error_code ec;
  std::filesystem::create_directories(parent, ec);
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + fileName);
  return fileName;
}

std::string TTempDir::WriteBeyondPathLimit(const std::string& extension, const std::string& content) const {
  // Each step adds 200 letters and a slash while the result stays within MaxPathLength, so the
  // folder ends at most 200 short of the limit; the name's 250 characters then pass it by at least
  // 50.
  std::string folder = FPath;
  while (folder.size() + 201 <= MaxPathLength) folder += std::string(200, 'd') + "/";
  if (!ForceDirectories(folder)) throw std::runtime_error(FileProblem());
  // ".txt" gives 246 letters and the extension. An extension over 250 characters would wrap the
  // unsigned subtraction.
  const std::string name = std::string(250 - extension.size(), 'f') + extension;
  const TReachedName at = ReachName(folder, TLastName::Folder);
  const int fd = OpenInHeldFolder(at.Folder, name, O_WRONLY | O_CREAT | O_TRUNC, 0644, AnyOwner);
  // A short write counts as a failure, and the throw waits until the descriptor is closed.
  const bool written = fd >= 0 && ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  if (fd >= 0) ::close(fd);
  if (!written) throw std::runtime_error("cannot write " + name + " in " + folder);
  return folder + name;
}

std::string TTempDir::Read(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
