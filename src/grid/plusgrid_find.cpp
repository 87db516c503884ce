// Finding text in cells, the search footer that drives it, and the
// highlights of found text. Highlights are rules the painter applies while it
// draws; the cells keep their texts.
#include "grid/plusgrid_find.h"

#include <algorithm>
#include <string>

#include "grid/plusgrid.h"
#include "grid/plusgrid_search.h"
#include "grid/support/grid_objects.h"
#include "grid/support/grid_utilities.h"
#include "grid/support/mini_html.h"
#include "grid/support/publish_helpers.h"
#include "platform/gfx/resources.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/stdctrls.h"

namespace {

// Height of the panel while the footer is visible; ApplySearchFooter sets 0 otherwise. The tallest
// buttons span 5 to 28, so they fit inside it.
constexpr int kSearchPanelHeight = 32;

// Small drawn glyphs for the footer's buttons, on the teal key colour.
std::unique_ptr<TBitmap> MakeFooterGlyph(int Kind, bool Enabled, bool Hot) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(14, 14);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(0x808000);
  c->FillRect(Rect(0, 0, 14, 14));
  // Disabled wins over hot: a disabled glyph is gray even when Hot is set.
  const TColor ink = !Enabled ? clGray : Hot ? 0x0000C0 : clBlack;
  c->Pen()->SetColor(ink);
  c->Brush()->SetColor(ink);
  switch (Kind) {
    case 0:  // close: a cross
      c->MoveTo(3, 3);
      c->LineTo(11, 11);
      c->MoveTo(10, 3);
      c->LineTo(2, 11);
      break;
    case 1:  // down arrow
      c->Polygon({TPoint{3, 5}, TPoint{10, 5}, TPoint{6, 10}});
      break;
    case 2:  // up arrow
      c->Polygon({TPoint{3, 9}, TPoint{10, 9}, TPoint{6, 4}});
      break;
    default:  // highlight: a marker stroke
      c->Brush()->SetColor(Enabled ? 0x00FFFF : clSilver);
      c->Rectangle(2, 4, 12, 10);
      break;
  }
  return b;
}

// The names registered here are the ones SetGlyphs loads, so this must run before any button asks
// for its images. The static flag makes later panels skip the work.
void RegisterFooterGlyphs() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterResourceBitmap("ASGCLOSE", [] { return MakeFooterGlyph(0, true, false); });
  RegisterResourceBitmap("ASGCLOSEH", [] { return MakeFooterGlyph(0, true, true); });
  // For the close button the name ending in D is the pressed image, so it is drawn hot. For the
  // other buttons that ending marks the disabled image, drawn gray.
  RegisterResourceBitmap("ASGCLOSED", [] { return MakeFooterGlyph(0, true, true); });
  RegisterResourceBitmap("ASGARDOWN", [] { return MakeFooterGlyph(1, true, false); });
  RegisterResourceBitmap("ASGARDOWND", [] { return MakeFooterGlyph(1, false, false); });
  RegisterResourceBitmap("ASGARUP", [] { return MakeFooterGlyph(2, true, false); });
  RegisterResourceBitmap("ASGARUPD", [] { return MakeFooterGlyph(2, false, false); });
  RegisterResourceBitmap("ASGHI", [] { return MakeFooterGlyph(3, true, false); });
  RegisterResourceBitmap("ASGHID", [] { return MakeFooterGlyph(3, false, false); });
}

// A name that yields no bitmap leaves that glyph of the button as it was. Hot and Down are
// optional and skipped when null.
void SetGlyphs(TPlusGridButton* B, const char* Normal, const char* Disabled, const char* Hot = nullptr,
               const char* Down = nullptr) {
  if (auto g = LoadResourceBitmap(Normal)) B->SetGlyph(g.get());
  if (auto g = LoadResourceBitmap(Disabled)) B->SetGlyphDisabled(g.get());
  if (Hot)
    if (auto g = LoadResourceBitmap(Hot)) B->SetGlyphHot(g.get());
  if (Down)
    if (auto g = LoadResourceBitmap(Down)) B->SetGlyphDown(g.get());
}

// Works in one pass over the input, so the ampersand that an entity brings in is not escaped a
// second time. Quotes pass through unchanged.
std::string EscapeMarkup(const std::string& Text) {
  std::string r;
  r.reserve(Text.size());
  for (char ch : Text) {
    switch (ch) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      default: r += ch;
    }
  }
  return r;
}

