// Creating an empty temporary file with a unique name in a folder.
#include "platform/rtl/tempfiles.h"

#include "platform/rtl/fileutils.h"

std::string GetTempFileName(const std::string& folder, const std::string& prefix) {
  const TReachedName made = CreateUniqueFile(folder, prefix, ".tmp");
  if (made.Name.empty()) return std::string();
  std::string name = folder.empty() ? std::string(".") : folder;
  if (name.back() != '/') name += '/';
  return name + made.Name;
}
