// The constraints window: lists the refined parameters by kind and builds the constraints dragged into its grid.
#include "app/editors/constraintswindow.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "app/common/deletecommands.h"
#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/components/helpnotice.h"
#include "app/components/popupmenus.h"
#include "app/editors/pagefields.h"
#include "app/state/programstate.h"
#include "platform/dialogs.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/editctrls.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/typednumbers.h"
#include "toolbar/items.h"
#include "toolbar/popup_menu.h"

// Turns drags from three lists into pairs of a first member and a second member with a ratio, kept
// on the page until StoreConstraints checks them and writes them to Model. Each list and grid has
// a parallel vector: list entry i is element i, grid row n is element n - 1, as row 0 is the
// header. FormShow fills the page through UpdateForm and FormClose empties it. A pair is dropped
// in two steps, left grid first, so the left may be one row ahead, and the drops, the menu and the
// totals allow for that.
TStartUpWindow<TConstraintForm> ConstraintForm;

ZV_CLASS_IMPL_NOPROPS(TConstraintForm, TForm)

namespace {

// The constructor sizes the grids from these two widths and UpdateForm sets the columns to them,
// so both follow a change here.
constexpr int kParameterWidth = 160;
constexpr int kRatioWidth = 40;

// The shortest text that reads back as the same single.
std::string RatioText(float r) {
  // Tries one to nine significant digits and stops at the first text that reads back equal: 1.25
  // fails with one and two digits and passes with three. Nine digits tell any two singles apart. A
  // value that never compares equal, such as NaN, falls through to the fixed form.
  for (int digits = 1; digits <= 9; ++digits) {
    TFormatSettings s = FormatSettings;
    s.DecimalSeparator = '.';
    const std::string t = FloatToStrF(r, ffGeneral, digits, 0, s);
    const TTypedNumber back = ReadTypedNumber(t, {}, TNumberText::Shown);
    if (back.Ok && back.Value == r) return t;
  }
  return RealToStrFixed(r, 1, 6);
}

// Whether every refined value and tie of one set is in the other, whatever
// their order and numbers.
bool TiesWithin(const TParameterList& A, const TParameterList& B) {
  // Looks one way only: each entry of A needs a match in B. For a constraint, the first member's
  // multiplier is left out, as StoreConstraints sets it to 1 and keeps the ratio on the second.
  for (int i = 0; i < A.ParameterCount(); ++i) {
    const TParameter& p = *At(A.Refined, i);
    bool found = false;
    for (int j = 0; j < B.ParameterCount() && !found; ++j)
      found = At(B.Refined, j)->Address == p.Address && At(B.Refined, j)->Multiplier == p.Multiplier;
    if (!found) return false;
  }
  for (int i = 0; i < A.ConstraintCount(); ++i) {
    const TConstraint& c = *At(A.Constraints, i);
    bool found = false;
    for (int j = 0; j < B.ConstraintCount() && !found; ++j) {
      const TConstraint& d = *At(B.Constraints, j);
      found = d.First.Address == c.First.Address && d.Second.Address == c.Second.Address &&
              d.Second.Multiplier == c.Second.Multiplier;
    }
    if (!found) return false;
  }
  return true;
}

// Equal counts and one look are not enough when an entry repeats: with x, x in A and x, y in B the
// counts agree and A lies within B, but y is missing from A, so the second look fails.
bool SameTies(const TParameterList& A, const TParameterList& B) {
  return A.ParameterCount() == B.ParameterCount() && A.ConstraintCount() == B.ConstraintCount() && TiesWithin(A, B) &&
         TiesWithin(B, A);
}

// The width the window keeps on a screen of the given pixels per inch.
int ConstraintFormWidth(int PixelsPerInch) { return static_cast<int>(Round(PixelsPerInch * 395.0 / 96 + 60)); }

}  // namespace

