// Looks of the string grid that do not depend on a cell's text: fixed cells
// by Look, drawn check boxes and the combo button, the sort indicator of
// header cells, and the colour schemes.
#include <algorithm>
#include <memory>
#include <vector>

#include "grid/plusgrid.h"
#include "grid/plusgrid_sort.h"
#include "grid/support/grid_utilities.h"
#include "grid/support/visual_styles.h"
#include "platform/gfx/framectl.h"
#include "platform/gfx/resources.h"

namespace {

// Paints what a cell shows apart from its text, and sets the colours this painting reads. Fixed
// cells get a background from one method and edge lines from another, both branching on the grid's
// look. Check boxes and radio buttons branch on the control style, and two of those styles use
// bitmaps that are drawn in code, registered under numbered names and picked again by number, so
// both sides must keep the same numbering. The scheme methods store colours in the grid, its
// control look and its search footer and then invalidate, so the change appears at the next paint.
constexpr TColor kGlyphBack = 0xFF00FF;  // the top-left colour DrawBitmapOnColor replaces

// Check-box pictures: a framed white box, a tick when checked, grey when disabled.
std::unique_ptr<TBitmap> MakeCheckGlyph(bool Checked, bool Enabled, TColor Frame) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(15, 15);
  TCanvas* c = b->Canvas();
  // The whole square is filled first so that the top-left pixel holds the key colour. The box
  // starts at 1,1 and leaves that pixel alone; drawing over it would make the frame colour the one
  // that gets replaced.
  c->Brush()->SetColor(kGlyphBack);
  c->FillRect(Rect(0, 0, 15, 15));
  c->Pen()->SetColor(Enabled ? Frame : clGray);
  c->Brush()->SetColor(Enabled ? clWhite : clBtnFace);
  c->Rectangle(1, 1, 14, 14);
  if (Checked) {
    c->Pen()->SetColor(Enabled ? 0x21A121 : clGray);
    // Two passes, one pixel apart, make the tick two pixels thick: the first runs from 4,7 over
    // 6,9 to 11,4, the second from 4,8 over 6,10 to 11,5.
    for (int d = 0; d < 2; ++d) {
      c->MoveTo(4, 7 + d);
      c->LineTo(6, 9 + d);
      c->LineTo(11, 4 + d);
    }
  }
  return b;
}

// Works like the check picture on a 16 by 16 square. The ring's bounds run from 2 to 15 and the
// dot's from 5 to 12, three pixels further in on each side, so the dot sits centred; the corner
// pixel again keeps the key colour.
std::unique_ptr<TBitmap> MakeRadioGlyph(bool Selected, bool Enabled, TColor Frame) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(16, 16);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(kGlyphBack);
  c->FillRect(Rect(0, 0, 16, 16));
  c->Pen()->SetColor(Enabled ? Frame : clGray);
  c->Brush()->SetColor(Enabled ? clWhite : clBtnFace);
  c->Ellipse(2, 2, 15, 15);
  if (Selected) {
    c->Pen()->SetColor(Enabled ? 0x21A121 : clGray);
    c->Brush()->SetColor(Enabled ? 0x21A121 : clGray);
    c->Ellipse(5, 5, 12, 12);
  }
  return b;
}

// QRB (01..04) and WinXP (05..08) pictures: checked/selected, unchecked, then
// the same two disabled.
void RegisterControlGlyphs() {
  // The painters call this on each paint, so the flag turns later calls into a quick return. It is
  // shared by all grids of the process, and the names are registered once.
  static bool done = false;
  if (done) return;
  done = true;
  for (int set = 0; set < 2; ++set) {
    const TColor frame = set == 0 ? 0x7F7F7F : 0x80511C;
    for (int i = 0; i < 4; ++i) {
      const bool on = i % 2 == 0, enabled = i < 2;
      // The number is set * 4 + i + 1. For the second set and i = 2 that is 7, the checked and
      // disabled picture. DrawCellCheckBox and DrawRadioGroup work out the same number from the
      // state, so a changed order here must be changed there as well.
      const std::string n = std::to_string(set * 4 + i + 1);
      // The lambda captures by value, so it holds its own state and frame colour and does not
      // depend on loop variables that are gone when it runs later.
      RegisterResourceBitmap("ASGCHK0" + n, [=] { return MakeCheckGlyph(on, enabled, frame); });
      RegisterResourceBitmap("ASGRAD0" + n, [=] { return MakeRadioGlyph(on, enabled, frame); });
    }
  }
}

}  // namespace

