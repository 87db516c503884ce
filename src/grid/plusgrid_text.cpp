// The text of a cell as painted: its shown text (float formats, formulas,
// passwords), its alignment, drawing in its kind (plain, wide, mini-HTML)
// and measuring.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "grid/plusgrid.h"
#include "grid/plusgrid_editlink.h"
#include "grid/plusgrid_graphics.h"
#include "grid/plusgrid_search.h"
#include "grid/plusgrid_sort.h"
#include "grid/support/grid_utilities.h"
#include "grid/support/mini_html.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"

namespace {

constexpr int kTextMarginX = 2;
constexpr int kTextMarginY = 2;

// The results of ClassifyNumberText that count as numbers here; they decide both float formatting
// and automatic right alignment.
bool IsNumberKind(int k) { return k == 0 || k == 1 || k == 5; }

// Left and top are the zero defaults of DrawText, so only the other alignments add bits. DrawText
// honours the vertical ones only together with DT_SINGLELINE.
unsigned AlignFlags(TAlignment HAlign, TVAlignment VAlign) {
  unsigned f = DT_LEFT;
  if (HAlign == taRightJustify) f = DT_RIGHT;
  if (HAlign == taCenter) f = DT_CENTER;
  if (VAlign == vtaCenter) f |= DT_VCENTER;
  if (VAlign == vtaBottom) f |= DT_BOTTOM;
  return f;
}

// The length test comes first so that index 3 exists; the character at index 2 may be anything.
bool IsWideFormula(const std::string& s) { return s.size() > 3 && s.compare(0, 2, "|\\") == 0 && s[3] == '='; }

}  // namespace

// AAngle is left untouched when the cell is not rotated, so callers must set it beforehand.
bool TPlusStringGrid::GetRotated(TCellAt At, int& AAngle) {
  TCellGraphic* g = GetCellGraphic(At);
  if (!g || g->CellType != ctRotated) return false;
  AAngle = g->CellAngle;
  return true;
}

std::string TPlusStringGrid::GetFormattedCellText(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  std::string s = GetCellText(ACol, ARow);
  // Without a handler, or for text that is not a number, the cell text is returned unchanged.
  if (!OnGetFloatFormat || !IsNumberKind(ClassifyNumberText(s))) return s;
  bool isFloat = true;
  std::string fmt = FFloatFormat;
  // The handler can refuse formatting by clearing isFloat, or replace the grid's format for this
  // cell.
  OnGetFloatFormat(this, ACol, ARow, isFloat, fmt);
  if (!isFloat) return s;
  // A value the format cannot take leaves the text as it is.
  try {
    // The letter d anywhere in the format selects the integer value, as the argument type has to
    // match: %.2f is given the float and shows 3.14159 as 3.14, while %d is given the integer.
    if (fmt.find('d') == std::string::npos) return Format(fmt, {GetCellFloat(CellOfGrid(ACol, ARow))});
    return Format(fmt, {GetCellInt(CellOfGrid(ACol, ARow))});
  } catch (const std::exception&) {
    return s;
  }
}

// Later steps override earlier ones: left by default, right for numbers, the cell's own alignment,
// then DoGetAlignment. With automatic number alignment on, a text starting with = skips the cell's
// own alignment and keeps the one found from its result.
void TPlusStringGrid::GetCellAlignment(TCellAt At, TAlignment& HAlign, TVAlignment& VAlign) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  VAlign = FVAlignment;
  HAlign = taLeftJustify;
  const std::string shown = GetCellText(ACol, ARow);
  if (FAutoNumAlign) {
    std::string s = shown;
    // A formula is aligned by its result, not by its source, so one that yields a number goes to
    // the right.
    if ((!s.empty() && s[0] == '=') || IsWideFormula(s)) s = GetFormulaDisplayText(At);
    if (IsNumberKind(ClassifyNumberText(Trim(s)))) HAlign = taRightJustify;
  }
  if (HasCellProperties(ACol, ARow) && (!FAutoNumAlign || shown.empty() || shown[0] != '='))
    HAlign = GetCellProperties(ACol, ARow)->Alignment();
  DoGetAlignment(At, HAlign, VAlign);
}