// Both rectangles include their edges, so sharing a single column or row counts: columns 1 to 3
// overlap 3 to 5, while 1 to 2 does not overlap 3 to 5.
bool Overlaps(const TGridRect& A, const TGridRect& B) {
  return A.Left <= B.Right && B.Left <= A.Right && A.Top <= B.Bottom && B.Top <= A.Bottom;
}

}  // namespace

// ---------------------------------------------------------------------------
// TSearchFooter

ZV_CLASS_IMPL(TSearchFooter, TPersistent)

void TSearchFooter::DeclareProperties(TClassInfo& c) {
  using T = TSearchFooter;
// Each macro builds the published name, the getter and the setter from one word: AutoSearch gives
// "AutoSearch", T::AutoSearch and T::SetAutoSearch. Renaming an accessor therefore also renames
// the published property. The constructor does not read the defaults given here.
#define ZV_BOOL(Name, Def) c.Boolean<T>(#Name, &T::Name, &T::Set##Name, Def);
#define ZV_INT(Name, Def) c.Integer<T>(#Name, &T::Name, &T::Set##Name, Def);
#define ZV_COLOR(Name, Def) c.Integer<T>(#Name, &T::Name, &T::Set##Name, Def).WithIdents(&ColorIdents());
#define ZV_STR(Name, Def) c.String<T>(#Name, &T::Name, &T::Set##Name, std::string(Def));
  ZV_BOOL(AutoSearch, true)
  ZV_COLOR(Color, 0xFFFFFF)
  ZV_COLOR(ColorTo, clBtnFace)
  ZV_STR(FindNextCaption, "Find next")
  ZV_STR(FindPrevCaption, "Find previous")
  c.Object<T, TFont>("Font", &T::Font, &T::SetFont);
  ZV_STR(HighLightCaption, "Highlight")
  ZV_STR(HintClose, "Close")
  ZV_STR(HintFindNext, "Find next occurence")
  ZV_STR(HintFindPrev, "Find previous occurence")
  ZV_STR(HintHighlight, "Highlight occurences")
  ZV_STR(MatchCaseCaption, "Match case")
  ZV_BOOL(SearchActiveColumnOnly, false)
  ZV_INT(SearchColumn, -1)
  ZV_BOOL(ShowClose, true)
  ZV_BOOL(ShowFindNext, true)
  ZV_BOOL(ShowFindPrev, true)
  ZV_BOOL(ShowHighLight, true)
  ZV_BOOL(ShowMatchCase, true)
  ZV_BOOL(Visible, false)
  PublishEvent<T>(c, "OnChange", &T::OnChange);
#undef ZV_BOOL
#undef ZV_INT
#undef ZV_COLOR
#undef ZV_STR
}

TSearchFooter::TSearchFooter(TPlusStringGrid* AGrid) : FGrid(AGrid), FFont(std::make_unique<TFont>()) {}

TSearchFooter::~TSearchFooter() = default;

// Writes the fields directly instead of going through the setters, and raises no OnChange of its
// own. A source of another type, a null one or the footer itself changes nothing. FGrid stays, so
// the footer remains tied to its own grid.
void TSearchFooter::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TSearchFooter*>(Source);
  if (!s || s == this) return;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FFindNextCaption = s->FFindNextCaption;
  FFindPrevCaption = s->FFindPrevCaption;
  FHighLightCaption = s->FHighLightCaption;
  FMatchCaseCaption = s->FMatchCaseCaption;
  FHintClose = s->FHintClose;
  FHintFindNext = s->FHintFindNext;
  FHintFindPrev = s->FHintFindPrev;
  FHintHighlight = s->FHintHighlight;
  FShowClose = s->FShowClose;
  FShowFindNext = s->FShowFindNext;
  FShowFindPrev = s->FShowFindPrev;
  FShowHighLight = s->FShowHighLight;
  FShowMatchCase = s->FShowMatchCase;
  FSearchActiveColumnOnly = s->FSearchActiveColumnOnly;
  FSearchColumn = s->FSearchColumn;
  FVisible = s->FVisible;
  FFont->Assign(s->FFont.get());
}

// ---------------------------------------------------------------------------
// TSearchPanel

ZV_CLASS_IMPL(TSearchPanel, TCustomPanel)

void TSearchPanel::DeclareProperties(TClassInfo& c) {
  using T = TSearchPanel;
  c.Integer<T>("ColorTo", &T::ColorTo, &T::SetColorTo, clNone).WithIdents(&ColorIdents());
}

