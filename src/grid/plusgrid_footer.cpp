// The floating footer: its settings, the calculation of the footer row's
// cells from the column above, and the panel that paints the totals row, a
// column preview or a filled-in template, with its hints and clicks.
#include "grid/plusgrid_footer.h"

#include <algorithm>
#include <string>

#include "grid/plusgrid.h"
#include "grid/support/mini_html.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/hintwindows.h"

namespace {

const TEnumInfo& FooterStyleInfo() { return EnumNamesOf<TFooterStyle>(); }

// Footer calculation kinds of a cell record.
enum {
  // The values are what FooterCalc() returns for a footer cell. 6 has no entry here, and
  // CalcFooter leaves a cell with an unlisted value untouched through its default branch.
  kFooterNone = 0,
  kFooterSum = 1,
  kFooterAvg = 2,
  kFooterCount = 3,
  kFooterMin = 4,
  kFooterMax = 5,
  kFooterCustom = 7
};

// The footer strip's height in the grid's client area.
int FooterStripHeight(TPlusStringGrid* g) {
  // A hidden footer counts as 0 high even though its FooterHeight keeps the configured value.
  TFloatingFooter* f = g->FloatingFooter();
  return f->Visible() ? f->FooterHeight() : 0;
}

}  // namespace

// These macros build one property declaration from a name: the property X needs a getter X and a
// setter SetX. They work only where T names the class and c is the class info, as in
// DeclareProperties below.
#define ZV_BOOL(Name, Def) c.Boolean<T>(#Name, &T::Name, &T::Set##Name, Def);
#define ZV_INT(Name, Def) c.Integer<T>(#Name, &T::Name, &T::Set##Name, Def);
// Colours are stored as integers, with the identifier table attached so that they can also go by
// name.
#define ZV_COLOR(Name, Def) c.Integer<T>(#Name, &T::Name, &T::Set##Name, Def).WithIdents(&ColorIdents());
#define ZV_STR(Name, Def) c.String<T>(#Name, &T::Name, &T::Set##Name, std::string(Def));
#define ZV_ENUM(Name, Info, Def) c.Enum<T>(#Name, Info(), &T::Name, &T::Set##Name, Def);

// ---------------------------------------------------------------------------
// TFloatingFooter

ZV_CLASS_IMPL(TFloatingFooter, TPersistent)

void TFloatingFooter::DeclareProperties(TClassInfo& c) {
  using T = TFloatingFooter;
  ZV_COLOR(BorderColor, clNone)
  ZV_BOOL(CalculateHiddenRows, false)
  ZV_COLOR(Color, clBtnFace)
  ZV_INT(Column, 0)
  ZV_STR(CustomTemplate, "")
  ZV_ENUM(FooterStyle, FooterStyleInfo, fsFixedLastRow)
  ZV_BOOL(ShowHint, false)
  ZV_BOOL(Visible, false)
  c.Method<T, TCalcFooterEvent>(
      "OnCalcFooter", [](T* p) { return p->OnCalcFooter; },
      [](T* p, TCalcFooterEvent e) { p->OnCalcFooter = std::move(e); });
}

// The plain fields are copied first, without their setters, because SetVisible derives the grid's
// footer row from FFooterStyle and must see the new style. SetShowHint comes after it because
// SetVisible may just have created the panel, with the old hint setting. A source of another
// class, null or the object itself changes nothing.
void TFloatingFooter::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TFloatingFooter*>(Source);
  if (!s || s == this) return;
  FCalculateHiddenRows = s->FCalculateHiddenRows;
  FColor = s->FColor;
  FColumn = s->FColumn;
  FCustomTemplate = s->FCustomTemplate;
  FFooterStyle = s->FFooterStyle;
  SetVisible(s->FVisible);
  SetShowHint(s->FShowHint);
}