// Builds the constraints window: the global, phase and sample lists side by
// side above the two columns of linear constraints, the totals, and the
// buttons.
TConstraintForm::TConstraintForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("ConstraintForm");
  SetCaption("Constraints");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  // As wide as the width limits of a 96 pixels-per-inch screen.
  SetClientWidth(455);
  SetClientHeight(430);

  // The three lists side by side above the two columns.
  TGroupBox* group = NewGroup(this, this, "Linear Constraints", 6, 4, 443, 380);
  group->SetAnchors({akLeft, akTop, akRight, akBottom});
  NewLabel(this, group, "Global:", 10, 18);
  ListBoxGlobal = NewListBox(this, group, "", 10, 34, 136, 100);
  NewLabel(this, group, "Phase:", 152, 18);
  ListBoxPhase = NewListBox(this, group, "", 152, 34, 136, 100);
  NewLabel(this, group, "Sample:", 294, 18);
  ListBoxSample = NewListBox(this, group, "", 294, 34, 139, 100);
  for (TListBox* l : {ListBoxGlobal, ListBoxPhase, ListBoxSample}) l->SetDragMode(dmAutomatic);
  // Room beside the columns for a vertical scroll bar.
  StringGrid1 = NewStringGrid(this, group, "", 10, 142, kParameterWidth + 24, 202);
  // The right edge comes to 200 + 160 + 40 + 33 = 433, level with the sample list above it at 294
  // + 139.
  StringGrid2 = NewStringGrid(this, group, "", 200, 142, kParameterWidth + kRatioWidth + 33, 202);
  StringGrid1->SetColCount(1);
  StringGrid2->SetColCount(2);
  for (TStringGrid* g : {StringGrid1, StringGrid2}) {
    g->SetFixedCols(0);
    g->SetRowCount(1);
    g->SetDefaultRowHeight(18);
    // The window keeps its width: the columns grow downwards only.
    g->SetAnchors({akLeft, akTop, akBottom});
  }
  // Ratios are typed straight into this grid. StoreConstraints reads them from column 1, but takes
  // the members from FFirst and FSecond, not from the cell text.
  StringGrid2->SetOptions(StringGrid2->Options().Include(goEditing));
  const TAnchors bottomLeft = {akLeft, akBottom};
  NewLabel(this, group, "Total Number of Variables:", 10, 352)->SetAnchors(bottomLeft);
  Labelvar = NewLabel(this, group, "0", 170, 352);
  NewLabel(this, group, "Total number of constraints:", 230, 352)->SetAnchors(bottomLeft);
  Labelcon = NewLabel(this, group, "0", 395, 352);

  ButtonOK = NewButton(this, this, "OK", 204, 396);
  ButtonCancel = NewButton(this, this, "Cancel", 289, 396);
  ButtonCancel->SetCancel(true);
  ButtonHelp = NewButton(this, this, "Help", 374, 396);
  for (TControl* c : std::initializer_list<TControl*>{Labelvar, Labelcon, ButtonOK, ButtonCancel, ButtonHelp})
    c->SetAnchors(bottomLeft);

  PopupMenu1 = NewItemPopupMenu(this, [this](TObject* s) { PopupMenu1Popup(s); });
  // NewItemPopupMenu turns automatic opening off, so it is turned on again here for a right click
  // on a grid.
  PopupMenu1->SetAutoPopup(true);
  // The command gets two callbacks: RowsDoomed words what would go, and DeleteRows takes it off
  // with the consent it is handed.
  FDeleteConstraint = new TDeleteCommand(
      this, [this] { return RowsDoomed(); }, [this](const TRemovalConsent& Asked) { DeleteRows(Asked); });
  DeleteConstraint1 = FDeleteConstraint->AddItem(PopupMenu1, "Delete Constraint");
  StringGrid1->SetPopupMenu(PopupMenu1);
  StringGrid2->SetPopupMenu(PopupMenu1);

  for (TStringGrid* g : {StringGrid1, StringGrid2})
    g->OnMouseDown = [this, g](TObject*, TMouseButton b, TShiftState, int x, int y) {
      // This records whether the click hit a constraint row, which PopupMenu1Popup reads to enable
      // the delete item.
      if (b == mbRight) GridRightClick(g, x, y);
    };
  StringGrid1->OnClick = [this](TObject* s) { StringGrid1Click(s); };
  StringGrid2->OnClick = [this](TObject* s) { StringGrid2Click(s); };
  StringGrid1->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& a) {
    StringGrid1DragOver(s, src, x, y, st, a);
  };
  StringGrid2->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& a) {
    StringGrid2DragOver(s, src, x, y, st, a);
  };
  StringGrid1->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { StringGrid1DragDrop(s, src, x, y); };
  StringGrid2->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { StringGrid2DragDrop(s, src, x, y); };
  ButtonOK->OnClick = [this](TObject* s) { ButtonOKClick(s); };
  ButtonCancel->OnClick = [this](TObject* s) { ButtonCancelClick(s); };
  ButtonHelp->OnClick = [this](TObject* s) { ButtonHelpClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
}