// The event runs last and so has the final word, even over the centring of column 0. Note that it
// takes the row before the column.
void TPlusStringGrid::DoGetAlignment(TCellAt At, TAlignment& HAlign, TVAlignment& VAlign) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (ACol == 0 && FMouseActions->HotmailRowSelect()) HAlign = taCenter;
  if (OnGetAlignment) OnGetAlignment(this, ARow, ACol, HAlign, VAlign);
}

// The kind returned in AKind describes the text returned, not the stored cell text, because the
// caller picks its drawing routine by it.
std::string TPlusStringGrid::ShownCellText(TCellAt At, TCellTextKind& AKind) {
  std::string s = GetFormattedCellText(At);
  AKind = GetCellTextKind(s, FEnableHTML);
  if (AKind == ckFormula) {
    s = GetFormulaDisplayText(At);
    // The result of a formula may itself be HTML or another kind, so it is classified again.
    AKind = GetCellTextKind(s, FEnableHTML);
  }
  if (GetCellPassword(At)) {
    if (AKind == ckUnicode) {
      // Counted on the decoded text, since the encoded form has a different length. The asterisks
      // are ordinary text, hence the change to ckPlain.
      s = std::string(DecodeWideCellText(s).size(), '*');
      AKind = ckPlain;
    } else {
      // One asterisk per character, not per byte of UTF-8.
      size_t n = 0;
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped: an a followed by a
      // two-byte letter is three bytes but two asterisks.
      for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
      s.assign(n, '*');
    }
  }
  return s;
}

// The zig-zag lies under the first line of the text where DrawText put it:
// the line's left edge by the alignment, its foot by the vertical alignment.
void TPlusStringGrid::DrawCellErrorUnderline(TCanvas* ACanvas, const std::string& Text, const TRect& R, unsigned Flags,
                                             int ErrFrom, int ErrLen) {
  // CutFirstLine works on a copy, as Text must stay unchanged.
  std::string all = Text;
  const std::string line = CutFirstLine(all, false);
  const int tw = ACanvas->TextWidth(line), th = ACanvas->TextHeight("hg");
  int left = R.Left;
  if (Flags & DT_RIGHT) left = R.Right - tw;
  else if (Flags & DT_CENTER) left = R.Left + (R.Width() - tw) / 2;
  int top = R.Top;
  // The vertical flags are looked at only for single-line text, as in DrawText; other text starts
  // at the top.
  if (Flags & DT_SINGLELINE) {
    if (Flags & DT_VCENTER) top = R.Top + (R.Height() - th) / 2;
    else if (Flags & DT_BOTTOM) top = R.Bottom - th;
  }
  // The pen is kept and put back so that the colour or style used for the zig-zag does not reach
  // later drawing.
  TPen saved;
  saved.Assign(ACanvas->Pen());
  // The underline routine counts one pixel of edit-box margin before the text.
  DrawErrorUnderline(this, ACanvas, line, Rect(left - 1, top, R.Right, R.Bottom), th - 3, ErrFrom, ErrLen);
  ACanvas->SetPen(&saved);
}

