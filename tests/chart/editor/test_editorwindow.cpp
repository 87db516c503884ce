// The chart editor window: where it opens and what it remembers, help, the
// tabs it hides and the page it starts on, tree mode, and the editor and
// previewer components that open it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "chart/core/golden.h"
#include "chart/core/utilities.h"
#include "chart/editor/common/chart_file.h"
#include "chart/editor/common/chart_grid.h"
#include "chart/editor/edit_chart.h"
#include "chart/editor/editor_components.h"
#include "chart/editor/editortest.h"
#include "chart/editor/export_print/export_dialog.h"
#include "chart/editor/export_print/print_preview_dialog.h"
#include "chart/editor/pages/axis_page.h"
#include "chart/editor/pages/series_list_box.h"
#include "chart/editor/pages/series_page.h"
#include "chart/editor/pages/titles_page.h"
#include "chart/editor/pages/tools_page.h"
#include "chart/series/tools.h"
#include "platform/rtl/registry.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/messages.h"
#include "platform/ui/application/syssettings.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "support/testlocale.h"

namespace {

const char* const kPlaceValues[] = {
    "Left", "Top", "Width", "Height", "TreeWidth", "TreeMode", "RememberPosition", "RememberSize"};

class EditorWindow : public ::testing::Test {
protected:
  void SetUp() override {
    editortest::EnsureEditor();
    ClearPlace();
    chart = std::make_unique<TChart>(nullptr);
    chart->SetName("Edited");
    editortest::AddLine(*chart, "First", {1, 2, 3});
    editortest::AddLine(*chart, "Second", {3, 2, 1});
  }
  void TearDown() override { ClearPlace(); }
  static void ClearPlace() {
    TRegistry reg;
    if (!reg.OpenKey(EditorOptionsKey, true)) return;
    for (const char* v : kPlaceValues) reg.DeleteValue(v);
  }
  static void Store(const char* Name, int Value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(EditorOptionsKey, true));
    reg.WriteInteger(Name, Value);
  }
  static bool Stored(const char* Name) {
    TRegistry reg(KEY_READ);
    return reg.OpenKeyReadOnly(EditorOptionsKey) && reg.ValueExists(Name);
  }
  // Opens the editor through the library's door; the action runs while it is up.
  void Edit(const std::function<void(TChartEditForm*)>& Action, int Page = cetMain) {
    guitest::TModalResponder answer;
    answer.Do([&](TCustomForm* f) {
      Action(static_cast<TChartEditForm*>(f));
      return mrCancel;
    });
    EditChartAtPage(nullptr, chart.get(), Page);
    EXPECT_EQ(answer.Count(), 1);
  }
  std::unique_ptr<TChart> chart;
};

TEST_F(EditorWindow, OpensAtTheDesignedSizeOnTheChartTab) {
  Edit([&](TChartEditForm* f) {
    EXPECT_EQ(f->Width(), 414);
    EXPECT_EQ(f->Height(), 347 + GetSystemMetrics(SM_CYSIZE) - 18);
    EXPECT_EQ(f->Caption(), "Editing Edited");
    EXPECT_EQ(f->EditedChart(), chart.get());
    EXPECT_EQ(f->MainPage->ActivePage(), f->TabChart);
    EXPECT_EQ(f->SubPage->ActivePage(), f->TabSeriesList);
    EXPECT_TRUE(f->MainPage->Enabled());
    EXPECT_TRUE(f->BAddSeries->Enabled());
    EXPECT_FALSE(f->Tree->Visible());
    EXPECT_FALSE(f->BAddGroup->Visible());
  });
}

// On a denser screen the designed size grows with the dots per inch; the
// caption bar's part does not.
TEST_F(EditorWindow, OpensScaledToTheScreensDotsPerInch) {
  struct Case {
    int Ppi, Width, Height;
  };
  for (const Case c : {Case{96, 414, 347}, Case{120, 517, 433}, Case{144, 621, 520}}) {
    ClearPlace();  // the size remembered at the last closing would come back
    SetScreenPixelsPerInch(c.Ppi);
    Edit([&](TChartEditForm* f) {
      EXPECT_EQ(f->Width(), c.Width) << c.Ppi;
      EXPECT_EQ(f->Height(), c.Height + GetSystemMetrics(SM_CYSIZE) - 18) << c.Ppi;
    });
  }
  SetScreenPixelsPerInch(0);
}

// The remembered place comes back through the placement rule every window
// follows: whole on the screen's work area, never smaller than the editor's
// smallest usable size (once a 1 by 1 place reopened at 100 by 100 with its
// buttons cut off, and 10000 by 10000 put its caption and Close off the
// screen).
TEST_F(EditorWindow, ARememberedPlaceComesBackWholeOnTheScreenAndUsable) {
  const TRect area = Screen->WorkAreaRect();
  const struct {
    const char* What;
    int Left, Top, Width, Height;
  } cases[] = {
      {"beyond the right edge, 50 by 60", 999999, 20, 50, 60},
      {"above and left of the screen", -40, -5, 0, 0},
      {"1 by 1", 30, 30, 1, 1},
      {"10000 by 10000", 0, 0, 10000, 10000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ClearPlace();
    Store("Left", c.Left);
    Store("Top", c.Top);
    if (c.Width) Store("Width", c.Width);
    if (c.Height) Store("Height", c.Height);
    Edit([&](TChartEditForm* f) {
      EXPECT_GE(f->MinWidth(), 400) << "its designed size is the smallest usable one";
      EXPECT_GE(f->Width(), f->MinWidth());
      EXPECT_GE(f->Height(), f->MinHeight());
      const TRect frame = f->FrameRect();
      EXPECT_TRUE(frame.Left >= area.Left && frame.Top >= area.Top && frame.Right <= area.Right &&
                  frame.Bottom <= area.Bottom)
          << frame.Left << "," << frame.Top << "-" << frame.Right << "," << frame.Bottom;
      if (c.Top == 20) {
        EXPECT_EQ(f->Top(), 20);
      }
    });
  }
}

TEST_F(EditorWindow, WritesWidthAndHeightOnlyWhenTheyDifferFromTheDesign) {
  Edit([&](TChartEditForm* f) { f->SetHeight(347); });
  EXPECT_TRUE(Stored("Left"));
  EXPECT_TRUE(Stored("Top"));
  EXPECT_FALSE(Stored("Width"));
  EXPECT_FALSE(Stored("Height"));
  EXPECT_FALSE(Stored("TreeWidth"));
  Edit([&](TChartEditForm* f) { f->SetWidth(500); });
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(EditorOptionsKey));
  EXPECT_EQ(reg.ReadInteger("Width"), 500);
}

