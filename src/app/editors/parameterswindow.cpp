// The parameters window and its grid (the rows come from parameterstable.cpp).
#include "app/editors/parameterswindow.h"

#include <algorithm>

#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "grid/plusgrid.h"
#include "platform/rtl/format.h"
#include "platform/rtl/positions.h"
#include "platform/ui/controls/radio.h"

// Shows the model's parameters in a grid with three filter boxes above the buttons. Showing the
// window rebuilds the phase and histogram boxes from the model, and a change in a box leads to
// FillTable, which fetches new rows into FRows and rewrites the grid from them. Grid row r stands
// for FRows[r - 1], since row 0 is the header; the colouring of column 0 relies on that, so the
// two must be changed together. Closing hides the window and keeps the object.
TStartUpWindow<TFormParameters> FormParameters;

ZV_CLASS_IMPL_NOPROPS(TFormParameters, TForm)

namespace {

// Column 3 has width 0: it holds the type number, out of the user's sight but still readable
// through CellText.
constexpr int kColumnWidths[6] = {20, 20, 100, 0, 60, 16};
// Indexed by histogram number modulo 9, so histogram 1 is red, histogram 9 falls on clNone and
// stays uncoloured, and histogram 10 is red again.
const TColor kHistogramColours[9] = {clNone, clRed, clGreen, clYellow, clAqua, clWhite, clFuchsia, clNavy, clMaroon};

std::string ValueText(float v) {
  // Works on a copy, so the point as decimal separator applies here and the program's own settings
  // stay as they are.
  TFormatSettings s = FormatSettings;
  s.DecimalSeparator = '.';
  return FloatToStrF(v, ffGeneral, 6, 5, s);
}

}  // namespace

