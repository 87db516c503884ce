// How the grid explains its cells: the ordinary hint filled for the cell
// under the mouse, its own borderless hint window that renders mini-HTML,
// the balloon tip of a cell, and the marks of modified rows.
#include "grid/plusgrid_hints.h"

#include <algorithm>
#include <string>

#include "grid/plusgrid.h"
#include "grid/plusgrid_links.h"
#include "grid/support/grid_utilities.h"
#include "grid/support/mini_html.h"
#include "grid/support/publish_helpers.h"
#include "platform/rtl/codepages.h"
#include "platform/ui/application/forms.h"

namespace {

// Bounds only the line length while ActivateHint measures; the window itself takes the size the
// text turns out to need.
constexpr int kHintMeasureWidth = 1008;

}  // namespace

// ---------------------------------------------------------------------------
// TBalloonSettings

ZV_CLASS_IMPL(TBalloonSettings, TPersistent)

void TBalloonSettings::DeclareProperties(TClassInfo& c) {
  using T = TBalloonSettings;
  c.Integer<T>("AutoHideDelay", &T::AutoHideDelay, &T::SetAutoHideDelay, -1);
  // clNone stands for no colour chosen: ShowCellBalloon then leaves the balloon's own colour
  // alone. TextColor works the same way.
  c.Integer<T>("BackgroundColor", &T::BackgroundColor, &T::SetBackgroundColor, clNone).WithIdents(&ColorIdents());
  c.Boolean<T>("Enable", &T::Enable, &T::SetEnable, false);
  c.Integer<T>("InitialDelay", &T::InitialDelay, &T::SetInitialDelay, -1);
  c.Integer<T>("ReshowDelay", &T::ReshowDelay, &T::SetReshowDelay, -1);
  c.Integer<T>("TextColor", &T::TextColor, &T::SetTextColor, clNone).WithIdents(&ColorIdents());
  c.Integer<T>("Transparency", &T::Transparency, &T::SetTransparency, 0);
  PublishEvent<T>(c, "OnEnableChange", &T::OnEnableChange);
}

void TBalloonSettings::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TBalloonSettings*>(Source);
  // A null source, one of another class, or the object itself changes nothing.
  if (!s || s == this) return;
  FTextColor = s->FTextColor;
  FBackgroundColor = s->FBackgroundColor;
  FInitialDelay = s->FInitialDelay;
  FAutoHideDelay = s->FAutoHideDelay;
  FReshowDelay = s->FReshowDelay;
  // Enable alone goes through its setter, and last, so whatever the setter sets off finds the
  // delays and colours already copied.
  SetEnable(s->FEnable);
}

// ---------------------------------------------------------------------------
// THTMLHintWindow

void THTMLHintWindow::DeclareProperties(TClassInfo&) {}
ZV_CLASS_IMPL(THTMLHintWindow, THintWindow)

THTMLHintWindow::THTMLHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

TRect THTMLHintWindow::CalcHintRect(int MaxWidth, const std::string& AHint) {
  THTMLDrawOptions o;
  o.CalcOnly = true;
  // Measuring must use the font that Paint draws with, or the size would not fit the drawn text.
  Canvas()->Font()->Assign(Font());
  // A MaxWidth of zero or less is raised to 1, so the layout box is never empty or inverted.
  const THTMLDrawResult r = DrawHTML(Canvas(), AHint, TRect(0, 0, std::max(MaxWidth, 1), 4096), o);
  return TRect(0, 0, r.XSize, r.YSize);
}

// Only Rect's left and top are used. The size is measured afresh and kept in FTextWidth and
// FTextHeight; Paint needs the height to centre the text.
void THTMLHintWindow::ActivateHint(TRect Rect, const std::string& AHint) {
  SetText(AHint);
  THTMLDrawOptions o;
  o.CalcOnly = true;
  Canvas()->Font()->Assign(Font());
  const THTMLDrawResult m = DrawHTML(Canvas(), AHint, TRect(Rect.Left, 0, Rect.Left + kHintMeasureWidth, 4096), o);
  FTextWidth = m.XSize;
  FTextHeight = m.YSize;
  // Paint insets the text by 4 pixels on either side, so 8 of the 16 are spare. A text of 100 by
  // 20 gives a window of 116 by 24.
  const int w = FTextWidth + 16, h = FTextHeight + 4;
  const TRect mon = MonitorRectAt(TPoint{Rect.Left, Rect.Top});
  int left = Rect.Left, top = Rect.Top;
  // With the monitor's right edge at 1920 and w = 116, a left of 1850 would end at 1966, so it
  // becomes 1920 - 116 - 2 = 1802.
  if (left + w > mon.Right) left = mon.Right - w - 2;
  if (top + h > mon.Bottom) top = mon.Bottom - h - 2;
  SetBounds(left, top, w, h);
  SetVisible(true);
  Invalidate();
}

// Paint draws Text(), so a new text needs a repaint. The window is not measured again here; that
// happens in ActivateHint.
void THTMLHintWindow::CMTextChanged(TMessage& M) {
  THintWindow::CMTextChanged(M);
  Invalidate();
}

