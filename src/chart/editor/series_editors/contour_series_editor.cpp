// The contour series editor's form: number and values of levels, their colours and pens, line position.
#include "chart/editor/series_editors/contour_series_editor.h"

#include "chart/core/chart.h"
#include "chart/editor/common/form_builders.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Edits a contour series as a whole and one of its levels at a time. UDLevel holds the index of
// the level on show; CurrentLevel turns it into a level or nil, and ShowLevel fills the colour,
// value and pen controls from it. Handlers that alter the number or kind of levels first let the
// series rebuild them, then adjust the range of UDLevel, then call ShowLevel. Handlers that edit
// one level write to it directly and, for its colour or value, read the automatic setting back
// through ShowAutomatic. FLoading separates filling from editing, and nested helpers restore its
// former value.
ZV_CLASS_IMPL_NOPROPS(TContourSeriesEditor, TForm)

TContourSeriesEditor::TContourSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(360);
  SetClientHeight(180);
  SetPosition(poScreenCenter);
  FTabs = new TEditorTabs(this);
  Button2 = Make<TButtonPen>(this, this, "Button2", 8, 8, 90, 25, "&Pen...");
  CBYPosLevel = Make<TCheckBox>(this, this, "CBYPosLevel", 8, 40, 120, 17, "Levels p&osition");
  SEYPos = Make<TEdit>(this, this, "SEYPos", 8, 82, 60, 21);
  UDYPos = Make<TUpDown>(this, this, "UDYPos", 68, 82, 15, 21);
  UDYPos->SetMin(-30000);
  UDYPos->SetMax(30000);
  // Without this, large positions would show a thousands separator, such as -30,000 for -30000.
  UDYPos->SetThousands(false);
  UDYPos->SetAssociate(SEYPos);
  Label1 = MakeLabel(this, this, "Label1", 8, 64, "&Vertical Position:", SEYPos);
  CBSmooth = Make<TCheckBox>(this, this, "CBSmooth", 8, 114, 100, 17, "&Smooth");
  CBInterpolate = Make<TCheckBox>(this, this, "CBInterpolate", 8, 134, 100, 17, "&Interpolate");
  // Stays off until the series is known to have smoothing active.
  CBInterpolate->SetEnabled(false);

  GroupBox1 = Make<TGroupBox>(this, this, "GroupBox1", 140, 4, 214, 170);
  GroupBox1->SetCaption("Levels:");
  CBAutoLevels = Make<TCheckBox>(this, GroupBox1, "CBAutoLevels", 8, 16, 100, 17, "&Automatic");
  SENum = Make<TEdit>(this, GroupBox1, "SENum", 60, 38, 40, 21);
  UDNum = Make<TUpDown>(this, GroupBox1, "UDNum", 100, 38, 15, 21);
  UDNum->SetMin(1);
  UDNum->SetMax(150);
  UDNum->SetAssociate(SENum);
  Label2 = MakeLabel(this, GroupBox1, "Label2", 8, 42, "&Number:", SENum);
  CBColorEach = Make<TCheckBox>(this, GroupBox1, "CBColorEach", 120, 40, 90, 17, "&Color Each");
  ELevel = Make<TEdit>(this, GroupBox1, "ELevel", 60, 70, 40, 21);
  UDLevel = Make<TUpDown>(this, GroupBox1, "UDLevel", 100, 70, 15, 21);
  // The level index has no room to move until FormShow knows how many levels there are.
  UDLevel->SetMin(0);
  UDLevel->SetMax(0);
  UDLevel->SetAssociate(ELevel);
  Label3 = MakeLabel(this, GroupBox1, "Label3", 8, 74, "&Level:", ELevel);
  SHColor = Make<TShape>(this, GroupBox1, "SHColor", 124, 70, 30, 21);
  // A shape is no button; the hand cursor tells the user that it can be clicked, and OnMouseUp
  // does the work.
  SHColor->SetCursor(crHandPoint);
  EValue = Make<TEdit>(this, GroupBox1, "EValue", 60, 100, 90, 21);
  bLevelPen = Make<TButtonPen>(this, GroupBox1, "bLevelPen", 8, 132, 80, 25, "P&en...");
  cbDefaultPen = Make<TCheckBox>(this, GroupBox1, "cbDefaultPen", 100, 136, 80, 17, "&Default");

  SENum->OnChange = [this](TObject* s) { SENumChange(s); };
  SEYPos->OnChange = [this](TObject* s) { SEYPosChange(s); };
  CBYPosLevel->OnClick = [this](TObject* s) { CBYPosLevelClick(s); };
  CBAutoLevels->OnClick = [this](TObject* s) { CBAutoLevelsClick(s); };
  CBColorEach->OnClick = [this](TObject* s) { CBColorEachClick(s); };
  ELevel->OnChange = [this](TObject* s) { ELevelChange(s); };
  SHColor->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    SHColorMouseUp(s, b, sh, x, y);
  };
  EValue->OnChange = [this](TObject* s) { EValueChange(s); };
  bLevelPen->OnClick = [this](TObject* s) { bLevelPenClick(s); };
  cbDefaultPen->OnClick = [this](TObject* s) { cbDefaultPenClick(s); };
  CBSmooth->OnClick = [this](TObject* s) { CBSmoothClick(s); };
  CBInterpolate->OnClick = [this](TObject* s) { CBInterpolateClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  FormCreate(this);
}

