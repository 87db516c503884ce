// Tests of the registry stand-in: names, keys, typed values, other writers, batches and damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysinfo.h"
#include "support/tempdir.h"
#include "support/testlocale.h"

// Runs the registry classes against the store files they really write, from single values up to
// merging, batching and recovery from damage. The fixture's tests write below a key named after
// the running test, close the key or flush, and then read back through a second object or look at
// the raw text of the file. That order matters, because changes wait in memory until a close, a
// flush or the end of a batch. One test starts this program again to read the values from a
// separate process. The tests on damage and on the program's own key also use another root, which
// has a file of its own.
extern char** environ;

using namespace std::string_literals;

namespace {

// Every test works below its own key and removes it afterwards.
class Registry : public testing::Test {
protected:
  void SetUp() override {
    // RegistryChild spells out the key made here for its parent test, so renaming that test means
    // changing the string there as well.
    Key = std::string("Software\\ZelvoraTest\\") + testing::UnitTest::GetInstance()->current_test_info()->name();
    TRegistry reg;
    // A run that was stopped before its TearDown may have left values that would spoil the checks
    // on missing keys and on counts.
    reg.DeleteKey(Key);
  }
  void TearDown() override {
    TRegistry reg;
    reg.DeleteKey(Key);
  }
  std::string Key;
};

// Runs this test program again with only the named test and the helper switch
// set; returns its exit status.
int RunChild(const std::string& testName) {
  const std::string exe = ProgramFileName();
  const std::string filter = "--gtest_filter=" + testName;
  // The strings are all in place before pointers to them are taken below. Adding one to env
  // afterwards could move the others and leave envp pointing at freed memory.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.emplace_back("ZV_REGISTRY_CHILD=1");
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  // The casts only satisfy the parameter's type: posix_spawn does not change the argument strings.
  std::vector<char*> argv{const_cast<char*>(exe.c_str()), const_cast<char*>(filter.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and counts as -1, like one that could not be
  // started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only the presence of the variable counts, not its value.
bool IsChild() { return std::getenv("ZV_REGISTRY_CHILD") != nullptr; }

TEST_F(Registry, NamesIgnoreCaseAndKeepTheFirstSpelling) {
  {
    TRegIniFile ini(Key);
    ini.WriteBool("Configuration", "RefineOnEntry", true);
    // Both section and value differ in case from the line above, so this overwrites true with
    // false and the value reads "0" below, still under its first spelling.
    ini.WriteBool("CONFIGURATION", "RefineonEntry", false);  // the same value
    ini.WriteString("configuration", "StartUpDirectgory", "/data");
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key + "\\configuration", false));
  EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"RefineOnEntry", "StartUpDirectgory"}));
  // ReadString raises an error for an integer value, so this also shows that the INI interface
  // stored the boolean as text.
  EXPECT_EQ(reg.ReadString("REFINEONENTRY"), "0");
  // Without a leading backslash a path is taken from the open key, so that key is closed before
  // the full path is opened.
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKey(Key, false));
  EXPECT_EQ(reg.GetKeyNames(), std::vector<std::string>{"Configuration"});
}

TEST_F(Registry, ValuesSurviveIntoANewProcess) {
  {
    // Both objects of this block are gone before the child starts. The child shares only the store
    // file with this process, so the values must have reached it by then.
    TRegIniFile ini(Key);
    ini.WriteBool("Configuration", "RefineOnEntry", true);
    ini.WriteInteger("Configuration", "IDSZ", 12000);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key + "\\Typed", true));
    reg.WriteFloat("Wave", 1.5406);
    reg.WriteInteger("Count", -3);
  }
  // A skipped test also ends with status 0, so this alone does not prove that the child did its
  // work. The value it leaves, checked below, does.
  ASSERT_EQ(RunChild("RegistryChild.ReadsWhatTheParentWrote"), 0);
  // And the parent sees what the child wrote.
  TRegIniFile ini(Key);
  EXPECT_EQ(ini.ReadString("Configuration", "FromChild", ""), "seen");
}