void TPlusStringGrid::DrawCellTextContent(TCanvas* ACanvas, int ACol, int ARealCol, int ARow, TRect R,
                                          TGridDrawState AState, TAlignment HAlign, TVAlignment VAlign, bool AWordWrap,
                                          TColor ALinkColor) {
  TCellTextKind kind = ckPlain;
  // From here ARealCol addresses the content and the graphic, while ACol, the displayed column,
  // addresses the search highlight and the sort indicator.
  std::string s = ShownCellText(CellOfGrid(ARealCol, ARow), kind);
  s = FSearch->PaintHighlightedText(CellOfGrid(ACol, ARow), s, kind);
  // 4. The text rectangle, leaving room for the cell's graphic.
  TRect r = Rect(R.Left + kTextMarginX, R.Top + kTextMarginY, R.Right - kTextMarginX, R.Bottom);
  // Reset before the early return below, so a cell whose text is not shown does not keep the width
  // of the cell painted before it.
  FLastTextWidth = 0;
  int textLeftOffset = 0;  // a graphic left of the text pushes the sort indicator right
  if (TCellGraphic* g = GetCellGraphic(CellOfGrid(ARealCol, ARow))) {
    const TGridGraphics::TCellGraphicLayout lay = FGraphics->GetCellGraphicLayout(CellOfGrid(ARealCol, ARow));
    int gw = lay.W;
    const int gh = lay.H;
    // A node's box takes room by its level.
    if (ARealCol == 0 && g->CellType == ctNode) gw = GetCellProperties(0, ARow)->NodeLevel() * 12 + 4;
    if (g->CellHAlign == haBeforeText && HAlign == taLeftJustify) r.Left += gw;
    // Remembered separately because the sort indicator is placed from the cell's edge R, not from
    // the narrowed r.
    if ((g->CellHAlign == haBeforeText && HAlign == taLeftJustify) || g->CellHAlign == haLeft) textLeftOffset = gw;
    if (g->CellHAlign == haAfterText) r.Right -= gw;
    if (g->CellHAlign == haBeforeText && HAlign != taLeftJustify) r.Left += gw;
    if (g->CellVAlign == vaAboveText) r.Top += gh;
    if (g->CellVAlign == vaUnderText) r.Bottom -= gh;
    // The brush has not been touched yet, so leaving here needs no restoring.
    if (!lay.ShowText) return;
  }
  // In a grid with nodes, the rows that are not nodes themselves are indented in column 0.
  if (ARealCol == 0 && HasNodes() && !(GetCellType(CellOfGrid(0, ARow)) == ctNode)) r.Left += GetNodeIndent(ARow);
  FLastTextWidth = 0;
  // The header cell of a sorted column carries the sort indicator.
  const bool sortCell = FSorting->SortIndicatorCell(CellOfGrid(ACol, ARow));
  // Being the indicator's cell and actually drawing it are separate: the HTML and wide branches
  // reserve room on sortCell alone.
  const bool sortDrawn = sortCell && FSorting->SortIndicatorShown(ACol);
  int sortY = R.Top + 8;
  if (VAlign == vtaCenter) sortY = R.Top + (R.Bottom - R.Top) / 2;
  if (VAlign == vtaBottom) sortY = R.Bottom - 8;
  // A clear brush keeps the text output from painting over the cell's background; it is made solid
  // again at the end.
  ACanvas->Brush()->SetStyle(bsClear);
  switch (kind) {
    case ckHTML: {
      r.Left -= 1;
      if (sortCell) r.Right -= 10;
      THTMLDrawOptions o;
      o.Images = FGridImages;
      o.X = r.Left;
      o.Y = r.Top;
      o.BlinkOn = FBlinkOn;
      o.WordWrap = !FEnhTextSize;
      o.URLColor = ALinkColor;
      // Embedded buttons show pressed while the mouse holds one in this cell.
      o.Down = ControlButtonPressed() && ControlCell() == TPoint{ARealCol, ARow};
      o.PictureCache = FPictureCache.get();
      o.PictureContainer = PictureContainer();
      const THTMLDrawResult res = DrawHTML(ACanvas, s, r, o);
      FLastTextWidth = res.XSize + 2;
      if (sortDrawn) DrawSortIndicator(ACanvas, ACol, sortY, r.Right + 2);
      break;
    }
    case ckRTF: {
      // A selected cell without the focus shows the selection through when
      // there is no selection colour; otherwise the text goes on the cell's colour.
      if (!(AState.Contains(gdSelected) && !AState.Contains(gdFocused) && FSelectionColor == clNone)) {
        ACanvas->Pen()->SetColor(ACanvas->Brush()->Color());
        ACanvas->Brush()->SetStyle(bsSolid);
        ACanvas->FillRect(R);
      }
      ACanvas->Brush()->SetStyle(bsClear);
      // Gets the full cell R, not r: DrawRichTextCell takes off the margins itself, so the room
      // left for a graphic does not apply to rich text.
      DrawRichTextCell(CellOfGrid(ARealCol, ARow), R, ACanvas);
      ACanvas->Brush()->SetStyle(bsSolid);
      ACanvas->Font()->SetColor(clBlack);
      break;
    }
    case ckUnicode: {
      // The stored form is decoded first, as the canvas takes UTF-8.
      std::string u = Utf16ToUtf8(DecodeWideCellText(s));
      if (sortCell) {
        r.Right -= 10;
        if (sortDrawn) DrawSortIndicator(ACanvas, ACol, sortY, r.Right + 3);
      }
      unsigned f = AlignFlags(HAlign, VAlign) | DT_NOPREFIX;
      f |= AWordWrap || FMultilinecells ? DT_WORDBREAK : DT_SINGLELINE | DT_END_ELLIPSIS;
      ACanvas->DrawText(u, r, f);
      break;
    }
    default: {
      TFont* font = ACanvas->Font();
      // A link changes the canvas font; style and colour are kept here and put back after the text
      // is drawn.
      const TFontStyles style = font->Style();
      const TColor color = font->Color();
      if (FURLShow && IsURL(s)) {
        if (!FURLFull) StripURLPrefix(s);
        TFontStyles st = style;
        st.Include(fsUnderline);
        font->SetStyle(st);
        font->SetColor(ALinkColor);
      }
      // Room for the indicator beside the text of a sorted column's header.
      const TSortSettings* ss = FSorting->SortSettings();
      if (HAlign == taCenter && ss->Show() && ARow == ss->Row() && ACol == ss->Column()) r.Left += 10;
      // A sorted column's header in row 0 gives up 14 pixels: on the right for left-aligned text,
      // on the left for any other alignment.
      const int room = ARow == 0 && ss->Show() && FSorting->IsSortColumn(ACol) ? 14 : 0;
      if (HAlign == taLeftJustify) r.Right -= room;
      else r.Left += room;
      unsigned f;
      // A single line without wrapping is cut to its first line and may end in an ellipsis;
      // several lines or wrapped text get edit-control layout.
      if (CountTextLines(s, FMultilinecells) <= 1 && !AWordWrap) {
        s = CutFirstLine(s, false);
        f = DT_SINGLELINE | (FEnhTextSize ? DT_END_ELLIPSIS : 0u);
      } else {
        f = DT_EDITCONTROL | (AWordWrap && FEnhTextSize && !FMultilinecells ? DT_END_ELLIPSIS : 0u);
      }
      f |= DT_EXPANDTABS | DT_NOPREFIX | AlignFlags(HAlign, VAlign);
      if (AWordWrap) f |= DT_WORDBREAK | DT_EDITCONTROL;
      else if (!FMultilinecells) f |= DT_SINGLELINE;
      if (UseRightToLeftReading()) f |= DT_RTLREADING;
      int textWidth = 0;
      // The text is measured only when the indicator or a graphic needs its width.
      if ((sortDrawn || GetCellGraphic(CellOfGrid(ARealCol, ARow))) && !s.empty()) {
        // DT_CALCRECT overwrites the rectangle it is given, so the measuring uses a copy and r
        // stays valid for the drawing.
        TRect m = r;
        ACanvas->DrawText(s, m, f | DT_CALCRECT);
        textWidth = m.Width();
        if (GetCellGraphic(CellOfGrid(ARealCol, ARow))) FLastTextWidth = textWidth + 2;
      }
      ACanvas->DrawText(s, r, f);
      font->SetStyle(style);
      font->SetColor(color);
      FLastTextHeight = ACanvas->TextHeight("hg");
      // An error range is looked up only on a cell whose graphic is of type ctEmpty, and a start
      // of 0 or less draws nothing.
      if (TCellGraphic* g = GetCellGraphic(CellOfGrid(ARealCol, ARow)); g && g->CellType == ctEmpty) {
        int errFrom = 0, errLen = 0;
        GetCellErrorRange(CellOfGrid(ARealCol, ARow), errFrom, errLen);
        if (errFrom > 0) DrawCellErrorUnderline(ACanvas, s, r, f, errFrom, errLen);
      }
      if (sortDrawn) {
        // The width is capped so that the indicator stays near the cell: in a cell 100 wide, text
        // of 60 puts it at 70 from the left edge, and text of 200 is capped at 84, which puts it
        // at 94. The outer max keeps very narrow cells from going negative.
        const int w = std::max(0, std::min(R.Right - R.Left - 16, textWidth));
        int x = R.Left + w + textLeftOffset + 10;
        if (HAlign == taRightJustify) x = R.Right - w - 10;
        if (HAlign == taCenter) x = R.Left + 8;
        DrawSortIndicator(ACanvas, ACol, sortY, x);
      }
      break;
    }
  }
  ACanvas->Brush()->SetStyle(bsSolid);
  (void)AState;
}

