// The watch window: a grid of the refined parameters' values and errors, coloured by how each value moved.
#include "app/refine/watchwindow.h"

#include <algorithm>
#include <cmath>

#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/components/positionsaver.h"
#include "grid/plusgrid.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/typednumber.h"

TStartUpWindow<TFormWatch> FormWatch;

ZV_CLASS_IMPL_NOPROPS(TFormWatch, TForm)

// Builds the watch window: the grid of watched values above the code box,
// and the saver of its place.
TFormWatch::TFormWatch(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormWatch");
  SetCaption("Watch");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  // Its controls and toolbar buttons show their hints while the program shows hints.
  SetShowHint(true);
  SetBorderStyle(bsSizeToolWin);
  SetBorderIcons({biSystemMenu});
  SetClientWidth(261);
  SetClientHeight(415);

  GroupBox1 = NewGroup(this, this, "Code", 0, ClientHeight() - 76, ClientWidth(), 76);
  GroupBox1->SetName("GroupBox1");
  GroupBox1->SetAlign(alBottom);
  // The key to the grid's colours, a line each.
  const struct {
    TLabel** Label;
    const char* Caption;
    TColor Colour;
  } keys[] = {{&LabelStable, "Stable parameter", clBlack},
              {&LabelErrorLarger, "Error is larger than parameter value", clBlue},
              {&LabelShiftLarger, "Shift in parameter was larger than the error", clRed}};
  for (int row = 0; row < 3; ++row) {
    *keys[row].Label = NewLabel(this, GroupBox1, keys[row].Caption, 8, 18 + row * 18);
    (*keys[row].Label)->Font()->SetColor(keys[row].Colour);
  }

  asGrid = NewPlusGrid(this, this, "asGrid", 0, 0, ClientWidth(), ClientHeight() - 76);
  asGrid->SetAlign(alClient);
  asGrid->SetLook(glClassic);
  asGrid->SetFlat(true);
  asGrid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
  asGrid->SetScrollBars(ssBoth);
  asGrid->SetColCount(5);
  asGrid->SetRowCount(2);
  asGrid->SetDefaultRowHeight(MulDiv(21, Screen ? Screen->PixelsPerInch() : 96, 96));
  asGrid->SetFloatFormat("%.2f");
  // The last column shown (Error) takes the width left: the two after it
  // are hidden, and the one with the previous values must not show.
  asGrid->ColumnSize()->SetStretchColumn(2);
  asGrid->ColumnSize()->SetStretch(true);
  asGrid->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
    asGridGetCellColor(s, r, c, st, b, f);
  };

  OnShow = [this](TObject* s) { FormShow(s); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
  FormPosSaver1 = new TFormPosSaver(this);
  FormPosSaver1->SetUseRegistry(true);
  FormPosSaver1->SetRegRootKey(_CURRENT_USER);
  FormPosSaver1->SetRegKey("Software\\Zelvora\\Configuration\\WatchForm");
  // Laid out for 96 pixels per inch.
  ScaleToScreen();
  FDesignedHeight = Height();
}

TFormWatch::~TFormWatch() {
  FormWatch.Forget(this);
  if (GetLastActiveControl() == asGrid) SetLastActiveControl(nullptr);
}

void TFormWatch::FormShow(TObject*) {
  // The sizes are for 96 pixels per inch, like the rest of the window.
  const int ppi = Screen ? Screen->PixelsPerInch() : 96;
  auto px = [ppi](int v) { return MulDiv(v, ppi, 96); };
  FMinWidth = FMaxWidth = px(310);
  SetHeightLimits();
  const int widths[] = {125, 75, 75, 0, 0};
  for (int c = 0; c < 5; ++c) asGrid->SetColWidths(c, px(widths[c]));
  asGrid->SetCells(0, 0, "Parameter");
  asGrid->SetCells(1, 0, "Value");
  asGrid->SetCells(2, 0, "Error");
  Resize();
  ShowEveryRow();
}

void TFormWatch::SetHeightLimits() {
  const int ppi = Screen ? Screen->PixelsPerInch() : 96;
  FMaxHeight = asGrid->DefaultRowHeight() * (asGrid->RowCount() + 1) + GroupBox1->Height() + MulDiv(40, ppi, 96);
  FMinHeight = GroupBox1->Height() + MulDiv(40, ppi, 96);
  ApplyLimits();
}

