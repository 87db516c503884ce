// The refinement window's agreement-factor grid, in a unit of its own so
// that the window's unit need not read the string grid's headers.
#include <algorithm>

#include "app/common/formbuilders.h"
#include "app/refine/refinewindow.h"
#include "grid/plusgrid.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/format.h"

void TRefineForm::CreateFactorGrid(TWinControl* Parent) {
  StringGrid1 = NewPlusGrid(this, Parent, "", 4, 72, 196, 21);
  StringGrid1->SetColCount(4);
  StringGrid1->SetFixedRows(0);
  StringGrid1->SetFixedCols(0);
  StringGrid1->SetRowCount(1);
  StringGrid1->SetDefaultRowHeight(17);
  StringGrid1->SetDefaultColWidth(Screen->PixelsPerInch() == 120 ? 50 : 40);
  StringGrid1->SetHint("Goodness of refinement");
  LayOutFactorColumns();
}

void TRefineForm::ResetFactorGrid(int Histograms) {
  StringGrid1->SetRowCount(std::max(Histograms, 1));
  StringGrid1->SetHeight(std::min(Histograms * StringGrid1->DefaultRowHeight() + 4, 90));
  for (int r = 0; r < StringGrid1->RowCount(); ++r)
    for (int c = 1; c <= 3; ++c) StringGrid1->SetCells(c, r, "");
  LayOutFactorColumns();
}

void TRefineForm::LayOutFactorColumns() {
  // The three factors share the grid's width beside the histogram number
  // (a poor start's chi-squared has many digits); never narrower than the
  // grid's default column.
  const int line = StringGrid1->GridLineWidth();
  const int room = StringGrid1->ClientWidth() - StringGrid1->ColWidths(0) - 4 * line;
  const int width = std::max(room / 3, StringGrid1->DefaultColWidth());
  // Each label over its column (the grid's frame is as wide on both sides).
  int x =
      StringGrid1->Left() + (StringGrid1->Width() - StringGrid1->ClientWidth()) / 2 + StringGrid1->ColWidths(0) + line;
  for (int c = 1; c <= 3; ++c) {
    StringGrid1->SetColWidths(c, width);
    if (FFactorLabels[c - 1]) FFactorLabels[c - 1]->SetLeft(x);
    x += width + line;
  }
}

std::string TRefineForm::FactorText(int ACol, double Value) {
  // Three decimals, as ever; fewer when the figure would not fit its column,
  // so that no digit before the point is lost.
  static TBitmap* probe = new TBitmap(1, 1);
  TCanvas* canvas = probe->Canvas();
  canvas->SetFont(StringGrid1->Font());
  const int room = StringGrid1->ColWidths(ACol) - 2 * StringGrid1->CellTextOffset().X;
  for (const char* format : {"%8.3f", "%.2f", "%.1f", "%.0f"}) {
    const std::string text = Format(format, {Value});
    if (canvas->TextWidth(text) <= room) return text;
  }
  return Format("%.3g", {Value});
}

void TRefineForm::ClearFactorGrid() {
  ResetFactorGrid(1);
  StringGrid1->SetCells(0, 0, "");
}

void TRefineForm::SetFactorRow(int Histogram, double Rp, double Rwp, double Chi2) {
  if (StringGrid1->RowCount() < Histogram) StringGrid1->SetRowCount(Histogram);
  const int row = Histogram - 1;
  StringGrid1->SetCells(0, row, Format("%3d", {Histogram}));
  StringGrid1->SetCellNumber(1, row, Rp, FactorText(1, Rp));
  StringGrid1->SetCellNumber(2, row, Rwp, FactorText(2, Rwp));
  StringGrid1->SetCellNumber(3, row, Chi2, FactorText(3, Chi2));
}

void TRefineForm::SetFactorFirstColumnWidth(int Width) {
  StringGrid1->SetColWidths(0, Width);
  LayOutFactorColumns();
}

std::string TRefineForm::FactorCell(int ACol, int ARow) { return StringGrid1->Cells(ACol, ARow); }

int TRefineForm::FactorRowCount() const { return StringGrid1->RowCount(); }

int TRefineForm::FactorGridHeight() const { return StringGrid1->Height(); }
