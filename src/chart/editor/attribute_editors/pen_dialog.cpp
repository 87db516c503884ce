// The pen editor and pen button, and the routines all chart editor forms share for building and embedding.
#include "chart/editor/attribute_editors/pen_dialog.h"

#include <algorithm>
#include <cstdlib>

#include "chart/core/canvas.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "chart/editor/common/form_builders.h"
#include "platform/rtl/format.h"
#include "platform/ui/application/cursors.h"
#include "platform/ui/lists/lists.h"

using namespace editorbuild;

// Edits a pen in place through a modal dialog and a button that opens it, and supplies the helpers
// that create editor forms, embed them in pages and fill or move lists. The dialog's handlers
// write to the pen as the controls change; FormShow first copies the pen to a backup, and Cancel
// assigns that copy back. TButtonPen::Click creates the dialog, runs it and frees it, passing the
// click on after OK. NTPlatform decides whether small dots and end styles are offered and whether
// a wide pen locks the style list.
bool NTPlatform = true;

// ---- Shared routines ----------------------------------------------------------

TComponent* OwnerFormOf(TComponent* Component) {
  if (auto* control = dynamic_cast<TControl*>(Component))
    if (TCustomForm* form = control->GetParentForm()) return form;
  return Component;
}

void SetupEditorDialog(TCustomForm* Form) {
  Form->SetAlign(alNone);
  Form->SetPosition(Form->Owner() ? poOwnerFormCenter : poScreenCenter);
  Form->SetBorderStyle(bsDialog);
}

TCustomForm* CreateEditorDialog(TClass FormClass, TComponent* Owner) {
  // Checked before construction, so no component of a wrong class is made and left with the owner;
  // callers must be ready for nil.
  if (!FormClass || !FormClass->InheritsFrom(&TCustomForm::StaticClass())) return nullptr;
  auto* form = dynamic_cast<TCustomForm*>(CreateComponentOfClass(FormClass, OwnerFormOf(Owner)));
  if (form) SetupEditorDialog(form);
  return form;
}

void SetControlsVisible(bool Visible, const std::vector<TControl*>& Controls) {
  for (TControl* c : Controls)
    if (c) c->SetVisible(Visible);
}

void EmbedEditorForm(TCustomForm* Form, TWinControl* Parent, TObject* TagObject) {
  Form->SetControlStyle(Form->ControlStyle() + TControlStyle{csParentBackground});
  Form->SetParentColor(true);
  Form->SetPosition(poDesigned);
  Form->SetBorderStyle(bsNone);
  Form->SetBorderIcons({});
  // Tag holds the bare address and owns nothing; EmbedFormInSheet passes nullptr, which makes it
  // 0.
  Form->SetTag(reinterpret_cast<intptr_t>(TagObject));
  Form->SetParent(Parent);
  const bool wasVisible = Parent->Visible();
  // The parent is shown for a moment so that the form lays itself out at
  // its real size; its own visibility comes back after.
  Parent->SetVisible(true);
  // Top is worked out after the parent is set and visible. With a parent 200 high and a form 194
  // high it is 6 / 2 = 3; with a form 180 high it would be 10 and is capped at 4. Because of abs,
  // a form taller than its parent also gets a positive Top.
  Form->SetLeft(4);
  // 4 pixels in from the tab's edge, less when the page barely fits.
  Form->SetTop(std::min(4, std::abs(Parent->ClientHeight() - Form->ClientHeight()) / 2));
  Form->Show();
  Parent->SetVisible(wasVisible);
}

void EmbedFormInSheet(TCustomForm* Form, TWinControl* Parent) { EmbedEditorForm(Form, Parent, nullptr); }

void EmbedFormInSheetWithTag(TCustomForm* Form, TWinControl* Parent, TObject* TagObject) {
  EmbedEditorForm(Form, Parent, TagObject);
}

void AddValueFormats(TStrings* Items) {
  for (const char* f :
       {"#,##0.###", "0", "0.0", "0.#", "#.#", "#,##0.00;(#,##0.00)", "00e-0", "#.0 \"x10\" E+0", "#.# x10E-#"})
    Items->Add(f);
}