// The start-up holder must drop its pointer to the window, and LastActiveControl is cleared if it
// names a control this window owns; either would otherwise point at freed memory.
TConstraintForm::~TConstraintForm() {
  ConstraintForm.Forget(this);
  if (LastActiveControl && LastActiveControl->Owner() == this) LastActiveControl = nullptr;
}

void TConstraintForm::FormShow(TObject*) {
  // A fixed width; the window may grow downwards from 400.
  const int width = ConstraintFormWidth(Screen ? Screen->PixelsPerInch() : 96);
  // Equal limits pin the width. At 96 pixels per inch it is 395 + 60 = 455, the client width set
  // in the constructor; at 120 it is 493.75 + 60, rounded to 554.
  SetMinWidth(width);
  SetMaxWidth(width);
  SetMinHeight(400);
  UpdateForm();
}

// Rebuilds the page from the model, so edits not yet stored are lost. StoreConstraints calls it
// after its own write, which also renews the ratios and ties that later edits are compared with.
// No pair is half built afterwards, hence single selection.
void TConstraintForm::UpdateForm() {
  StringGrid1->SetColWidths(0, kParameterWidth);
  StringGrid2->SetColWidths(0, kParameterWidth);
  StringGrid2->SetColWidths(1, kRatioWidth);
  ShowVars();
  ShowCons();
  SetMultiSelect(false);
}

TListBox* TConstraintForm::ListOfKind(int Kind) {
  switch (Kind) {
    case pkHistogram:
    case pkScatter: return ListBoxGlobal;
    case pkPhase:
    case pkAtom: return ListBoxPhase;
    case pkSample: return ListBoxSample;
    default: return nullptr;
  }
}

// Positions must agree between a list box and its vector, so a list must not be sorted, and
// whatever is added to or deleted from one must be in the other too. Any pointer but the first two
// gives FSample, so callers make sure beforehand that it is one of the three lists.
std::vector<TParameter>& TConstraintForm::ItemsOf(TListBox* List) {
  if (List == ListBoxGlobal) return FGlobal;
  if (List == ListBoxPhase) return FPhase;
  return FSample;
}

// The entry is made afresh from the address, so a ratio that P carried in a constraint stays
// behind. A value of a kind that has no list is passed over without a message.
void TConstraintForm::AddToList(const TParameter& P, const std::string& Text) {
  TListBox* list = ListOfKind(P.Kind);
  if (!list) return;
  TParameter copy;
  copy.SetAddress(P.Address, 1);
  list->Items()->Add(Text);
  ItemsOf(list).push_back(copy);
}

void TConstraintForm::ShowVars() {
  for (TListBox* l : {ListBoxGlobal, ListBoxPhase, ListBoxSample}) l->Clear();
  FGlobal.clear();
  FPhase.clear();
  FSample.clear();
  if (!Model) {
    Labelvar->SetCaption("0");
    return;
  }
  const TRietveld& m = *Model;
  Labelvar->SetCaption(IntToStr(m.RefinedCount()));
  // Names are asked for by a number from 1 while the vectors count from 0, hence n - 1.
  for (int n = 1; n <= m.RefinedCount(); ++n) AddToList(*At(m.Parameters.Refined, n - 1), m.RefinedParameterName(n));
  // Second members are listed too, though each also stands in a row. DeleteRows asks Listed before
  // it hands a member back, so such a one does not appear twice.
  for (int n = 1; n <= m.ConstraintCount(); ++n)
    AddToList(At(m.Parameters.Constraints, n - 1)->Second, m.ConstraintMemberName(n, 2));
}

// One row more than the constraints, for the header. The header becomes a fixed row only once a
// data row follows it, since a grid needs at least one row that is not fixed.
void TConstraintForm::SetRows(TStringGrid* Grid, int Constraints) {
  Grid->SetRowCount(Constraints + 1);
  if (Constraints > 0 && Grid->FixedRows() == 0) Grid->SetFixedRows(1);
}

