// The layer's folder functions, reached apart from the program-wide
// variables of the same names (ProgramFolder, WorkFolder).
#include "app/main/mainplatform.h"

#include <unistd.h>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysinfo.h"

namespace zv_mainplatform {

std::string ProgramFolderPath() { return zv_sysinfo::ProgramFolder(); }

std::string WorkFolderPath() { return zv_sysinfo::WorkFolder(); }

std::string SettingsProblem() {
  const std::string folder = ::ConfigFolder();
  if (!ForceDirectories(folder) || ::access(folder.c_str(), W_OK | X_OK) != 0)
    return "The settings cannot be saved: the folder " + folder +
           " cannot be written. Zelvora runs with the default settings.";
  return {};
}

std::string Environment(const std::string& name) { return ::GetEnvironmentVariable(name); }

std::string HomeFolderPath() { return ::HomeFolder(); }

}  // namespace zv_mainplatform