// Takes the real column and converts it where the displayed one is needed. Wrap, the caller's
// choice, governs HTML and plain text; the local wrap, filled in by GetCellFormat, governs wide
// text.
TPoint TPlusStringGrid::GetCellTextSize(TCellAt At, bool Wrap) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TCanvas* c = Canvas();
  std::string s = GetFormattedCellText(At);
  TCellTextKind kind = GetCellTextKind(s, FEnableHTML);
  TGridDrawState st;
  TAlignment ha = taLeftJustify;
  TVAlignment va = FVAlignment;
  bool wrap = WordWrap();
  TColor colorTo = clNone;
  TCellGradientDirection dir = GradientVertical;
  // GetCellFormat works on a copy of the brush so that measuring leaves the canvas brush alone.
  // The canvas font is passed itself, because the measuring calls below must use the cell's font.
  TBrush brush;
  brush.Assign(c->Brush());
  GetCellFormat(CellOfGrid(DisplColIndex(ACol), ARow), st, false, true, true, &brush, colorTo, c->Font(), ha, va, wrap,
                dir);
  if (kind == ckFormula) {
    s = GetFormulaDisplayText(At);
    kind = GetCellTextKind(s, FEnableHTML);
  }
  // A merged cell is measured against the whole merged block, so text wraps at the block's width.
  const TRect cell = GetMergedCellRect(DisplColIndex(ACol), ARow);
  TPoint size{0, 0};
  if (kind == ckRTF && RichRenderer()) {
    // The size the rich edit asks for at the cell's width; it wraps as the
    // grid does, whatever the caller measures plain text with. Toggling the
    // wrap first makes the control lay the text out anew.
    TPlusRichEdit* re = RichRenderer();
    LoadRTFEditor(At, re);
    re->SetBounds(0, 0, cell.Right - cell.Left, cell.Bottom - cell.Top);
    re->SetWordWrap(true);
    re->SetWordWrap(false);
    re->SetWordWrap(WordWrap());
    re->RequestSize();
    return TPoint{re->ReqWidth() + 2 * kTextMarginX, re->ReqHeight() + 2 * kTextMarginY};
  }
  if (kind == ckHTML) {
    // The large bottom leaves the height unbounded; without Wrap the right side is opened too, so
    // lines break only where the HTML says so.
    TRect r = Rect(cell.Left + kTextMarginX, cell.Top + kTextMarginY, cell.Right - kTextMarginX, 65535);
    if (!Wrap) r.Right = 65535;
    THTMLDrawOptions o;
    // Only the size is wanted, so nothing is painted.
    o.CalcOnly = o.Selected = o.BlinkOn = true;
    o.WordWrap = !FEnhTextSize;
    o.Images = FGridImages;
    o.PictureCache = FPictureCache.get();
    o.PictureContainer = PictureContainer();
    const THTMLDrawResult res = DrawHTML(c, s, r, o);
    return TPoint{res.XSize + 2 * kTextMarginX + 2, res.YSize + 2 * kTextMarginY + 2};
  }
  if (kind == ckUnicode) {
    const std::string u = Utf16ToUtf8(DecodeWideCellText(s));
    TRect r = Rect(cell.Left + kTextMarginX, cell.Top, cell.Right - kTextMarginX, cell.Bottom);
    const int left = r.Left;
    const unsigned f = DT_CALCRECT | DT_NOPREFIX | (wrap || FMultilinecells ? DT_WORDBREAK : DT_SINGLELINE);
    const int h = c->DrawText(u, r, f);
    // DT_CALCRECT has moved r.Right to the end of the text, so the difference to left is the text
    // width; a width of 50 returns 54 with the margins.
    return TPoint{r.Right + 2 * kTextMarginX - left, h};
  }
  if (Wrap) {
    // The text wraps inside a rectangle 4 pixels in from each side, so a cell 100 wide offers 92.
    TRect r = Rect(cell.Left + kTextMarginX + 2, cell.Top + kTextMarginY + 2, cell.Right - kTextMarginX - 2,
                   cell.Bottom - kTextMarginY - 2);
    const int left = r.Left;
    // A final line break adds no line, except while the cell is edited: then
    // the caret's empty last line counts ("w" stands in for it). The layer's
    // DrawText counts a final empty line itself, so it is cut off otherwise.
    std::string t = s;
    if (!t.empty() && t.back() == '\n') {
      if (EditorShowing() && ARow == Row() && ACol == RealColIndex(Col())) {
        t += 'w';
      } else {
        t.pop_back();
        // A line break of two characters goes as a whole: the carriage return is removed along
        // with the line feed.
        if (!t.empty() && t.back() == '\r') t.pop_back();
      }
    }
    const int h = c->DrawText(t, r, DT_CALCRECT | DT_EDITCONTROL | DT_NOPREFIX | DT_WORDBREAK);
    size = TPoint{r.Right + 2 * kTextMarginX - left, h + 2 * kTextMarginY};
  } else {
    std::string rest = s;
    int widest = 0, lines = 0;
    // The body runs at least once, so an empty cell still measures one line high.
    do {
      std::string line = FMultilinecells ? CutFirstLine(rest, true) : rest;
      // Without multi-line cells the whole text counts as one line, and clearing rest ends the
      // loop.
      if (!FMultilinecells) rest.clear();
      // Measured without its prefix, because that is how the link is painted.
      if (kind == ckPlain && FURLShow && !FURLFull && IsURL(line)) StripURLPrefix(line);
      widest = std::max(widest, c->TextWidth(line));
      ++lines;
    } while (!rest.empty());
    // Three lines of 15 pixels give 45 + 4 = 49.
    size = TPoint{widest + 2 * kTextMarginX, c->TextHeight("gh") * lines + 2 * kTextMarginY};
  }
  int angle = 0;
  // Wide text, HTML and rendered rich text have returned by now, so the angle affects only the
  // sizes computed just above.
  if (GetRotated(At, angle)) {
    const double a = angle * M_PI / 180.0;
    auto nn = [](double v) { return std::abs(static_cast<int>(std::lround(v))); };
    const int w = size.X, h = size.Y;
    size.X = std::abs(nn(std::sin(a) * h) - nn(std::cos(a) * w)) + 12;
    size.Y = std::abs(nn(std::cos(a) * h) - nn(std::sin(a) * w)) + 12;
  }
  return size;
}

