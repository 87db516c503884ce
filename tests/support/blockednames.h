// What a test puts at a name that an entry of the program is to read, in
// place of a file: a named pipe that no one writes to (a blocking open of it
// waits for good), the endless device, a folder, a socket (which no open
// takes) and a file of the kernel's (its size 0, whatever it holds).
#pragma once

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

struct TBlocker {
  const char* Name;
  const char* Why;  // what a message says of it
  bool (*Make)(const std::string& name);
};

// A socket bound at the name, left there when it is closed.
inline bool MakeSocketAt(const std::string& name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);
  return bound;
}

inline constexpr TBlocker kBlockers[] = {
    {"a named pipe", "is a named pipe", [](const std::string& n) { return ::mkfifo(n.c_str(), 0600) == 0; }},
    {"a device", "is a device", [](const std::string& n) { return ::symlink("/dev/zero", n.c_str()) == 0; }},
    {"a folder", "folder", [](const std::string& n) { return ::mkdir(n.c_str(), 0700) == 0; }},
    {"a socket", "is a socket", MakeSocketAt},
    {"a file of the kernel's", "is a file of the kernel (/proc), not a stored file",
     [](const std::string& n) { return ::symlink("/proc/version", n.c_str()) == 0; }},
};