// A cell counts as fixed when the grid says so, wherever it lies, or when it is in the leading
// fixed columns or rows. The counts are taken from TCustomGrid by name, so a version declared
// further down the class chain is not used by mistake.
bool TPlusStringGrid::IsLookFixedCell(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  return IsFixedCell(CellOfGrid(ACol, ARow)) || ACol < TCustomGrid::FixedCols() || ARow < TCustomGrid::FixedRows();
}

// Fills the background of a fixed cell. Flat grids and ordinary cells are left untouched, and so
// are looks other than glQRB, glXP and glListView.
void TPlusStringGrid::DrawFixedLookBefore(TCanvas* ACanvas, TCellAt At, const TRect& C) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (FFlat || !IsLookFixedCell(At)) return;
  if (FLook == glQRB || FLook == glXP) {
    // Just the header cell that touches the data is marked as active: the last fixed column in the
    // current row, or the last fixed row in the current column. With two fixed columns and current
    // row 5 that is column 1 of row 5, while column 0 keeps the normal gradient.
    const bool activeRow = TCustomGrid::FixedCols() > 0 && ACol == TCustomGrid::FixedCols() - 1 && ARow == Row();
    const bool activeCol = TCustomGrid::FixedRows() > 0 && ARow == TCustomGrid::FixedRows() - 1 && ACol == Col();
    if (FActiveCellShow && (activeRow || activeCol))
      FillGradientRect(ACanvas, FActiveCellColor, FActiveCellColorTo, false, C, 32);
    else FillGradientRect(ACanvas, FFixedGradientStart, FFixedGradientEnd, false, C, 32);
  } else if (FLook == glListView) {
    if (FXPFlag) {
      const bool hot = HotCell().X == ACol && HotCell().Y == ARow;
      // The high bit of GetKeyState tells that the button is down. It is looked at for the hot
      // cell alone, so holding the button elsewhere presses no header.
      const bool pressed = hot && (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
      // The part is drawn one pixel wider than the cell on both sides. When the call returns
      // false, control falls through to the plain box below, so the header still gets a
      // background.
      if (DrawThemePart(ACanvas, HandleAllocated() ? Handle() : 0, u"header", 1,
                        pressed ? 3
                        : hot   ? 2
                                : 1,
                        Rect(C.Left - 1, C.Top, C.Right + 1, C.Bottom))) {
        ACanvas->Pen()->SetColor(clWhite);
        ACanvas->MoveTo(C.Left, C.Top);
        ACanvas->LineTo(C.Right, C.Top);
        return;
      }
    }
    // Reached without visual styles, or when the theme part was not drawn: a button-face fill with
    // a white outline.
    ACanvas->Pen()->SetColor(clWhite);
    ACanvas->Brush()->SetColor(clBtnFace);
    ACanvas->Rectangle(C);
    ACanvas->MoveTo(C.Left, C.Top);
    ACanvas->LineTo(C.Right, C.Top);
  }
}