TEST_F(EditorWindow, HiddenTabsAndTheStartPage) {
  TChartEditor editor(nullptr);
  editor.SetChart(chart.get());
  struct TCase {
    TChartEditorHiddenTabs Hidden;
    TChartEditorTab Start;
    TChartEditorTab Expected;  // a SubPage index, or cetPrintPreview for the Print tab
  };
  const TCase cases[] = {
      {{}, cetGeneral, cetGeneral},
      // A hidden start tab moves on to the next visible one, else back.
      {{cetAxis, cetTitles}, cetAxis, cetLegend},
      {{cetPanel, cetPaging, cetWalls, cet3D}, cetPanel, cetLegend},
      // Every chart tab hidden: the Chart tab goes too, and the start moves
      // to the first visible of Data, Tools, Export, Print.
      {{cetMain, cetGeneral, cetAxis, cetTitles, cetLegend, cetPanel, cetPaging, cetWalls, cet3D, cetSeriesData,
        cetTools, cetExport},
       cetAxis,
       cetPrintPreview},
  };
  for (const TCase& c : cases) {
    editor.HideTabs = c.Hidden;
    editor.DefaultTab = c.Start;
    editor.OnShow = [&](TObject* Sender) {
      auto* f = static_cast<TChartEditForm*>(Sender);
      f->OnShow = [f, c, prev = f->OnShow](TObject* s) {
        prev(s);
        if (c.Expected == cetPrintPreview) {
          EXPECT_FALSE(f->TabChart->TabVisible());
          EXPECT_EQ(f->MainPage->ActivePage(), f->TabPrint);
          ASSERT_NE(f->PreviewPage(), nullptr);
          EXPECT_FALSE(f->PreviewPage()->GBMargins->Visible());
          EXPECT_FALSE(f->PreviewPage()->PanelClose->Visible());
          EXPECT_EQ(f->PreviewPage()->GrafPreviewPanel1->Panel(), f->EditedChart());
        } else {
          EXPECT_EQ(f->SubPage->ActivePage()->PageIndex(), int(c.Expected)) << int(c.Start);
          EXPECT_EQ(f->StartPage, int(c.Expected));
        }
      };
    };
    guitest::TModalResponder answer;
    answer.Answer(mrCancel);
    editor.ShowEditor();
    EXPECT_EQ(answer.Count(), 1);
  }
}

TEST_F(EditorWindow, TheGeneralPageIsMadeOnItsFirstShowing) {
  Edit(
      [&](TChartEditForm* f) {
        TForm* page = f->ChartPage(1);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Parent(), f->TabGeneral);
        EXPECT_EQ(page->ClassName(), "TFormGrafGeneral");
        f->SubPage->SetActivePage(f->TabSeriesList);
        f->SubPageChange(f->SubPage);
        f->SubPage->SetActivePage(f->TabGeneral);
        f->SubPageChange(f->SubPage);
        EXPECT_EQ(f->ChartPage(1), page);  // made once
      },
      cetGeneral);
}

TEST_F(EditorWindow, HelpButtonWithTheOption) {
  TTempDir dir;
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Microsoft\\Windows\\Help", true));
    reg.WriteString("GrafUser7.hlp", dir.Path());
  }
  TChartEditor editor(nullptr);
  editor.SetChart(chart.get());
  for (bool help : {true, false}) {
    editor.Options = help ? DefaultEditorOptions : DefaultEditorOptions - TChartEditorOptions{ceHelp};
    bool shown = false, icon = false;
    editor.OnShow = [&](TObject* f) {
      auto* form = static_cast<TChartEditForm*>(f);
      shown = form->ButtonHelp->Visible();
      icon = form->BorderIcons().Contains(biHelp);
    };
    guitest::TModalResponder answer;
    answer.Answer(mrCancel);
    editor.ShowEditor();
    EXPECT_EQ(shown, help);
    EXPECT_EQ(icon, help);
  }
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (reg.OpenKey("SOFTWARE\\Microsoft\\Windows\\Help", false)) reg.DeleteValue("GrafUser7.hlp");
  }
  // No help installed: the button stays and says so, as the program's
  // windows do; no help icon. F1, wherever the focus is, answers alike.
  editor.Options = DefaultEditorOptions;
  bool shown = false, icon = true;
  TDialogResponder messages;
  editor.OnShow = [&](TObject* f) {
    auto* form = static_cast<TChartEditForm*>(f);
    shown = form->ButtonHelp->Visible();
    icon = form->BorderIcons().Contains(biHelp);
    form->ButtonHelp->Click();
    for (TWinControl* focus : std::initializer_list<TWinControl*>{form->BClose, form->LBSeries}) {
      focus->SetFocus();
      guitest::Key(focus, VK_F1);
    }
  };
  guitest::TModalResponder answer;
  answer.Answer(mrCancel);
  editor.ShowEditor();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(icon);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>(3, "No help is installed for the chart editor."));
}

