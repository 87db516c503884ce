// Painting of the string grid: the format resolution of a cell (colours,
// font, alignment, word wrap from the cell record, bands, fixed areas,
// selections and events), the text pass after the background, cell borders,
// the selection frame, the focus rectangle and the sizing guide lines.
#include <algorithm>

#include "grid/plusgrid.h"
#include "grid/plusgrid_graphics.h"
#include "grid/plusgrid_panning.h"
#include "grid/support/grid_utilities.h"

namespace {

// Serves both the frame drawn round the selected range and the small square at its lower right
// corner.
constexpr TColor kSelectionRectColor = clBlack;

}  // namespace

// The base grid paints the cells first, and what follows lies on top of them: the outline round
// the open editor, the empty area, the pressed fixed button, the sizing overlay and last the pan
// glyph. Calling TBaseGrid::Paint later would let the cells cover these.
void TPlusStringGrid::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Pen()->SetStyle(psSolid);
  TBaseGrid::Paint();
  if (EditorShowing()) {
    const TGridOptions o = Options();
    // The outline takes the grid line colour only when lines have a width and at least one
    // direction is switched on. Otherwise it takes the grid's background colour, so no stray box
    // shows round the editor.
    TColor pen = GridLineWidth() > 0 ? GridLineColor() : Color();
    if (!o.Contains(goHorzLine) && !o.Contains(goVertLine)) pen = Color();
    canvas->Pen()->SetColor(pen);
    // The editor may stand in a merged cell, so the outline is measured from the base cell and
    // spans the whole merged area, not just the cell the cursor is in.
    const TPoint b = GetBaseCell(Col(), Row());
    const TRect r = GetMergedCellRect(b.X, b.Y);
    canvas->Rectangle(r);
  }
  canvas->Pen()->SetColor(clBlack);
  // The empty area is painted only for a background picture or a gradient end colour.
  if (!FBackGround->Bitmap()->Empty() || FBackGround->ColorTo() != clNone) PaintEmptyArea();
  PaintPressedFixedButton(canvas);
  PaintSizingOverlay(canvas);
  // While panning the origin's glyph stays over the cells.
  FPanning->DrawPanOrigin();
}

void TPlusStringGrid::DrawCell(TGridCell At, TRect ARect, TGridDrawState AState) {
  const TRect r = ARect;
  TBaseGrid::DrawCell(At, r, AState);
}

bool TPlusStringGrid::IsCellDisjunctSelected(TCellAt At) const {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();

  // The row goes in the upper 16 bits and the column in the lower 16: column 2 of row 3 gives
  // 0x00030002, or 196610. Code that fills FSelectedCells has to pack its keys the same way, or
  // the search will not find them.
  const uint32_t key = static_cast<uint32_t>(ARow) << 16 | (static_cast<uint32_t>(ACol) & 0xFFFF);
  return std::find(FSelectedCells.begin(), FSelectedCells.end(), key) != FSelectedCells.end();
}

// The base cell paint resolves with (convert column, apply selection, not
// printing); the cell-defaults hook passes all three off.
void TPlusStringGrid::GetCellFormat(TGridCell At, TCellGradientDirection& Direction, bool& Flag1, bool&, bool&,
                                    TFont* AFont, TBrush* ABrush, TColor& AColorTo, bool Pass1, bool Pass2, bool Pass3,
                                    TGridDrawState& AState) {
  // The alignments are needed only to make the call below and are dropped afterwards; of the text
  // layout, the caller gets back just the word wrap, through Flag1.
  TAlignment ha = taLeftJustify;
  TVAlignment va = FVAlignment;
  bool wrap = WordWrap();
  // The three switches change places here: Pass3 arrives as Printing, Pass2 as ApplySelection and
  // Pass1 as ConvertColumn.
  GetCellFormat(At, AState, Pass3, Pass2, Pass1, ABrush, AColorTo, AFont, ha, va, wrap, Direction);
  Flag1 = wrap;
}