// Brings the panel and the grid's row bookkeeping in line with the flag. Without a grid only the
// flag is stored.
void TFloatingFooter::SetVisible(bool v) {
  FVisible = v;
  if (!FGrid) return;
  const bool lastRow = v && FFooterStyle == fsFixedLastRow;
  // Showing creates the panel on demand through FooterPanel(). Hiding touches only a panel that
  // already exists, so switching off a footer that was never shown makes no window.
  if (v || FGrid->HasFooterPanel()) {
    TFooterPanel* p = FGrid->FooterPanel();
    p->SetHeight(v ? FFooterHeight : 0);
    p->SetVisible(v);
  }
  // Only the last-row style takes a row of the grid as its footer; the two preview styles leave
  // the grid's rows alone and use just the panel.
  FGrid->SetFixedFooters(lastRow ? 1 : 0);
  FGrid->SetFloatingFooterRow(lastRow);
  FGrid->UpdateCoveredBottom();
  FGrid->Invalidate();
}

void TFloatingFooter::SetFooterStyle(TFooterStyle v) {
  FFooterStyle = v;
  if (!FGrid) return;
  // The style alone is not enough: a hidden footer must not claim the last row, so both conditions
  // are tested, as in SetVisible.
  FGrid->SetFloatingFooterRow(FVisible && v == fsFixedLastRow);
  FGrid->UpdateCoveredBottom();
  FGrid->Invalidate();
  // This call resolves to the footer's own Invalidate and repaints the panel; the one before it
  // repaints the grid.
  Invalidate();
}

void TFloatingFooter::SetColor(TColor v) {
  FColor = v;
  Invalidate();
}

void TFloatingFooter::SetBorderColor(TColor v) {
  if (v == FBorderColor) return;
  FBorderColor = v;
  Invalidate();
}

void TFloatingFooter::SetColumn(int v) {
  FColumn = v;
  Invalidate();
}

void TFloatingFooter::SetCustomTemplate(const std::string& v) {
  FCustomTemplate = v;
  Invalidate();
}

void TFloatingFooter::SetShowHint(bool v) {
  FShowHint = v;
  // With no panel yet the value is only stored; FooterPanel() hands it over when it creates one.
  if (FGrid && FGrid->HasFooterPanel()) FGrid->FooterPanel()->SetShowHint(v);
}

void TFloatingFooter::SetFooterHeight(int v) {
  FFooterHeight = v;
  // A hidden panel has to stay at height 0, so it is resized only while visible. The stored height
  // is applied by the next SetVisible(true).
  if (FVisible && FGrid && FGrid->HasFooterPanel()) FGrid->FooterPanel()->SetHeight(v);
  if (FGrid) FGrid->UpdateCoveredBottom();
}

void TFloatingFooter::Invalidate() {
  // Asks HasFooterPanel() first because FooterPanel() would create the panel, and a mere change of
  // colour or template must not do that.
  if (FGrid && FGrid->HasFooterPanel()) FGrid->FooterPanel()->Invalidate();
}

// ---------------------------------------------------------------------------
// The grid's side

TFooterPanel* TPlusStringGrid::FooterPanel() {
  if (!FFooterPanel) {
    // The grid is passed as owner because the panel's constructor finds its grid by casting that
    // owner.
    FFooterPanel = new TFooterPanel(this);
    FFooterPanel->SetShowHint(FFloatingFooter->ShowHint());
    FFooterPanel->SetParent(this);
  }
  return FFooterPanel;
}

// Covers only the kinds that are computed over a range of rows. Count and custom are handled by
// CalcFooter itself, and any other kind gives 0.
double TPlusStringGrid::FooterFigure(int Kind, int ACol, int FromRow, int ToRow) {
  switch (Kind) {
    case kFooterSum: return ColumnSum(ACol, FromRow, ToRow);
    case kFooterAvg: return ColumnAvg(ACol, FromRow, ToRow);
    case kFooterMin: return ColumnMin(ACol, FromRow, ToRow);
    case kFooterMax: return ColumnMax(ACol, FromRow, ToRow);
    default: return 0;
  }
}