TSearchPanel::TSearchPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
  // Must come before the first SetGlyphs call below, which looks the images up by name.
  RegisterFooterGlyphs();
  SetAlign(alBottom);
  // The panel starts collapsed; ApplySearchFooter gives it its height once the footer is visible.
  SetHeight(0);
  SetBevelOuter(bvNone);
  SetBorderWidth(0);
  auto button = [this](int L, int T, int W, int H) {
    auto* b = new TPlusGridButton(this);
    b->SetParent(this);
    b->SetBounds(L, T, W, H);
    b->SetParentFont(true);
    return b;
  };
  FClose = button(5, 7, 14, 14);
  FClose->SetShowCaption(false);
  // The normal image doubles as the disabled one, because EditChanged never disables this button.
  SetGlyphs(FClose, "ASGCLOSE", "ASGCLOSE", "ASGCLOSEH", "ASGCLOSED");
  // The handler looks at OnExitClick when the click happens, not now, so the grid can attach its
  // own handlers after construction, as SearchPanel does. The other buttons work the same way.
  FClose->OnClick = [this](TObject*) {
    if (OnExitClick) OnExitClick(this);
  };

  FEdit = new TEdit(this);
  FEdit->SetParent(this);
  FEdit->SetBounds(25, 6, 110, FEdit->Height());
  FEdit->OnChange = [this](TObject*) { EditChanged(); };

  FNext = button(140, 5, 90, 23);
  SetGlyphs(FNext, "ASGARDOWN", "ASGARDOWND");
  // The search buttons start disabled because the edit is still empty; EditChanged enables them
  // with the first character.
  FNext->SetEnabled(false);
  FNext->OnClick = [this](TObject*) {
    if (OnForwardClick) OnForwardClick(this);
  };

  FPrev = button(235, 5, 90, 23);
  SetGlyphs(FPrev, "ASGARUP", "ASGARUPD");
  FPrev->SetEnabled(false);
  FPrev->OnClick = [this](TObject*) {
    if (OnBackwardClick) OnBackwardClick(this);
  };

  FHighlight = button(330, 5, 90, 23);
  // As a check button it stays down between clicks. Its Down state is the only record that
  // highlighting is on, and the grid's footer methods read it from here.
  FHighlight->SetStyle(tasCheck);
  SetGlyphs(FHighlight, "ASGHI", "ASGHID");
  FHighlight->SetEnabled(false);
  FHighlight->OnClick = [this](TObject*) {
    if (OnHighlightClick) OnHighlightClick(this);
  };

  FMatchCase = new TCheckBox(this);
  FMatchCase->SetParent(this);
  FMatchCase->SetBounds(425, 8, 120, FMatchCase->Height());
}

void TSearchPanel::SetColorTo(TColor v) {
  FColorTo = v;
  Invalidate();
}

// The buttons are updated before the grid is told. The event is raised for emptied text too, since
// SearchFooterAutoSearch then has to remove the highlights and reset the edit's colour.
void TSearchPanel::EditChanged() {
  const bool any = !FEdit->Text().empty();
  FNext->SetEnabled(any);
  FPrev->SetEnabled(any);
  FHighlight->SetEnabled(any);
  if (OnEditChange) OnEditChange(this);
}

void TSearchPanel::SetTexts(const std::string& Next, const std::string& Prev, const std::string& Highlight,
                            const std::string& MatchCase, const std::string& HintClose, const std::string& HintNext,
                            const std::string& HintPrev, const std::string& HintHighlight) {
  // ApplyTexts picks these by position: 0 to 3 are captions, 4 to 7 are hints. Both places must
  // change together. The texts are kept in FTexts so that CreateWnd can apply them again.
  const std::string t[8] = {Next, Prev, Highlight, MatchCase, HintClose, HintNext, HintPrev, HintHighlight};
  std::copy(std::begin(t), std::end(t), FTexts);
  ApplyTexts();
}

void TSearchPanel::ApplyTexts() {
  FNext->SetCaption(FTexts[0]);
  FPrev->SetCaption(FTexts[1]);
  FHighlight->SetCaption(FTexts[2]);
  FMatchCase->SetCaption(FTexts[3]);
  // The order must match the hints at positions 4 to 7, which start with the close button; the
  // captions start with the next button.
  TPlusGridButton* hinted[4] = {FClose, FNext, FPrev, FHighlight};
  for (int i = 0; i < 4; ++i) {
    hinted[i]->SetHint(FTexts[4 + i]);
    // An empty hint text turns the hint off for that button.
    hinted[i]->SetShowHint(!FTexts[4 + i].empty());
  }
}