void THTMLHintWindow::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  // A raised frame.
  c->Pen()->SetColor(cl3DLight);
  // One continuous pen path: up the left side and along the top in the light colour, then down the
  // right side and back along the bottom in the dark one. The second half starts where the first
  // ended, so the order of the calls matters.
  c->MoveTo(r.Left, r.Bottom - 1);
  c->LineTo(r.Left, r.Top);
  c->LineTo(r.Right - 1, r.Top);
  c->Pen()->SetColor(cl3DDkShadow);
  c->LineTo(r.Right - 1, r.Bottom - 1);
  c->LineTo(r.Left, r.Bottom - 1);
  c->Font()->Assign(Font());
  const int top = r.Top + (r.Height() - FTextHeight) / 2;
  THTMLDrawOptions o;
  o.URLColor = clBlue;
  // With a clear brush the text is drawn over the background filled above; the solid style is put
  // back afterwards for the next user of the canvas.
  c->Brush()->SetStyle(bsClear);
  DrawHTML(c, Text(), TRect(r.Left + 4, top, r.Right - 4, top + FTextHeight + 8), o);
  c->Brush()->SetStyle(bsSolid);
}

// ---------------------------------------------------------------------------
// The part

TGridHints::TGridHints() : FBalloon(std::make_unique<TBalloonSettings>()) {
  // The lambda holds a bare this, which fits because the settings object is owned by this part.
  FBalloon->OnEnableChange = [this](TObject*) { BalloonEnableChanged(); };
}

// Defined here because unique_ptr needs the complete TBalloonSettings to delete it, and the header
// only forward-declares that class.
TGridHints::~TGridHints() = default;

// The downcast holds only as long as every TGridHints is the base part of a TPlusStringGrid.
TPlusStringGrid& TGridHints::Grid() { return static_cast<TPlusStringGrid&>(*this); }

// Copies the values and keeps the part's own settings object, so the OnEnableChange link made in
// the constructor stays. Null is ignored.
void TGridHints::SetBalloon(TBalloonSettings* v) {
  if (v) FBalloon->Assign(v);
}

THTMLHintWindow* TGridHints::HTMLHintWindow() {
  if (!FHTMLHintWindow) {
    FHTMLHintWindow = new THTMLHintWindow(&Grid());
    FHTMLHintWindow->SetColor(Grid().HintColor());
  }
  return FHTMLHintWindow;
}

void TGridHints::ShowGridHint(const std::string& Text, TPoint ScreenPos, int MaxWidth) {
  THTMLHintWindow* w = HTMLHintWindow();
  // Set on every show, since the window is made once and HintColor may have changed since.
  w->SetColor(Grid().HintColor());
  TRect r = w->CalcHintRect(MaxWidth, Text);
  r = TRect(ScreenPos.X, ScreenPos.Y, ScreenPos.X + r.Width(), ScreenPos.Y + r.Height());
  w->ActivateHint(r, Text);
}

void TGridHints::HideGridHint() {
  // Only the handle goes; the object stays and serves the next ShowGridHint.
  if (FHTMLHintWindow) FHTMLHintWindow->ReleaseHandle();
}

