// Every question the program's windows ask, answered with Escape, Enter,
// Space and Alt+F4 as a person gives them (the box takes the press; the
// release goes to the window below once the box is gone): the program ends
// exactly as after a click on the button the key picks. The window below
// (the refinement window during a run, a model window, the main window, the
// macro and text windows) neither closes, nor loses its run, nor acts on the
// key. The questions are the ones the house check (scripts/question-keys.py)
// finds in the code, each named by the function that asks it, so a new
// question cannot be left out. And the window manager's close chord held
// down over the program's windows closes the one it was pressed over, by
// that window's own rule, and nothing more.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include "app/components/filecopier.h"
#include "app/components/linklabel.h"
#include "app/editors/gridcells.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/phasedatabase.h"
#include "app/editors/scatteringwindow.h"
#include "app/main/mainplatform.h"
#include "app/main/updatewindow.h"
#include "app/text/macroplot.h"
#include "app/text/texteditor.h"
#include "chart/editor/chart_editor.h"
#include "modelchanged.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysinfo.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "programtest.h"
#include "refinement/refine.h"
#include "support/gui/guitest.h"
#include "support/gui/questionkeys.h"
#include "support/loopbackservers.h"
#include "support/tempdir.h"
#include "support/testremoval.h"

extern char** environ;

using namespace mainwindowtest;

namespace {

class QuestionKeys : public StartedProgramTest, public ::testing::WithParamInterface<int> {
protected:
  // A question the program asks: the function that asks it, the window
  // below it, how the program comes to ask it and the user's step that asks.
  struct TQuestion {
    std::string Asker;
    std::string Beneath;
    std::function<void(QuestionKeys&)> Prepare;
    std::function<void(QuestionKeys&)> Ask;
    bool TypedAnswer = false;  // an input box: Space types into it
  };

  // The program started on a fresh copy of the example model.
  void Fresh() {
    Dir = std::make_unique<TTempDir>();
    for (const char* name : {"xray-cw.inp", "xray-cw.dat", "two-phase.inp", "two-phase.dat"})
      ASSERT_TRUE(CopyFile(Examples() + name, Dir->File(name), false)) << name;
    Start();
    AssignDatafile = true;  // the runs take the model's own data
    Form->ProcessFile(Dir->File("xray-cw.inp"));
    ModelChangedForTests = false;
    ASSERT_TRUE(Model && Model->Loaded);
  }
  void Stop() {
    if (Scatter) delete Scatter, Scatter = nullptr;
    if (Plot) delete Plot, Plot = nullptr;
    if (Database) delete Database, Database = nullptr;
    if (Update) delete Update, Update = nullptr, UpdateSite = SavedSite;
    Mirror.reset();
    ProgramDir.reset();
    TearDown();
    Closed = false;
    Started = false;
    SetUp();
  }
  // The window comes to the front with the focus, as a person's click gives it.
  static void Front(TCustomForm* f) {
    f->Show();
    f->BringToFront();
    EXPECT_TRUE(guitest::ActivateWindow(f));
  }
  void ClickMenu(const std::vector<std::string>& path) {
    TTBCustomItem* item = MenuItem(Form->TBToolbarMenu, path);
    ASSERT_NE(item, nullptr) << path.back();
    item->Click();
  }
  // 0.7 typed for U in the sample window and not confirmed there.
  void TypeIntoSampleWindow() {
    Form->actSample->Execute();
    FormSample->UEdit->SetText("");
    guitest::TypeText(FormSample->UEdit, "0.7");
    ASSERT_TRUE(FormSample->Dirty());
  }
  // A refinement run of the model, one cycle stepped.
  void StartAndStep() {
    ClickMenu({"&Rietveld", "&Refine"});
    ASSERT_TRUE(RefineForm->Visible());
    guitest::Click(RefineForm->ButtonStart, 5, 5);
    RefineForm->SpinEditStep->SetValue(1);
    guitest::Click(RefineForm->ButtonStep, 5, 5);
    ASSERT_EQ(Refinement->State(), rsCycleDone);
  }
  // A window as the snapshot names it.
  std::string Shown(TCustomForm* f) const {
    std::string w = f->ClassName() + ":" + f->Caption();
    if (const size_t at = w.find(Dir->Path()); at != std::string::npos) w.replace(at, Dir->Path().size(), "<dir>");
    return w + "; ";
  }
  // What the user has: the windows that show, the run, the model and what
  // the windows hold unconfirmed.
  std::string Snapshot() {
    std::vector<std::string> shown;
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (TCustomForm* f = Screen->Forms(i); f->Visible()) shown.push_back(Shown(f));
    std::sort(shown.begin(), shown.end());
    std::string s;
    for (const std::string& w : shown) s += w;
    s += "run " + std::to_string(Refinement ? static_cast<int>(Refinement->State()) : -1);
    s += ModelChanged ? ", model changed" : ", model as saved";
    s += FormSample.Get() && FormSample->Dirty() ? ", sample typed" : "";
    s += PhaseForm.Get() && PhaseForm->Dirty() ? ", phases typed" : "";
    s += HistogramForm.Get() && HistogramForm->Dirty() ? ", histograms typed" : "";
    s += FormMacro.Get() ? ", macro " + std::to_string(FormMacro->MemoSource->Text().size()) + " wrote \"" +
                               FormMacro->MemoWrite->Text() + "\""
                         : "";
    if (Form->ManualEditWindow) s += ", text " + std::to_string(Form->ManualEditWindow->RichEdit1->Text().size());
    s += ", input file " + std::to_string(TTempDir::Read(Dir->File("xray-cw.inp")).size());
    if (Database)
      s += ", database " + std::to_string(Database->Query1.RecordCount()) + " phases, result " +
           std::to_string(Database->ModalResult());
    if (Update)
      s += ", update \"" + Update->lbUpdateStatus->Caption() + "\", data \"" +
           TTempDir::Read(ProgramDir->File("target/data.bin")) + "\"";
    return s;
  }