TEST(RegistryChild, ReadsWhatTheParentWrote) {
  // In an ordinary run the parent's values are not there to be read, so the test does its work
  // only when RunChild has set the variable.
  if (!IsChild()) GTEST_SKIP() << "run by ValuesSurviveIntoANewProcess";
  const std::string key = "Software\\ZelvoraTest\\ValuesSurviveIntoANewProcess";
  TRegIniFile ini(key);
  // The names here are spelled in other case than the parent wrote them, so the lookup must ignore
  // case also for names loaded from the file.
  EXPECT_TRUE(ini.ReadBool("Configuration", "RefineonEntry", false));
  EXPECT_EQ(ini.ReadInteger("configuration", "idsz", 0), 12000);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(key + "\\typed"));
  EXPECT_EQ(reg.ReadFloat("wave"), 1.5406);
  EXPECT_EQ(reg.ReadInteger("COUNT"), -3);
  ini.WriteString("Configuration", "FromChild", "seen");
}

TEST_F(Registry, KeysOpenCreateAndDelete) {
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(Key + "\\A", false));
  ASSERT_TRUE(reg.OpenKey(Key + "\\A", true));
  EXPECT_EQ(reg.CurrentPath(), Key + "\\A");
  ASSERT_TRUE(reg.OpenKey("B\\C", true));  // relative to the open key
  EXPECT_EQ(reg.CurrentPath(), Key + "\\A\\B\\C");
  reg.WriteString("Leaf", "x");
  ASSERT_TRUE(reg.OpenKey("\\" + Key + "\\A", false));  // absolute
  EXPECT_TRUE(reg.KeyExists("b\\c"));
  EXPECT_TRUE(reg.HasSubKeys());
  EXPECT_TRUE(reg.CreateKey("zeta"));
  EXPECT_TRUE(reg.CreateKey("Alpha"));
  EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"Alpha", "B", "zeta"}));  // sorted, ignoring case
  TStringList list;
  reg.GetKeyNames(list);
  EXPECT_EQ(list.Count(), 3);

  // DeleteKey takes the subkeys and their values with it.
  EXPECT_TRUE(reg.DeleteKey("b"));
  EXPECT_FALSE(reg.KeyExists("B"));
  EXPECT_FALSE(reg.KeyExists("B\\C"));
  EXPECT_FALSE(reg.DeleteKey("B"));
  // With a key still open, the full path given to DeleteKey further down would be looked for below
  // that key.
  reg.CloseKey();
  TRegistry other;
  EXPECT_FALSE(other.OpenKey(Key + "\\A\\B\\C", false));
  EXPECT_FALSE(other.KeyExists(Key + "\\A\\B"));

  // A key deleted while another object has it open takes no more values.
  ASSERT_TRUE(other.OpenKey(Key + "\\Gone", true));
  reg.DeleteKey(Key + "\\Gone");
  EXPECT_THROW(other.WriteString("v", "x"), ERegistryException);
  // Reading from the deleted key does not raise an error: the value just counts as missing.
  EXPECT_EQ(other.ReadString("v"), "");
}

