// The flushes to disk (fsync) a test program makes, by the path of what was
// flushed: the program's own fsync stands before the system's, records the
// path and calls it. Included by one source file of a test program only (it
// defines the function).
#pragma once

#include <cerrno>
#include <dlfcn.h>
#include <limits.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace flushes {

struct TRecorded {
  std::mutex Lock;
  std::vector<std::string> Paths;
};

inline TRecorded& Recorded() {
  static TRecorded recorded;
  return recorded;
}

// The paths flushed since the last call, in order; the record starts empty again.
inline std::vector<std::string> Take() {
  TRecorded& r = Recorded();
  const std::lock_guard<std::mutex> hold(r.Lock);
  std::vector<std::string> taken;
  taken.swap(r.Paths);
  return taken;
}

}  // namespace flushes

extern "C" int fsync(int fd) {
  char path[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
  {
    flushes::TRecorded& r = flushes::Recorded();
    const std::lock_guard<std::mutex> hold(r.Lock);
    r.Paths.push_back(n > 0 ? std::string(path, static_cast<size_t>(n)) : link);
  }
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  if (real == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd);
}