void TFormWatch::ApplyLimits() {
  // The window system is told too, so a drag of the border stays inside
  // them. The largest first: the least wins over it while they differ.
  SetMaxHeight(std::max(FMinHeight, FMaxHeight));
  SetMinHeight(FMinHeight);
  if (FMaxWidth > 0) {
    SetMaxWidth(FMaxWidth);
    SetMinWidth(FMinWidth);
  }
}

void TFormWatch::ShowEveryRow() {
  // A height kept from a shorter list (one refined parameter) would show a
  // longer one two rows at a time: the window grows to show every row, as
  // far as its designed height.
  const int want = std::min(FMaxHeight, FDesignedHeight);
  if (Height() < want) SetBounds(Left(), Top(), Width(), want);
}

void TFormWatch::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The refinement window sets the width on every cycle: a width outside
  // the limits would resize the window twice a cycle (there and back).
  if (FMaxHeight > 0) {
    AHeight = std::clamp(AHeight, FMinHeight, std::max(FMinHeight, FMaxHeight));
    AWidth = std::clamp(AWidth, FMinWidth, FMaxWidth);
  }
  TForm::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TFormWatch::Resize() {
  TForm::Resize();
  if (FMaxHeight <= 0) return;
  const int h = std::clamp(Height(), FMinHeight, std::max(FMinHeight, FMaxHeight));
  const int w = std::clamp(Width(), FMinWidth, FMaxWidth);
  if (h != Height() || w != Width()) SetBounds(Left(), Top(), w, h);
}

std::string TFormWatch::ValueText(double v) { return FloatToStrF(v, ffGeneral, 5, 3); }

void TFormWatch::SetParameterCount(int n) {
  const int before = asGrid->RowCount();
  asGrid->SetRowCount(n + 1);
  // Shown, the window follows the list's length at once.
  if (FMaxHeight <= 0 || n + 1 == before) return;
  SetHeightLimits();
  Resize();
  if (n + 1 > before) ShowEveryRow();
}

void TFormWatch::SetParameterRow(int i, const std::string& Description, double Value, double Error) {
  asGrid->SetCells(0, i, Description);
  // The hidden column 4 keeps the value before this cycle: the value's colour tells how far it moved from it.
  asGrid->SetCells(4, i, asGrid->Cells(1, i));
  asGrid->SetCellNumber(1, i, Value, ValueText(Value));
  asGrid->SetCellNumber(2, i, Error, ValueText(Error));
}

void TFormWatch::SetParameterName(int i, const std::string& Description) {
  asGrid->SetCells(0, i, Description);
  for (int col : {1, 2, 4}) asGrid->SetCells(col, i, "");
}

double TFormWatch::CellNumber(int ACol, int ARow) {
  // What is not a number counts as 0, as an empty cell does. The window
  // writes its cells itself.
  const TTypedNumber n = ReadTypedNumber(asGrid->Cells(ACol, ARow), TNumberRule::Double(), TNumberText::Shown);
  return n.Ok ? n.Value : 0;
}

void TFormWatch::asGridGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush*, TFont* AFont) {
  if (ACol != 1 || ARow < 1) return;
  AFont->SetColor(clBlack);
  const double value = CellNumber(1, ARow), error = CellNumber(2, ARow), previous = CellNumber(4, ARow);
  if (std::abs(previous - value) > error) AFont->SetColor(clRed);
  if (error > std::abs(value)) AFont->SetColor(clBlue);
}

TColor TFormWatch::CellFontColor(int ARow, int ACol) {
  TFont font;
  font.SetColor(clWindowText);
  TBrush brush;
  asGridGetCellColor(asGrid, ARow, ACol, {}, &brush, &font);
  return font.Color();
}

void TFormWatch::FormDeactivate(TObject*) { SetLastActiveControl(ActiveControl()); }

std::string TFormWatch::CellText(int ACol, int ARow) { return asGrid->Cells(ACol, ARow); }

int TFormWatch::RowCount() const { return asGrid->RowCount(); }

int TFormWatch::GridWidth() const { return asGrid->Width(); }
