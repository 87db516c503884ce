// The printer: the forced "no printer" state and printing to a PDF file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "gfx_test_util.h"
#include "platform/gfx/printer.h"
#include "platform/rtl/fileutils.h"
#include "support/homefolder.h"
#include "support/tempdir.h"

namespace {
struct TNoPrinterGuard {
  ~TNoPrinterGuard() { TPrinter::SetForceNoPrinter(false); }
};
std::string PrinterReadFile(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(GfxPrinter, ForcedNoPrinterRaisesForEverythingThatNeedsOne) {
  TNoPrinterGuard guard;
  TPrinter::SetForceNoPrinter(true);
  TPrinter p;
  EXPECT_TRUE(p.Printers().empty());
  EXPECT_EQ(p.PrinterIndex(), -1);
  EXPECT_THROW(p.PageWidth(), EPrinter);
  EXPECT_THROW(p.BeginDoc(), EPrinter);
  EXPECT_FALSE(p.Printing());
}

TEST(GfxPrinter, PrintsPagesToAPdfFile) {
  TPrinter p;
  std::string file = TestTempDir() + "/printed.pdf";
  p.SetOutputFileName(file);
  p.SetTitle("Chart");
  EXPECT_TRUE(p.PrintsToPdf());
  EXPECT_EQ(p.XDPI(), 600);
  int w = p.PageWidth(), h = p.PageHeight();
  EXPECT_NEAR(w, 4961, 5);  // A4 at 600 pixels per inch
  EXPECT_NEAR(h, 7016, 5);
  p.SetOrientation(poLandscape);
  EXPECT_EQ(p.PageWidth(), h);
  p.SetOrientation(poPortrait);
  p.BeginDoc();
  EXPECT_TRUE(p.Printing());
  EXPECT_THROW(p.BeginDoc(), EPrinter);
  EXPECT_EQ(p.Canvas()->DeviceWidth(), w);
  EXPECT_EQ(p.Canvas()->Font()->PixelsPerInch(), 600);
  p.Canvas()->Rectangle(100, 100, 2000, 1000);
  p.Canvas()->TextOut(200, 200, "Page one");
  p.NewPage();
  EXPECT_EQ(p.PageNumber(), 2);
  p.Canvas()->Ellipse(100, 100, 2000, 1000);
  p.EndDoc();
  EXPECT_FALSE(p.Printing());
  EXPECT_THROW(p.EndDoc(), EPrinter);
  std::string pdf = PrinterReadFile(file);
  ASSERT_GT(pdf.size(), 100u);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  size_t pages = 0;
  for (size_t at = pdf.find("/Type /Page\n"); at != std::string::npos; at = pdf.find("/Type /Page\n", at + 1)) ++pages;
  for (size_t at = pdf.find("/Type /Page "); at != std::string::npos; at = pdf.find("/Type /Page ", at + 1)) ++pages;
  EXPECT_EQ(pages, 2u);
}

TEST(GfxPrinter, AbortDropsTheDocument) {
  TPrinter p;
  std::string file = TestTempDir() + "/aborted.pdf";
  p.SetOutputFileName(file);
  p.BeginDoc();
  p.Canvas()->Rectangle(0, 0, 100, 100);
  p.Abort();
  EXPECT_TRUE(p.Aborted());
  EXPECT_FALSE(p.Printing());
  EXPECT_FALSE(std::ifstream(file).good());
}

namespace {
// One page with a text on it; the file it went to.
std::string PrintOnePage(TPrinter& P, const std::string& Text) {
  P.BeginDoc();
  P.Canvas()->TextOut(100, 100, Text);
  P.EndDoc();
  return P.PrintedFile();
}
}  // namespace

// A PDF the user did not name is named after its document: the window's
// caption, or, where the caption names a file, that file's base name; never a
// folder path turned into one long name.
TEST(GfxPrinter, APdfIsNamedAfterItsDocumentOrTheFileItsCaptionNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"Plot RDF", "Plot RDF"},
      {"Full Width Half Maximum", "Full Width Half Maximum"},
      {"/home/user/runs/xray-cw.inp", "xray-cw"},
      {"Zelvora: /home/user/runs/xray-cw.inp", "xray-cw"},
      {"View Output: /home/user/my.runs/tof.out", "tof"},
      {"C:\\data\\run.dat", "run"},
      {"/home/user/noextension", "noextension"},
      {"/home/user/.hidden", ".hidden"},
      {"Refine: a:b", "Refine_ a_b"},
      {"", "Zelvora"},
      {"/home/user/", "Zelvora"},
  };
  for (const auto& [title, stem] : cases) EXPECT_EQ(PdfFileStem(title), stem) << title;