void TPlusStringGrid::DrawRichTextCell(TCellAt At, const TRect& R, TCanvas* ACanvas) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TPlusRichEdit* re = RichRenderer();
  // Without a renderer nothing is painted.
  if (!re) return;
  // The renderer is shared between cells, so the content must be loaded before each drawing.
  LoadRTFEditor(At, re);
  const int dc = DisplColIndex(ACol);
  // With goDrawFocusSelected off, the focused cell counts as selected only under
  // DisjunctRowSelect; every other cell follows IsSelectedCell.
  const bool focusedCell = dc == Col() && ARow == Row() && !Options().Contains(goDrawFocusSelected);
  const bool selected =
      IsSelectedCell(CellOfGrid(dc, ARow)) && (focusedCell ? FMouseActions->DisjunctRowSelect() : true);
  // On the screen a selected cell shows its text in the selection's text colour.
  if (selected && !FSelectionRTFKeep && ACanvas == Canvas()) {
    // The attributes apply to the selected text, so all of it is selected before the colour is
    // set.
    re->SelectAll();
    TTextAttributes a = re->SelAttributes();
    a.Color = FSelectionTextColor;
    re->SetSelAttributes(a);
  }
  const TRect target =
      Rect(R.Left + kTextMarginX, R.Top + kTextMarginY, R.Right - kTextMarginX, R.Bottom - kTextMarginY);
  re->RenderTo(ACanvas, target);
}

// Tells which graphics take the place of the cell's text. A data image does so only while an image
// list is assigned; types not listed, such as ctCheckBox, leave the text visible.
bool TPlusStringGrid::GraphicHidesText(const TCellGraphic* G) const {
  switch (G->CellType) {
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox:
    case ctRotated:
    case ctRadio:
    case ctProgress:
    case ctRangeIndicator:
    case ctXPProgress: return true;
    case ctDataImage: return FGridImages != nullptr;
    default: return false;
  }
}
