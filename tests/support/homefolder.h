// HOME (and the folder of the user's folder names) moved to a folder of a
// test while an object lives: the user's documents folder is <it>/Documents.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class THomeHere {
public:
  explicit THomeHere(const std::string& Home) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* v = std::getenv(name);
      FSaved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    ::setenv("HOME", Home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (Home + "/config").c_str(), 1);
  }
  ~THomeHere() {
    for (const auto& [name, value] : FSaved) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }
  THomeHere(const THomeHere&) = delete;
  THomeHere& operator=(const THomeHere&) = delete;

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};