// The window's controls carry the help file's topics; the help message
// opens the topic of the control under the mouse, or of its nearest parent
// that has one.
TEST_F(EditorWindow, ControlsCarryTheirHelpTopics) {
  TTempDir dir;
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Microsoft\\Windows\\Help", true));
    reg.WriteString("GrafUser7.hlp", dir.Path());
  }
  std::vector<int> asked;
  THelpHook saved = SetHelpHook([&](int context, bool) { asked.push_back(context); });
  Edit([&](TChartEditForm* f) {
    const struct {
      TControl* Control;
      int Topic;
    } topics[] = {{f, 726},
                  {f->SubPage, 726},
                  {f->TabTitle, 527},
                  {f->TabPanel, 371},
                  {f->TabPaging, 364},
                  {f->TabWalls, 347},
                  {f->TabData, 1473},
                  {f->BAddSeries, 33},
                  {f->BDeleteSeries, 405},
                  {f->BRenameSeries, 651},
                  {f->BCloneSeries, 780},
                  {f->BChangeTypeSeries, 32},
                  {f->ChartGridNavigator1, 1924},
                  {f->LBSeries, 0},
                  {f->MainPage, 0}};
    for (const auto& t : topics) EXPECT_EQ(t.Control->HelpContext(), t.Topic) << t.Control->Name();
    auto centre = [](TControl* c) { return c->ClientToScreen(Point(c->Width() / 2, c->Height() / 2)); };
    // Under the mouse: the control's own topic, else its parent's.
    EXPECT_EQ(f->HelpContextAt(centre(f->BDeleteSeries)), 405);
    EXPECT_EQ(f->HelpContextAt(centre(f->LBSeries)), 726);
    f->MainPage->SetActivePage(f->TabData);
    EXPECT_EQ(f->HelpContextAt(centre(f->ChartGrid1)), 1473);
    EXPECT_EQ(f->HelpContextAt(centre(f->ChartGridNavigator1)), 1924);
    // The help icon's message asks for the topic under the mouse.
    ASSERT_TRUE(f->BorderIcons().Contains(biHelp));
    const TPoint at = centre(f->ChartGrid1);
    if (SetCursorPos(at.X, at.Y)) {
      TPoint now;
      if (GetCursorPos(now) && now.X == at.X && now.Y == at.Y) {
        f->Perform(WM_HELP, 0, 0);
        EXPECT_EQ(asked, std::vector<int>{1473});
      }
    }
    // F1 asks for the topic of the control with the focus, else its parent's.
    asked.clear();
    f->MainPage->SetActivePage(f->TabChart);
    for (TWinControl* focus : std::initializer_list<TWinControl*>{f->BDeleteSeries, f->LBSeries}) {
      focus->SetFocus();
      guitest::Key(focus, VK_F1);
    }
    EXPECT_EQ(asked, (std::vector<int>{405, 726}));
  });
  SetHelpHook(std::move(saved));
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  if (reg.OpenKey("SOFTWARE\\Microsoft\\Windows\\Help", false)) reg.DeleteValue("GrafUser7.hlp");
}

// The series groups: "(all)" and one three-state mark per group, each
// following the series; groups added, renamed and deleted through the
// buttons' questions.
TEST_F(EditorWindow, SeriesGroupsFollowTheirSeries) {
  TLineSeries* third = editortest::AddLine(*chart, "Third", {2, 2, 2});
  TChartSeries* first = chart->SeriesAt(0);
  TChartSeries* second = chart->SeriesAt(1);
  TSeriesGroup* pair = chart->SeriesList()->AddGroup("Pair");
  pair->Series()->Add(first);
  pair->Series()->Add(second);
  TSeriesGroup* single = chart->SeriesList()->AddGroup("Single");
  single->Series()->Add(third);
  TChartEditor editor(nullptr);
  editor.SetChart(chart.get());
  editor.Options = DefaultEditorOptions + TChartEditorOptions{ceGroups};
  TDialogResponder answers;
  guitest::TModalResponder answer;
  answer.Do([&](TCustomForm* Form) {
    auto* f = static_cast<TChartEditForm*>(Form);
    TCheckListBox* groups = f->Groups;
    EXPECT_TRUE(f->PanelGroups->Visible());
    if (groups->Items()->Count() != 3) {
      ADD_FAILURE() << groups->Items()->Count() << " group items";
      return mrCancel;
    }
    EXPECT_EQ(groups->Items()->Strings(0), "(all)");
    auto marks = [&] {
      std::vector<TCheckBoxState> m;
      for (int i = 0; i < groups->Items()->Count(); ++i) m.push_back(groups->State(i));
      return m;
    };
    auto toggle = [&](int Item, TCheckBoxState State) {
      groups->SetItemIndex(Item);
      groups->SetState(Item, State);
      f->GroupsClickCheck(groups);
    };
    const struct {
      int Item;
      TCheckBoxState State;
      bool Active[3];
      std::vector<TCheckBoxState> Marks;
    } steps[] = {
        {0, cbUnchecked, {false, false, false}, {cbUnchecked, cbUnchecked, cbUnchecked}},
        {1, cbChecked, {true, true, false}, {cbUnchecked, cbChecked, cbUnchecked}},
        {0, cbChecked, {true, true, true}, {cbChecked, cbChecked, cbChecked}},
        {2, cbUnchecked, {true, true, false}, {cbUnchecked, cbChecked, cbUnchecked}},
    };
    for (const auto& step : steps) {
      toggle(step.Item, step.State);
      const TChartSeries* series[] = {first, second, third};
      for (int k = 0; k < 3; ++k) EXPECT_EQ(series[k]->Active(), step.Active[k]) << step.Item << " series " << k;
      EXPECT_EQ(marks(), step.Marks) << step.Item;
    }
    // One series of a group off: the group's mark is grayed.
    second->SetActive(false);
    f->LBSeriesChangeActive(f->LBSeries, second);
    EXPECT_EQ(groups->State(1), cbGrayed);

    answers.AnswerText("Others");
    f->BAddGroup->Click();
    if (groups->Items()->Count() != 4) {
      ADD_FAILURE() << groups->Items()->Count() << " group items after adding";
      return mrCancel;
    }
    EXPECT_EQ(groups->ItemIndex(), 3);
    EXPECT_EQ(groups->Items()->Strings(3), "Others");
    EXPECT_TRUE(f->BDeleteGroup->Enabled());
    EXPECT_TRUE(f->BRenameGroup->Enabled());
    answers.AnswerText("Rest");
    f->BRenameGroup->Click();
    EXPECT_EQ(groups->Items()->Strings(3), "Rest");
    answers.Answer(mrNo);
    f->BDeleteGroup->Click();
    EXPECT_EQ(groups->Items()->Count(), 4);
    answers.Answer(mrYes);
    f->BDeleteGroup->Click();
    EXPECT_EQ(groups->Items()->Count(), 3);
    EXPECT_EQ(chart->SeriesList()->Groups()->Count(), 2);
    EXPECT_TRUE(answers.Saw("Delete Rest ?"));
    groups->SetItemIndex(0);
    f->GroupsClick(groups);
    EXPECT_FALSE(f->BDeleteGroup->Enabled());
    return mrCancel;
  });
  editor.ShowEditor();
  EXPECT_EQ(answer.Count(), 1);
}

TEST_F(EditorWindow, TheEditorComponentFollowsItsChartAndSeries) {
  TChart other(nullptr);
  TLineSeries* elsewhere = editortest::AddLine(other, "Elsewhere", {1});
  TChartEditor editor(nullptr);
  editor.SetSeries(elsewhere);  // without a chart, none is brought
  EXPECT_EQ(editor.Chart(), nullptr);
  EXPECT_EQ(editor.Series(), elsewhere);
  editor.SetSeries(nullptr);
  editor.SetChart(chart.get());
  editor.SetSeries(elsewhere);  // a series of another chart brings its chart
  EXPECT_EQ(editor.Chart(), &other);
  editor.SetChart(chart.get());  // and another chart drops the series
  EXPECT_EQ(editor.Series(), nullptr);
  editor.SetSeries(chart->SeriesAt(0));
  chart.reset();  // destroying the chart clears both
  EXPECT_EQ(editor.Chart(), nullptr);
  EXPECT_EQ(editor.Series(), nullptr);
  editor.ShowEditor();  // without a chart: nothing, and no window
}