// Works as a chain of steps in which a later one overrides an earlier one: fonts, cell record,
// bands, fixed look, colour event, selection, then the wrap event and alignment. Moving a step
// changes which setting wins. AState is changed for the caller too, which is how the drawing code
// learns that a cell is fixed or selected.
void TPlusStringGrid::GetCellFormat(TCellAt At, TGridDrawState& AState, bool Printing, bool ApplySelection,
                                    bool ConvertColumn, TBrush* ABrush, TColor& AColorTo, TFont* AFont,
                                    TAlignment& HAlign, TVAlignment& VAlign, bool& AWordWrap,
                                    TCellGradientDirection& GradientDirection) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  const int fixedCols = TCustomGrid::FixedCols(), fixedRows = TCustomGrid::FixedRows();
  TPrintSettings* ps = FPrintSettings.get();
  // 1.
  const bool inFixedArea = ACol < fixedCols || ARow < fixedRows;
  if (Printing && !ps->UseDisplayFont()) AFont->Assign(inFixedArea ? ps->FixedFont() : ps->Font());
  else AFont->Assign(inFixedArea ? FFixedFont.get() : Font());
  // 2.
  const int displCol = ACol;
  // The cell record is looked up by the column as passed in, while the events and the column
  // selection get rc, the real column if ConvertColumn is on. The two differ once columns are
  // hidden.
  const int rc = ConvertColumn ? RealColIndex(ACol) : ACol;
  const TMouseActions* ma = FMouseActions.get();
  // Persistent row selection is asked for by real row number, otherwise by the row as shown, so
  // GetRowSelect must get this value and not ARow.
  const int selRow = ma->DisjunctRowSelect() && ma->RowSelectPersistent() ? RealRowNumber(ARow) : ARow;
  // 3.
  ABrush->SetColor(clNone);
  // clNone stands for "not set". Step 6 depends on it to tell whether the record gave the cell a
  // colour of its own.
  AColorTo = clNone;
  // 4.
  TCellProperties* p = HasCellProperties(displCol, ARow) ? GetCellProperties(displCol, ARow) : nullptr;
  // The font parts replace the grid's only where the record sets them, but word wrap, the second
  // brush colour and the gradient direction are taken over from any record that exists, whatever
  // they hold.
  if (p) {
    ABrush->SetColor(p->BrushColor());
    if (p->FontColor() != clNone) AFont->SetColor(p->FontColor());
    if (!p->FontStyle().Empty()) AFont->SetStyle(p->FontStyle());
    if (p->FontSize() != 0) AFont->SetSize(p->FontSize());
    if (!p->FontName().empty()) AFont->SetName(p->FontName());
    AWordWrap = p->WordWrap();
    AColorTo = p->BrushColorTo();
    GradientDirection = p->GradientDirection();
  }
  // 5.
  if (AState.Contains(gdSelected)) GradientDirection = GradientVertical;
  // 6. Bands and the fixed colour only where the cell has no colour of its own.
  if (ABrush->Color() == clNone) {
    ABrush->SetColor(Color());
    const TBands* b = FBands.get();
    if (b->Active() && (!Printing || b->Print()) && ACol >= fixedCols &&
        ACol < ColCount() + NumHiddenColumns() - FFixedRightCols && ARow >= fixedRows &&
        ARow < RowCount() - FFixedFooters && b->PrimaryLength() + b->SecondaryLength() > 0) {
      // With a primary length of 2, a secondary length of 1 and one fixed row, the cycle is 3:
      // rows 1 and 2 get the primary colour, row 3 the secondary, and row 4 starts again with the
      // primary. The condition above demands a positive sum, which keeps the modulo from dividing
      // by zero.
      const int cycle = b->PrimaryLength() + b->SecondaryLength();
      ABrush->SetColor((ARow - fixedRows) % cycle < b->PrimaryLength() ? b->PrimaryColor() : b->SecondaryColor());
    }
    // Comes after the bands so that fixed right columns and footer rows end up in the fixed colour
    // even where a band has just been applied.
    if (inFixedArea || DisplColIndex(ACol) >= ColCount() - FFixedRightCols || ARow >= RowCount() - FFixedFooters)
      ABrush->SetColor(FixedColor());
  }
  // 7.
  const bool fixed = IsFixedCell(CellOfGrid(displCol, ARow)) || inFixedArea;
  // On screen a fixed cell loses the colour and font of its record here. In print this step is
  // skipped, so a colour from the record stands. Including gdFixed also tells the later drawing
  // steps to leave out selection colours and the combo button.
  if (fixed && !Printing) {
    ABrush->SetColor(FixedColor());
    AFont->Assign(FFixedFont.get());
    AState.Include(gdFixed);
  }
  // 8.
  if (Printing) {
    GetCellPrintColor(CellOfGrid(rc, ARow), AState, ABrush, AFont);
  } else {
    // The handler sees the colours resolved so far and can replace them, but the selection steps
    // below still paint over its choice.
    DoGetCellColor(CellOfGrid(rc, ARow), AState, ABrush, AFont);
  }
  auto selectionColours = [&] {
    ABrush->SetColor(FSelectionColor);
    AColorTo = FSelectionColorTo;
    AFont->SetColor(FSelectionTextColor);
  };
  const bool normal = !fixed && ACol >= fixedCols && ARow >= fixedRows;
  // Steps 9 and 10 and the plain range of step 11 depend on this, so fixed cells and printed pages
  // do not take selection colours from them.
  const bool selecting = ApplySelection && !Printing && FShowSelection && normal;
  // 9.
  if (selecting && ma->DisjunctRowSelect()) {
    const bool selected = selRow < RowCount() && GetRowSelect(selRow);
    // In replace mode the current row is left out of this branch. With rows 2 and 4 marked and row
    // 4 current, row 2 gets the colours here and row 4 gets none in this step. The other branch
    // colours an unmarked row whose state already says selected.
    if ((!FDisjunctReplace || ARow != Row()) && selected) {
      // Assigning the set, instead of including a flag, drops gdFocused and the rest, so the cell
      // counts as selected and nothing else.
      AState = TGridDrawState{gdSelected};
      selectionColours();
    } else if (FDisjunctReplace && !selected && AState.Contains(gdSelected)) {
      AState = TGridDrawState{gdSelected};
      selectionColours();
    }
  }
  // 10.
  if (selecting && ma->DisjunctColSelect()) {
    const bool selected = rc < ColCount() && GetColSelect(rc);
    // The same rule as for rows, with the current column left out in replace mode.
    if ((!FDisjunctReplace || ACol != Col()) && selected) {
      AState = TGridDrawState{gdSelected};
      selectionColours();
    } else if (FDisjunctReplace && !selected && AState.Contains(gdSelected)) {
      AState = TGridDrawState{gdSelected};
      selectionColours();
    }
  }
  // 11.
  const TGridRect sel = Selection();
  const bool inSelection = ACol >= sel.Left && ACol <= sel.Right && ARow >= sel.Top && ARow <= sel.Bottom;
  // The ordinary range counts only while neither rows nor columns are selected one by one; its
  // bounds are inclusive on all four sides.
  if (selecting && !ma->DisjunctRowSelect() && !ma->DisjunctColSelect() && inSelection) {
    selectionColours();
    AState.Include(gdSelected);
  } else if (AState.Contains(gdSelected) && FDisjunctReplace && FShowSelection) {
    // This branch does not ask for ApplySelection, so in replace mode it also colours a selected
    // cell during the text pass, which resolves with that switch off.
    selectionColours();
  }
  // 12.
  if (ma->DisjunctCellSelect()) {
    // Depends on DisjunctCellSelect alone, so the text pass gets these colours as well.
    if (IsCellDisjunctSelected(CellOfGrid(ACol, ARow))) {
      selectionColours();
      AState.Include(gdSelected);
    } else if (ACol == Col() && ARow == Row()) {
      // The cursor's cell is not in the list of selected cells. It loses the selected state and
      // goes back to the grid's own colours, so that it does not look like one of them.
      AState.Exclude(gdSelected);
      ABrush->SetColor(Color());
      AFont->SetColor(Font()->Color());
    }
  }
  // 13.
  if (OnGetWordWrap) OnGetWordWrap(this, rc, ARow, AWordWrap);
  // 14.
  GetCellAlignment(CellOfGrid(rc, ARow), HAlign, VAlign);
}