void LoadArrowBitmaps(TBitmap* Up, TBitmap* Down) {
  LoadBitmapResource(Up, "GrafArrowUp", "");
  LoadBitmapResource(Down, "GrafArrowDown", "");
}

void MoveAllItems(TStrings* Source, TStrings* Target) {
  // Source and Target must be different lists: Count is read again on each pass, so appending to
  // the list being read would never end.
  for (int i = 0; i < Source->Count(); ++i) Target->AddObject(Source->Strings(i), Source->Objects(i));
  Source->Clear();
}

bool CursorIdentToValue(const std::string& Ident, TCursor& Cursor) {
  if (Ident == "crGrafHand") {
    Cursor = crGrafHand;
    return true;
  }
  return IdentToCursor(Ident, Cursor);
}

bool CursorValueToIdent(TCursor Cursor, std::string& Ident) {
  if (Cursor == crGrafHand) {
    Ident = "crGrafHand";
    return true;
  }
  return CursorToIdent(Cursor, Ident);
}

std::string StripCursorPrefix(const std::string& Ident) {
  // "crHandPoint" gives "HandPoint". The match is case-sensitive, and a text shorter than two
  // characters comes back unchanged.
  return Ident.compare(0, 2, "cr") == 0 ? Ident.substr(2) : Ident;
}

TCursor CursorFromName(TCursor Default, const std::string& Name) {
  TCursor cursor;
  // Puts back the prefix that the combo's names lack, so "GrafHand" is looked up as "crGrafHand".
  // The local cursor has no starting value and is read only when the lookup succeeds.
  return CursorIdentToValue("cr" + Name, cursor) ? cursor : Default;
}

void TTempCursors::AddCursor(const std::string& Ident) { FCombo->Items()->Add(StripCursorPrefix(Ident)); }

void FillCursorCombo(TComboBox* Combo, TCursor Cursor) {
  TStrings* items = Combo->Items();
  items->BeginUpdate();
  try {
    items->Clear();
    TTempCursors receiver(Combo);
    // The receiver is captured by reference and lives until the end of this try block, so the
    // enumeration has to finish its callbacks before it returns.
    GetCursorValues([&receiver](const std::string& ident) { receiver.AddCursor(ident); });
    receiver.AddCursor("crGrafHand");
  } catch (...) {
    // Balances BeginUpdate when filling throws; otherwise the list would stay in its updating
    // state after the exception has passed on.
    items->EndUpdate();
    throw;
  }
  items->EndUpdate();
  std::string ident;
  // The items were stored without the prefix, so the identifier is stripped in the same way before
  // the search.
  Combo->SetItemIndex(CursorValueToIdent(Cursor, ident) ? items->IndexOf(StripCursorPrefix(ident)) : -1);
}

// ---- The pen dialog ----------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TPenDialog, TForm)

