// The refinement window: Start writes the model as the engine's work input
// file and starts the engine, Step runs a chosen number of cycles showing
// the agreement factors of every histogram after each (and, when ticked,
// the refreshed pattern plot and watched values), Stop ends a run of steps
// after the running cycle, Finish closes the run and, when asked, reads the
// engine's updated model back and rewrites the input file. Every engine call
// runs on the window thread; pending messages are processed between calls.
//
// The main window shows it (Refine), fills its boxes after opening files
// (CheckForm) and reads RunMode, which it sets.
#pragma once

#include <string>

#include "app/common/startupwindow.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/progress.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "toolbar/dock.h"
#include "toolbar/tool_window.h"

class TTBPopupMenu;
class TPlusStringGrid;
class TTBItem;

// What the window's buttons and file boxes allow (SetButtons holds the table).
enum class TRunButtons : int {
  None = -1,         // no state given yet
  Ready = 0,         // boxes on, Start: ready to start
  Started = 1,       // boxes off, Start, Step, Finish
  CycleRunning = 2,  // boxes off, only Stop (in Step's place)
  Stepped = 3,       // boxes unchanged, Start, Step, Finish: steps done, more possible
  Waiting = 4,       // boxes on, no button: no input, or starting / finishing
  Busy = 5,          // boxes off, no button
  Ended = 6          // boxes on, Start and Finish: converged or stopped
};

// The window described at the top of this file; its one instance is RefineForm.
class TRefineForm : public TForm {
  ZV_CLASS(TRefineForm)
public:
  explicit TRefineForm(TComponent* AOwner);
  ~TRefineForm() override;

  // Copies DataFileName and InputFileName into the boxes; Waiting without
  // an input file, else Ready; then the main window's UpdateForm.
  void CheckForm();
  // Sets the buttons and boxes of a state (the table in SetButtons), then
  // processes pending messages; false when the window was freed meanwhile.
  [[nodiscard]] bool UpdateStatus(TRunButtons State);
  // The model is about to be replaced or closed by any command: a run still
  // open ends, and the status shows no run.
  void ModelGoing();
  // Before this window or the program closes a run that has stepped, whose
  // refined values Finish would take into the model (Update ticked): the
  // one question, "Keep the refined values ...?". Yes finishes the run as
  // Finish does, No ends it without them, Cancel keeps it open. True when
  // no such run is left open.
  bool KeepRefinedValues();
  // The boxes name the program's input and data files (the main window
  // calls this whenever it updates its commands).
  void ShowModelFiles();
  // Refreshes the refinement plot window from the engine.
  void Replot();
  // Refreshes the watch window from the engine.
  void UpdateWatch();

  // The last state given to UpdateStatus.
  TRunButtons Status() const { return FStatus; }
  int Remaining() const { return FRemaining; }
  bool Stepped() const { return FStepped; }
  // Whether the run's repaints are paced (between the first step and the end of the run).
  bool PacesRepaints() const { return FPacing; }
  // The pace in milliseconds (refine.cpp says why); tests that must not
  // depend on the clock make it long.
  static int RunPaintInterval;
  bool Finished() const { return FFinished; }

  // Controls: four tool windows on the dock; their layout is kept with the
  // toolbar layout under "Software\Zelvora\Toolbars".
  TTBDock* TBDockRefine;
  TTBToolWindow* TBToolWindowInput;
  TTBToolWindow* TBToolWindowData;
  TTBToolWindow* TBToolWindowRefineControl;
  TTBToolWindow* TBToolWindowStatus;
  TPlusStringGrid* StringGrid1;
  TLabel* LabelHist;
  TLabel* LabelCycle;
  // Beside the cycle: why the run ended by itself (converged, or nothing
  // to refine); empty otherwise.
  TLabel* LabelNote;
  TProgressBar* ProgressBar1;
  TButton* ButtonStart;
  TButton* ButtonStep;
  TButton* ButtonStop;
  TButton* ButtonFinish;
  TSpinEdit* SpinEditStep;
  TCheckBox* CheckBoxAutoUpdate;
  TCheckBox* CheckBoxWatch;
  TCheckBox* CheckBoxPlot;
  TEdit* EditInput;
  TButton* ButtonInput;
  // The drop-down part of Open: the main window's recent-file list.
  TButton* ButtonInputDrop;
  TTBPopupMenu* RecentMenu;
  TEdit* EditData;
  TButton* ButtonData;
  TTimer* Timer1;
  TOpenDialog* OpenDialog1;
  // Asks where the refined model of an imported file goes.
  TSaveDialog* SaveDialog1;
  TTBPopupMenu* TBPopupMenu1;
  TTBItem* TBItem1;
  TTBItem* TBItem2;
  TTBItem* TBItem3;
  TTBItem* TBItem4;