// Resolves the cell with an empty state and with printing, selection and column conversion off, so
// the column in At is used as it comes.
void TPlusStringGrid::GetCellDefaults(TGridCell At, TCellGradientDirection& Direction, bool& AWordWrap,
                                      TVAlignment& AVAlignment, TAlignment& AAlignment, TColor& AColorTo, TFont* AFont,
                                      TBrush* ABrush) {
  TGridDrawState state;
  GetCellFormat(At, state, false, false, false, ABrush, AColorTo, AFont, AAlignment, AVAlignment, AWordWrap, Direction);
  if (FBands->Active()) {
    // With bands active both colours are handed back as "not set", even if the cell's record
    // supplied them, so that a band colour is not mistaken for the cell's own.
    ABrush->SetColor(clNone);
    AColorTo = clNone;
  }
}

// Runs after the background and resolves the format again, this time straight into the canvas
// brush and font. ARect is narrowed step by step for the indicator and the combo button and
// widened again afterwards; the steps in between rely on its size at that moment, so their order
// matters.
void TPlusStringGrid::DrawCellText(TCanvas* ACanvas, TGridCell At, TRect ARect, TGridDrawState AState) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // 2.
  const int rc = RealColIndex(ACol);
  const TMouseActions* ma = FMouseActions.get();
  const int selRow = ma->DisjunctRowSelect() && ma->RowSelectPersistent() ? RealRowNumber(ARow) : ARow;
  bool wrap = WordWrap();
  // 3. The cell's unselected values; the background already has the selected ones.
  TAlignment ha = taLeftJustify;
  TVAlignment va = FVAlignment;
  TColor colorTo = clNone;
  TCellGradientDirection dir = GradientVertical;
  GetCellFormat(At, AState, false, false, true, ACanvas->Brush(), colorTo, ACanvas->Font(), ha, va, wrap, dir);
  // 5.
  if (AState.Contains(gdSelected) && !AState.Contains(gdFocused) && FSelectionColor == clNone)
    ACanvas->Brush()->SetColor(clHighlight);
  // 6.
  if (ZoomTotal() != 0) ACanvas->Font()->SetSize(ACanvas->Font()->Size() + ZoomTotal());
  // 7.
  const TColor ownBrush = ACanvas->Brush()->Color(), ownFont = ACanvas->Font()->Color();
  // The rectangle comes in one pixel smaller on each side than the area the fixed looks cover:
  // 10,10,50,30 becomes 9,9,51,31.
  const TRect own = Rect(ARect.Left - 1, ARect.Top - 1, ARect.Right + 1, ARect.Bottom + 1);
  // 8.
  if (FLook == glQRB || FLook == glXP) DrawFixedLookBefore(ACanvas, At, own);
  // 9. The row indicator shifts the text right until the borders are drawn.
  int indicatorShift = 0;
  // Drawn only in the cursor's row, in real column 0, and only if the grid has a fixed column. An
  // indicator 8 pixels wide moves the text by 10, its width plus the gap of 2.
  if (rc == 0 && ARow == Row() && TCustomGrid::FixedCols() > 0 && FRowIndicator && !FRowIndicator->Empty()) {
    const int bh = FRowIndicator->Height();
    int y = ARect.Top;
    if (FVAlignment == vtaCenter) y = ARect.Top + (ARect.Height() - bh) / 2;
    if (FVAlignment == vtaBottom) y = ARect.Bottom - bh;
    FRowIndicator->SetTransparent(true);
    ACanvas->Draw(ARect.Left + 2, y, FRowIndicator.get());
    indicatorShift = FRowIndicator->Width() + 2;
    ARect.Left += indicatorShift;
  }
  // 10.
  if (FLook == glListView) {
    DrawFixedLookBefore(ACanvas, At, own);
    // The look may leave another brush colour behind, and the content is drawn with whatever brush
    // is set.
    ACanvas->Brush()->SetColor(ownBrush);
  }
  // 11.
  if (DisplColIndex(rc) == 0 && FShowModified->Enabled() && ARow < RowCount() && GetRowModified(ARow)) {
    ACanvas->Brush()->SetColor(FShowModified->Color());
    ACanvas->FillRect(Rect(ARect.Right - 4, ARect.Top, ARect.Right, ARect.Bottom));
    ACanvas->Brush()->SetColor(ownBrush);
  }
  // 12.
  int comboShift = 0;
  if (!AState.Contains(gdFixed) && FControlLook->DropDownAlwaysVisible() && HasComboBox(CellOfGrid(rc, ARow))) {
    // The window handle is asked for only once it has been allocated; before that the button is
    // drawn with 0.
    DrawComboButton(ACanvas, HandleAllocated() ? Handle() : 0, ARect, FXPFlag);
    comboShift = 16;
    // Keeps the content clear of the 16 pixels at the right edge that the button takes. They are
    // given back right after the content is drawn.
    ARect.Right -= comboShift;
  }
  // 13.
  DrawCellContent(ACanvas, ACol, rc, ARow, selRow, ARect, AState, ha, va, wrap);
  ARect.Right += comboShift;
  // The content pass may have switched to selection colours, so the cell's own are put back before
  // the borders, glyphs and event handlers follow.
  ACanvas->Brush()->SetColor(ownBrush);
  ACanvas->Font()->SetColor(ownFont);
  ARect = Rect(ARect.Left - 1, ARect.Top - 1, ARect.Right + 1, ARect.Bottom + 1);
  // 14.
  DrawCellBorders(ACanvas, At, ARect);
  // 15.
  ARect.Left -= indicatorShift;
  // 16.
  DrawFixedLookAfter(ACanvas, At, ARect);
  // 17.
  if (rc == 0) FGraphics->DrawTreeLines(ACanvas, ARect, ARow);
  // 18.
  if (TCellGraphic* g = GetCellGraphic(CellOfGrid(rc, ARow)))
    FGraphics->DrawCellGraphic(ACanvas, ARect, g, ACol, rc, ARow, AState, ha, va);
  // 19.
  if (OnDrawCell) {
    const TRect saved = ARect;
    TRect r = Rect(ARect.Left + 1, ARect.Top + 1, ARect.Right - GridLineWidth(), ARect.Bottom - GridLineWidth());
    OnDrawCell(this, rc, ARow, r, AState);
    ARect = saved;
  }
  // 20.
  if (OnCustomCellDraw) OnCustomCellDraw(this, ACanvas, rc, ARow, AState, ARect, false);
  // 21.
  if (!FHideFocusRect && !Options().Contains(goRowSelect) && Focused()) {
    // Base cells are compared, so every part of a merged cell counts as focused when the cursor is
    // anywhere in it.
    const TPoint cur = GetBaseCell(Col(), Row());
    const TPoint me = GetBaseCell(ACol, ARow);
    if (cur.X == me.X && cur.Y == me.Y) {
      const int d = GridLineWidth() - 1;
      TRect f = Rect(ARect.Left - d, ARect.Top - d, ARect.Right + d - 1, ARect.Bottom + d - 1);
      ACanvas->DrawFocusRect(f);
    }
  }
}

