// A form with two string grids for looking at their frames, error
// underlines, embedded buttons and right-to-left cells on a real display
// (not a test). The upper grid runs left to right, the lower one right to
// left; each prints where its embedded button lies to stderr.
#include <cstdio>
#include <string>

#include "grid/plusgrid.h"
#include "platform/ui/application/forms.h"

namespace {

void Fill(TPlusStringGrid* g, const char* caption) {
  g->SetColCount(4);
  g->SetRowCount(6);
  g->SetDefaultColWidth(150);
  g->SetColWidths(0, 60);
  g->SetLook(glXP);
  g->SetBorderStyle(bsSingle);
  g->SetCells(1, 0, caption);
  g->SetCells(2, 0, "Value");
  g->SetCells(3, 0, "Action");
  for (int r = 1; r < 6; ++r) g->SetCells(0, r, std::to_string(r));
  g->SetCells(1, 1, "Fe1 occupancy");
  // Characters 4 to 12 are marked as wrong.
  g->SetCells(1, 2, "Fe1 occpuancy");
  TCellGraphic* err = g->CreateCellGraphic({1, 2});
  err->CellType = ctEmpty;
  err->CellErrFrom = 4;
  err->CellErrLen = 9;
  g->SetCells(2, 1, "0.25");
  g->SetCells(2, 2, "(x, y, z)!");
  g->SetCells(3, 1, "<CONTROL TYPE=\"BUTTON\" ID=\"b1\" VALUE=\"Refine\" WIDTH=\"80\"> <i>now</i>");
  g->SetCells(3, 2, "<CONTROL TYPE=\"BUTTON\" ID=\"b2\" VALUE=\"Fix\" WIDTH=\"80\"> <i>later</i>");
  g->SetCells(1, 3, "left aligned");
  g->SetCells(2, 3, "right aligned");
  g->GetCellProperties(2, 3)->SetAlignment(taRightJustify);
  g->GetCellProperties(1, 4)->SetBrushColor(0xC0FFFF);
  g->SetCells(1, 4, "coloured cell");
}

}  // namespace

int main() {
  Application->Initialize();
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetCaption("Zelvora grid looks");
  form->SetBounds(0, 0, 560, 420);
  auto* top = new TPlusStringGrid(form);
  top->SetParent(form);
  top->SetBounds(8, 8, 544, 190);
  Fill(top, "Atom (left to right)");
  auto* bottom = new TPlusStringGrid(form);
  bottom->SetParent(form);
  bottom->SetBounds(8, 210, 544, 190);
  Fill(bottom, "Atom (right to left)");
  bottom->SetBiDiMode(bdRightToLeft);
  for (TPlusStringGrid* g : {top, bottom}) {
    const TRect r = g->CellRect(3, 1);
    std::fprintf(stderr, "grid_looks_demo: button cell at %d,%d-%d,%d in the form\n", g->Left() + r.Left,
                 g->Top() + r.Top, g->Left() + r.Right, g->Top() + r.Bottom);
  }
  form->Show();
  Application->Run();
  return 0;
}