void TSearchPanel::ArrangeControls(bool ShowClose, bool ShowNext, bool ShowPrev, bool ShowHighlight,
                                   bool ShowMatchCase) {
  FClose->SetVisible(ShowClose);
  FNext->SetVisible(ShowNext);
  FPrev->SetVisible(ShowPrev);
  FHighlight->SetVisible(ShowHighlight);
  FMatchCase->SetVisible(ShowMatchCase);
  // The check box moves into the highlight button's place at 330 when that button is hidden. The
  // other controls keep their positions, so hiding one of them leaves a gap.
  FMatchCase->SetLeft(ShowHighlight ? 425 : 330);
}

// Runs whenever the window is created, so the stored texts are set again on the controls each
// time.
void TSearchPanel::CreateWnd() {
  TCustomPanel::CreateWnd();
  ApplyTexts();
}

void TSearchPanel::Paint() {
  TCustomPanel::Paint();
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  // clNone as the second colour means a plain fill in Color; any other value paints a gradient
  // from Color to it.
  if (FColorTo == clNone) {
    c->Brush()->SetColor(Color());
    c->Pen()->SetColor(Color());
    c->FillRect(r);
  } else {
    FillGradientRect(c, Color(), FColorTo, false, r, 32);
  }
}

// ---------------------------------------------------------------------------
// The grid's side

TSearchPanel* TPlusStringGrid::SearchPanel() {
  // The panel is created on first use. The grid is its owner and the handlers capture the grid, so
  // the panel must not outlive it.
  if (!FSearchPanel) {
    FSearchPanel = new TSearchPanel(this);
    FSearchPanel->SetParent(this);
    FSearchPanel->OnEditChange = [this](TObject*) { SearchFooterAutoSearch(); };
    FSearchPanel->OnForwardClick = [this](TObject*) { SearchFooterFindNext(); };
    FSearchPanel->OnBackwardClick = [this](TObject*) { SearchFooterFindPrev(); };
    FSearchPanel->OnExitClick = [this](TObject*) { SearchFooterClose(); };
    FSearchPanel->OnHighlightClick = [this](TObject*) { SearchFooterHighlight(); };
  }
  return FSearchPanel;
}

// The handler ends in ApplySearchFooter, which reads FSearchFooter and not the object made here.
// The result must be stored there before any change to it raises OnChange.
std::unique_ptr<TSearchFooter> TPlusStringGrid::MakeSearchFooter() {
  auto f = std::make_unique<TSearchFooter>(this);
  f->OnChange = [this](TObject*) { ApplySearchFooter(); };
  return f;
}

void TPlusStringGrid::ApplySearchFooter() {
  TSearchFooter* f = FSearchFooter.get();
  // A footer that was never shown creates no panel. Once a panel exists, a hidden footer still
  // passes through here so that the panel is collapsed and its highlights are dropped.
  if (!f->Visible() && !FSearchPanel) return;
  TSearchPanel* p = SearchPanel();
  p->SetColor(f->Color());
  p->SetColorTo(f->ColorTo());
  p->SetFont(f->Font());
  p->SetTexts(f->FindNextCaption(), f->FindPrevCaption(), f->HighLightCaption(), f->MatchCaseCaption(), f->HintClose(),
              f->HintFindNext(), f->HintFindPrev(), f->HintHighlight());
  p->ArrangeControls(f->ShowClose(), f->ShowFindNext(), f->ShowFindPrev(), f->ShowHighLight(), f->ShowMatchCase());
  // The buttons take the grid's control look.
  for (TPlusGridButton* b : {p->FindNextButton(), p->FindPrevButton(), p->HighlightButton()}) {
    // AutoThemeAdapt takes precedence over the grid's control style. A style not listed below
    // leaves the buttons as they are.
    if (f->AutoThemeAdapt()) {
      b->SetAutoXPStyle(true);
      b->SetFlat(true);
    } else if (FControlLook->ControlStyle() == csFlat) {
      b->SetFlat(true);
    } else if (FControlLook->ControlStyle() == csWinXP) {
      b->SetAutoXPStyle(true);
      b->SetFlat(false);
    } else if (FControlLook->ControlStyle() == csClassic) {
      b->SetAutoXPStyle(false);
      b->SetFlat(false);
    }
  }
  p->SetHeight(f->Visible() ? kSearchPanelHeight : 0);
  p->SetVisible(f->Visible());
  // Highlights belong to the open footer: a closed one leaves none behind.
  if (!f->Visible() && p->HighlightButton()->Down()) {
    p->HighlightButton()->SetDown(false);
    FSearch->UnHilightInGrid(false);
  }
  UpdateCoveredBottom();
}

