// Tests of INI files: round trips keeping comments, typed values, bad names and damaged files.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/stringlist.h"
#include "support/childprocess.h"
#include "support/tempdir.h"

// Checks INI reading and writing on real files, each test working in a temporary folder of its
// own. Text goes in through a prepared file, SetText or write calls, and what comes out is
// compared through the read calls, Text() or the bytes on disk. TIniFile is expected to bring a
// change to disk within the write call, while TMemIniFile holds it until UpdateFile. The folder
// object is declared ahead of the INI objects, so they are destroyed while it still exists. The
// last two tests cover a save blocked by another process and files holding NUL bytes.
TEST(IniFiles, RoundTripKeepsCommentsAndUnknownLines) {
  TTempDir dir;
  const std::string name = dir.Write("pos.ini",
                                     "; written by hand\r\n"
                                     "[Window]\r\n"
                                     "Top = 10\r\n"
                                     "# a comment inside\r\n"
                                     "Left=20\r\n"
                                     "a line of its own\r\n"
                                     "\r\n"
                                     "[Other]\r\n"
                                     "Key=Value with = sign\r\n");
  {
    // The inner block ends the object's life before the file is compared, so the comparison also
    // covers what its destructor leaves behind.
    TIniFile ini(name);
    EXPECT_EQ(ini.ReadInteger("WINDOW", "top", 0), 10);
    // Only the first equals sign splits key from value, so the second one stays in the value.
    EXPECT_EQ(ini.ReadString("Other", "KEY", ""), "Value with = sign");
    ini.WriteInteger("window", "LEFT", 25);  // first spellings stay
    // A new key goes right after the section's last key line, here Left, and not after the loose
    // line or the blank line that follow it.
    ini.WriteInteger("Window", "Width", 300);
    ini.WriteString("New", "Name", "x");
  }
  // Only the changed line is rebuilt: "Top = 10" keeps its spaces because nothing wrote to it.
  // Added lines take the CR LF ending the file already uses, and a new section is set off by a
  // blank line.
  EXPECT_EQ(TTempDir::Read(name),
            "; written by hand\r\n"
            "[Window]\r\n"
            "Top = 10\r\n"
            "# a comment inside\r\n"
            "Left=25\r\n"
            "Width=300\r\n"
            "a line of its own\r\n"
            "\r\n"
            "[Other]\r\n"
            "Key=Value with = sign\r\n"
            "\r\n"
            "[New]\r\n"
            "Name=x\r\n");
}

TEST(IniFiles, TypedValuesAndDefaults) {
  TTempDir dir;
  TIniFile ini(dir.File("typed.ini"));  // a missing file reads as empty
  EXPECT_EQ(ini.ReadString("S", "missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("S", "missing", -7), -7);
  ini.WriteFloat("S", "Wave", 1.5406);
  ini.WriteFloat("S", "Tiny", 1e-300);
  ini.WriteBool("S", "On", true);
  ini.WriteBool("S", "Off", false);
  ini.WriteString("S", "Comma", "2,5");
  ini.WriteString("S", "Hex", "$1F");
  ini.WriteString("S", "Text", "abc");
  ini.WriteString("S", "Huge", "99999999999");

  // A second object reads the file while the first still lives, so each value below has passed
  // through its text form on disk.
  TMemIniFile again(dir.File("typed.ini"));
  EXPECT_DOUBLE_EQ(again.ReadFloat("S", "Wave", 0), 1.5406);
  // Compared exactly, not within a tolerance: the text written for a float must carry enough
  // digits to give the same double back.
  EXPECT_EQ(again.ReadFloat("S", "Tiny", 0), 1e-300);
  // A comma is accepted as the decimal sign, so "2,5" reads as 2.5.
  EXPECT_DOUBLE_EQ(again.ReadFloat("S", "Comma", 0), 2.5);
  EXPECT_DOUBLE_EQ(again.ReadFloat("S", "Text", 9.5), 9.5);
  EXPECT_TRUE(again.ReadBool("S", "On", false));
  EXPECT_FALSE(again.ReadBool("S", "Off", true));
  EXPECT_TRUE(again.ReadBool("S", "Text", true));  // not a number: the default
  // A leading $ marks hexadecimal: 1 * 16 + 15 = 31.
  EXPECT_EQ(again.ReadInteger("S", "Hex", 0), 31);
  EXPECT_EQ(again.ReadInteger("S", "Text", 4), 4);
  // 99999999999 is above the 32-bit limit of 2147483647, and the default comes back instead of a
  // wrapped or clamped number.
  EXPECT_EQ(again.ReadInteger("S", "Huge", 4), 4);
  EXPECT_EQ(again.ReadString("S", "Wave", ""), "1.5406");
}

TEST(IniFiles, SectionsKeysAndErasing) {
  TTempDir dir;
  TMemIniFile ini(dir.File("mem.ini"));
  ini.SetText("[A]\nx=1\ny=2\n[b]\n[C]\nz=3\n");
  TStringList list;
  ini.ReadSections(list);
  EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"A", "b", "C"}));
  // The same list is reused, so each read call must replace its contents; otherwise A, b and C
  // would still be in front of the keys.
  ini.ReadSection("a", list);
  EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"x", "y"}));
  ini.ReadSectionValues("A", list);
  EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"x=1", "y=2"}));
  EXPECT_TRUE(ini.SectionExists("c"));
  EXPECT_FALSE(ini.SectionExists("B"));  // a section without keys
  EXPECT_TRUE(ini.ValueExists("A", "Y"));
  EXPECT_FALSE(ini.ValueExists("A", "z"));
  ini.DeleteKey("A", "X");
  ini.EraseSection("c");
  // Erasing a section takes its header along with its keys, while [b], which never had keys, keeps
  // its header.
  EXPECT_EQ(ini.Text(), "[A]\ny=2\n[b]\n");
  EXPECT_FALSE(FileExists(dir.File("mem.ini")));  // nothing written before UpdateFile
  ini.UpdateFile();
  EXPECT_EQ(TTempDir::Read(dir.File("mem.ini")), "[A]\ny=2\n[b]\n");
}