// Settles the text colours first, then draws background, selection frame and text in that order,
// since each covers the one before.
void TPlusStringGrid::DrawCellContent(TCanvas* ACanvas, int ACol, int ARealCol, int ARow, int ASelRow, TRect R,
                                      TGridDrawState AState, TAlignment HAlign, TVAlignment VAlign, bool AWordWrap) {
  const TMouseActions* ma = FMouseActions.get();
  const int fixedCols = TCustomGrid::FixedCols(), fixedRows = TCustomGrid::FixedRows();
  const bool fixed = AState.Contains(gdFixed);
  // 7. Selection colours of the text.
  const bool rowSelected = ma->DisjunctRowSelect() && ASelRow < RowCount() && GetRowSelect(ASelRow);
  // A row marked on its own counts as selected under goRowSelect even if the cell's state does not
  // say so, except in the fixed columns on either side.
  const bool selected = AState.Contains(gdSelected) || (rowSelected && Options().Contains(goRowSelect) &&
                                                        ACol >= fixedCols && ACol < ColCount() - FFixedRightCols);
  TColor linkColor = FURLColor;
  if (selected && !fixed && (!AState.Contains(gdFocused) || Options().Contains(goDrawFocusSelected))) {
    if (FShowSelection) {
      // clNone leaves the colour resolved earlier in place.
      if (FSelectionColor != clNone) ACanvas->Brush()->SetColor(FSelectionColor);
      if (FSelectionTextColor != clNone) ACanvas->Font()->SetColor(FSelectionTextColor);
      linkColor = FSelectionTextColor;
    }
  }
  const bool normal = !fixed && ACol >= fixedCols && ARow >= fixedRows;
  // With row and column marking both on, a cell must lie in a marked row and in a marked column to
  // escape this.
  const bool outsideDisjoint = (ma->DisjunctRowSelect() && !rowSelected) ||
                               (ma->DisjunctColSelect() && !(ARealCol < ColCount() && GetColSelect(ARealCol)));
  if (normal && outsideDisjoint && !FDisjunctReplace) {
    linkColor = FURLColor;
    ACanvas->Brush()->SetColor(Color());
    ACanvas->Font()->SetColor(Font()->Color());
    // The reset above wiped out what the colour handler had chosen, so it is asked again.
    DoGetCellColor(CellOfGrid(ARealCol, ARow), AState, ACanvas->Brush(), ACanvas->Font());
  }
  // The background picture or gradient, before the frame and the text.
  DrawCellBackground(ACanvas, CellOfGrid(ACol, ARow), R, AState);
  // 6. Selection frame over the grid lines at the outer edges of the range.
  const TGridRect sel = Selection();
  if (FSelectionRectangle && ACol >= sel.Left && ACol <= sel.Right && ARow >= sel.Top && ARow <= sel.Bottom) {
    TPen* pen = ACanvas->Pen();
    const TColor savedPen = pen->Color();
    pen->SetColor(kSelectionRectColor);
    pen->SetWidth(2);
    const int gw = GridLineWidth();
    // For R of 10,10,50,30 and lines of 1 pixel this is 9,9,51,31, which puts the side lines at 10
    // and 50 and the corner square at 47,27 to 51,31. Each cell draws only the edges of the range
    // it touches, so a cell in the middle draws none.
    const TRect o = Rect(R.Left - gw, R.Top - gw, R.Right + gw, R.Bottom + gw);
    if (ACol == sel.Left) {
      ACanvas->MoveTo(o.Left + 1, o.Top);
      ACanvas->LineTo(o.Left + 1, o.Bottom);
    }
    if (ACol == sel.Right) {
      ACanvas->MoveTo(o.Right - 1, o.Top);
      ACanvas->LineTo(o.Right - 1, o.Bottom);
    }
    if (ARow == sel.Top) {
      ACanvas->MoveTo(o.Left, o.Top + 1);
      ACanvas->LineTo(o.Right, o.Top + 1);
    }
    if (ARow == sel.Bottom) {
      ACanvas->MoveTo(o.Left, o.Bottom - 1);
      ACanvas->LineTo(o.Right, o.Bottom - 1);
    }
    if (FSelectionResizer && ACol == sel.Right && ARow == sel.Bottom) {
      const TColor b = ACanvas->Brush()->Color();
      ACanvas->Brush()->SetColor(kSelectionRectColor);
      ACanvas->FillRect(Rect(o.Right - 4, o.Bottom - 4, o.Right, o.Bottom));
      ACanvas->Brush()->SetColor(b);
    }
    pen->SetWidth(1);
    pen->SetColor(savedPen);
  }
  DrawCellTextContent(ACanvas, ACol, ARealCol, ARow, R, AState, HAlign, VAlign, AWordWrap, linkColor);
}

