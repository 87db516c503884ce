// The names the program's form files store for enum values, table by table
// as the program registers them, against what stored files hold
// (data/enumnames.txt, taken from the tables as they were written by hand).
// A table that differs reads an old file's names as other values, or writes
// names no older program reads.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "modeleditortest.h"
#include "platform/ui/application/enumnames.h"
#include "support/tempdir.h"

namespace {

std::string LineOf(const TEnumInfo& e) {
  std::string line = e.TypeName + " " + std::to_string(e.MinValue);
  for (const std::string& n : e.Names) line += " " + n;
  return line;
}

TEST(StoredEnumNames, EveryTableTheProgramMakesIsTheOneStoredFilesHold) {
  std::set<std::string> made;
  for (const zv_enumnames::TNamesMaker maker : zv_enumnames::NamesMakers()) made.insert(LineOf(maker()));
  std::set<std::string> stored;
  std::istringstream fixture(TTempDir::Read(modeleditortest::SourceDir() + "tests/app/data/enumnames.txt"));
  for (std::string line; std::getline(fixture, line);)
    if (!line.empty() && line[0] != '#') stored.insert(line);
  ASSERT_FALSE(stored.empty());
  for (const std::string& line : made) EXPECT_TRUE(stored.count(line)) << "names no stored file holds: " << line;
  for (const std::string& line : stored)
    EXPECT_TRUE(made.count(line)) << "names stored files hold that no table makes: " << line;
}

}  // namespace