// Recalculates the footer cell of column ACol, or of all columns when ACol is negative. It does
// nothing for a hidden footer or a preview style, since only the last-row style keeps its results
// in grid cells.
void TPlusStringGrid::CalcFooter(int ACol) {
  TFloatingFooter* f = FFloatingFooter.get();
  if (!f->Visible() || f->FooterStyle() != fsFixedLastRow || FCalculatingFooter || RowCount() < 1) return;
  // Writing the footer cells reports cell changes, which ask for the footer again.
  FCalculatingFooter = true;
  // The guard clears the flag on every way out, including an exception from the OnCalcFooter
  // handler. A flag left set would block all later calculations.
  struct TDone {
    bool& F;
    ~TDone() { F = false; }
  } done{FCalculatingFooter};
  const int first = ACol < 0 ? 0 : ACol;
  const int last = ACol < 0 ? GetAllColCount() - 1 : ACol;
  const int footer = RowCount() - 1;
  // Hidden rows extend the range at its end. With 10 rows, 1 of them fixed, and 2 hidden, h is 2
  // and the figures run over rows 1 to 10; with h at 0 they run over rows 1 to 8, just short of
  // the footer in row 9.
  const int h = f->CalculateHiddenRows() ? NumHiddenRows() : 0;
  const int fixedRows = TCustomGrid::FixedRows();
  for (int c = first; c <= last; ++c) {
    // Columns whose footer cell has no properties record keep their text. One that has a record
    // but no calculation kind is emptied below.
    if (!HasCellProperties(c, footer)) continue;
    switch (GetCellProperties(c, footer)->FooterCalc()) {
      case kFooterNone: SetCellText(c, footer, ""); break;
      case kFooterSum:
      case kFooterAvg:
      case kFooterMin:
      case kFooterMax: {
        const int kind = GetCellProperties(c, footer)->FooterCalc();
        SetCellFloat(CellOfGrid(c, footer), FooterFigure(kind, c, fixedRows, RowCount() - 2 + h));
        break;
      }
      // Matches the length of the range used for the figures: 10 rows with 1 fixed give 10 - 1 - 1
      // = 8, leaving out the fixed row and the footer itself.
      case kFooterCount: SetCellFloat(CellOfGrid(c, footer), RowCount() - fixedRows - 1 + h); break;
      case kFooterCustom: {
        // Starts empty, so the footer cell is cleared when there is no handler or the handler sets
        // nothing.
        std::string value;
        if (f->OnCalcFooter) f->OnCalcFooter(this, c, RowCount() - 1 + h, value);
        SetCellText(c, footer, value);
        break;
      }
      default: break;
    }
  }
}

// ---------------------------------------------------------------------------
// TFooterPanel

ZV_CLASS_IMPL(TFooterPanel, TCustomPanel)

void TFooterPanel::DeclareProperties(TClassInfo& c) { TCustomPanel::PublishProperties(c, {"BorderWidth"}); }

// An owner that is not a TPlusStringGrid leaves FGrid null, which the window, paint, hint and
// mouse methods check before using it. The height starts at 0 so that the panel takes no room
// until the footer is shown.
TFooterPanel::TFooterPanel(TComponent* AOwner) : TCustomPanel(AOwner), FGrid(dynamic_cast<TPlusStringGrid*>(AOwner)) {
  SetAlign(alBottom);
  SetHeight(0);
  SetBorderWidth(0);
  SetBevelOuter(bvNone);
}

void TFooterPanel::CreateWnd() {
  TCustomPanel::CreateWnd();
  // Takes the height from the footer settings again once the window exists, replacing the
  // constructor's 0 if the footer is visible.
  SetHeight(FGrid ? FooterStripHeight(FGrid) : 0);
}