// The canvas pen serves as a workspace: GetCellBorder sets it up, the four side pens start as
// copies of it, and the event may then change each side separately. The pen saved at the start
// must be put back at the end.
void TPlusStringGrid::DrawCellBorders(TCanvas* ACanvas, TCellAt At, TRect R) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TPen saved;
  saved.Assign(ACanvas->Pen());
  TCellBorders borders;
  const int rc = RealColIndex(ACol);
  GetCellBorder(CellOfGrid(rc, ARow), ACanvas->Pen(), borders);
  TPen left, top, right, bottom;
  for (TPen* p : {&left, &top, &right, &bottom}) p->Assign(ACanvas->Pen());
  if (OnGetCellBorderProp) OnGetCellBorderProp(this, ARow, rc, &left, &top, &right, &bottom);
  // Half the pen width, rounded up: 1 for widths 1 and 2, 2 for width 3. It follows the common
  // pen, not a side pen the event has widened.
  const int shrink = (ACanvas->Pen()->Width() + 1) / 2;
  if (Options().Contains(goVertLine)) {
    R.Left += shrink;
    R.Right -= shrink;
  }
  if (Options().Contains(goHorzLine)) {
    R.Top += shrink;
    R.Bottom -= shrink;
  }
  if (borders.Contains(cbLeft)) {
    ACanvas->SetPen(&left);
    ACanvas->MoveTo(R.Left, R.Top);
    ACanvas->LineTo(R.Left, R.Bottom);
  }
  if (borders.Contains(cbRight)) {
    ACanvas->SetPen(&right);
    ACanvas->MoveTo(R.Right - 1, R.Top);
    ACanvas->LineTo(R.Right - 1, R.Bottom);
  }
  if (borders.Contains(cbTop)) {
    ACanvas->SetPen(&top);
    // With grid lines the top border moves up by their width. For a top of 9, a pen of 1 and
    // horizontal lines of 1, the shrink gives 10 and this brings it back to 9.
    const int y = GridLineWidth() != 0 ? R.Top - GridLineWidth() : R.Top + 1;
    ACanvas->MoveTo(R.Left, y);
    ACanvas->LineTo(R.Right, y);
  }
  if (borders.Contains(cbBottom)) {
    ACanvas->SetPen(&bottom);
    ACanvas->MoveTo(R.Left, R.Bottom - 1);
    ACanvas->LineTo(R.Right, R.Bottom - 1);
  }
  ACanvas->SetPen(&saved);
}