  std::vector<TQuestion> Questions();

  // The phase database of the model's folder, with the model's first phase.
  void OpenPhaseDatabase() {
    PhaseDatabase = Dir->File("phases.db");
    AtomDatabase = Dir->File("atoms.db");
    Form->actPhases->Execute();
    PhaseForm->AddtoDatabase1Click(PhaseForm.Get());
    Database = new TPhDataForm(nullptr);
    ASSERT_TRUE(Database->OpenData());
    Front(Database);
    Database->DBGrid1->SetFocus();
  }
  // The update window on a loopback mirror that offers one file to download.
  void OpenUpdateWindow() {
    Mirror = std::make_unique<TLoopbackHttpServer>();
    ProgramDir = std::make_unique<TTempDir>(zv_sysinfo::ProgramFolder());
    ForceDirectories(ProgramDir->File("target"));
    Mirror->Put("/u/update.inf", "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl=" +
                                     Mirror->Url("/u/data.bin") + "\ntargetdir=" + ProgramDir->File("target") + "\n");
    Mirror->Put("/u/data.bin", "0123456789");
    SavedSite = std::exchange(UpdateSite, 1);
    Update = new TFormUpdate(nullptr);
    Update->MirrorHost = [this](int i) { return i == 1 ? Mirror->Url("") : UpdateMirrorHost(i); };
    Update->MirrorPath = [](int i) { return i == 1 ? std::string("/u/") : UpdateMirrorPath(i); };
    Front(Update);
    Update->btUpdate->SetFocus();
  }