// Depends on FFindOptions and FFindText as FindCellFrom has just set them. FFindText is already in
// upper case unless fnMatchCase is given, so only the cell's text is converted here.
bool TGridSearch::CellMatchesSearch(TCellAt At) {
  int ACol = At.Col.Index();
  const int ARow = At.Row.Index();
  const bool matchCase = FFindOptions.Contains(fnMatchCase);
  TPlusStringGrid& g = Grid();
  // Without fnHiddenCols the column is a display index and must be mapped to the real one. With it
  // the walk already counts real columns, and mapping again would read the wrong cell.
  if (!FFindOptions.Contains(fnHiddenCols)) ACol = g.RealColIndex(ACol);
  std::string t = g.GetCellText(ACol, ARow);
  if (!matchCase) t = AnsiUpperCase(t);
  if (FFindOptions.Contains(fnStripTags)) t = HTMLToPlainText(t);
  // A search text of two quote characters looks for empty cells, and the options below have no say
  // in it.
  if (FFindText == "\"\"") return t.empty();
  // An empty search text must match nothing, but find would report it at position 0 in each cell,
  // hence the explicit npos.
  const size_t at = FFindText.empty() ? std::string::npos : t.find(FFindText);
  // Searching for "ab" in "xab" gives position 1: a match by default, but not with fnAtStart.
  bool found = FFindOptions.Contains(fnAtStart) ? at == 0 : at != std::string::npos;
  if (FFindOptions.Contains(fnWholeCell)) found = found && t == FFindText;
  // Here the search text is a condition and not a piece of text, so its result replaces whatever
  // the substring tests gave.
  if (FFindOptions.Contains(fnConditionMatch)) return MatchCondition(FFindText, t, matchCase);
  return found;
}

TPoint TGridSearch::FindCellFrom(TPoint StartCell, const std::string& Text, TFindParams Options) {
  const TPoint none{-1, -1};
  FFindOptions = Options;
  FFindText = Options.Contains(fnMatchCase) ? Text : AnsiUpperCase(Text);
  TPlusStringGrid& g = Grid();
  const int fixedCols = g.TCustomGrid::FixedCols(), fixedRows = g.TCustomGrid::FixedRows();
  // A grid without rows or columns, or with nothing but fixed ones, is reported as not found even
  // when fnIncludeFixed is set.
  if (g.ColCount() == 0 || g.ColCount() == fixedCols || g.RowCount() == 0 || g.RowCount() == fixedRows) return none;

  int c0 = 0, c1 = g.ColCount() - 1, r0 = 0, r1 = g.RowCount() - 1;
  if (!Options.Contains(fnIncludeFixed)) {
    c0 = fixedCols;
    c1 = g.ColCount() - g.FixedRightCols() - 1;
    r0 = fixedRows;
    r1 = g.RowCount() - g.FixedFooters() - 1;
  }
  // The walk now counts real columns, so the range grows by the hidden ones: with 10 columns
  // shown, 2 hidden and none fixed on the right, c1 goes from 9 to 11.
  if (Options.Contains(fnHiddenCols)) c1 += g.NumHiddenColumns();
  if (Options.Contains(fnCurrentRowOnly)) r0 = r1 = g.Row();
  if (Options.Contains(fnCurrentColOnly)) c0 = c1 = g.Col();
  // Comes after fnCurrentColOnly so that the preset column wins when both are given, as
  // SearchFooterAutoSearch may do.
  if (Options.Contains(fnPresetCol)) c0 = c1 = FFindPresetCol;
  // Catches ranges left empty by the options, and a current cell or preset column that lies
  // outside the grid.
  if (c0 > c1 || r0 > r1 || c0 < 0 || r0 < 0 || r1 >= g.RowCount() || c1 >= g.GetAllColCount()) return none;

  const bool back = Options.Contains(fnBackward), rowWalk = Options.Contains(fnRowByRow);
  // The walk runs along lines: columns (rows inside) or rows (columns inside).
  int lo0 = rowWalk ? r0 : c0, lo1 = rowWalk ? r1 : c1;  // outer range
  int in0 = rowWalk ? c0 : r0, in1 = rowWalk ? c1 : r1;  // inner range
  int outer, inner;
  // A start of -1, -1 begins at the edge of the range, and that first cell is tested too. Any
  // other start is itself skipped, so passing the last hit moves on to the next one.
  if (StartCell.X == -1 && StartCell.Y == -1) {
    outer = back ? lo1 : lo0;
    inner = back ? in1 : in0;
  } else {
    outer = rowWalk ? StartCell.Y : StartCell.X;
    inner = rowWalk ? StartCell.X : StartCell.Y;
    // Only a start past the end in both directions begins again from the other edge. A start on
    // the last cell simply runs out and returns none.
    const bool beyond = back ? (outer < lo0 && inner < in0) : (outer > lo1 && inner > in1);
    if (beyond) {
      outer = back ? lo1 : lo0;
      inner = back ? in1 : in0;
    } else {
      // Steps one cell on, moving to the next line at the end of this one. Walking down columns
      // with rows 1 to 5, a start at column 2, row 5 gives row 6, which becomes column 3, row 1.
      inner += back ? -1 : 1;
      if (!back && inner > in1) {
        ++outer;
        inner = in0;
      }
      if (back && inner < in0) {
        --outer;
        inner = in1;
      }
      // A start outside the ranges enters them at their edge.
      if (!back && outer < lo0) {
        outer = lo0;
        inner = in0;
      }
      if (back && outer > lo1) {
        outer = lo1;
        inner = in1;
      }
      inner = std::clamp(inner, in0, in1);
    }
  }
  for (; back ? outer >= lo0 : outer <= lo1; outer += back ? -1 : 1) {
    // The inner loop sets no start value: the first line continues from the position worked out
    // above, and later lines start at the edge set after the loop.
    for (; back ? inner >= in0 : inner <= in1; inner += back ? -1 : 1) {
      const int c = rowWalk ? inner : outer, r = rowWalk ? outer : inner;
      g.NotifyProgress(1, r);
      if (!CellMatchesSearch(CellOfGrid(c, r))) continue;
      FFindLast = TPoint{c, r};
      if (Options.Contains(fnGotoFound)) {
        if (g.MouseActions()->DisjunctRowSelect()) {
          // With disjunct selection the hit is shown by selecting its row alone, so the old
          // selection is cleared first. The selection takes real row indexes, hence the mapping
          // from the display row.
          g.ClearRowSelect();
          g.SetRowSelect(g.RealRowIndex(TGridRow::OfGrid(r)).Index(), true);
        } else {
          g.SetCurrentRow(r);
          g.SetCol(c);
        }
      }
      return FFindLast;
    }
    inner = back ? in1 : in0;
  }
  return none;
}

