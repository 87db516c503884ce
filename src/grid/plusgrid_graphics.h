// Cell graphics of the string grid as painted: the room a graphic asks for
// (content sizing) and gets (the painter's layout), its place in the cell
// beside or instead of the text, the drawing of every kind, and the node
// glyphs and tree lines of column 0. A part the grid holds, which reaches
// the grid only through its public surface and the step keyed to it; the
// layer's DrawCell stays the grid's and calls into this part.
#pragma once

#include "grid/cellat.h"
#include "grid/gridowner.h"
#include "grid/support/base_grid.h"

class TPlusStringGrid;
class TIntList;

// What opens the grid's keyed steps for this part alone.
class TGridGraphicsKey {
  friend class TGridGraphics;
  TGridGraphicsKey() = default;
};

class TGridGraphics {
public:
  TGridGraphics(TGridOwnerPass, TPlusStringGrid& Grid) : FGrid(Grid) {}
  TGridGraphics(const TGridGraphics&) = delete;
  TGridGraphics& operator=(const TGridGraphics&) = delete;

  // How the painter places a cell's graphic: its size, alignments and
  // whether the cell's text shows too. No graphic: 0 x 0, text shown.
  struct TCellGraphicLayout {
    // The graphic (owned by the cell), its size in pixels, its alignments in the
    // cell, and whether the text shows beside it.
    TCellGraphic* Graphic = nullptr;
    int W = 0, H = 0;
    TCellHAlign HAlign = haLeft;
    TCellVAlign VAlign = vaTop;
    bool ShowText = true;
  };
  TCellGraphicLayout GetCellGraphicLayout(TCellAt At);
  // The size of the cell's graphic as laid out beside the text; (0, 0) without one.
  TPoint GetCellGraphicSize(TCellAt At);
  // The graphic's size for an output of scale Factor whose cell is Width x Height.
  TPoint GetCellGraphicSizeScaled(TCellAt At, double Factor, int Width, int Height);
  // The image indexes of a ctImages cell; nil for any other kind.
  TIntList* GetCellImages(TCellAt At);
  // Bitmap, icon or image-list reference of the graphic; -1 for other kinds.
  int GetCellGraphicValue(TCellAt At);
  // The graphic G of the pass's cell inside ACellRect (the cell's full rectangle);
  // HAlign and VAlign are the cell's text alignments.
  void DrawCellGraphic(TCanvas* ACanvas, const TRect& ACellRect, TCellGraphic* G, int ACol, int ARealCol, int ARow,
                       TGridDrawState AState, TAlignment HAlign, TVAlignment VAlign);
  // The expand / contract glyph of a node row and the tree lines of column 0.
  void DrawNodeGlyph(TCanvas* ACanvas, const TRect& ACellRect, TCellGraphic* G, int ARow);
  void DrawTreeLines(TCanvas* ACanvas, const TRect& ACellRect, int ARow);

private:
  using TKey = TGridGraphicsKey;
  TPlusStringGrid& Grid() { return FGrid; }
  TPlusStringGrid& FGrid;
  // The graphic's room by the sizing table, with or without the full alignments.
  TPoint CellGraphicExtent(TCellAt At, bool ApplyFull);
  // A graphic as DrawCellGraphic paints it: the cell's full rectangle, R
  // inside its text margins (the progress kinds keep the full one), P the
  // graphic's place, W x H its room, TW the text's width beside it.
  struct TGraphicPaint {
    // The canvas, the rectangles and sizes above, the graphic, its cell (displayed
    // and real column), the draw state and the text alignments.
    TCanvas* Canvas = nullptr;
    TRect Cell, R, P;
    TCellGraphic* G = nullptr;
    int Col = 0, RealCol = 0, Row = 0, W = 0, H = 0, TW = 0;
    TGridDrawState State;
    TAlignment HAlign = taLeftJustify;
    TVAlignment VAlign = vtaTop;
  };
  void DrawGraphicBitmap(const TGraphicPaint& d);
  void DrawGraphicImageList(const TGraphicPaint& d);
  void DrawGraphicCheckBox(const TGraphicPaint& d);
  void DrawGraphicRotated(const TGraphicPaint& d);
  void DrawGraphicPicture(const TGraphicPaint& d);
  void DrawGraphicProgress(const TGraphicPaint& d);
  void DrawGraphicComment(const TGraphicPaint& d);
  void DrawGraphicXPProgress(const TGraphicPaint& d);
};
