// Every reader of the library's list, given damaged files: each message it
// shows names the file, a file it refuses gets a message that says why, and
// a failed read's line counter shows as the group it counts (2.01, not
// 2.00999999046326), followed by the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "model/filereaders.h"
#include "model/filereports.h"
#include "platform/rtl/fileutils.h"
#include "support/dialogresponder.h"
#include "support/tempdir.h"
#include "test_import_support.h"

namespace {

// Runs the listed readers over good and broken files and judges them by what they return and by
// the messages a TDialogResponder collects. Seeds gives the good file for a reader's name, and
// kDamages turns that seed into broken variants. Each attempt gets its own temporary folder and
// responder, so no file or message carries over to the next. A last test checks the wording rule
// of FileReportText alone, without files.
std::string Example(const std::string& name) {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return TTempDir::Read(std::string(source ? source : ".") + "/examples/" + name);
}

// A file each reader reads whole, by the reader's name.
std::map<std::string, std::string> Seeds() {
  using importtest::Fixture;
  using importtest::Lines;
  // Keys must equal the reader's Name exactly; a reader with no entry fails both tests that walk
  // the list. The CPI lines agree with each other: 10.00 to 10.06 in steps of 0.02 makes four
  // points, and four counts follow SCANDATA.
  return {
      {"engine input file", Example("xray-cw.inp")},
      {"Fullprof input file", Fixture("fixed.pcr")},
      {"DWBS input file", Fixture("quartz.dwb")},
      {"GSAS experiment file", Fixture("two.exp")},
      {"Shelx instruction file", Fixture("cell.ins")},
      {"standard data file", Example("corundum.dat")},
      {"GSAS raw data file", Example("tof.gs")},
      {"x y data file", Lines({"two columns", "10.00 120", "10.02 131", "10.04 145", "10.06 139"})},
      {"CPI data file", Lines({"SIETRONICS XRD SCAN", "10.00", "10.06", "0.02", "Cu", "1.5406", "01-Jan-2000", "300",
                               "scan", "SCANDATA", "100", "200", "300", "400"})},
      {"atom list", Fixture("atoms.txt")},
      {"CIF file", Fixture("structure.cif")},
      {"EXPO xyz file", Fixture("expo.xyz")},
  };
}

// The damage done to a reader's file; nullptr for no file at all.
struct TDamage {
  // Also tells the two entries without Apply apart: the test compares it with "a folder" to make a
  // directory, so changing that text would turn the case into a missing file.
  const char* Name;
  std::string (*Apply)(const std::string& seed);
};

// Keeps the line break. In a text without one, npos + 1 wraps to 0 and the result is empty.
std::string FirstLine(const std::string& s) { return s.substr(0, s.find('\n') + 1); }
std::string AfterFirstLine(const std::string& s) {
  const size_t nl = s.find('\n');
  return nl == std::string::npos ? std::string() : s.substr(nl + 1);
}

const TDamage kDamages[] = {
    {"missing", nullptr},
    {"a folder", nullptr},
    {"empty", [](const std::string&) { return std::string(); }},
    {"binary",
     [](const std::string&) {
       static const char png[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06";
       // The array contains zero bytes, so the length is passed; a bare pointer would end the
       // string at the first of them. The - 1 drops the terminator.
       return std::string(png, sizeof png - 1);
     }},
    {"the first line only", [](const std::string& s) { return FirstLine(s); }},
    {"cut in the middle", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
    {"letters for digits",
     [](const std::string& s) {
       std::string rest = AfterFirstLine(s);
       for (char& c : rest)
         if (c >= '0' && c <= '9') c = 'x';
       return FirstLine(s) + rest;
     }},
    {"a huge count",
     [](const std::string& s) {
       std::string rest = AfterFirstLine(s);
       const size_t d = rest.find_first_of("123456789");
       if (d != std::string::npos) rest.insert(d, "99999999");
       return FirstLine(s) + rest;
     }},
};

TEST(FileReports, EveryReaderNamesTheFileAndSaysWhyWhenItRefusesOne) {
  const std::map<std::string, std::string> seeds = Seeds();
  // The three messages of a read that failed part-way, with the counter.
  const std::regex counter(
      R"((Error reading Inputfile at line|Error reading a numeric value at line|An unindentified error in reading line))"
      R"( (-?[0-9]+(\.[0-9]+)?)(.?))");
  // A list that came back empty would otherwise let the loop pass with nothing tested.
  ASSERT_GE(ModelFileReaders().size(), 12u);
  for (const TModelFileReader& reader : ModelFileReaders()) {
    SCOPED_TRACE(reader.Name);
    const auto seed = seeds.find(reader.Name);
    if (seed == seeds.end()) {
      ADD_FAILURE() << "no file for this reader";
      continue;
    }
    ASSERT_FALSE(seed->second.empty()) << "the seed file is missing";
    {
      TTempDir dir;
      TDialogResponder quiet;
      // If the whole file did not read, refusals of its damaged copies would prove nothing.
      // Messages shown here go to quiet and are not checked.
      EXPECT_TRUE(reader.Read(dir.Write("whole" + reader.Extension, seed->second))) << "the seed reads";
    }
    for (const TDamage& damage : kDamages) {
      SCOPED_TRACE(damage.Name);
      TTempDir dir;
      const std::string name = "damaged sample" + reader.Extension;
      const std::string file = dir.File(name);
      if (damage.Apply) dir.Write(name, damage.Apply(seed->second));
      else if (std::string(damage.Name) == "a folder") std::filesystem::create_directory(file);
      TDialogResponder dialogs;
      // Stays false when an exception leaves Read, so that case needs a message too.
      bool read = false;
      try {
        read = reader.Read(file);
      } catch (const std::exception& e) {
        ADD_FAILURE() << "an exception left the reader: " << e.what();
      }
      const std::vector<std::string> said = dialogs.Texts();
      // A reader may accept a damaged file and say nothing; the texts it does show are checked
      // below either way.
      if (!read) {
        EXPECT_FALSE(said.empty()) << "a refused file gets a message";
      }
      for (const std::string& text : said) {
        EXPECT_NE(text.find(name), std::string::npos) << "names no file: " << text;
        std::smatch m;
        if (std::regex_search(text, m, counter)) {
          // m[3] is the fraction with its point: 2.01 gives .01, length 3, while 2.00999999046326
          // gives length 15. A whole number leaves it empty.
          EXPECT_LE(m[3].length(), 3) << "the counter shows two decimals at most: " << text;
          EXPECT_EQ(m[4].str(), ":") << "the reason follows: " << text;
        }
      }
    }
  }
}

// A file whose path is longer than any open takes (another program made it
// name by name): every reader says the path is too long, none that it is
// missing.
TEST(FileReports, EveryReaderSaysAPathPastTheSystemsLimitIsTooLong) {
  const std::map<std::string, std::string> seeds = Seeds();
  for (const TModelFileReader& reader : ModelFileReaders()) {
    SCOPED_TRACE(reader.Name);
    const auto seed = seeds.find(reader.Name);
    ASSERT_NE(seed, seeds.end());
    TTempDir dir;
    const std::string file = dir.WriteBeyondPathLimit(reader.Extension, seed->second);
    TDialogResponder dialogs;
    EXPECT_FALSE(reader.Read(file));
    const std::vector<std::string> said = dialogs.Texts();
    // Without a message the loop below would check nothing and pass.
    ASSERT_FALSE(said.empty());
    for (const std::string& text : said) {
      // Only failure output is shortened to the last 200 characters, as the path can fill the
      // text; the searches use all of it.
      const std::string tail = text.substr(text.size() > 200 ? text.size() - 200 : 0);
      EXPECT_NE(text.find("too long"), std::string::npos) << tail;
      EXPECT_EQ(text.find("not exist"), std::string::npos) << tail;
      EXPECT_EQ(text.find("not found"), std::string::npos) << tail;
    }
  }
}

TEST(FileReports, TheFileIsNamedOnceInFrontUnlessTheTextNamesIt) {
  struct Case {
    const char* File;
    const char* Text;
    const char* Shown;
  };
  // Opps does not mention x.dat, so the name goes in front without its folder. The third text
  // holds the full path, which already contains x.dat, so nothing is added.
  const Case cases[] = {
      {"/data/x.dat", "Opps", "x.dat: Opps"},
      {"/data/x.dat", "x.dat holds binary data.", "x.dat holds binary data."},
      {"/data/x.dat", "Cannot read /data/x.dat: it is a folder.", "Cannot read /data/x.dat: it is a folder."},
      {"", "Input file File does not exist", "Input file File does not exist"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileReportText(c.File, c.Text), c.Shown) << c.Text;
}

}  // namespace