TEST_F(EditorWindow, TheEditorComponentClosesTheWindowAndRestoresRepainting) {
  TChartEditor editor(nullptr);
  editor.SetChart(chart.get());
  editor.AutoRepaint = false;
  editor.SetTitle("Own title");
  bool repaintWhileOpen = true;
  std::string caption;
  int closed = 0;
  editor.OnShow = [&](TObject* f) { caption = static_cast<TChartEditForm*>(f)->Caption(); };
  editor.OnClose = [&](TObject*) { ++closed; };
  guitest::TModalResponder answer;
  answer.Do([&](TCustomForm*) {
    repaintWhileOpen = chart->RepaintOnChange;
    return mrCancel;
  });
  editor.ShowEditor();
  EXPECT_EQ(caption, "Own title");
  EXPECT_FALSE(repaintWhileOpen);
  EXPECT_TRUE(chart->RepaintOnChange);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(chart->MouseCancelled);  // the opening click goes no further
}

TEST_F(EditorWindow, ThePreviewerSwitchesProportionalPrintingOffOnlyWithoutTheOptionAndHasNoNavigator) {
  TChartPreviewer previewer(nullptr);
  previewer.SetChart(chart.get());
  chart->SetPrintProportional(true);
  bool allowMove = false;
  previewer.OnShow = [&](TObject* f) { allowMove = static_cast<TChartPreview*>(f)->GrafPreviewPanel1->AllowMove(); };
  // Unlike the general page's preview entry, the previewer gives no page navigator.
  bool navigator = true;
  guitest::TModalResponder answer;
  answer
      .Do([&](TCustomForm* f) {
        navigator = static_cast<TChartPreview*>(f)->PageNavigator() != nullptr;
        return mrOk;
      })
      .Answer(mrOk);
  previewer.ShowEditor();
  EXPECT_FALSE(navigator);
  EXPECT_TRUE(chart->PrintProportional());
  EXPECT_TRUE(allowMove);
  EXPECT_EQ(previewer.PreviewForm, nullptr);
  previewer.Options = DefaultPreviewOptions - TChartPreviewOptions{cpoProportional, cpoMoveChart};
  previewer.ShowEditor();
  EXPECT_FALSE(chart->PrintProportional());
  EXPECT_FALSE(allowMove);
  chart->SetPrintProportional(true);
  EXPECT_TRUE(chart->PrintProportional());
}

TEST_F(EditorWindow, TreeModeStartsWithTheSeriesNodeCollapsedFromElevenSeries) {
  for (int n : {2, 11}) {
    while (chart->NumberOfSeries() < n) editortest::AddLine(*chart, "More", {1});
    TChartEditor editor(nullptr);
    editor.SetChart(chart.get());
    editor.TreeView = true;
    TTreeNode* series = nullptr;
    bool expanded = false, chartExpanded = false;
    int seriesChildren = 0;
    std::vector<std::string> axisNodes;
    editor.OnShow = [&](TObject* Sender) {
      auto* f = static_cast<TChartEditForm*>(Sender);
      f->OnShow = [f, prev = f->OnShow, &series, &expanded, &chartExpanded, &seriesChildren, &axisNodes](TObject* s) {
        prev(s);
        series = f->SeriesNode;
        ASSERT_NE(series, nullptr);
        expanded = series->Expanded();
        seriesChildren = series->Count();
        TTreeNode* chartNode = series->GetNextSibling();
        ASSERT_NE(chartNode, nullptr);
        EXPECT_EQ(chartNode->Text(), "Chart");
        chartExpanded = chartNode->Expanded();
        EXPECT_TRUE(series->Selected());
        EXPECT_FALSE(f->MainPage->Visible());
        EXPECT_EQ(f->Width(), f->Tree->Width() + f->PageWidth + f->TreeSplitter->Width());
        // In-place edits of node texts are refused.
        bool allow = true;
        f->TreeEditing(f->Tree, series, allow);
        EXPECT_FALSE(allow);
      };
    };
    guitest::TModalResponder answer;
    answer.Answer(mrCancel);
    editor.ShowEditor();
    EXPECT_EQ(expanded, n < 11) << n;
    EXPECT_EQ(seriesChildren, n);
    EXPECT_TRUE(chartExpanded);
  }
}

// The window opens on the series list with the first series selected, and
// the series buttons follow the options and the series' style.
TEST_F(EditorWindow, OpensOnTheSeriesListWithTheFirstSeriesSelected) {
  Edit([&](TChartEditForm* f) {
    EXPECT_EQ(f->SubPage->ActivePage(), f->TabSeriesList);
    ASSERT_EQ(f->LBSeries->Items()->Count(), 2);
    EXPECT_EQ(f->LBSeries->ItemIndex(), 0);
    EXPECT_EQ(f->LBSeries->SelectedSeries(), chart->SeriesAt(0));
    for (TButton* b : {f->BAddSeries, f->BDeleteSeries, f->BRenameSeries, f->BCloneSeries, f->BChangeTypeSeries})
      EXPECT_TRUE(b->Enabled()) << b->Caption();
    EXPECT_FALSE(f->BMoveUP->Enabled());  // the first series
    EXPECT_TRUE(f->BMoveDown->Enabled());
  });
  // Options and styles that forbid them, a table of cases.
  struct TCase {
    TChartEditorOptions Options;
    TChartSeriesStyle Style;
    bool Add, Delete, Title, Clone, Change;
  };
  const TCase cases[] = {
      {{ceDelete, ceChange, ceTitle, ceHelp}, {}, false, true, true, false, true},  // the pattern plot's
      {DefaultEditorOptions, {csfUndeletable}, true, false, true, true, true},
      {DefaultEditorOptions, {csfTemplate}, true, false, true, false, true},
      {DefaultEditorOptions, {csfNoClone, csfFixedType}, true, true, true, false, false},
  };
  for (const TCase& c : cases) {
    chart->SeriesAt(0)->SetStyle(c.Style);
    TChartEditor editor(nullptr);
    editor.SetChart(chart.get());
    editor.Options = c.Options;
    bool add = false, del = false, title = false, clone = false, change = false;
    editor.OnShow = [&](TObject* Sender) {
      auto* f = static_cast<TChartEditForm*>(Sender);
      f->OnShow = [&, f, prev = f->OnShow](TObject* s) {
        prev(s);
        add = f->BAddSeries->Enabled();
        del = f->BDeleteSeries->Enabled();
        title = f->BRenameSeries->Enabled();
        clone = f->BCloneSeries->Enabled();
        change = f->BChangeTypeSeries->Enabled();
      };
    };
    guitest::TModalResponder answer;
    answer.Answer(mrCancel);
    editor.ShowEditor();
    EXPECT_EQ(add, c.Add);
    EXPECT_EQ(del, c.Delete);
    EXPECT_EQ(title, c.Title);
    EXPECT_EQ(clone, c.Clone);
    EXPECT_EQ(change, c.Change);
  }
  chart->SeriesAt(0)->SetStyle({});
}

