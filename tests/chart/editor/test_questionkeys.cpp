// Every question the chart editor asks, answered with Escape, Enter, Space and
// Alt+F4 as a person gives them (the box takes the press; the release comes
// once it is gone): the editor ends exactly as after a click on the button
// the key picks, and the window beneath (the editor window, the form the
// pages are on) stays, acting on no key of the answer. The questions are the
// ones the house check (scripts/question-keys.py) finds in the library, each
// named by the function that asks it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/editor/chart_editor.h"
#include "chart/editor/pages/base_source_page.h"
#include "chart/editor/pages/series_list_box.h"
#include "chart/editor/pages/tools_page.h"
#include "chart/editor/series_editors/map_series_editor.h"
#include "chart/series/map_series.h"
#include "chart/series/tools.h"
#include "dialogtest.h"
#include "platform/ui/controls/buttons.h"
#include "support/gui/guitest.h"
#include "support/gui/questionkeys.h"

namespace {

using editortest::AddLine;

// Stages the questions of the table on a fresh host, has guitest answer them, and records the
// windows and the chart as text before and after. A row of Questions gives a Prepare step that
// brings up the window and its selection, and an Ask step that sets off the question. The test
// wraps each row in a function that runs Fresh, Prepare, Snapshot, Ask, Snapshot and Stop in that
// order. All rows work on the members of one fixture object, so a row has to set in its Prepare
// whatever its Ask reads.
class ChartQuestionKeys : public editorhost::TEditorHostTest {
protected:
  struct TQuestion {
    std::string Asker;
    std::string Beneath;
    // Runs before the first snapshot, so what it builds counts as the starting state; Ask runs
    // inside AnswerQuestion and is what puts the question up.
    std::function<void(ChartQuestionKeys&)> Prepare;
    std::function<void(ChartQuestionKeys&)> Ask;
    bool TypedAnswer = false;  // an input box: Space types into it
  };

  // Gives each try the same chart: Series1 titled A and Series2 titled B, two points each, and a
  // group holding the first. Closes is emptied because the fixture outlives the try, and an old
  // answer would show in the next snapshot.
  void Fresh() {
    EditorHostTest::SetUp();
    AddLine(*Chart, "A", {1, 2})->SetName("Series1");
    AddLine(*Chart, "B", {2, 1})->SetName("Series2");
    Chart->SeriesList()->AddGroup("Pair")->Series()->Add(Chart->SeriesAt(0));
    Closes = "";
  }
  void Stop() {
    // The editor window goes before the base teardown, so that it is not left editing a chart
    // whose host is being taken down.
    Editor.reset();
    EditorHostTest::TearDown();
  }
  // The chart editor window over the host, with its groups.
  void OpenEditor() {
    Editor = std::make_unique<TChartEditForm>(nullptr);
    Editor->EditorOptions = DefaultEditorOptions + TChartEditorOptions{ceGroups};
    Editor->SetEditedChart(Chart);
    Front(Editor.get());
  }
  static void Front(TCustomForm* f) {
    f->Show();
    f->BringToFront();
    EXPECT_TRUE(guitest::ActivateWindow(f));
  }
  // Puts the state into one string, so that two endings compare as text. After Fresh the series
  // part reads "series Series1=A (2 points) Series2=B (2 points)".
  std::string Snapshot() const {
    std::string s;
    // Forms with a parent are passed over, so a page embedded in the host is not listed, while a
    // top window that a stray key closed drops out of the text.
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (TCustomForm* f = Screen->Forms(i); f->Visible() && !f->Parent()) s += f->ClassName() + "; ";
    s += "series";
    for (int i = 0; i < Chart->NumberOfSeries(); ++i)
      s += " " + Chart->SeriesAt(i)->Name() + "=" + Chart->SeriesAt(i)->Title() + " (" +
           std::to_string(Chart->SeriesAt(i)->Count()) + " points)";
    s += "; groups";
    for (int i = 0; i < Chart->SeriesList()->Groups()->Count(); ++i)
      s += " " + Chart->SeriesList()->Groups()->GroupAt(i)->Name();
    s += "; tools " + std::to_string(Chart->Tools()->Count()) + Closes;
    // The editor's Close (shown modally, it would close).
    if (Editor) s += "; editor result " + std::to_string(Editor->ModalResult());
    return s;
  }

  std::vector<TQuestion> Questions();