// The program's settings key is its settings table's: a path made at run time
// reaches it no way but the subkeys others keep there, whatever way it is
// written or climbed to; a literal naming it does not compile (see
// tests/typemix/mixes.cpp).
TEST(RegistryProgramKey, OnlyTheSubkeysOthersKeepAreReachedWithoutThePass) {
  // These are strings joined at run time, because a literal that names the program's key is
  // refused by the compiler and could not test the check made at run time.
  const std::string top = "Software", key = top + "\\Zelvora";
  struct TRow {
    const char* What;
    std::function<void()> Run;
    // True when Run must raise ERegistryException, false when it must succeed.
    bool Refused;
  };
  const std::vector<TRow> rows = {
      {"opened", [&] { TRegistry().OpenKey(key, true); }, true},
      {"opened from the root, in other case",
       [&] { TRegistry().OpenKey("\\" + top + "\\zELVORA\\Configuration", true); }, true},
      {"with doubled separators", [&] { TRegistry().OpenKey(top + "\\\\" + "Zelvora\\\\Configuration", true); }, true},
      {"climbed to from its parent",
       [&] {
         // Neither step names the whole path: the second is relative to the key opened by the
         // first, so the check has to look at the resulting path.
         TRegistry reg;
         reg.OpenKey(top, true);
         reg.OpenKey(std::string("Zelvora"), true);
       },
       true},
      {"opened read only", [&] { TRegistry().OpenKeyReadOnly(key); }, true},
      {"looked for", [&] { TRegistry().KeyExists(key + "\\Configuration"); }, true},
      {"made", [&] { TRegistry().CreateKey(key + "\\Configuration\\Scales"); }, true},
      {"removed", [&] { TRegistry().DeleteKey(key + "\\Configuration"); }, true},
      {"removed with its parent", [&] { TRegistry().DeleteKey(top); }, true},
      {"moved away with its parent", [&] { TRegistry().MoveKey(top, std::string("Elsewhere"), true); }, true},
      {"written into by a move",
       [&] { TRegistry().MoveKey(std::string("Software\\ZelvoraTest"), key + "\\Moved", false); }, true},
      {"as an INI file", [&] { TRegIniFile ini(key); }, true},
      {"as a section of its parent", [&] { TRegIniFile(top).WriteString("Zelvora\\Configuration", "IRS", "5"); }, true},
      {"as a section from the root",
       [&] { TRegIniFile(std::string("Software\\ZelvoraTest")).WriteInteger("\\" + key, "IRS", 5); }, true},
      {"behind an INI file's interface", [&] { TRegistryIniFile ini(key + "\\Configuration"); }, true},
      {"the toolbars' layout", [&] { TRegistry().OpenKey(key + "\\Toolbars\\Gate", true); }, false},
      {"the update's section", [&] { TRegIniFile(top).WriteString("Zelvora\\update\\Gate", "LastURL", "x"); }, false},
      {"a window's place", [&] { TRegistry().OpenKey("\\" + key + "\\Configuration\\EditForm", true); }, false},
      {"a key beside it with a longer name", [&] { TRegistry().OpenKey(key + "Test\\Gate", true); }, false},
      {"its parent opened", [&] { TRegistry().OpenKey(top, true); }, false},
      {"under another root",
       [&] {
         TRegistry reg;
         // The key is guarded only under the default root, so the same path can be created here.
         reg.SetRootKey(HKEY_LOCAL_MACHINE);
         reg.OpenKey(key + "\\Configuration", true);
       },
       false},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.What);
    if (row.Refused) {
      try {
        row.Run();
        ADD_FAILURE() << "reached the settings table's key";
      } catch (const ERegistryException& e) {
        // The text is checked as well, since an ERegistryException with another cause would
        // otherwise pass for the refusal.
        EXPECT_NE(std::string(e.Message()).find("holds the program's settings"), std::string::npos) << e.Message();
      }
    } else {
      EXPECT_NO_THROW(row.Run());
    }
  }
  TRegistry reg;
  reg.DeleteKey(key + "\\Toolbars\\Gate");
  // The row above wrote this key as "update"; names ignore case, so this removes it.
  reg.DeleteKey(key + "\\Update\\Gate");
  reg.DeleteKey(key + "Test\\Gate");
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // Under this root the whole key may be deleted, which the default root refuses.
  reg.DeleteKey(key);
}