// Flips a rectangle within the client width. At width 100, a span from 10 to 30 becomes 70 to 90;
// left and right swap roles, so the result keeps Left below Right.
TRect TFooterPanel::MirrorRect(bool RightToLeft, const TRect& R) const {
  if (!RightToLeft) return R;
  const int w = ClientWidth();
  return Rect(w - R.Right, R.Top, w - R.Left, R.Bottom);
}

// Returns the part of the panel that lies under the columns and puts their full width, uncapped,
// in ContentWidth. With a fixed column of 20, two scrolling ones of 60 and lines of 1, that is 21
// + 61 + 61 = 143; in a client 400 wide the area is 0 to 143, or 257 to 400 from right to left.
// FGrid must not be null.
TRect TFooterPanel::FooterArea(int& ContentWidth) const {
  TPlusStringGrid* g = FGrid;
  ContentWidth = 0;
  for (int c = 0; c < g->TCustomGrid::FixedCols() && c < g->ColCount(); ++c)
    ContentWidth += g->ColWidths(c) + g->GridLineWidth();
  // Starting at the larger of the two keeps fixed columns from being counted twice, and leaves out
  // columns scrolled off to the left.
  for (int c = std::max(g->LeftCol(), g->TCustomGrid::FixedCols()); c < g->ColCount(); ++c)
    ContentWidth += g->ColWidths(c) + g->GridLineWidth();
  TRect r = ClientRect();
  // Under the columns: from the left, or from the right in a right-to-left grid.
  if (g->UseRightToLeftAlignment()) r.Left = std::max(r.Left, r.Right - ContentWidth);
  else r.Right = std::min(r.Right, r.Left + ContentWidth);
  return r;
}

// The remainder that FooterArea leaves free; it has no width when the columns fill the panel.
TRect TFooterPanel::BesideFooterArea(const TRect& Area) const {
  const TRect client = ClientRect();
  if (FGrid->UseRightToLeftAlignment()) return Rect(client.Left, client.Top, Area.Left, client.Bottom);
  return Rect(Area.Right, client.Top, client.Right, client.Bottom);
}

// Each style's painter fills the background itself and returns the x where the border line ends.
// The line is drawn last so that those fills do not cover it; clNone means no border.
void TFooterPanel::Paint() {
  if (!FGrid) return;
  TCanvas* c = Canvas();
  int e = ClientWidth();
  switch (FGrid->FloatingFooter()->FooterStyle()) {
    case fsFixedLastRow: e = PaintLastRowFooter(); break;
    case fsColumnPreview: e = PaintColumnPreview(); break;
    case fsCustomPreview: e = PaintCustomPreview(); break;
  }
  const TColor border = FGrid->FloatingFooter()->BorderColor();
  if (border != clNone) {
    c->Pen()->SetColor(border);
    c->Pen()->SetWidth(1);
    c->MoveTo(0, 0);
    c->LineTo(e, 0);
  }
}