// Adds the edge lines of fixed cells. A flat grid frames its fixed right columns, any other grid
// chooses by look, and looks missing from the switch get no lines. The pen is copied first and put
// back at the end because the branches recolour it.
void TPlusStringGrid::DrawFixedLookAfter(TCanvas* ACanvas, TCellAt At, const TRect& C) {
  const int ACol = At.Col.Index();
  const TGridOptions o = Options();
  const bool fixed = IsLookFixedCell(At);
  TPen saved;
  saved.Assign(ACanvas->Pen());
  // Fixed right columns of a flat grid get a grey frame around the inner rectangle.
  if (FFlat && FLook != glClassic && ACol >= ColCount() + NumHiddenColumns() - FFixedRightCols) {
    // The column test above adds the hidden columns: with ColCount 10, two hidden and one fixed
    // right column, 11 is the first index that qualifies. The rectangle is one pixel smaller on
    // each side and the lines are drawn around it, so for a cell from 10 to 50 the vertical lines
    // stand at 10 and 49.
    const TRect r = Rect(C.Left + 1, C.Top + 1, C.Right - 1, C.Bottom - 1);
    ACanvas->Pen()->SetColor(clGray);
    ACanvas->Pen()->SetWidth(1);
    if (o.Contains(goFixedHorzLine)) {
      ACanvas->MoveTo(r.Left - 1, r.Top - 1);
      ACanvas->LineTo(r.Right + 1, r.Top - 1);
      ACanvas->MoveTo(r.Left - 1, r.Bottom);
      ACanvas->LineTo(r.Right + 1, r.Bottom);
    }
    if (o.Contains(goFixedVertLine)) {
      ACanvas->MoveTo(r.Left - 1, r.Top - 1);
      ACanvas->LineTo(r.Left - 1, r.Bottom + 1);
      ACanvas->MoveTo(r.Right, r.Top - 1);
      ACanvas->LineTo(r.Right, r.Bottom + 1);
    }
  }
  if (!FFlat && fixed) {
    const TColor dim = DimColor(FixedColor());
    // The horizontal option gives a dim bottom line and white lines at the top and left. The
    // vertical part needs both the caller's flag and its own option; its white line stands at
    // C.Right, one pixel past the dim one and outside the cell's rectangle.
    auto softEdges = [&](bool vertical) {
      if (o.Contains(goFixedHorzLine)) {
        ACanvas->Pen()->SetColor(dim);
        ACanvas->MoveTo(C.Left, C.Bottom - 1);
        ACanvas->LineTo(C.Right, C.Bottom - 1);
        ACanvas->Pen()->SetColor(clWhite);
        ACanvas->MoveTo(C.Left, C.Top);
        ACanvas->LineTo(C.Right, C.Top);
        ACanvas->MoveTo(C.Left, C.Top);
        ACanvas->LineTo(C.Left, C.Bottom);
      }
      if (vertical && o.Contains(goFixedVertLine)) {
        ACanvas->Pen()->SetColor(dim);
        ACanvas->MoveTo(C.Right - 1, C.Top);
        ACanvas->LineTo(C.Right - 1, C.Bottom);
        ACanvas->Pen()->SetColor(clWhite);
        ACanvas->MoveTo(C.Right, C.Top);
        ACanvas->LineTo(C.Right, C.Bottom);
      }
    };
    switch (FLook) {
      case glQRB:
      case glXP: softEdges(false); break;
      case glSoft: softEdges(true); break;
      case glClassic: {
        // The rectangle is set back to the full cell before each DrawEdge, so an edge is measured
        // from the cell itself even if the call before changed it.
        TRect r = C;
        DrawEdge(ACanvas, r, BDR_RAISEDINNER, BF_LEFT);
        r = C;
        DrawEdge(ACanvas, r, BDR_RAISEDINNER, BF_TOP);
        r = C;
        DrawEdge(ACanvas, r, EDGE_RAISED, BF_RIGHT | BF_BOTTOM);
        // These black lines come last because they cover the outermost right and bottom pixels of
        // the raised edge just drawn.
        ACanvas->Pen()->SetColor(clBlack);
        ACanvas->MoveTo(C.Right - 1, C.Top);
        ACanvas->LineTo(C.Right - 1, C.Bottom);
        ACanvas->MoveTo(C.Left, C.Bottom - 1);
        ACanvas->LineTo(C.Right, C.Bottom - 1);
        break;
      }
      default: break;
    }
  }
  ACanvas->SetPen(&saved);
}

