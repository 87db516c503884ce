// The histograms window: builds its controls, shows one histogram of the model and stores its edits back.
#include "app/editors/histogramwindow.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

#include "app/common/deletecommands.h"
#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/components/helpnotice.h"
#include "app/components/popupmenus.h"
#include "app/editors/gridcells.h"
#include "app/editors/pagefields.h"
#include "app/editors/scatteringwindow.h"
#include "app/editors/sourcespectrum.h"
#include "app/state/programstate.h"
#include "model/inputcolumns.h"
#include "model/rietclass.h"
#include "platform/dialogs.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/format.h"
#include "platform/rtl/positions.h"
#include "platform/ui/controls/typednumbers.h"
#include "refinement/refine.h"
#include "toolbar/items.h"
#include "toolbar/popup_menu.h"

// Shows one histogram of the model at a time, one tab for each, and writes the page back when it
// is confirmed. UpdateHistogram fills the controls from the model; StorePage reads and checks
// every number, asks about what would be lost, and only then writes. FLoading silences the change
// handlers while code fills the controls, and FDirty records that the page holds edits, which
// LeavePage consults before a tab change or a close. The page lists (FRegionsOnPage,
// FPointsOnPage, FEntriesOnPage) remember which entries of the model the page was filled with, so
// that a save can tell an emptied row from one it never showed.
TStartUpWindow<THistogramForm> HistogramForm;

ZV_CLASS_IMPL_NOPROPS(THistogramForm, TForm)

namespace {

// Background kind code of each item of BackgroundComboBox.
constexpr int kBackgroundCodes[10] = {bkPolynomial, bkChebyI,          bkShiftedChebyI, bkChebyII,    bkShiftedChebyII,
                                      bkAmorphous,  bkDampedAmorphous, bkDataFile,      bkUserPoints, bkAutoSmoothed};
// Histogram kind of (cbType item, cbCalc item): data, calculation.
constexpr THistogramJob kHistogramKinds[4][2] = {
    {jobXrayData, jobXrayCalc}, {jobNeutronData, jobNeutronCalc}, {jobTOFData, jobTOFCalc}, {jobEDData, jobEDCalc}};

// The precision counts significant digits, not decimals: with 7, 1.5405981 is shown as 1.540598.
std::string HistogramGeneral(double v, int precision, int exponentDigits = 3) {
  return FloatToStrF(v, ffGeneral, precision, exponentDigits);
}

// Shows a number of the model in general format; the box keeps the number
// itself (a single as a single), so an OK on it stores every digit.
template <class T>
void ShowGeneral(TEdit* Box, T v, int precision, int exponentDigits = 3) {
  Box->ShowNumber(v, HistogramGeneral(v, precision, exponentDigits));
}

// A background coefficient as the grid shows it: general format with six
// exponent digits asked for (the format gives at most four: "1.5E-0005").
std::string CoefficientText(double v, int precision = 7) { return FloatToStrF(v, ffGeneral, precision, 6); }

// This is a range test on the numeric values of the kind constants, so the kinds with coefficients
// must stay numbered together from bkDampedAmorphous up to bkPolynomial. A kind numbered in
// between would get the coefficient grid, and StorePage would read its cells.
bool IsGridBackground(int code) { return code >= bkDampedAmorphous && code <= bkPolynomial; }

// Histogram n of the model, nil when there is no model (it was closed while
// the window was open) or no such histogram (it was read anew).
THistogram* ModelHistogram(int n) { return Model ? Model->Histogram(THistogramNo::Of(n)) : nullptr; }

// One item gives "a", two give "a and b", three give "a, b and c"; an empty list gives an empty
// text.
std::string JoinedWithAnd(const std::vector<std::string>& Items) {
  std::string listed;
  for (std::size_t i = 0; i < Items.size(); ++i)
    listed += (i == 0 ? "" : i + 1 == Items.size() ? " and " : ", ") + Items[i];
  return listed;
}

std::string PairText(double v) { return DesktopNumberText(FloatToStrF(v, ffGeneral, 7, 0)); }

// A pair list of the model written from the page's rows by difference. The
// rows a command took off go, each with its warrant; a row that showed a
// pair keeps its place and takes the row's values; a row added below is a
// new pair (Add). OnPage names the rows that hold a pair, in order, Rows
// their pairs.
void WriteRows(TPageList<int>& Page, TPairList& List, const std::vector<int>& OnPage, const TPairList& Rows,
               const std::function<void(float X, float Y)>& Add) {
  std::vector<int> leaving = Page.Leaving(OnPage);
  // The highest number is deleted first, because each deletion moves the later pairs down by one.
  // With 2 and 4 leaving, deleting 2 first would make the old pair 5 the new number 4, and the
  // wrong pair would go.
  std::sort(leaving.rbegin(), leaving.rend());
  // Taken before the deletions: the row numbers in OnPage are those of the list as the page showed
  // it, so they are compared with its old length.
  const int had = List.Count();
  for (const int k : leaving)
    if (k <= List.Count()) Page.WriteRemoval(k, [&](const TRemovalConsent& asked) { List.Delete(k - 1, asked); });
  // Counts places in the shortened list. With three pairs shown, row 2 emptied and row 4 typed
  // new, OnPage is 1, 3, 4: row 1 goes to place 0, row 3 to place 1, and row 4 is added as a new
  // pair.
  int kept = 0;
  for (std::size_t i = 0; i < OnPage.size(); ++i) {
    if (OnPage[i] <= had && Page.Shows(OnPage[i]))
      List.SetPair(kept++, Rows.GetX(static_cast<int>(i)), Rows.GetY(static_cast<int>(i)));
    else Add(Rows.GetX(static_cast<int>(i)), Rows.GetY(static_cast<int>(i)));
  }
}

}  // namespace

// No selection (-1) or an item out of range counts as the polynomial, which is also item 0, the
// one BackgroundItem falls back to for a code that the table lacks.
int THistogramForm::BackgroundCode(int Item) { return Item >= 0 && Item < 10 ? kBackgroundCodes[Item] : bkPolynomial; }

int THistogramForm::BackgroundItem(int Code) {
  for (int i = 0; i < 10; ++i)
    if (kBackgroundCodes[i] == Code) return i;
  return 0;
}

