// The periodic table picker: the elements laid out on a string grid and the symbol of the cell chosen.
#include "app/editors/periodictable.h"

#include <array>

#include "app/common/formbuilders.h"
#include "grid/plusgrid.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"

TStartUpWindow<TFormPeriodicTable> FormPeriodicTable;

ZV_CLASS_IMPL_NOPROPS(TFormPeriodicTable, TForm)

namespace {

constexpr int kCols = 18, kRows = 10;

// Rows 0 to 6 are the periods; row 7 stays empty; rows 8 and 9 hold the
// lanthanides and actinides from column 2 on. Blank: no element.
const std::array<std::array<const char*, kCols>, kRows> kTable = {{
    {"H", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "He"},
    {"Li", "Be", "", "", "", "", "", "", "", "", "", "", "B", "C", "N", "O", "F", "Ne"},
    {"Na", "Mg", "", "", "", "", "", "", "", "", "", "", "Al", "Si", "P", "S", "Cl", "Ar"},
    {"K", "Ca", "Sc", "Ti", "V", "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr"},
    {"Rb", "Sr", "Y", "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I", "Xe"},
    {"Cs", "Ba", "La", "Hf", "Ta", "W", "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn"},
    {"Fr", "Ra", "Ac", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""},
    {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""},
    {"", "", "", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", ""},
    {"", "", "", "Th", "Pa", "U", "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", ""},
}};

}  // namespace

std::string PeriodicTableSymbol(int Col, int Row) {
  if (Col < 0 || Col >= kCols || Row < 0 || Row >= kRows) return "";
  return At(At(kTable, Row), Col);
}

// Builds the periodic table: a grid of element symbols laid out as the table
// is, with Ok and Cancel below it.
TFormPeriodicTable::TFormPeriodicTable(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormPeriodicTable");
  SetCaption("Periodic Table");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  SetBorderStyle(bsDialog);
  SetClientWidth(kCols * 36 + 20);
  SetClientHeight(kRows * 31 + 90);
  Panel1 = new TPanel(this);
  Panel1->SetParent(this);
  Panel1->SetCaption("");
  Panel1->SetBounds(0, 0, ClientWidth(), 30);
  pgrid = NewPlusGrid(this, this, "pgrid", 10, 36, kCols * 36 + 2, kRows * 31 + 2);
  pgrid->SetColCount(kCols);
  pgrid->SetRowCount(kRows);
  pgrid->SetFixedCols(0);
  pgrid->SetFixedRows(0);
  pgrid->SetDefaultColWidth(35);
  pgrid->SetDefaultRowHeight(30);
  pgrid->SetGridLineColor(clSilver);
  pgrid->SetEnableHTML(true);
  pgrid->SetLook(glXP);
  pgrid->Bands()->SetPrimaryColor(clInfoBk);
  pgrid->SetScrollBars(ssNone);
  ButtonOk = NewButton(this, this, "Ok", ClientWidth() - 170, ClientHeight() - 38);
  ButtonOk->SetModalResult(mrOk);
  ButtonOk->SetDefault(true);
  ButtonCancel = NewButton(this, this, "Cancel", ClientWidth() - 85, ClientHeight() - 38);
  ButtonCancel->SetModalResult(mrCancel);
  ButtonCancel->SetCancel(true);
  OnShow = [this](TObject* s) { FormShow(s); };
}

TFormPeriodicTable::~TFormPeriodicTable() { FormPeriodicTable.Forget(this); }

void TFormPeriodicTable::FormShow(TObject*) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) pgrid->SetCells(c, r, PeriodicTableSymbol(c, r));
}

std::string TFormPeriodicTable::CellText(int ACol, int ARow) { return pgrid->Cells(ACol, ARow); }

std::string TFormPeriodicTable::SelectedElement() { return Trim(pgrid->Cells(pgrid->Col(), pgrid->Row())); }

bool TFormPeriodicTable::SelectElement(const std::string& Symbol) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (!Symbol.empty() && SameText(PeriodicTableSymbol(c, r), Symbol)) {
        pgrid->SetCol(c);
        pgrid->SetRow(r);
        return true;
      }
  return false;
}
