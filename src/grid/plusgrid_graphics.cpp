// Cell graphics of the string grid as painted: the room a graphic asks for
// (content sizing) and gets (the painter's layout), its place in the cell
// beside or instead of the text, the drawing of every kind, and the node
// glyphs and tree lines of column 0: the part TGridGraphics of the grid.
#include "grid/plusgrid_graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "grid/plusgrid.h"
#include "grid/support/grid_utilities.h"
#include "grid/support/visual_styles.h"
#include "platform/gfx/framectl.h"
#include "platform/rtl/mathutils.h"

namespace {

// DrawCellGraphic takes these less one pixel off each side, so a 100 x 20 cell at (0, 0) leaves
// the graphic the rectangle (1, 1, 99, 19).
constexpr int kPlusgridGraphicsTextMarginX = 2;
constexpr int kPlusgridGraphicsTextMarginY = 2;

// PlaceGraphic asks this to decide whether the cell's vertical text alignment may override the
// graphic's own.
bool IsCheckKind(TCellType t) {
  return t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRowCheckBox;
}

// The progress kinds keep colours, not objects, in their content fields.
TColor ContentColor(TObject* o) { return static_cast<TColor>(reinterpret_cast<uintptr_t>(o)); }

// Content may be a TPicture wrapping a graphic or the graphic itself. Null and other object types
// come back as null, so callers test the result. The progress kinds must not come here: their
// content fields hold colours, and a dynamic_cast on such a value would read memory that is no
// object.
TGraphic* GraphicOf(TObject* o) {
  if (auto* p = dynamic_cast<TPicture*>(o)) return p->Graphic();
  return dynamic_cast<TGraphic*>(o);
}

// Where a graphic of W x H goes in R (the cell inside its margins) beside a text TW wide.
TRect PlaceGraphic(const TCellGraphic* G, const TRect& R, int W, int H, int TW, TAlignment HAlign, TVAlignment VAlign,
                   bool OwnVAlign) {
  const int RW = R.Right - R.Left, RH = R.Bottom - R.Top;
  // Horizontal place.
  TRect P;
  // Set where the place is worked out back from the right edge or from the centre and so can fall
  // left of R. The check after the switch then puts it one pixel inside. With R from 0 to 50, a
  // text 40 wide and W 16, right justified: 50 - 40 - 16 = -6, which becomes 1.
  bool rightFirst = false;
  switch (G->CellHAlign) {
    case haLeft: P.Left = R.Left + 1; break;
    case haRight: P.Left = R.Right - W - 1; break;
    // A graphic as wide as the room or wider is pinned to the left edge rather than centred, so
    // its start stays visible.
    case haCenter: P.Left = W < RW ? R.Left + (RW - W) / 2 : R.Left + 1; break;
    case haBeforeText:
      if (HAlign == taRightJustify) {
        P.Left = R.Right - TW - W;
        rightFirst = true;
      } else if (HAlign == taCenter) {
        // Graphic and text are centred as one block. With RW 100, TW 40 and W 16 the spare 44 is
        // halved, so the graphic starts 22 from the left and leaves the next 40 pixels for the
        // text.
        P.Left = R.Left + (RW - TW - W) / 2;
        rightFirst = true;
      } else {
        P.Left = R.Left + 1;
      }
      break;
    case haAfterText:
      if (HAlign == taRightJustify) {
        P.Left = R.Right - W - 1;
      } else if (HAlign == taCenter) {
        // The same centred block with the text first: for RW 100, TW 40 and W 16 the graphic
        // starts at 40 + 22 = 62.
        P.Left = R.Left + TW + (RW - TW - W) / 2;
        rightFirst = true;
      } else {
        P.Left = R.Left + TW;
      }
      break;
    case haFull: P.Left = R.Left; break;
  }
  // haFull spans the whole width whatever W is; the other alignments keep the graphic's own width.
  P.Right = G->CellHAlign == haFull ? R.Right : P.Left + W;
  if (rightFirst && P.Left < R.Left) P.Left = R.Left + 1;

  // Vertical place; a check box follows the cell's own vertical text alignment.
  TCellVAlign va = G->CellVAlign;
  // OwnVAlign is true when the cell's vertical alignment differs from the grid's default. Without
  // that difference a check box keeps the graphic's own CellVAlign, like the other kinds.
  if (IsCheckKind(G->CellType) && OwnVAlign) va = VAlign == vtaTop ? vaTop : VAlign == vtaCenter ? vaCenter : vaBottom;
  switch (va) {
    case vaTop:
    case vaAboveText:
      P.Top = R.Top + 1;
      P.Bottom = P.Top + H;
      break;
    case vaBottom:
      P.Top = R.Bottom - H - 1;
      P.Bottom = R.Bottom - 1;
      break;
    case vaCenter:
      // A graphic as high as the room or higher starts at the top instead of being centred above
      // it.
      P.Top = H < RH ? R.Top + (RH - H) / 2 : R.Top + 1;
      P.Bottom = P.Top + H;
      break;
    case vaUnderText:
      // Sits flush on the bottom edge, while vaBottom keeps one pixel free below the graphic.
      P.Top = R.Bottom - H;
      P.Bottom = R.Bottom;
      break;
    case vaFull:
      P.Top = R.Top;
      P.Bottom = R.Bottom;
      break;
  }
  return P;
}

// A cell whose text is no number draws as 0; nothing raises out of the paint.
double CellFloatOrZero(TPlusStringGrid* Grid, int ACol, int ARow) {
  try {
    return Grid->GetCellFloat(CellOfGrid(ACol, ARow));
  } catch (const std::exception&) {
    return 0.0;
  }
}

// The integer twin of CellFloatOrZero, for image offsets and the bars drawn from whole numbers. A
// cell that cannot be read as a number counts as 0.
int CellIntOrZero(TPlusStringGrid* Grid, int ACol, int ARow) {
  try {
    return Grid->GetCellInt(CellOfGrid(ACol, ARow));
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Extents

TPoint TGridGraphics::GetCellGraphicSize(TCellAt At) { return CellGraphicExtent(At, true); }

// Measures for content sizing: a dimension is counted where the graphic needs room of its own and
// is 0 where it shares the room with text. A 16 x 16 bitmap before a text, centred vertically,
// gives (16, 0); without text it gives (16, 16). GetCellGraphicLayout reports the real size
// instead, so the two switches differ on purpose and a new kind needs a case in both.
TPoint TGridGraphics::CellGraphicExtent(TCellAt At, bool ApplyFull) {
  TPlusStringGrid& grid = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TCellGraphic* g = grid.GetCellGraphic(At);
  if (!g) return TPoint{0, 0};
  const bool beside = g->CellHAlign == haBeforeText || g->CellHAlign == haAfterText;
  const bool aboveUnder = g->CellVAlign == vaAboveText || g->CellVAlign == vaUnderText;
  const bool noText = grid.GetCellText(ACol, ARow).empty();
  const int check = grid.ControlLook()->CheckSize();
  TCustomImageList* images = grid.GridImages();
  int w = 0, h = 0;
  switch (g->CellType) {
    case ctBitmap:
      if (TGraphic* b = GraphicOf(g->CellContent)) {
        if (beside || noText) w = b->Width();
        if (aboveUnder || noText) h = b->Height();
      }
      break;
    case ctIcon:
      if (TGraphic* i = GraphicOf(g->CellContent2)) {
        if (beside || noText) w = i->Width();
        // Unlike a bitmap, an icon counts its height even when it stands beside a text; the
        // image-list kinds below do the same.
        h = i->Height();
      }
      break;
    case ctImageList:
    case ctDataImage:
      if (images) {
        if (beside || noText) w = images->Width();
        h = images->Height();
      }
      break;
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox: w = h = check; break;
    case ctRadio: {
      auto* options = dynamic_cast<TStrings*>(g->CellContent);
      const int n = options ? options->Count() : 0;
      TCanvas* c = grid.Canvas();
      // Measured with whatever font the grid's canvas holds at the call. The sample has an
      // ascender and a descender, so it covers a full line.
      const int lh = c->TextHeight("gh");
      // CellBoolean set lays the options in a row, clear stacks them. Each option takes its text
      // plus 12 pixels: texts 20 and 30 wide need 32 + 42 = 74 by one line in a row, or 42 by two
      // lines when stacked. A missing list counts as no options.
      if (g->CellBoolean) {
        for (int i = 0; i < n; ++i) w += c->TextWidth(options->Strings(i)) + 12;
        h = lh;
      } else {
        w = 12;
        for (int i = 0; i < n; ++i) w = std::max(w, c->TextWidth(options->Strings(i)) + 12);
        h = lh * n;
      }
      break;
    }
    case ctImages:
      if (images) {
        auto* list = dynamic_cast<TIntList*>(g->CellContent);
        const int n = list ? list->Count() : 0;
        // CellBoolean picks a row or a column here too. Invalid indexes are counted as well,
        // because DrawGraphicImageList keeps their slots free.
        if (g->CellBoolean) {
          w = n * images->Width();
          h = images->Height();
        } else {
          w = images->Width();
          h = n * images->Height();
        }
      }
      break;
    case ctPicture:
    case ctFilePicture: {
      // At carries the real column while the rectangle is asked by displayed column, hence
      // DisplColIndex. A merged cell offers the picture its whole merged area.
      const TRect r = grid.GetMergedCellRect(grid.DisplColIndex(ACol), ARow);
      const TPoint p = g->GetPictureSize(r.Width(), r.Height());
      w = p.X;
      h = p.Y;
      break;
    }
    case ctButton:
    case ctBitButton:
      // A button packs its size into CellIndex: width in the low 16 bits, height in the next 16.
      // 0x00140050 is 80 wide and 20 high.
      w = g->CellIndex & 0xFFFF;
      h = (g->CellIndex >> 16) & 0xFFFF;
      // With a text in the cell, a centred or full-width button adds no width, and one neither
      // above nor under the text adds no height.
      if (!noText && (g->CellHAlign == haCenter || g->CellHAlign == haFull)) w = 0;
      if (!noText && !aboveUnder) h = 0;
      break;
    // Must agree with the layout's 20 x 20 and with the rectangle DrawCellGraphic hands to
    // DrawProgressPie.
    case ctProgressPie: w = h = 20; break;
    default: break;
  }
  // Runs last because a full alignment replaces the size found above with that of the merged cell.
  // GetCellGraphicSizeScaled passes false to keep the on-screen cell size out of its result.
  if (ApplyFull && (g->CellVAlign == vaFull || g->CellHAlign == haFull)) {
    const TRect r = grid.GetMergedCellRect(grid.DisplColIndex(ACol), ARow);
    if (g->CellVAlign == vaFull) h = r.Height();
    if (g->CellHAlign == haFull) w = r.Width();
  }
  return TPoint{w, h};
}

// Follows its own table for output at another scale: bitmaps and icons report their full size even
// beside a text, and kinds without a case here fall back to CellGraphicExtent.
TPoint TGridGraphics::GetCellGraphicSizeScaled(TCellAt At, double Factor, int Width, int Height) {
  TPlusStringGrid& grid = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TCellGraphic* g = grid.GetCellGraphic(At);
  if (!g) return TPoint{0, 0};
  const bool beside = g->CellHAlign == haBeforeText || g->CellHAlign == haAfterText;
  const bool noText = grid.GetCellText(ACol, ARow).empty();
  TCustomImageList* images = grid.GridImages();
  switch (g->CellType) {
    case ctBitmap:
      if (TGraphic* b = GraphicOf(g->CellContent)) return TPoint{b->Width(), b->Height()};
      return TPoint{0, 0};
    case ctIcon:
      if (TGraphic* i = GraphicOf(g->CellContent2)) return TPoint{i->Width(), i->Height()};
      return TPoint{0, 0};
    case ctImageList:
      if (!images) return TPoint{0, 0};
      return TPoint{beside || noText ? images->Width() : 0, images->Height()};
    case ctDataImage:
      if (!images) return TPoint{0, 0};
      return TPoint{images->Width(), images->Height()};
    case ctPicture:
    case ctFilePicture: {
      // Guards the division below. With Factor 2 a picture fitted to 200 x 100 comes back as 100 x
      // 50; zero or a negative factor leaves it undivided.
      if (Factor <= 0) Factor = 1;
      const TPoint p = g->GetPictureSize(Width, Height);
      return TPoint{static_cast<int>(std::lround(p.X / Factor)), static_cast<int>(std::lround(p.Y / Factor))};
    }
    case ctProgress:
    // These bars have no size of their own, so they report the grid's column width and row height,
    // not divided by Factor.
    case ctXPProgress: return TPoint{grid.ColWidths(grid.DisplColIndex(ACol)), grid.RowHeights(ARow)};
    case ctButton:
    case ctBitButton: return TPoint{g->CellIndex & 0xFFFF, (g->CellIndex >> 16) & 0xFFFF};
    default:
      // The other kinds measure as on screen, without the full alignments.
      return CellGraphicExtent(At, false);
  }
}

// Gives the graphic's natural size whatever its alignment; PlaceGraphic stretches the full
// alignments later. Kinds without a case, such as the radio group, the progress bars and the
// comment, stay 0 x 0 because they are drawn from the cell's rectangle rather than from a place. A
// null Graphic in the result means the cell has none.
TGridGraphics::TCellGraphicLayout TGridGraphics::GetCellGraphicLayout(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TPlusStringGrid& grid = Grid();
  TCellGraphicLayout l;
  TCellGraphic* g = grid.GetCellGraphic(At);
  if (!g) return l;
  l.Graphic = g;
  l.HAlign = g->CellHAlign;
  l.VAlign = g->CellVAlign;
  l.ShowText = !grid.GraphicHidesText(g);
  const int check = grid.ControlLook()->CheckSize();
  TCustomImageList* images = grid.GridImages();
  switch (g->CellType) {
    case ctBitmap:
      if (TGraphic* b = GraphicOf(g->CellContent)) {
        l.W = b->Width();
        l.H = b->Height();
      }
      break;
    case ctIcon:
      if (TGraphic* i = GraphicOf(g->CellContent2)) {
        l.W = i->Width();
        l.H = i->Height();
      }
      break;
    case ctImageList:
    case ctDataImage:
      if (images) {
        l.W = images->Width();
        l.H = images->Height();
      }
      break;
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox: l.W = l.H = check; break;
    case ctImages:
      if (images) {
        auto* list = dynamic_cast<TIntList*>(g->CellContent);
        const int n = list ? list->Count() : 0;
        l.W = g->CellBoolean ? n * images->Width() : images->Width();
        l.H = g->CellBoolean ? images->Height() : n * images->Height();
      }
      break;
    case ctPicture:
    case ctFilePicture: {
      const TRect r = grid.GetMergedCellRect(grid.DisplColIndex(ACol), ARow);
      const TPoint p = g->GetPictureSize(r.Width(), r.Height());
      l.W = p.X;
      l.H = p.Y;
      break;
    }
    case ctButton:
    case ctBitButton:
      l.W = g->CellIndex & 0xFFFF;
      l.H = (g->CellIndex >> 16) & 0xFFFF;
      break;
    case ctProgressPie: l.W = l.H = 20; break;
    default: break;
  }
  return l;
}

// The list returned is the graphic's own object, not a copy, so a change to it changes what the
// cell draws.
TIntList* TGridGraphics::GetCellImages(TCellAt At) {
  TCellGraphic* g = Grid().GetCellGraphic(At);
  if (!g || g->CellType != ctImages) return nullptr;
  return dynamic_cast<TIntList*>(g->CellContent);
}

int TGridGraphics::GetCellGraphicValue(TCellAt At) {
  TCellGraphic* g = Grid().GetCellGraphic(At);
  if (!g) return -1;
  switch (g->CellType) {
    case ctBitmap: return static_cast<int>(reinterpret_cast<intptr_t>(g->CellContent));
    case ctIcon: return static_cast<int>(reinterpret_cast<intptr_t>(g->CellContent2));
    case ctImageList: return g->CellIndex;
    default: return -1;
  }
}

// ---------------------------------------------------------------------------
// Drawing

void TGridGraphics::DrawCellGraphic(TCanvas* ACanvas, const TRect& ACellRect, TCellGraphic* G, int ACol, int ARealCol,
                                    int ARow, TGridDrawState AState, TAlignment HAlign, TVAlignment VAlign) {
  // Works out the geometry once, in the order layout, inner rectangle R, place P, and passes it to
  // the drawing step of the kind. Node glyphs leave first since they compute their place from the
  // row's indent.
  TPlusStringGrid& grid = Grid();
  const TCellType kind = G->CellType;
  if (kind == ctNode) {
    DrawNodeGlyph(ACanvas, ACellRect, G, ARow);
    return;
  }
  // The layout is looked up by the real column. The paint record carries both columns because the
  // steps below use one or the other.
  const TCellGraphicLayout lay = GetCellGraphicLayout(CellOfGrid(ARealCol, ARow));
  TGraphicPaint d;
  d.Canvas = ACanvas;
  d.Cell = ACellRect;
  d.G = G;
  d.Col = ACol;
  d.RealCol = ARealCol;
  d.Row = ARow;
  d.W = lay.W;
  d.H = lay.H;
  // This is the width the grid last recorded, so the cell's text has to be measured before this
  // call or graphics placed next to it land wrongly.
  d.TW = grid.LastTextWidth();
  d.State = AState;
  d.HAlign = HAlign;
  d.VAlign = VAlign;
  d.R = ACellRect;
  if (kind != ctProgress && kind != ctRangeIndicator && kind != ctXPProgress) {
    d.R = Rect(d.R.Left + kPlusgridGraphicsTextMarginX - 1, d.R.Top + kPlusgridGraphicsTextMarginY - 1,
               d.R.Right - kPlusgridGraphicsTextMarginX + 1, d.R.Bottom - kPlusgridGraphicsTextMarginY + 1);
  }
  // The last argument tells PlaceGraphic whether the cell has a vertical alignment differing from
  // the grid's.
  d.P = PlaceGraphic(G, d.R, d.W, d.H, d.TW, HAlign, VAlign, VAlign != grid.VAlignment());
  const TRect& R = d.R;
  const TRect& P = d.P;

  switch (kind) {
    case ctBitmap: DrawGraphicBitmap(d); break;
    case ctIcon:
      if (TGraphic* i = GraphicOf(G->CellContent2)) ACanvas->Draw(P.Left, P.Top, i);
      break;
    case ctImageList:
    case ctDataImage:
    case ctImages: DrawGraphicImageList(d); break;
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox: DrawGraphicCheckBox(d); break;
    case ctRadio: {
      auto* options = dynamic_cast<TStrings*>(G->CellContent);
      // Takes the whole of R, not P, since the layout gives a radio group no size. CellBoolean is
      // the same row-or-column switch that CellGraphicExtent measures by.
      grid.DrawRadioGroup(ACanvas, R, ARow, ARealCol, AState.Contains(gdSelected), options,
                          !grid.CanEditCell(CellOfGrid(ARealCol, ARow)), G->CellBoolean, G->CellIndex,
                          options ? options->Count() : 0);
      break;
    }
    case ctRotated: DrawGraphicRotated(d); break;
    case ctPicture:
    case ctFilePicture: DrawGraphicPicture(d); break;
    case ctProgress: DrawGraphicProgress(d); break;
    case ctComment: DrawGraphicComment(d); break;
    case ctButton:
    case ctBitButton: grid.DrawCellButton(ACanvas, ACellRect, P, G, CellOfGrid(ARealCol, ARow)); break;
    case ctProgressPie:
      DrawProgressPie(ACanvas, Rect(P.Left, P.Top, P.Left + 20, P.Top + 20), ContentColor(G->CellContent), false,
                      G->CellAngle);
      break;
    case ctRangeIndicator: {
      const TControlLook* look = grid.ControlLook();
      const TRect b = Rect(R.Left + look->ProgressMarginX(), R.Top + look->ProgressMarginY(),
                           R.Right - look->ProgressMarginX(), R.Bottom - look->ProgressMarginY());
      DrawRangeBar(ACanvas, b, CellIntOrZero(&grid, ACol, ARow), ContentColor(G->CellContent2),
                   ContentColor(G->CellContent), G->CellBoolean, G->CellIndex);
      break;
    }
    case ctXPProgress: DrawGraphicXPProgress(d); break;
    default: break;
  }
}

// The bitmap, drawn over the cell's (or the selection's) colour where it is transparent.
void TGridGraphics::DrawGraphicBitmap(const TGraphicPaint& d) {
  // Other graphic classes give null in this cast and are not drawn here, although the layout still
  // reserves their size.
  auto* b = dynamic_cast<TBitmap*>(GraphicOf(d.G->CellContent));
  if (!b || b->Empty()) return;
  if (!d.G->CellTransparent) {
    d.Canvas->Draw(d.P.Left, d.P.Top, b);
    return;
  }
  TPlusStringGrid& grid = Grid();
  const TMouseActions* ma = grid.MouseActions();
  // With disjunct row selection the row's own flag decides instead of gdSelected. The row count is
  // tested before GetRowSelect is asked, and fixed cells do not count as selected.
  const bool rowSel = ma->DisjunctRowSelect() && d.Row < grid.RowCount() && grid.GetRowSelect(d.Row) &&
                      grid.Options().Contains(goRowSelect) && !d.State.Contains(gdFixed);
  const bool sel = grid.ShowSelection() && ((d.State.Contains(gdSelected) && !ma->DisjunctRowSelect()) || rowSel);
  // For an unselected cell the colour comes from the canvas brush, so the brush must still hold
  // the cell's background when this runs.
  DrawBitmapOnColor(d.Canvas, b, sel ? grid.SelectionColor() : d.Canvas->Brush()->Color(), d.P);
}

// The image-list kinds: one image, one chosen by the cell's number, or a row or column of several.
void TGridGraphics::DrawGraphicImageList(const TGraphicPaint& d) {
  TPlusStringGrid& grid = Grid();
  TCustomImageList* images = grid.GridImages();
  if (!images) return;
  const TCellGraphic* G = d.G;
  if (G->CellType == ctImageList) {
    // An index outside the list draws nothing; the other image kinds test the same range.
    if (G->CellIndex >= 0 && G->CellIndex < images->Count())
      images->Draw(d.Canvas, d.P.Left, d.P.Top, G->CellIndex, true);
  } else if (G->CellType == ctDataImage) {
    // The cell's number is an offset from CellIndex: a cell holding 3 with CellIndex 10 shows
    // image 13. A cell that is no number shows image CellIndex itself.
    const int index = CellIntOrZero(&grid, d.Col, d.Row) + G->CellIndex;
    if (index >= 0 && index < images->Count()) images->Draw(d.Canvas, d.P.Left, d.P.Top, index, true);
  } else if (auto* list = dynamic_cast<TIntList*>(G->CellContent)) {
    int x = d.P.Left, y = d.P.Top;
    for (int i = 0; i < list->Count(); ++i) {
      const int index = list->GetItem(i);
      if (index >= 0 && index < images->Count()) images->Draw(d.Canvas, x, y, index, true);
      // The position moves on even when the index was invalid, so later images keep their slots.
      // Indexes 2, -1, 5 in a row of 16-pixel images draw at offsets 0 and 32.
      if (G->CellBoolean) x += images->Width();
      else y += images->Height();
    }
  }
}

// The check box kinds; the data kinds are checked by the cell's text.
void TGridGraphics::DrawGraphicCheckBox(const TGraphicPaint& d) {
  // The horizontal place is worked out anew from the text's alignment; of P just the top is used,
  // so CellHAlign does not move a check box.
  const TRect& R = d.R;
  const TCellType kind = d.G->CellType;
  int left;
  if (d.HAlign == taRightJustify) {
    // A plain check box stands left of its text and so gives way by the text's width; the other
    // kinds take the edge. With R.Right 99, W 13 and a text of 30, the box starts at 99 - 13 - 1 -
    // 30 = 55.
    left = R.Right - d.W - 1 - (kind == ctCheckBox ? d.TW : 0);
  } else if (d.HAlign == taCenter) {
    // The text is centred and the box put right before it. With R from 1 to 99, W 13 and a text of
    // 30, the text starts at 1 + 34 = 35 and the box at 22. Without text, or for the other kinds,
    // the box itself is centred.
    left = kind == ctCheckBox && d.TW > 0 ? R.Left + std::max(0, R.Right - d.TW - R.Left) / 2 - d.W
                                          : R.Left + std::max(0, R.Right - d.W - R.Left) / 2;
  } else {
    left = R.Left + 1;
  }
  if (left < R.Left) left = R.Left + 1;
  const TRect box = Rect(left, d.P.Top, left + d.W, d.P.Top + d.H);
  TPlusStringGrid& grid = Grid();
  // Holds for ctCheckBox and ctRowCheckBox. The data kinds replace it below by an exact comparison
  // with the cell's checked value, so a differing text shows as unchecked.
  bool checked = d.G->CellBoolean;
  if (kind == ctDataCheckBox || kind == ctVirtCheckBox)
    checked = grid.GetCellText(d.RealCol, d.Row) == grid.GetCheckTrue(CellOfGrid(d.RealCol, d.Row));
  grid.DrawCellCheckBox(d.Canvas, box, checked, grid.CanEditCell(CellOfGrid(d.RealCol, d.Row)));
}

// The cell's text turned by the graphic's angle, clipped to the cell.
void TGridGraphics::DrawGraphicRotated(const TGraphicPaint& d) {
  TPlusStringGrid& grid = Grid();
  TCanvas* c = d.Canvas;
  TCellTextKind tk = ckPlain;
  const std::string text = grid.ShownCellText(TKey(), CellOfGrid(d.RealCol, d.Row), tk);
  TRect origin = d.Cell;
  // Changes origin in place; its Left and Top then become the starting point for TextRect.
  grid.CalcRotatedTextOrigin(origin, d.G->CellAngle, text, d.HAlign, d.VAlign);
  // The canvas goes on to draw other cells, so the font and the brush style are put back at the
  // end; a leftover orientation would turn their text too.
  TFont saved;
  saved.Assign(c->Font());
  // Orientation counts in tenths of a degree, so an angle of 90 becomes 900.
  c->Font()->SetOrientation(d.G->CellAngle * 10);
  const TRect clip = Rect(d.Cell.Left + 2, d.Cell.Top + 2, d.Cell.Right - 2, d.Cell.Bottom - 2);
  const TBrushStyle bs = c->Brush()->Style();
  // A clear brush lets the text be drawn without filling the background behind it.
  c->Brush()->SetStyle(bsClear);
  c->TextRect(clip, origin.Left, origin.Top, text);
  c->Brush()->SetStyle(bs);
  c->SetFont(&saved);
}

// A picture (stretched when it has an angle) or a picture file.
void TGridGraphics::DrawGraphicPicture(const TGraphicPaint& d) {
  if (d.G->CellType == ctPicture) {
    if (TGraphic* pic = GraphicOf(d.G->CellContent)) {
      // With an angle the picture is stretched to P, the size GetPictureSize gave; at angle 0 it
      // is drawn in its own size from P's corner.
      if (d.G->CellAngle != 0) d.Canvas->StretchDraw(d.P, pic);
      else d.Canvas->Draw(d.P.Left, d.P.Top, pic);
    }
    return;
  }
  if (auto* fp = dynamic_cast<TFilePicture*>(d.G->CellContent)) {
    try {
      fp->Draw(d.Canvas, d.P);
    } catch (const std::exception&) {
      // A file gone since it was added leaves the cell empty.
    }
  }
}

// The progress bar of the cell's number: themed in the XP look, else in the graphic's colours.
void TGridGraphics::DrawGraphicProgress(const TGraphicPaint& d) {
  const TCellGraphic* G = d.G;
  const TRect& R = d.R;
  // A zero range has no share to show: nothing is drawn.
  if (G->CellErrLen == G->CellErrFrom) return;
  TPlusStringGrid& grid = Grid();
  const TControlLook* look = grid.ControlLook();
  const TGridControlStyle style = look->ControlStyle();
  const double value = CellFloatOrZero(&grid, d.Col, d.Row);
  // The themed bar needs the look, the themed state, the ProgressXP switch and the theme library
  // together; if one is missing, the bar in the graphic's colours is drawn.
  if ((style == csWinXP || style == csTheme) && grid.IsThemed() && look->ProgressXP() && XPVSLoaded()) {
    TRect b = Rect(R.Left + look->ProgressMarginX(), R.Top + look->ProgressMarginY(), R.Right - look->ProgressMarginX(),
                   R.Bottom - look->ProgressMarginY());
    HTHEME theme = OpenThemeData(grid.HandleAllocated() ? grid.Handle() : 0, u"Progress");
    DrawThemeBackground(theme, d.Canvas, 1, 0, &b, nullptr);
    b = Rect(b.Left + 2, b.Top + 2, b.Right - 2, b.Bottom - 2);
    TRect chunk = b;
    // This path reads the value as a percentage, not by the graphic's range: 40 in a bar 150 wide
    // fills 60 pixels. The clamp keeps the product within int, since converting a larger double is
    // undefined.
    chunk.Right = b.Left + static_cast<int>(Round(std::clamp(value * (b.Right - b.Left) / 100.0, -1e9, 1e9)));
    DrawThemeBackground(theme, d.Canvas, 3, 1, &chunk, nullptr);
    // Pairs with OpenThemeData above; an early return put between them would leak the theme
    // handle.
    CloseThemeData(theme);
    return;
  }
  const TRect b = Rect(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
  const TColor done = ContentColor(G->CellContent), rest = ContentColor(G->CellContent2);
  // With CellBoolean set, CellIndex and CellAngle hold the two font colours. Otherwise each font
  // colour is the inverse of its bar colour, so the text stands out: 0x0000FF gives 0xFFFF00.
  const TColor doneFont = G->CellBoolean ? static_cast<TColor>(G->CellIndex) : (done ^ 0xFFFFFF);
  const TColor restFont = G->CellBoolean ? static_cast<TColor>(G->CellAngle) : (rest ^ 0xFFFFFF);
  DrawProgressBar(d.Canvas, b, done, doneFont, rest, restFont, look->ProgressBorderColor(), G->CellText, value,
                  G->CellErrFrom, G->CellErrLen, look->ProgressMarginX(), look->ProgressMarginY(), false);
}

// The comment's corner triangle, in the graphic's colour or the look's.
void TGridGraphics::DrawGraphicComment(const TGraphicPaint& d) {
  TPlusStringGrid& grid = Grid();
  // clNone in the look turns the triangles off altogether, even for a graphic with a colour of its
  // own.
  if (grid.ControlLook()->CommentColor() == clNone) return;
  const TRect& R = d.R;
  // For a comment, CellAngle holds a colour rather than an angle; clNone there means the look's
  // colour applies.
  const TColor c = static_cast<TColor>(d.G->CellAngle) != clNone ? static_cast<TColor>(d.G->CellAngle)
                                                                 : grid.ControlLook()->CommentColor();
  d.Canvas->Brush()->SetColor(c);
  d.Canvas->Pen()->SetColor(c);
  d.Canvas->Polygon({TPoint{R.Right - 7, R.Top + 1}, TPoint{R.Right - 2, R.Top + 1}, TPoint{R.Right - 2, R.Top + 6}});
  d.Canvas->Brush()->SetColor(grid.Color());
}

// The styled progress bar of the cell's number as a share of its range.
void TGridGraphics::DrawGraphicXPProgress(const TGraphicPaint& d) {
  const TRect& R = d.R;
  // A zero range has no percentage: nothing is drawn.
  const int range = d.G->CellErrLen - d.G->CellErrFrom;
  if (range == 0) return;
  TPlusStringGrid& grid = Grid();
  const TControlLook* look = grid.ControlLook();
  const TRect b = Rect(R.Left + look->ProgressMarginX(), R.Top + look->ProgressMarginY(),
                       R.Right - look->ProgressMarginX() - 1, R.Bottom - look->ProgressMarginY() - 1);
  // With a range from 0 to 60, a cell holding 30 gives 50. The factor 100.0 makes the division a
  // floating one, so the share is not cut off before Round.
  const int percent = static_cast<int>(Round(CellIntOrZero(&grid, d.Col, d.Row) * 100.0 / range));
  // The percentage is written in the grid's font, not the cell's; the
  // grid's own font keeps its colour.
  TFont textFont;
  textFont.Assign(grid.Font());
  DrawStyledProgressBar(d.Canvas, b, percent, grid.ProgressAppearance()->Settings(&textFont, grid.Color()));
}

// Draws the line stubs, then the glyph by node type. Leaf, XP and usable custom glyphs return
// early; the remaining types, and cnGlyph without both bitmaps, end at the small box. R.Left is
// set anew between these steps, so their order matters.
void TGridGraphics::DrawNodeGlyph(TCanvas* ACanvas, const TRect& ACellRect, TCellGraphic* G, int ARow) {
  TPlusStringGrid& grid = Grid();
  TCellNode* cn = grid.CellNode();
  TRect R = ACellRect;
  const int I = grid.GetNodeIndent(ARow), N = cn->NodeIndent();
  const bool contracted = G->CellBoolean;
  // 1. The tree line stubs of the node row, measured from the cell's left edge.
  R.Left = ACellRect.Left + I - N;
  if (cn->ShowTree() && ARow >= grid.TCustomGrid::FixedRows()) {
    TPen saved;
    saved.Assign(ACanvas->Pen());
    ACanvas->Pen()->SetColor(cn->TreeColor());
    ACanvas->Pen()->SetWidth(1);
    ACanvas->Pen()->SetStyle(psSolid);
    // Gives the same x as DrawTreeLines for an equal indent, so stubs and lines meet. With indent
    // 32 and NodeIndent 16 that is 16 + 8 + 2 = 26 from the cell's left edge.
    const int x = R.Left + N / 2 + 2;
    const int next = ARow + 1 < grid.RowCount() ? grid.GetNodeIndent(ARow + 1) : 0;
    // The lower stub needs a following row that is indented. It is left out when this node is
    // contracted and that row lies at a smaller indent.
    if (ARow + 1 < grid.RowCount() && next > 0 && !(contracted && next < I)) {
      ACanvas->MoveTo(x, R.Top + 6);
      ACanvas->LineTo(x, R.Bottom);
    }
    // The upper stub joins to the row above when that row is indented at least as far as this one.
    if (ARow > 0 && grid.GetNodeIndent(ARow - 1) >= I) {
      ACanvas->MoveTo(x, R.Top);
      ACanvas->LineTo(x, R.Top + 6);
    }
    ACanvas->SetPen(&saved);
  }
  // 2.
  R.Left = ACellRect.Left + I - N / 2 - 4;
  TColor bk = ACanvas->Brush()->Color();
  if (bk == clNone) bk = grid.TCustomGrid::FixedCols() == 0 ? grid.Color() : grid.FixedColor();
  // 3.
  const TNodeType type = cn->NodeType();
  // Fills and frames the row from the glyph's left edge, light at top and left, grey at bottom and
  // right. There is no return: the box is still drawn on top.
  if (type == cn3D) {
    ACanvas->Brush()->SetColor(cn->Color());
    ACanvas->FillRect(Rect(R.Left, R.Top, R.Right, R.Bottom));
    TPen saved;
    saved.Assign(ACanvas->Pen());
    ACanvas->Pen()->SetWidth(1);
    ACanvas->Pen()->SetColor(clWhite);
    ACanvas->MoveTo(R.Left, R.Bottom - 1);
    ACanvas->LineTo(R.Left, R.Top);
    ACanvas->LineTo(R.Right - 1, R.Top);
    ACanvas->Pen()->SetColor(clGray);
    ACanvas->LineTo(R.Right - 1, R.Bottom - 1);
    ACanvas->LineTo(R.Left, R.Bottom - 1);
    ACanvas->SetPen(&saved);
  }
  const int h = R.Bottom - R.Top;
  if (type == cnLeaf) {
    R.Top += (h - 12) / 2;
    DrawResourceBitmap(ACanvas, bk, R, contracted ? "ASGLEAFCLOSE" : "ASGLEAFOPEN");
    return;
  }
  if (type == cnXP) {
    R.Left += 4;
    R.Top += (h - 10) / 2;
    DrawResourceBitmap(ACanvas, ACanvas->Brush()->Color(), R, contracted ? "XPNODEC" : "XPNODEO");
    return;
  }
  TBitmap* expand = cn->ExpandGlyph();
  TBitmap* contract = cn->ContractGlyph();
  // Both bitmaps must be usable even though one is drawn; otherwise the node falls through to the
  // box, so it keeps a visible glyph in either state.
  if (type == cnGlyph && expand && !expand->Empty() && contract && !contract->Empty()) {
    // The contract bitmap's height centres both states, so the glyph keeps its top when the node
    // is toggled.
    R.Top += (h - contract->Height()) / 2;
    DrawBitmapOnColor(ACanvas, contracted ? contract : expand, bk, R);
    return;
  }
  // In a row lower than 8 pixels the box starts at the row's top instead of above it. A row of 20
  // puts it 6 down.
  const int left = R.Left + 4, top = R.Top + std::max(0, h - 8) / 2;
  TRect box = Rect(left, top, left + 8, top + 8);
  TPen saved;
  saved.Assign(ACanvas->Pen());
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->Brush()->SetColor(cn->Color());
  if (type == cnFlat) {
    ACanvas->Pen()->SetWidth(1);
    ACanvas->Pen()->SetColor(cn->NodeColor());
    ACanvas->Rectangle(Rect(box.Left - 1, box.Top - 1, box.Right + 1, box.Bottom + 1));
    ACanvas->MoveTo(left + 1, top + 3);
    ACanvas->LineTo(left + 6, top + 3);
    // The horizontal stroke above is the minus of an open node; this upright turns it into the
    // plus of a contracted one.
    if (contracted) {
      ACanvas->MoveTo(left + 3, top + 1);
      ACanvas->LineTo(left + 3, top + 6);
    }
  } else {
    ACanvas->FillRect(box);
    TRect edge = Rect(box.Left - 1, box.Top - 1, box.Right + 1, box.Bottom + 1);
    DrawEdge(ACanvas, edge, contracted ? EDGE_RAISED : EDGE_SUNKEN, BF_RECT | BF_SOFT);
  }
  ACanvas->SetPen(&saved);
}

// Draws three sets of strokes around one x: into the row, along the row's own level, and for the
// enclosing levels. It does nothing for fixed rows, a grid without nodes, or when ShowTree is off.
void TGridGraphics::DrawTreeLines(TCanvas* ACanvas, const TRect& ACellRect, int ARow) {
  TPlusStringGrid& grid = Grid();
  TCellNode* cn = grid.CellNode();
  if (ARow < grid.TCustomGrid::FixedRows() || !grid.HasNodes() || !cn->ShowTree()) return;
  // A row without cell properties in column 0 counts as level 0.
  auto levelOf = [&](int r) { return grid.HasCellProperties(0, r) ? grid.GetCellProperties(0, r)->NodeLevel() : 0; };
  TPen saved;
  saved.Assign(ACanvas->Pen());
  ACanvas->Pen()->SetColor(cn->TreeColor());
  ACanvas->Pen()->SetWidth(1);
  ACanvas->Pen()->SetStyle(psSolid);
  const int I = grid.GetNodeIndent(ARow), N = cn->NodeIndent();
  // Measured from the cell's left edge, so a scrolled column 0 keeps its tree.
  const int x = ACellRect.Left + I - N + N / 2 + 2;
  const int left = ACellRect.Left + I;
  const int top = ACellRect.Top, bottom = ACellRect.Bottom, mid = (top + bottom) / 2;
  const int L = levelOf(ARow);
  const bool last = ARow >= grid.RowCount() - 1;
  // 1. The stroke into the row, up to where the text starts; with ShowTreeFull
  // and no text it runs on to the cell's right edge, never beyond the cell.
  if (L > 0) {
    const bool full = cn->ShowTreeFull() && grid.GetCellText(0, ARow).empty();
    ACanvas->MoveTo(x, mid);
    ACanvas->LineTo(full ? ACellRect.Right - 1 : left + 4, mid);
  }
  // 2. The line of this row's own level: 0 for a node row, 1 ends here, 2 goes on.
  const int kind = grid.GetTreeLineKind(ARow);
  if (kind == 1) {
    ACanvas->MoveTo(x, top);
    ACanvas->LineTo(x, mid);
  } else if (kind == 2) {
    ACanvas->MoveTo(x, top);
    // Runs 4 pixels past the cell's bottom, as the enclosing lines below do.
    ACanvas->LineTo(x, bottom + 4);
  }
  // 3. The lines of the enclosing levels.
  for (int i = 1; i <= L; ++i) {
    // One NodeIndent further left for each enclosing level: x 58 and a step of 16 give 42 for
    // level 1 and 26 for level 2.
    const int xi = x - N * i;
    ACanvas->MoveTo(xi, top);
    ACanvas->LineTo(xi, mid);
    // The line passes through when the next row is nested too. Testing last first keeps levelOf
    // from being asked for a row past the end.
    if (last || levelOf(ARow + 1) != 0) {
      ACanvas->LineTo(xi, bottom + 4);
    } else if (i < L) {
      // The next row is at level 0, so the nesting ends here: the inner lines turn right at mid
      // height to meet the level one step in, and the outermost just stops. With x 58, step 16 and
      // two levels, the line at 42 runs across to 58 and the one at 26 ends.
      ACanvas->LineTo(x + N - N * i, mid);
    }
  }
  // 4.
  ACanvas->Pen()->SetStyle(psSolid);
  // Gives the canvas back the pen it came with, so the tree's colour does not carry over to later
  // drawing.
  ACanvas->SetPen(&saved);
}