// Builds the parameters window: the view choices above the grid of refined
// parameters, OK and Cancel, and the line saying whether it only views.
TFormParameters::TFormParameters(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormParameters");
  SetCaption("Parameters");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  SetClientWidth(446);
  SetClientHeight(360);
  // The list grows with the window; the buttons and the status line keep to
  // its bottom, below the View group at the least height.
  SetMinWidth(446);
  SetMinHeight(240);

  auto* view = NewGroup(this, this, "View", 264, 6, 176, 110);
  // The phase and histogram boxes start empty because their entries depend on the model; FormShow
  // fills them.
  cbPhases = NewList(this, view, "", 3, 22, 170, {});
  cbHistograms = NewList(this, view, "", 3, 50, 170, {});
  cbSample = NewList(this, view, "", 3, 78, 170, {"All Parameters", "Peak Shape parameters only"});
  cbSample->SetItemIndex(0);

  psgparameters = NewPlusGrid(this, this, "psgparameters", 6, 6, 250, 322);
  psgparameters->SetAnchors({akLeft, akTop, akBottom});
  psgparameters->SetLook(glClassic);
  psgparameters->SetColCount(6);
  // The header and one body row, the least the grid ever has; FillTable keeps to the same minimum.
  psgparameters->SetRowCount(2);
  psgparameters->SetFixedRows(1);
  psgparameters->SetFixedCols(2);
  psgparameters->SetDefaultRowHeight(18);
  psgparameters->SetScrollBars(ssVertical);
  psgparameters->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
  for (int c = 0; c < 6; ++c) psgparameters->SetColWidths(c, kColumnWidths[c]);
  psgparameters->SetCells(0, 0, "H");
  psgparameters->SetCells(1, 0, "P");
  psgparameters->SetCells(2, 0, "Parameter");
  psgparameters->SetCells(4, 0, "Value");
  psgparameters->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
    psgparametersGetCellColor(s, r, c, st, b, f);
  };

  Button1 = NewButton(this, this, "OK", 280, 300);
  Button1->SetVisible(false);
  Button2 = NewButton(this, this, "Cancel", 364, 300);
  Button2->SetCancel(true);
  StatusLabel = NewSizedLabel(this, this, "Currently Viewing Only", 6, 338, 300, 16);
  // They keep to the bottom as the list grows.
  Button1->SetAnchors({akLeft, akBottom});
  Button2->SetAnchors({akLeft, akBottom});
  StatusLabel->SetAnchors({akLeft, akBottom});

  // Hooked up after the grid and the boxes exist, because the handlers reach FillTable, which uses
  // them all.
  cbPhases->OnChange = [this](TObject* s) { cbPhasesChange(s); };
  cbHistograms->OnChange = [this](TObject* s) { cbHistogramsChange(s); };
  cbSample->OnChange = [this](TObject* s) { cbSampleChange(s); };
  Button2->OnClick = [this](TObject* s) { Button2Click(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
}

TFormParameters::~TFormParameters() {
  FormParameters.Forget(this);
  // The last active control may belong to this window; the pointer is cleared here, before the
  // base class destroys the controls, so that it does not dangle.
  TControl* last = GetLastActiveControl();
  if (last && last->Owner() == this) SetLastActiveControl(nullptr);
}

// Runs at every showing, so the boxes follow a model that has gained or lost phases since, and the
// filters go back to showing everything. "All" must stay the first entry: it makes an item's index
// equal to its number, "Phase 2" at index 2, and FillTable passes the index on as the filter.
void TFormParameters::FormShow(TObject*) {
  cbPhases->Items()->Clear();
  cbPhases->Items()->Add("All Phases");
  for (int p = 1; p <= ModelPhaseCount(); ++p) cbPhases->Items()->Add("Phase " + std::to_string(p));
  cbPhases->SetItemIndex(0);
  cbHistograms->Items()->Clear();
  cbHistograms->Items()->Add("All Histograms");
  for (int h = 1; h <= ModelHistogramCount(); ++h) cbHistograms->Items()->Add("Histogram " + std::to_string(h));
  cbHistograms->SetItemIndex(0);
  cbSample->SetItemIndex(0);
  FillTable();
}

void TFormParameters::FillTable() {
  // A box without a selection has index -1, which is raised to 0 and so means all.
  FRows = ParameterRows(std::max(0, cbPhases->ItemIndex()), std::max(0, cbHistograms->ItemIndex()),
                        cbSample->ItemIndex() == 1);
  TPlusStringGrid* g = psgparameters;
  // The old rows are emptied, check boxes included, while the row count still covers them; after
  // shrinking, the loop would no longer reach the dropped ones.
  for (int r = 1; r < g->RowCount(); ++r) {
    for (int c = 0; c < 6; ++c) g->SetCells(c, r, "");
    g->RemoveCellGraphic(CellOfGrid(5, r));
  }
  // No rows still give 2, the header and a blank line; 5 rows give 6.
  g->SetRowCount(std::max(2, static_cast<int>(FRows.size()) + 1));
  for (size_t i = 0; i < FRows.size(); ++i) {
    const TParameterRow& row = FRows[i];
    const int r = static_cast<int>(i) + 1;
    g->SetCells(0, r, std::to_string(row.Histogram));
    g->SetCells(1, r, std::to_string(row.Phase));
    g->SetCells(2, r, row.Name);
    g->SetCells(3, r, std::to_string(row.Type));
    // The grid gets the number itself beside its text, which is rounded to 6 significant digits.
    g->SetCellNumber(4, r, row.Value, ValueText(row.Value));
    g->AddCellCheckBox(CellOfGrid(5, r), row.Refined, false);
  }
  // Back to the first row below the header, as the earlier scroll position belonged to another
  // list.
  g->SetTopRow(1);
}

void TFormParameters::cbPhasesChange(TObject*) { FillTable(); }
void TFormParameters::cbHistogramsChange(TObject*) { FillTable(); }
void TFormParameters::cbSampleChange(TObject*) { FillTable(); }
void TFormParameters::Button2Click(TObject*) { Close(); }

std::string TFormParameters::CellText(int ACol, int ARow) const { return psgparameters->Cells(ACol, ARow); }

int TFormParameters::RowCount() const { return psgparameters->RowCount(); }

bool TFormParameters::RowChecked(int ARow) const {
  // Starts as false so that the result is defined even if the grid reports no state for the row.
  bool state = false;
  psgparameters->GetCellCheckState(CellOfGrid(5, ARow), state);
  return state;
}

TColor TFormParameters::HistogramColour(int ARow) const {
  // Turns away the header and the blank row of an empty table, neither of which has an entry in
  // FRows.
  if (ARow < 1 || ARow > static_cast<int>(FRows.size())) return clNone;
  return kHistogramColours[At(FRows, ARow - 1).Histogram % 9];
}

void TFormParameters::psgparametersGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont*) {
  if (ACol != 0) return;
  const TColor c = HistogramColour(ARow);
  // clNone means leaving the brush as the grid prepared it, not painting with that value.
  if (c != clNone) ABrush->SetColor(c);
}

void TFormParameters::FormClose(TObject*, TCloseAction& Action) {
  // Forgets the control noted by FormDeactivate, since the window it may belong to is about to be
  // hidden.
  SetLastActiveControl(nullptr);
  Action = caHide;
}

void TFormParameters::FormDeactivate(TObject*) {
  // A deactivation arriving once the window is hidden records nothing, so it cannot bring back
  // what FormClose cleared.
  if (Visible()) SetLastActiveControl(ActiveControl());
}