// The event has to fire while this class's members still exist, because FormDestroy reaches FTabs.
TContourSeriesEditor::~TContourSeriesEditor() { FireOnDestroy(this); }

void TContourSeriesEditor::FormCreate(TObject*) {
  // Handlers that test FLoading stay quiet until FormShow has filled the form.
  FLoading = true;
  SetBorderStyle(bsDialog);
}

void TContourSeriesEditor::FormDestroy(TObject*) { FTabs->FreeAll(); }

// The number of levels and "Color Each" are inputs to the automatic levels, so they are enabled
// just for those; without a series they are disabled.
void TContourSeriesEditor::EnableNumber() {
  const bool automatic = Series && Series->AutomaticLevels();
  SENum->SetEnabled(automatic);
  UDNum->SetEnabled(automatic);
  CBColorEach->SetEnabled(automatic);
}

// Needs a series: the callers have a level from CurrentLevel, which gives none without one.
// FLoading matters here, since CBAutoLevelsClick could otherwise rebuild the levels and lose the
// edit just made.
void TContourSeriesEditor::ShowAutomatic() {
  const bool was = FLoading;
  FLoading = true;
  CBAutoLevels->SetChecked(Series->AutomaticLevels());
  FLoading = was;
}

void TContourSeriesEditor::FormShow(TObject*) {
  Series = dynamic_cast<TContourSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Series) return;
  FLoading = true;
  CBColorEach->SetChecked(Series->ColorEachPoint());
  CBYPosLevel->SetChecked(Series->YPositionLevel());
  SEYPos->SetEnabled(!Series->YPositionLevel());
  // The up-down holds whole numbers, so 12.4 shows as 12. As FLoading is set, the rounded number
  // is not written back to the series.
  UDYPos->SetPosition(static_cast<int>(Round(Series->YPosition())));
  CBAutoLevels->SetChecked(Series->AutomaticLevels());
  UDNum->SetPosition(Series->NumLevels());
  // Indexes run from 0, so 10 levels give 0 to 9; with no levels the maximum stays 0 instead of
  // becoming -1.
  UDLevel->SetMax(std::max(0, Series->NumLevels() - 1));
  CBSmooth->SetChecked(Series->Smoothing()->Active());
  CBInterpolate->SetChecked(Series->Smoothing()->Interpolate());
  CBInterpolate->SetEnabled(Series->Smoothing()->Active());
  Button2->LinkPen(Series->Pen());
  EnableNumber();
  // Added on the first show that has a series and kept for later ones.
  if (!FGridForm) FTabs->Keep(FGridForm, AddGrid3DEditorPage(Parent(), Series));
  ShowLevel();
  FLoading = false;
}