TEST_F(Registry, TypedValuesAndErrors) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key, true));
  // The text holds characters that have a meaning in the store file: quotes, brackets, a line
  // break and a percent sign. Taken for an escape, %41 would come back as "A".
  reg.WriteString("Text", "a \"quoted\" [text]\twith %41 and\nline break, ünïcode");
  // The value is kept as written. Reading gives "$HOME/x" again, and only its type marks it as one
  // to expand.
  reg.WriteExpandString("Expand", "$HOME/x");
  // The smallest int, written as a difference because 2147483648 does not fit an int literal.
  reg.WriteInteger("Int", -2147483647 - 1);
  reg.WriteBool("Bool", true);
  reg.WriteFloat("Float", -0.1);
  reg.WriteDateTime("When", 45000.75);
  // A zero, a line break and a quote would cut or split the data if it were handled as text.
  const unsigned char blob[] = {0, 1, 0xFF, '\n', '"'};
  reg.WriteBinaryData("Blob", blob, sizeof blob);
  // The empty name is a valid one, the key's default value, and is counted with the others below.
  reg.WriteString("", "default value");
  reg.CloseKey();  // written and read back from the file

  ASSERT_TRUE(reg.OpenKeyReadOnly(Key));
  EXPECT_EQ(reg.ReadString("text"), "a \"quoted\" [text]\twith %41 and\nline break, ünïcode");
  EXPECT_EQ(reg.ReadString("Expand"), "$HOME/x");
  EXPECT_EQ(reg.GetDataType("Expand"), rdExpandString);
  EXPECT_EQ(reg.ReadInteger("Int"), -2147483647 - 1);
  EXPECT_TRUE(reg.ReadBool("Bool"));
  EXPECT_EQ(reg.GetDataType("Bool"), rdInteger);
  EXPECT_EQ(reg.ReadFloat("Float"), -0.1);
  EXPECT_EQ(reg.ReadDateTime("When"), 45000.75);
  EXPECT_EQ(reg.GetDataType("Float"), rdBinary);
  // A float is stored as the eight bytes of a double, so its type is rdBinary and not one of its
  // own.
  EXPECT_EQ(reg.GetDataSize("Float"), 8);
  // The size of a text counts bytes, not characters, and includes the terminating zero.
  EXPECT_EQ(reg.GetDataSize("Text"),
            static_cast<int>(std::strlen("a \"quoted\" [text]\twith %41 and\nline break, ünïcode")) + 1);
  unsigned char back[8] = {};
  // The result is the number of bytes stored, 5, not the size of the buffer, 8.
  EXPECT_EQ(reg.ReadBinaryData("Blob", back, sizeof back), 5);
  EXPECT_EQ(std::memcmp(back, blob, sizeof blob), 0);
  EXPECT_EQ(reg.ReadString(""), "default value");

  // Missing values and wrong types.
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_EQ(reg.GetDataSize("Missing"), -1);
  EXPECT_EQ(reg.GetDataType("Missing"), rdUnknown);
  struct Case {
    std::function<void()> read;
    const char* message;
  };
  // The blob fails in two ways: its five bytes are not the eight of a double, which is a wrong
  // type, and they do not fit a buffer of two, which is a failure to get the data.
  const Case cases[] = {
      {[&] { reg.ReadInteger("Missing"); }, "Failed to get data for 'Missing'"},
      {[&] { reg.ReadBool("Missing"); }, "Failed to get data for 'Missing'"},
      {[&] { reg.ReadFloat("Missing"); }, "Failed to get data for 'Missing'"},
      {[&] { reg.ReadInteger("Text"); }, "Invalid data type for 'Text'"},
      {[&] { reg.ReadString("Int"); }, "Invalid data type for 'Int'"},
      {[&] { reg.ReadFloat("Blob"); }, "Invalid data type for 'Blob'"},
      {[&] { reg.ReadBinaryData("Blob", back, 2); }, "Failed to get data for 'Blob'"},
      {[&] { reg.WriteString("New", "x"); }, "Failed to set data for 'New'"},  // opened read-only
  };
  for (const Case& c : cases) {
    try {
      c.read();
      ADD_FAILURE() << "no exception, expected " << c.message;
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // Deleting in a key opened read-only returns false, where writing to it raises an error.
  EXPECT_FALSE(reg.DeleteValue("Text"));  // read-only
  reg.CloseKey();
  EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);  // no key open

  ASSERT_TRUE(reg.OpenKey(Key, false));
  EXPECT_TRUE(reg.DeleteValue("TEXT"));
  EXPECT_FALSE(reg.ValueExists("Text"));
  reg.RenameValue("Int", "Integer");
  EXPECT_EQ(reg.ReadInteger("integer"), -2147483647 - 1);
  EXPECT_FALSE(reg.ValueExists("Int"));
  TRegKeyInfo info;
  ASSERT_TRUE(reg.GetKeyInfo(info));
  // Eight values were written, the default one included. Text was deleted and Int only renamed,
  // which leaves seven.
  EXPECT_EQ(info.NumValues, 7);
  EXPECT_EQ(info.NumSubKeys, 0);
}

