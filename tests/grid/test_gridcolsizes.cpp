// Column widths kept in an INI file or the registry between runs, and the
// grid following its form's size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "grid/plusgrid.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysinfo.h"
#include "platform/ui/application/forms.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

namespace {

// The widths are set to 64 explicitly, so a 64 in a later result means that loading left the
// column alone.
std::unique_ptr<TPlusStringGrid> GridWithColumns(int cols) {
  auto g = std::make_unique<TPlusStringGrid>(nullptr);
  g->SetColCount(cols);
  for (int c = 0; c < cols; ++c) g->SetColWidths(c, 64);
  return g;
}

// The key is the path of the INI file or, with clRegistry, the registry path. The section is the
// group inside it that holds the Col entries.
void KeepIn(TPlusStringGrid* g, const std::string& key, const std::string& section,
            TColumnSizeLocation where = clIniFile) {
  g->ColumnSize()->SetKey(key);
  g->ColumnSize()->SetSection(section);
  g->ColumnSize()->SetLocation(where);
}

std::vector<int> Widths(TPlusStringGrid* g) {
  std::vector<int> w;
  for (int c = 0; c < g->ColCount(); ++c) w.push_back(g->ColWidths(c));
  return w;
}

TEST(GridColumnSizes, SavedAsColNAndReadBackOnlyForThoseColumns) {
  TTempDir dir;
  const std::string ini = dir.File("sizes.ini");
  auto a = GridWithColumns(3);
  a->SetColWidths(0, 30);
  a->SetColWidths(1, 120);
  a->SetColWidths(2, 75);
  KeepIn(a.get(), ini, "Phases");
  a->SaveColumnSizes();
  // Reads the file without the grid, so wrong names cannot go unnoticed by being written and read
  // back in the same way.
  TIniFile file(ini);
  TStringList names;
  file.ReadSection("Phases", names);
  EXPECT_EQ(names.Text(), "Col0\nCol1\nCol2\n");
  EXPECT_EQ(file.ReadString("Phases", "Col1", ""), "120");

  // Five columns against three stored ones: the last two find no entry and must stay at 64.
  auto b = GridWithColumns(5);
  KeepIn(b.get(), ini, "Phases");
  b->LoadColumnSizes();
  EXPECT_EQ(Widths(b.get()), (std::vector<int>{30, 120, 75, 64, 64}));
}

TEST(GridColumnSizes, EmptyKeyOrSectionTouchesNothing) {
  TTempDir dir;
  const std::string ini = dir.Write("sizes.ini", "[S]\nCol0=99\n");
  // Each pair leaves out one half of the address. The first spells out its type because a braced
  // list alone would give the loop nothing to deduce it from.
  for (const auto& [key, section] : {std::pair<std::string, std::string>{ini, ""}, {"", "S"}}) {
    auto g = GridWithColumns(2);
    KeepIn(g.get(), key, section);
    // A save that went ahead would replace the 99 with 64, and a load that did would bring the 99
    // into the grid, so either one shows up.
    g->SaveColumnSizes();
    g->LoadColumnSizes();
    EXPECT_EQ(Widths(g.get()), (std::vector<int>{64, 64}));
  }
  EXPECT_EQ(TTempDir::Read(ini), "[S]\nCol0=99\n");
}

TEST(GridColumnSizes, HostileWidthsAreClampedOrIgnored) {
  TTempDir dir;
  const std::string ini = dir.Write("sizes.ini",
                                    "[Grid]\n"
                                    "Col0=-40\n"
                                    "Col1=2000000000\n"
                                    "Col2=12.5\n"
                                    "Col3=wide\n"
                                    "Col4=\n"
                                    "Col5= 90 \n");
  auto g = GridWithColumns(7);
  KeepIn(g.get(), ini, "Grid");
  g->LoadColumnSizes();
  // In column order: -40 is raised to 0, two thousand million is cut to 10000, "12.5", "wide" and
  // the empty value are no whole numbers and change nothing, and the blanks around 90 are ignored.
  // Column 6 has no entry at all.
  EXPECT_EQ(Widths(g.get()), (std::vector<int>{0, 10000, 64, 64, 64, 90, 64}));
}

TEST(GridColumnSizes, RegistryStoreRoundTripAndForeignValueTypes) {
  TTempDir dir;
  const std::string saved = GetEnvironmentVariable("ZELVORA_CONFIG_HOME");
  // Moves the registry store into the temporary directory, so the test neither reads nor changes
  // the settings of the user who runs it.
  setenv("ZELVORA_CONFIG_HOME", dir.Path().c_str(), 1);
  {
    auto a = GridWithColumns(3);
    a->SetColWidths(2, 140);
    KeepIn(a.get(), "Software\\ZelvoraTest\\Grid", "Grid", clRegistry);
    a->SaveColumnSizes();
    {
      // A value of another type under one of the names is no width.
      TRegistryIniFile reg("Software\\ZelvoraTest\\Grid");
      reg.RegIniFile().OpenKey("Grid", true);
      const unsigned char bytes[4] = {1, 2, 3, 4};
      // Puts four raw bytes under the name the grid has just used for its first column. Loading
      // must skip them instead of reading them as a number, and still take Col2.
      reg.RegIniFile().WriteBinaryData("Col0", bytes, sizeof bytes);
      reg.RegIniFile().CloseKey();
    }
    auto b = GridWithColumns(3);
    KeepIn(b.get(), "Software\\ZelvoraTest\\Grid", "Grid", clRegistry);
    b->LoadColumnSizes();
    EXPECT_EQ(Widths(b.get()), (std::vector<int>{64, 64, 140}));
  }
  // An empty string stands for a variable that was not set, so it is removed again and not left
  // behind empty.
  if (saved.empty()) unsetenv("ZELVORA_CONFIG_HOME");
  else setenv("ZELVORA_CONFIG_HOME", saved.c_str(), 1);
}

TEST(GridColumnSizes, KeptWhenTheGridGoesAndReadWhenLoaded) {
  TTempDir dir;
  const std::string ini = dir.File("sizes.ini");
  {
    auto g = GridWithColumns(2);
    KeepIn(g.get(), ini, "S");
    g->SetColWidths(1, 33);
    // No explicit save follows. With this flag the widths are written when the grid is destroyed
    // at the end of the block, so the file can be checked only after it.
    g->ColumnSize()->SetSave(true);
  }
  TIniFile file(ini);
  // The default of -1 keeps a missing entry apart from any stored width.
  EXPECT_EQ(file.ReadInteger("S", "Col1", -1), 33);

  auto g = GridWithColumns(2);
  KeepIn(g.get(), ini, "S");
  g->ColumnSize()->SetSave(true);
  // Called by hand as the end of loading; with the save flag set it reads the stored widths
  // without a call to LoadColumnSizes.
  g->Loaded();
  EXPECT_EQ(g->ColWidths(1), 33);
}

// Stretching is the sizing code's; the grid calls it through its slot.
class TStretchRecorder : public TPlusStringGrid {
public:
  using TPlusStringGrid::TPlusStringGrid;
  // Notes the column and then passes the call on, so the grid behaves as it would without the
  // recorder.
  void StretchColumn(int ACol) override {
    Stretched.push_back(ACol);
    TPlusStringGrid::StretchColumn(ACol);
  }
  std::vector<int> Stretched;
};

TEST(GridColumnSizes, FormResizeSizesTheGridAndStretchesThroughItsSlot) {
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 600, 400);
  // The form owns the grid, so deleting the form at the end frees both and the grid must not be
  // deleted separately.
  auto* g = new TStretchRecorder(form);
  g->SetParent(form);
  g->SetBounds(10, 10, 300, 200);
  g->SetSizeWithForm(true);
  g->ColumnSize()->SetStretchColumn(2);
  const std::vector<int> before = Widths(g);
  form->SetBounds(0, 0, 650, 380);
  // Asserted because back() on an empty vector is undefined.
  ASSERT_FALSE(g->Stretched.empty());
  EXPECT_EQ(g->Stretched.back(), 2);
  EXPECT_EQ(Widths(g), before) << "stretching off: the columns keep their widths";
  // A shrink that would leave no grid is not followed, and the next change is
  // measured from the size last followed.
  form->SetBounds(0, 0, 100, 380);
  // The form went from 650 to 100, which would take 550 from a grid 350 wide. The change is
  // skipped and the width stays as it was.
  EXPECT_EQ(g->Width(), 350);
  form->SetBounds(0, 0, 660, 380);
  // 660 is 10 more than the 650 last followed, so 350 becomes 360. Measured from the skipped 100,
  // the grid would have grown by 560.
  EXPECT_EQ(g->Width(), 360);
  // Switching Stretch on stretches at once.
  g->Stretched.clear();
  g->ColumnSize()->SetStretch(true);
  EXPECT_EQ(g->Stretched, std::vector<int>{2});
  delete form;
  guitest::ProcessEvents();
}

}  // namespace