// Wraps the walk in progress notices: 0 at the start, then 2 when nothing was found or 4 on a hit.
// In between, FindCellFrom sends 1 with the row for each cell it tests.
TPoint TGridSearch::SearchCells(TPoint StartCell, const std::string& Text, TFindParams Options) {
  Grid().NotifyProgress(0, -1);
  const TPoint found = FindCellFrom(StartCell, Text, Options);
  Grid().NotifyProgress(found.X < 0 ? 2 : 4, -1);
  return found;
}

void TPlusStringGrid::KeepFoundRowAboveFooter() {
  // Scrolls two rows on when the current row is the last visible one or beyond. With top row 10
  // and 8 visible rows, row 17 exceeds 16 and the top becomes 12. Grids whose rows all fit are
  // left alone.
  if (Row() > TopRow() + VisibleRowCount() - 2 && VisibleRowCount() + TCustomGrid::FixedRows() < RowCount())
    SetTopRow(TopRow() + 2);
}

void TPlusStringGrid::SearchFooterAutoSearch() {
  if (!FSearchFooter->AutoSearch()) return;
  TSearchPanel* p = SearchPanel();
  const std::string text = p->SearchEdit()->Text();
  const bool highlight = p->HighlightButton()->Down();
  if (text.empty()) {
    p->SearchEdit()->SetColor(clWindow);
    FSearch->UnHilightInGrid(false);
  } else {
    TFindParams o{fnGotoFound};
    if (highlight) o.Include(fnStripTags);
    if (p->MatchCaseBox()->Checked()) o.Include(fnMatchCase);
    if (FSearchFooter->SearchActiveColumnOnly()) o.Include(fnCurrentColOnly);
    // A column outside the grid, such as the default -1, means no preset column.
    const int sc = FSearchFooter->SearchColumn();
    if (sc >= 0 && sc < ColCount()) {
      o.Include(fnPresetCol);
      FSearch->SetPresetColumn(sc);
    }
    // Each change of the text searches again from the first cell of the range, not from the
    // previous hit.
    const TPoint found = FSearch->SearchCells(TPoint{-1, -1}, text, o);
    // A miss is stored as well, as -1, -1, so the next step with the buttons starts from the edge.
    FSearch->SetLastFoundCell(TGridOwnerPass(), found);
    // Rules for the previous text must go first: HilightInCells adds a rule for each new text, so
    // they would otherwise pile up while the user types.
    FSearch->UnHilightInGrid(false);
    if (found.X < 0) {
      p->SearchEdit()->SetColor(clRed);
    } else {
      p->SearchEdit()->SetColor(clWindow);
      ScrollInView(CellOfGrid(found.X, found.Y));
      if (highlight) FSearch->HilightInGrid(false, false, text);
    }
  }
  KeepFoundRowAboveFooter();
}

