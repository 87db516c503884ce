// Tests of run-time library loading: name mapping, search places and failure numbers.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sys/stat.h>

#include "platform/rtl/dynlib.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/installedfiles.h"
#include "platform/rtl/sysinfo.h"
#include "support/tempdir.h"
#include "support/testlocale.h"

namespace {

// Loads and expects failure with the given number.
void ExpectLoadFails(const std::string& name, unsigned code) {
  SetLastError(0);
  HMODULE h = LoadLibrary(name);
  EXPECT_EQ(h, nullptr) << name;
  if (h) FreeLibrary(h);
  EXPECT_EQ(GetLastError(), code) << name << ": " << LastLoaderMessage();
}

}  // namespace

TEST(DynLib, NameMapping) {
  EXPECT_EQ(LibraryFileName("zudezez.dll"), "libzudezez.so");
  EXPECT_EQ(LibraryFileName("SpaceGroup.DLL"), "libSpaceGroup.so");
  EXPECT_EQ(LibraryFileName("/opt/x/engine.dll"), "/opt/x/libengine.so");
  EXPECT_EQ(LibraryFileName("libm.so.6"), "libm.so.6");
  EXPECT_EQ(UndecoratedName("_startprog@36"), "startprog");
  EXPECT_EQ(UndecoratedName("_quickclose@0"), "quickclose");
  for (const char* plain : {"startprog", "_x@", "@4", "_@4", "_a@4b", "a@4"})
    EXPECT_EQ(UndecoratedName(plain), "") << plain;
}

TEST(DynLib, LoadsFromAFolderAndFindsDecoratedEntries) {
  ASSERT_TRUE(FileExists(zv_sysinfo::ProgramFolder() + "libzvtestlib.so")) << "built beside the test program";
  HMODULE h = LoadLibrary(zv_sysinfo::ProgramFolder() + "zvtestlib.dll");
  ASSERT_NE(h, nullptr) << LastLoaderMessage();
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(GetModuleFileName(h), zv_sysinfo::ProgramFolder() + "libzvtestlib.so");

  using TAnswer = int (*)(int*);
  auto answer = reinterpret_cast<TAnswer>(GetProcAddress(h, "_answer@4"));
  ASSERT_NE(answer, nullptr);
  int value = 5;
  EXPECT_EQ(answer(&value), 52);
  EXPECT_EQ(GetProcAddress(h, "answer"), reinterpret_cast<FARPROC>(answer));
  EXPECT_EQ(GetProcAddress(h, "_answer@x"), nullptr);  // not a decoration
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(h, "_missing@4"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

  // Upper case in the name still finds the lower-case file; a second load
  // counts and needs its own free.
  HMODULE again = LoadLibrary(zv_sysinfo::ProgramFolder() + "ZVTESTLIB.DLL");
  EXPECT_EQ(again, h);
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_NE(GetProcAddress(h, "plain_answer"), nullptr);
  EXPECT_TRUE(FreeLibrary(h));

  // A freed or made-up handle is refused, not passed to the loader.
  EXPECT_FALSE(FreeLibrary(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  int notAHandle = 0;
  EXPECT_EQ(GetProcAddress(&notAHandle, "_answer@4"), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(DynLib, LoadsByFullPathAndFromTheSystemSearchPath) {
  HMODULE h = LoadLibrary(zv_sysinfo::ProgramFolder() + "zvtestlib.dll");
  ASSERT_NE(h, nullptr) << LastLoaderMessage();
  EXPECT_TRUE(FreeLibrary(h));
  HMODULE libm = LoadLibrary("libm.so.6");
  ASSERT_NE(libm, nullptr) << LastLoaderMessage();
  EXPECT_NE(GetProcAddress(libm, "cos"), nullptr);
  EXPECT_TRUE(FreeLibrary(libm));
}

TEST(DynLib, FailuresGiveTheClassLibraryNumbers) {
  TTempDir dir;
  ExpectLoadFails("nosuch.dll", ERROR_DLL_NOT_FOUND);
  ExpectLoadFails(dir.File("nosuch.dll"), ERROR_DLL_NOT_FOUND);
  ExpectLoadFails(dir.File("nofolder/zvtestlib.dll"), ERROR_PATH_NOT_FOUND);
  dir.Write("libdamaged.so", "this is not a library at all, just text\n");
  ExpectLoadFails(dir.File("damaged.dll"), ERROR_BAD_EXE_FORMAT);
  dir.Write("libempty.so", "");
  ExpectLoadFails(dir.File("empty.dll"), ERROR_BAD_EXE_FORMAT);
  // Present and valid, but it needs a symbol nobody provides.
  ExpectLoadFails(zv_sysinfo::ProgramFolder() + "zvbadinit.dll", ERROR_DLL_INIT_FAILED);
  EXPECT_NE(LastLoaderMessage().find("zv_symbol_nobody_defines"), std::string::npos) << LastLoaderMessage();
}

// On a German desktop the loader's messages come translated; the failures are
// still told apart (a missing library is not a broken one).
TEST(DynLib, FailuresAreToldApartUnderATranslatedDesktop) {
  TScopedLocale german;
  ASSERT_TRUE(german.Active());
  TTempDir dir;
  ExpectLoadFails("nosuch.dll", ERROR_DLL_NOT_FOUND);
  dir.Write("libdamaged.so", "this is not a library at all, just text\n");
  ExpectLoadFails(dir.File("damaged.dll"), ERROR_BAD_EXE_FORMAT);
  ExpectLoadFails(zv_sysinfo::ProgramFolder() + "zvbadinit.dll", ERROR_DLL_INIT_FAILED);
}

namespace {

// The code without its comments (strings kept whole).
std::string WithoutComments(const std::string& text) {
  std::string code;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
    } else if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (text[i] == '"') {
      const size_t start = i++;
      while (i < text.size() && text[i] != '"' && text[i] != '\n') i += text[i] == '\\' ? 2 : 1;
      code += text.substr(start, ++i - start);
    } else {
      code += text[i++];
    }
  }
  return code;
}

// The library names the program's code asks for: every string of src/, app/
// and engine/ that is a library's name.
std::set<std::string> LibraryNamesAskedFor() {
  static const std::regex name(R"re("([A-Za-z0-9_+-]+(?:\.[A-Za-z0-9_+-]+)*\.(?:[dD][lL][lL]|so(?:\.[0-9]+)*))")re");
  std::set<std::string> names;
  const std::string top = GetEnvironmentVariable("ZELVORA_SOURCE_DIR");
  for (const char* folder : {"src", "app", "engine"}) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top + "/" + folder, ec)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string code = WithoutComments(TTempDir::Read(entry.path().string()));
      for (std::sregex_iterator it(code.begin(), code.end(), name), end; it != end; ++it) names.insert((*it)[1]);
    }
  }
  return names;
}

}  // namespace