// Checks the index against the actual level list: with 5 levels, position 4 gives the last one and
// position 5 gives nil. Callers must handle nil, which also stands for no series.
TContourLevel* TContourSeriesEditor::CurrentLevel() const {
  if (!Series) return nullptr;
  const int i = UDLevel->Position();
  return i >= 0 && i < Series->Levels()->Count() ? Series->Levels()->GetLevel(i) : nullptr;
}

// Shows the level at UDLevel's position. Without a level the controls are disabled and keep their
// last contents. FLoading stops EValueChange and cbDefaultPenClick from writing these values back,
// and its former value is restored because FormShow calls this in the middle of loading.
void TContourSeriesEditor::ShowLevel() {
  if (!Series) return;
  const bool was = FLoading;
  FLoading = true;
  const int index = UDLevel->Position();
  TContourLevel* level = CurrentLevel();
  for (TControl* c : std::initializer_list<TControl*>{ELevel, UDLevel, EValue, bLevelPen, cbDefaultPen, SHColor})
    c->SetEnabled(level != nullptr);
  if (level) {
    TColor color = level->Color();
    // A level without a colour of its own is shown in the chart's palette colour for its index, or
    // white without a chart. This affects the shape on the form; the level keeps clDefault.
    if (color == clDefault) color = Series->ParentChart() ? Series->ParentChart()->PaletteColor(index) : clWhite;
    SHColor->Brush()->SetColor(color);
    // The text has at most three decimals, so 2.5 shows as 2.5 and 1.23456 as 1.235; the unrounded
    // value is handed over with it.
    EValue->ShowNumber(level->UpToValue(), FormatFloat("0.###", level->UpToValue()));
    cbDefaultPen->SetChecked(!level->HasOwnPen());
    // Must come after the loop above, which has enabled the button for any level. A level without
    // its own pen gets a disabled button with no pen linked.
    bLevelPen->SetEnabled(level->HasOwnPen());
    bLevelPen->LinkPen(level->HasOwnPen() ? level->Pen() : nullptr);
  }
  FLoading = was;
}

void TContourSeriesEditor::SENumChange(TObject*) {
  if (FLoading || !Series) return;
  Series->SetNumLevels(UDNum->Position());
  // The levels are rebuilt before the range of UDLevel is set and before ShowLevel reads them.
  if (Series->AutomaticLevels()) Series->CreateAutoLevels();
  UDLevel->SetMax(std::max(0, Series->NumLevels() - 1));
  const bool was = FLoading;
  FLoading = true;
  // Written after the new maximum is set, so the box agrees with the up-down: going from 10 levels
  // to 4 lowers the maximum from 9 to 3. FLoading holds ELevelChange back, as ShowLevel is called
  // below.
  ELevel->SetText(std::to_string(UDLevel->Position()));
  FLoading = was;
  ShowLevel();
}

void TContourSeriesEditor::SEYPosChange(TObject*) {
  if (!FLoading && Series) Series->SetYPosition(UDYPos->Position());
}

void TContourSeriesEditor::CBYPosLevelClick(TObject*) {
  if (!Series) return;
  Series->SetYPositionLevel(CBYPosLevel->Checked());
  // A position can be entered just when the levels do not supply it themselves.
  SEYPos->SetEnabled(!CBYPosLevel->Checked());
}

// Ticking makes new automatic levels. Unticking makes none here, so the levels present can then be
// edited one by one. The range, the enabled controls and the level on show are refreshed either
// way.
void TContourSeriesEditor::CBAutoLevelsClick(TObject*) {
  if (FLoading || !Series) return;
  Series->SetAutomaticLevels(CBAutoLevels->Checked());
  if (Series->AutomaticLevels()) Series->CreateAutoLevels();
  UDLevel->SetMax(std::max(0, Series->NumLevels() - 1));
  EnableNumber();
  ShowLevel();
}