// Draws one check box in the control style. Classic and flat centre a square of CheckSize in R,
// pelmark fills R completely, and glyph and theme start at the top left of R. Either of the two
// control look switches makes the box look enabled, whatever the caller passed; this concerns the
// picture and does not make the cell editable.
void TPlusStringGrid::DrawCellCheckBox(TCanvas* ACanvas, const TRect& R, bool Checked, bool Enabled) {
  RegisterControlGlyphs();
  TControlLook* cl = FControlLook.get();
  if (cl->NoDisabledCheckRadioLook() || cl->CheckAlwaysActive()) Enabled = true;
  const int s = cl->CheckSize();
  switch (cl->ControlStyle()) {
    case csClassic:
    case csFlat: {
      // Centres the square with integer division: for a cell from 100 to 120 and a size of 13, the
      // left edge is 100 + 7 / 2 = 103.
      const int l = R.Left + (R.Width() - s) / 2, t = R.Top + (R.Height() - s) / 2;
      TRect box = Rect(l, t, l + s, t + s);
      unsigned state = DFCS_BUTTONCHECK;
      if (Checked) state |= DFCS_CHECKED;
      if (cl->ControlStyle() == csFlat) state |= DFCS_FLAT;
      if (!Enabled) state |= DFCS_INACTIVE;
      DrawFrameControl(ACanvas, box, DFC_BUTTON, state);
      break;
    }
    case csWinXP:
    case csQRB: {
      const int base = cl->ControlStyle() == csWinXP ? 5 : 1;
      // Unchecked adds 1 and disabled adds 2 to the first number of the set, so an unchecked,
      // disabled csQRB box is 1 + 1 + 2 = 4 and uses ASGCHK04. The brush colour found on the
      // canvas is passed along as the ground colour.
      const int n = base + (Checked ? 0 : 1) + (Enabled ? 0 : 2);
      DrawResourceBitmap(ACanvas, ACanvas->Brush()->Color(), R, "ASGCHK0" + std::to_string(n));
      break;
    }
    case csPelmark: {
      ACanvas->Brush()->SetColor(Enabled ? clBtnFace : clBtnShadow);
      ACanvas->FillRect(R);
      ACanvas->Pen()->SetColor(clBtnHighlight);
      // The pen runs around the box in one go: up the left side and along the top in the highlight
      // colour, then down the right side and back along the bottom in the shadow colour. A MoveTo
      // is needed at the start alone, so the order of the strokes matters.
      ACanvas->MoveTo(R.Left, R.Bottom - 1);
      ACanvas->LineTo(R.Left, R.Top);
      ACanvas->LineTo(R.Right - 1, R.Top);
      ACanvas->Pen()->SetColor(clBtnShadow);
      ACanvas->LineTo(R.Right - 1, R.Bottom - 1);
      ACanvas->LineTo(R.Left, R.Bottom - 1);
      if (Checked) {
        ACanvas->Pen()->SetWidth(1);
        ACanvas->Pen()->SetColor(Enabled ? cl->Color() : clGray);
        // The tick consists of doubled strokes, two verticals at the left and two diagonals up to
        // the right. The verticals start half of CheckSize below the top while the other ends
        // follow R: for R from 0 to 16 and a size of 15 the first one runs from 2,7 to 2,14.
        const int L = R.Left, T = R.Top, Rr = R.Right, B = R.Bottom;
        ACanvas->MoveTo(L + 2, T + s / 2);
        ACanvas->LineTo(L + 2, B - 2);
        ACanvas->MoveTo(L + 3, T - 1 + s / 2);
        ACanvas->LineTo(L + 3, B - 3);
        ACanvas->MoveTo(L + 2, B - 2);
        ACanvas->LineTo(Rr - 2, T + 2);
        ACanvas->MoveTo(L + 3, B - 2);
        ACanvas->LineTo(Rr - 1, T + 2);
      }
      break;
    }
    case csGlyph: {
      TBitmap* g = Checked ? cl->CheckedGlyph() : cl->UnCheckedGlyph();
      // A glyph that is null or empty draws nothing. The transparent flag is set on the control
      // look's own bitmap and stays set there.
      if (g && !g->Empty()) {
        g->SetTransparent(true);
        ACanvas->Draw(R.Left, R.Top, g);
      }
      break;
    }
    case csTheme:
      // Drawn only by the visual style; without one nothing shows.
      if (FXPFlag)
        DrawThemePart(ACanvas, HandleAllocated() ? Handle() : 0, u"button", 3,
                      Checked ? (Enabled ? 5 : 8) : (Enabled ? 1 : 4), Rect(R.Left, R.Top, R.Left + s, R.Top + s));
      break;
  }
}

// Takes the numbers GetThemeScheme returns. Schemes 1 to 3 differ in one gradient pair, used for
// fixed cells, control look and search footer, and share the colours of the active cell. Any other
// number, 0 included, sets the plain colours, clears the control look's gradient to clNone and
// returns early.
void TPlusStringGrid::ApplyThemeScheme(int Scheme) {
  TColor start = clWhite, end = clBtnFace;
  switch (Scheme) {
    case 1:
      start = 0xFCE1CB;
      end = 0xE0A57D;
      break;
    case 2:
      start = 0xCFF0EA;
      end = 0x8CC0B1;
      break;
    case 3:
      start = 0xECE2E1;
      end = 0xB39698;
      break;
    default:
      FActiveCellColor = clWhite;
      FActiveCellColorTo = 0xFFD9B3;
      FFixedGradientStart = clWhite;
      FFixedGradientEnd = clBtnFace;
      FControlLook->SetFixedGradientFrom(clNone);
      FControlLook->SetFixedGradientTo(clNone);
      FSearchFooter->SetColor(clWhite);
      FSearchFooter->SetColorTo(0xFFD9B3);
      Invalidate();
      return;
  }
  FFixedGradientStart = start;
  FFixedGradientEnd = end;
  FActiveCellColor = 0x94E6FB;
  FActiveCellColorTo = 0x1595EE;
  FControlLook->SetFixedGradientFrom(start);
  FControlLook->SetFixedGradientTo(end);
  FSearchFooter->SetColor(start);
  FSearchFooter->SetColorTo(end);
  Invalidate();
}