TEST_F(EditorWindow, AChartWithoutSeriesOffersOnlyAdd) {
  while (chart->NumberOfSeries() > 0) delete chart->SeriesAt(0);
  Edit([&](TChartEditForm* f) {
    EXPECT_TRUE(f->BAddSeries->Enabled());
    for (TButton* b : {f->BDeleteSeries, f->BRenameSeries, f->BCloneSeries, f->BChangeTypeSeries})
      EXPECT_FALSE(b->Enabled()) << b->Caption();
    f->MainPage->SetActivePage(f->TabData);
    f->MainPageChange(f->MainPage);
    EXPECT_FALSE(f->SBGrid3D->Enabled());
  });
}

// Every chart tab, the series page, the data, tools and print tabs render
// without an exception, each page made once and bound to the chart.
TEST_F(EditorWindow, EveryTabRendersItsPage) {
  Edit([&](TChartEditForm* f) {
    TBitmap shown;
    for (int i = 1; i < f->SubPage->PageCount(); ++i) {
      f->SubPage->SetActivePage(f->SubPage->Pages(i));
      f->SubPageChange(f->SubPage);
      ASSERT_NE(f->ChartPage(i), nullptr) << f->SubPage->Pages(i)->Caption();
      EXPECT_EQ(f->ChartPage(i)->Parent(), f->SubPage->Pages(i));
      EXPECT_NO_THROW(guitest::ControlPicture(f, shown)) << f->SubPage->Pages(i)->Caption();
    }
    for (TTabSheet* t : {f->TabSeries, f->TabData, f->TabTools, f->TabExport, f->TabPrint}) {
      bool allow = true;
      f->MainPageChanging(f->MainPage, allow);
      ASSERT_TRUE(allow);
      f->MainPage->SetActivePage(t);
      f->MainPageChange(f->MainPage);
      EXPECT_NO_THROW(guitest::ControlPicture(f, shown)) << t->Caption();
    }
    ASSERT_NE(f->SeriesPage, nullptr);
    EXPECT_EQ(f->SeriesPage->CurrentSeries, chart->SeriesAt(0));
    EXPECT_EQ(f->SeriesPage->SeriesListBox, f->LBSeries);
    EXPECT_EQ(f->LBSeries->OtherItems, f->SeriesPage->CBSeries->Items());
    ASSERT_NE(f->ToolsPage(), nullptr);
    EXPECT_EQ(f->ToolsPage()->Chart(), chart.get());
    ASSERT_NE(f->ExportPage(), nullptr);
    EXPECT_EQ(f->ExportPage()->Panel(), chart.get());
  });
}

// The 3D page follows a series whose type was changed on another tab: back
// on the chart tab, a pie first forbids the orthogonal view at once.
TEST_F(EditorWindow, The3DPageFollowsASeriesTypeChangedMeanwhile) {
  Edit([&](TChartEditForm* f) {
    f->SubPage->SetActivePage(f->Tab3D);
    f->SubPageChange(f->SubPage);
    TForm* page = f->ChartPage(f->Tab3D->PageIndex());
    ASSERT_NE(page, nullptr);
    auto* ortho = editorhost::Find<TCheckBox>(page, "CBOrthogonal");
    EXPECT_TRUE(ortho->Enabled());
    auto show = [&](TTabSheet* tab) {
      bool allow = true;
      f->MainPageChanging(f->MainPage, allow);
      ASSERT_TRUE(allow);
      f->MainPage->SetActivePage(tab);
      f->MainPageChange(f->MainPage);
    };
    show(f->TabSeries);
    TChartSeries* first = chart->SeriesAt(0);
    ChangeSeriesClass(first, GetClass("TPieSeries"));
    show(f->TabChart);
    EXPECT_FALSE(ortho->Enabled());
    show(f->TabSeries);
    ChangeSeriesClass(first, GetClass("TLineSeries"));
    show(f->TabChart);
    EXPECT_TRUE(ortho->Enabled());
  });
}