void TPlusStringGrid::GetCellBorder(TCellAt At, TPen* APen, TCellBorders& Borders) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // Grouping's lines under header rows and over summary rows, in every
  // column but the first (the nodes'); the event may still change them.
  const TGrouping* g = Grouping();
  if (ACol != 0 && g->HeaderUnderline() && IsNode(ARow)) {
    Borders = TCellBorders{cbBottom};
    // DrawCellBorders passes the canvas pen, so this colour and width reach its four side pens and
    // its shrink as well.
    APen->SetColor(g->HeaderLineColor());
    APen->SetWidth(g->HeaderLineWidth());
  } else if (ACol != 0 && g->SummaryLine() && IsSummary(ARow)) {
    Borders = TCellBorders{cbTop};
    APen->SetColor(g->SummaryLineColor());
    APen->SetWidth(g->SummaryLineWidth());
  }
  if (OnGetCellBorder) OnGetCellBorder(this, ARow, ACol, APen, Borders);
}

void TPlusStringGrid::GetCellPrintColor(TCellAt At, TGridDrawState AState, TBrush* ABrush, TFont* AFont) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (OnGetCellPrintColor) OnGetCellPrintColor(this, ARow, ACol, AState, ABrush, AFont);
}

// Without a handler the pen and the border set stay as the caller passed them; grouping's lines
// are not added here as they are on screen.
void TPlusStringGrid::GetCellPrintBorder(TCellAt At, TPen* APen, TCellBorders& Borders) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (OnGetCellPrintBorder) OnGetCellPrintBorder(this, ARow, ACol, APen, Borders);
}

