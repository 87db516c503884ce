// Every message that quotes what a user typed or a file held cuts the quote:
// a pasted page or a long line makes a message of a few lines, not a box
// taller than the screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/editors/constraintswindow.h"
#include "app/editors/generalwindow.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/samplewindow.h"
#include "app/state/programstate.h"
#include "basic/errors.h"
#include "grid/plusgrid.h"
#include "grid/plusgrid_files.h"
#include "model/crystal.h"
#include "model/datafiles.h"
#include "model/fullprofimport.h"
#include "model/plotdata.h"
#include "model/structurefiles.h"
#include "modelpagetest.h"
#include "platform/gfx/colors.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/exchange/workbook.h"
#include "support/tempdir.h"
#include "support/testremoval.h"

namespace {

// Feeds oversized text of 20000 characters or more through windows, file readers and conversion
// functions, and checks that the resulting message holds a cut quote and stays short. A table
// pairs each road with the quote it must show. Each entry's function produces one message: Said
// takes it from a dialog, Raised from an exception, and a few entries return the text directly.
// The loop at the end runs the entries in order and applies the same two checks to each.
class QuotedMessageTest : public modelpagetest::PhaseTablesTest {
protected:
  // The one message a step showed.
  static std::string Said(const std::function<void()>& step) {
    // Local to the call, so only dialogs shown by this step are counted; setup done before Said
    // stays out of the count.
    TDialogResponder dialogs;
    step();
    // EXPECT, since a gtest ASSERT cannot be used in a function that returns a value. With no
    // dialog the empty string goes back, and the caller's search for the quote fails too.
    EXPECT_EQ(dialogs.Count(), 1u);
    return dialogs.Count() > 0 ? dialogs.Texts().back() : std::string();
  }
  // The message of the exception a step raised.
  static std::string Raised(const std::function<void()>& step) {
    // Catches only the program's own Exception; anything else passes through to gtest as a failure
    // of the test.
    try {
      step();
    } catch (const Exception& e) {
      return e.Message();
    }
    ADD_FAILURE() << "nothing raised";
    return {};
  }
  // Shared by all entries of the table, so each writes a file of its own name.
  TTempDir Dir;
};

TEST_F(QuotedMessageTest, AMessageQuotingWhatWasTypedOrReadCutsTheQuote) {
  // A page of text pasted into a box, and a long word in a file.
  std::string pasted;
  // Stops at the first whole line that brings the text to 20000 characters. The newlines matter:
  // the quote must not carry them into the message.
  for (int i = 0; pasted.size() < 20000; ++i) pasted += "line " + std::to_string(i) + " of a pasted page\n";
  const std::string word(20000, 'x');
  const std::string huge = "1" + std::string(20000, '0');  // a number out of every range
  // 40 characters are kept: the 23 of the first line, a ? in place of its newline, and 16 of the
  // second line, then the dots.
  const std::string pastedQuote = "\"line 0 of a pasted page?line 1 of a past...\"";
  const std::string wordQuote = "\"" + std::string(40, 'x') + "...\"";
  // The same cut in single quotes, as the conversion errors and the macro error write it.
  const std::string wordQuote1 = "'" + std::string(40, 'x') + "...'";
  EXPECT_EQ(MessageQuote(pasted), pastedQuote);
  EXPECT_EQ(MessageQuote("short"), "\"short\"") << "a short text is quoted whole";
  EXPECT_EQ("\"" + MessageCut(pasted) + "\"", pastedQuote) << "a name shown as it is is cut alike";

  // Message is a function, so nothing is loaded or shown until the loop reaches the entry; Quote
  // is the part its result must contain.
  struct TCase {
    const char* Where;
    std::function<std::string()> Message;
    std::string Quote;
  };
  // Called first by each entry that needs a model, so edits such as a deleted phase do not reach
  // the next one.
  auto load = [&] { Load("two-phase.inp"); };
  const TCase cases[] = {
      {"phases window: an atom value",
       [&] {
         load();
         TPhaseForm form(nullptr);
         form.Show();
         form.SetGridCell(TAtomColumn::X, 1, pasted);
         return Said([&] { form.SaveChanges(); });
       },
       pastedQuote},
      {"phases window: the name of an atom with a value missing",
       [&] {
         load();
         TPhaseForm form(nullptr);
         form.Show();
         form.SetGridCell(TAtomColumn::Name, 1, pasted);
         // The empty X is what the message complains of; the long name only tells which atom, so
         // it is expected cut, in parentheses and without quote marks.
         form.SetGridCell(TAtomColumn::X, 1, "");
         return Said([&] { form.SaveChanges(); });
       },
       "(" + MessageCut(pasted) + ")"},
      {"phases window: the cell",
       [&] {
         load();
         TPhaseForm form(nullptr);
         form.Show();
         // P 1 is triclinic, so symmetry fixes no cell angle and alpha is a value to be typed. The
         // group goes in before the angle.
         form.SpaceGroupEdit->SetText("P 1");
         form.SpaceGroupEditChange(form.SpaceGroupEdit);
         form.alphaEdit->SetText(pasted);
         return Said([&] { form.SaveChanges(); });
       },
       pastedQuote},
      {"phases window: a spreadsheet cell",
       [&] {
         load();
         TPhaseForm form(nullptr);
         form.Show();
         form.SetGridCell(TAtomColumn::Y, 2, word);
         const std::string sheet = Dir.File("long.xlsx");
         guitest::TCommonDialogResponder files;
         // Two answers with the same path: the first serves the export, the second the reading
         // back.
         for (int i = 0; i < 2; ++i)
           files.Do([&](TCommonDialog* d) {
             static_cast<TOpenDialog*>(d)->FileName = sheet;
             return true;
           });
         // Outside Said: the export only prepares the sheet, and the message wanted is the one
         // from reading it.
         form.SavetoExcelfile1Click(nullptr);
         return Said([&] { form.ReadExcelClick(nullptr); });
       },
       wordQuote},
      {"sample window: a value",
       [&] {
         load();
         TFormSample form(nullptr);
         form.ShowFor(*Model->Histogram(THistogramNo(1)));
         form.UEdit->SetText(pasted);
         return Said([&] { form.SaveSample(); });
       },
       pastedQuote},
      {"sample window: the page of a phase deleted while it was open",
       [&] {
         load();
         // Set before the window opens, while phase 2 still exists to be given a title.
         Model->Phase(TPhaseNo(2))->Title = pasted;
         TFormSample form(nullptr);
         form.ShowFor(*Model->Histogram(THistogramNo(1)));
         // Tab indexes start at 0, so this is the page of phase 2. It must be showing and marked
         // as edited before the phase goes, so that the save meets a page without its phase.
         form.TabControlSamplePhase->SetTabIndex(1);
         form.UpdateSample();
         form.DirtySample(&form);
         Model->DeletePhase(TPhaseNo(2), TTestRemoval::Consent());
         return Said([&] { form.SaveSample(); });
       },
       pastedQuote},
      {"histograms window: a value",
       [&] {
         load();
         THistogramForm form(nullptr);
         form.Show();
         form.ZeroEdit->SetText(pasted);
         return Said([&] { form.SaveHistogram(); });
       },
       pastedQuote},
      {"general window: a value",
       [&] {
         load();
         TGeneralForm form(nullptr);
         form.Show();
         form.RminEdit->SetText(pasted);
         return Said([&] { form.Button1Click(&form); });
       },
       pastedQuote},
      {"constraints window: a ratio",
       [&] {
         load();
         TConstraintForm form(nullptr);
         form.Show();
         form.StringGrid2->SetCells(1, 1, pasted);
         return Said([&] { form.SaveConstraints(); });
       },
       pastedQuote},
      {"data file: a count",
       [&] {
         // The first row is valid, so the count in the second is what fails. The quote keeps 40
         // digits: the 1 and 39 zeros.
         const std::string file = Dir.Write("long.xy", "10.0 120\n10.5 " + huge + "\n");
         TPlotData data;
         return Said([&] { data.ReadDataFile(file, 1, GetFileKind(file)); });
       },
       "\"1" + std::string(39, '0') + "...\""},
      {"imported file: a field",
       [&] {
         std::string text = TTempDir::Read(modelpagetest::SourceDir() + "tests/model/import/free.pcr");
         const std::size_t job = text.find("   1   5   1   3");
         // Three blanks come before the first 1 of the found text, so job + 3 is that digit; it
         // alone gives way to the long word.
         text.replace(job + 3, 1, word);
         const std::string file = Dir.Write("long.pcr", text);
         return Said([&] { ImportFullprof(*Model, file); });
       },
       wordQuote},
      {"CIF file: a cell length",
       [&] {
         // The opening parenthesis counts towards the 40 characters, which leaves room for 39 of
         // the x's.
         const std::string file = Dir.Write("long.cif", "data_long\n_cell_length_a (" + word + ")\n");
         return Said([&] { (void)ReadCifFile(file); });
       },
       "\"(" + std::string(39, 'x') + "...\""},
      {"grid text file: its size line",
       [&] {
         TPlusStringGrid grid(nullptr);
         TStringStream stream(word + "\n");
         return Raised([&] { grid.Files().LoadCellsFromText(&stream); });
       },
       wordQuote},
      {"workbook: a sheet name", [&] { return WorkbookSheetNameProblem(word); }, wordQuote},
      {"text to a number", [&] { return Raised([&] { StrToInt(pasted); }); }, MessageQuote(pasted, '\'')},
      {"text to a colour", [&] { return Raised([&] { StringToColor(word); }); }, wordQuote1},
      {"text to a date", [&] { return Raised([&] { StrToDate(word); }); }, wordQuote1},
      {"macro: an unknown name", [&] { return ErrorText(215, word); }, wordQuote1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Where);
    const std::string message = c.Message();
    // Printing is limited to 300 characters so that an uncut message does not flood the test log.
    EXPECT_NE(message.find(c.Quote), std::string::npos) << message.substr(0, 300);
    // Catches a message that holds the cut quote but also repeats the full text elsewhere: a quote
    // takes 45 characters with its marks and dots, which leaves ample room for the wording.
    EXPECT_LT(message.size(), 600u) << message.substr(0, 300);
  }
}

}  // namespace
