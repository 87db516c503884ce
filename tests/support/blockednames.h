// What a test puts at a name that an entry of the program is to read, in
// place of a file: a named pipe that no one writes to (a blocking open of it
// waits for good), the endless device and a folder.
#pragma once

#include <string>
#include <sys/stat.h>
#include <unistd.h>

struct TBlocker {
  const char* Name;
  const char* Why;  // what a message says of it
  bool (*Make)(const std::string& name);
};

inline constexpr TBlocker kBlockers[] = {
    {"a named pipe", "not a regular file", [](const std::string& n) { return ::mkfifo(n.c_str(), 0600) == 0; }},
    {"a device", "not a regular file", [](const std::string& n) { return ::symlink("/dev/zero", n.c_str()) == 0; }},
    {"a folder", "folder", [](const std::string& n) { return ::mkdir(n.c_str(), 0700) == 0; }},
};
