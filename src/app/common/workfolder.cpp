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