// Applies one row of the table below, with Style as its index. The position of a row is therefore
// part of the interface, and rows must not be reordered.
void TPlusStringGrid::ApplyStyleScheme(int Style) {
  struct Scheme {
    TColor from, to, active, activeTo;
    // When false, the control look gets clNone for both gradient colours, while the grid's fixed
    // cells still take from and to.
    bool lookGradient;
    TColor gridLine, selection;  // clNone: unchanged
    TColor footer, footerTo;
  };
  static const Scheme schemes[] = {
      {0xFCE1CB, 0xE0A57D, 0x94E6FB, 0x1595EE, true, clNone, clNone, 0xFCE1CB, 0xE0A57D},
      {0xECE2E1, 0xB39698, 0x94E6FB, 0x1595EE, true, clNone, clNone, 0xECE2E1, 0xB39698},
      {0xCFF0EA, 0x8CC0B1, 0x94E6FB, 0x1595EE, true, clNone, clNone, 0xCFF0EA, 0x8CC0B1},
      {clWhite, 0xCCD4D8, 0xD8D5D4, 0xD8D5D4, false, clNone, clNone, clWhite, 0xD8D5D4},
      {0xFBF9F6, 0xE8DBD2, 0x9DD8F9, 0x5EC1F1, true, 0xE5D7D0, 0x5EC1F1, 0xFFEFE3, 0xFFD2AF},
      {0xF7F7F7, 0xDEDEDE, 0x9DD8F9, 0x5EC1F1, true, 0xE5D7D0, 0x5EC1F1, 0xF2F1F0, 0xC9C2BD},
      {clBtnFace, clBtnFace, clBtnFace, clBtnFace, false, clNone, clHighlight, clBtnFace, clBtnFace},
      {clWhite, clBtnFace, 0x94E6FB, 0x1595EE, false, clNone, clHighlight, 0xEBEEEF, 0x7E9898},
      {},
      {0xF3F3F1, 0xCAC9C8, 0x99CCFF, 0x699CFF, true, 0xE5D7D0, 0x95C7F5, 0xEEEEEE, 0xC1C1C1},
  };
  // Row 8 is an empty entry that keeps row 9 at its index, and this test stops its zero colours
  // from being applied. Numbers outside 0 to 9 change no colour either, though the grid is still
  // repainted. A row added at the end needs a higher upper bound.
  if (Style >= 0 && Style <= 9 && Style != 8) {
    const Scheme& s = schemes[Style];
    FFixedGradientStart = s.from;
    FFixedGradientEnd = s.to;
    FActiveCellColor = s.active;
    FActiveCellColorTo = s.activeTo;
    FControlLook->SetFixedGradientFrom(s.lookGradient ? s.from : clNone);
    FControlLook->SetFixedGradientTo(s.lookGradient ? s.to : clNone);
    // With clNone the present value stays, whoever set it: after going from style 4 to style 0 the
    // grid lines and the selection still have the colours of style 4.
    if (s.gridLine != clNone) SetGridLineColor(s.gridLine);
    if (s.selection != clNone) FSelectionColor = s.selection;
    FSearchFooter->SetColor(s.footer);
    FSearchFooter->SetColorTo(s.footerTo);
  }
  Invalidate();
}

// Translates the colour name of the active Windows theme into a number for ApplyThemeScheme. The
// comparison is exact, including upper and lower case, and an unknown name gives 0, as do inactive
// themes and a failed query.
int TPlusStringGrid::GetThemeScheme() {
  // The order of the tests matters: IsThemeActive without parentheses checks the function pointer,
  // and it is called just after it is known to be set.
  if (!XPVSLoaded() || !IsThemeActive || !IsThemeActive()) return 0;
  // The buffers are zeroed and hold one character more than the length passed on, so the last
  // character stays zero and ends the string.
  char16_t file[256] = {}, color[256] = {}, size[256] = {};
  if (GetCurrentThemeName(file, 255, color, 255, size, 255) != 0) return 0;
  const std::u16string name(color);
  if (name == u"NormalColor") return 1;
  if (name == u"HomeStead") return 2;
  if (name == u"Metallic") return 3;
  return 0;
}

// While the grid is loading, the flag is stored here and in the footer but no colours are adapted.
// Switching the flag off leaves the present colours in place.
void TPlusStringGrid::SetAutoThemeAdapt(bool v) {
  FAutoThemeAdapt = v;
  FSearchFooter->SetAutoThemeAdapt(v);
  if (v && !IsLoading()) {
    AdaptToTheme();
    Invalidate();
  }
}

