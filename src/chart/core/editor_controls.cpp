// The chart editor's small controls: the property button, the colour button, the flat combo and colour dialog.
#include "chart/core/editor_controls.h"

#include "chart/core/canvas.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/application/messages.h"
#include "platform/ui/dialogs/commondialogs.h"

// Shows and edits a linked property through a push button, gives a combo box a flat border, and
// wraps the colour dialog. A click on the colour button reads the colour, passes it through
// EditColorValue to RunColorDialog, and writes back only a changed one. Both controls add their
// drawing in PaintOverlay, and their message handlers repaint after a change of state.
// CustomColorList is shared by successive dialogs.
std::unique_ptr<TStringList> CustomColorList;

void FreeCustomColorList() { CustomColorList.reset(); }

// Cancelling returns Color itself and leaves CustomColorList as it was, since the custom colours
// are copied back only after Execute succeeds.
TColor RunColorDialog(TControl* Owner, TColor Color) {
  if (!CustomColorList) CustomColorList = std::make_unique<TStringList>();
  TColorDialog dialog(Owner);
  dialog.Color = Color;
  dialog.CustomColors()->Assign(*CustomColorList);
  if (!dialog.Execute()) return Color;
  CustomColorList->Assign(*dialog.CustomColors());
  return dialog.Color;
}

bool EditColorValue(TControl* Owner, TColor& Color) {
  const TColor chosen = RunColorDialog(Owner, Color);
  if (chosen == Color) return false;
  Color = chosen;
  return true;
}

// ---- Editor buttons --------------------------------------------------------------

ZV_CLASS_IMPL(TGrafButton, TButton)

void TGrafButton::DeclareProperties(TClassInfo& c) {
  c.Integer<TGrafButton>("Height", &TGrafButton::Height, &TGrafButton::SetHeight, 25);
  c.Integer<TGrafButton>("Width", &TGrafButton::Width, &TGrafButton::SetWidth, 75);
}

TGrafButton::TGrafButton(TComponent* AOwner) : TButton(AOwner) {}

void TGrafButton::LinkProperty(TObject* Instance, const std::string& PropName) {
  FLinkedObject = Instance;
  if (!Instance) return;
  FLinkedProp = PropName.empty() ? nullptr : GetPropInfo(Instance, PropName);
  Invalidate();
}

void TGrafButton::DrawSwatch(TGrafCanvas3D*) {}

// Integer division sets the height: at 75 by 25, h / 4 is 6, so the swatch runs from (56, 7) to
// (69, 19), 13 wide and 12 high.
TRect TGrafButton::SwatchRect() const {
  const int w = Width(), h = Height();
  return Rect(w - 19, h - 3 * (h / 4), w - 6, h - h / 4);
}

void TGrafButton::PaintSwatch(TCanvas* Target) {
  if (!Target) return;
  TGrafCanvas3D canvas;
  canvas.AttachCanvas(Target);
  DrawSwatch(&canvas);
}

void TGrafButton::PaintOverlay(TCanvas* Canvas) { PaintSwatch(Canvas); }

void TGrafButton::CMTextChanged(TMessage& M) {
  TButton::CMTextChanged(M);
  Invalidate();
}

void TGrafButton::CMEnabledChanged(TMessage& M) {
  TButton::CMEnabledChanged(M);
  Repaint();
}

ZV_CLASS_IMPL_NOPROPS(TButtonColor, TGrafButton)

TColor TButtonColor::GetLinkedColor() const {
  // The query's answer is returned unconverted, whereas a property's colour goes through
  // ColorToRGB, so a system colour such as clBtnFace reaches the dialog as plain RGB.
  if (OnGetColor) return OnGetColor();
  if (FLinkedObject && FLinkedProp && FLinkedProp->GetOrd) {
    const TColor c = static_cast<TColor>(FLinkedProp->GetOrd(FLinkedObject));
    // The "no colour" value is not a colour to convert.
    return c == clNone ? clNone : static_cast<TColor>(ColorToRGB(c));
  }
  return FallbackColor;
}

void TButtonColor::SetLinkedColor(TColor Value) {
  if (FLinkedObject && FLinkedProp && FLinkedProp->SetOrd) FLinkedProp->SetOrd(FLinkedObject, Value);
  else FallbackColor = Value;
}

void TButtonColor::Click() {
  TColor color = GetLinkedColor();
  if (!EditColorValue(this, color)) return;
  // Stored before the inherited Click so that a handler there reads the new colour; a cancelled
  // dialog never gets this far.
  SetLinkedColor(color);
  Repaint();
  TGrafButton::Click();
}