// The export tab holds the export dialog, made once, without its Close
// button; every showing clears the file size, hides "Native" as the hidden
// tabs say and enables the buttons; an export from the tab writes its file.
TEST_F(EditorWindow, TheExportTabEmbedsTheExportDialog) {
  TChartEditor editor(nullptr);
  editor.SetChart(chart.get());
  TTempDir dir;
  const std::string file = dir.File("edited.grf");
  struct TCase {
    TChartEditorHiddenTabs Hidden;
    bool NativeShown;
  } cases[] = {{{}, true}, {{cetExportNative}, false}};
  for (const TCase& c : cases) {
    editor.HideTabs = c.Hidden;
    editor.DefaultTab = cetExport;
    editor.OnShow = [&](TObject* Sender) {
      auto* f = static_cast<TChartEditForm*>(Sender);
      f->OnShow = [&, f, c, prev = f->OnShow](TObject* s) {
        prev(s);
        EXPECT_TRUE(f->TabExport->TabVisible());
        EXPECT_EQ(f->MainPage->ActivePage(), f->TabExport);
        TGrafExportForm* page = f->ExportPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Parent(), f->TabExport);
        EXPECT_EQ(page->Align(), alClient);
        EXPECT_EQ(page->BorderStyle(), bsNone);
        EXPECT_FALSE(page->BClose->Visible());
        EXPECT_EQ(page->Panel(), chart.get());
        EXPECT_EQ(page->TabNative->TabVisible(), c.NativeShown);
        EXPECT_TRUE(page->BCopy->Enabled());  // the picture page
        EXPECT_TRUE(page->BSave->Enabled());
        TBitmap shown;
        EXPECT_NO_THROW(guitest::ControlPicture(f, shown));

        // Leave and come back: the same dialog, the file size cleared, the
        // buttons for the page it is on.
        page->PageControl1->SetActivePage(page->TabData);
        page->RGText->SetItemIndex(3);
        page->EnableButtons();
        ASSERT_FALSE(page->BCopy->Enabled());  // "Excel"
        page->CBFileSize->SetChecked(true);
        f->MainPage->SetActivePage(f->TabData);
        f->MainPageChange(f->MainPage);
        chart->SetBounds(0, 0, 300, 200);
        f->MainPage->SetActivePage(f->TabExport);
        f->MainPageChange(f->MainPage);
        EXPECT_EQ(f->ExportPage(), page);
        EXPECT_FALSE(page->CBFileSize->Checked());
        EXPECT_EQ(page->LabelSize->Caption(), "?");
        EXPECT_EQ(page->UDWidth->Position(), 300);  // the chart's size now
        EXPECT_EQ(page->PageControl1->ActivePage(), page->TabData);
        EXPECT_EQ(page->RGText->ItemIndex(), 0);  // shown again it starts on Text...
        EXPECT_TRUE(page->BCopy->Enabled());      // ... which the Data page copies
        EXPECT_TRUE(page->BSave->Enabled());
        if (!c.NativeShown) return;
        // ... and the native page saves the chart as a chart file.
        page->PageControl1->SetActivePage(page->TabNative);
        page->EnableButtons();
        guitest::TCommonDialogResponder files;
        files.Do([&](TCommonDialog* d) {
          static_cast<TSaveDialog*>(d)->FileName = file;
          return true;
        });
        page->BSave->Click();
      };
    };
    guitest::TModalResponder answer;
    answer.Answer(mrCancel);
    editor.ShowEditor();
    EXPECT_EQ(answer.Count(), 1);
  }
  // Read back: the two series came through.
  TChart loaded(nullptr);
  TStringStream in(TTempDir::Read(file));
  ReadChartStream(&loaded, in);
  ASSERT_EQ(loaded.NumberOfSeries(), 2);
  EXPECT_EQ(loaded.SeriesAt(1)->PointCount(), 3);
}

// Each showing of the export tab starts on Text, Tab, the first picture
// format and all series, with the chart's series as they are then; what a
// showing does not set (the custom delimiter's text, the include boxes, the
// native format) stays as it was left.
TEST_F(EditorWindow, TheExportTabStartsEachShowingOnTextAndTab) {
  Edit([&](TChartEditForm* f) {
    const auto show = [f](TTabSheet* tab) {
      f->MainPage->SetActivePage(tab);
      f->MainPageChange(f->MainPage);
    };
    show(f->TabExport);
    TGrafExportForm* page = f->ExportPage();
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->LBFormat->Items()->Count(), 1);
    ASSERT_EQ(page->CBSeries->Items()->Count(), 3);
    const auto delimiter = [page] {
      const std::unique_ptr<TGrafExportData> data = page->CreateDataExporter();
      const auto* text = dynamic_cast<TSeriesDataText*>(data.get());
      return text ? text->Delimiter : '?';
    };
    const auto startsAfresh = [&] {
      return page->RGText->ItemIndex() == 0 && page->CBDelim->ItemIndex() == 1 && delimiter() == '\t' &&
             page->LBFormat->ItemIndex() == 0 && page->CBSeries->ItemIndex() == 0;
    };
    EXPECT_TRUE(startsAfresh()) << "the first showing";
    const int lastFormat = page->LBFormat->Items()->Count() - 1;
    const struct {
      const char* Chosen;
      std::function<void()> Choose;
      std::function<bool()> Stays;  // what the showing leaves as it was, if anything
    } cases[] = {
        {"XML", [&] { page->RGText->SetItemIndex(1); }, nullptr},
        {"Excel", [&] { page->RGText->SetItemIndex(3); }, nullptr},
        {"Text, Comma", [&] { page->CBDelim->SetItemIndex(2); }, nullptr},
        {"Custom |",
         [&] {
           page->CBDelim->SetItemIndex(4);
           page->ECustom->SetText("|");
         },
         [&] { return page->ECustom->Text() == "|"; }},
        {"the last picture format", [&] { page->LBFormat->SetItemIndex(lastFormat); }, nullptr},
        {"the second series", [&] { page->CBSeries->SetItemIndex(2); }, nullptr},
        {"no labels, text chart files",
         [&] {
           page->CBLabels->SetChecked(false);
           page->CBNativeFormat->SetItemIndex(1);
         },
         [&] { return !page->CBLabels->Checked() && page->CBNativeFormat->ItemIndex() == 1; }},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Chosen);
      c.Choose();
      // The choice took: away from the start, or onto what stays.
      if (c.Stays) {
        ASSERT_TRUE(c.Stays());
      } else {
        ASSERT_FALSE(startsAfresh());
      }
      show(f->TabChart);
      show(f->TabExport);
      EXPECT_EQ(f->ExportPage(), page);
      EXPECT_TRUE(startsAfresh());
      if (c.Stays) {
        EXPECT_TRUE(c.Stays());
      }
    }
    // A series added while the tab was away is offered when it comes back.
    show(f->TabChart);
    editortest::AddLine(*chart, "Added", {1});
    show(f->TabExport);
    EXPECT_EQ(page->CBSeries->Items()->Count(), 4);
  });
}

// Double-clicking a series opens its page; deleting the only series empties
// the series page.
TEST_F(EditorWindow, DeletingTheOnlySeriesClearsTheSeriesPage) {
  delete chart->SeriesAt(1);
  Edit([&](TChartEditForm* f) {
    f->LBSeriesEditSeries(f->LBSeries, 0);
    EXPECT_EQ(f->MainPage->ActivePage(), f->TabSeries);
    ASSERT_NE(f->SeriesPage, nullptr);
    EXPECT_EQ(f->SeriesPage->CurrentSeries, chart->SeriesAt(0));
    f->MainPage->SetActivePage(f->TabChart);
    f->LBSeries->AskDelete = false;
    f->BDeleteSeries->Click();
    EXPECT_EQ(chart->NumberOfSeries(), 0);
    EXPECT_EQ(f->SeriesPage->CurrentSeries, nullptr);
    EXPECT_EQ(f->SeriesPage->SeriesEditorForm(), nullptr);
    EXPECT_FALSE(f->BDeleteSeries->Enabled());
  });
}