// Draws Count radio buttons with their texts, side by side or one below the other. SelectedIndex
// counts from 0 and names the marked option; with -1 the option whose text equals the cell's text
// is marked, and equal texts are then all marked. Without an options list the buttons are drawn
// without texts.
void TPlusStringGrid::DrawRadioGroup(TCanvas* ACanvas, TRect R, int ARow, int ACol, bool Selected, TStrings* AOptions,
                                     bool Disabled, bool Horizontal, int SelectedIndex, int Count) {
  RegisterControlGlyphs();
  TControlLook* cl = FControlLook.get();
  if (cl->NoDisabledCheckRadioLook() || cl->RadioAlwaysActive()) Disabled = false;
  const TGridControlStyle style = cl->ControlStyle();
  const bool small = style == csClassic || style == csFlat;
  const bool bitmaps = style == csWinXP || style == csQRB || style == csGlyph;
  // The width one button takes up in a horizontal group. ClickRadioGroup adds up the same widths
  // to find the option under the mouse, so both must change together.
  const int pitch = small ? cl->RadioSize() : 16;
  const TBrushStyle savedBrush = ACanvas->Brush()->Style();
  ACanvas->Brush()->SetStyle(bsClear);
  int lineHeight = ACanvas->TextHeight("gh");
  // The larger button pictures are 16 pixels high, so their rows must not be lower than that even
  // with a small font.
  if (!small) lineHeight = std::max(lineHeight, 16);
  const std::string shown = GetCellText(ACol, ARow);
  int textSoFar = 0;
  for (int i = 1; i <= Count; ++i) {
    std::string text;
    bool on = false;
    if (AOptions) {
      if (Selected && FShowSelection) ACanvas->Font()->SetColor(FSelectionTextColor);
      if (AOptions->Count() >= i) text = AOptions->Strings(i - 1);
      if (SelectedIndex == -1) on = text == shown;
    }
    // The loop counts from 1 and SelectedIndex from 0. With -1 this compares i with 0, which never
    // matches, so the text comparison above decides alone.
    if (i == SelectedIndex + 1) on = true;
    int x, y, tx, ty;
    if (Horizontal) {
      // Each button stands behind all earlier buttons and texts. With R.Left 100, a pitch of 16
      // and a first text 30 pixels wide, the buttons start at 102 and 148.
      x = R.Left + 2 + (i - 1) * pitch + textSoFar;
      y = R.Top + (R.Height() - pitch) / 2;
      tx = x + pitch;
      ty = bitmaps ? y + 1 : y - 2;
    } else {
      // A button without text is centred across R; with text it starts two pixels from the left.
      x = text.empty() ? R.Left + (R.Width() - pitch) / 2 : R.Left + 2;
      y = R.Top + (i - 1) * lineHeight + 2;
      ty = y;
      if (small) tx = R.Left + cl->RadioSize() + 6;
      else if (bitmaps) {
        tx = R.Left + 18;
        ty = y + 1;
      } else {
        tx = R.Left + 20;
      }
    }
    switch (style) {
      case csClassic:
      case csFlat: {
        const int side = style == csFlat ? cl->RadioSize() + 2 : cl->RadioSize();
        TRect box = Rect(x, y, x + side, y + side);
        unsigned state = DFCS_BUTTONRADIO | (style == csFlat ? DFCS_FLAT : 0u) | (Disabled ? DFCS_INACTIVE : 0u) |
                         (on ? DFCS_CHECKED : 0u);
        DrawFrameControl(ACanvas, box, DFC_BUTTON, state);
        break;
      }
      case csPelmark: {
        // The brush was cleared before the loop, so it has to be made solid to fill the diamond
        // and cleared again before the text is written.
        ACanvas->Brush()->SetStyle(bsSolid);
        ACanvas->Brush()->SetColor(clBtnFace);
        ACanvas->Pen()->SetColor(clBtnFace);
        const std::vector<TPoint> diamond = {{x + 2, y + 8}, {x + 8, y + 2}, {x + 14, y + 8}, {x + 8, y + 14}};
        ACanvas->Polygon(diamond);
        // The lower two sides are drawn first, then the upper two in the other colour. Swapping
        // the colours for the marked option turns the raised diamond into a sunken one.
        ACanvas->Pen()->SetColor(on ? clGray : clWhite);
        ACanvas->MoveTo(x + 2, y + 8);
        ACanvas->LineTo(x + 8, y + 14);
        ACanvas->LineTo(x + 14, y + 8);
        ACanvas->Pen()->SetColor(on ? clWhite : clGray);
        ACanvas->LineTo(x + 8, y + 2);
        ACanvas->LineTo(x + 2, y + 8);
        if (on) {
          ACanvas->Brush()->SetColor(cl->Color());
          ACanvas->Pen()->SetColor(cl->Color());
          ACanvas->Polygon(std::vector<TPoint>{{x + 6, y + 8}, {x + 8, y + 6}, {x + 10, y + 8}, {x + 8, y + 10}});
        }
        ACanvas->Brush()->SetStyle(bsClear);
        break;
      }
      case csTheme:
        if (FXPFlag)
          DrawThemePart(ACanvas, HandleAllocated() ? Handle() : 0, u"button", 2,
                        on ? (Disabled ? 8 : 5) : (Disabled ? 4 : 1), Rect(x, y, x + 16, y + 16));
        break;
      case csWinXP:
      case csQRB: {
        const int n = (style == csWinXP ? 5 : 1) + (on ? 0 : 1) + (Disabled ? 2 : 0);
        std::unique_ptr<TBitmap> b = LoadResourceBitmap("ASGRAD0" + std::to_string(n));
        if (b) {
          b->SetTransparent(true);
          ACanvas->Draw(x, y, b.get());
        }
        break;
      }
      case csGlyph: {
        TBitmap* g = on ? cl->RadioOnGlyph() : cl->RadioOffGlyph();
        if (g && !g->Empty()) {
          g->SetTransparent(true);
          ACanvas->Draw(x, y, g);
        }
        break;
      }
    }
    if (!text.empty()) {
      ACanvas->Brush()->SetStyle(bsClear);
      ACanvas->TextOut(tx, ty, text);
      // The width is added after the text is written, so it moves the options that follow and not
      // this one.
      if (Horizontal) textSoFar += ACanvas->TextWidth(text);
    }
  }
  ACanvas->Brush()->SetStyle(savedBrush);
}