TEST_F(Registry, MoveKeyCopiesTheWholeTree) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key + "\\Old\\Sub", true));
  reg.WriteInteger("n", 7);
  // The leading backslash leads back to the root; without it the path would be looked for below
  // Old\Sub, which is still open.
  ASSERT_TRUE(reg.OpenKey("\\" + Key, false));
  // The last argument asks for the source to be removed after the copy, which the next check
  // confirms.
  reg.MoveKey("Old", "New", true);
  EXPECT_FALSE(reg.KeyExists("Old"));
  ASSERT_TRUE(reg.OpenKey("New\\Sub", false));
  EXPECT_EQ(reg.ReadInteger("N"), 7);
}

TEST_F(Registry, RegIniFileSectionsAndTypes) {
  TRegIniFile ini(Key);
  EXPECT_EQ(ini.ReadInteger("Configuration", "Version", -1), -1);
  EXPECT_TRUE(ini.ReadBool("Configuration", "Hints", true));
  ini.WriteInteger("Configuration", "Version", 1);
  ini.WriteString("Configuration\\VoraZadar", "StartUpScript", "start.bas");
  // A section with a leading backslash is resolved from the root and not from the file's key. As
  // this one lies below that key, it is the same section as plain "Absolute" further down.
  ini.WriteString("\\" + Key + "\\Absolute", "Where", "root-relative");
  EXPECT_EQ(ini.ReadInteger("Configuration", "Version", -1), 1);
  EXPECT_EQ(ini.ReadString("configuration\\vorazadar", "startupscript", ""), "start.bas");
  EXPECT_EQ(ini.ReadString("Absolute", "Where", ""), "root-relative");
  EXPECT_EQ(ini.ReadString("NoSection", "x", "dflt"), "dflt");
  EXPECT_FALSE(ini.KeyExists("NoSection"));  // reading does not create sections
  EXPECT_EQ(ini.CurrentPath(), Key);         // back on the file's key

  // Integers are stored as text and read from text or integer values.
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key + "\\Configuration", false));
    // ReadInteger of the INI interface returned 1 from this text; TRegistry's own ReadInteger
    // refuses a text value.
    EXPECT_EQ(reg.GetDataType("Version"), rdString);
    reg.WriteInteger("RealInt", 42);
    reg.WriteString("NotANumber", "abc");
  }
  EXPECT_EQ(ini.ReadInteger("Configuration", "RealInt", 0), 42);
  // Text that is no number gives the default, not an error.
  EXPECT_EQ(ini.ReadInteger("Configuration", "NotANumber", 5), 5);

  TStringList list;
  ini.ReadSections(list);
  // Only the direct subkeys are listed: VoraZadar, which lies below Configuration, is not among
  // them.
  EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"Absolute", "Configuration"}));
  // The list is replaced and not added to, so it can be used again. Values come in the order they
  // were first written, unlike key names, which are sorted.
  ini.ReadSection("Configuration", list);
  EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"Version", "RealInt", "NotANumber"}));
  ini.ReadSectionValues("Configuration", list);
  EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"Version=1", "RealInt=42", "NotANumber=abc"}));
  // With two arguments this deletes one value in a section, not a key.
  ini.DeleteKey("Configuration", "NotANumber");
  EXPECT_FALSE(ini.ValueExists("NotANumber"));
  ini.ReadSection("Configuration", list);
  EXPECT_EQ(list.Count(), 2);
  ini.EraseSection("configuration");
  // Erasing a section takes the sections below it as well.
  EXPECT_FALSE(ini.KeyExists("Configuration\\VoraZadar"));

  // The TCustomIniFile face keeps text values text and stores new ones as integers.
  TRegistryIniFile store(Key);
  store.WriteString("Cols", "Col0", "64");
  // Col0 already exists as text, so 80 is stored as text. Col1 on the next line is new and becomes
  // an integer.
  store.WriteInteger("Cols", "Col0", 80);
  store.WriteInteger("Cols", "Col1", 90);
  EXPECT_EQ(store.ReadInteger("Cols", "Col0", 0), 80);
  EXPECT_EQ(store.ReadInteger("Cols", "Col1", 0), 90);
  EXPECT_TRUE(store.ValueExists("cols", "COL1"));
  EXPECT_TRUE(store.SectionExists("Cols"));
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key + "\\Cols", false));
  EXPECT_EQ(reg.GetDataType("Col0"), rdString);
  EXPECT_EQ(reg.GetDataType("Col1"), rdInteger);
}