// A library left in the program's folder under a name the program asks for
// (by an update, say) is never loaded from there, unless the build installs
// that file there: the program's own libraries come from its folder, every
// other one from the system's search alone. Tried with a copy of a program
// that loads as the program does, in a folder of its own, and a library
// whose constructor tells when it ran.
TEST(DynLib, ABareNameIsTakenFromTheProgramFolderOnlyWhenTheBuildInstallsIt) {
  const std::set<std::string> names = LibraryNamesAskedFor();
  for (const char* known : {"UXTHEME.DLL", "libEGL.so.1", "libGL.so.1", "spacegroup.dll", "zudezez.dll"})
    ASSERT_EQ(names.count(known), 1u) << known << " is asked for by the program";
  TTempDir dir;
  const std::string probe = dir.File("zv_loadprobe");
  ASSERT_TRUE(CopyFile(zv_sysinfo::ProgramFolder() + "zv_loadprobe", probe, false));
  ASSERT_EQ(::chmod(probe.c_str(), 0755), 0);
  const std::string planted = TTempDir::Read(zv_sysinfo::ProgramFolder() + "libzvplanted.so");
  ASSERT_FALSE(planted.empty());
  const std::string log = dir.File("planted.log");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string file = LibraryFileName(name);
    std::string lower = file;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& plant : {file, lower}) ::chmod(dir.Write(plant, planted).c_str(), 0755);
    DeleteFile(log);
    std::string loaded;
    if (FILE* out = ::popen(("ZVTEST_PLANTED_LOG='" + log + "' '" + probe + "' '" + name + "'").c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) loaded.append(buffer, n);
      ::pclose(out);
    }
    if (IsInstalledProgramFile(file) || IsInstalledProgramFile(lower)) {
      EXPECT_EQ(loaded.rfind(dir.Path(), 0), 0u) << loaded;
      EXPECT_EQ(TTempDir::Read(log), "ran\n");
    } else {
      EXPECT_NE(loaded.rfind(dir.Path(), 0), 0u) << loaded;
      EXPECT_FALSE(FileExists(log)) << "the planted library's constructor ran";
    }
    for (const std::string& plant : {file, lower}) DeleteFile(dir.File(plant));
  }
}