// Paints in two passes over the same column list: first all the lines, then the cells.
int TFooterPanel::PaintLastRowFooter() {
  TPlusStringGrid* g = FGrid;
  TCanvas* c = Canvas();
  int contentWidth = 0;
  const TRect area = FooterArea(contentWidth);
  const TRect client = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(g->Color());
  c->FillRect(BesideFooterArea(area));
  c->Brush()->SetColor(g->FloatingFooter()->Color());
  c->FillRect(area);
  // An empty grid has no footer row to read, so only the two backgrounds are painted.
  if (g->RowCount() < 1) return area.Right;
  const int footer = g->RowCount() - 1;
  const int fixedCols = g->TCustomGrid::FixedCols();
  std::vector<int> cols;
  for (int col = 0; col < fixedCols && col < g->ColCount(); ++col) cols.push_back(col);
  for (int col = std::max(g->LeftCol(), fixedCols); col < g->ColCount(); ++col) cols.push_back(col);
  // Footer cells stand under the grid's columns, separators on the grid's lines.
  const TGridOptions o = g->Options();
  c->Pen()->SetWidth(1);
  for (int col : cols) {
    // Row 0 serves only for the column's horizontal position; top and bottom come from the panel's
    // client area.
    const TRect cr = g->GetCellRect(col, 0);
    if (o.Contains(goFixedVertLine)) {
      c->Pen()->SetColor(clGray);
      c->MoveTo(cr.Right - 1, client.Top);
      c->LineTo(cr.Right - 1, client.Bottom);
    }
    if (g->Look() == glSoft && !g->Flat()) {
      c->Pen()->SetColor(clWhite);
      if (o.Contains(goFixedVertLine)) {
        c->MoveTo(cr.Left, client.Top);
        c->LineTo(cr.Left, client.Bottom);
      }
      if (o.Contains(goFixedHorzLine)) {
        c->MoveTo(cr.Left, client.Top);
        // LineTo does not draw its end point, so the white line stops just before the grey
        // separator at cr.Right - 1.
        c->LineTo(cr.Right - 1, client.Top);
      }
    }
  }
  int e = 0;
  for (int col : cols) {
    // Within a merged footer cell only the base cell paints, across the whole merged width taken
    // below. The covered ones would draw over it.
    if (g->IsCoveredCell(col, footer) && !g->IsBaseCell(col, footer)) continue;
    const TRect cr = g->GetCellRect(col, 0);
    // The right edge leaves out the separator's pixel. For a column from 100 to 160 the separator
    // is at 159 and a fill ends at 158.
    TRect r = Rect(cr.Left, client.Top, cr.Right - 1, client.Bottom);
    if (g->IsBaseCell(col, footer)) {
      const TRect m = g->GetMergedCellRect(col, footer);
      r.Left = m.Left;
      r.Right = m.Right - 1;
    }
    // Counted from the left as in a left-to-right grid.
    e = g->UseRightToLeftAlignment() ? client.Right - r.Left : r.Right;
    const TRect mr = MirrorRect(false, r);
    // The colour event and the cell properties go by the real column index, while drawing and
    // OnFooterPaint take the displayed one. The two must not be mixed up.
    const int real = g->RealColIndex(col);
    // Fixed columns are drawn directly, without the colour event, the cell's own brush or
    // OnFooterPaint.
    if (col < fixedCols) {
      g->DrawCellText(c, CellOfGrid(col, footer), mr, TGridDrawState{gdFixed});
      continue;
    }
    if (g->OnGetCellColor) {
      // clNone marks the brush as not set, so the cell is filled only if the handler chose a
      // colour.
      c->Brush()->SetColor(clNone);
      g->OnGetCellColor(g, footer, real, TGridDrawState{gdFixed}, c->Brush(), c->Font());
      if (c->Brush()->Color() != clNone) c->FillRect(mr);
    }
    // Filled after the event's colour, so a colour stored with the cell wins over it.
    if (g->HasCellProperties(real, footer) && g->GetCellProperties(real, footer)->BrushColor() != clNone) {
      c->Brush()->SetColor(g->GetCellProperties(real, footer)->BrushColor());
      c->FillRect(mr);
    }
    if (g->OnFooterPaint) g->OnFooterPaint(this, col, c, mr);
    else g->DrawCellText(c, CellOfGrid(col, footer), mr, TGridDrawState{gdFixed});
  }
  return e;
}

namespace {

// The frame of the preview styles: grey at the bottom and right, white at the top and left.
void PreviewFrame(TCanvas* c, const TRect& a, TColor fill) {
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(fill);
  c->FillRect(a);
  c->Pen()->SetWidth(1);
  c->Pen()->SetColor(clGray);
  c->MoveTo(a.Left, a.Bottom);
  c->LineTo(a.Right - 1, a.Bottom);
  c->LineTo(a.Right - 1, a.Top);
  // Only the colour changes here; the pen is still at the top right corner, where the white half
  // of the frame goes on.
  c->Pen()->SetColor(clWhite);
  c->LineTo(a.Left, a.Top);
  c->LineTo(a.Left, a.Bottom);
}

}  // namespace