void TConstraintForm::ShowCons() {
  FFirst.clear();
  FSecond.clear();
  const int count = Model ? Model->ConstraintCount() : 0;
  SetRows(StringGrid1, count);
  SetRows(StringGrid2, count);
  StringGrid1->SetCells(0, 0, "Parameter");
  StringGrid2->SetCells(0, 0, "Parameter");
  StringGrid2->SetCells(1, 0, "/Value");
  Labelcon->SetCaption(IntToStr(count));
  FEdited = false;
  FRatios.clear();
  std::vector<TTie> ties;
  for (int n = 1; n <= count; ++n) {
    ties.emplace_back(At(Model->Parameters.Constraints, n - 1)->First.Address,
                      At(Model->Parameters.Constraints, n - 1)->Second.Address);
    const TConstraint& c = *At(Model->Parameters.Constraints, n - 1);
    StringGrid1->SetCells(0, n, Model->ConstraintMemberName(n, 1));
    FFirst.push_back(c.First);
    StringGrid2->SetCells(0, n, Model->ConstraintMemberName(n, 2));
    StringGrid2->SetCellNumber(1, n, c.Second.Multiplier, RatioText(c.Second.Multiplier));
    // The starting text is read back from the cell rather than taken from RatioText, so Dirty
    // compares what the grid holds with what the grid held.
    FRatios.push_back(StringGrid2->Cells(1, n));
    FSecond.push_back(c.Second);
  }
  // The ties the page starts with are remembered here, so that StoreConstraints can tell a
  // constraint deleted on request from one that merely went missing.
  FTiesOnPage.Fill(std::move(ties));
}

// Goes with hiding the window: the vectors are emptied along with the lists and grids, so that
// none describes rows no longer there.
void TConstraintForm::ClearForm() {
  for (TListBox* l : {ListBoxGlobal, ListBoxPhase, ListBoxSample}) l->Clear();
  FGlobal.clear();
  FPhase.clear();
  FSample.clear();
  FFirst.clear();
  FSecond.clear();
  FTiesOnPage.Fill({});
  FEdited = false;
  FRatios.clear();
  SetRows(StringGrid1, 0);
  SetRows(StringGrid2, 0);
}

// Off while a first member is picked, as a pair has just one; on once it is dropped, as several
// second members may then be tied to it in a single drag.
void TConstraintForm::SetMultiSelect(bool On) {
  for (TListBox* l : {ListBoxGlobal, ListBoxPhase, ListBoxSample}) l->SetMultiSelect(On);
}

bool TConstraintForm::IsList(TObject* Source) const {
  return Source == ListBoxGlobal || Source == ListBoxPhase || Source == ListBoxSample;
}

// Takes a first member only when no earlier one still waits for its second.
void TConstraintForm::StringGrid1DragOver(TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
  Accept = IsList(Source) && FirstRows() == SecondRows();
}

// Takes second members only while exactly one first member waits, the left grid being one row
// ahead.
void TConstraintForm::StringGrid2DragOver(TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
  Accept = IsList(Source) && FirstRows() == SecondRows() + 1;
}

void TConstraintForm::AppendRow(TStringGrid* Grid, std::vector<TParameter>& Members, const TParameter& P,
                                const std::string& Text) {
  // P may be an element of Members itself, as when the last first member is repeated. push_back
  // copes with that, but P must not be read afterwards, because growing the vector may have moved
  // it.
  Members.push_back(P);
  const int row = static_cast<int>(Members.size());
  SetRows(Grid, row);
  Grid->SetCells(0, row, Text);
}

// The entry stays in its list, so a value can be the first member of several constraints and
// StoreConstraints still marks it as refined. The row counts are tested again here, and a list
// without a chosen item adds nothing.
void TConstraintForm::StringGrid1DragDrop(TObject*, TObject* Source, int, int) {
  auto* list = dynamic_cast<TListBox*>(Source);
  if (!IsList(Source) || !list || FirstRows() != SecondRows()) return;
  const int i = list->ItemIndex();
  if (i < 0 || i >= list->Count()) return;
  AppendRow(StringGrid1, FFirst, At(ItemsOf(list), i), list->Items()->Get(i));
  FEdited = true;
  SetMultiSelect(true);
}