  using EditorHostTest = editorhost::TEditorHostTest;
  // Stays null in the rows that never call OpenEditor, hence the checks before each shared use.
  std::unique_ptr<TChartEditForm> Editor;
  TChartListBox* List = nullptr;
  TBaseSourceEditor* Source = nullptr;
  TFormGrafTools* Tools = nullptr;
  std::string Closes;  // what the source page answered when asked to close
};

std::vector<ChartQuestionKeys::TQuestion> ChartQuestionKeys::Questions() {
  using Q = ChartQuestionKeys;
  auto group = [](Q& t) {
    t.OpenEditor();
    // Rename and delete act on the selected group, so the last one in the list is picked first.
    t.Editor->Groups->SetItemIndex(t.Editor->Groups->Items()->Count() - 1);
  };
  auto list = [](Q& t) {
    t.List = new TChartListBox(t.Host.get());
    t.List->SetParent(t.Sheet);
    t.List->SetBounds(0, 0, 290, 200);
    t.List->SetChart(t.Chart);
    t.List->SetItemIndex(1);
    Front(t.Host.get());
  };
  return {
      {"TChartEditForm::BAddGroupClick", "the editor window", [](Q& t) { t.OpenEditor(); },
       [](Q& t) { t.Editor->BAddGroup->Click(); }, true},
      {"TChartEditForm::BRenameGroupClick", "the editor window", group, [](Q& t) { t.Editor->BRenameGroup->Click(); },
       true},
      {"TChartEditForm::BDeleteGroupClick", "the editor window", group, [](Q& t) { t.Editor->BDeleteGroup->Click(); }},
      {"TChartListBox::DeleteSeries", "the form of the series list", list, [](Q& t) { t.List->DeleteSeries(); }},
      {"TChartListBox::DeleteSeries", "the editor window",
       [](Q& t) {
         t.OpenEditor();
         t.Editor->LBSeries->SetItemIndex(0);
         t.Editor->LBSeries->SetFocus();
       },
       [](Q& t) { guitest::Click(t.Editor->BDeleteSeries, 5, 5); }},
      {"TCustomChartGrid::DeleteRow", "the editor window, on its data",
       [](Q& t) {
         t.OpenEditor();
         t.Editor->MainPage->SetActivePage(t.Editor->TabData);
         // The page's change handler is called directly, so the row does not depend on a switch
         // made in code running it.
         t.Editor->MainPageChange(t.Editor->MainPage);
         // Rows count from 0 with the fixed ones first: with one fixed row this is row 2, the
         // second row of data.
         t.Editor->ChartGrid1->SetRow(t.Editor->ChartGrid1->FixedRows() + 1);
       },
       [](Q& t) { t.Editor->Deleterow1->Click(); }},
      {"TMapSeriesEditor::SBDeleteClick", "the form of the map series",
       [](Q& t) {
         auto* map = new TMapSeries(t.Host.get());
         map->SetParentChart(t.Chart);
         for (const char* name : {"a", "b"}) map->Shapes()->AddPolygon()->SetText(name);
         auto* form = t.Open<TMapSeriesEditor>(map);
         auto* shapes = dynamic_cast<TChartListBox*>(form->FindComponent("ChartListBox1"));
         shapes->SetItemIndex(1);
         // The selection was set in code, so the click handler is called by hand to let the form
         // take up the second shape.
         shapes->OnClick(shapes);
         Front(t.Host.get());
       },
       [](Q& t) {
         // Prepare keeps no pointer to the form, so it is looked up among the host's components.
         for (int i = 0; i < t.Host->ComponentCount(); ++i)
           if (auto* form = dynamic_cast<TMapSeriesEditor*>(t.Host->Components(i)))
             dynamic_cast<TSpeedButton*>(form->FindComponent("SBDelete"))->Click();
       }},
      {"TChartListBox::RenameSeries", "the form of the series list", list, [](Q& t) { t.List->RenameSeries(); }, true},
      {"TFormGrafTools::BDeleteClick", "the form of the tools page",
       [](Q& t) {
         t.AddTool<TCursorTool>();
         t.Tools = new TFormGrafTools(t.Host.get());
         EmbedEditorForm(t.Tools, t.Sheet, t.Chart);
         Front(t.Host.get());
       },
       [](Q& t) { guitest::Click(t.Tools->BDelete, 5, 5); }},
      {"TBaseSourceEditor::FormCloseQuery", "the form of the source page",
       [](Q& t) {
         t.Source = t.Open<TBaseSourceEditor>(t.Chart->SeriesAt(0));
         // The handler stands in for a real apply: it logs that it ran and disables the button
         // again, as there is then nothing left to apply.
         t.Source->ApplyButton()->OnClick = [&t](TObject*) {
           t.Closes += ", applied";
           t.Source->ApplyButton()->SetEnabled(false);
         };
         t.Source->ApplyButton()->SetEnabled(true);
         Front(t.Host.get());
       },
       [](Q& t) {
         // Starts as true, so the page stays only if the handler says so. An answer that applies
         // and then closes adds ", applied, closes" to the snapshot.
         bool canClose = true;
         t.Source->OnCloseQuery(t.Source, canClose);
         t.Closes += canClose ? ", closes" : ", stays";
       }},
  };
}

TEST_F(ChartQuestionKeys, EveryQuestionAnsweredByAKeyEndsAsTheButtonThatKeyPicks) {
  // The framework has already set up a host, but each try makes its own through Fresh. The SetUp
  // at the end gives the framework's own teardown something to take down.
  EditorHostTest::TearDown();
  std::vector<guitest::TKeyQuestion> tries;
  // Each row is captured by copy, since the vector from Questions is gone when the loop ends and
  // the tries run only after that.
  for (const TQuestion& q : Questions())
    tries.push_back(
        {q.Asker + " over " + q.Beneath, q.TypedAnswer, [this, q](guitest::TAnswerKey key, guitest::TAnswerWay way) {
           Fresh();
           q.Prepare(*this);
           guitest::TAnsweredQuestion a;
           a.Note = "before: " + Snapshot();
           a.Answered = guitest::AnswerQuestion([&] { q.Ask(*this); }, key, way);
           a.Left = Snapshot();
           EXPECT_TRUE(Host->Visible());
           if (Editor) {
             EXPECT_TRUE(Editor->Visible());
           }
           Stop();
           return a;
         }});
  guitest::ExpectKeysAnswerAsTheirButtons(tries);
  EditorHostTest::SetUp();
}

}  // namespace