// Shows the footer's chosen column for the grid's current row, so what it paints depends on the
// row selected. An OnFooterPaint handler replaces the text drawing but not the frame.
int TFooterPanel::PaintColumnPreview() {
  TPlusStringGrid* g = FGrid;
  TCanvas* c = Canvas();
  int contentWidth = 0;
  const TRect area = FooterArea(contentWidth);
  const TRect client = ClientRect();
  c->Brush()->SetColor(g->Color());
  c->FillRect(BesideFooterArea(area));
  PreviewFrame(c, area, g->FloatingFooter()->Color());
  // Black text for the duration, without a repaint of the grid.
  const TColor savedText = g->SelectionTextColor();
  auto setText = [g](TColor v) {
    // When the colour already matches, neither call is made, so the suppression is requested only
    // together with an actual change.
    if (g->SelectionTextColor() == v) return;
    g->SuppressNextInvalidate();
    g->SetSelectionTextColor(v);
  };
  setText(clBlack);
  if (g->OnFooterPaint) {
    g->OnFooterPaint(this, g->FloatingFooter()->Column(), c, area);
  } else if (g->Row() >= 0 && g->Row() < g->RowCount() && g->FloatingFooter()->Column() < g->ColCount()) {
    g->DrawCellText(c, CellOfGrid(g->FloatingFooter()->Column(), g->Row()), area, TGridDrawState{});
  }
  setText(savedText);
  return g->UseRightToLeftAlignment() ? area.Left : client.Right;
}

int TFooterPanel::PaintCustomPreview() {
  TPlusStringGrid* g = FGrid;
  TCanvas* c = Canvas();
  int contentWidth = 0;
  const TRect area = FooterArea(contentWidth);
  const TRect client = ClientRect();
  c->Brush()->SetColor(g->Color());
  c->FillRect(BesideFooterArea(area));
  PreviewFrame(c, area, g->FloatingFooter()->Color());
  c->Font()->Assign(g->Font());
  // A clear brush lets the text stand on the frame's fill. It is set back to solid before
  // returning, since the canvas is used again.
  c->Brush()->SetStyle(bsClear);
  const std::string& tmpl = g->FloatingFooter()->CustomTemplate();
  // In the designer the raw template is shown, with its tags unreplaced; at run time they are
  // filled in and the result is drawn as HTML.
  if (ComponentState().Contains(csDesigning)) {
    c->TextOut(area.Left + 2, area.Top + 2, tmpl);
  } else {
    TRect r = Rect(area.Left, area.Top + 2, area.Right, area.Bottom + 2);
    THTMLDrawOptions opt;
    opt.Images = g->GridImages();
    opt.X = 0;
    opt.Y = 0;
    opt.WordWrap = !g->EnhTextSize();
    opt.URLColor = g->URLColor();
    opt.PictureCache = g->PictureCache();
    opt.PictureContainer = g->PictureContainer();
    opt.WindowHandle = Handle();  // the window the template's controls are drawn for
    DrawHTML(c, ExpandTemplate(tmpl), r, opt);
  }
  c->Brush()->SetStyle(bsSolid);
  return g->UseRightToLeftAlignment() ? area.Left : client.Right;
}