// With two finished rows and A waiting in row 3, dropping B and C puts B in row 3 beside A. C then
// makes row 4 on the right, where the left has only three, so A is repeated there: the result is A
// with B and A with C.
void TConstraintForm::StringGrid2DragDrop(TObject*, TObject* Source, int, int) {
  auto* list = dynamic_cast<TListBox*>(Source);
  if (!IsList(Source) || !list || FirstRows() != SecondRows() + 1) return;
  FEdited = true;
  std::vector<TParameter>& items = ItemsOf(list);
  std::vector<int> chosen;
  for (int i = 0; i < list->Count(); ++i)
    if (list->MultiSelect() ? list->Selected(i) : i == list->ItemIndex()) chosen.push_back(i);
  for (int i : chosen) {
    AppendRow(StringGrid2, FSecond, At(items, i), list->Items()->Get(i));
    StringGrid2->SetCellNumber(1, SecondRows(), 1, "1.0");
    // Keeps one starting ratio for each right-hand row, so that DeleteRow can erase by the row's
    // position.
    FRatios.resize(static_cast<size_t>(SecondRows()));
    FRatios.back() = StringGrid2->Cells(1, SecondRows());
    // Each further second member shares the first member of the row above.
    if (SecondRows() > FirstRows()) AppendRow(StringGrid1, FFirst, FFirst.back(), StringGrid1->Cells(0, FirstRows()));
  }
  // Deleted from the last to the first so that the remaining positions hold: with 1 and 3 chosen,
  // deleting 1 first would move entry 3 to 2. List and vector are cut together.
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    list->Items()->Delete(*it);
    items.erase(items.begin() + *it);
  }
  SetMultiSelect(false);
  ShowTotals();
}

void TConstraintForm::StringGrid1Click(TObject*) {
  StringGrid2->SetSelection(TGridRect{0, StringGrid1->Selection().Top, 1, StringGrid1->Selection().Bottom});
}

// The range must be copied to the left grid, because MenuRows reads only that one; otherwise a
// deletion would act on the rows selected there before.
void TConstraintForm::StringGrid2Click(TObject*) {
  StringGrid1->SetSelection(TGridRect{0, StringGrid2->Selection().Top, 0, StringGrid2->Selection().Bottom});
}

// Disabled after a click off the rows, and also while a first member waits, since deleting needs
// both columns equally long.
void TConstraintForm::PopupMenu1Popup(TObject*) {
  DeleteConstraint1->SetEnabled(FMenuOnRow && FirstRows() > 0 && FirstRows() == SecondRows());
}

// Row 0 is the header, and -1 stands until a cell is found. A click inside the selection keeps it,
// so several rows can be deleted at once: with rows 2 to 4 selected, a click on 3 keeps all three,
// while one on 6 selects row 6 alone.
void TConstraintForm::GridRightClick(TStringGrid* Grid, int X, int Y) {
  int c = -1, r = -1;
  Grid->MouseToCell(X, Y, c, r);
  FMenuOnRow = r >= 1 && r <= std::min(FirstRows(), SecondRows());
  if (!FMenuOnRow) return;
  const TGridRect sel = StringGrid1->Selection();
  if (r >= sel.Top && r <= sel.Bottom) return;
  StringGrid1->SetSelection(TGridRect{0, r, 0, r});
  StringGrid2->SetSelection(TGridRect{0, r, 1, r});
}

bool TConstraintForm::Listed(const TParameter& P) const {
  for (const auto* items : {&FGlobal, &FPhase, &FSample})
    for (const TParameter& q : *items)
      if (q.SameAddress(P)) return true;
  return false;
}

bool TConstraintForm::UsedInRows(const TParameter& P) const {
  for (const auto* members : {&FFirst, &FSecond})
    for (const TParameter& q : *members)
      if (q.SameAddress(P)) return true;
  return false;
}

// Needs a row from 1 up that has both members. The row is moved to the end and blanked before
// SetRows cuts it off, so the rows below close up and no old text is left behind. The vectors are
// erased at Row - 1.
void TConstraintForm::DeleteRow(int Row) {
  for (TStringGrid* g : {StringGrid1, StringGrid2}) {
    g->MoveRow(Row, g->RowCount() - 1);
    for (int c = 0; c < g->ColCount(); ++c) g->SetCells(c, g->RowCount() - 1, "");
  }
  FFirst.erase(FFirst.begin() + (Row - 1));
  FSecond.erase(FSecond.begin() + (Row - 1));
  if (static_cast<size_t>(Row - 1) < FRatios.size()) FRatios.erase(FRatios.begin() + (Row - 1));
  SetRows(StringGrid1, FirstRows());
  SetRows(StringGrid2, SecondRows());
}