  TTempDir dir;
  THomeHere home(dir.Path());
  ForceDirectories(dir.File("Documents/"));
  TPrinter p;
  ASSERT_TRUE(p.PrintsToPdf() || !p.OutputFileName().empty()) << "a printer is installed";
  p.SetTitle("Plot: " + dir.File("runs/xray-cw.inp"));
  EXPECT_EQ(PrintOnePage(p, "plot"), dir.File("Documents/xray-cw.pdf"));
}

// Without a printer a print goes to a PDF file and never replaces an earlier
// one unasked: without a name, "<Title>.pdf" in the documents folder or the
// first free "<Title> (n).pdf"; a file the user chose for a print is replaced
// by that print only, the next going beside it; a file the program names is
// its own to replace. An aborted print leaves every file as it was.
TEST(GfxPrinter, APrintNeverReplacesAnEarlierFileUnasked) {
  TTempDir dir;
  THomeHere home(dir.Path());
  const std::string docs = dir.File("Documents/");
  ForceDirectories(docs);
  const std::string mine = dir.Write("Documents/Chart1.pdf", "the user's own file");
  TPrinter p;
  ASSERT_TRUE(p.PrintsToPdf() || !p.OutputFileName().empty()) << "a printer is installed";
  p.SetTitle("Chart1");
  // The plot and then another window of the same chart name.
  EXPECT_EQ(PrintOnePage(p, "plot"), docs + "Chart1 (2).pdf");
  const std::string plot = TTempDir::Read(docs + "Chart1 (2).pdf");
  EXPECT_EQ(plot.substr(0, 5), "%PDF-");
  EXPECT_EQ(PrintOnePage(p, "rdf"), docs + "Chart1 (3).pdf");
  EXPECT_EQ(TTempDir::Read(docs + "Chart1 (2).pdf"), plot);
  EXPECT_EQ(TTempDir::Read(mine), "the user's own file");

  // Chosen in the print dialog, which asked before naming an existing file.
  const std::string chosen = dir.Write("chosen.pdf", "old");
  p.ChooseOutputFile(chosen);
  EXPECT_EQ(PrintOnePage(p, "first"), chosen);
  const std::string first = TTempDir::Read(chosen);
  EXPECT_EQ(first.substr(0, 5), "%PDF-");
  EXPECT_EQ(PrintOnePage(p, "second, not asked"), dir.File("chosen (2).pdf"));
  EXPECT_EQ(TTempDir::Read(chosen), first);
  EXPECT_EQ(p.OutputFileName(), chosen);  // offered again by the next dialog

  // Named by the program: its own file, replaced by each document.
  const std::string named = dir.File("named.pdf");
  p.SetOutputFileName(named);
  EXPECT_EQ(PrintOnePage(p, "one"), named);
  EXPECT_EQ(PrintOnePage(p, "two"), named);
  EXPECT_FALSE(FileExists(dir.File("named (2).pdf")));

  // An aborted print: the chosen file keeps what it had, nothing else is made.
  p.ChooseOutputFile(chosen);
  p.BeginDoc();
  p.Canvas()->TextOut(100, 100, "dropped");
  p.Abort();
  EXPECT_EQ(TTempDir::Read(chosen), first);
  EXPECT_EQ(FindFiles(dir.Path(), "*.pdf"), (std::vector<std::string>{"chosen (2).pdf", "chosen.pdf", "named.pdf"}));
  EXPECT_EQ(FindFiles(docs, "*"), (std::vector<std::string>{"Chart1 (2).pdf", "Chart1 (3).pdf", "Chart1.pdf"}));
}