// The pen draws in XOR mode, so a second call with the same X takes the line away again, provided
// the height and the last row have not moved in between.
void TPlusStringGrid::DrawColSizingLine(int X) {
  TCanvas* c = Canvas();
  TPen saved;
  saved.Assign(c->Pen());
  c->Pen()->SetColor(clBlack);
  c->Pen()->SetStyle(psDot);
  c->Pen()->SetMode(pmXor);
  c->Pen()->SetWidth(1);
  // The line runs to the control's height or the bottom of the last row, whichever is lower down;
  // without rows only the height counts.
  int bottom = 0;
  if (RowCount() > 0) bottom = GetCellRect(0, RowCount() - 1).Bottom;
  c->MoveTo(X, 0);
  c->LineTo(X, std::max(Height(), bottom));
  c->SetPen(&saved);
}

// Works like the column line, drawn across: the same Y a second time removes it, and it reaches to
// the control's width or the last column's right edge, whichever is farther.
void TPlusStringGrid::DrawRowSizingLine(int Y) {
  TCanvas* c = Canvas();
  TPen saved;
  saved.Assign(c->Pen());
  c->Pen()->SetColor(clBlack);
  c->Pen()->SetStyle(psDot);
  c->Pen()->SetMode(pmXor);
  c->Pen()->SetWidth(1);
  int right = 0;
  if (ColCount() > 0) right = GetCellRect(ColCount() - 1, 0).Right;
  c->MoveTo(0, Y);
  c->LineTo(std::max(Width(), right), Y);
  c->SetPen(&saved);
}