// Draws a button cell: the frame, for a bit button its bitmap, then the caption in the space left.
// Painting also writes the button's offset within the cell into G, so that value is as recent as
// the last paint. An offset of 5 across and 3 down is stored as 3 * 65536 + 5 = 196613.
void TPlusStringGrid::DrawCellButton(TCanvas* ACanvas, const TRect& ACellRect, TRect R, TCellGraphic* G, TCellAt At) {
  // Remembered for the click test: x in the low, y in the high 16 bits.
  G->CellValue = static_cast<double>((R.Left - ACellRect.Left) & 0xFFFF) +
                 static_cast<double>((R.Top - ACellRect.Top) & 0xFFFF) * 65536.0;
  const TColor savedBk = ACanvas->SetBkColor(clBtnFace);
  const bool pressed = G->CellBoolean;
  // A pressed button has no disabled look without visual styles.
  unsigned state = DFCS_BUTTONPUSH;
  if (FControlLook->FlatButton()) state |= DFCS_FLAT;
  if (pressed) state |= DFCS_PUSHED;
  const bool enabled = FControlLook->NoDisabledButtonLook() || CanEditCell(At);
  // DrawFrameControl gets its own copy, so R stays intact for the caption. It runs whenever the
  // theme part is not available or returns false.
  TRect frame = R;
  if (!(FXPFlag && ThemesActive() &&
        DrawThemePart(ACanvas, HandleAllocated() ? Handle() : 0, u"button", 1,
                      !enabled  ? 4
                      : pressed ? 3
                                : 1,
                      R)))
    DrawFrameControl(ACanvas, frame, DFC_BUTTON, state);
  const int shrink = pressed ? 3 : 2;
  TRect caption = Rect(R.Left + shrink, R.Top + shrink, R.Right - shrink, R.Bottom - shrink);
  if (G->CellType == ctBitButton) {
    // Only a bitmap with content is drawn. Its width plus two pixels is taken from the left of the
    // caption, so the text is centred in what remains and not in the whole button.
    if (auto* b = dynamic_cast<TBitmap*>(G->CellContent); b && !b->Empty()) {
      DrawBitmapOnColor(ACanvas, b, clBtnFace, caption);
      caption.Left += b->Width() + 2;
    }
  }
  const TBrushStyle bs = ACanvas->Brush()->Style();
  ACanvas->Brush()->SetStyle(bsClear);
  ACanvas->DrawText(G->CellText, caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  ACanvas->Brush()->SetStyle(bs);
  ACanvas->SetBkColor(savedBk);
}

// ---------------------------------------------------------------------------
// Sort indicator of header cells

void TPlusStringGrid::DrawSortIndicator(TCanvas* ACanvas, int ACol, int Y, int X) {
  // Y comes before X in the parameters, and the two give the point the arrow is drawn around. With
  // IndexShow the arrow carries the column's place in the sort order; otherwise a pair of glyphs
  // is used, or a bevelled triangle if either glyph is empty.
  const TSortSettings* ss = FSorting->SortSettings();
  TBrush savedBrush;
  savedBrush.Assign(ACanvas->Brush());
  TFont savedFont;
  savedFont.Assign(ACanvas->Font());
  const int savedBkMode = ACanvas->GetBkMode();
  if (ss->IndexShow()) {
    // A column that takes no part in the sort gets no indicator. The return stands before the
    // first change to the canvas, so nothing has to be restored.
    const int p = FSorting->SortIndexes()->FindIndex(ACol);
    if (p < 0) return;
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(ss->IndexColor());
    ACanvas->SetBkMode(TRANSPARENT);
    ACanvas->Font()->SetColor(clBlack);
    ACanvas->Font()->SetSize(6);
    const bool glyphs = !ss->IndexUpGlyph()->Empty() && !ss->IndexDownGlyph()->Empty();
    const bool descending = !FSorting->SortIndexes()->Ascending(p);
    if (glyphs) {
      TBitmap* g = descending ? ss->IndexUpGlyph() : ss->IndexDownGlyph();
      g->SetTransparent(true);
      ACanvas->Draw(X - 7, Y - 7, g);
    } else if (descending) {
      ACanvas->Polygon({TPoint{X - 7, Y - 5}, TPoint{X + 7, Y - 5}, TPoint{X, Y + 8}});
    } else {
      ACanvas->Polygon({TPoint{X - 6, Y + 8}, TPoint{X + 6, Y + 8}, TPoint{X, Y - 4}});
    }
    // Places count from 0, so the first sort column shows 1. The number sits two pixels higher for
    // descending order, where the drawn triangle has its wide side at the top.
    ACanvas->TextOut(X - 2, descending ? Y - 4 : Y - 2, std::to_string(p + 1));
  } else if (!ss->UpGlyph()->Empty() && !ss->DownGlyph()->Empty()) {
    TBitmap* g = ss->Direction() == sdDescending ? ss->DownGlyph() : ss->UpGlyph();
    g->SetTransparent(true);
    ACanvas->Draw(X - 4, Y - 4, g);
    ACanvas->SetBkColor(FixedColor());
    return;
  } else {
    TPen* pen = ACanvas->Pen();
    pen->SetWidth(1);
    if (ss->Direction() == sdDescending) {
      ACanvas->MoveTo(X + 4, Y - 4);
      pen->SetColor(clWhite);
      ACanvas->LineTo(X, Y + 4);
      pen->SetColor(clGray);
      ACanvas->LineTo(X - 4, Y - 4);
      ACanvas->LineTo(X + 4, Y - 4);
    } else {
      ACanvas->MoveTo(X - 4, Y + 4);
      pen->SetColor(clWhite);
      ACanvas->LineTo(X + 4, Y + 4);
      ACanvas->LineTo(X, Y - 4);
      pen->SetColor(clGray);
      ACanvas->LineTo(X - 4, Y + 4);
    }
    pen->SetColor(clBlack);
  }
  ACanvas->Brush()->Assign(&savedBrush);
  ACanvas->Font()->Assign(&savedFont);
  ACanvas->SetBkMode(savedBkMode);
}

// ---------------------------------------------------------------------------
// The flat window border

void TPlusStringGrid::PaintFlatBorder() {
  // The border is drawn for these four looks, and then just for a single border on a grid that is
  // not flat.
  if (FLook != glSoft && FLook != glQRB && FLook != glXP && FLook != glListView) return;
  if (BorderStyle() != bsSingle || FFlat) return;
  TCanvas* c = Canvas();
  TPen saved;
  saved.Assign(c->Pen());
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(1);
  const int w = Width(), h = Height();
  auto outline = [c](int l, int t, int r, int b) {
    c->MoveTo(l, t);
    c->LineTo(r, t);
    c->LineTo(r, b);
    c->LineTo(l, b);
    c->LineTo(l, t);
  };
  // The inner ring lies one pixel inside the window: at a width of 100 it runs from 1 to 98, and
  // the outer ring below from 0 to 99. Without a parent there is no colour to take over and the
  // outer ring is left as it is.
  c->Pen()->SetColor(IsThemed() ? static_cast<TColor>(0xB99D7F) : clGray);
  outline(1, 1, w - 2, h - 2);
  // The outer ring takes the colour of what surrounds the grid.
  if (Parent()) {
    c->Pen()->SetColor(Parent()->Color());
    outline(0, 0, w - 1, h - 1);
  }
  c->SetPen(&saved);
}

// The base class paints first, since the flat border has to go over its result. During an update
// the border is left out.
void TPlusStringGrid::WMNCPaint(TMessage& M) {
  TBaseGrid::WMNCPaint(M);
  if (FUpdateCount == 0) PaintFlatBorder();
  M.Result = 0;
}
