// A fresh, private temporary folder for one test; it is removed with its
// contents when the object goes.
#pragma once

#include <string>

class TTempDir {
public:
  // Who must reach the folder: the test's own user, or also a child that runs
  // as another user (DropPrivileges). A folder for everyone is made under
  // TMPDIR only when every folder above it lets anyone pass (a checkout in
  // root's home does not), else under /tmp, and anyone may write in it.
  enum TReach { rOwner, rEveryone };
  explicit TTempDir(TReach reach = rOwner);
  // A fresh folder (owner-only) in parent: below the program's folder, say,
  // where an update may write.
  explicit TTempDir(const std::string& parent);
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  // The folder, with a trailing '/'.
  const std::string& Path() const { return FPath; }
  // Path() + name.
  std::string File(const std::string& name) const { return FPath + name; }
  // Writes the bytes to Path() + name (binary, as given) and returns the full name.
  std::string Write(const std::string& name, const std::string& content) const;
  // Writes the bytes to a file below Path() whose whole name is longer than
  // any open by name takes (made name by name, as no open could), and
  // returns that name.
  std::string WriteBeyondPathLimit(const std::string& extension, const std::string& content) const;
  // Reads a whole file (binary); empty when missing.
  static std::string Read(const std::string& fileName);

private:
  std::string FPath;
};