// The data tab's speed buttons switch the grid; the popup offers colour
// items only on a series' cell.
TEST_F(EditorWindow, TheDataTabsSwitches) {
  Edit([&](TChartEditForm* f) {
    f->MainPage->SetActivePage(f->TabData);
    f->MainPageChange(f->MainPage);
    EXPECT_FALSE(f->SBGridX->Down());  // X values 0, 1, 2
    EXPECT_FALSE(f->SBGrid3D->Enabled());
    f->SBGridText->SetDown(true);
    f->SBGridText->Click();
    EXPECT_TRUE(f->ChartGrid1->ShowLabels());
    f->SBGridX->SetDown(true);
    f->SBGridX->Click();
    EXPECT_EQ(f->ChartGrid1->ShowXValues(), cgsYes);
    f->SBGridX->SetDown(false);
    f->SBGridX->Click();
    EXPECT_EQ(f->ChartGrid1->ShowXValues(), cgsNo);
  });
}

// A text typed in the Data tab's grid that its column cannot take (no number
// in a number column, no date or time in a date-time one) is refused naming
// its cell and quoting the text, however the cell is left: by Enter, for
// another tab, for the Close button. The series keeps its value.
TEST_F(EditorWindow, ARefusedCellOfTheDataGridIsSaidHoweverItIsLeft) {
  TChartSeries* first = chart->SeriesAt(0);
  first->XValues()->SetDateTime(true);
  first->XValues()->SetValue(0, 0.25);
  struct TColumn {
    const char* What;
    TChartValueList* List;
    const char* Typed;
    std::string Said;
  };
  const TColumn columns[] = {
      {"a number column", first->YValues(), "abc", "\"abc\" in Y of First, row 0 is not a number."},
      {"a time column", first->XValues(), "1.5",
       "\"1.5\" in X of First, row 0 is not a date or a time, such as 31/12/2026 14:30:00 or 14:30:00."},
  };
  struct TLeave {
    const char* What;
    std::function<void(TChartEditForm*)> Leave;
  };
  const TLeave leaves[] = {
      {"Enter", [](TChartEditForm* f) { guitest::Key(f->ChartGrid1->InplaceEditor(), VK_RETURN, "\r"); }},
      {"another tab",
       [](TChartEditForm* f) {
         const TRect tab = f->MainPage->TabRect(f->TabChart->PageIndex());
         guitest::Click(f->MainPage, (tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2);
       }},
      {"the Close button", [](TChartEditForm* f) { f->BClose->SetFocus(); }},
  };
  Edit([&](TChartEditForm* f) {
    f->MainPage->SetActivePage(f->TabData);
    f->MainPageChange(f->MainPage);
    f->SBGridX->SetDown(true);
    f->SBGridX->Click();
    TChartGrid* grid = f->ChartGrid1;
    for (const TColumn& c : columns)
      for (const TLeave& l : leaves) {
        SCOPED_TRACE(std::string(c.What) + ", left by " + l.What);
        f->MainPage->SetActivePage(f->TabData);
        f->MainPageChange(f->MainPage);
        const double before = c.List->GetValue(0);
        int col = 1;
        while (col < grid->ColCount() && grid->CellText(col, grid->FixedRows() - 1) != c.List->Name()) ++col;
        grid->SetCol(col);
        grid->SetRow(grid->FixedRows());
        grid->SetFocus();
        guitest::Key(grid, VK_F2);
        ASSERT_TRUE(grid->EditorShown());
        grid->InplaceEditor()->SetText(c.Typed);
        TDialogResponder answers;
        l.Leave(f);
        ASSERT_EQ(answers.Count(), 1u);
        EXPECT_EQ(answers.Last().Text, c.Said);
        EXPECT_EQ(c.List->GetValue(0), before);
        EXPECT_FALSE(first->PointIsNull(0));
      }
  });
}

// A cell of the Data tab's grid left without a change, however it is left,
// changes no series: the Text column shows the first series' label, which
// must not become every series' label; nor may a value lose the digits the
// cell does not show, nor a series shorter than the grid gain null points.
TEST_F(EditorWindow, ACellOfTheDataGridLeftAsItWasChangesNoSeries) {
  TChartSeries* first = chart->SeriesAt(0);
  TChartSeries* second = chart->SeriesAt(1);
  // Each case starts from these points.
  auto fill = [&] {
    first->RemoveAllPoints();
    for (double y : {1.23456, 2.0, 3.0}) first->AddSingleValue(y);
    first->SetPointLabel(0, "a0");
    first->SetPointLabel(2, "a2");
    second->RemoveAllPoints();
    for (int i = 0; i < 5; ++i) second->AddSingleValue(i, "b" + std::to_string(i));
  };
  fill();
  // Each series' points as they are: value, null or not, label.
  auto state = [&] {
    std::string out;
    for (TChartSeries* s : {first, second}) {
      out += s->Title() + ":";
      for (int i = 0; i < s->Count(); ++i)
        out += " " + testlocale::CFormat("%.17g", s->YValues()->GetValue(TPointIndex::OfSeries(i))) +
               (s->PointIsNull(TPointIndex::OfSeries(i)) ? " null" : "") + " '" +
               s->PointLabel(TPointIndex::OfSeries(i)) + "'";
      out += "\n";
    }
    return out;
  };
  const std::string before = state();
  struct TCell {
    const char* What;
    bool Label;  // else First's Y
    int Row;
    const char* Shown;
  };
  const TCell cells[] = {
      {"a label the series hold differently", true, 0, "a0"},
      {"a label only the second series has", true, 1, ""},
      {"a label past the first series' points", true, 4, "b4"},
      {"a value with more digits than shown", false, 0, "1.235"},
      {"an empty cell past the series' points", false, 4, ""},
  };
  struct TLeave {
    const char* What;
    std::function<void(TChartEditForm*)> Leave;
  };
  const TLeave leaves[] = {
      {"Enter", [](TChartEditForm* f) { guitest::Key(f->ChartGrid1->InplaceEditor(), VK_RETURN, "\r"); }},
      {"Escape", [](TChartEditForm* f) { guitest::Key(f->ChartGrid1->InplaceEditor(), VK_ESCAPE); }},
      {"Tab to the next cell", [](TChartEditForm* f) { guitest::Key(f->ChartGrid1->InplaceEditor(), VK_TAB, "\t"); }},
      {"another tab",
       [](TChartEditForm* f) {
         const TRect tab = f->MainPage->TabRect(f->TabChart->PageIndex());
         guitest::Click(f->MainPage, (tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2);
       }},
      {"the Close button", [](TChartEditForm* f) { f->BClose->SetFocus(); }},
  };
  Edit([&](TChartEditForm* f) {
    TChartGrid* grid = f->ChartGrid1;
    for (const TCell& c : cells)
      for (const TLeave& l : leaves) {
        SCOPED_TRACE(std::string(c.What) + ", left by " + l.What);
        fill();
        f->MainPage->SetActivePage(f->TabData);
        f->MainPageChange(f->MainPage);
        // The Text column, or the first Y column: First's.
        int col = 1;
        while (col < grid->ColCount() && grid->CellText(col, grid->FixedRows() - 1) != (c.Label ? "Text" : "Y")) ++col;
        const TGridRow row = grid->FixedRows() + c.Row;
        ASSERT_EQ(grid->CellText(col, row), c.Shown);
        grid->SetCol(col);
        grid->SetRow(row);
        grid->SetFocus();
        guitest::Key(grid, VK_F2);
        ASSERT_TRUE(grid->EditorShown());
        EXPECT_EQ(grid->InplaceEditor()->Text(), c.Shown);
        TDialogResponder answers;
        l.Leave(f);
        EXPECT_EQ(answers.Count(), 0u);
        EXPECT_EQ(state(), before);
        if (grid->EditorMode()) grid->StopEditing(true);
      }
  });
  // A label typed there still goes to every series, as the one Text column
  // stands for them all.
  Edit([&](TChartEditForm* f) {
    f->MainPage->SetActivePage(f->TabData);
    f->MainPageChange(f->MainPage);
    TChartGrid* grid = f->ChartGrid1;
    grid->SetCol(1);
    ASSERT_EQ(grid->CellText(1, grid->FixedRows() - 1), "Text");
    grid->SetRow(grid->FixedRows());
    grid->SetFocus();
    guitest::Key(grid, VK_F2);
    grid->InplaceEditor()->SetText("peak");
    guitest::Key(grid->InplaceEditor(), VK_RETURN, "\r");
  });
  EXPECT_EQ(first->PointLabel(0), "peak");
  EXPECT_EQ(second->PointLabel(0), "peak");
}

// The reviewed picture of the window in tab mode on its series list.
TEST_F(EditorWindow, TheWindowInTabMode) {
  chart->SeriesAt(0)->SetSeriesColor(clRed);
  chart->SeriesAt(1)->SetSeriesColor(clBlue);
  Edit([&](TChartEditForm* f) {
    f->SetBounds(0, 0, 414, 347);
    TBitmap shown;
    ASSERT_TRUE(guitest::ControlPicture(f, shown));
    shown.SetPixelFormat(pf24bit);
    ExpectMatchesGoldenIn("tests/chart/editor/golden", shown, "editor_window.png");
  });
}

// Every node of the tree in turn, some twice, then closing: each page the
// tree lent to its host goes back where it was made, none is made twice, and
// closing frees nothing still in use.
TEST_F(EditorWindow, TreeModeLendsEachPageOnceAndTakesItBackOnClosing) {
  auto* cursor = new TCursorTool(chart.get());
  cursor->SetParentChart(chart.get());
  TChartEditor editor(nullptr);
  editor.SetChart(chart.get());
  editor.TreeView = true;
  int visited = 0;
  editor.OnShow = [&](TObject* Sender) {
    auto* f = static_cast<TChartEditForm*>(Sender);
    f->OnShow = [f, prev = f->OnShow, &visited](TObject* s) {
      prev(s);
      auto countOf = [f](TClass c) {
        int n = 0;
        for (int i = 0; i < f->ComponentCount(); ++i) n += f->Components(i)->ClassType() == c;
        return n;
      };
      TTreeNodes* items = f->Tree->Items();
      std::vector<TTreeNode*> nodes;
      for (int i = 0; i < items->Count(); ++i) nodes.push_back(items->Item(i));
      for (int round = 0; round < 2; ++round)
        for (TTreeNode* n : nodes) {
          n->SetSelected(true);
          ++visited;
          SCOPED_TRACE(n->Text());
          auto* axis = dynamic_cast<TFormGrafAxis*>(f->ChartPage(2));
          if (axis && n->Text() == "Chart") {
            EXPECT_EQ(axis->AxisPages()->Parent(), axis);
          }
          EXPECT_LE(countOf(&TFormGrafTitle::StaticClass()), 1);
          EXPECT_LE(countOf(&TFormGrafAxis::StaticClass()), 1);
        }
      ASSERT_NE(f->ChartPage(2), nullptr);
      ASSERT_NE(f->ChartPage(3), nullptr);
      // Ends on an axis node, so the axis page sits in the tree's host.
      for (TTreeNode* n : nodes)
        if (n->Text() == "Left Axis") n->SetSelected(true);
      EXPECT_EQ(static_cast<TFormGrafAxis*>(f->ChartPage(2))->AxisPages()->Parent(), f->TreeHost);
    };
  };
  guitest::TModalResponder answer;
  answer.Answer(mrCancel);
  editor.ShowEditor();
  EXPECT_GT(visited, 20);
}

// The Tools page at the editor's own size: the list, its three-pixel bar,
// and the chosen tool's settings in the room left of the window's edge.
TEST_F(EditorWindow, TheToolsSettingsShowAtTheEditorsOwnSize) {
  chart->Tools()->AddTool(new TDragPointTool(chart.get()));
  Edit(
      [&](TChartEditForm* f) {
        TFormGrafTools* page = f->ToolsPage();
        ASSERT_NE(page, nullptr);
        TCustomForm* settings = page->ToolEditor();
        ASSERT_NE(settings, nullptr);
        ASSERT_GT(settings->ControlCount(), 0);
        EXPECT_EQ(page->PanelToolEditor->Left(), page->LBTools->Width() + 3);
        EXPECT_GT(page->PanelToolEditor->Width(), 200);
        const int right = f->ClientToScreen({f->ClientWidth(), 0}).X;
        for (int i = 0; i < settings->ControlCount(); ++i) {
          TControl* c = settings->Controls(i);
          const TPoint at = c->ClientToScreen({0, 0});
          EXPECT_GT(at.X, page->LBTools->ClientToScreen({page->LBTools->Width(), 0}).X) << c->Name();
          EXPECT_LE(at.X + c->Width(), right) << c->Name();
        }
      },
      cetTools);
}

}  // namespace