  std::unique_ptr<TTempDir> Dir;
  TFormScatter* Scatter = nullptr;
  // A pattern plot of the model's first histogram, its background two points.
  TPlotForm* Plot = nullptr;
  TPlotData PlotData;
  TPhDataForm* Database = nullptr;
  TFormUpdate* Update = nullptr;
  std::unique_ptr<TLoopbackHttpServer> Mirror;
  std::unique_ptr<TTempDir> ProgramDir;
  int SavedSite = 0;
};

std::vector<QuestionKeys::TQuestion> QuestionKeys::Questions() {
  using Q = QuestionKeys;
  return {
      {"TFormZelvora::HoldModelWindows", "the refinement window during a run",
       [](Q& t) {
         t.StartAndStep();
         t.TypeIntoSampleWindow();
         Front(RefineForm.Get());
       },
       [](Q&) { guitest::Click(RefineForm->ButtonFinish, 5, 5); }},
      {"TFormZelvora::HoldModelWindows", "the main window",
       [](Q& t) {
         t.TypeIntoSampleWindow();
         Front(t.Form.get());
       },
       [](Q& t) {
         t.ClickMenu({"&File", "Close"});
       }},
      {"TFormZelvora::QuerySaveModel", "the main window",
       [](Q& t) {
         Model->Phase(TPhaseNo(1))->Title = "changed";
         Front(t.Form.get());
       },
       [](Q& t) {
         t.ClickMenu({"&File", "Close"});
       }},
      {"LeaveEditedPage", "the sample window", [](Q& t) { t.TypeIntoSampleWindow(), Front(FormSample.Get()); },
       [](Q&) { guitest::CloseFromTitleBar(FormSample.Get()); }},
      {"LeaveEditedPage", "the phases window",
       [](Q& t) {
         t.Form->actPhases->Execute();
         PhaseForm->PhaseTitleEdit->SetText("");
         guitest::TypeText(PhaseForm->PhaseTitleEdit, "typed title");
         Front(PhaseForm.Get());
       },
       [](Q&) { guitest::CloseFromTitleBar(PhaseForm.Get()); }},
      {"LeaveEditedPage", "the histograms window",
       [](Q& t) {
         t.Form->actHistograms->Execute();
         HistogramForm->PolEdit->SetText("");
         guitest::TypeText(HistogramForm->PolEdit, "0.75");
         Front(HistogramForm.Get());
       },
       [](Q&) { guitest::CloseFromTitleBar(HistogramForm.Get()); }},
      {"TFormMacro::QueryClose", "the macro window",
       [](Q&) {
         Front(FormMacro.Get());
         guitest::TypeText(FormMacro->MemoSource, "a = 1");
       },
       [](Q&) { guitest::CloseFromTitleBar(FormMacro.Get()); }},
      {"MessageDlgFunc", "the macro window",
       [](Q&) {
         Front(FormMacro.Get());
         FormMacro->MemoSource->SetText("WRITE(MESSAGEDLG(\"Go on?\", 3, 3))");
       },
       [](Q&) { FormMacro->actRun->Execute(); }},
      {"MessageDlgFunc", "the macro window, four questions in a row",
       [](Q&) {
         Front(FormMacro.Get());
         FormMacro->MemoSource->SetText(
             "WRITE(MESSAGEDLG(\"Go on?\", 3, 3))\nWRITE(MESSAGEDLG(\"Sure?\", 3, 3))\n"
             "WRITE(INPUTBOX(\"Name?\") + \"|\")\nWRITE(MESSAGEBOX(\"Done.\"))");
       },
       [](Q&) { FormMacro->actRun->Execute(); }, true},
      {"InputBoxFunc", "the macro window",
       [](Q&) {
         Front(FormMacro.Get());
         FormMacro->MemoSource->SetText("WRITE(INPUTBOX(\"Name?\") + \"|\")");
       },
       [](Q&) { FormMacro->actRun->Execute(); }, true},
      {"TEditForm::SaveOpenFiles", "the text window",
       [](Q& t) {
         t.Form->actManualEdit->Execute();
         Front(t.Form->ManualEditWindow);
         guitest::TypeText(t.Form->ManualEditWindow->RichEdit1, "x");
       },
       [](Q& t) { guitest::CloseFromTitleBar(t.Form->ManualEditWindow); }},
      {"TDeleteCommand::Execute", "the histograms window, scattering factors another radiation cannot use",
       [](Q& t) {
         THistogram& h = *Model->Histogram(THistogramNo(1));
         TScatterFactor* fe = h.ScatterFactors.AddNew();
         fe->Symbol = "FE";
         t.Form->actHistograms->Execute();
         HistogramForm->cbType->UserSelected(1);
         Front(HistogramForm.Get());
       },
       [](Q&) { guitest::Click(HistogramForm->ButtonOK, 5, 5); }},
      {"TPhaseForm::AtomGridDragDrop", "the phases window",
       [](Q& t) {
         t.Form->actPhases->Execute();
         Front(PhaseForm.Get());
       },
       [](Q&) {
         TObject* grid = PhaseForm->FindComponent("AtomGrid");
         PhaseForm->SetVaryCell(TAtomColumn::XVary, 1, true);
         PhaseForm->SetVaryCell(TAtomColumn::XVary, 3, true);
         const TRect from = PhaseForm->GridCellRect(TAtomColumn::X, 1), to = PhaseForm->GridCellRect(TAtomColumn::X, 3);
         PhaseForm->AtomGridMouseDown(grid, mbLeft, {}, from.Left + 2, from.Top + 2);
         PhaseForm->AtomGridDragDrop(grid, grid, to.Left + 2, to.Top + 2);
       },
       true},
      {"TPhaseForm::ReadfromInputfile1Click", "the phases window",
       [](Q& t) {
         t.Form->actPhases->Execute();
         Front(PhaseForm.Get());
       },
       [](Q& t) {
         guitest::TCommonDialogScope open([&](TCommonDialog* d) {
           static_cast<TOpenDialog*>(d)->FileName = t.Dir->File("two-phase.inp");
           return true;
         });
         PhaseForm->ReadfromInputfile1Click(PhaseForm.Get());
       },
       true},
      {"TFormScatter::ComboBoxSNameChange", "the scattering factors window",
       [](Q& t) {
         THistogram& h = *Model->Histogram(THistogramNo(1));
         h.ScatterFactors.AddNew()->Symbol = "FE";
         h.ScatterFactors.AddNew()->Symbol = "SR";
         t.Scatter = new TFormScatter(nullptr);
         t.Scatter->SetTag(1);
         t.Scatter->FormShow(t.Scatter);
         Front(t.Scatter);
         t.Scatter->RadioButtonInt->SetChecked(true);
       },
       [](Q& t) {
         t.Scatter->ComboBoxSName->SetItemIndex(1);
         t.Scatter->ComboBoxSNameChange(t.Scatter->ComboBoxSName);
       }},
      {"TFormScatter::ButtonAddClick", "the scattering factors window",
       [](Q& t) {
         t.Scatter = new TFormScatter(nullptr);
         t.Scatter->SetTag(1);
         t.Scatter->FormShow(t.Scatter);
         Front(t.Scatter);
       },
       [](Q& t) { guitest::Click(t.Scatter->ButtonAdd, 5, 5); }, true},
      // The deletes ask through their commands.
      {"TDeleteCommand::Execute", "the scattering factors window",
       [](Q& t) {
         Model->Histogram(THistogramNo(1))->ScatterFactors.AddNew()->Symbol = "FE";
         t.Scatter = new TFormScatter(nullptr);
         t.Scatter->SetTag(1);
         t.Scatter->FormShow(t.Scatter);
         Front(t.Scatter);
       },
       [](Q& t) { guitest::Click(t.Scatter->ButtonDelete, 5, 5); }},
      {"TDeleteCommand::Execute", "the scattering factors window, a table row emptied",
       [](Q& t) {
         TScatterFactor* e = Model->Histogram(THistogramNo(1))->ScatterFactors.AddNew();
         e->Symbol = "FE";
         e->TableKind = 1;
         e->AddPoint(0, 26);
         e->AddPoint(0.5f, 21);
         t.Scatter = new TFormScatter(nullptr);
         t.Scatter->SetTag(1);
         t.Scatter->FormShow(t.Scatter);
         Front(t.Scatter);
         SetGridCell(t.Scatter->StringGridScatter, 0, 2, "");
       },
       [](Q& t) { guitest::Click(t.Scatter->ButtonOK, 5, 5); }},
      {"TDeleteCommand::Execute", "the histograms window, an excluded region emptied",
       [](Q& t) {
         Model->Histogram(THistogramNo(1))->Excluded.AddRegion(THistogramX(10.0f), THistogramX(12.0f));
         t.Form->actHistograms->Execute();
         Front(HistogramForm.Get());
         SetGridCell(HistogramForm->ExcludedGrid, 1, 1, "");
         SetGridCell(HistogramForm->ExcludedGrid, 2, 1, "");
       },
       [](Q&) { guitest::Click(HistogramForm->ButtonOK, 5, 5); }},
      {"TDeleteCommand::Execute", "the phases window",
       [](Q& t) {
         Model->NewPhase();
         t.Form->actPhases->Execute();
         Front(PhaseForm.Get());
         PhaseForm->PopupMenu2Popup(PhaseForm.Get());
       },
       [](Q&) { PhaseForm->Delete1->Click(); }},
      {"TDeleteCommand::Execute", "the histograms window",
       [](Q& t) {
         Model->NewHistogram();
         t.Form->actHistograms->Execute();
         Front(HistogramForm.Get());
         HistogramForm->PopupMenu1Popup(HistogramForm.Get());
       },
       [](Q&) { HistogramForm->DeleteHistogram1->Click(); }},
      {"TDeleteCommand::Execute", "the pattern plot",
       [](Q& t) {
         THistogram& h = *Model->Histogram(THistogramNo(1));
         h.Background.Kind = bkUserPoints;
         h.Background.AddPoint(10, 100);
         h.Background.AddPoint(20, 120);
         t.PlotData.Allocate(2, 0);
         t.PlotData.SetPointCount(2);
         t.PlotData.SetStatus(psEngine);
         t.PlotData.SetHistogram(1);
         t.PlotData.SetHistogramRef(&h);
         t.Plot = new TPlotForm(nullptr);
         t.Plot->PlotData = &t.PlotData;
         Front(t.Plot);
         t.Plot->PopupMenu1Popup(t.Plot);
       },
       [](Q& t) { t.Plot->ClearAllBackground1->Click(); }},
      {"TDeleteCommand::Execute", "the pattern plot, a region clicked in Delete Excluded",
       [](Q& t) {
         THistogram& h = *Model->Histogram(THistogramNo(1));
         h.Excluded.Clear(TTestRemoval::Consent());
         h.Excluded.AddRegion(THistogramX(20.0f), THistogramX(30.0f));
         t.PlotData.Allocate(2, 0);
         t.PlotData.SetPointCount(2);
         t.PlotData.X()[0] = 10;
         t.PlotData.X()[1] = 40;
         t.PlotData.SetStatus(psEngine);
         t.PlotData.SetHistogram(1);
         t.PlotData.SetHistogramRef(&h);
         t.Plot = new TPlotForm(nullptr);
         t.Plot->PlotData = &t.PlotData;
         t.Plot->Plot();
         Front(t.Plot);
         TBitmap image(t.Plot->Chart1->Width(), t.Plot->Chart1->Height());
         t.Plot->Chart1->DrawOnCanvas(image.Canvas(), Rect(0, 0, t.Plot->Chart1->Width(), t.Plot->Chart1->Height()));
         t.Plot->PopupMenu1Popup(t.Plot);
         t.Plot->DeleteExcluded1->Click();
       },
       [](Q& t) {
         // The question comes once the click is over, from the event loop.
         TChart* chart = t.Plot->Chart1;
         guitest::Click(chart, chart->BottomAxis()->ValueToPixel(25.0),
                        (chart->ChartArea.Top + chart->ChartArea.Bottom) / 2);
         guitest::ProcessEvents();
       }},
      {"TDeleteCommand::Execute", "the phase database window", [](Q& t) { t.OpenPhaseDatabase(); },
       [](Q& t) { guitest::Click(t.Database->ButtonDelete, 5, 5); }},
      {"TDeleteCommand::Execute", "the phases window, on an atom row",
       [](Q& t) {
         t.Form->actPhases->Execute();
         Front(PhaseForm.Get());
         PhaseForm->SetGridRow(1);
       },
       [](Q&) { PhaseForm->DeleteAtom1->Click(); }},
      {"TDeleteCommand::Execute", "the phases window, a paste over an atom row",
       [](Q& t) {
         t.Form->actPhases->Execute();
         Front(PhaseForm.Get());
         PhaseForm->SetGridRow(1);
         PhaseForm->Copy1Click(nullptr);
         PhaseForm->SetGridRow(2);
       },
       [](Q&) {
         for (int i = 0; i < PhaseForm->PopupMenu1->Items()->Count(); ++i)
           if (PhaseForm->PopupMenu1->Items()->Items(i)->Caption() == "Paste")
             PhaseForm->PopupMenu1->Items()->Items(i)->Click();
       }},
      {"TDeleteCommand::Execute", "the constraints window",
       [](Q& t) {
         Model->Parameters.AddConstraint(TParameter(SampleParam(THistogramNo(1), TPhaseNo(1), spU), 1),
                                         TParameter(SampleParam(THistogramNo(1), TPhaseNo(1), spV), 1));
         t.Form->actConstraints->Execute();
         Front(ConstraintForm.Get());
         ConstraintForm->StringGrid1->SetSelection(TGridRect{0, 1, 0, 1});
       },
       [](Q&) { ConstraintForm->DeleteConstraint1->Click(); }},
      {"TRefineForm::KeepRefinedValues", "the refinement window during a run",
       [](Q& t) {
         t.StartAndStep();
         Front(RefineForm.Get());
       },
       [](Q&) { guitest::CloseFromTitleBar(RefineForm.Get()); }},
      {"TFileCopy::CopyFile", "the main window", [](Q& t) { Front(t.Form.get()); },
       [](Q& t) {
         TFileCopy copier(t.Form.get());
         copier.SetSourceFile(t.Dir->File("two-phase.inp"));
         copier.SetTargetFile(t.Dir->File("xray-cw.inp"));
         copier.Execute();
       }},
      {"TDBGrid::DeleteRecord", "the phase database window", [](Q& t) { t.OpenPhaseDatabase(); },
       [](Q& t) { guitest::Key(t.Database->DBGrid1, VK_DELETE, "", {ssCtrl}); }},
      {"TNetUpdate::DownloadFileList", "the update window", [](Q& t) { t.OpenUpdateWindow(); },
       [](Q& t) { guitest::Click(t.Update->btUpdate, 5, 5); }},
      {"TLinkLabel::OpenLink", "the about box", [](Q&) { Front(AboutBox.Get()); },
       [](Q&) {
         TLinkLabel link(AboutBox.Get());
         link.SetCaption("mailto:nobody@example.invalid");
         link.SetAlert(true);
         link.OpenLink();
       }},
      {"TOptionsDlg::cbMacroChange", "the preferences window",
       [](Q&) {
         Front(OptionsDlg.Get());
         OptionsDlg->MemoScript->SetText("WRITE(9)");
         OptionsDlg->MemoScript->SetModified(true);
       },
       [](Q&) { OptionsDlg->cbMacro->UserSelected(OptionsDlg->cbMacro->ItemIndex() == 0 ? 1 : 0); }},
      {"TOptionsDlg::OKBtnClick", "the preferences window",
       [](Q&) {
         Front(OptionsDlg.Get());
         OptionsDlg->MemoScript->SetText("WRITE(9)");
         OptionsDlg->MemoScript->SetModified(true);
       },
       [](Q&) { guitest::Click(OptionsDlg->OKBtn, 5, 5); }},
  };
}

// One test a question, so that the parts of the test program share them.
constexpr int kQuestions = 34;

TEST_P(QuestionKeys, EveryQuestionAnsweredByAKeyEndsAsTheButtonThatKeyPicks) {
  const std::vector<TQuestion> questions = Questions();
  ASSERT_EQ(questions.size(), size_t{kQuestions}) << "every question has its test";
  const TQuestion q = questions[GetParam()];
  guitest::ExpectKeysAnswerAsTheirButtons(
      {{q.Asker + " over " + q.Beneath, q.TypedAnswer, [this, q](guitest::TAnswerKey key, guitest::TAnswerWay way) {
          Fresh();
          q.Prepare(*this);
          guitest::TAnsweredQuestion a;
          a.Note = "before: " + Snapshot();
          a.Answered = guitest::AnswerQuestion([&] { q.Ask(*this); }, key, way);
          a.Left = Snapshot();
          Stop();
          return a;
        }}});
  Fresh();
}

INSTANTIATE_TEST_SUITE_P(EveryQuestion, QuestionKeys, ::testing::Range(0, kQuestions));

// The program's windows, each held in front while the window manager's
// close chord is held down over it.
class CloseChord : public QuestionKeys {
protected:
  struct TChordWindow {
    std::string Window;
    // Brings it up (a window shown while the program runs) and in front.
    std::function<void(CloseChord&)> Prepare;
    // Runs it (a window shown modally), or nothing.
    std::function<void(CloseChord&)> Show;
    std::function<TCustomForm*(CloseChord&)> Front;
    // What the chord leaves the user with: the windows of before less this
    // one (a modal window shows only while it runs), and the questions the
    // window asked for its close, each cancelled.
    bool Closes = true;
    std::vector<std::string> Questions;
  };
  std::vector<TChordWindow> Windows();
};

std::vector<CloseChord::TChordWindow> CloseChord::Windows() {
  using C = CloseChord;
  const auto none = [](C&) {};
  // A model window, shown by its command of the main window.
  const auto model = [none](const char* name, TAction* TFormZelvora::*command, auto& form) {
    return TChordWindow{name, [command, &form](C& t) { (t.Form.get()->*command)->Execute(), Front(form.Get()); },
                        none, [&form](C&) -> TCustomForm* { return form.Get(); },
                        true, {}};
  };
  return {
      model("the general window", &TFormZelvora::actGeneral, GeneralForm),
      model("the phases window", &TFormZelvora::actPhases, PhaseForm),
      model("the histograms window", &TFormZelvora::actHistograms, HistogramForm),
      model("the sample window", &TFormZelvora::actSample, FormSample),
      model("the parameters window", &TFormZelvora::actparameters, FormParameters),
      model("the constraints window", &TFormZelvora::actConstraints, ConstraintForm),
      {"the macro window",
       [](C&) { Front(FormMacro.Get()); },
       none,
       [](C&) -> TCustomForm* { return FormMacro.Get(); },
       true,
       {}},
      {"the chart editor over the macro plot",
       [](C&) { Front(FormGraph.Get()); },
       [](C&) { FormGraph->ChartEditor1->ShowEditor(); },
       [](C&) -> TCustomForm* { return dynamic_cast<TChartEditForm*>(Screen->ActiveForm()); },
       false,
       {}},
      {"the update window",
       [](C& t) { Front(t.Form.get()); },
       [](C& t) { t.Form->actUpdate->Execute(); },
       [](C&) -> TCustomForm* { return dynamic_cast<TFormUpdate*>(Screen->ActiveForm()); },
       false,
       {}},
      {"the main window over an unsaved model",
       [](C& t) {
         ModelChangedForTests = true;
         Front(t.Form.get());
       },
       none,
       [](C& t) -> TCustomForm* { return t.Form.get(); },
       false,
       {"Save Input File?"}},
  };
}

constexpr int kChordWindows = 10;

TEST_P(CloseChord, HeldDownItClosesTheWindowItWasPressedOverAndNothingMore) {
  if (!windowmanager::Running()) GTEST_SKIP() << "held through the X server under a window manager only";
  const std::vector<TChordWindow> windows = Windows();
  ASSERT_EQ(windows.size(), size_t{kChordWindows}) << "every window has its test";
  const TChordWindow w = windows[GetParam()];
  for (const int ms : {1000, 3000}) {
    SCOPED_TRACE(w.Window + ", held " + std::to_string(ms) + " ms");
    Fresh();
    w.Prepare(*this);
    std::string expected = Snapshot();
    if (w.Closes) {
      TCustomForm* front = w.Front(*this);
      ASSERT_NE(front, nullptr);
      const size_t at = expected.find(Shown(front));
      ASSERT_NE(at, std::string::npos) << expected;
      expected.erase(at, Shown(front).size());
    }
    const guitest::THeldChord h = guitest::HoldCloseChord([&] { w.Show(*this); }, [&] { return w.Front(*this); }, ms);
    EXPECT_TRUE(h.Held) << h.Fault;
    EXPECT_EQ(h.Fault, "");
    EXPECT_EQ(h.Questions, w.Questions);
    EXPECT_EQ(Snapshot(), expected) << h.Trace;
    Stop();
  }
  Fresh();
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, CloseChord, ::testing::Range(0, kChordWindows));

// The program itself, started on the display as a person starts it, with a
// settings folder of its own.
class TProgramRun {
public:
  // With a start-up script of that text, which the program runs when its
  // main window first shows.
  explicit TProgramRun(const std::string& StartUpScript = std::string()) {
    if (!StartUpScript.empty()) {
      const std::string script = FDir.Write("start.rib", StartUpScript);
      ::mkdir(Config().c_str(), 0700);
      FDir.Write("config/HKEY_CURRENT_USER.reg",
                 "; Zelvora settings store, version 1\n[Software]\n"
                 "[Software\\Zelvora]\n[Software\\Zelvora\\Configuration]\n"
                 "[Software\\Zelvora\\Configuration\\VoraZadar]\n"
                 "\"StartUpScript\"=str:\"" +
                     script + "\"\n");
    }
    std::vector<std::string> env{"ZELVORA_CONFIG_HOME=" + Config()};
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("ZELVORA_CONFIG_HOME=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = zv_mainplatform::ProgramFolderPath() + "zelvora";
    char* argv[] = {program.data(), nullptr};
    if (posix_spawn(&FPid, argv[0], nullptr, nullptr, argv, envp.data()) != 0) FPid = 0;
  }
  ~TProgramRun() {
    if (FPid == 0 || Ended()) return;
    kill(FPid, SIGKILL);
    waitpid(FPid, &FStatus, 0);
  }
  TProgramRun(const TProgramRun&) = delete;
  TProgramRun& operator=(const TProgramRun&) = delete;
  bool Ended() {
    if (!FEnded && FPid != 0 && waitpid(FPid, &FStatus, WNOHANG) == FPid) FEnded = true;
    return FEnded;
  }
  // Its main window is up, the one the manager shows as active, with the
  // focus (a window of a program before may have had its number).
  bool Active() {
    const uint32_t w = windowmanager::ActiveWindow();
    return !Ended() && w != 0 && w == windowmanager::InputFocus() &&
           windowmanager::ProcessOf(w) == static_cast<uint32_t>(FPid);
  }
  // A question of its own is up, the one the manager shows as active, with
  // the focus: its window (0 while none is).
  uint32_t QuestionUp() {
    const uint32_t w = windowmanager::ActiveWindow();
    return Active() && windowmanager::TransientFor(w) != 0 ? w : 0;
  }
  pid_t Pid() const { return FPid; }
  // It ended as a person's close ends it: at once, with status 0, its
  // settings written.
  bool EndedAsClosed() {
    return Ended() && WIFEXITED(FStatus) && WEXITSTATUS(FStatus) == 0 &&
           TTempDir::Read(Config() + "/HKEY_CURRENT_USER.reg").find("\"RefineonEntry\"") != std::string::npos;
  }

private:
  std::string Config() const { return FDir.Path() + "config"; }
  TTempDir FDir;
  pid_t FPid = 0;
  int FStatus = -1;
  bool FEnded = false;
};

// Alt+F4 held down through the X server for the time, then let go.
void HoldCloseChordFor(int Ms, const std::function<void()>& Meanwhile) {
  windowmanager::FakeKey(0xffe9, true);  // Alt
  windowmanager::FakeKey(0xffc1, true);  // F4
  const auto down = std::chrono::steady_clock::now();
  windowmanager::WaitFor("the chord's time held", [&] {
    return Meanwhile(), std::chrono::steady_clock::now() - down >= std::chrono::milliseconds(Ms);
  });
  windowmanager::FakeKey(0xffc1, false);
  windowmanager::FakeKey(0xffe9, false);
}

// The program with its main window alone: the chord held down over it ends
// the program, with no question, as a person's close does.
TEST(ProgramCloseChord, HeldOverTheMainWindowAloneItEndsTheProgram) {
  if (!windowmanager::Running()) GTEST_SKIP() << "held through the X server under a window manager only";
  guitest::EnsureGui();
  for (const int ms : {1000, 3000}) {
    SCOPED_TRACE("held " + std::to_string(ms) + " ms");
    TProgramRun run;
    ASSERT_TRUE(windowmanager::WaitFor("the program's main window up", [&] { return run.Active(); }))
        << "its main window never came up";
    HoldCloseChordFor(ms, [&] { run.Ended(); });
    windowmanager::WaitFor("the program to end", [&] { return run.Ended(); });
    EXPECT_TRUE(run.EndedAsClosed());
  }
}

// The program asking ten questions from its start-up script, one after the
// other, and then saying it is done: the chord held over the first, with a
// click on the main window while it is down, closes that question alone
// (the next comes up and stays, the program goes on); the next question
// goes at a script's close (wmctrl -c) as soon as the chord is let go, and
// each of the rest at a stroke of Escape.
TEST(ProgramCloseChord, HeldOverAMacrosQuestionsWithAClickItClosesOneQuestionAlone) {
  if (!windowmanager::Running()) GTEST_SKIP() << "held through the X server under a window manager only";
  guitest::EnsureGui();
  TProgramRun run(
      "FOR I = 1 TO 10\nR = MESSAGEDLG(\"Question \" + STR(I), 3, 3)\nNEXT I\n"
      "R = MESSAGEDLG(\"Done\", 2, 4)\n");
  uint32_t first = 0;
  ASSERT_TRUE(
      windowmanager::WaitFor("the program's first question up", [&] { return (first = run.QuestionUp()) != 0; }));
  const TRect main = windowmanager::ClientOnScreen(windowmanager::TransientFor(first)),
              question = windowmanager::ClientOnScreen(first);
  // A point of the main window the question does not cover.
  const TPoint click(main.Left + 10, main.Bottom - 10);
  ASSERT_FALSE(click.X >= question.Left && click.X < question.Right && click.Y >= question.Top &&
               click.Y < question.Bottom);
  bool clicked = false;
  HoldCloseChordFor(1000, [&] {
    if (!clicked && windowmanager::ActiveWindow() != first) {
      clicked = true;
      windowmanager::FakeClickAsAPerson(click);
    }
    run.Ended();
  });
  int closed = 1;
  uint32_t shown = 0;
  ASSERT_TRUE(windowmanager::WaitFor("the next question up", [&] {
    shown = run.QuestionUp();
    return run.Ended() || (shown != 0 && shown != first);
  })) << "the chord closed the first question and nothing came";
  ASSERT_FALSE(run.Ended()) << "the chord with a click ended the program";
  EXPECT_TRUE(clicked);
  ASSERT_TRUE(windowmanager::GateCaughtUp());
  ASSERT_TRUE(windowmanager::CloseAsAScriptDoes(shown));
  // Each question that comes next is a window of its own; the last says
  // it is done.
  for (;;) {
    uint32_t next = 0;
    ASSERT_TRUE(windowmanager::WaitFor("the next question", [&] {
      next = run.QuestionUp();
      return run.Ended() || (next != 0 && next != shown);
    }));
    ASSERT_FALSE(run.Ended()) << "the program ended after " << closed << " questions";
    ++closed;
    shown = next;
    if (windowmanager::TitleOf(shown) != "Confirm") break;
    windowmanager::FakeKeyStroke(0xff1b);
  }
  EXPECT_EQ(closed, 10) << "the questions the chord and the script's close closed, and the strokes of Escape";
  EXPECT_EQ(windowmanager::TitleOf(shown), "Information") << "the script's last word";
}

// The chord held over the program, which it ends, and a second instance
// started while it is still down, its start-up script asking a question:
// the second heard the keys go down before it listened, and the chord
// closes none of its windows; its question goes at a script's close once
// the chord is let go.
TEST(ProgramCloseChord, AChordDownAsTheProgramStartsClosesNoneOfItsWindows) {
  if (!windowmanager::Running()) GTEST_SKIP() << "held through the X server under a window manager only";
  guitest::EnsureGui();
  TProgramRun first;
  ASSERT_TRUE(windowmanager::WaitFor("the first program's main window up", [&] { return first.Active(); }));
  windowmanager::FakeKey(0xffe9, true);  // Alt
  windowmanager::FakeKey(0xffc1, true);  // F4
  const bool ended = windowmanager::WaitFor("the first program to end", [&] { return first.Ended(); });
  std::unique_ptr<TProgramRun> second;
  uint32_t question = 0;
  if (ended) {
    second = std::make_unique<TProgramRun>("R = MESSAGEDLG(\"Question\", 3, 3)\nR = MESSAGEDLG(\"Done\", 2, 4)\n");
    EXPECT_TRUE(windowmanager::WaitFor("the second program's question up under the chord",
                                       [&] { return second->Ended() || (question = second->QuestionUp()) != 0; }));
    // Held on as a hand rests on it.
    const auto up = std::chrono::steady_clock::now();
    windowmanager::WaitFor("the chord's time held", [&] {
      return second->Ended(), std::chrono::steady_clock::now() - up >= std::chrono::milliseconds(1000);
    });
  }
  windowmanager::FakeKey(0xffc1, false);
  windowmanager::FakeKey(0xffe9, false);
  ASSERT_TRUE(ended);
  ASSERT_FALSE(second->Ended()) << "the chord held from before ended the program";
  ASSERT_NE(question, 0u);
  EXPECT_EQ(second->QuestionUp(), question) << "the chord held from before closed the question";
  ASSERT_TRUE(windowmanager::GateCaughtUp());
  ASSERT_TRUE(windowmanager::CloseAsAScriptDoes(question));
  uint32_t next = 0;
  EXPECT_TRUE(windowmanager::WaitFor("the script's last word", [&] {
    next = second->QuestionUp();
    return second->Ended() || (next != 0 && next != question);
  }));
  EXPECT_EQ(windowmanager::TitleOf(next), "Information");
}

// A second instance of the program, whose main window comes up when the
// first one's goes: the chord held down over the first ends the first
// alone; a stroke of it afresh ends the second.
TEST(ProgramCloseChord, HeldOverOneOfTwoProgramsItEndsThatOneAlone) {
  if (!windowmanager::Running()) GTEST_SKIP() << "held through the X server under a window manager only";
  guitest::EnsureGui();
  TProgramRun second;
  ASSERT_TRUE(windowmanager::WaitFor("the second program's main window up", [&] { return second.Active(); }))
      << "the second never came up";
  TProgramRun first;
  ASSERT_TRUE(windowmanager::WaitFor("the first program's main window up", [&] { return first.Active(); }))
      << "the first never came up";
  HoldCloseChordFor(3000, [&] { first.Ended(), second.Ended(); });
  windowmanager::WaitFor("the first program to end", [&] { return first.Ended(); });
  EXPECT_TRUE(first.EndedAsClosed());
  EXPECT_FALSE(second.Ended()) << "the hold ended the program that came up under it";
  ASSERT_TRUE(windowmanager::WaitFor("the second program to have the keys", [&] { return second.Active(); }));
  HoldCloseChordFor(0, [] {});
  windowmanager::WaitFor("the second program to end", [&] { return second.Ended(); });
  EXPECT_TRUE(second.EndedAsClosed());
}

}  // namespace