void TContourSeriesEditor::CBColorEachClick(TObject*) {
  if (FLoading || !Series) return;
  Series->SetColorEachPoint(CBColorEach->Checked());
  // No test for automatic levels is needed: EnableNumber disables this box when they are off.
  Series->CreateAutoLevels();
  ShowLevel();
}

// Runs when another level is picked; ShowLevel takes the index from UDLevel, not from the text.
void TContourSeriesEditor::ELevelChange(TObject*) {
  if (!FLoading && Series && Series->Levels()->Count() > 0) ShowLevel();
}

void TContourSeriesEditor::SHColorMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  TContourLevel* level = CurrentLevel();
  if (!level || !SHColor->Enabled()) return;
  TColor color = level->Color();
  // The colour is written when EditColorValue returns true; otherwise the level and the shape stay
  // as they were.
  if (EditColorValue(this, color)) {
    SHColor->Brush()->SetColor(color);
    level->SetColor(color);
    // A level's own pen takes the same colour, so that line and level match; bLevelPenClick does
    // the same in the other direction.
    if (level->HasOwnPen()) {
      level->Pen()->SetColor(color);
      bLevelPen->Repaint();
    }
  }
  ShowAutomatic();
}

void TContourSeriesEditor::EValueChange(TObject*) {
  // The box is disabled when there is no level on show, and FLoading covers the text set by
  // ShowLevel.
  if (FLoading || !EValue->Enabled()) return;
  TContourLevel* level = CurrentLevel();
  if (!level) return;
  // A text that is no number raises before the level changes. No label
  // names the box: it is the value of the level shown above it.
  level->SetUpToValue(TypedNumberOf(EValue, "the value of level " + ELevel->Text()));
  ShowAutomatic();
}

// Runs for a level's pen button and carries the pen's colour over to the level and the shape. The
// "Default" box is set again from the level under FLoading, so that cbDefaultPenClick does not
// drop or relink the pen.
void TContourSeriesEditor::bLevelPenClick(TObject*) {
  TContourLevel* level = CurrentLevel();
  if (!level || !bLevelPen->Enabled()) return;
  const bool was = FLoading;
  FLoading = true;
  cbDefaultPen->SetChecked(!level->HasOwnPen());
  FLoading = was;
  if (level->HasOwnPen()) level->SetColor(level->Pen()->Color());
  SHColor->Brush()->SetColor(level->Color());
}

void TContourSeriesEditor::cbDefaultPenClick(TObject*) {
  if (FLoading) return;
  TContourLevel* level = CurrentLevel();
  bLevelPen->SetEnabled(!cbDefaultPen->Checked());
  if (!level) return;
  if (cbDefaultPen->Checked()) {
    // Ticked, the level gives up its own pen and the button is left with none to edit. Unticked,
    // the button is linked to the pen the level returns.
    level->SetPen(nullptr);
    bLevelPen->LinkPen(nullptr);
  } else {
    bLevelPen->LinkPen(level->Pen());
  }
}

void TContourSeriesEditor::CBSmoothClick(TObject*) {
  if (!Series) return;
  Series->Smoothing()->SetActive(CBSmooth->Checked());
  // Interpolation belongs to smoothing, so its box follows the smoothing box; its tick is left as
  // it was.
  CBInterpolate->SetEnabled(CBSmooth->Checked());
}

void TContourSeriesEditor::CBInterpolateClick(TObject*) {
  if (Series) Series->Smoothing()->SetInterpolate(CBInterpolate->Checked());
}

// Allows the form to be created by class name.
void RegisterContourEditorClasses() { RegisterClasses({&TContourSeriesEditor::StaticClass()}); }