void TButtonColor::DrawSwatch(TGrafCanvas3D* Canvas) {
  const TColor color = GetLinkedColor();
  if (color == clNone) return;
  Canvas->CanvasBrush()->SetColor(color);
  Canvas->CanvasBrush()->SetStyle(bsSolid);
  // A disabled button keeps the fill but loses its outline, which is why CMEnabledChanged
  // repaints.
  if (!Enabled()) Canvas->CanvasPen()->SetStyle(psClear);
  Canvas->RectangleOfRect(SwatchRect());
}

// ---- Flat combo box ------------------------------------------------------------

ZV_CLASS_IMPL(TComboFlat, TComboBox)

void TComboFlat::DeclareProperties(TClassInfo& c) {
  c.Integer<TComboFlat>("DropDownWidth", &TComboFlat::DropDownWidth, &TComboFlat::SetDropDownWidth)
      .WithStored([](TObject* o) {
        // Asking for the dropped width creates the window if there is none, so even storing the
        // combo can do that.
        auto* combo = static_cast<TComboFlat*>(o);
        return combo->DropDownWidth() != combo->Width();
      });
  // These defaults repeat what the constructor sets; change both together, or a value left out as
  // default would load as another.
  c.Integer<TComboFlat>("Height", &TComboFlat::Height, &TComboFlat::SetHeight, 21);
  c.Integer<TComboFlat>("ItemHeight", &TComboFlat::ItemHeight, &TComboFlat::SetItemHeight, 13);
  c.Integer<TComboFlat>("ItemIndex", &TComboFlat::ItemIndex, &TComboFlat::SetItemIndex, -1);
  const TEnumInfo& styles = EnumNamesOf<TComboBoxStyle>();
  c.Enum<TComboFlat>("Style", styles, &TComboFlat::Style, &TComboFlat::SetStyle, csDropDownList);
}

TComboFlat::TComboFlat(TComponent* AOwner) : TComboBox(AOwner) {
  SetHeight(21);
  SetItemHeight(13);
  SetStyle(csDropDownList);
}

int TComboFlat::DropDownWidth() {
  HandleNeeded();
  return static_cast<int>(Perform(CB_GETDROPPEDWIDTH, 0, 0));
}

void TComboFlat::SetDropDownWidth(int Value) {
  HandleNeeded();
  Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(Value), 0);
}

void TComboFlat::PaintFlatFrame(TCanvas* Target) {
  if (!Target || FInside || Focused()) return;
  // Flat look: the border in the face colour, a window-coloured arrow button
  // as wide as a caption button, with a single line on its left.
  const int CaptionButtonWidth = GetSystemMetrics(SM_CXSIZE);
  TRect r = ClientRect();
  Target->Pen()->SetStyle(psSolid);
  Target->Pen()->SetWidth(1);
  Target->Pen()->SetColor(clBtnFace);
  // With a clear brush the rectangles are outlines only, so the combo's text and arrow stay
  // visible.
  Target->Brush()->SetStyle(bsClear);
  Target->Rectangle(r);
  InflateRect(r, -1, -1);
  Target->Rectangle(r);
  // In a 100 by 21 client area with 18-pixel caption buttons, r is now (1, 1, 99, 20) and the
  // button (79, 2, 99, 19).
  const TRect button = Rect(r.Right - CaptionButtonWidth - 2, r.Top + 1, r.Right, r.Bottom - 1);
  Target->Pen()->SetColor(clWindow);
  Target->Rectangle(button);
  Target->MoveTo(r.Right - 2, button.Top);
  Target->LineTo(r.Right - 2, button.Bottom);
}

void TComboFlat::PaintOverlay(TCanvas* Canvas) { PaintFlatFrame(Canvas); }

void TComboFlat::CMMouseEnter(TMessage& M) {
  TComboBox::CMMouseEnter(M);
  FInside = true;
  Repaint();
}

void TComboFlat::CMMouseLeave(TMessage& M) {
  TComboBox::CMMouseLeave(M);
  FInside = false;
  Repaint();
}

void TComboFlat::CMEnter(TMessage& M) {
  TComboBox::CMEnter(M);
  FInside = false;
  Repaint();
}

void TComboFlat::CMExit(TMessage& M) {
  TComboBox::CMExit(M);
  // Cleared even if the pointer is still over the combo, so the flat frame can return once focus
  // has left; Inside() stays false until the next CMMouseEnter.
  FInside = false;
  Repaint();
}