TEST_F(Registry, ChangesOfOtherWritersMerge) {
  // Two objects write different values; neither loses the other's.
  TRegistry first, second;
  ASSERT_TRUE(first.OpenKey(Key, true));
  ASSERT_TRUE(second.OpenKey(Key, true));
  first.WriteString("A", "1");
  second.WriteString("B", "2");
  first.CloseKey();
  second.CloseKey();
  const std::string fileName = TRegistry::StoreFileName(HKEY_CURRENT_USER);
  std::string text = TTempDir::Read(fileName);
  EXPECT_NE(text.find("\"A\"=str:\"1\""), std::string::npos);
  EXPECT_NE(text.find("\"B\"=str:\"2\""), std::string::npos);

  // Another program replaces the file while our change is pending: its value
  // and ours both end up in the file, ours winning where both wrote.
  ASSERT_TRUE(first.OpenKey(Key, false));
  first.WriteString("A", "ours");
  first.WriteString("C", "3");
  // The text was read before "ours" was written and gets a second section for the same key. The
  // other program's file thus holds A as "theirs", B as "2", the new External, and no C.
  text += "[" + Key + "]\n\"A\"=str:\"theirs\"\n\"External\"=int:9\n";
  WriteFileAtomic(fileName, text);
  // Seen at the next open of a key: values are read as the open found them,
  // without a look at the file for each.
  EXPECT_FALSE(first.ValueExists("External"));
  ASSERT_TRUE(first.OpenKey("\\" + Key, false));
  EXPECT_EQ(first.ReadInteger("External"), 9);
  first.CloseKey();
  TRegistry reader;
  ASSERT_TRUE(reader.OpenKeyReadOnly(Key));
  // The pending changes are applied on top of the file as it is now, not the file replaced by what
  // this process had loaded: A and C come from here, B and External from the file.
  EXPECT_EQ(reader.ReadString("A"), "ours");
  EXPECT_EQ(reader.ReadString("B"), "2");
  EXPECT_EQ(reader.ReadString("C"), "3");
  EXPECT_EQ(reader.ReadInteger("External"), 9);
}