  // Event handlers.
  void FormShow(TObject* Sender);
  void ButtonStartClick(TObject* Sender);
  void ButtonStepClick(TObject* Sender);
  void ButtonStopClick(TObject* Sender);
  void ButtonFinishClick(TObject* Sender);
  void ButtonInputClick(TObject* Sender);
  void ButtonDataClick(TObject* Sender);
  void CheckBoxPlotClick(TObject* Sender);
  void CheckBoxWatchClick(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  void TBPopupMenu1Popup(TObject* Sender);
  // Fills the recent-file menu from the main window's list.
  void RecentMenuPopup(TObject* Sender);
  void FormKeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);

  // The agreement-factor grid: its text, rows and height.
  std::string FactorCell(int ACol, int ARow);
  int FactorRowCount() const;
  int FactorGridHeight() const;

  // A file name without the extension of its name part ("data.v2/run.inp"
  // gives "data.v2/run").
  static std::string WithoutExtension(const std::string& FileName);

protected:
  // One engine cycle (tests act here as a click during the cycle would).
  virtual void RunEngineCycle();

private:
  void FormActivate(TObject* Sender);
  void FormDeactivate(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void UpdateAutoUpdateBox();
  // The buttons and boxes of a state, without processing messages.
  void SetButtons(TRunButtons State);
  // The input file the refined model is written to: InputFileName, or for
  // an imported model an input file of its own (asked for when the
  // imported name with .inp is taken); empty when there is none.
  std::string UpdatedModelTarget();
  // A data file of a kind the refinement does not read (its name would be
  // taken for another's) is refused with a message naming it and why.
  bool RefuseDataFile(const std::string& FileName);
  // The status shows nothing of an earlier model's run.
  void ClearRunStatus();
  void ToggleToolWindow(TTBToolWindow* Window);
  // Lets the events through; false when the window was freed meanwhile.
  [[nodiscard]] bool ProcessMessages();
  // Repaints paced to the display while a run can go on (see refine.cpp).
  void PaceRepaints(bool On);
  // The cycle's replot: at once, or while paced at most once an interval
  // (the one held back done by FReplotTimer, or when pacing ends).
  void ReplotCycle();
  void ReplotHeld();
  // The grid's own work (refinewindow_grid.cpp).
  void CreateFactorGrid(TWinControl* Parent);
  void ResetFactorGrid(int Histograms);
  // One empty row, as before any run.
  void ClearFactorGrid();
  void SetFactorRow(int Histogram, double Rp, double Rwp, double Chi2);
  void SetFactorFirstColumnWidth(int Width);
  // The factor columns fill the grid; their labels stand over them.
  void LayOutFactorColumns();
  // A factor's text in its column.
  std::string FactorText(int ACol, double Value);
  // The labels "Rp:", "Rwp:" and "c2:".
  TLabel* FFactorLabels[3] = {};

  TRunButtons FStatus = TRunButtons::None;
  int FRemaining = 0;
  bool FStepped = false;
  bool FFinished = true;
  // A Step's loop runs (messages are processed inside it).
  bool FStepping = false;
  bool FCloseAfterCycle = false;
  bool FPacing = false;
  // The model whose run the status shows, as it was when the figures were
  // made: its file, the model read, and the count of its changes.
  struct TFiguresOf {
    // Compared whole: equal figures are of the same model in the same state.
    std::string File;
    uint64_t Serial = 0;
    uint64_t Changes = 0;
    bool operator==(const TFiguresOf&) const = default;
  };
  static TFiguresOf ModelNow();
  // Figures of another model, or of this one before it changed, would pass
  // for its own: with no run open they go.
  void ClearStaleRunStatus();
  TFiguresOf FStatusOf;
  TTimer* FReplotTimer = nullptr;
  double FReplotEnd = -1e9;  // when the last replot ended (steady clock, ms)
};

// Made on the application at its first need (startupwindow.h).
extern TStartUpWindow<TRefineForm> RefineForm;