TPenDialog::TPenDialog(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Border Editor");
  SetClientWidth(277);
  SetClientHeight(131);
  SetPosition(poScreenCenter);
  SetBorderIcons({biSystemMenu});

  CBVisible = Make<TCheckBox>(this, this, "CBVisible", 8, 8, 97, 17, "&Visible");
  CBStyle = Make<TComboFlat>(this, this, "CBStyle", 64, 32, 121, 22);
  // Owner drawing lets CBStyleDrawItem paint a sample line in front of each style name.
  CBStyle->SetStyle(csOwnerDrawFixed);
  CBStyle->SetItemHeight(16);
  // The order is part of the logic: CBStyleChange and CBStyleDrawItem cast the item index straight
  // to TPenStyle, so "Dash Dot" must stay at index 3.
  for (const char* s : {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"}) CBStyle->Items()->Add(s);
  Label1 = MakeLabel(this, this, "Label1", 8, 36, "&Style:", CBStyle);
  BColor = Make<TButtonColor>(this, this, "BColor", 194, 30, 75, 25, "&Color...");
  SEWidth = Make<TEdit>(this, this, "SEWidth", 64, 64, 41, 21);
  SEWidth->SetText("1");
  UDWidth = Make<TUpDown>(this, this, "UDWidth", 105, 64, 15, 21);
  UDWidth->SetMin(1);
  UDWidth->SetAssociate(SEWidth);
  UDWidth->SetPosition(1);
  LWidth = MakeLabel(this, this, "LWidth", 8, 68, "&Width:", SEWidth);
  CBEndStyle = Make<TComboFlat>(this, this, "CBEndStyle", 130, 64, 81, 22);
  // As with the styles, the index is cast, here to TPenEndStyle, so the order must follow that
  // enum.
  for (const char* s : {"Round", "Square", "Flat"}) CBEndStyle->Items()->Add(s);
  BOk = MakeOkButton(this, this, "BOk", 114, 99);
  BCancel = MakeCancelButton(this, this, "BCancel", 194, 99);
  SetActiveControl(CBVisible);

  // The handlers are attached after the controls have their starting values, so the setup above
  // triggers none of them.
  CBVisible->OnClick = [this](TObject* s) { CBVisibleClick(s); };
  CBStyle->OnChange = [this](TObject* s) { CBStyleChange(s); };
  CBStyle->OnDrawItem = [this](TWinControl* c, int i, const TRect& r, TOwnerDrawState st) {
    CBStyleDrawItem(c, i, r, st);
  };
  BColor->OnClick = [this](TObject* s) { BColorClick(s); };
  SEWidth->OnChange = [this](TObject* s) { SEWidthChange(s); };
  CBEndStyle->OnChange = [this](TObject* s) { CBEndStyleChange(s); };
  BCancel->OnClick = [this](TObject* s) { BCancelClick(s); };
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

// Fired here, while the dialog's own members still exist: FormDestroy resets FBackupPen, and a
// dialog opened by TButtonPen also clears the button's pointer to it.
TPenDialog::~TPenDialog() { FireOnDestroy(this); }

void TPenDialog::FormCreate(TObject*) { SetBorderStyle(bsDialog); }

void TPenDialog::FormDestroy(TObject*) { FBackupPen.reset(); }

bool TPenDialog::IsSmallDotsItem(int Index) const {
  // "Small Dots" is the extra last style, offered only for chart pens and
  // where the platform draws it.
  return NTPlatform && ChartPen() && Index == CBStyle->Items()->Count() - 1 && CBStyle->Items()->Count() > 5;
}

void TPenDialog::EnableWidth(bool Enabled) {
  UDWidth->SetEnabled(Enabled);
  SEWidth->SetEnabled(Enabled);
}

void TPenDialog::EnableStyleCombo() {
  // On the other family a pen 1 wide keeps the list enabled, while a pen 2 wide or no pen disables
  // it. The width must therefore be settled before this is called.
  if (!NTPlatform) CBStyle->SetEnabled(ThePen && ThePen->Width() == 1);
}

void TPenDialog::FormShow(TObject*) {
  // The copy is taken before the controls are filled, so a handler fired by the filling cannot
  // affect what Cancel restores.
  FBackupPen = std::make_unique<TChartPen>();
  if (ThePen) {
    FBackupPen->Assign(ThePen);
    if (TChartPen* pen = ChartPen()) {
      CBVisible->SetChecked(pen->Visible());
      // Visible is copied on its own here and again in BCancelClick, so its restoring does not
      // depend on what Assign covers.
      FBackupPen->SetVisible(pen->Visible());
      // The search keeps a second showing from adding the entry twice. It has to be the last item,
      // because IsSmallDotsItem recognises it by position.
      if (NTPlatform && CBStyle->Items()->IndexOf("Small Dots") < 0) CBStyle->Items()->Add("Small Dots");
      if (pen->SmallDots()) {
        CBStyle->SetItemIndex(CBStyle->Items()->Count() - 1);
        EnableWidth(false);
      } else {
        CBStyle->SetItemIndex(pen->Style());
      }
      if (NTPlatform) CBEndStyle->SetItemIndex(pen->EndStyle());
      else CBEndStyle->Hide();
    } else {
      CBVisible->Hide();
      CBEndStyle->Hide();
      CBStyle->SetItemIndex(ThePen->Style());
    }
    UDWidth->SetPosition(ThePen->Width());
    EnableStyleCombo();
    BColor->LinkProperty(ThePen, "Color");
  }
  InvokeControlHook(this);
  // Cleared last, because loading the controls or the hook above may have run handlers that set
  // it; from here on it means a change made after loading.
  FModified = false;
}

void TPenDialog::SEWidthChange(TObject*) {
  // Changes that arrive before the form is showing come from loading, not from the user, and must
  // not reach the pen.
  if (!FormShowing(this) || !ThePen) return;
  ThePen->SetWidth(UDWidth->Position());
  EnableStyleCombo();
  FModified = true;
}

void TPenDialog::CBStyleChange(TObject*) {
  if (!ThePen) return;
  TChartPen* pen = ChartPen();
  // IsSmallDotsItem is true only for a chart pen, so pen needs no nil check in this branch.
  if (IsSmallDotsItem(CBStyle->ItemIndex())) {
    pen->SetSmallDots(true);
    EnableWidth(false);
  } else {
    // With nothing selected the index is -1, which max turns into 0, the solid style. Choosing
    // "Dash" sets style 1, then clears the dots flag of a chart pen and gives the width box back.
    ThePen->SetStyle(static_cast<TPenStyle>(std::max(0, CBStyle->ItemIndex())));
    if (pen) pen->SetSmallDots(false);
    EnableWidth(true);
  }
  FModified = true;
}

void TPenDialog::CBEndStyleChange(TObject*) {
  if (TChartPen* pen = ChartPen()) pen->SetEndStyle(static_cast<TPenEndStyle>(std::max(0, CBEndStyle->ItemIndex())));
  FModified = true;
}

void TPenDialog::CBVisibleClick(TObject*) {
  if (!FormShowing(this)) return;
  if (TChartPen* pen = ChartPen()) pen->SetVisible(CBVisible->Checked());
  FModified = true;
}

void TPenDialog::BColorClick(TObject*) {
  // The button is linked to the pen's Color, so no colour is set here. The list is repainted
  // because its sample lines are drawn in that colour.
  CBStyle->Repaint();
  FModified = true;
}

void TPenDialog::BCancelClick(TObject*) {
  // When nothing was modified the pen is left alone, and its owner gets no change event from
  // Cancel.
  if (FModified && ThePen && FBackupPen) {
    if (TChartPen* pen = ChartPen()) {
      // The restore itself goes unannounced; the owner hears once at the end.
      TNotifyEvent onChange = std::move(pen->OnChange);
      // Cleared explicitly instead of relying on what the move leaves behind, so the two calls
      // below find no handler.
      pen->OnChange = nullptr;
      pen->Assign(FBackupPen.get());
      pen->SetVisible(FBackupPen->Visible());
      // The handler must be back before the next line, which makes the one announcement.
      pen->OnChange = std::move(onChange);
      if (pen->OnChange) pen->OnChange(this);
    } else {
      ThePen->Assign(FBackupPen.get());
    }
  }
  SetModalResult(mrCancel);
}

void TPenDialog::CBStyleDrawItem(TWinControl*, int Index, const TRect& Rect, TOwnerDrawState State) {
  TCanvas* canvas = CBStyle->Canvas();
  canvas->FillRect(Rect);
  if (Index < 0) return;
  const TColor penColor = ThePen ? ThePen->Color() : clBlack;
  const TColor back = State.Contains(odSelected) ? clHighlight : CBStyle->Color();
  TColor color = penColor;
  // Keeps the sample visible against its background. A white pen on a white list is drawn black; a
  // pen in the highlight colour on the selected row is drawn white. ColorToRGB resolves system
  // colours first, so a system colour that equals the pen's colour also counts as a match.
  if (ColorToRGB(penColor) == ColorToRGB(back)) color = ColorToRGB(penColor) == ColorToRGB(clWhite) ? clBlack : clWhite;
  if (IsSmallDotsItem(Index)) {
    TLogBrush brush;
    // The extra item has no pen style of its own to cast its index to, so its alternate-pixel pen
    // is created as a handle. PS_ALTERNATE works with cosmetic pens, which are 1 wide.
    brush.lbColor = color;
    canvas->Pen()->SetHandle(ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, brush));
  } else {
    canvas->Pen()->SetStyle(static_cast<TPenStyle>(Index));
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetColor(color);
  }
  // The line lies at the middle of the 16-pixel item and spans 28 pixels, from 2 to 30; the name
  // starts at 34, clear of it.
  canvas->MoveTo(Rect.Left + 2, Rect.Top + 8);
  canvas->LineTo(Rect.Left + 30, Rect.Top + 8);
  // A clear brush keeps the text from painting a box over the background filled above.
  canvas->Brush()->SetStyle(bsClear);
  canvas->TextOut(Rect.Left + 34, Rect.Top + 2, CBStyle->Items()->Strings(Index));
}

TPenDialog* CreatePenDialog(TComponent* Owner, TPen* Pen, bool HideColor) {
  TPenDialog* dialog = CreateEditorDialog<TPenDialog>(Owner);
  // Setting the pen after construction is early enough, since FormShow is what loads the controls
  // from it; it must be set before the dialog is shown.
  dialog->ThePen = Pen;
  if (HideColor) dialog->BColor->Hide();
  return dialog;
}

// ---- The pen button ------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TButtonPen, TGrafButton)

void TButtonPen::LinkPen(TPen* Pen) {
  LinkProperty(Pen, "");
  Invalidate();
}

void TButtonPen::Click() {
  TPen* pen = LinkedPen();
  if (!pen) {
    TGrafButton::Click();
    return;
  }
  if (!FDialog) {
    FDialog = CreatePenDialog(this, pen, HideColor);
    // The dialog's own handler, which runs FormDestroy, is kept and called first by the
    // replacement. The replacement then clears FDialog, so Dialog() returns nil once the dialog is
    // gone and the next click makes a new one.
    FOldDestroy = FDialog->OnDestroy;
    FDialog->OnDestroy = [this](TObject* Sender) {
      if (FOldDestroy) FOldDestroy(Sender);
      FOldDestroy = nullptr;
      FDialog = nullptr;
    };
  }
  // Freed after each run, whatever the host's click handler does.
  std::unique_ptr<TPenDialog> dialog(FDialog);
  if (dialog->ShowModal() == mrOk) {
    Repaint();
    TGrafButton::Click();
  }
}

void TButtonPen::DrawSwatch(TGrafCanvas3D* Canvas) {
  TPen* pen = LinkedPen();
  if (!Enabled() || !pen) return;
  Canvas->CanvasBrush()->SetStyle(bsClear);
  const int width = pen->Width();
  // A wide pen is drawn 6 wide; its own width comes back unannounced.
  TNotifyEvent onChange;
  if (width > 6) {
    onChange = std::move(pen->OnChange);
    pen->OnChange = nullptr;
    // This changes the real pen, not a copy, so nothing may return between here and the restore
    // below. A pen 10 wide goes to 6, is drawn, and goes back to 10 before its handler is
    // returned.
    pen->SetWidth(6);
  }
  Canvas->ApplyPenWithColor(pen, pen->Color());
  // The swatch: an 11-pixel stroke ending 6 pixels from the button's right
  // edge.
  Canvas->MovePenTo(Width() - 17, Height() / 2);
  Canvas->LineTo(Width() - 6, Height() / 2);
  if (width > 6) {
    pen->SetWidth(width);
    pen->OnChange = std::move(onChange);
  }
}

void RegisterPenDialogClasses() { RegisterClasses({&TPenDialog::StaticClass(), &TButtonPen::StaticClass()}); }

void MoveSelectedItems(TCustomListBox* Source, TCustomListBox* Target) {
  TStrings* from = Source->Items();
  TStrings* to = Target->Items();
  to->BeginUpdate();
  for (int i = 0; i < from->Count(); ++i)
    if (Source->Selected(i)) to->AddObject(from->Strings(i), from->Objects(i));
  to->EndUpdate();
  from->BeginUpdate();
  // Deletes from the end so that the indexes still to be visited do not move. Going forward,
  // deleting item 1 would bring item 2 into its place and the loop would step over it.
  for (int i = from->Count() - 1; i >= 0; --i)
    if (Source->Selected(i)) from->Delete(i);
  from->EndUpdate();
}