TEST_F(Registry, ABatchWritesTheStoreOnceAtItsEnd) {
  const std::string fileName = TRegistry::StoreFileName(HKEY_CURRENT_USER);
  // Reads the raw file and not the registry, which would also show values still waiting in memory.
  auto onDisk = [&](const std::string& value) { return TTempDir::Read(fileName).find(value) != std::string::npos; };
  {
    TRegistryBatch outer;
    {
      TRegistryBatch inner;
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(Key, true));
      reg.WriteInteger("First", 1);
      // Outside a batch this close would write the file.
      reg.CloseKey();
    }
    // Batches nest: the end of the inner one writes nothing, only the end of the outermost does.
    EXPECT_FALSE(onDisk("\"First\"=int:1"));  // the outer batch is still open
    TRegIniFile ini(Key);
    ini.WriteString("Section", "Second", "2");
    EXPECT_EQ(ini.ReadString("Section", "Second", ""), "2");  // seen before it is written
    ini.CloseKey();
    EXPECT_FALSE(onDisk("\"Second\"=str:\"2\""));
    TRegistry::FlushAll();  // an explicit flush writes at once
    EXPECT_TRUE(onDisk("\"Second\"=str:\"2\""));
    // Declared after outer and so destroyed before it, which leaves "Third" for the end of the
    // batch to write.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, false));
    reg.WriteInteger("Third", 3);
  }
  EXPECT_TRUE(onDisk("\"Third\"=int:3"));
}

TEST(RegistryStore, DamagedFileIsReadAsFarAsValid) {
  // A root of its own, so that the damage stays in this test's file.
  const std::string fileName = TRegistry::StoreFileName(HKEY_LOCAL_MACHINE);
  ForceDirectories(ExtractFilePath(fileName));
  // The s suffix keeps the zero byte inside the text; a plain literal would end there on
  // conversion. Kept, Text and Later are the values that must survive. A broken section header
  // also drops the lines below it, so Orphan and Orphan2 do not slip into the section before.
  const std::string damaged =
      "; Zelvora settings store, version 1\n"
      "[Good]\n"
      "\"Kept\"=int:5\n"
      "\"BadInt\"=int:12x\n"
      "\"Overflow\"=int:99999999999\n"
      "\"BadEscape\"=str:\"%4\"\n"
      "\"Unclosed\"=str:\"abc\n"
      "\"OddHex\"=bin:abc\n"
      "\"Unknown\"=dbl:1.0\n"
      "no quotes at all\n"
      "[Broken%ZZ]\n"
      "\"Orphan\"=int:1\n"
      "[Also\\Good]\r\n"
      "\"Text\"=str:\"fine\"\r\n"
      "[Unterminated\n"
      "\"Orphan2\"=int:2\n"
      "\x01\x02\xff garbage \0 with nul\n"
      "[Good]\n"
      "\"Later\"=str:\"merged\"\n"
      "\"Trunc"s;
  {
    FILE* f = std::fopen(fileName.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(damaged.data(), 1, damaged.size(), f);
    std::fclose(f);
  }
  // Capturing starts before the store is first read, since the damage is reported during that
  // read.
  testing::internal::CaptureStderr();
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("Good", false));
  EXPECT_EQ(reg.ReadInteger("Kept"), 5);
  EXPECT_EQ(reg.ReadString("Later"), "merged");
  // Shows that the bad lines are left out one by one and that the second [Good] section adds to
  // the first.
  EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"Kept", "Later"}));
  ASSERT_TRUE(reg.OpenKey("\\Also\\Good", false));
  EXPECT_EQ(reg.ReadString("Text"), "fine");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("damaged"), std::string::npos) << err;

  // The next write keeps the damaged file as .bak and leaves a clean file
  // that reads back whole.
  reg.WriteString("Added", "yes");
  // googletest allows one capture of stderr at a time, so the first had to be fetched before. The
  // file is written at the close, which is where the copy is reported.
  testing::internal::CaptureStderr();
  reg.CloseKey();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("a copy of it was kept as " + fileName + ".bak"),
            std::string::npos);
  // The copy must match byte for byte, the zero byte and the cut last line included.
  EXPECT_EQ(TTempDir::Read(fileName + ".bak"), damaged);
  std::remove((fileName + ".bak").c_str());
  const std::string rewritten = TTempDir::Read(fileName);
  // This search finds Orphan2 as well.
  EXPECT_EQ(rewritten.find("Orphan"), std::string::npos);
  TRegistry again;
  again.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(again.OpenKeyReadOnly("also\\good"));
  EXPECT_EQ(again.ReadString("added"), "yes");
  again.CloseKey();
  // Removed so that later tests using this root start without the file.
  std::remove(fileName.c_str());
}