// Builds the histograms window: the tab row of histograms; on the left the
// kind, range and instrument, on the right the background and the excluded
// regions; the buttons, and the pop-up menu of instrument presets.
THistogramForm::THistogramForm(TComponent* AOwner) : TForm(AOwner), FClipboard(std::make_unique<THistogram>()) {
  SetName("HistogramForm");
  SetCaption("Histograms");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  SetBorderStyle(bsDialog);
  SetClientWidth(620);
  SetClientHeight(470);
  SetKeyPreview(true);
  if (Screen->PixelsPerInch() == 120) FRowHeight = 20;

  TabControl1 = new TTabControl(this);
  TabControl1->SetName("TabControl1");
  TabControl1->SetParent(this);
  TabControl1->SetBounds(4, 4, 612, 424);
  TWinControl* page = TabControl1;
  // DisplayRect leaves out the strip of tabs, so the first row starts 6 pixels below it whatever
  // the height of the tabs.
  const int top = TabControl1->DisplayRect().Top + 6;
  // Both columns take their heights from this one function, so that labels and boxes of the same
  // row number line up: row(5) lies 130 pixels below row(0).
  auto row = [top](int i) { return top + 26 * i; };

  // Left column: kind, range, instrument.
  NewRowLabel(this, page, "Type:", 8, row(0));
  cbType =
      NewList(this, page, "cbType", 90, row(0), 120, {"X-ray CW", "Neutron CW", "Neutron TOF", "Energy Dispersive"});
  cbCalc = NewList(this, page, "cbCalc", 214, row(0), 90, {"Data", "Calculation"});
  NewRowLabel(this, page, "Scale:", 8, row(1));
  HistogramSCaleEdit = NewEdit(this, page, "HistogramSCaleEdit", 90, row(1));
  HistogramScaleCheckBox = NewRowCheck(this, page, "HistogramScaleCheckBox", 174, row(1));
  NewRowLabel(this, page, "Min:", 8, row(2));
  ThetaMinEdit = NewEdit(this, page, "ThetaMinEdit", 90, row(2));
  NewRowLabel(this, page, "Max:", 8, row(3));
  ThetaMaxEdit = NewEdit(this, page, "ThetaMaxEdit", 90, row(3));
  NewRowLabel(this, page, "Step:", 8, row(4));
  ThetaStepEdit = NewEdit(this, page, "ThetaStepEdit", 90, row(4));
  LabelWave1 = NewRowLabel(this, page, "Wavelength 1:", 8, row(5));
  Wave1Edit = NewEdit(this, page, "Wave1Edit", 90, row(5));
  CheckBoxWave1 = NewRowCheck(this, page, "CheckBoxWave1", 174, row(5));
  LabelWave2 = NewRowLabel(this, page, "Wavelength 2:", 8, row(6));
  Wave2Edit = NewEdit(this, page, "Wave2Edit", 90, row(6));
  CheckBoxWave2 = NewRowCheck(this, page, "CheckBoxWave2", 174, row(6));
  NewRowLabel(this, page, "Zero:", 8, row(7));
  ZeroEdit = NewEdit(this, page, "ZeroEdit", 90, row(7));
  CheckBoxZero = NewRowCheck(this, page, "CheckBoxZero", 174, row(7));
  LabelRatio = NewRowLabel(this, page, "Ratio:", 8, row(8));
  RatioEdit = NewEdit(this, page, "RatioEdit", 90, row(8));
  NewRowLabel(this, page, "Peak Width:", 8, row(9));
  BWEdit = NewEdit(this, page, "BWEdit", 90, row(9));
  NewRowLabel(this, page, "Weighting:", 8, row(10));
  EditWEIDS = NewEdit(this, page, "EditWEIDS", 90, row(10));
  LabelPol = NewRowLabel(this, page, "Polarisation:", 8, row(11));
  PolEdit = NewEdit(this, page, "PolEdit", 90, row(11));
  LabelDisplacement = NewRowLabel(this, page, "Displacement:", 8, row(12));
  edSampleDisplacement = NewEdit(this, page, "edSampleDisplacement", 90, row(12));
  cbSampleDisplacement = NewRowCheck(this, page, "cbSampleDisplacement", 174, row(12));
  CheckBoxIllumination =
      NewCaptionedCheck(this, page, "CheckBoxIllumination", "Illumination correction", 8, row(13) + kRowCheckDrop, 140);

  // Right column: background and excluded regions.
  NewRowLabel(this, page, "Background:", 316, row(0));
  BackgroundComboBox =
      NewList(this, page, "BackgroundComboBox", 390, row(0), 210,
              {"Polynomial 5th order", "Cheby I", "Shifted Cheby I", "Cheby II", "Shifted Cheby II", "Amorphous (Sinc)",
               "Damped Amorphous (Sinc)", "Data File", "User Input Points", "Automatic smoothed"});
  cbBackTerms = NewList(this, page, "cbBackTerms", 316, row(1), 90, {"6 terms", "12 terms", "18 terms", "24 terms"});
  LabelOffset = NewRowLabel(this, page, "Offset:", 416, row(1));
  edOffset = NewEdit(this, page, "edOffset", 460, row(1));
  BackGrid = NewEditorGrid(this, page, 3, 7);
  // The coefficient grid, the points grid and the two smoothing boxes share this area of the page.
  // ShowBackgroundControls makes at most one of them visible, so a new background kind has to be
  // added there too.
  GridControl(BackGrid)->SetBounds(316, row(2), 200, 170);
  SetGridColWidth(BackGrid, 0, 40);
  SetGridColWidth(BackGrid, 1, 120);
  SetGridColWidth(BackGrid, 2, 20);
  SetGridEditors(BackGrid, 2);
  // Row 0 is the header and rows 1 to 50 hold pairs. The loops that fill and read the points and
  // the regions run to 50 as well, so the size and those limits must change together.
  IntBackGrid = NewEditorGrid(this, page, 3, 51);
  GridControl(IntBackGrid)->SetBounds(316, row(2), 212, 170);
  for (auto [c, w] : {std::pair{0, 20}, {1, 85}, {2, 85}}) SetGridColWidth(IntBackGrid, c, w);
  LabelCycles = NewRowLabel(this, page, "Number of cycles:", 316, row(2));
  seNCycles = NewSpinEdit(this, page, "", 420, row(2), 60, 21, 1, 500);
  LabelSteps = NewRowLabel(this, page, "Number of steps:", 316, row(3));
  seNStep = NewSpinEdit(this, page, "", 420, row(3), 60, 21, 2, 500);
  NewRowLabel(this, page, "Excluded regions:", 316, row(9));
  ExcludedGrid = NewEditorGrid(this, page, 3, 51);
  GridControl(ExcludedGrid)->SetBounds(316, row(10), 212, 110);
  for (auto [c, w] : {std::pair{0, 20}, {1, 85}, {2, 85}}) SetGridColWidth(ExcludedGrid, c, w);

  ButtonOK = NewButton(this, this, "OK", 4, 436);
  ButtonCancel = NewButton(this, this, "Cancel", 84, 436);
  ButtonHelp = NewButton(this, this, "Help", 164, 436);
  ButtonSpec = NewButton(this, this, "Incident Spectrum", 330, 436, 130);
  ButtonForm = NewButton(this, this, "Form Factors", 466, 436, 110);

  PopupMenu1 = NewDockPopupMenu(this, [this](TObject* s) { PopupMenu1Popup(s); });
  // Cut copies the page of the tab it acts on first.
  FCutHistogram = new TDeleteCommand(
      this, [this] { return HistogramDoomed(MenuHistogram()); },
      [this](const TRemovalConsent& Asked) {
        if (DeleteHistogram(MenuHistogram(), Asked)) FollowPage();
      },
      [this] {
        // False here keeps the histogram: the user stayed on an edited page, a number could not be
        // copied, or a run forbids the change. Copy1Click has no result of its own, so its outcome
        // is read from FCopied.
        if (!ShowMenuTab()) return false;
        Copy1Click(this);
        return FCopied && !RefuseModelEditDuringRun();
      });
  Cut1 = FCutHistogram->AddItem(PopupMenu1, "Cut");
  Copy1 = AddPopupItem(PopupMenu1, "Copy", [this](TObject* s) { Copy1Click(s); });
  Paste1 = AddPopupItem(PopupMenu1, "Paste", [this](TObject* s) { Paste1Click(s); });
  AddPopupSeparator(PopupMenu1);
  NewHistogram1 = AddPopupItem(PopupMenu1, "New", [this](TObject* s) { NewHistogram1Click(s); });
  FDeleteHistogram = new TDeleteCommand(
      this, [this] { return HistogramDoomed(MenuHistogram()); },
      [this](const TRemovalConsent& Asked) {
        // Another histogram deleted, the page stays as the user left it.
        if (DeleteHistogram(MenuHistogram(), Asked)) FollowPage();
      },
      [] { return !RefuseModelEditDuringRun(); });
  DeleteHistogram1 = FDeleteHistogram->AddItem(PopupMenu1, "Delete");
  // Asked by the save, the door its OK: the rows the user emptied, and the
  // scattering entries a new kind of radiation cannot use.
  FEmptiedRows = new TDeleteCommand(
      this,
      [this]() -> TDoomed {
        const THistogram* H = ModelHistogram(Shown());
        if (!H) return {};
        std::vector<std::string> rows;
        // The numbers were collected by StorePage and count from 1, while GetX and GetY count from
        // 0. A number past the end of the list is left out, so that the text names only pairs the
        // model still has.
        for (const int k : FEmptiedRegions)
          if (k <= H->Excluded.Count())
            rows.push_back("excluded region " + std::to_string(k) + " (" + PairText(H->Excluded.Regions.GetX(k - 1)) +
                           " to " + PairText(H->Excluded.Regions.GetY(k - 1)) + ")");
        for (const int k : FEmptiedPoints)
          if (k <= H->Background.PointCount())
            rows.push_back("background point " + std::to_string(k) + " (" + PairText(H->Background.Points.GetX(k - 1)) +
                           ", " + PairText(H->Background.Points.GetY(k - 1)) + ")");
        // An empty result says that there is nothing to delete, as in HistogramDoomed.
        if (rows.empty()) return {};
        return {JoinedWithAnd(rows) + " of histogram " + std::to_string(Shown()) + ", emptied on the page"};
      },
      [this](const TRemovalConsent& Asked) {
        // The consent is only noted in the page lists here. The pairs themselves leave the model
        // later, when WriteRows carries out the noted removals.
        for (const int k : FEmptiedRegions) FRegionsOnPage.Remove(k, Asked);
        for (const int k : FEmptiedPoints) FPointsOnPage.Remove(k, Asked);
      });
  FOtherRadiation = new TDeleteCommand(
      this,
      [this]() -> TDoomed {
        // The question is filled in by StorePage just before it runs this command and cleared
        // right after it, whatever the answer, so at any other time the command finds nothing to
        // delete.
        if (FRadiationQuestion.empty()) return {};
        TDoomed doomed{"the scattering factors of histogram " + std::to_string(Shown())};
        doomed.Question = FRadiationQuestion;
        return doomed;
      },
      [this](const TRemovalConsent& Asked) {
        // All entries the page was filled with are marked, not some of them: a change of radiation
        // makes every factor of the histogram unusable. StorePage then deletes the marked ones.
        for (const int e : FEntriesOnPage.Shown()) FEntriesOnPage.Remove(e, Asked);
      });
  UseInstrument1 = new TTBSubmenuItem(PopupMenu1);
  UseInstrument1->SetCaption("Use Instrument");
  PopupMenu1->Items()->Add(UseInstrument1);
  // The captions are the preset titles of this moment.
  for (const TInstrumentNo i : Instruments.Numbers()) {
    auto* item = new TTBItem(UseInstrument1);
    item->SetName("Inst" + std::to_string(i.Value()));
    item->SetCaption(InstrumentTitle(i));
    // The number is captured, not the preset, so a click takes the preset's values as they are
    // then, while the caption stays as it was made here. It is captured by value because the loop
    // variable is gone when the click comes.
    item->SetOnClick([this, i](TObject*) { UseInstrumentClick(i); });
    UseInstrument1->Add(item);
  }
  TabControl1->SetPopupMenu(PopupMenu1);
  SetPopupMenu(PopupMenu1);

  auto dirty = [this](TObject* s) { DirtyHistogram(s); };
  for (TEdit* e : {HistogramSCaleEdit, ThetaMinEdit, ThetaMaxEdit, ThetaStepEdit, Wave1Edit, Wave2Edit, ZeroEdit,
                   RatioEdit, BWEdit, EditWEIDS, PolEdit, edSampleDisplacement, edOffset})
    e->OnChange = dirty;
  for (TCheckBox* c :
       {HistogramScaleCheckBox, CheckBoxWave1, CheckBoxWave2, CheckBoxZero, cbSampleDisplacement, CheckBoxIllumination})
    c->OnClick = dirty;
  seNCycles->OnChange = dirty;
  seNStep->OnChange = dirty;
  for (TPlusStringGrid* g : {BackGrid, IntBackGrid, ExcludedGrid})
    SetGridOnUserChange(g, [this] { DirtyHistogram(this); });
  // The type, the background kind and the number of terms have handlers of their own because they
  // also change which controls or rows the page shows; the other controls only mark it as changed.
  cbType->OnChange = [this](TObject* s) { cbTypeChange(s); };
  cbCalc->OnChange = dirty;
  BackgroundComboBox->OnChange = [this](TObject* s) { BackgroundComboBoxChange(s); };
  cbBackTerms->OnChange = [this](TObject* s) { cbBackTermsChange(s); };
  TabControl1->OnChanging = [this](TObject* s, bool& a) { TabControl1Changing(s, a); };
  TabControl1->OnChange = [this](TObject* s) { TabControl1Change(s); };
  ButtonOK->OnClick = [this](TObject* s) { ButtonOKClick(s); };
  ButtonCancel->OnClick = [this](TObject* s) { ButtonCancelClick(s); };
  ButtonHelp->OnClick = [this](TObject*) { ShowNoHelp(this); };
  ButtonSpec->OnClick = [this](TObject* s) { ButtonSpecClick(s); };
  ButtonForm->OnClick = [this](TObject* s) { ButtonFormClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
  // Laid out for 96 pixels per inch.
  ScaleToScreen();
}

THistogramForm::~THistogramForm() { HistogramForm.Forget(this); }

// Searches the table for the kind: jobTOFCalc stands in row 2, second column, so the boxes show
// item 2 and "Calculation". A kind that is not in the table shows as the first type with
// "Calculation".
void THistogramForm::Setcomboboxes(THistogramJob Kind) {
  bool data = false;
  int type = 0;
  for (int t = 0; t < 4; ++t) {
    if (kHistogramKinds[t][0] == Kind || kHistogramKinds[t][1] == Kind) type = t;
    if (kHistogramKinds[t][0] == Kind) data = true;
  }
  cbType->SetItemIndex(type);
  cbCalc->SetItemIndex(data ? 0 : 1);
}

// The reverse of Setcomboboxes. The clamps turn a box without a selection (-1) into its first
// item, so the table is never read outside its bounds.
THistogramJob THistogramForm::Getcomboboxes() const {
  const int type = std::clamp(cbType->ItemIndex(), 0, 3);
  const int calc = std::clamp(cbCalc->ItemIndex(), 0, 1);
  return kHistogramKinds[type][calc];
}

// Items 0 to 3 give 6, 12, 18 and 24 terms. The largest equals the 24 coefficients a background
// holds, so a further item would also need longer coefficient arrays.
int THistogramForm::Terms() const { return 6 * std::clamp(cbBackTerms->ItemIndex(), 0, 3) + 6; }

// Filling a control from code can raise the same change event as typing, so anything that fills
// the page sets FLoading first; otherwise a page merely shown would count as edited.
void THistogramForm::DirtyHistogram(TObject*) {
  if (FLoading) return;
  FDirty = true;
}

// Sets the labels and the vary boxes but no values. With 6 terms the polynomial rows read B-1, B0
// to B4, those of the other kinds B0 to B5. StorePage and Copy1Click use these labels to name a
// refused cell, so they must fit the kind shown.
void THistogramForm::LayoutBackGrid(int Code, int n) {
  SetGridRowCount(BackGrid, n + 1);
  SetGridCell(BackGrid, 0, 0, "Par:");
  SetGridCell(BackGrid, 1, 0, "Value:");
  if (Code == bkPolynomial) {
    SetGridCell(BackGrid, 0, 1, "B-1");
    for (int r = 2; r <= n; ++r) SetGridCell(BackGrid, 0, r, "B" + std::to_string(r - 2));
  } else {
    for (int r = 1; r <= n; ++r) SetGridCell(BackGrid, 0, r, "B" + std::to_string(r - 1));
  }
  // A box is added only where a row has none, so the ticks in rows that were there before survive
  // a change of the number of terms.
  for (int r = 1; r <= n; ++r)
    if (!GridHasCheck(BackGrid, 2, r)) SetGridCheck(BackGrid, 2, r, false);
  SetGridRowHeight(BackGrid, FRowHeight);
}

// Row r of the grid holds coefficient r (type r + 1); the polynomial puts
// coefficient n in row 1 and coefficients 1 .. n - 1 in rows 2 .. n.
static int CoefficientOfRow(int code, int row, int n) {
  // With 6 terms, row 1 holds coefficient 6 and rows 2 to 6 hold coefficients 1 to 5. The
  // coefficient in row 1 therefore depends on the number of terms: with 12 it is coefficient 12.
  if (code != bkPolynomial) return row;
  return row == 1 ? n : row - 1;
}

// Needs a model, as it asks it for the refined parameters. Precision affects the shown text alone:
// the cell is given the number itself too, so a cell left untouched does not lose digits on
// saving.
void THistogramForm::FillBackGrid(THistogram* H, int Code, int n, int Precision) {
  LayoutBackGrid(Code, n);
  const std::optional<THistogramNo> shown = THistogramNo::Of(Shown());
  for (int r = 1; r <= n; ++r) {
    const int k = CoefficientOfRow(Code, r, n);
    ShowGridNumber(BackGrid, 1, r, At(H->Background.Coefficients, k - 1),
                   CoefficientText(At(H->Background.Coefficients, k - 1), Precision));
    // The box follows the coefficient, not the row: with a polynomial of 6 terms the box in row 1
    // belongs to hpBackground0 plus 5.
    SetGridCheck(BackGrid, 2, r, shown && Model->IsRefined(HistogramParam(*shown, Offset(hpBackground0, k - 1))));
  }
}

void THistogramForm::FillPointsGrid(THistogram* H) {
  SetGridCell(IntBackGrid, 1, 0, "x value");
  SetGridCell(IntBackGrid, 2, 0, "y value");
  // All rows are blanked first, since the grid may still show the longer list of another
  // histogram; a row left over would be read as a new point by the next save.
  for (int r = 1; r <= 50; ++r) {
    SetGridCell(IntBackGrid, 0, r, std::to_string(r));
    SetGridCell(IntBackGrid, 1, r, "");
    SetGridCell(IntBackGrid, 2, r, "");
  }
  // A histogram without points gets the two end points, in the model at once.
  if (H->Background.PointCount() == 0) {
    H->Background.AddPoint(H->Start.Value(), 0);
    H->Background.AddPoint(H->Stop.Value(), 0);
  }
  const TPairList* points = &H->Background.Points;
  for (int i = 0; i < points->Count() && i < 50; ++i) {
    ShowGridNumber(IntBackGrid, 1, i + 1, points->GetX(i), RealToStrFixed(points->GetX(i), 8, 5));
    ShowGridNumber(IntBackGrid, 2, i + 1, points->GetY(i), RealToStrFixed(points->GetY(i), 8, 5));
  }
  // Records the places that the rows above really show, with the same limit of 50. StorePage
  // measures against this record which points were emptied and which the model gained meanwhile.
  FPointsOnPage.Fill(PagePlaces(std::min(points->Count(), 50)));
  SetGridRowHeight(IntBackGrid, FRowHeight);
}

void THistogramForm::FillRegionsGrid(THistogram* H) {
  SetGridCell(ExcludedGrid, 1, 0, "Start");
  SetGridCell(ExcludedGrid, 2, 0, "Stop");
  for (int r = 1; r <= 50; ++r) {
    SetGridCell(ExcludedGrid, 0, r, std::to_string(r));
    SetGridCell(ExcludedGrid, 1, r, "");
    SetGridCell(ExcludedGrid, 2, r, "");
  }
  for (int i = 0; i < H->Excluded.Count() && i < 50; ++i) {
    ShowGridNumber(ExcludedGrid, 1, i + 1, H->Excluded.Regions.GetX(i),
                   RealToStrFixed(H->Excluded.Regions.GetX(i), 8, 5));
    ShowGridNumber(ExcludedGrid, 2, i + 1, H->Excluded.Regions.GetY(i),
                   RealToStrFixed(H->Excluded.Regions.GetY(i), 8, 5));
  }
  // Filled again whenever the rows are, so that row numbers and places in the model's list agree
  // at the start of each edit.
  FRegionsOnPage.Fill(PagePlaces(std::min(H->Excluded.Count(), 50)));
  SetGridRowHeight(ExcludedGrid, FRowHeight);
}

// Changes visibility only and fills nothing, so a caller must also fill the grid or boxes it
// brings up. For a data file all of these controls are hidden.
void THistogramForm::ShowBackgroundControls(int Code) {
  const bool grid = IsGridBackground(Code);
  GridControl(BackGrid)->SetVisible(grid);
  cbBackTerms->SetVisible(grid);
  LabelOffset->SetVisible(Code == bkPolynomial);
  edOffset->SetVisible(Code == bkPolynomial);
  for (TControl* c : std::initializer_list<TControl*>{LabelCycles, seNCycles, LabelSteps, seNStep})
    c->SetVisible(Code == bkAutoSmoothed);
  GridControl(IntBackGrid)->SetVisible(Code == bkUserPoints);
}

// Rebuilds the tabs from the model and goes back to the first histogram, so edits on the page are
// lost; ShowModel refreshes the page and leaves the tabs alone. FShown is taken last, when the
// controls hold what the model gave them.
void THistogramForm::UpdateForm() {
  FLoading = true;
  TabControl1->Tabs()->Clear();
  if (!Model) {
    FLoading = false;
    return;
  }
  for (int i = 1; i <= Model->HistogramCount(); ++i) TabControl1->Tabs()->Add("Histogram" + std::to_string(i));
  if (Model->HistogramCount() > 0) TabControl1->SetTabIndex(0);
  // The boxes must show the histogram's kind before UpdateHistogram runs, because that takes the
  // kind from the boxes and not from the model.
  if (THistogram* h = Model->Histogram(THistogramNo(1))) Setcomboboxes(h->Job);
  FLoading = false;
  UpdateHistogram();
  FShown = TTypedValues::Of(this);
}

void THistogramForm::ShowScale(const THistogram& H, int h) {
  // The flag is put back rather than cleared: UpdateHistogram calls this while it is still filling
  // the page, whereas FollowPage calls it with no loading under way.
  const bool loading = FLoading;
  FLoading = true;
  if (h == 1) {
    HistogramSCaleEdit->ShowNumber(1.0f, "1.0");
    HistogramSCaleEdit->SetEnabled(false);
    HistogramScaleCheckBox->SetChecked(false);
    HistogramScaleCheckBox->SetEnabled(false);
  } else {
    HistogramSCaleEdit->ShowNumber(H.Scale, RealToStrFixed(H.Scale, 8, 4));
    HistogramSCaleEdit->SetEnabled(true);
    HistogramScaleCheckBox->SetEnabled(true);
    HistogramScaleCheckBox->SetChecked(Model->IsRefined(HistogramParam(*THistogramNo::Of(h), hpScale)));
  }
  FLoading = loading;
}

// If histogram 1 is deleted while the page of histogram 2 is shown, that page becomes the first:
// its scale is set to 1 and locked, and its other edits stay. An enabled scale box tells that the
// page was filled as that of a later histogram.
void THistogramForm::FollowPage() {
  // The page shown is its own histogram's; filled anew only when that one went.
  if (!Model || !::FollowPage(TabControl1, "Histogram", Model->Histograms, FPage, [this] { ShowModel(); })) return;
  // Moved to the first place, it is the others' scale.
  if (const THistogram* H = ModelHistogram(Shown()); H && Shown() == 1 && HistogramSCaleEdit->Enabled())
    ShowScale(*H, 1);
}

void THistogramForm::FormShow(TObject*) {
  FMenuTab = -1;
  UpdateForm();
  FDirty = false;
}

void THistogramForm::UpdateHistogram() {
  const int h = Shown();
  const std::optional<THistogramNo> shown = THistogramNo::Of(h);
  THistogram* H = Model ? Model->Histogram(shown) : nullptr;
  if (!H) return;
  // The kind comes from the boxes, so that a type just chosen decides which controls are shown,
  // while the numbers come from the model. A change of type therefore puts the model's values back
  // on the page.
  const THistogramJob k = Getcomboboxes();
  FPage.Fill(H->Lifetime);
  FLoading = true;
  // 1-3: the background.
  cbBackTerms->SetItemIndex(std::clamp(Model->BackTerms, 0, 3));
  // Terms reads the box set two lines above, so it has to come after it.
  const int n = Terms();
  ShowGeneral(edOffset, H->Background.Offset, 7);
  const int code = H->Background.Kind;
  BackgroundComboBox->SetItemIndex(BackgroundItem(code));
  ShowBackgroundControls(code);
  // The points are on the page while the page shows them (FillPointsGrid).
  FPointsOnPage.Fill({});
  FEntriesOnPage.Fill(PagePlaces(H->ScatterFactors.Count()));
  if (IsGridBackground(code)) {
    FillBackGrid(H, code, n, 7);
  } else {
    LayoutBackGrid(bkPolynomial, n);
    if (code == bkAutoSmoothed) {
      seNCycles->SetValue(H->Background.SmoothCycles);
      seNStep->SetValue(H->Background.SmoothSteps);
    }
    if (code == bkUserPoints) FillPointsGrid(H);
  }
  // 4: excluded regions.
  FillRegionsGrid(H);
  // 5: scale, range, instrument values.
  ShowScale(*H, h);
  ThetaMinEdit->ShowNumber(H->Start.Value(), RealToStrFixed(H->Start.Value(), 8, 5));
  ThetaMaxEdit->ShowNumber(H->Stop.Value(), RealToStrFixed(H->Stop.Value(), 8, 5));
  ThetaStepEdit->ShowNumber(H->Step, RealToStrFixed(H->Step, 9, 6));
  ShowGeneral(Wave1Edit, H->Wavelength1, 7);
  ShowGeneral(Wave2Edit, H->Wavelength2, 7);
  ShowGeneral(RatioEdit, H->Ratio, 7);
  ShowGeneral(ZeroEdit, H->Zero, 7);
  ShowGeneral(BWEdit, H->BaseWidth, 3, 1);
  ShowGeneral(EditWEIDS, H->Weighting, 3, 1);
  CheckBoxWave1->SetChecked(Model->IsRefined(HistogramParam(*shown, hpWavelength1)));
  CheckBoxWave2->SetChecked(Model->IsRefined(HistogramParam(*shown, hpWavelength2)));
  CheckBoxZero->SetChecked(Model->IsRefined(HistogramParam(*shown, hpZero)));
  // 6: by kind.
  const bool xray = IsXrayCWJob(k);
  const bool tof = IsTimeOfFlightJob(k);
  const bool ed = IsEnergyDispersiveJob(k);
  // The same field has another meaning for each kind: for time of flight the first box is Difc,
  // for energy-dispersive data the detector angle. StorePage and Copy1Click use the captions to
  // name the box in their messages, so they are set with every fill.
  LabelWave1->SetCaption(tof ? "Difc:" : ed ? "Det. Angle:" : "Wavelength 1:");
  LabelWave2->SetCaption(tof ? "Difa:" : "Wavelength 2:");
  for (TControl* c : std::initializer_list<TControl*>{LabelWave2, Wave2Edit}) c->SetVisible(!ed);
  CheckBoxWave2->SetVisible(tof);
  LabelRatio->SetVisible(IsConstantWavelengthJob(k));
  RatioEdit->SetVisible(IsConstantWavelengthJob(k));
  ButtonSpec->SetEnabled(tof);
  for (TControl* c : std::initializer_list<TControl*>{LabelPol, PolEdit, LabelDisplacement, edSampleDisplacement,
                                                      cbSampleDisplacement, CheckBoxIllumination})
    c->SetVisible(xray);
  if (xray) {
    ShowGeneral(PolEdit, H->Polarisation, 7);
    ShowGeneral(edSampleDisplacement, H->Displacement, 7);
    cbSampleDisplacement->SetChecked(Model->IsRefined(HistogramParam(*shown, hpDisplacement)));
    CheckBoxIllumination->SetChecked(H->Illumination == 1);
  }
  FLoading = false;
  // 7: a kind chosen but not saved leaves the page changed.
  FDirty = k != H->Job;
}

bool THistogramForm::SaveHistogram() { return StorePage(true); }

bool THistogramForm::CheckPage() { return StorePage(false); }

// Works in a fixed order: read all numbers, check them together, ask the questions, write, fill
// the lists again. Nothing is written to the model before the last return of false, so a refusal
// or a "no" leaves it as it was. With Store false it ends after the checks. Without a histogram
// there is nothing to store, and the answer is true so that closing is not blocked.
bool THistogramForm::StorePage(bool Store) {
  const int h = Shown();
  const std::optional<THistogramNo> shown = THistogramNo::Of(h);
  THistogram* H = Model ? Model->Histogram(shown) : nullptr;
  if (!H) return true;
  // Only storing is refused during a run; merely checking the numbers changes nothing and stays
  // possible.
  if (Store && RefuseModelEditDuringRun()) return false;
  const THistogramJob kind = Getcomboboxes();
  const int code = BackgroundCode(BackgroundComboBox->ItemIndex());
  const int n = Terms();
  const bool xray = IsXrayCWJob(kind);
  // Every number of the page is read first, as the input file keeps it; a
  // refused one stops the save.
  namespace L = EngineValueLimits;
  TTypedNumbers f;
  const TInputFileColumns file(*Model);
  const auto kept = [&file](const auto& field, TNumberRule rule = TNumberRule::Single()) {
    return rule.KeptAs(file.Of(field));
  };
  const float offset = f.Real(edOffset, "Offset", kept(H->Background.Offset));
  // Starts as a copy of the model's values, so the coefficients beyond the terms shown are kept:
  // with 6 terms the other 18 go back unchanged.
  std::array<float, 24> coefficients = H->Background.Coefficients;
  std::array<bool, 24> vary{};  // by coefficient
  auto cell = [&](TPlusStringGrid* grid, int c, int r, const std::string& field, const TNumberRule& rule) {
    return f.Real(GridCell(grid, c, r), field, {GridControl(grid), c, r}, rule);
  };
  // A row's pair of a list as the model has it (rows show the pairs in order).
  const auto listed = [&file](const TPairList& list, int column, int row) {
    // A row below the end of the list has no current value. NaN stands for that, as it is equal to
    // no number, not even to itself, and so cannot be mistaken for what was typed.
    const double current = row > list.Count() ? std::numeric_limits<double>::quiet_NaN()
                           : column == 0      ? list.GetX(row - 1)
                                              : list.GetY(row - 1);
    return TNumberRule::Single().KeptAs(file.OfList(&list, column, current));
  };
  if (IsGridBackground(code)) {
    for (int r = 1; r <= n; ++r) {
      // The same mapping as in FillBackGrid, so each value returns to the coefficient it was shown
      // from: with 6 polynomial terms, row 1 is stored in place 5 of the array.
      const int c = CoefficientOfRow(code, r, n);
      At(coefficients, c - 1) =
          cell(BackGrid, 1, r, "Background " + GridCell(BackGrid, 0, r), kept(At(H->Background.Coefficients, c - 1)));
      At(vary, c - 1) = GridChecked(BackGrid, 2, r);
    }
  }
  TPairList points;
  std::vector<int> pointRows, regionRows;
  if (code == bkUserPoints) {
    const TPairList& had = H->Background.Points;
    for (int r = 1; r <= 50; ++r) {
      // A blank x makes the row count as empty, whatever y holds. A row of the excluded regions is
      // different: it counts as soon as either of its cells has text.
      if (TrimText(GridCell(IntBackGrid, 1, r)).empty()) continue;
      const std::string name = "Background point " + std::to_string(r);
      const float x = cell(IntBackGrid, 1, r, name + " x", listed(had, 0, r));
      points.Add(x, cell(IntBackGrid, 2, r, name + " y", listed(had, 1, r)));
      // Runs parallel to the pairs: entry i names the grid row that pair i came from. WriteRows
      // depends on it to tell a changed pair from a new one.
      pointRows.push_back(r);
    }
  }
  TPairList regions;
  const TPairList& hadRegions = H->Excluded.Regions;
  for (int r = 1; r <= 50; ++r) {
    const std::string a = GridCell(ExcludedGrid, 1, r), b = GridCell(ExcludedGrid, 2, r);
    if (TrimText(a).empty() && TrimText(b).empty()) continue;
    const std::string name = "Excluded region " + std::to_string(r);
    const float lo = cell(ExcludedGrid, 1, r, name + " Start", listed(hadRegions, 0, r)),
                hi = cell(ExcludedGrid, 2, r, name + " Stop", listed(hadRegions, 1, r));
    // Bounds typed the wrong way round are swapped, 30 and 20 becoming 20 to 30. A region of no
    // width is dropped like an emptied row, so if the model had it, the user is asked before it
    // goes.
    if (lo != hi) {
      regions.Add(std::min(lo, hi), std::max(lo, hi));
      regionRows.push_back(r);
    }
  }
  // Histogram 1 is the scale of the others: 1, never refined.
  const float scale = h == 1 ? 1.0f : f.Real(HistogramSCaleEdit, "Scale", kept(H->Scale));
  const float start = f.Real(ThetaMinEdit, "Min", kept(H->Start));
  const float stop = f.Real(ThetaMaxEdit, "Max", kept(H->Stop));
  const bool calculation = IsCalculationJob(kind);
  // A calculated pattern is made from its range and step alone.
  const float step = f.Real(ThetaStepEdit, "Step",
                            kept(H->Step, calculation ? TNumberRule::Single().Above(0) : TNumberRule::Single()));
  // The engine works with no wavelength (or Difc) of 0 or below: the energy-dispersive detector angle aside.
  const float wave1 = f.Real(
      Wave1Edit, LabelWave1->Caption(),
      kept(H->Wavelength1, IsEnergyDispersiveJob(kind) ? TNumberRule::Single() : TNumberRule::Single().Above(0)));
  // Stored for every kind, the energy-dispersive one too, where the row is hidden: a preset or a
  // pasted page puts its value there.
  const float wave2 = f.Real(Wave2Edit, LabelWave2->Caption(), kept(H->Wavelength2));
  const float zero = f.Real(ZeroEdit, "Zero", kept(H->Zero));
  const float width = f.Real(BWEdit, "Peak Width", kept(H->BaseWidth, TNumberRule::Single().AtMost(L::MaxBaseWidth)));
  const float weighting = f.Real(EditWEIDS, "Weighting", kept(H->Weighting));
  // Read for X-ray CW only, as the boxes are hidden for the other kinds: a text left in a hidden
  // box must not stop the save. The model's own value stands in instead.
  const float pol = xray ? f.Real(PolEdit, "Polarisation", kept(H->Polarisation)) : H->Polarisation;
  const float displacement =
      xray ? f.Real(edSampleDisplacement, "Displacement", kept(H->Displacement)) : H->Displacement;
  const float ratio = IsTimeOfFlightJob(kind) ? H->Ratio : f.Real(RatioEdit, "Ratio", kept(H->Ratio));
  const bool smoothed = code == bkAutoSmoothed;
  const int cycles = smoothed ? f.Int(seNCycles) : 0, steps = smoothed ? f.Int(seNStep) : 0;
  // What the page's numbers say together.
  const auto number = [](double v) { return FloatToStrF(v, ffGeneral, 7, 0); };
  // The combined checks run only when all numbers were read, so a number already refused does not
  // bring a second, misleading complaint. Equal Min and Max pass this one and are refused by the
  // next only for a calculated pattern.
  if (f.Ok() && start > stop)
    f.Refuse("Min (" + number(start) + ") lies above Max (" + number(stop) + ") in histogram " + std::to_string(h) +
                 ": the range runs from Min up to Max.",
             {ThetaMinEdit});
  if (f.Ok() && calculation && !(stop > start))
    f.Refuse("Min and Max of histogram " + std::to_string(h) + " are both " + number(start) +
                 ": a calculated pattern needs a range.",
             {ThetaMaxEdit});
  // The step cannot be 0 in this division, since for a calculation the rule above accepts only
  // steps over 0. From 5 to 150 in steps of 0.01 makes 145 / 0.01 + 1 = 14501 points.
  if (f.Ok() && calculation && (static_cast<double>(stop) - start) / step + 1 > L::MaxPointsPerHistogram)
    f.Refuse("Min " + number(start) + " to Max " + number(stop) + " in steps of " + number(step) + " make more than " +
                 number(L::MaxPointsPerHistogram) + " points, more than the refinement engine takes (histogram " +
                 std::to_string(h) + ").",
             {ThetaStepEdit});
  if (f.Ok()) {
    // A trial background holding what the page says, so that it can be judged as a whole before
    // anything in the model is changed.
    zv_model::TBackGround background;
    background.Kind = code;
    background.Coefficients = coefficients;
    for (int i = 0; i < points.Count(); ++i) background.AddPoint(points.GetX(i), points.GetY(i));
    if (const std::string why = BackgroundRefusal(background, n); !why.empty())
      f.Refuse(
          "The background of histogram " + std::to_string(h) + ": " + why + "; the refinement engine refuses it so.",
          {GridControl(code == bkUserPoints ? IntBackGrid : BackGrid)});
  }
  if (!f.Check()) return false;
  if (!Store) return true;
  // The page is written back by difference: what the model holds that the
  // page no longer does goes only after its question, answered here.
  // A region or point added in the plot since the page was filled is on
  // neither: the page would drop it unasked.
  for (const auto& [page, inModel, rows, what] :
       {std::tuple{&FRegionsOnPage, H->Excluded.Count(), &regionRows, "excluded region"},
        std::tuple{&FPointsOnPage, code == bkUserPoints ? H->Background.PointCount() : 0, &pointRows,
                   "background point"}}) {
    // With two regions shown and a third added in the plot, the model has places 1 to 3 and the
    // page rows 1 and 2: place 3 is missing from the rows and was never shown, so the save stops.
    // A missing place that was shown is a row the user emptied, and is asked about below.
    const std::vector<int> unasked = page->Unasked(PagePlaces(std::min(inModel, 50)), *rows);
    const auto gained = std::find_if(unasked.begin(), unasked.end(), [&](int k) { return !page->Shows(k); });
    if (gained != unasked.end()) {
      ShowMessage("Histogram " + std::to_string(h) + " has gained " + what + " " + std::to_string(*gained) +
                  " since its page was shown: the page is not saved, so that the model keeps it. Cancel, and "
                  "open the window again to see it.");
      return false;
    }
  }
  FEmptiedRegions = FRegionsOnPage.Unasked(FRegionsOnPage.Shown(), regionRows);
  // For another background kind the points are neither read nor written. pointRows is then empty,
  // and without this condition every point shown earlier would seem to have been emptied by the
  // user.
  FEmptiedPoints = code == bkUserPoints ? FPointsOnPage.Unasked(FPointsOnPage.Shown(), pointRows) : std::vector<int>();
  if ((!FEmptiedRegions.empty() || !FEmptiedPoints.empty()) && !FEmptiedRows->Execute()) return false;
  // The scattering factors of an X-ray CW histogram are form factors, those
  // of every other kind lengths or f' alone: a histogram that changes
  // between them cannot keep its own (the input file could not even hold a
  // length as a form factor).
  const bool otherRadiation = IsXrayCWJob(kind) != IsXrayCWJob(H->Job) && H->ScatterFactors.Count() > 0;
  if (otherRadiation) {
    std::vector<std::string> symbols;
    for (const auto& e : H->ScatterFactors.Items) symbols.push_back(TrimText(e->Symbol));
    FRadiationQuestion = "Histogram " + std::to_string(h) + " holds scattering factors made for " +
                         HistogramKindName(H->Job) + " (" + JoinedWithAnd(symbols) + "); as " +
                         HistogramKindName(kind) +
                         " it cannot use them. Delete them, so that the element tables give its scattering "
                         "factors? (Form Factors can add others afterwards.)";
    const bool asked = FOtherRadiation->Execute();
    FRadiationQuestion.clear();
    if (!asked) return false;
  }

  TParameterList& P = Model->Parameters;
  // The entries go last first: those before keep their numbers.
  std::vector<int> entries = FEntriesOnPage.Leaving({});
  std::sort(entries.rbegin(), entries.rend());
  for (const int k : entries)
    if (const std::optional<TEntryNo> e = TEntryNo::Of(k); e && H->ScatterFactors.Entry(e))
      FEntriesOnPage.WriteRemoval(k, [&](const TRemovalConsent& asked) {
        // The refine flags are addressed by the number of the entry, so they are cleared while
        // that number still names it.
        P.SetRefined(ScatterParam(*shown, *e, scFPrime), false);
        P.SetRefined(ScatterParam(*shown, *e, scFDoublePrime), false);
        H->ScatterFactors.Delete(*e, asked);
      });
  // 1-2.
  H->Job = kind;
  // The number of terms belongs to the model, not to this histogram, so a change here holds for
  // the backgrounds of all histograms. What is stored is the item: 1 stands for 12 terms.
  Model->BackTerms = std::clamp(cbBackTerms->ItemIndex(), 0, 3);
  H->Background.Offset = offset;
  H->Background.Kind = code;
  H->Background.SmoothCycles = 0;
  H->Background.SmoothSteps = 0;
  // 4: a background without coefficients refines none.
  if (code == bkDataFile || code == bkUserPoints || code == bkAutoSmoothed)
    for (const auto t : ParamTypes(hpBackground0, hpBackground23)) P.SetRefined(HistogramParam(*shown, t), false);
  if (smoothed) {
    H->Background.SmoothCycles = cycles;
    H->Background.SmoothSteps = steps;
  }
  // 3, 5: the points of the page (the two end points when it held none).
  if (code == bkUserPoints) {
    if (points.Count() == 0) {
      points.Add(start, 0);
      points.Add(stop, 0);
      // Rows 51 and 52 do not exist in the grid and so were never shown. WriteRows therefore takes
      // both end points as new and adds them, instead of writing them over pairs that are no
      // longer there.
      pointRows = {51, 52};
    }
    WriteRows(FPointsOnPage, H->Background.Points, pointRows, points,
              [H](float x, float y) { H->Background.AddPoint(x, y); });
  }
  // 6-7.
  if (IsGridBackground(code)) {
    H->Background.Coefficients = coefficients;
    for (int k = 0; k < n; ++k) P.SetRefined(HistogramParam(*shown, Offset(hpBackground0, k)), At(vary, k));
  }
  // 8.
  WriteRows(FRegionsOnPage, H->Excluded.Regions, regionRows, regions,
            [H](float lo, float hi) { H->Excluded.AddRegion(THistogramX(lo), THistogramX(hi)); });
  // 9.
  H->Scale = scale;
  P.SetRefined(HistogramParam(*shown, hpScale), h != 1 && HistogramScaleCheckBox->Checked());
  H->Start = THistogramX(start);
  H->Stop = THistogramX(stop);
  H->Step = step;
  H->Wavelength1 = wave1;
  H->Wavelength2 = wave2;
  H->Zero = zero;
  H->BaseWidth = width;
  H->Weighting = weighting;
  H->Illumination = CheckBoxIllumination->Checked() && xray ? 1 : 0;
  P.SetRefined(HistogramParam(*shown, hpWavelength1), CheckBoxWave1->Checked());
  // The second box is visible for time of flight only. A tick left in it while hidden must not
  // make the parameter refined, hence the test of the kind.
  P.SetRefined(HistogramParam(*shown, hpWavelength2), CheckBoxWave2->Checked() && IsTimeOfFlightJob(kind));
  P.SetRefined(HistogramParam(*shown, hpZero), CheckBoxZero->Checked());
  // 10.
  H->HasDisplacement = 0;
  // Cleared for every kind first and set again for X-ray CW alone, so a histogram changed from
  // X-ray to another kind does not go on refining a displacement it no longer shows.
  P.SetRefined(HistogramParam(*shown, hpDisplacement), false);
  if (xray) {
    H->Polarisation = pol;
    H->Displacement = displacement;
    P.SetRefined(HistogramParam(*shown, hpDisplacement), cbSampleDisplacement->Checked());
    // A displacement of 0 still counts when its box is ticked, because the refinement may then
    // move it away from 0.
    H->HasDisplacement = displacement != 0 || cbSampleDisplacement->Checked() ? 1 : 0;
  }
  // 11.
  H->Ratio = ratio;
  // The rows show the model's lists again, each in its place (a row
  // emptied closes up), as the page's lists are filled anew.
  FLoading = true;
  // After row 2 of three regions was emptied, the model holds two, and the old third now belongs
  // in row 2. Filling again also renews the record of places, without which the next save would
  // compare with outdated row numbers.
  FillRegionsGrid(H);
  if (code == bkUserPoints) FillPointsGrid(H);
  FLoading = false;
  FEntriesOnPage.Fill(PagePlaces(H->ScatterFactors.Count()));
  FDirty = false;
  // The new starting point for Unconfirmed, taken after the rows were filled again so that their
  // new order does not count as an edit.
  FShown = TTypedValues::Of(this);
  // A kind the histogram's profile does not fit is kept (its profile is
  // chosen in the Sample window), and said.
  if (const std::string misfit = ProfileMisfit(H->Profile, H->Job, h); !misfit.empty())
    ShowMessage(misfit + " Choose one that fits in the Sample window before refining.");
  return true;
}

bool THistogramForm::ConfirmPage() { return SaveHistogram(); }

// AcceptChanges can spare the user the question only where AlwaysAsk is false: a tab change and
// the menu commands pass false, closing the window passes true. False means that the page has to
// stay.
bool THistogramForm::LeavePage(bool AlwaysAsk) {
  return LeaveEditedPage(
      FDirty, AlwaysAsk || !AcceptChanges, [this] { return ConfirmPage(); }, [this] { FDirty = false; });
}

// Drops all edits of the page, a type chosen but not saved included: the boxes get the model's
// kind first, since UpdateHistogram would otherwise lay out the page for the kind still chosen
// there.
void THistogramForm::ShowModel() {
  if (THistogram* h = ModelHistogram(Shown())) {
    FLoading = true;
    Setcomboboxes(h->Job);
    FLoading = false;
  }
  UpdateHistogram();
  FDirty = false;
  FShown = TTypedValues::Of(this);
}

// Compares the controls with FShown, which UpdateForm, ShowModel and a completed StorePage renew.
// A new place that fills the whole page has to renew it too, or the model's own values would count
// as the user's.
TTypedValues THistogramForm::Unconfirmed() { return TTypedValues::Of(this).Besides(FShown); }

// The changes are applied twice because the first pass sets the kind and the number of terms on
// which the grid's rows depend. If they raise 6 terms to 12, rows 7 to 12 exist for certain only
// after the layout, and the second pass fills them. ShowModel comes first, so that whatever was
// not changed shows the model.
void THistogramForm::PutUnconfirmed(const TTypedValues& Changes) {
  ShowModel();
  FLoading = true;
  Changes.Apply();
  // The background grid laid out for the terms and kind put back (its row
  // labels and vary boxes), then its boxes set.
  const int code = BackgroundCode(BackgroundComboBox->ItemIndex());
  ShowBackgroundControls(code);
  LayoutBackGrid(code, Terms());
  Changes.Apply();
  FLoading = false;
  FDirty = true;
}

// Called while the old tab is still the current one, so LeavePage stores or drops the page being
// left, not the one being opened.
void THistogramForm::TabControl1Changing(TObject*, bool& AllowChange) { AllowChange = LeavePage(false); }

void THistogramForm::TabControl1Change(TObject*) {
  // The tab a menu was opened over is forgotten: a later command acts on the page shown.
  FMenuTab = -1;
  ShowModel();
}

void THistogramForm::cbTypeChange(TObject*) {
  if (FLoading) return;
  // The mark has to come after this call, which ends by setting FDirty from the kind alone.
  UpdateHistogram();
  DirtyHistogram(this);
}

// The coefficients are shown anew from the model because the rows mean something else in the new
// kind: row 1 is the last coefficient of a polynomial but the first of the others. The kind itself
// reaches the model only when the page is stored.
void THistogramForm::BackgroundComboBoxChange(TObject*) {
  if (FLoading) return;
  THistogram* H = ModelHistogram(Shown());
  if (!H) return;
  const int code = BackgroundCode(BackgroundComboBox->ItemIndex());
  ShowBackgroundControls(code);
  FLoading = true;
  if (code == bkUserPoints) FillPointsGrid(H);
  if (IsGridBackground(code)) {
    FillBackGrid(H, code, Terms(), 5);
    SetGridColWidth(BackGrid, 2, 16);
  }
  FLoading = false;
  DirtyHistogram(this);
}

void THistogramForm::cbBackTermsChange(TObject*) {
  if (FLoading) return;
  DirtyHistogram(this);
  const int code = BackgroundCode(BackgroundComboBox->ItemIndex()), n = Terms();
  // Rows that already hold text are not touched, so typed values survive the change; going from 6
  // to 12 terms, the blank rows 7 to 12 are filled below.
  LayoutBackGrid(code, n);
  // Rows that come with more terms show the model's values, not blanks
  // that would not convert.
  if (THistogram* H = ModelHistogram(Shown()))
    for (int r = 1; r <= n; ++r)
      if (TrimText(GridCell(BackGrid, 1, r)).empty())
        ShowGridNumber(BackGrid, 1, r, At(H->Background.Coefficients, CoefficientOfRow(code, r, n) - 1),
                       CoefficientText(At(H->Background.Coefficients, CoefficientOfRow(code, r, n) - 1)));
}

void THistogramForm::ButtonOKClick(TObject*) {
  if (!ConfirmPage()) return;
  // Hiding does not go through FormCloseQuery, and needs no question there: the page has just been
  // stored.
  Hide();
}

void THistogramForm::ButtonCancelClick(TObject*) {
  // Cancel drops what the page holds: nothing is left to ask about.
  FDirty = false;
  Close();
}

void THistogramForm::FormCloseQuery(TObject*, bool& CanClose) { CanClose = LeavePage(true); }

void THistogramForm::FormClose(TObject*, TCloseAction& Action) {
  // The shared pointer is cleared if it names a control of this window, so that it does not lead
  // back into a window that is closed. The form is hidden and not destroyed, and FormShow fills it
  // anew the next time.
  if (LastActiveControl && LastActiveControl->Owner() == this) LastActiveControl = nullptr;
  Action = caHide;
}

void THistogramForm::FormDeactivate(TObject*) { LastActiveControl = ActiveControl(); }

void THistogramForm::ButtonSpecClick(TObject*) {
  // The dialog learns from its Tag which histogram it works on, counted from 1. It lives on the
  // stack, which suffices because ShowModal returns only when it is closed.
  TFormSpectrum form(this);
  form.SetTag(Shown());
  form.ShowModal();
}

void THistogramForm::ButtonFormClick(TObject*) {
  TFormScatter form(this);
  form.SetTag(Shown());
  form.ShowModal();
}

void THistogramForm::UseInstrumentClick(TInstrumentNo i) {
  // The page of the tab the menu was opened on takes the preset.
  if (!ShowMenuTab()) return;
  // The preset goes into the controls only. OK reads and checks its values like typed ones, and a
  // field the preset does not have keeps what the page shows.
  const TInstrument& p = Instruments[i];
  cbType->SetItemIndex(std::clamp(p.Radiation, 0, 3));
  ShowGeneral(ThetaMinEdit, p.Start, 7);
  ShowGeneral(ThetaStepEdit, p.Step, 7);
  ShowGeneral(ThetaMaxEdit, p.Stop, 7);
  ShowGeneral(Wave1Edit, p.Wave1, 7);
  ShowGeneral(Wave2Edit, p.Wave2, 7);
  ShowGeneral(ZeroEdit, p.Zero, 7);
  ShowGeneral(RatioEdit, p.Ratio, 7);
  ShowGeneral(PolEdit, p.Pol, 7);
}

void THistogramForm::PopupMenu1Popup(TObject*) {
  // A right click on the tabs names its tab; on the page, or by a key, the page shown.
  const TPoint client = TabControl1->ScreenToClient(PopupMenu1->PopupPoint());
  FMenuTab = PopupMenu1->PopupComponent() == TabControl1 ? TabControl1->IndexOfTabAt(client.X, client.Y) : -1;
  // The model must keep at least one histogram. HistogramDoomed and DeleteHistogram make the same
  // test, since Cut stays enabled and reaches them too.
  DeleteHistogram1->SetEnabled(Model && Model->HistogramCount() > 1);
}

int THistogramForm::MenuHistogram() const {
  // Tabs count from 0 and histograms from 1: a menu opened over tab 2 acts on histogram 3. When no
  // tab was hit (-1), or the tab is gone since, the histogram shown is meant.
  return FMenuTab >= 0 && FMenuTab < TabControl1->Tabs()->Count() ? FMenuTab + 1 : Shown();
}

// Takes the steps of a click on a tab: the present page is left first, with its edits stored or
// dropped, then the other one is filled. On false the user stays where he was, and the command
// must not go on.
bool THistogramForm::ShowMenuTab() {
  const int n = MenuHistogram();
  if (n == Shown()) return true;
  if (!LeavePage(false)) return false;
  TabControl1->SetTabIndex(n - 1);
  ShowModel();
  return true;
}

// Both Cut and Delete ask this for what they would remove; an empty answer means nothing can go,
// because there is no model, no such histogram or only this one.
TDoomed THistogramForm::HistogramDoomed(int n) const {
  if (!Model || Model->HistogramCount() <= 1 || !Model->Histogram(THistogramNo::Of(n))) return {};
  return {"histogram " + std::to_string(n) + " with its samples and refined parameters"};
}

void THistogramForm::NewHistogram1Click(TObject*) {
  if (!Model || !Model->Loaded || RefuseModelEditDuringRun()) return;
  Model->NewHistogram();
  // Only the tab is added, under the number of the last histogram. The page shown is not filled
  // again, so edits on it stay.
  TabControl1->Tabs()->Add("Histogram" + std::to_string(Model->HistogramCount()));
}

// Leaves the tabs and the page alone; the caller runs FollowPage for them, and only after true,
// when a histogram really went.
bool THistogramForm::DeleteHistogram(int n, const TRemovalConsent& Asked) {
  const std::optional<THistogramNo> number = THistogramNo::Of(n);
  if (!Model || Model->HistogramCount() <= 1 || !Model->Histogram(number)) return false;
  Model->DeleteHistogram(*number, Asked);
  return true;
}

void THistogramForm::Copy1Click(TObject*) {
  // The page of the tab the menu was opened on is copied, whole or not at
  // all: a text that is no number is said, not copied as 0.
  FCopied = false;
  if (!ShowMenuTab()) return;
  TTypedNumbers read;
  // Everything is read into this local histogram first and passed on only after the check, so a
  // refused number leaves an earlier copy in the clipboard intact. The refine boxes and the
  // excluded regions are not part of a copy.
  THistogram c;
  c.Job = Getcomboboxes();
  c.Start = THistogramX(read.Real(ThetaMinEdit, "Min"));
  c.Stop = THistogramX(read.Real(ThetaMaxEdit, "Max"));
  c.Wavelength1 = read.Real(Wave1Edit, LabelWave1->Caption());
  c.Wavelength2 = read.Real(Wave2Edit, LabelWave2->Caption());
  c.Zero = read.Real(ZeroEdit, "Zero");
  c.Ratio = read.Real(RatioEdit, "Ratio");
  c.BaseWidth = read.Real(BWEdit, "Peak Width");
  c.Weighting = read.Real(EditWEIDS, "Weighting");
  if (c.IsXrayCW()) {
    c.Polarisation = read.Real(PolEdit, "Polarisation");
    c.Displacement = read.Real(edSampleDisplacement, "Displacement");
  }
  c.Background.Offset = read.Real(edOffset, "Offset");
  c.Background.SmoothSteps = read.Int(seNStep);
  c.Background.SmoothCycles = read.Int(seNCycles);
  // One row is the header, hence the 1 taken off. The clipboard keeps the cells by row and not by
  // CoefficientOfRow, and Paste1Click puts them back by row: a polynomial's B-1 is in place 0 here
  // but in place n - 1 in the model.
  const int n = std::min(Terms(), GridRowCount(BackGrid) - 1);
  for (int r = 1; r <= n; ++r)
    At(c.Background.Coefficients, r - 1) =
        read.Real(GridCell(BackGrid, 1, r), "Background " + GridCell(BackGrid, 0, r), {GridControl(BackGrid), 1, r});
  FCopied = read.Check();
  if (!FCopied) return;
  // The background kind is kept as the item of its list, beside the clipboard histogram, whose own
  // Kind is not set by a copy.
  FClipboardBackgroundItem = BackgroundComboBox->ItemIndex();
  THistogram& kept = *FClipboard;
  kept.Job = c.Job;
  kept.Start = c.Start;
  kept.Stop = c.Stop;
  kept.Wavelength1 = c.Wavelength1;
  kept.Wavelength2 = c.Wavelength2;
  kept.Zero = c.Zero;
  kept.Ratio = c.Ratio;
  kept.BaseWidth = c.BaseWidth;
  kept.Weighting = c.Weighting;
  if (c.IsXrayCW()) {
    kept.Polarisation = c.Polarisation;
    kept.Displacement = c.Displacement;
  }
  kept.Background.Offset = c.Background.Offset;
  kept.Background.SmoothSteps = c.Background.SmoothSteps;
  kept.Background.SmoothCycles = c.Background.SmoothCycles;
  for (int r = 1; r <= n; ++r) At(kept.Background.Coefficients, r - 1) = At(c.Background.Coefficients, r - 1);
}

void THistogramForm::Paste1Click(TObject*) {
  // Into the page of the tab the menu was opened on.
  if (!ShowMenuTab()) return;
  // Fills the controls only; the model takes the pasted values when the page is stored, after the
  // same checks as typed ones.
  const THistogram& c = *FClipboard;
  Setcomboboxes(c.Job);
  ShowGeneral(ThetaMinEdit, c.Start.Value(), 7);
  ShowGeneral(ThetaMaxEdit, c.Stop.Value(), 7);
  ShowGeneral(Wave1Edit, c.Wavelength1, 7);
  ShowGeneral(Wave2Edit, c.Wavelength2, 7);
  ShowGeneral(ZeroEdit, c.Zero, 7);
  ShowGeneral(RatioEdit, c.Ratio, 7);
  ShowGeneral(BWEdit, c.BaseWidth, 7);
  ShowGeneral(EditWEIDS, c.Weighting, 7);
  ShowGeneral(PolEdit, c.Polarisation, 7);
  ShowGeneral(edSampleDisplacement, c.Displacement, 7);
  ShowGeneral(edOffset, c.Background.Offset, 7);
  seNStep->SetValue(c.Background.SmoothSteps);
  seNCycles->SetValue(c.Background.SmoothCycles);
  const int n = std::min(12, GridRowCount(BackGrid) - 1);
  for (int r = 1; r <= n; ++r)
    ShowGridNumber(BackGrid, 1, r, At(c.Background.Coefficients, r - 1),
                   FloatToStrF(At(c.Background.Coefficients, r - 1), ffFixed, 4, 5));
  BackgroundComboBox->SetItemIndex(FClipboardBackgroundItem);
  // Marks the page whatever the controls reported while they were filled, so that leaving it does
  // not lose the pasted values unasked.
  DirtyHistogram(this);
}