void TPlusStringGrid::SearchFooterStep(bool Backward) {
  TSearchPanel* p = SearchPanel();
  const std::string text = p->SearchEdit()->Text();
  // With AutoSearch on, the edit's handler has already stored a fresh position for the new text.
  // With it off, nothing has, so a changed text is noticed here and restarts the search.
  if (!FSearchFooter->AutoSearch()) {
    if (text != FSearchFooter->LastSearch()) FSearch->SetLastFoundCell(TGridOwnerPass(), TPoint{-1, -1});
    FSearchFooter->SetLastSearch(text);
  }
  // The buttons search case-insensitively over all normal cells, whatever
  // the box and the column settings say.
  TFindParams o{fnGotoFound};
  if (Backward) o.Include(fnBackward);
  // The stored hit is the start and the result replaces it. A miss stores -1, -1, so the next
  // press begins at the first cell, or at the last one when going backward, and the search wraps
  // around.
  FSearch->SetLastFoundCell(TGridOwnerPass(), FSearch->SearchCells(FSearch->LastFoundCell(), text, o));
  KeepFoundRowAboveFooter();
}

void TPlusStringGrid::SearchFooterFindNext() { SearchFooterStep(false); }
void TPlusStringGrid::SearchFooterFindPrev() { SearchFooterStep(true); }

// Changes only the setting; collapsing the panel and removing the highlights is left to
// ApplySearchFooter.
void TPlusStringGrid::SearchFooterClose() { FSearchFooter->SetVisible(false); }

void TPlusStringGrid::SearchFooterHighlight() {
  TSearchPanel* p = SearchPanel();
  if (p->HighlightButton()->Down()) FSearch->HilightInGrid(false, false, p->SearchEdit()->Text());
  else FSearch->UnHilightInGrid(false);
}

void TPlusStringGrid::ScrollInView(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // Also absorbs the -1, -1 of a search without a hit.
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return;
  const int fixedCols = TCustomGrid::FixedCols(), fixedRows = TCustomGrid::FixedRows();
  const int vc = VisibleColCount(), vr = VisibleRowCount();
  // Columns and rows are handled separately: a direction in which the cell is already visible
  // keeps both its scroll position and its current index.
  if (ACol < LeftCol() || ACol >= LeftCol() + vc) {
    // The current column is set before the scroll position, so that SetLeftCol has the last word
    // on what is visible.
    SetCol(ACol);
    // Puts the column near the middle, then limits the result. With 30 columns, 6 visible and 1
    // fixed, column 20 gives 17, while column 29 gives 26, limited to 25. The last max keeps small
    // grids from scrolling into the fixed columns.
    int left = std::max(ACol - vc / 2, fixedCols);
    left = std::min(left, ColCount() - vc + 1);
    SetLeftCol(std::max(left, fixedCols));
  }
  if (ARow < TopRow() || ARow >= TopRow() + vr) {
    SetCurrentRow(ARow);
    int top = std::max(ARow - vr / 2, fixedRows);
    top = std::min(top, RowCount() - vr + 1);
    SetTopRow(std::max(top, fixedRows));
  }
}

// ---------------------------------------------------------------------------
// Highlights, applied while painting

void TGridSearch::HilightInCells(const std::string& Text, const std::string& Tag, int FromCol, int FromRow, int ToCol,
                                 int ToRow, bool CaseSensitive) {
  if (Text.empty() || FromCol > ToCol || FromRow > ToRow) return;
  THighlightRule rule{Text, Tag, TGridRect{FromCol, FromRow, ToCol, ToRow}, CaseSensitive};
  // An identical rule is not added twice, so repeated calls are harmless to the list. Tags compare
  // without regard to case, but texts must be exactly equal, even for rules that ignore case.
  for (const THighlightRule& h : FHighlights)
    if (h.Text == rule.Text && SameText(h.Tag, rule.Tag) && h.CaseSensitive == rule.CaseSensitive &&
        h.Area == rule.Area)
      return;
  FHighlights.push_back(std::move(rule));
  Grid().Invalidate();
}