TEST(IniFiles, BadNamesAndUnwritableFilesRaiseAndKeepData) {
  TTempDir dir;
  const std::string name = dir.Write("keep.ini", "[S]\nk=v\n");
  TIniFile ini(name);
  // Each refused name or value would change meaning when read back: "a=b" would become key a, ";k"
  // a comment, and a line break would cut the value in two.
  EXPECT_THROW(ini.WriteString("S", "a=b", "x"), EIniFileException);
  EXPECT_THROW(ini.WriteString("S", "", "x"), EIniFileException);
  EXPECT_THROW(ini.WriteString("S", ";k", "x"), EIniFileException);
  EXPECT_THROW(ini.WriteString("S]", "k", "x"), EIniFileException);
  EXPECT_THROW(ini.WriteString("S", "k", "two\nlines"), EIniFileException);
  EXPECT_EQ(TTempDir::Read(name), "[S]\nk=v\n");

  // The folder "nofolder" is never made, so the save has nowhere to go and the write must raise.
  TIniFile nowhere(dir.File("nofolder/x.ini"));
  EXPECT_THROW(nowhere.WriteString("S", "k", "v"), EIniFileException);
  EXPECT_EQ(nowhere.ReadString("S", "k", ""), "v");  // kept in memory
}

TEST(IniFiles, TIniFileSeesChangesOfOtherWriters) {
  TTempDir dir;
  const std::string name = dir.File("shared.ini");
  TIniFile first(name);
  TIniFile second(name);
  first.WriteString("S", "a", "1");
  EXPECT_EQ(second.ReadString("S", "a", ""), "1");
  // The second object must write b on top of the a it did not write itself; saving only its own
  // keys would lose the first object's change.
  second.WriteString("S", "b", "2");
  EXPECT_EQ(first.ReadString("S", "b", ""), "2");
  EXPECT_EQ(TTempDir::Read(name), "[S]\na=1\nb=2\n");
}

// While another program of the user's keeps the file's folder (an instance
// stopped mid-save), a change is refused within seconds, naming the file;
// it stays on top of what the object holds and is written by the next save
// once the folder is free.
TEST(IniFiles, AChangeRefusedWhileAnotherProgramSavesIsWrittenLater) {
  TTempDir dir;
  const std::string name = dir.Write("shared.ini", "[S]\na=1\n");
  TIniFile ini(name);
  int held[2];
  ASSERT_EQ(::pipe(held), 0);
  const pid_t other = StartChild([&] {
    ::close(held[0]);
    new TFolderLock(name);  // held until the child is killed
    ::close(held[1]);
    for (;;) ::pause();
  });
  ::close(held[1]);
  char c;
  // The read returns 0 only once no process holds the write end. The child closes its copy after
  // taking the lock, and the parent must have closed its own before this line or the read would
  // never end.
  ASSERT_EQ(::read(held[0], &c, 1), 0);  // the lock is held
  ::close(held[0]);
  std::string said;
  try {
    ini.WriteString("S", "b", "2");
  } catch (const EIniFileException& e) {
    said = e.Message();
  }
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // rest of the message, after the folder wording, is left open.
  EXPECT_EQ(said.rfind("Unable to write to " + name + " (Cannot save " + name + ": another program (process " +
                           std::to_string(other) + ") is saving into its folder ",
                       0),
            0u)
      << said;
  // Reading must not reload the file over the refused change: memory already has b while the disk
  // still has only a.
  EXPECT_EQ(ini.ReadString("S", "b", ""), "2");
  EXPECT_EQ(TTempDir::Read(name), "[S]\na=1\n");
  ::kill(other, SIGKILL);
  // The child must be gone before the next save, since its hold on the folder lasts as long as it
  // does.
  WaitChild(other);
  ini.UpdateFile();
  EXPECT_EQ(TTempDir::Read(name), "[S]\na=1\nb=2\n");
}

TEST(IniFiles, DamagedFileLosesOnlyTheLinesWithNulBytes) {
  // Lines end at CR, LF or CR LF, for the damage filter as for the reader.
  const std::string cases[] = {
      std::string("[S]\ra=1\r\0junk\rb=2\r", 18),
      std::string("[S]\r\na=1\r\nx\0y=9\r\nb=2\r\n", 22),
      std::string("[S]\na=1\r\0\0\0@\nb=2", 16),
  };
  // The texts are built with explicit lengths because a plain C string would stop at the first
  // NUL. In the last one a lone CR ends "a=1"; if only LF ended lines, that key would be dropped
  // together with the NUL bytes after it.
  for (const std::string& text : cases) {
    TTempDir dir;
    TMemIniFile ini(dir.Write("damaged.ini", text));
    EXPECT_EQ(ini.ReadString("S", "a", "lost"), "1") << text.size();
    EXPECT_EQ(ini.ReadString("S", "b", "lost"), "2") << text.size();
    TStringList keys;
    ini.ReadSection("S", keys);
    // Exactly a and b may remain: the damaged line "x\0y=9" must not turn up as a third key, whole
    // or in part.
    EXPECT_EQ(keys.Count(), 2) << text.size();
  }
}