// Limits the selection to the constraint rows. With only the header selected this gives 1 and 0, a
// top below the bottom, which the callers take as no rows.
void TConstraintForm::MenuRows(int& Top, int& Bottom) const {
  const TGridRect sel = StringGrid1->Selection();
  Top = std::max(1, sel.Top);
  Bottom = std::min(FirstRows(), sel.Bottom);
}

// An empty answer means there is nothing to delete: no rows, a first member still waiting, or a
// selection off the rows. It uses the same tests and range as DeleteRows, so the words match what
// goes.
TDoomed TConstraintForm::RowsDoomed() const {
  if (FirstRows() == 0 || FirstRows() != SecondRows()) return {};
  int top = 0, bottom = 0;
  MenuRows(top, bottom);
  if (top > bottom) return {};
  if (top == bottom)
    return {
        "constraint " + IntToStr(top) + " (" + StringGrid2->Cells(0, top) + " to " + StringGrid1->Cells(0, top) + ")",
        true};
  return {"constraints " + IntToStr(top) + " to " + IntToStr(bottom), true};
}

void TConstraintForm::DeleteRows(const TRemovalConsent& Asked) {
  if (FirstRows() == 0 || FirstRows() != SecondRows()) return;
  FEdited = true;
  int top = 0, bottom = 0;
  MenuRows(top, bottom);
  struct TRemoved {
    TParameter P;
    std::string Text;
  };
  // Members are collected first and handed back after the loop, as a first member shared by two
  // deleted rows would still count as used while one of them stood.
  std::vector<TRemoved> removed;
  // Bottom up, so that the numbers of the rows still to go do not shift. Members, texts and the
  // tie are taken before DeleteRow, which wipes them.
  for (int row = bottom; row >= top; --row) {
    removed.push_back({At(FSecond, row - 1), StringGrid2->Cells(0, row)});
    removed.push_back({At(FFirst, row - 1), StringGrid1->Cells(0, row)});
    FTiesOnPage.Remove({At(FFirst, row - 1).Address, At(FSecond, row - 1).Address}, Asked);
    DeleteRow(row);
  }
  // The members go back where they can be picked again, and OK refines them.
  for (auto it = removed.rbegin(); it != removed.rend(); ++it)
    if (!Listed(it->P) && !UsedInRows(it->P)) AddToList(it->P, it->Text);
  ShowTotals();
}

void TConstraintForm::ShowTotals() {
  // A first member still waiting for its second is no constraint yet.
  Labelcon->SetCaption(IntToStr(std::min(FirstRows(), SecondRows())));
}

// Drops and deletions set FEdited, while typed ratios are found by comparing cell texts with
// FRatios. The comparison is of text, so 1.0 changed to 1 counts as an edit.
bool TConstraintForm::Dirty() const {
  if (FEdited) return true;
  // A ratio still in the cell's editor counts as typed.
  if (StringGrid2->EditorShown() && StringGrid2->Col() == 1 && StringGrid2->Row() >= 1 &&
      StringGrid2->InplaceEditor()->Text() != StringGrid2->Cells(1, StringGrid2->Row()))
    return true;
  for (int n = 1; n <= SecondRows(); ++n) {
    const size_t i = static_cast<size_t>(n - 1);
    if (i >= FRatios.size() || StringGrid2->Cells(1, n) != FRatios[i]) return true;
  }
  return false;
}

bool TConstraintForm::SaveConstraints() { return StoreConstraints(true); }

// Makes the same checks of the page as saving does, but leaves the model alone and does not ask
// about a run.
bool TConstraintForm::CheckPage() { return StoreConstraints(false); }

