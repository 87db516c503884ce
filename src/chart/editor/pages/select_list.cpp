// The two-list selector: items moved between available and selected and reordered.
#include "chart/editor/pages/select_list.h"

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

// Moves items between an available list and a selected list and reorders the selected one. The
// lists themselves are the only state: a caller fills and reads them through Available() and
// Selection(). The buttons and double-clicks end in Changed(), which sets the buttons' enabling
// and then fires OnChange. A caller that fills the lists while the form is showing should call
// EnableButtons itself, since filling does not pass through Changed().
ZV_CLASS_IMPL_NOPROPS(TSelectListForm, TForm)

TSelectListForm::TSelectListForm(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(326);
  SetClientHeight(146);
  Panel2 = Make<TPanel>(this, this, "Panel2", 0, 0, 130, 146);
  Panel2->SetAlign(alLeft);
  Panel2->SetBevelOuter(bvNone);
  // The list starts 16 pixels down, which leaves room for its label: 16 + 130 makes the form's
  // height of 146.
  FromList = Make<TListBox>(this, Panel2, "FromList", 0, 16, 130, 130);
  FromList->SetAlign(alBottom);
  FromList->SetMultiSelect(true);
  L22 = MakeLabel(this, Panel2, "L22", 2, 1, "A&vailable:", FromList);
  // Aligned before it is placed: placed first, a splitter is a bar across the top, as wide as its
  // parent, and would keep that width.
  Splitter1 = Make<TSplitter>(this, nullptr, "Splitter1", 130, 0, 3, 146);
  Splitter1->SetAlign(alLeft);
  Splitter1->SetParent(this);
  Panel3 = Make<TPanel>(this, this, "Panel3", 133, 0, 40, 146);
  Panel3->SetAlign(alLeft);
  Panel3->SetBevelOuter(bvNone);
  BRightOne = Make<TButton>(this, Panel3, "BRightOne", 6, 20, 28, 24, ">");
  BRightAll = Make<TButton>(this, Panel3, "BRightAll", 6, 48, 28, 24, ">>");
  BLeftOne = Make<TButton>(this, Panel3, "BLeftOne", 6, 80, 28, 24, "<");
  BLeftAll = Make<TButton>(this, Panel3, "BLeftAll", 6, 108, 28, 24, "<<");
  Panel1 = Make<TPanel>(this, this, "Panel1", 298, 0, 28, 146);
  Panel1->SetAlign(alRight);
  Panel1->SetBevelOuter(bvNone);
  BMoveUP = Make<TSpeedButton>(this, Panel1, "BMoveUP", 2, 40, 24, 24);
  BMoveDown = Make<TSpeedButton>(this, Panel1, "BMoveDown", 2, 70, 24, 24);
  Panel4 = Make<TPanel>(this, this, "Panel4", 173, 0, 125, 146);
  // Takes what the other parts leave of the width: 326 - 130 - 3 - 40 - 28 = 125.
  Panel4->SetAlign(alClient);
  Panel4->SetBevelOuter(bvNone);
  ToList = Make<TListBox>(this, Panel4, "ToList", 0, 16, 125, 130);
  ToList->SetAlign(alBottom);
  ToList->SetMultiSelect(true);
  L24 = MakeLabel(this, Panel4, "L24", 2, 1, "&Selected: ", ToList);

  BRightOne->OnClick = [this](TObject* s) { BRightOneClick(s); };
  BRightAll->OnClick = [this](TObject* s) { BRightAllClick(s); };
  BLeftOne->OnClick = [this](TObject* s) { BLeftOneClick(s); };
  BLeftAll->OnClick = [this](TObject* s) { BLeftAllClick(s); };
  FromList->OnDblClick = [this](TObject* s) { FromListDblClick(s); };
  ToList->OnDblClick = [this](TObject* s) { ToListDblClick(s); };
  FromList->OnClick = [this](TObject*) { EnableButtons(); };
  ToList->OnClick = [this](TObject*) { EnableButtons(); };
  BMoveUP->OnClick = [this](TObject* s) { BMoveUPClick(s); };
  BMoveDown->OnClick = [this](TObject* s) { BMoveDownClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  FormCreate(this);
}

void TSelectListForm::FormCreate(TObject*) {
  SetAlign(alClient);
  TBitmap up, down;
  LoadArrowBitmaps(&up, &down);
  BMoveUP->SetGlyph(&up);
  // Each arrow bitmap is cut into two images side by side, one of them for the disabled button.
  BMoveUP->SetNumGlyphs(2);
  BMoveDown->SetGlyph(&down);
  BMoveDown->SetNumGlyphs(2);
}

void TSelectListForm::FormShow(TObject*) {
  EnableButtons();
  // Focus goes to the available list unless it is empty, as there is then nothing to pick from it.
  TListBox* focus = FromList->Count() > 0 ? FromList : ToList;
  if (focus->CanFocus()) focus->SetFocus();
}

// The move buttons follow the current row, not the selection. With three rows, row 0 can only go
// down and row 2 only up; with no current row (-1), or a single one, both are disabled.
void TSelectListForm::EnableButtons() {
  BRightOne->SetEnabled(FromList->Count() > 0);
  BRightAll->SetEnabled(FromList->Count() > 0);
  BLeftOne->SetEnabled(ToList->Count() > 0);
  BLeftAll->SetEnabled(ToList->Count() > 0);
  const int current = ToList->ItemIndex();
  BMoveUP->SetEnabled(current > 0);
  BMoveDown->SetEnabled(current >= 0 && current < ToList->Count() - 1);
}

// The buttons are set first, so an OnChange handler finds the form already in its new state.
void TSelectListForm::Changed() {
  EnableButtons();
  if (OnChange) OnChange(this);
}

void TSelectListForm::BRightOneClick(TObject*) {
  MoveSelectedItems(FromList, ToList);
  // An emptied list has nothing more to move and Changed() is about to disable its buttons, so the
  // focus goes to the other list.
  if (FromList->Count() == 0 && ToList->CanFocus()) ToList->SetFocus();
  Changed();
}

void TSelectListForm::BRightAllClick(TObject*) {
  MoveAllItems(FromList->Items(), ToList->Items());
  if (ToList->CanFocus()) ToList->SetFocus();
  Changed();
}

void TSelectListForm::BLeftOneClick(TObject*) {
  MoveSelectedItems(ToList, FromList);
  if (ToList->Count() == 0 && FromList->CanFocus()) FromList->SetFocus();
  Changed();
}

void TSelectListForm::BLeftAllClick(TObject*) {
  MoveAllItems(ToList->Items(), FromList->Items());
  if (FromList->CanFocus()) FromList->SetFocus();
  Changed();
}

// After the move the last selected row is made current and becomes the sole selection, which gives
// the move buttons a row to act on.
void TSelectListForm::FromListDblClick(TObject* Sender) {
  BRightOneClick(Sender);
  if (ToList->Count() > 0) {
    ToList->ClearSelection();
    ToList->SetItemIndex(ToList->Count() - 1);
    ToList->SetSelected(ToList->Count() - 1, true);
  }
  // Needed a second time: Changed() ran inside BRightOneClick, before the current row was set
  // here.
  EnableButtons();
}

void TSelectListForm::ToListDblClick(TObject* Sender) { BLeftOneClick(Sender); }

// Swaps the current row with the neighbour Delta rows away, and does nothing past either end. With
// three rows and row 2 current, Delta 1 gives 3, which is not below the count, so it returns
// without firing OnChange.
void TSelectListForm::MoveCurrent(int Delta) {
  const int current = ToList->ItemIndex();
  const int other = current + Delta;
  if (current < 0 || other < 0 || other >= ToList->Count()) return;
  ToList->Items()->Exchange(current, other);
  // The list is multi-select, so the old selection is cleared first; the current row and the
  // selection then both follow the moved item.
  ToList->ClearSelection();
  ToList->SetItemIndex(other);
  ToList->SetSelected(other, true);
  Changed();
}

void TSelectListForm::BMoveUPClick(TObject*) { MoveCurrent(-1); }
void TSelectListForm::BMoveDownClick(TObject*) { MoveCurrent(1); }

void RegisterSelectListClasses() { RegisterClasses({&TSelectListForm::StaticClass()}); }
