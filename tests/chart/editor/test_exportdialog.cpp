// The export dialog: the picture save dialog's filter and preselection, the
// picture size and its aspect ratio, the buttons per page, the data save's
// format taken from the chosen filter, and a mailed export's private file.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "chart/core/editor_controls.h"
#include "chart/core/texts.h"
#include "chart/editor/common/chart_file.h"
#include "chart/editor/editortest.h"
#include "chart/editor/export_print/chart_image.h"
#include "chart/editor/export_print/export_dialog.h"
#include "chart/editor/export_print/export_formats.h"
#include "chart/editor/export_print/metafile_format.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/mailto.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysinfo.h"
#include "platform/ui/controls/buttons.h"
#include "platform/ui/controls/combos.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/lists/lists.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

namespace {

uint32_t U32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

class ExportDialog : public ::testing::Test {
protected:
  void SetUp() override {
    editortest::EnsureEditor();
    chart = std::make_unique<TChart>(nullptr);
    chart->SetBounds(0, 0, 240, 160);
    editortest::AddLine(*chart, "Line", {1, 3, 2});
    form = std::make_unique<TGrafExportForm>(nullptr);
    form->SetTag(reinterpret_cast<intptr_t>(chart.get()));
    form->Show();
  }
  void TearDown() override {
    form->Hide();
    form.reset();
  }
  // Answers the next save dialog with the file and filter entry (0 keeps it).
  void Answer(guitest::TCommonDialogResponder& files, const std::string& file, int filter = 0) {
    files.Do([this, file, filter](TCommonDialog* d) {
      auto* save = static_cast<TSaveDialog*>(d);
      seen = {save->Filter.Text(), save->FilterIndex.Number(), save->DefaultExt()};
      save->FileName = file;
      if (filter) save->FilterIndex = TFilterEntry::OfNumber(filter);
      return true;
    });
  }
  struct {
    std::string Filter;
    int FilterIndex = 0;
    std::string DefaultExt;
  } seen;
  std::unique_ptr<TChart> chart;
  std::unique_ptr<TGrafExportForm> form;
};

// Shown again, the dialog lists the registered formats once more, as the
// save dialog takes them: each keeps its own entries, not one further on.
TEST_F(ExportDialog, ShowingAgainRebuildsThePictureFilter) {
  TSaveDialog fresh(nullptr);
  TStringList formats;
  FillPictureFormats(&fresh, chart.get(), &formats);
  form->Hide();
  form->Show();
  EXPECT_EQ(form->SaveDialogPicture->Filter.Text(), fresh.Filter.Text());
  ASSERT_EQ(form->LBFormat->Items()->Count(), formats.Count());
  EXPECT_EQ(form->UDWidth->Position(), 240);
  EXPECT_EQ(form->UDHeight->Position(), 160);
  for (int i = 0; i < formats.Count(); ++i) {
    EXPECT_EQ(form->LBFormat->Items()->Strings(i), formats.Strings(i));
    form->LBFormat->SetItemIndex(i);
    EXPECT_EQ(form->SelectedFormat()->FilterIndexOf().Number(),
              static_cast<TGrafExportFormat*>(formats.Objects(i))->FilterIndexOf().Number())
        << formats.Strings(i);
    delete formats.Objects(i);
  }
}

TEST_F(ExportDialog, MetafileWithoutEnhancedSavesTheOldFormat) {
  auto* emf = dynamic_cast<TEMFExportFormat*>(form->SelectedFormat());
  ASSERT_NE(emf, nullptr);
  EXPECT_TRUE(form->TabOptions->TabVisible());
  emf->Options()->CBEnhanced->SetChecked(false);
  TTempDir dir;
  guitest::TCommonDialogResponder files;
  Answer(files, dir.File("chart.emf"));
  form->BSave->Click();
  EXPECT_EQ(seen.DefaultExt, "wmf");
  EXPECT_EQ(seen.FilterIndex, 2);
  // Named ".emf", still written by the metafile format, in its old form.
  EXPECT_EQ(U32(TTempDir::Read(dir.File("chart.emf")), 0), 0x9AC6CDD7u);
}

TEST_F(ExportDialog, SizeAndAspectRatio) {
  form->UDWidth->SetPosition(120);
  EXPECT_EQ(form->UDHeight->Position(), 80);
  // The other side at the panel's ratio 3:2, to the nearest integer with
  // halves to the even one.
  const std::pair<int, int> heights[] = {{100, 150}, {103, 154}, {105, 158}, {3, 4}};
  for (auto [height, width] : heights) {
    form->UDHeight->SetPosition(height);
    EXPECT_EQ(form->UDWidth->Position(), width) << height;
  }

  // 0 by 0 is the panel's own size; the file's extension picks the format.
  form->CBAspect->SetChecked(false);
  form->UDWidth->SetPosition(0);
  form->UDHeight->SetPosition(0);
  TTempDir dir;
  guitest::TCommonDialogResponder files;
  Answer(files, dir.File("own.bmp"));
  form->BSave->Click();
  const std::string bmp = TTempDir::Read(dir.File("own.bmp"));
  ASSERT_GE(bmp.size(), 26u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(U32(bmp, 18), 240u);
  EXPECT_EQ(U32(bmp, 22), 160u);
}

TEST_F(ExportDialog, ButtonsFollowPageAndFormat) {
  struct Case {
    TTabSheet* Page;
    int Text, Native;
    bool Copy, Save;
  } cases[] = {
      {form->TabPicture, 0, 0, true, true}, {form->TabData, 0, 0, true, true},   {form->TabData, 3, 0, false, true},
      {form->TabNative, 0, 0, false, true}, {form->TabNative, 0, 1, true, true},
  };
  for (const Case& c : cases) {
    form->PageControl1->SetActivePage(c.Page);
    form->RGText->SetItemIndex(c.Text);
    form->CBNativeFormat->SetItemIndex(c.Native);
    form->EnableButtons();
    EXPECT_EQ(form->BCopy->Enabled(), c.Copy) << c.Page->Caption() << " " << c.Text << " " << c.Native;
    EXPECT_EQ(form->BSave->Enabled(), c.Save) << c.Page->Caption() << " " << c.Text << " " << c.Native;
  }
}

// The format's choice enables the delimiter box and the custom delimiter
// box together, for Text only; a delimiter chosen after leaves the custom
// box on for "Custom" only.
TEST_F(ExportDialog, TheDelimiterBoxesFollowTheFormatAndTheDelimiter) {
  form->PageControl1->SetActivePage(form->TabData);
  // A delimiter chosen as the user chooses it.
  auto choose = [&](int Index) {
    form->CBDelim->SetItemIndex(Index);
    form->CBDelim->OnChange(form->CBDelim);
  };
  struct Case {
    const char* What;
    std::function<void()> Do;
    bool Delimiter, Custom;
  } const cases[] = {
      {"XML", [&] { form->RGText->SetItemIndex(1); }, false, false},
      {"Text", [&] { form->RGText->SetItemIndex(0); }, true, true},
      {"Comma", [&] { choose(2); }, true, false},
      {"Custom", [&] { choose(4); }, true, true},
      {"Tab", [&] { choose(1); }, true, false},
      {"Excel", [&] { form->RGText->SetItemIndex(3); }, false, false},
      {"Text again", [&] { form->RGText->SetItemIndex(0); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    c.Do();
    EXPECT_EQ(form->CBDelim->Enabled(), c.Delimiter);
    EXPECT_EQ(form->ECustom->Enabled(), c.Custom);
  }
}

// Each delimiter of the list writes the character its entry stands for:
// "Colon" the semicolon, the field separator of the spreadsheets that read
// such files, and "Custom" the box's character, or a blank when it is empty.
TEST_F(ExportDialog, EachDelimiterWritesItsCharacter) {
  form->PageControl1->SetActivePage(form->TabData);
  form->RGText->SetItemIndex(0);
  std::vector<std::string> entries;
  for (int i = 0; i < form->CBDelim->Items()->Count(); ++i) entries.push_back(form->CBDelim->Items()->Strings(i));
  EXPECT_EQ(entries, (std::vector<std::string>{"Space", "Tab", "Comma", "Colon", "Custom"}));
  EXPECT_EQ(form->CBDelim->ItemIndex(), 1) << "Tab when the dialog shows";
  const struct {
    const char* Entry;
    const char* Custom;
    char Written;
  } cases[] = {{"Space", "", ' '}, {"Tab", "", '\t'},    {"Comma", "", ','},
               {"Colon", "", ';'}, {"Custom", "|", '|'}, {"Custom", "", ' '}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Entry) + " [" + c.Custom + "]");
    form->CBDelim->SetItemIndex(form->CBDelim->Items()->IndexOf(c.Entry));
    form->ECustom->SetText(c.Custom);
    std::unique_ptr<TGrafExportData> data = form->CreateDataExporter();
    auto* text = dynamic_cast<TSeriesDataText*>(data.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Delimiter, c.Written);
  }
}

TEST_F(ExportDialog, DataSaveTakesOnlyTheFormatFromTheFilter) {
  form->PageControl1->SetActivePage(form->TabData);
  form->CBIndex->SetChecked(true);  // two columns, so a delimiter shows
  TTempDir dir;
  guitest::TCommonDialogResponder files;
  Answer(files, dir.File("comma.csv"), 3);  // "Comma delimited text files"
  Answer(files, dir.File("table.htm"), 7);  // "HTML files"
  form->BSave->Click();
  EXPECT_EQ(seen.FilterIndex, 2);  // Tab, as CBDelim
  EXPECT_EQ(form->RGText->ItemIndex(), 0);
  const std::string text = TTempDir::Read(dir.File("comma.csv"));
  EXPECT_NE(text.find("\t"), std::string::npos) << text;
  EXPECT_EQ(text.find(","), std::string::npos) << text;
  form->BSave->Click();
  EXPECT_EQ(form->RGText->ItemIndex(), 2);
  EXPECT_NE(TTempDir::Read(dir.File("table.htm")).find("<table"), std::string::npos);
}

// The file dialogs of the chart windows take the native extension and their
// filter texts from the library's texts: another extension or translated
// filters reach the export dialog's native and data saves, its mailed
// native file and the save-chart dialog.
TEST_F(ExportDialog, FileDialogsTakeTheExtensionAndFiltersFromTheTexts) {
  NativeExtension = "zch";
  SetLibraryTexts();
  GrafMsgXMLFilesXmlXml = "XML-Dateien (*.xml)|*.xml";
  GrafMsgExGrafChartProFiles = "Diagramme";
  auto dialog = std::make_unique<TGrafExportForm>(nullptr);
  dialog->SetTag(reinterpret_cast<intptr_t>(chart.get()));
  dialog->Show();
  TTempDir dir;
  struct Case {
    const char* Name;
    std::function<std::string()> Run;  // what the dialog shows or writes
    std::string Expected;
  };
  const Case cases[] = {
      {"native save filter",
       [&] {
         dialog->PageControl1->SetActivePage(dialog->TabNative);
         guitest::TCommonDialogResponder files;
         Answer(files, dir.File("chart.grf"));
         dialog->BSave->Click();
         return seen.Filter + " " + seen.DefaultExt;
       },
       "GrafChart files (*.zch)|*.zch zch"},
      // The name typed, completed by the kind's extension.
      {"native save file",
       [&] { return std::string(FileExists(dir.File("chart.grf.zch")) ? "chart.grf.zch" : "none"); }, "chart.grf.zch"},
      {"data save filter",
       [&] {
         dialog->PageControl1->SetActivePage(dialog->TabData);
         guitest::TCommonDialogResponder files;
         Answer(files, dir.File("data.txt"));
         dialog->BSave->Click();
         return seen.Filter.substr(seen.Filter.find("XML"), 25);
       },
       "XML-Dateien (*.xml)|*.xml"},
      {"mailed native file",
       [&] {
         dialog->PageControl1->SetActivePage(dialog->TabNative);
         std::string mailed;
         TMailHandler previous = SetMailHandler([&](const std::string&, const std::string& f) {
           mailed = f;
           return 0;
         });
         dialog->BSend->Click();
         SetMailHandler(previous);
         return ExtractFileExt(mailed);
       },
       ".zch"},
      {"save-chart dialog",
       [&] {
         guitest::TCommonDialogResponder files;
         std::string filter, ext;
         files.Do([&](TCommonDialog* d) {
           auto* save = static_cast<TSaveDialog*>(d);
           filter = save->Filter.Text();
           ext = save->DefaultExt();
           return false;
         });
         std::string chosen;
         SaveChartDialog(chart.get(), chosen);
         return filter.substr(0, filter.find('|', filter.find('|') + 1)) + " " + ext;
       },
       "Diagramme (*.zch)|*.zch zch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Run(), c.Expected);
  }
  dialog->Hide();
  dialog.reset();
  NativeExtension = "grf";
  SetLibraryTexts();
  SetExtraLibraryTexts();
}

// A save that could not keep every label as it is says which and how, once,
// after the file is written: the chart file holds a label's first 255 bytes
// (a character its code page lacks as a reference it reads back), the
// worksheet's code page has no Greek letters. A file that keeps every label
// whole says nothing. Each through the button or dialog a user saves with.
TEST_F(ExportDialog, ASaveSaysWhichLabelsTheFileDidNotKeep) {
  TChartSeries* line = chart->SeriesAt(0);
  line->SetPointLabel(0, "2\u03B8 \u03C3");
  line->SetPointLabel(1, std::string(300, 'q'));
  const std::string cut = "\"" + std::string(40, 'q') + "...\" keeps its first 255 of 300 characters.";
  const std::string greek = "\"2\u03B8 \u03C3\" is written \"2&#952; &#963;\".";
  TTempDir dir;
  const auto save = [&](TTabSheet* page, int format, const std::string& file) {
    return [&, page, format, file] {
      form->PageControl1->SetActivePage(page);
      form->RGText->SetItemIndex(format);
      guitest::TCommonDialogResponder files;
      Answer(files, dir.File(file));
      form->BSave->Click();
      return file;
    };
  };
  const struct {
    const char* Save;
    std::function<std::string()> Run;  // the file written
    std::vector<std::string> Said;     // in the one message
  } cases[] = {
      {"chart file", save(form->TabNative, 0, "chart.grf"), {cut}},
      {"worksheet", save(form->TabData, 3, "data.xls"), {greek, cut}},
      {"delimited text", save(form->TabData, 0, "data.txt"), {}},
      {"HTML", save(form->TabData, 2, "data.htm"), {}},
      {"save-chart dialog",
       [&] {
         guitest::TCommonDialogResponder files;
         Answer(files, dir.File("saved.grf"), 1);
         std::string chosen;
         SaveChartDialog(chart.get(), chosen);
         return std::string("saved.grf");
       },
       {cut}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Save);
    TDialogResponder messages;
    const std::string file = c.Run();
    EXPECT_TRUE(FileExists(dir.File(file)));
    ASSERT_EQ(messages.Count(), c.Said.empty() ? 0u : 1u);
    for (const std::string& said : c.Said) EXPECT_NE(messages.Last().Text.find(said), std::string::npos) << said;
  }
}

// The mail program may read the attachment after xdg-email has returned, so a
// handed-over file stays in the private work folder until the program ends;
// a mail that failed takes its file away at once.
TEST_F(ExportDialog, MailedExportStaysInTheWorkFolderUntilTheProgramEnds) {
  form->PageControl1->SetActivePage(form->TabData);
  form->RGText->SetItemIndex(2);
  std::string mailed, subject, content;
  mode_t folderMode = 0;
  TMailHandler previous = SetMailHandler([&](const std::string& s, const std::string& f) {
    subject = s;
    mailed = f;
    content = TTempDir::Read(f);
    struct stat st {};
    if (stat(ExtractFileDir(f).c_str(), &st) == 0) folderMode = st.st_mode & 0777;
    return 0;
  });
  form->BSend->Click();
  SetMailHandler(previous);
  EXPECT_EQ(subject, "GrafChart");
  EXPECT_EQ(ExtractFileName(mailed), "GrafChart.htm");
  EXPECT_NE(content.find("<table"), std::string::npos);
  EXPECT_EQ(folderMode, 0700u);
  EXPECT_TRUE(InWorkFolder(mailed)) << mailed;
  EXPECT_TRUE(FileExists(mailed));
  EXPECT_EQ(form->MailedFileName(), mailed);
  const std::string kept = mailed;

  previous = SetMailHandler([&](const std::string&, const std::string& f) {
    mailed = f;
    return 3;
  });
  EXPECT_THROW(form->BSend->Click(), Exception);
  SetMailHandler(previous);
  EXPECT_FALSE(FileExists(mailed));
  EXPECT_FALSE(DirectoryExists(ExtractFileDir(mailed)));
  EXPECT_EQ(form->MailedFileName(), "");

  EXPECT_TRUE(FileExists(kept));
  RemoveWorkFolder();  // what the program's end does
  EXPECT_FALSE(FileExists(kept));
}

// The series combo follows the data page's width, 14 pixels short of its
// right edge.
TEST_F(ExportDialog, SeriesComboFollowsTheDataPageWidth) {
  form->PageControl1->SetActivePage(form->TabData);
  for (int width : {362, 600, 250}) {
    form->PageControl1->SetWidth(width);
    const int room = form->TabData->ClientWidth();
    ASSERT_GT(room, 0);
    EXPECT_EQ(form->CBSeries->Left() + form->CBSeries->Width(), room - 14) << width;
  }
}

// The chart freed while the dialog is up is forgotten with its series: no
// button reaches it any more, the picture copy says the panel is not set.
TEST_F(ExportDialog, AChartFreedWhileTheDialogIsUpIsForgotten) {
  form->PageControl1->SetActivePage(form->TabData);
  form->EnableButtons();
  ASSERT_EQ(form->CBSeries->Items()->Count(), 2);
  ASSERT_TRUE(form->BSave->Enabled());
  chart.reset();
  EXPECT_EQ(form->Panel(), nullptr);
  EXPECT_EQ(form->Tag(), 0);
  EXPECT_EQ(form->CBSeries->Items()->Count(), 1);  // "(all)"
  EXPECT_FALSE(form->BCopy->Enabled());
  EXPECT_FALSE(form->BSave->Enabled());
  form->PageControl1->SetActivePage(form->TabPicture);
  ASSERT_NE(form->SelectedFormat(), nullptr);
  EXPECT_EQ(form->SelectedFormat()->Panel, nullptr);
  try {
    form->BCopyClick(form->BCopy);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "Panel property is not set in Export format");
  }
}

}  // namespace
