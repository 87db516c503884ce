// The picture export formats: their order and filter entries in the save
// dialog, the metafile's two entries, the sizes and colour depths written,
// and the routines' errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/texts.h"
#include "chart/editor/editortest.h"
#include "chart/editor/export_print/bitmap_format.h"
#include "chart/editor/export_print/export_formats.h"
#include "chart/editor/export_print/metafile_format.h"
#include "platform/rtl/mailto.h"
#include "platform/rtl/stringlist.h"
#include "support/tempdir.h"

namespace {

// Each test gets a fresh chart of 240 by 160 with one three-point line, which serves as the Panel
// of the formats under test. The formats come either from FillPictureFormats, which puts them into
// a string list the test must free, or from a local object whose Panel is set by hand. What
// SavePictureFile writes goes to a temporary directory and is read back, so the sizes, depths and
// signatures are checked in the file's bytes and not in the format's own properties.
class ExportFormats : public ::testing::Test {
protected:
  void SetUp() override {
    editortest::EnsureEditor();
    chart = std::make_unique<TChart>(nullptr);
    chart->SetBounds(0, 0, 240, 160);
    editortest::AddLine(*chart, "Line", {1, 3, 2});
  }
  std::unique_ptr<TChart> chart;
};

// Reads four bytes as a little-endian number, starting from the highest: D7 CD C6 9A gives
// 0x9AC6CDD7. The string must hold at least at + 4 bytes.
uint32_t ExportformatsU32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // Without the cast a byte above 0x7F would be sign-extended where char is signed, and its ones
  // would overwrite the higher bytes already gathered.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

// The save dialog offers every registered format in registration order (the
// order the start-up table states), each with its own entries; each
// format's first entry is one past the entries of the formats before it.
TEST_F(ExportFormats, EveryRegisteredFormatInOrderInTheSaveDialog) {
  struct TTexts {
    TClass Format;
    const char* Filter;
    const char* Description;
  };
  // Rows are looked up by class, so their order here does not matter. A newly registered format
  // needs a row of its own, or the test stops at the "has no texts here" check.
  const TTexts texts[] = {
      {&TEMFExportFormat::StaticClass(), "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf", "as Metafile"},
      {&TBMPExportFormat::StaticClass(), "Bitmaps (*.bmp)|*.bmp", "as Bitmap"},
  };
  TSaveDialog dialog(nullptr);
  TStringList list;
  FillPictureFormats(&dialog, chart.get(), &list);
  const std::vector<TClass>& formats = ExportFormatClasses();
  // This has to stop the test on a mismatch, as the loop below uses the list's index on the
  // registered classes too.
  ASSERT_EQ(list.Count(), static_cast<int>(formats.size()));
  std::string filter;
  // Filter entries count from 1. The metafile's two take 1 and 2, so the bitmap's single one is 3.
  int first = 1;
  for (int i = 0; i < list.Count(); ++i) {
    auto* format = dynamic_cast<TGrafExportFormat*>(list.Objects(i));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->ClassType(), formats[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(format->Panel, chart.get());
    const TTexts* own = nullptr;
    for (const TTexts& t : texts)
      if (t.Format == format->ClassType()) own = &t;
    ASSERT_NE(own, nullptr) << format->ClassName() << " has no texts here";
    EXPECT_EQ(list.Strings(i), own->Description);
    // Asked before any OwnsFilterIndex call, because a matching call also changes the metafile's
    // choice and with it the entry reported here.
    EXPECT_EQ(format->FilterIndexOf().Number(), first) << own->Description;
    // A text and its pattern an entry.
    const std::string mine = own->Filter;
    // Entries are text and pattern pairs joined by bars: the metafile's three bars give (3 + 1) /
    // 2 = 2, the bitmap's one bar gives 1.
    const int entries = static_cast<int>((std::count(mine.begin(), mine.end(), '|') + 1) / 2);
    // The entries just outside the range must be refused. For the first format this asks for entry
    // 0, which belongs to no format.
    EXPECT_FALSE(format->OwnsFilterIndex(TFilterEntry::OfNumber(first - 1))) << own->Description;
    for (int entry = first; entry < first + entries; ++entry)
      EXPECT_TRUE(format->OwnsFilterIndex(TFilterEntry::OfNumber(entry))) << own->Description << " entry " << entry;
    EXPECT_FALSE(format->OwnsFilterIndex(TFilterEntry::OfNumber(first + entries))) << own->Description;
    filter += (filter.empty() ? "" : "|") + mine;
    first += entries;
  }
  EXPECT_EQ(dialog.Filter.Text(), filter);
  // The list does not free the formats it was given, so they are deleted here.
  for (int i = 0; i < list.Count(); ++i) delete list.Objects(i);
}

TEST_F(ExportFormats, TheMetafilesSecondEntryIsTheOldFormat) {
  TSaveDialog dialog(nullptr);
  TStringList list;
  FillPictureFormats(&dialog, chart.get(), &list);
  // Both formats are taken over from the list by position, which relies on the metafile being
  // registered first. The bitmap is held only to be freed.
  std::unique_ptr<TEMFExportFormat> emf(static_cast<TEMFExportFormat*>(list.Objects(0)));
  std::unique_ptr<TGrafExportFormat> bmp(static_cast<TGrafExportFormat*>(list.Objects(1)));
  EXPECT_TRUE(emf->Enhanced());  // no options form yet
  EXPECT_EQ(emf->FileExtension(), "emf");
  // The question is also the selection: asking for entry 1 keeps the enhanced format, and asking
  // for entry 2 below clears it, which changes the extension and the reported entry as well.
  EXPECT_TRUE(emf->OwnsFilterIndex(1));
  EXPECT_TRUE(emf->Enhanced());
  EXPECT_TRUE(emf->OwnsFilterIndex(2));  // choosing "Metafiles (*.wmf)"
  EXPECT_FALSE(emf->Enhanced());
  EXPECT_EQ(emf->FileExtension(), "wmf");
  EXPECT_EQ(emf->FilterIndexOf().Number(), 2);

  // A name ending in ".emf" still gets the old format's bytes (placeable).
  TTempDir dir;
  SavePictureFile(emf.get(), dir.File("chart.emf"));
  const std::string wmf = TTempDir::Read(dir.File("chart.emf"));
  ASSERT_GE(wmf.size(), 4u);
  EXPECT_EQ(ExportformatsU32(wmf, 0), 0x9AC6CDD7u);
  // The box on the options form outweighs the earlier choice of entry 2, so the next file is
  // enhanced again.
  emf->Options()->CBEnhanced->SetChecked(true);
  SavePictureFile(emf.get(), dir.File("chart2.emf"));
  EXPECT_EQ(ExportformatsU32(TTempDir::Read(dir.File("chart2.emf")), 0), 1u);  // EMR_HEADER
}

TEST_F(ExportFormats, ASizeOfNothingIsThePanelsSizeAndTheColoursAreChosen) {
  TBMPExportFormat bmp;
  bmp.Panel = chart.get();
  TTempDir dir;
  // Width and Height have not been set yet, so the picture takes the chart's 240 by 160.
  SavePictureFile(&bmp, dir.File("own.bmp"));
  std::string s = TTempDir::Read(dir.File("own.bmp"));
  // In a bitmap file the 14-byte file header comes first, which puts the width at 18, the height
  // at 22 and the bits per pixel at 28.
  EXPECT_EQ(ExportformatsU32(s, 18), 240u);
  EXPECT_EQ(ExportformatsU32(s, 22), 160u);
  EXPECT_EQ(s[28], 24);  // the device's format

  struct TCase {
    int colors;
    bool mono;
    int bits;
  };
  // The last case picks a colour depth and ticks mono as well: mono wins and one bit per pixel is
  // written.
  for (const TCase& c : {TCase{2, false, 4}, TCase{3, false, 8}, TCase{7, false, 32}, TCase{6, true, 1}}) {
    bmp.Options()->CBColors->SetItemIndex(c.colors);
    bmp.Options()->CBMono->SetChecked(c.mono);
    bmp.Width = 50;
    bmp.Height = 30;
    // The same name is used on every pass, so each save must replace the file before it.
    SavePictureFile(&bmp, dir.File("sized.bmp"));
    s = TTempDir::Read(dir.File("sized.bmp"));
    EXPECT_EQ(ExportformatsU32(s, 18), 50u);
    EXPECT_EQ(s[28], c.bits) << c.colors;
  }
}

TEST_F(ExportFormats, TheBitmapOptions) {
  TBMPOptions options(nullptr);
  // The colour depth is chosen in a flat combo box.
  TComponent* colors = options.FindComponent("CBColors");
  ASSERT_NE(colors, nullptr);
  EXPECT_EQ(colors->ClassName(), "TComboFlat");
  EXPECT_EQ(options.CBColors->Items()->Count(), 8);
  EXPECT_EQ(options.CBColors->Text(), "Default");
  // Any choice but the first would do: it lets the check after FormShow see that the selection was
  // reset.
  options.CBColors->SetItemIndex(4);
  options.CBMono->SetChecked(true);
  // The handler is called directly, so the result does not depend on whether SetChecked fires it.
  options.CBMono->OnClick(options.CBMono);
  EXPECT_FALSE(options.CBColors->Enabled());
  options.CBMono->SetChecked(false);
  options.CBMono->OnClick(options.CBMono);
  EXPECT_TRUE(options.CBColors->Enabled());
  options.FormShow(&options);
  EXPECT_EQ(options.CBColors->ItemIndex(), 0);
}

TEST_F(ExportFormats, RoutinesAndTheirErrors) {
  TBMPExportFormat bmp;
  try {
    CopyPictureOf(&bmp);
    FAIL() << "no error without a panel";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Panel property is not set in Export format");
  }
  EXPECT_THROW(SavePictureFile(&bmp, "x.bmp"), Exception);

  // The extension is passed with its dot, and upper case matches as well.
  EXPECT_NE(dynamic_cast<TMetafile*>(GraphicForExtension(".EMF").get()), nullptr);
  EXPECT_NE(dynamic_cast<TBitmap*>(GraphicForExtension(".bmp").get()), nullptr);
  EXPECT_EQ(GraphicForExtension(".wmf"), nullptr);  // the metafile format answers for its current extension
  EXPECT_EQ(GraphicForExtension(".png"), nullptr);

  // The handler stands in for real mail and reports code 3, which must turn up in the exception's
  // text. The earlier handler is kept to be put back at the end.
  TMailHandler previous = SetMailHandler([](const std::string&, const std::string&) { return 3; });
  try {
    (void)MailFile("/nowhere/GrafChart.bmp", "GrafChart", TLoopHold::Nothing());
    FAIL() << "a failed mail raised nothing";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Can not email GrafChart. Mapi Error: 3");
  }
  SetMailHandler(previous);
}

}  // namespace
