// The folder and full names of the program's work files: the set WorkFolder, else the process's private one.
#include "app/common/workfolder.h"

#include "app/state/programstate.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysinfo.h"

std::string AppWorkFolder() {
  if (!WorkFolder.empty()) return IncludeTrailingPathDelimiter(WorkFolder);
  return zv_sysinfo::WorkFolder();
}

std::string AppWorkFile(const std::string& name) { return AppWorkFolder() + name; }

std::string WithoutExtension(const std::string& fileName) { return ChangeFileExt(fileName, ""); }