// The area is worked out from the grid's size at the time of the call. If no normal cells exist,
// the range is reversed and HilightInCells adds nothing.
void TGridSearch::HilightInGrid(bool DoFixed, bool CaseSensitive, const std::string& Text) {
  TPlusStringGrid& g = Grid();
  if (DoFixed) HilightInCells(Text, "hi", 0, 0, g.ColCount() - 1, g.RowCount() - 1, CaseSensitive);
  else
    HilightInCells(Text, "hi", g.TCustomGrid::FixedCols(), g.TCustomGrid::FixedRows(),
                   g.ColCount() - g.FixedRightCols() - 1, g.RowCount() - g.FixedFooters() - 1, CaseSensitive);
}

void TGridSearch::UnHilightInCells(const std::string& Tag, int FromCol, int FromRow, int ToCol, int ToRow) {
  // The survivors go into a separate list because one rule can turn into several while FHighlights
  // is still being walked.
  const TGridRect cut{FromCol, FromRow, ToCol, ToRow};
  std::vector<THighlightRule> kept;
  for (const THighlightRule& h : FHighlights) {
    if (!SameText(h.Tag, Tag) || !Overlaps(h.Area, cut)) {
      kept.push_back(h);
      continue;
    }
    // What of the rule's area lies outside the cut stays highlighted.
    const TGridRect& a = h.Area;
    auto keep = [&](int L, int T, int R, int B) {
      if (L <= R && T <= B) kept.push_back(THighlightRule{h.Text, h.Tag, TGridRect{L, T, R, B}, h.CaseSensitive});
    };
    // Up to four pieces remain: full-width bands above and below the cut, then the parts left and
    // right of it. Cutting columns 2 to 3, rows 2 to 3 from a 1 to 5 square keeps row 1, rows 4 to
    // 5, and in rows 2 to 3 column 1 and columns 4 to 5. Empty pieces are dropped by keep.
    keep(a.Left, a.Top, a.Right, cut.Top - 1);
    keep(a.Left, cut.Bottom + 1, a.Right, a.Bottom);
    const int t = std::max(a.Top, cut.Top), b = std::min(a.Bottom, cut.Bottom);
    keep(a.Left, t, cut.Left - 1, b);
    keep(cut.Right + 1, t, a.Right, b);
  }
  // Avoids a repaint when nothing was cut. The sizes are compared first because std::equal would
  // read past the end of a shorter FHighlights.
  if (kept.size() != FHighlights.size() ||
      !std::equal(kept.begin(), kept.end(), FHighlights.begin(),
                  [](const THighlightRule& x, const THighlightRule& y) { return x.Area == y.Area; })) {
    FHighlights = std::move(kept);
    Grid().Invalidate();
  }
}

// Uses the same ranges and tag as HilightInGrid, so the same DoFixed undoes it while the grid's
// size is unchanged. Rules with other tags stay.
void TGridSearch::UnHilightInGrid(bool DoFixed) {
  TPlusStringGrid& g = Grid();
  if (DoFixed) UnHilightInCells("hi", 0, 0, g.ColCount() - 1, g.RowCount() - 1);
  else
    UnHilightInCells("hi", g.TCustomGrid::FixedCols(), g.TCustomGrid::FixedRows(),
                     g.ColCount() - g.FixedRightCols() - 1, g.RowCount() - g.FixedFooters() - 1);
}

// AKind goes both ways: it tells how Text is encoded and becomes ckHTML only if a tag was really
// inserted. Rich text is returned untouched.
std::string TGridSearch::PaintHighlightedText(TCellAt At, const std::string& Text, TCellTextKind& AKind) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (FHighlights.empty() || AKind == ckRTF) return Text;
  std::string s = Text;
  bool markup = AKind == ckHTML;
  bool changed = false;
  for (const THighlightRule& h : FHighlights) {
    if (!CellInGridRect(h.Area, ACol, ARow)) continue;
    // Done once, at the first rule that covers the cell; escaping again for a second rule would
    // damage the tags already inserted.
    if (!markup) {
      // Plain and wide texts become markup so the renderer can show the tag.
      s = EscapeMarkup(AKind == ckUnicode ? Utf16ToUtf8(DecodeWideCellText(s)) : s);
      markup = true;
    }
    // The search text must have the same form as the cell text: a plain cell was escaped above, so
    // "a&b" is found only if it is escaped too. AKind still holds the original kind here, which is
    // why it is tested instead of markup.
    const std::string search = AKind == ckHTML ? h.Text : EscapeMarkup(h.Text);
    const std::string next = HighlightHTMLText(s, search, h.Tag, h.CaseSensitive);
    changed = changed || next != s;
    // Each rule works on the result of the one before, so several highlights can add up in one
    // cell.
    s = next;
  }
  // Returns the original and not s, which may already be escaped while AKind still names the old
  // kind.
  if (!changed) return Text;
  AKind = ckHTML;
  return s;
}