// The steps run from weakest to strongest and each overwrites HintStr, so the last one that
// applies wins. If none applies, the caller's text goes on to the hook.
void TGridHints::FillHintInfo(std::string& HintStr, THintInfo& HintInfo) {
  TPlusStringGrid& g = Grid();
  HintInfo.HintColor = g.HintColor();
  int c = -1, r = -1;
  g.MouseToCell(HintInfo.CursorPos.X, HintInfo.CursorPos.Y, c, r);
  if (c < 0 || r < 0 || c >= g.ColCount() || r >= g.RowCount()) {
    HintStr.clear();
    return;
  }
  FHintCell = TPoint{c, r};
  // c counts columns as displayed, real as stored. Rectangles, links and the hook take c; text,
  // comment and text size take real. Mixing them up addresses the wrong cell wherever the two
  // differ.
  const int real = g.RealColIndex(c);
  const TRect cell = g.CellRect(c, r);
  HintInfo.CursorRect = cell;
  const std::string text = g.GetCellText(real, r);
  const TCellTextKind kind = GetCellTextKind(text, g.EnableHTML());

  if (kind == ckHTML && g.AnchorHint()) {
    TCellLinkHit hit;
    // A hit that carries a ControlID belongs to a form control in the cell and gives no anchor
    // hint.
    if (g.CellLinkAt(CellOfGrid(c, r), HintInfo.CursorPos.X, HintInfo.CursorPos.Y, hit) && hit.ControlID.empty() &&
        !hit.Anchor.empty()) {
      THTMLDrawOptions o;
      o.X = HintInfo.CursorPos.X;
      o.Y = HintInfo.CursorPos.Y;
      o.CheckOnly = true;
      // A second pass at the mouse position fetches the anchor's title, which is preferred to the
      // anchor itself.
      const THTMLDrawResult res = DrawHTML(g.Canvas(), text, g.CellTextRect(CellOfGrid(c, r)), o);
      std::string anchor = res.AnchorTitle.empty() ? hit.Anchor : res.AnchorTitle;
      if (g.OnAnchorHint) g.OnAnchorHint(&g, r, c, anchor);
      HintStr = anchor;
    }
  }

  // For a cell from (100, 40) to (180, 60) the hint starts at (100, 66), a comment moves it to
  // (180, 40), and a cell text alone puts it at (100, 40).
  TPoint pos{cell.Left, cell.Bottom + 6};
  std::string comment;
  if (g.GetCellComment(CellOfGrid(real, r), comment)) {
    HintStr = comment;
    pos = TPoint{cell.Right, cell.Top};
  }
  // Changes only pos.Y, so after a comment the hint stays at the cell's right edge although the
  // text is replaced.
  auto cellText = [&] {
    pos.Y = cell.Top;
    if (kind == ckUnicode) HintStr = Utf16ToUtf8(DecodeWideCellText(text));
    else if (g.HTMLHint()) HintStr = text;
    else HintStr = kind == ckHTML ? HTMLToPlainText(text) : text;
  };
  const bool normal = c >= g.TCustomGrid::FixedCols() && r >= g.TCustomGrid::FixedRows() &&
                      c < g.ColCount() - g.FixedRightCols() && r < g.RowCount() - g.FixedFooters();
  if (g.HintShowCells() && normal) cellText();
  if (g.HintShowLargeText()) {
    // Unlike HintShowCells this also covers fixed cells. A column 80 wide whose text needs 95
    // shows the full text.
    const TPoint need = g.GetCellTextSize(CellOfGrid(real, r), false);
    if (g.ColWidths(c) < need.X || g.RowHeights(r) < need.Y) cellText();
  }
  const bool footerRow = g.FloatingFooter()->Visible() && r == g.RowCount() - 1;
  if (!footerRow) GetCellHint(CellOfGrid(c, r), HintStr);
  HintInfo.HintPos = g.ClientToScreen(pos);
  // Copied after the hook so that it includes what GetCellHint made of the text.
  HintInfo.HintStr = HintStr;
}

void TGridHints::GetCellHint(TCellAt At, std::string& AHint) {
  TPlusStringGrid& g = Grid();
  if (g.OnGridHint) g.OnGridHint(&g, At.Row.Index(), At.Col.Index(), AHint);
  // Set even when AHint is empty, so the notes of the previous cell do not linger.
  g.OfficeHint()->Notes()->SetText(AHint);
  if (g.OnOfficeHint) g.OnOfficeHint(&g, At.Col.Index(), At.Row.Index(), g.OfficeHint());
}

// Delays and transparency are read only here, when the window is made; colours are read at each
// ShowCellBalloon.
void TGridHints::CreateBalloon() {
  // One balloon at a time, whatever the order of the switches.
  if (FBalloonWindow) return;
  FBalloonWindow = new TBalloonHint(&Grid());
  FBalloonWindow->InitialDelay = FBalloon->InitialDelay();
  FBalloonWindow->ReshowDelay = FBalloon->ReshowDelay();
  FBalloonWindow->AutoHideDelay = FBalloon->AutoHideDelay();
  // Transparency is the reverse of alpha: 55 gives alpha 200, and 255 or more gives 0.
  if (FBalloon->Transparency() != 0) FBalloonWindow->SetAlpha(255 - std::clamp(FBalloon->Transparency(), 0, 255));
  FBalloonWindow->SetContent("ToolTipText", "", biError);
}

void TGridHints::ReleaseBalloon() {
  delete FBalloonWindow;
  FBalloonWindow = nullptr;
}

void TGridHints::BalloonEnableChanged() {
  // While the grid loads, a change of Enable neither makes nor frees the window.
  if (Grid().ComponentState().Contains(csLoading)) return;
  if (FBalloon->Enable()) CreateBalloon();
  else ReleaseBalloon();
}

void TGridHints::ShowCellBalloon(TCellAt At) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // Both are checked because Enable can be on without a window, for example when it was set during
  // loading.
  if (!FBalloon->Enable() || !FBalloonWindow) return;
  if (ACol < 0 || ARow < 0 || ACol >= g.ColCount() || ARow >= g.RowCount()) return;
  std::string title, text;
  int icon = biInfo;
  g.GetBalloonText(ACol, ARow, title, text, icon);
  // A tip without a text does not show.
  if (text.empty()) return;
  FBalloonWindow->SetContent(title, text, icon);
  if (FBalloon->TextColor() != clNone) FBalloonWindow->SetTextColor(FBalloon->TextColor());
  if (FBalloon->BackgroundColor() != clNone) FBalloonWindow->SetBackgroundColor(FBalloon->BackgroundColor());
  const TRect r = g.CellRect(ACol, ARow);
  // Points at the middle of the cell's bottom edge: a cell from 100 to 180 with its bottom at 60
  // gives (140, 60), then converted to screen coordinates.
  FBalloonWindow->ShowAt(g.ClientToScreen(TPoint{r.Left + r.Width() / 2, r.Bottom}));
}

void TGridHints::PopBalloon() {
  if (FBalloonWindow) FBalloonWindow->Pop();
}