TEST(RegistryStore, UnknownRootOpensNothing) {
  TRegistry reg;
  reg.SetRootKey(0x12345);
  // Asking for the key to be created does not help: without a known root the result is false, with
  // no exception.
  EXPECT_FALSE(reg.OpenKey("Software", true));
  EXPECT_FALSE(reg.KeyExists("Software"));
  EXPECT_EQ(TRegistry::StoreFileName(HKEY_CURRENT_USER), ConfigFolder() + "HKEY_CURRENT_USER.reg");
}

// Settings written on a desktop with a decimal comma are byte for byte those
// written under "C", in the registry store and in an INI file, and read back.
TEST_F(Registry, SettingsFilesIgnoreTheDesktopsLocale) {
  TTempDir dir;
  const std::string iniName = dir.File("zelvora.ini");
  auto write = [&] {
    {
      TRegistry reg;
      // Both runs start from an empty key, otherwise values left by the first could hide a
      // difference in the second.
      reg.DeleteKey(Key);
      ASSERT_TRUE(reg.OpenKey(Key + "\\Raw", true));
      reg.WriteFloat("Shift", -0.0125);
      reg.WriteDateTime("When", 46000.75);
      reg.WriteInteger("Count", 1234567);
    }
    TRegistryIniFile store(Key);
    store.WriteFloat("Pattern", "Wavelength", 1.5406);
    store.WriteFloat("Pattern", "Tiny", 2.5e-12);
    store.WriteInteger("Pattern", "Points", 1234567);
    // The comparison reads the raw file, so changes still waiting must be written first.
    TRegistry::FlushAll();
    DeleteFile(iniName);
    TIniFile ini(iniName);
    ini.WriteFloat("Pattern", "Wavelength", 1.5406);
    ini.WriteFloat("Pattern", "Step", -0.02);
    ini.WriteInteger("Pattern", "Points", 1234567);
  };
  // The whole store file is compared, not just this test's key, so anything else that changes the
  // store between the two runs makes the test fail.
  auto files = [&] { return TTempDir::Read(TRegistry::StoreFileName(HKEY_CURRENT_USER)) + TTempDir::Read(iniName); };
  write();
  const std::string c = files();
  // Two files that are wrong in the same way would compare equal, so the decimal point is checked
  // once by itself.
  ASSERT_NE(TTempDir::Read(iniName).find("Wavelength=1.5406"), std::string::npos) << TTempDir::Read(iniName);

  TScopedLocale comma;
  // Without the locale in force the second run would only repeat the first and prove nothing.
  ASSERT_TRUE(comma.Active());
  write();
  EXPECT_EQ(files(), c);
  // Still under the decimal comma: reading has to ignore the locale just as writing does.
  TMemIniFile ini(iniName);
  EXPECT_EQ(ini.ReadFloat("Pattern", "Step", 0), -0.02);
  TRegistryIniFile store(Key);
  EXPECT_EQ(store.ReadFloat("Pattern", "Wavelength", 0), 1.5406);
  EXPECT_EQ(store.ReadFloat("Pattern", "Tiny", 0), 2.5e-12);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key + "\\Raw", false));
  EXPECT_EQ(reg.ReadFloat("Shift"), -0.0125);
}

}  // namespace