// Replaces each <#n> with the text of column n in the grid's current row. In "Colour: <#2>." the
// tag opens at 8 and closes at 11, so the number has 11 - 8 - 2 = 1 character; if that cell holds
// Red, the result is "Colour: Red.".
std::string TFooterPanel::ExpandTemplate(const std::string& Template) {
  std::string result, rest = Template;
  const int row = FGrid ? FGrid->Row() : -1;
  for (;;) {
    const size_t open = rest.find("<#");
    if (open == std::string::npos) break;
    const size_t close = rest.find('>', open + 2);
    // An unclosed tag stays as it is, with everything after it.
    if (close == std::string::npos) break;
    result += rest.substr(0, open);
    const std::string number = rest.substr(open + 2, close - open - 2);
    // The handled part is cut from rest and the cell text goes only into result, so a tag inside a
    // cell's text is not expanded in turn.
    rest.erase(0, close + 1);
    int n = 0;
    // A tag with no valid number, or with a column or row out of range, is dropped and leaves
    // nothing in its place.
    if (FGrid && TryStrToInt(number, n) && n >= 0 && n < FGrid->ColCount() && row >= 0 && row < FGrid->RowCount())
      result += FGrid->GetCellText(n, row);
  }
  return result + rest;
}

// Adds up widths from column 0 until they reach X and returns how many columns that took, so
// callers subtract 1 for the index. With columns of 50 and lines of 1, X = 51 gives 1 and X = 60
// gives 2. X at or below 0 gives 0. Past three such columns, at X = 200, the result is -1 with
// BeyondIsNone and otherwise 3.
int TFooterPanel::ColumnsTo(int X, bool BeyondIsNone) const {
  if (!FGrid || X <= 0) return 0;
  int sum = 0, k = 0;
  while (k < FGrid->ColCount() && sum < X) {
    sum += FGrid->ColWidths(k) + FGrid->GridLineWidth();
    ++k;
  }
  if (BeyondIsNone && sum < X) return -1;
  return k;
}

void TFooterPanel::WndProc(TMessage& Message) {
  if (Message.Msg == CM_MOUSELEAVE) {
    // Forgets the hint's column but does not return, so the base class still sees the message.
    FHintColumn = -1;
  } else if (Message.Msg == CM_HINTSHOW && FGrid) {
    // The hint about to show is the one of the column under its cursor, as
    // the grid's hint event says it.
    auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
    TPoint at{0, 0};
    if (info) at = info->CursorPos;
    else {
      GetCursorPos(at);
      at = ScreenToClient(at);
    }
    const int k = ColumnsTo(at.X, true);
    const bool show = FGrid->FloatingFooter()->ShowHint();
    // The event runs even when ShowHint is off. It gets the footer row, the zero-based column and
    // the hint text itself, which it can rewrite.
    if (FGrid->OnGridHint && k > 0 && info) FGrid->OnGridHint(FGrid, FGrid->RowCount() - 1, k - 1, info->HintStr);
    FHintColumn = show && k > 0 ? k - 1 : -1;
    // A result of 0 lets the hint appear and 1 holds it back.
    Message.Result = show ? 0 : 1;
    return;
  }
  TCustomPanel::WndProc(Message);
}

void TFooterPanel::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseMove(Shift, X, Y);
  if (!FGrid || !FGrid->FloatingFooter()->ShowHint()) return;
  // Only a hint showing for a column is taken down when the mouse leaves
  // that column; the next column's hint comes when the hint shows again.
  if (FHintColumn < 0) return;
  const int k = ColumnsTo(X, true);
  // ColumnsTo counts from 1 and FHintColumn from 0, hence the + 1.
  if (k == FHintColumn + 1) return;
  if (Application) Application->CancelHint();
  // Left of the columns this gives -1 and beyond them -2; both are negative and count as no column
  // in the test above.
  FHintColumn = k - 1;
}

// Passes a click on the panel on to the grid's own events as a click in its last row, whichever
// button was released. A click right of the last column reports that last column; one at X = 0
// reports -1.
void TFooterPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseUp(Button, Shift, X, Y);
  if (!FGrid) return;
  if (FGrid->OnClick) FGrid->OnClick(FGrid);
  if (FGrid->OnClickCell) FGrid->OnClickCell(FGrid, FGrid->RowCount() - 1, ColumnsTo(X, false) - 1);
}