bool TConstraintForm::StoreConstraints(bool Store) {
  if (!Model) return true;
  if (Store && RefuseModelEditDuringRun()) return false;
  // A ratio still being typed is the cell's.
  if (StringGrid2->EditorMode()) StringGrid2->HideEditor();
  // Only rows with both members count.
  std::vector<TConstraint> built;
  TTypedNumbers read;
  // Stops at the shorter column, so a first member without a second is left out, and at the first
  // ratio refused.
  for (int n = 1; n <= SecondRows() && n <= FirstRows() && read.Ok(); ++n) {
    // The column's header is the ratio's notation; a message names it as a user reads it.
    const std::string field = "the ratio (/Value) of constraint " + IntToStr(n);
    const float ratio = read.Real(StringGrid2->Cells(1, n), field, {StringGrid2, 1, n});
    // A ratio of 0 ties nothing: refused, where it was once taken as 1.
    if (read.Ok() && ratio == 0)
      read.Refuse(MessageQuote(TrimText(StringGrid2->Cells(1, n))) + " in " + field +
                      " ties the second value to nothing: the ratio must not be 0.",
                  {StringGrid2, 1, n});
    TConstraint c;
    c.First = At(FFirst, n - 1);
    // The ratio is kept on the second member alone.
    c.First.Multiplier = 1;
    c.Second = At(FSecond, n - 1);
    c.Second.Multiplier = ratio;
    built.push_back(c);
  }
  // The page is written back by difference: a constraint of the model the
  // page lost goes only when Delete Constraint took it off, asked.
  std::vector<TTie> onPage, inModel;
  for (const TConstraint& c : built) onPage.emplace_back(c.First.Address, c.Second.Address);
  for (const auto& c : Model->Parameters.Constraints) inModel.emplace_back(c->First.Address, c->Second.Address);
  // A refused ratio ends the loop early and leaves built short, which would look like lost
  // constraints; read.Ok() keeps that from replacing the real message. If the model holds A with B
  // and A with C and the page only the first, without a deletion asked for, constraint 2 is named.
  if (const std::vector<TTie> unasked = FTiesOnPage.Unasked(inModel, onPage); !unasked.empty() && read.Ok()) {
    const int n = static_cast<int>(std::find(inModel.begin(), inModel.end(), unasked.front()) - inModel.begin()) + 1;
    read.Refuse("The page lost constraint " + IntToStr(n) + " (" + Model->ConstraintMemberName(n, 2) + " to " +
                    Model->ConstraintMemberName(n, 1) +
                    ") without Delete Constraint: the page is not saved, so that the model keeps it.",
                {StringGrid1, 0, 1});
  }
  // Up to here the model has only been read, so a refusal leaves it as it was.
  if (!read.Check()) return false;
  if (!Store) return true;
  // The new set is built apart from the model and compared with it before anything is replaced.
  TParameterList list;
  for (const TConstraint& c : built) list.AddConstraint(c.First, c.Second);
  for (const auto* items : {&FGlobal, &FPhase, &FSample})
    for (const TParameter& p : *items) list.SetRefined(p.Address, true);
  // The same ties rebuilt are no change: the model keeps its numbers, which
  // the file's refinement codes show.
  if (!SameTies(list, Model->Parameters)) {
    // The constraints Delete Constraint took off go first, each with the
    // warrant it gave; what is left of the model's is all on the page.
    for (const TTie& tie : FTiesOnPage.Leaving(onPage))
      FTiesOnPage.WriteRemoval(tie, [&](const TRemovalConsent& asked) {
        for (int i = 0; i < Model->Parameters.ConstraintCount(); ++i)
          if (At(Model->Parameters.Constraints, i)->First.Address == tie.first &&
              At(Model->Parameters.Constraints, i)->Second.Address == tie.second) {
            // The loop must end here, as the deletion shortens the list it runs over.
            Model->Parameters.DeleteConstraint(i, asked);
            break;
          }
      });
    if (!Model->Parameters.ReplaceKeepingConstraints(list))
      throw std::logic_error("The constraints page lost a constraint of the model it was checked to hold.");
  }
  // The window shows what the model now holds.
  if (Visible()) UpdateForm();
  return true;
}

// After a refusal the window stays open with its entries, so they can be corrected.
void TConstraintForm::ButtonOKClick(TObject*) {
  if (!SaveConstraints()) return;
  Close();
}

void TConstraintForm::ButtonCancelClick(TObject*) { Close(); }

void TConstraintForm::ButtonHelpClick(TObject*) { ShowNoHelp(this); }

// Hidden, not destroyed, so the same window can be shown again; what was not stored is dropped
// with ClearForm.
void TConstraintForm::FormClose(TObject*, TCloseAction& Action) {
  LastActiveControl = nullptr;
  ClearForm();
  Action = caHide;
}

// Only a visible window records its control, so a deactivation that comes once it is hidden does
// not bring back the pointer FormClose cleared.
void TConstraintForm::FormDeactivate(TObject*) {
  if (Visible()) LastActiveControl = ActiveControl();
}
