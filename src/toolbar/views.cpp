// Item viewers and views: measuring, laying out and painting items in toolbar or menu style, and mouse tracking.
#include "toolbar/views.h"

#include <algorithm>
#include <climits>

#include "platform/gfx/bitmap.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/positions.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/hintwindows.h"
#include "platform/ui/application/syssettings.h"
#include "platform/ui/controls/edges.h"
#include "platform/ui/menus/menuloop.h"
#include "toolbar/accessibility.h"
#include "toolbar/common.h"
#include "toolbar/dock.h"
#include "toolbar/menu_loop.h"

// Keeps a flat list of viewers for an item tree, lays them out in a window, paints them, and
// tracks selection, open popups and scrolling for toolbars and menus. Item notifications insert,
// delete or recreate viewers and mark the layout stale; TryValidatePositions then redoes it unless
// an update or a load is in progress. A layout works on scratch slots parallel to the viewer list:
// mark what shows, measure, cut for the chevron, place lines, scroll, move controls, commit.
// Painting, hit testing and key search validate the layout first. The outcome of a modal run is
// written to the root view, whichever popup it came from.
void DestroyPopupWindow(TTBPopupWindow* W);

namespace {

// The base size CalculatePositions reports when the viewers' summed length or their cross size is
// zero, so a view with nothing shown still has an area of 23 by 22 pixels.
constexpr int kDefaultBaseWidth = 23, kDefaultBaseHeight = 22;
// The room a separator takes across the view once it ends a line. BreakBefore gives the slot this
// thickness and Place moves the next line on by the same amount, so the two must stay equal.
constexpr int kLineSepThickness = 6;
// The strip at the top or bottom of a scrolled popup. ScrollPopupViewers clips items out of it,
// UpdateSelection starts the scroll timers in it, and Scroll and ScrollSelectedIntoView compute
// their offsets from it, so they must share one value.
constexpr int kScrollArrowZone = 19;
// Viewers are created for levels 0 to 10; InsertItemViewers answers 0 for level 11 and adds
// nothing.
constexpr int kMaxGroupLevel = 10;

int MenuCheckWidth() { return SystemSettings().MenuCheckWidth; }
int MenuCheckHeight() { return SystemSettings().MenuCheckHeight; }

TTextMetric Metrics(TCanvas* c) {
  TTextMetric tm;
  c->GetTextMetrics(tm);
  return tm;
}

// Goes by the style flag and not by the viewer's class, so an item of another class that sets
// tbisSeparator is hidden, stretched and used as a line break like a separator.
bool IsSeparator(const TTBItemViewer* v) { return (v->Item->ItemStyle() & tbisSeparator) != 0; }

}  // namespace

// ---------------------------------------------------------------------------
// The shared menu font

namespace {
// A function-local static is initialised at the first call, whatever order other files' globals
// are built in. The pointer starts out empty; UpdateToolbarMenuFont fills it.
std::unique_ptr<TFont>& MenuFontRef() {
  static std::unique_ptr<TFont> f;
  return f;
}
}  // namespace

// The static pointer keeps ownership of the font, so callers must not delete the result.
TFont* ToolbarMenuFont() {
  if (!MenuFontRef()) UpdateToolbarMenuFont();
  return MenuFontRef().get();
}

// Changes the one shared font in place and does not replace it, so pointers handed out earlier by
// ToolbarMenuFont stay valid and see the new name, height and colour.
void UpdateToolbarMenuFont() {
  if (!MenuFontRef()) MenuFontRef() = std::make_unique<TFont>();
  // Settings that name no menu font leave the font as it was.
  if (SystemSettings().MenuFontName.empty()) return;
  MenuFontRef()->SetName(SystemSettings().MenuFontName);
  MenuFontRef()->SetHeight(SystemSettings().MenuFontHeight);
  MenuFontRef()->SetColor(clMenuText);
}

// ---------------------------------------------------------------------------
// Item hooks

TTBItemViewer* TTBCustomItem::NewViewer(TTBView* AView, int AGroupLevel) {
  // The caller takes ownership of the raw pointer: the view holds it in its list until it deletes
  // it, while MeasureViewers wraps a trial viewer in a unique_ptr.
  return new TTBItemViewer(AView, this, AGroupLevel);
}

TTBItemViewer* TTBSeparatorItem::NewViewer(TTBView* AView, int AGroupLevel) {
  return new TTBSeparatorItemViewer(AView, this, AGroupLevel);
}

// ---------------------------------------------------------------------------
// Viewers

TTBItemViewer::TTBItemViewer(TTBView* AView, TTBCustomItem* AItem, int AGroupLevel)
    : GroupLevel(AGroupLevel), Item(AItem), View(AView) {
  // Balanced by DecItemObjectCount in the destructor, so trial viewers made during measuring count
  // as well while they live.
  IncItemObjectCount();
}

TTBItemViewer::~TTBItemViewer() {
  // PostAccSelect queues a click that refers to this viewer. What is still queued has to go before
  // the viewer does, or the queue would keep a pointer to a deleted object.
  CancelDeferredClicks(this);
  // The accessibility object is held by a shared pointer and can outlive the viewer, so it is told
  // that its client is going.
  if (AccObject) AccObject->ClientIsDestroying();
  DecItemObjectCount();
}

void TTBItemViewer::PostAccSelect(bool Execute) { QueueDeferredClick(this, Execute); }

void TTBItemViewer::HandleAccSelect(bool Execute) {
  if (AccObject) std::static_pointer_cast<TTBItemViewerAccObject>(AccObject)->HandleAccSelect(Execute);
}

// Cuts the caption at the first tab: a caption of "Open", a tab and "Ctrl+O" gives "Open".
// Ampersands stay in, since the accelerator search and the drawing code read them from this text.
std::string TTBItemViewer::GetCaptionText() const {
  const std::string& c = Item->Caption();
  size_t tab = c.find('\t');
  return tab == std::string::npos ? c : c.substr(0, tab);
}

bool TTBItemViewer::IsToolbarStyle() { return View->IsToolbar() || Item->EffectiveOptions().Contains(tboToolbarStyle); }

// Size and style are separate options for a popup's item. Style decides how the item is measured
// and painted; size decides whether it sits beside its neighbours in TLinePlacer and whether its
// image may stand in for the caption.
bool TTBItemViewer::IsToolbarSize() { return View->IsToolbar() || Item->EffectiveOptions().Contains(tboToolbarSize); }

// An image can replace the caption on a toolbar: with ImageIndex 3 and nbdmDefault the caption is
// hidden, with ImageIndex -1 it shows. An empty caption still counts as shown under
// tboImageAboveCaption, so CalcSize reserves a text line and such buttons keep the height of those
// with text.
bool TTBItemViewer::CaptionShown() {
  if (!GetCaptionText().empty()) {
    return !(IsToolbarSize() && Item->ImageIndex() >= 0 &&
             (Item->DisplayMode() == nbdmDefault || Item->DisplayMode() == nbdmTextOnlyInMenus));
  }
  return Item->EffectiveOptions().Contains(tboImageAboveCaption);
}

// The second case holds even for ImageIndex -1: a toolbar-style item with nbdmTextOnlyInMenus
// reserves the image area although it may have no image. That is why PaintImageOrCheck tests the
// index again before it draws.
bool TTBItemViewer::ImageShown() {
  TTBItemDisplayMode m = Item->DisplayMode();
  return (Item->ImageIndex() >= 0 && (m == nbdmDefault || m == nbdmImageAndText)) ||
         (IsToolbarStyle() && m == nbdmTextOnlyInMenus);
}

// The nearest list wins: the item's own, then view by view outwards, the root item's submenu
// images before the parent item's. A submenu without images of its own thus inherits those of the
// menu or bar that opened it. Answers nil when none is found, which callers test for.
TCustomImageList* TTBItemViewer::GetImageList() {
  if (Item->Images()) return Item->Images();
  for (TTBView* v = View; v; v = v->ParentView()) {
    if (v->RootItem() && v->RootItem()->SubMenuImages()) return v->RootItem()->SubMenuImages();
    if (v->ParentItem() && v->ParentItem()->SubMenuImages()) return v->ParentItem()->SubMenuImages();
  }
  return nullptr;
}

bool TTBItemViewer::IsRotated() {
  return View->Orientation() == tbvoVertical && !Item->EffectiveOptions().Contains(tboNoRotation) &&
         !Item->EffectiveOptions().Contains(tboImageAboveCaption);
}

bool TTBItemViewer::UsesSameWidth() {
  auto o = Item->EffectiveOptions();
  return o.Contains(tboImageAboveCaption) && o.Contains(tboSameWidth) && IsToolbarSize();
}

// X is relative to the viewer's left edge. On a toolbar combo 40 pixels wide, X from 0 to 28 is
// the button and 29 to 39 the arrow part. A plain submenu item has no button part, so a press
// anywhere on it opens the popup; other items are button throughout.
bool TTBItemViewer::IsPtInButtonPart(int X, int) {
  if (Item->ItemStyle() & tbisCombo) return X < BoundsRect.Width() - (IsToolbarStyle() ? 11 : MenuCheckWidth());
  return !(Item->ItemStyle() & tbisSubmenu);
}

int TTBItemViewer::GetAccRole() {
  // Accessibility role numbers of the platform's table: 10 client, 21 separator,
  // 12 menu item, 57 button menu, 43 push button.
  if (dynamic_cast<TTBControlItem*>(Item)) return 10;
  if (IsSeparator(this)) return 21;
  // Tested before the submenu style, so a submenu item in a popup or on a menu bar answers 12 and
  // not 57.
  if (View->IsPopup() || (View->Style() & vsMenuBar)) return 12;
  return (Item->ItemStyle() & tbisSubmenu) ? 57 : 43;
}

// Example for a toolbar button: 30-pixel text, a 13-pixel font, a 16 by 16 image beside the
// caption. The width is 6 + 30 + 6 + 16 + 1 = 59, the height max(6 + 13, 16 + 6) = 22. The numbers
// must match the insets PaintButtonFrame and PaintCaption take off again.
void TTBItemViewer::CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) {
  bool toolbarStyle = IsToolbarStyle();
  // A toolbar button has a 3-pixel border on every side; a menu item none.
  AWidth = AHeight = toolbarStyle ? 6 : 0;
  TTextMetric tm = Metrics(Canvas);
  if (!toolbarStyle || CaptionShown()) {
    int textWidth = TextWidthOf(Canvas, GetCaptionText(), true);
    if (IsRotated()) {
      AWidth += tm.tmHeight;
      AHeight += textWidth + (toolbarStyle ? 6 : 0);
    } else {
      AHeight += tm.tmHeight;
      AWidth += textWidth + (toolbarStyle ? 6 : 0);
    }
  }
  TCustomImageList* images = GetImageList();
  if (toolbarStyle && ImageShown() && images) {
    // For a turned caption or an image above it the picture adds to the height and merely widens
    // the button where it is wider than the text; in the other branch the two axes swap roles.
    if (IsRotated() || Item->EffectiveOptions().Contains(tboImageAboveCaption)) {
      AHeight += images->Height();
      AWidth = std::max(AWidth, images->Width() + 7);
    } else {
      AWidth += images->Width() + 1;
      AHeight = std::max(AHeight, images->Height() + 6);
    }
  }
  if (toolbarStyle && (Item->ItemStyle() & tbisSubmenu)) {
    // 11 is the split button's arrow part (as painted: 2-pixel gap and 9-pixel
    // arrow), 8 a plain drop-down arrow's strip.
    if (Item->ItemStyle() & tbisCombo) AWidth += 11;
    else if (Item->EffectiveOptions().Contains(tboDropdownArrow)) {
      if (View->Orientation() == tbvoVertical) AHeight += 8;
      else AWidth += 8;
    }
  }
  if (!toolbarStyle) {
    // A menu row is the text plus 2 pixels above and below; the image column is
    // as wide as the row is high, scaled with the image's aspect (3-pixel margin).
    AHeight += tm.tmExternalLeading + 4;
    // With 16 by 16 images and a 13-pixel font without external leading the row is max(17, 19) =
    // 19 high and the column MulDiv(19, 19, 19) = 19 wide. Without images the row stays 17 high
    // and the column is 17 wide. Paint repeats this formula.
    int column;
    if (images) {
      AHeight = std::max(AHeight, images->Height() + 3);
      column = MulDiv(images->Width() + 3, AHeight, images->Height() + 3);
    } else {
      column = AHeight;
    }
    AWidth += column + 6;
    std::string sc = Item->GetShortCutText();
    // The shortcut column, then a square at the right for the submenu arrow.
    if (!sc.empty()) AWidth += TextWidthOf(Canvas, sc, true) + AHeight - 6;
    AWidth += AHeight;
  }
}

namespace {
// Turns a picture a quarter to the right (clockwise).
void RotateRight(TBitmap& src, TBitmap& dst) {
  int w = src.Width(), h = src.Height();
  dst.SetPixelFormat(pf32bit);
  dst.SetSize(h, w);
  for (int y = 0; y < h; ++y) {
    uint8_t* s = src.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // Source pixel (x, y) lands in row x, column h - 1 - y. In a picture 10 wide and 4 high, the
      // top left pixel (0, 0) goes to column 3 of row 0 and (9, 3) to column 0 of row 9. Four
      // bytes are copied per pixel, so the source must be pf32bit too.
      uint8_t* d = dst.ScanLine(x) + 4 * (h - 1 - y);
      for (int k = 0; k < 4; ++k) d[k] = s[4 * x + k];
    }
  }
}
}  // namespace

void TTBItemViewer::DrawItemCaption(TCanvas* Canvas, TRect ARect, unsigned ADrawTextFlags, bool ACanvasHasShadow,
                                    const std::string& AText) {
  if (!IsRotated()) {
    DrawCaptionLine(Canvas, ARect, ADrawTextFlags, ACanvasHasShadow, AText);
    return;
  }
  // Vertical toolbars: the caption reads downward, centred in the rectangle.
  TTextMetric tm = Metrics(Canvas);
  // The extra pixel here and in th leaves room for the shadow, which DrawCaptionLine draws one
  // pixel to the right and down.
  int tw = TextWidthOf(Canvas, AText, true) + 1;
  int th = tm.tmHeight + 1;
  TBitmap flat(tw, th, pf32bit);
  TCanvas* fc = flat.Canvas();
  fc->Font()->Assign(Canvas->Font());
  // A colour no caption is drawn in, so that it can serve as the transparent key
  // when the text is rotated and copied back.
  const TColor key = 0x030201;
  fc->Brush()->SetColor(key);
  fc->FillRect(TRect(0, 0, tw, th));
  // The flat bitmap is cut to the text, so centring flags would have nothing to do there and are
  // replaced by left alignment. The centring happens below, when the turned picture is placed.
  DrawCaptionLine(fc, TRect(0, 0, tw, th), (ADrawTextFlags & ~(DT_CENTER | DT_VCENTER)) | DT_LEFT, ACanvasHasShadow,
                  AText);
  TBitmap turned;
  RotateRight(flat, turned);
  turned.SetTransparentMode(tmFixed);
  turned.SetTransparentColor(key);
  turned.SetTransparent(true);
  // After the turn the picture is th wide and tw high, hence the swapped sizes: a text 30 wide and
  // 13 high becomes a picture 14 wide and 31 high.
  int x = ARect.Left + (ARect.Width() - th) / 2;
  int y = ARect.Top + (ARect.Height() - tw) / 2;
  Canvas->Draw(x, y, &turned);
}

void TTBItemViewer::DrawCaptionLine(TCanvas* Canvas, TRect ARect, unsigned ADrawTextFlags, bool ACanvasHasShadow,
                                    const std::string& AText) {
  Canvas->Brush()->SetStyle(bsClear);
  // The colour the caller set is put back at the end, because the shadow passes overwrite it and
  // the same canvas font is used for the item's later parts.
  TColor old = Canvas->Font()->Color();
  auto draw = [&](TRect r) {
    // Accelerators are underlined by hand unless hidden.
    bool hide = (ADrawTextFlags & DT_NOPREFIX) == 0 && (ADrawTextFlags & DT_HIDEPREFIX) != 0;
    // The hide flag is taken out of the call because the underline is decided by the code below,
    // not by the text drawing.
    Canvas->DrawText(AText, r, ADrawTextFlags & ~DT_HIDEPREFIX);
    if (!hide && !(ADrawTextFlags & DT_NOPREFIX)) {
      // The accelerator's place in the text as drawn, the whole character.
      const TCaptionAccelerator accel = CaptionAccelerator(AText);
      const std::string& shown = accel.Shown;
      if (accel.Char != 0) {
        int total = Canvas->TextWidth(shown);
        // DrawText does not report where the text went, so its start is worked out again from the
        // alignment flags. Text 40 wide centred in a rectangle from 0 to 100 starts at 30; an
        // accelerator 12 pixels into it and 6 wide is underlined from 42 to 48.
        int x0 = r.Left;
        if (ADrawTextFlags & DT_CENTER) x0 = r.Left + (r.Width() - total) / 2;
        else if (ADrawTextFlags & DT_RIGHT) x0 = r.Right - total;
        TTextMetric tm = Metrics(Canvas);
        int y0 = r.Top;
        if (ADrawTextFlags & DT_VCENTER) y0 = r.Top + (r.Height() - tm.tmHeight) / 2;
        int xs = x0 + Canvas->TextWidth(shown.substr(0, accel.At));
        int xe = xs + Canvas->TextWidth(shown.substr(accel.At, accel.Length));
        int y = y0 + tm.tmAscent + 1;
        Canvas->Pen()->SetColor(Canvas->Font()->Color());
        Canvas->MoveTo(xs, y);
        Canvas->LineTo(xe, y);
      }
    }
  };
  // The light copy is drawn first, one pixel right and down, and the dark copy over it; the other
  // order would cover the text with its own highlight.
  if (ACanvasHasShadow) {
    Canvas->Font()->SetColor(clBtnHighlight);
    TRect r = ARect;
    r.Left += 1;
    r.Right += 1;
    r.Top += 1;
    r.Bottom += 1;
    draw(r);
    Canvas->Font()->SetColor(clBtnShadow);
  }
  draw(ARect);
  Canvas->Font()->SetColor(old);
}

// Collects what the painting helpers share in one TPaintState and then works from back to front:
// frame, selection fill, caption, shortcut and arrow, image or check. For a button, r shrinks to
// what the frame leaves inside.
void TTBItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                          bool UseDisabledShadow) {
  const TTextMetric tm = Metrics(Canvas);
  TPaintState p;
  p.Canvas = Canvas;
  p.Selected = IsSelected;
  p.Pushed = IsPushed;
  p.Shadow = UseDisabledShadow;
  p.ToolbarStyle = IsToolbarStyle();
  // While customizing, a disabled item gets the edges and selection look of an enabled one.
  // DrawItem chooses the text colour by the same condition.
  p.EnabledLook = Item->Enabled() || View->Customizing();
  p.Combo = (Item->ItemStyle() & tbisCombo) != 0;
  p.Submenu = (Item->ItemStyle() & tbisSubmenu) != 0;
  p.Images = GetImageList();
  p.TextHeight = tm.tmHeight;
  p.ExternalLeading = tm.tmExternalLeading;
  TRect r = ClientAreaRect;
  // The formula is the one CalcSize used for the menu column, applied to the final row height. If
  // the two differed, the caption would start where the measured width does not allow for it.
  if (!p.ToolbarStyle)
    p.Column = p.Images ? MulDiv(p.Images->Width() + 3, r.Height(), p.Images->Height() + 3) : r.Height();
  else r = PaintButtonFrame(p, r);

  if (!p.ToolbarStyle && IsSelected) {
    TRect h = r;
    // With an image or a check the highlight starts after the column, because PaintImageOrCheck
    // frames the column itself; without them the highlight covers the row from its left edge.
    if (ImageShown() || Item->Checked()) h.Left = p.Column + 1;
    if (p.Combo && p.EnabledLook) h.Right -= MenuCheckWidth();
    // Fills with the brush DrawItem left on the canvas, the highlight colour for a selected menu
    // item. It has to come before the caption, since DrawCaptionLine sets the brush to clear.
    Canvas->FillRect(h);
  }
  const bool imageShown = ImageShown() && p.Images;
  if (CaptionShown()) PaintCaption(p, r, imageShown);
  if (!p.ToolbarStyle) {
    PaintShortCut(p, r);
    if (p.Submenu) PaintSubmenuGlyph(p, r);
  }
  if (imageShown || (!p.ToolbarStyle && Item->Checked())) PaintImageOrCheck(p, r, imageShown);
}

// A button's edge (raised when selected, sunk when pushed or checked), its
// drop-down arrow and a checked button's fill; the rect left inside for the
// caption and the image.
TRect TTBItemViewer::PaintButtonFrame(const TPaintState& p, TRect r) {
  TCanvas* Canvas = p.Canvas;
  const bool vertical = View->Orientation() == tbvoVertical;
  const bool designing = Item->ComponentState().Contains(csDesigning);
  const bool hasArrow = p.Submenu && (p.Combo || Item->EffectiveOptions().Contains(tboDropdownArrow));
  TRect arrow;
  if (hasArrow) {
    // On a combo 40 pixels wide r.Right goes from 40 to 38, the arrow takes 29 to 38 and the
    // button keeps 0 to 29. That is the border IsPtInButtonPart uses, so the painted halves match
    // the clickable ones.
    if (p.Combo) {
      r.Right -= 2;
      arrow = r;
      arrow.Left = r.Right - 9;
      r.Right -= 9;
    } else if (vertical) {
      arrow = TRect(0, r.Bottom - 11, r.Right, r.Bottom - 3);
    } else {
      arrow = TRect(r.Right - 11, 0, r.Right - 3, r.Bottom);
    }
  }
  if ((p.Selected && p.EnabledLook) || Item->Checked() || designing) {
    TRect e = r;
    if (p.Combo) {
      // A push while the mouse is captured is a press on the button part; a push without capture
      // comes from the open popup. The capture test therefore sinks the button half in the first
      // case and the arrow half in the second.
      bool sunk = (p.Pushed && View->Capture()) || Item->Checked();
      DrawEdge(Canvas, e, sunk ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      if ((p.Selected && p.EnabledLook) || designing) {
        TRect d = arrow;
        DrawEdge(Canvas, d, (p.Pushed && !View->Capture()) ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      }
    } else {
      DrawEdge(Canvas, e, (p.Pushed || Item->Checked()) ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
  }
  if (hasArrow) PaintDropdownArrow(p, arrow, vertical);
  r.Left += 1;
  r.Top += 1;
  r.Right -= 1;
  r.Bottom -= 1;
  // The checked pattern is filled after the first inset, so it stays inside the edge, and before
  // the second, so it reaches into the margin around the face. A selected checked button leaves
  // the background as it is.
  if (Item->Checked() && !(p.Selected && p.EnabledLook)) {
    auto brush = NewCheckedBrush();
    Canvas->Brush()->Assign(brush.get());
    Canvas->FillRect(r);
    Canvas->Brush()->SetStyle(bsSolid);
  }
  r.Left += 1;
  r.Top += 1;
  r.Right -= 1;
  r.Bottom -= 1;
  // Moves the face one pixel right and down so that the caption and image seem pressed in with the
  // edge. For a combo this needs the capture, so opening its popup does not shift the button half.
  if (Item->Checked() || (p.Selected && p.Pushed && (!p.Combo || View->Capture()))) {
    r.Left += 1;
    r.Right += 1;
    r.Top += 1;
    r.Bottom += 1;
  }
  // Takes off the 8 pixels CalcSize added for a plain drop-down arrow. A combo's arrow part was
  // already cut from r above.
  if (hasArrow && !p.Combo) {
    if (vertical) r.Bottom -= 8;
    else r.Right -= 8;
  }
  return r;
}

// The small triangle of a drop-down button in d (pushed: a pixel down and
// right), pointing left on a vertical bar.
void TTBItemViewer::PaintDropdownArrow(const TPaintState& p, TRect d, bool vertical) {
  TCanvas* Canvas = p.Canvas;
  if (p.Pushed && !p.Combo) {
    d.Left += 1;
    d.Right += 1;
    d.Top += 1;
    d.Bottom += 1;
  }
  // For a combo arrow from 29 to 38 in a button 22 high the centre is (33, 11), and the triangle's
  // corners are (31, 10), (35, 10) and (33, 12).
  int cx = (d.Left + d.Right) / 2, cy = (d.Top + d.Bottom) / 2;
  std::vector<TPoint> tri =
      (vertical && !p.Combo) ? std::vector<TPoint>{TPoint(cx - 1, cy + 2), TPoint(cx - 1, cy - 2), TPoint(cx - 3, cy)}
                             : std::vector<TPoint>{TPoint(cx - 2, cy - 1), TPoint(cx + 2, cy - 1), TPoint(cx, cy + 1)};
  // One offset serves both axes: 1 draws the shadow copy right and down, 0 the triangle itself.
  auto drawTri = [&](TColor c, int dx) {
    std::vector<TPoint> q = tri;
    for (auto& point : q) {
      point.X += dx;
      point.Y += dx;
    }
    Canvas->Pen()->SetColor(c);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(c);
    Canvas->Polygon(q);
  };
  if (p.Shadow) {
    drawTri(clBtnHighlight, 1);
    drawTri(clBtnShadow, 0);
  } else {
    drawTri(Canvas->Font()->Color(), 0);
  }
}

// The caption: a menu item's after its image column, a button's centred
// beside or below its image; bold for the default item.
void TTBItemViewer::PaintCaption(const TPaintState& p, const TRect& r, bool imageShown) {
  TCanvas* Canvas = p.Canvas;
  unsigned format = DT_SINGLELINE | DT_VCENTER;
  // The underline is hidden when the system's keyboard cues are off, the view opts into hidden
  // accelerators, and SetAccelsVisibility has not switched them on. If one of these fails it is
  // drawn.
  if (!KeyboardCuesOn() && (View->Style() & vsUseHiddenAccels) && !(View->State() & vsShowAccels))
    format |= DT_HIDEPREFIX;
  TRect t = r;
  if (!p.ToolbarStyle) {
    t.Left = p.Column + 3;
    t.Top += p.ExternalLeading;
    // A row exactly 4 pixels higher than its text is shortened by one, which lifts the text a
    // pixel: with 13-pixel text in a 17-pixel row the offset is (16 - 13) / 2 = 1 and not 2.
    // PaintShortCut does the same, so caption and shortcut stay on one line.
    if (t.Height() - p.TextHeight - p.ExternalLeading == 4) t.Bottom -= 1;
  } else {
    format |= DT_CENTER;
    if (imageShown) {
      // The caption's rectangle starts past the image, below it or to its right, and the text is
      // centred in what remains.
      if (IsRotated() || Item->EffectiveOptions().Contains(tboImageAboveCaption)) t.Top += p.Images->Height() + 1;
      else t.Left += p.Images->Width() + 1;
    }
  }
  TFontStyles oldStyle = Canvas->Font()->Style();
  // MeasureViewers measures default items in bold too. If the two places disagreed, the caption
  // would no longer fit the width it was given.
  if (Item->EffectiveOptions().Contains(tboDefault)) Canvas->Font()->SetStyle(TFontStyles(oldStyle).Include(fsBold));
  DrawItemCaption(Canvas, t, format, p.Shadow, GetCaptionText());
  Canvas->Font()->SetStyle(oldStyle);
}

// A menu item's shortcut text, right-aligned before the submenu column.
void TTBItemViewer::PaintShortCut(const TPaintState& p, const TRect& r) {
  std::string sc = Item->GetShortCutText();
  if (sc.empty()) return;
  TRect t = r;
  int w = p.Canvas->TextWidth(sc);
  // The square at the right, as wide as the row is high, stays free for the submenu arrow. In a
  // row from 0 to 200 that is 19 high, a 40-pixel shortcut runs from 141 to 181. Shortcuts are
  // thus right-aligned whether or not an arrow is there.
  t.Left = r.Right - r.Height() - w;
  t.Right = r.Right - r.Height();
  t.Top += p.ExternalLeading;
  if (t.Height() - p.TextHeight - p.ExternalLeading == 4) t.Bottom -= 1;
  // DT_NOPREFIX draws an ampersand in the shortcut text as a character and also turns off the
  // underline step in DrawCaptionLine.
  DrawItemCaption(p.Canvas, t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, p.Shadow, sc);
}

// A submenu item's arrow at the right (a combo item's column with its edge).
void TTBItemViewer::PaintSubmenuGlyph(const TPaintState& p, const TRect& r) {
  TCanvas* Canvas = p.Canvas;
  TRect col(r.Right - MenuCheckWidth(), r.Top, r.Right, r.Bottom);
  if (p.Combo) {
    TRect e = col;
    // A selected combo gets a whole sunken box behind its arrow, otherwise just a dividing line at
    // the left. The arrow is shifted by a pixel below to match the sunken box.
    if (p.Selected && p.EnabledLook) DrawEdge(Canvas, e, BDR_SUNKENOUTER, BF_RECT | BF_MIDDLE);
    else DrawEdge(Canvas, e, p.Selected ? BDR_SUNKENOUTER : EDGE_ETCHED, BF_LEFT);
  }
  TRect g(r.Right - MenuCheckWidth(), r.Top + (r.Height() - MenuCheckHeight()) / 2, r.Right,
          r.Top + (r.Height() - MenuCheckHeight()) / 2 + MenuCheckHeight());
  if (p.Shadow) {
    TRect g1 = g;
    g1.Left += 1;
    g1.Right += 1;
    g1.Top += 1;
    g1.Bottom += 1;
    DrawFrameGlyph(Canvas, g1, fgMenuArrow, clBtnHighlight);
    DrawFrameGlyph(Canvas, g, fgMenuArrow, clBtnShadow);
  } else if (p.Combo && p.Selected && p.EnabledLook) {
    g.Left += 1;
    g.Right += 1;
    g.Top += 1;
    g.Bottom += 1;
    DrawFrameGlyph(Canvas, g, fgMenuArrow, clBtnText);
  } else {
    DrawFrameGlyph(Canvas, g, fgMenuArrow, Canvas->Font()->Color());
  }
}

// The item's image in its area (a menu item's column, framed when selected
// or checked), else a checked menu item's check or radio mark.
void TTBItemViewer::PaintImageOrCheck(const TPaintState& p, const TRect& r, bool imageShown) {
  TCanvas* Canvas = p.Canvas;
  TRect area;
  if (!p.ToolbarStyle) {
    area = TRect(r.Left, r.Top, r.Left + p.Column, r.Bottom);
    if ((p.Selected && p.EnabledLook) || Item->Checked()) {
      TRect e = area;
      DrawEdge(Canvas, e, Item->Checked() ? BDR_SUNKENOUTER : BDR_RAISEDINNER,
               BF_RECT | (Item->Checked() ? BF_MIDDLE : 0u));
      if (Item->Checked() && !p.Selected) {
        auto brush = NewCheckedBrush();
        Canvas->Brush()->Assign(brush.get());
        Canvas->FillRect(e);
        Canvas->Brush()->SetStyle(bsSolid);
      }
    }
    // A checked item's image or mark is shifted by a pixel, to match the sunken frame drawn around
    // it.
    if (Item->Checked()) {
      area.Left += 1;
      area.Right += 1;
      area.Top += 1;
      area.Bottom += 1;
    }
  } else if (p.Images) {
    if (IsRotated() || Item->EffectiveOptions().Contains(tboImageAboveCaption))
      area = TRect(r.Left, r.Top, r.Right, r.Top + p.Images->Height() + 2);
    else area = TRect(r.Left, r.Top, r.Left + p.Images->Width() + 2, r.Bottom);
  }
  if (imageShown && Item->ImageIndex() >= 0) {
    int x = area.Left + (area.Width() - p.Images->Width()) / 2;
    int y = area.Top + (area.Height() - p.Images->Height()) / 2;
    p.Images->Draw(Canvas, x, y, Item->ImageIndex(), Item->Enabled());
  } else if (!p.ToolbarStyle && Item->Checked()) {
    PaintCheckMark(Canvas, area);
  }
}

// A checked menu item's mark centred in area: a dot for a radio item, else a tick.
void TTBItemViewer::PaintCheckMark(TCanvas* Canvas, const TRect& area) {
  // The centre both marks are built around; the dot is drawn with two rounded rectangles, the
  // outer one unfilled in the highlight colour.
  int cx = (area.Left + area.Right) / 2, cy = (area.Top + area.Bottom) / 2;
  if (Item->RadioItem()) {
    Canvas->Pen()->SetColor(clBtnText);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(clBtnText);
    Canvas->RoundRect(cx - 3, cy - 3, cx + 2, cy + 2, 2, 2);
    Canvas->Pen()->SetColor(clBtnHighlight);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->RoundRect(cx - 4, cy - 4, cx + 3, cy + 3, 6, 6);
    return;
  }
  // The origin is the tick's lower corner. From there the short stroke goes 2 pixels up and left
  // and the long one 4 pixels up and right, so the dark part spans cx - 4 to cx + 2. The second,
  // light polyline runs along its lower side.
  int ox = cx - 2, oy = cy + 1;
  auto poly = [&](TColor c, std::initializer_list<TPoint> pts) {
    std::vector<TPoint> q;
    for (TPoint point : pts) q.emplace_back(ox + point.X, oy + point.Y);
    Canvas->Pen()->SetColor(c);
    Canvas->Polyline(q);
  };
  poly(clBtnText,
       {TPoint(-2, -2), TPoint(0, 0), TPoint(4, -4), TPoint(4, -3), TPoint(0, 1), TPoint(-2, -1), TPoint(-2, -2)});
  poly(clBtnHighlight, {TPoint(-3, -2), TPoint(-3, -1), TPoint(0, 2), TPoint(5, -3), TPoint(5, -5)});
}

// Takes the part of the hint before the bar: "Save|Saves the file" gives "Save". Without one the
// caption serves, cleaned of ampersands and a trailing colon or ellipsis, unless tboNoAutoHint is
// set or the item is a plain submenu whose caption is already readable.
std::string TTBItemViewer::GetHintText() {
  std::string hint = Item->Hint();
  size_t bar = hint.find('|');
  std::string text = bar == std::string::npos ? hint : hint.substr(0, bar);
  bool plainSubmenu = (Item->ItemStyle() & tbisSubmenu) && !(Item->ItemStyle() & tbisCombo) && CaptionShown();
  if (text.empty() && !Item->EffectiveOptions().Contains(tboNoAutoHint) && !plainSubmenu)
    text = RemoveAmpersands(TrimTrailingColonOrEllipsis(GetCaptionText()));
  // The action is asked after the text has been chosen, and its refusal clears the text. This
  // comes before the shortcut is added, so a refused hint is not left as a shortcut in brackets.
  if (auto* a = dynamic_cast<TCustomAction*>(Item->Action()))
    if (!a->DoHint(text)) text.clear();
  if (!text.empty() && Application && Application->HintShortCuts() && Item->ShortCut() != 0)
    text += " (" + ShortCutToText(Item->ShortCut()) + ")";
  return text;
}

// Does not run the click here: EndModalWithClick notes the item in the root view's done action. An
// override that answers false keeps Execute from raising the item's priority.
bool TTBItemViewer::DoExecute() {
  View->EndModalWithClick(this);
  return true;
}

void TTBItemViewer::Execute(bool AGivePriority) {
  if (DoExecute() && AGivePriority) View->GivePriority(this);
}

void TTBItemViewer::Entering() {
  if (Item->OnSelect) Item->OnSelect(Item, this, true);
}

void TTBItemViewer::Leaving() {
  if (Item->OnSelect) Item->OnSelect(Item, this, false);
}

void TTBItemViewer::LosingCapture() { View->Invalidate(this); }

// X and Y are relative to the viewer. MouseDownOnMenu is set when the press hits a root toolbar's
// menu that was already open; passed back to MouseUp, it makes the release close that menu, so a
// second click on a menu title shuts it.
void TTBItemViewer::MouseDown(TShiftState Shift, int X, int Y, bool& MouseDownOnMenu) {
  if (!Item->Enabled()) {
    // A press on a disabled item of the root toolbar ends the modal run, while one in a popup is
    // ignored and the menu stays open.
    if (View->GetRootView() == View && !View->IsPopup()) View->EndModal();
    return;
  }
  if (!IsPtInButtonPart(X, Y)) {
    // Read before OpenChildPopup, which may open this very viewer and would make the answer true
    // for a first press as well.
    bool wasOpen = View->OpenViewer() == this;
    if (View->OpenChildPopup(false)) {
      if (wasOpen && View->GetRootView() == View && View->IsToolbar()) MouseDownOnMenu = true;
      // A double click on a submenu item runs the first enabled, visible default item of the popup
      // just opened. Items scrolled out of the popup (Clipped) count too.
      if (Shift.Contains(ssDouble) && !(Item->ItemStyle() & tbisCombo) && View->OpenViewerView()) {
        TTBView* pv = View->OpenViewerView();
        for (int i = 0; i < pv->ViewerCount(); ++i) {
          TTBItemViewer* v = pv->Viewers(i);
          TTBCustomItem* it = v->Item;
          if ((v->Show || v->Clipped) && it->EffectiveOptions().Contains(tboDefault) &&
              (it->ItemStyle() & tbisSelectable) && it->Enabled() && it->Visible()) {
            v->Execute(true);
            break;
          }
        }
      }
    }
  } else if (IsToolbarStyle()) {
    // A button press closes open popups first and then takes the capture, which MouseUp needs
    // before it runs the item. A menu-style item does nothing on the press; its release does the
    // work.
    View->CloseChildPopups();
    View->BeginCapture();
    View->Invalidate(this);
  }
}

void TTBItemViewer::MouseUp(int X, int Y, bool MouseWasDownOnMenu) {
  // Read first, because CancelCapture on the next line clears it.
  bool wasCaptured = View->Capture();
  View->CancelCapture();
  bool rootToolbar = View->GetRootView() == View && View->IsToolbar();
  if (View->MouseOverSelected() && View->Selected() == this && Item->Enabled() &&
      !(Item->ItemStyle() & tbisClicksTransparent)) {
    if ((Item->ItemStyle() & tbisSubmenu) && !IsPtInButtonPart(X, Y)) {
      // The release after a first press leaves the menu open, so that the user can go on to choose
      // from it; after a press on a menu that was open already the modal run ends.
      if (MouseWasDownOnMenu && rootToolbar) View->EndModal();
    } else if (wasCaptured || !IsToolbarStyle()) {
      Execute(true);
    }
    return;
  }
  if (rootToolbar) View->EndModal();
}

// In a menu the width is left as the caller set it; MeasureViewers passes 0, and AlignAcross later
// stretches the separator to the width of the line.
void TTBSeparatorItemViewer::CalcSize(TCanvas*, int& AWidth, int& AHeight) {
  if (IsToolbarStyle()) {
    AWidth = 6;
    AHeight = 6;
  } else {
    // A menu separator is a 10-pixel row with the etched line in its middle.
    AHeight = 10;
  }
}

void TTBSeparatorItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool, bool, bool) {
  auto* sep = static_cast<TTBSeparatorItem*>(Item);
  if (sep->Blank()) return;
  bool lineSep = (State & tbisLineSep) != 0;
  // A separator runs across the direction of its bar: a vertical stroke on a horizontal toolbar, a
  // horizontal one on a vertical toolbar. One that ends a line (tbisLineSep) lies between two
  // lines, so the comparison turns the answer round.
  bool horizontal = (!IsToolbarStyle() || View->Orientation() == tbvoVertical) != lineSep;
  TRect r = ClientAreaRect;
  if (horizontal) {
    // Centres the two-pixel etched line: in a 10-pixel menu row it covers pixels 4 and 5.
    int y = r.Height() / 2 - 1;
    int inset = !IsToolbarStyle() ? 12 : lineSep ? (View->Orientation() == tbvoFloating ? 1 : 4) : 0;
    TRect e(r.Left + inset, y, r.Right - inset, y + 2);
    DrawEdge(Canvas, e, EDGE_ETCHED, BF_TOP);
  } else {
    int x = r.Width() / 2 - 1;
    int inset = lineSep ? 4 : 0;
    TRect e(x, r.Top + inset, x + 2, r.Bottom - inset);
    DrawEdge(Canvas, e, EDGE_ETCHED, BF_LEFT);
  }
}

// ---------------------------------------------------------------------------
// Views

ZV_CLASS_IMPL_NOPROPS(TTBView, TComponent)

TTBView::TTBView(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AParentItem, TWinControl* AWindow,
                 bool AIsToolbar, bool ACustomizing, bool AUsePriorityList)
    : TComponent(AOwner),
      FCustomizing(ACustomizing),
      FIsPopup(!AIsToolbar),
      FIsToolbar(AIsToolbar),
      FParentView(AParentView),
      FParentItem(AParentItem),
      FUsePriorityList(AUsePriorityList),
      FWindow(AWindow) {
  InitAccessibility();
  if (FParentItem) {
    // Two subscriptions (tags 1 and 0): the parent item itself, and the item
    // its subitems really come from when it links to another.
    FParentItem->RegisterNotification(
        this,
        [this](TTBCustomItem* s, bool r, TTBItemChangedAction a, int i, TTBCustomItem* it) {
          ParentItemNotification(s, r, a, i, it);
        },
        1);
    // Asks to be told when the item is destroyed; Notification then drops the pointer.
    FParentItem->FreeNotification(this);
  }
  // Builds the first set of viewers. While this base constructor runs, virtual calls such as
  // QueryChevronItem resolve to TTBView's own version, so an override in a derived view is not
  // reached from here.
  UpdateCurParentItem();
}

TTBView::~TTBView() {
  if (AccObject) AccObject->ClientIsDestroying();
  // Child popups refer to this view as their parent and to its viewers, so they are closed before
  // anything below is taken apart.
  CloseChildPopups();
  // The parent bar's button for this popup is redrawn at once, without the
  // closing animation.
  if (FParentView && FParentView->IsToolbar()) {
    FParentView->FState |= vsNoAnimation;
    if (FParentView->FOpenViewer) FParentView->Invalidate(FParentView->FOpenViewer);
  }
  // Both registrations are withdrawn, tag 1 here and tag 0 below, because their callbacks hold
  // this view's address.
  if (FParentItem) {
    FParentItem->UnregisterNotification(this, 1);
    FParentItem->RemoveFreeNotification(this);
  }
  if (FCurParentItem) {
    FCurParentItem->UnregisterNotification(this, 0);
    FCurParentItem->RemoveFreeNotification(this);
  }
  // The priority list holds plain pointers to the viewers without owning them, so it goes before
  // FreeViewers deletes them.
  FPriorityList.reset();
  FreeViewers();
  // The focus goes back to the menu this one came from.
  if (FParentView) NotifyFocusEvent(FParentView);
}

// Throws for an index out of range. The code in this file that already knows the index is in range
// reads FViewers through At.
TTBItemViewer* TTBView::Viewers(int Index) const {
  if (Index < 0 || Index >= ViewerCount()) throw ETBItemError("Toolbar item index out of range");
  return At(FViewers, Index);
}

int TTBView::IndexOf(const TTBItemViewer* AViewer) const {
  if (!AViewer) return -1;
  auto it = std::find(FViewers.begin(), FViewers.end(), AViewer);
  return it == FViewers.end() ? -1 : static_cast<int>(it - FViewers.begin());
}

TTBItemViewer* TTBView::Find(TTBCustomItem* Item) const {
  for (TTBItemViewer* v : FViewers)
    if (v->Item == Item) return v;
  return nullptr;
}

TTBView* TTBView::GetRootView() {
  TTBView* v = this;
  while (v->FParentView) v = v->FParentView;
  return v;
}

TTBView* TTBView::GetToolbarView() {
  for (TTBView* v = this; v; v = v->FParentView)
    if (v->FIsToolbar) return v;
  return nullptr;
}

bool IsAncestorView(TTBView* A, TTBView* B) {
  for (; B; B = B->ParentView())
    if (A == B) return true;
  return false;
}

void TTBView::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The item is already taken apart: it is forgotten, never called.
  bool container = AComponent == FCurParentItem;
  // Cleared before UpdateCurParentItem runs, since that would otherwise unregister from the item
  // that is being destroyed.
  if (container) FCurParentItem = nullptr;
  if (AComponent == FParentItem) {
    FParentItem = nullptr;
    UpdateCurParentItem();
    if (FParentView) FParentView->CloseChildPopups();
  } else if (container) {
    // The item the subitems came from is gone while the parent item lives on, so the viewers are
    // rebuilt without a container and those of the lost subitems disappear.
    RecreateAllViewers();
  }
  if (AComponent == FChevronParentView) FChevronParentView = nullptr;
}

// Follows the link of the parent item to the item that really supplies the subitems and moves the
// tag 0 subscription there. Does nothing when that item is the same as before, so the viewers
// survive an unrelated change.
void TTBView::UpdateCurParentItem() {
  TTBCustomItem* item = ResolveLinkedItem(FParentItem);
  if (item == FCurParentItem) return;
  CloseChildPopups();
  if (FCurParentItem) {
    FCurParentItem->UnregisterNotification(this, 0);
    // When the old container is the parent item itself, the free notification asked for in the
    // constructor is still needed and has to stay.
    if (FCurParentItem != FParentItem) FCurParentItem->RemoveFreeNotification(this);
  }
  FCurParentItem = item;
  if (item) {
    item->RegisterNotification(
        this,
        [this](TTBCustomItem* s, bool r, TTBItemChangedAction a, int i, TTBCustomItem* it) {
          ItemNotification(s, r, a, i, it);
        },
        0);
    item->FreeNotification(this);
  }
  RecreateAllViewers();
  if (item && !item->ComponentState().Contains(csDesigning)) UpdateActions();
}

void TTBView::UpdateActions() {
  for (TTBItemViewer* v : std::vector<TTBItemViewer*>(FViewers)) v->Item->UpdateAction();
}

void TTBView::FreeViewers() {
  std::vector<TTBItemViewer*> old;
  // The list is emptied before the viewers are deleted, so code reached from their destructors
  // finds no half-deleted entries in FViewers.
  old.swap(FViewers);
  for (TTBItemViewer* v : old) delete v;
}

// Popups, selection and priority list all point at viewers, so they are dropped before the viewers
// are freed and rebuilt. The rebuild also resets the priorities to the order of the items.
void TTBView::RecreateAllViewers() {
  CloseChildPopups();
  SetSelected(nullptr);
  InvalidatePositions();
  FPriorityList.reset();
  FreeViewers();
  FInternalViewersAtFront = FInternalViewersAtEnd = 0;
  if (FCurParentItem)
    for (int i = 0; i < FCurParentItem->Count(); ++i)
      InsertItemViewers(ViewerCount(), FCurParentItem->Items(i), 0, true, false);
  if (TTBCustomItem* chevron = QueryChevronItem()) {
    // The chevron's viewer goes last and is counted in FInternalViewersAtEnd. Insertions stop
    // short of that count, so it stays last.
    FViewers.push_back(chevron->NewViewer(this, 0));
    ++FInternalViewersAtEnd;
  }
}

// Inserts the item's viewer and, for an embedded group, the viewers of its members right behind
// it, one level deeper. Answers how many were inserted, which tells the caller where to go on: a
// group of three plain items answers 4.
int TTBView::InsertItemViewers(int NewIndex, TTBCustomItem* AItem, int AGroupLevel, bool AddToPriorityList,
                               bool TopOfPriorityList) {
  // Embedded groups can contain each other (even themselves through a
  // link): the depth bound stops the recursion.
  if (AGroupLevel > kMaxGroupLevel) return 0;
  TTBItemViewer* v = AItem->NewViewer(this, AGroupLevel);
  FViewers.insert(FViewers.begin() + NewIndex, v);
  if (AddToPriorityList && FUsePriorityList) {
    if (!FPriorityList) FPriorityList = std::make_unique<std::vector<TTBItemViewer*>>();
    // The front of the list is what stays visible longest, since HideBehindChevron takes its
    // victims from the back.
    if (TopOfPriorityList) ListInsertFirstOnce(FPriorityList, v);
    else ListAddOnce(FPriorityList, v);
  }
  int count = 1;
  // While customizing, a group is shown as one item and not opened up into its members.
  if (!FCustomizing && (AItem->ItemStyle() & tbisEmbeddedGroup)) {
    TTBCustomItem* linked = ResolveLinkedItem(AItem);
    for (int i = 0; i < linked->Count(); ++i)
      count +=
          InsertItemViewers(NewIndex + count, linked->Items(i), AGroupLevel + 1, AddToPriorityList, TopOfPriorityList);
  }
  return count;
}

// The new viewer takes over the old one's index, group level and place in the priority list, so
// layout slots that go by index still match. The old one is deselected and its popup closed before
// it is deleted.
void TTBView::RecreateItemViewer(int Index) {
  TTBItemViewer* old = Viewers(Index);
  DeletingViewer(old);
  TTBItemViewer* n = old->Item->NewViewer(this, old->GroupLevel);
  At(FViewers, Index) = n;
  if (FPriorityList) std::replace(FPriorityList->begin(), FPriorityList->end(), old, n);
  delete old;
}

// The selection is cleared directly and not through Select, so the viewer about to be deleted gets
// no Leaving call.
void TTBView::DeletingViewer(TTBItemViewer* Viewer) {
  if (FSelected == Viewer) FSelected = nullptr;
  if (FOpenViewer == Viewer) CloseChildPopups();
}

void TTBView::ItemNotification(TTBCustomItem* Sender, bool, TTBItemChangedAction Action, int, TTBCustomItem* Item) {
  switch (Action) {
    case tbicInserted: {
      InvalidatePositions();
      // An item added while the program runs may be wanted visible first when
      // the bar is too short; items loaded from a form keep their design order.
      bool atFront = !Item->ComponentState().Contains(csLoading) && FNewViewersGetHighestPriority;
      // Where Item goes inside the range [start, end) at the given level.
      auto insertIn = [&](int start, int end, int level) {
        TTBCustomItem* parent = Item->Parent();
        int idx = parent ? parent->IndexOf(Item) : -1;
        TTBCustomItem* next = (parent && idx + 1 < parent->Count()) ? parent->Items(idx + 1) : nullptr;
        // The new viewer goes before that of the item's next sibling. With no next sibling, or
        // none found at this level in the range, it goes to the end of the range.
        int pos = end;
        if (next)
          for (int i = start; i < end; ++i)
            if (At(FViewers, i)->GroupLevel == level && At(FViewers, i)->Item == next) {
              pos = i;
              break;
            }
        InsertItemViewers(pos, Item, level, true, atFront);
      };
      if (Sender == FCurParentItem) {
        // The item was added to the container itself, so the whole list is the range, less the
        // chevron at the end.
        insertIn(0, std::max(0, ViewerCount() - FInternalViewersAtEnd), 0);
      } else {
        // Otherwise the sender may be an embedded group. It can have several viewers, through
        // links, so each one is looked at.
        for (int i = 0; i < ViewerCount(); ++i) {
          TTBItemViewer* g = At(FViewers, i);
          if (g->Item != Sender || !(Sender->ItemStyle() & tbisEmbeddedGroup)) continue;
          int level = g->GroupLevel + 1;
          int end = i + 1;
          bool already = false;
          // A group's members are the viewers after it with a deeper level. With levels 0, 1, 2,
          // 1, 0 and the group at index 0, the range ends at 4. The same walk notes whether the
          // item already has a viewer there, in which case nothing is inserted twice.
          while (end < ViewerCount() && At(FViewers, end)->GroupLevel >= level) {
            if (At(FViewers, end)->GroupLevel == level && At(FViewers, end)->Item == Item) already = true;
            ++end;
          }
          if (already) continue;
          insertIn(i + 1, end, level);
        }
      }
      break;
    }
    case tbicDeleting: {
      InvalidatePositions();
      for (int i = 0; i < ViewerCount();) {
        if (At(FViewers, i)->Item != Item) {
          ++i;
          continue;
        }
        int level = At(FViewers, i)->GroupLevel;
        int end = i + 1;
        while (end < ViewerCount() && At(FViewers, end)->GroupLevel > level) ++end;
        // Removes the item's viewer together with the deeper ones behind it, from the last to the
        // first, so that the indexes still to be handled do not move. Afterwards i is not
        // advanced, because the next viewer has slid into its place.
        for (int k = end - 1; k >= i; --k) {
          TTBItemViewer* v = At(FViewers, k);
          DeletingViewer(v);
          if (FPriorityList) ListRemoveAndFreeEmpty(FPriorityList, v);
          FViewers.erase(FViewers.begin() + k);
          delete v;
        }
      }
      break;
    }
    case tbicSubitemsChanged:
      // An embedded group now takes its subitems from elsewhere, and the flat list has to be built
      // anew. A changed link of the parent item goes through ParentItemNotification.
      if (Sender != FCurParentItem) RecreateAllViewers();
      break;
    case tbicSubitemsBeginUpdate: BeginUpdate(); break;
    case tbicSubitemsEndUpdate: EndUpdate(); break;
    case tbicInvalidate:
      for (TTBItemViewer* v : FViewers)
        if (v->Item == Item) Invalidate(v);
      break;
    case tbicInvalidateAndResize: InvalidatePositions(); break;
    case tbicRecreateItemViewers:
      InvalidatePositions();
      for (int i = 0; i < ViewerCount(); ++i)
        if (At(FViewers, i)->Item == Item) RecreateItemViewer(i);
      break;
    case tbicSubMenuImagesChanged: ImagesChanged(); break;
    case tbicNameChanged: return;
  }
  // Reached after each action but a name change. Between tbicSubitemsBeginUpdate and its end the
  // call does nothing, so a batch of changes costs a single layout.
  TryValidatePositions();
}

// Hears the parent item itself. The images case is skipped when the parent item is also the
// container, since ItemNotification has handled it then.
void TTBView::ParentItemNotification(TTBCustomItem*, bool, TTBItemChangedAction Action, int, TTBCustomItem*) {
  if (Action == tbicSubitemsChanged) UpdateCurParentItem();
  else if (Action == tbicSubMenuImagesChanged && FParentItem != FCurParentItem) ImagesChanged();
}

void TTBView::ImagesChanged() {
  InvalidatePositions();
  TryValidatePositions();
  // An open submenu may take its images from this view through GetImageList, so the change is
  // passed down the chain of popups.
  if (FOpenViewerView) FOpenViewerView->ImagesChanged();
}

void TTBView::InvalidatePositions() {
  // A stale view has already asked for its repaint, so repeated changes cost nothing more. If no
  // layout runs before then, painting does it, since DrawSubitems validates first.
  if (!FValidated) return;
  FValidated = false;
  if (FWindow && FWindow->HandleAllocated()) FWindow->Invalidate();
}

void TTBView::ValidatePositions() {
  if (!FValidated) UpdatePositions();
}

void TTBView::TryValidatePositions() {
  if (FUpdating != 0) return;
  if (FParentItem && FParentItem->ComponentState().Contains(csLoading)) return;
  // While a form is read the items arrive one by one: laying out after each
  // would be wasted; the layout runs once loading ends.
  if (FParentItem && FParentItem->Owner() && FParentItem->Owner()->ComponentState().Contains(csLoading)) return;
  ValidatePositions();
}

void TTBView::EndUpdate() {
  // Updates nest: after two BeginUpdate calls the second EndUpdate does the layout. A call without
  // a matching BeginUpdate is ignored, so the count does not go below zero.
  if (FUpdating > 0 && --FUpdating == 0) TryValidatePositions();
}

void TTBView::SetUsePriorityList(bool v) {
  if (v == FUsePriorityList) return;
  FUsePriorityList = v;
  RecreateAllViewers();
}

void TTBView::SetOrientation(TTBViewOrientation v) {
  if (v == FOrientation) return;
  FOrientation = v;
  InvalidatePositions();
}

void TTBView::GivePriority(TTBItemViewer* AViewer) {
  // This view is a chevron's popup. Its viewers stand in the same order as the toolbar's, so the
  // index, moved on by the toolbar's front viewers, finds the counterpart whose priority is really
  // raised.
  if (FChevronParentView) {
    int i = IndexOf(AViewer) + FChevronParentView->FInternalViewersAtFront;
    if (i >= 0 && i < FChevronParentView->ViewerCount())
      FChevronParentView->GivePriority(At(FChevronParentView->FViewers, i));
    return;
  }
  if (FPriorityList) {
    auto it = std::find(FPriorityList->begin(), FPriorityList->end(), AViewer);
    if (it != FPriorityList->end()) {
      FPriorityList->erase(it);
      FPriorityList->insert(FPriorityList->begin(), AViewer);
      // Only a viewer that is off the bar needs a new layout to come into view.
      if (!FValidated || AViewer->OffEdge) UpdatePositions();
    }
  }
  // Goes up the chain: using an item deep in a submenu also raises the toolbar button through
  // which the menu was opened.
  if (FParentView && FParentView->FOpenViewer) FParentView->GivePriority(FParentView->FOpenViewer);
}

TTBItemViewer* TTBView::HighestPriorityViewer() {
  ValidatePositions();
  // Without a priority list the order of the viewers decides, so the leftmost or topmost shown
  // item counts as the highest.
  const std::vector<TTBItemViewer*>& list = FPriorityList ? *FPriorityList : FViewers;
  for (TTBItemViewer* v : list)
    if (v->Show && !IsSeparator(v)) return v;
  return nullptr;
}

// Adds to List without clearing it. Controls that are not window controls are left out.
void TTBView::GetOffEdgeControlList(std::vector<TWinControl*>& List) const {
  for (TTBItemViewer* v : FViewers)
    if (v->OffEdge)
      if (auto* ci = dynamic_cast<TTBControlItem*>(v->Item))
        if (auto* w = dynamic_cast<TWinControl*>(ci->Control())) List.push_back(w);
}

// P is in the window's client coordinates, as the viewers' rectangles are. Items scrolled out or
// behind the chevron are not found, because their Show is false.
TTBItemViewer* TTBView::ViewerFromPoint(TPoint P) {
  ValidatePositions();
  for (TTBItemViewer* v : FViewers)
    if (v->Show && v->BoundsRect.Contains(P)) return v;
  return nullptr;
}

void TTBView::CancelCapture() {
  if (!FCapture) return;
  // Cleared before the calls below, so that one of them coming back here returns at once and
  // LosingCapture repaints the button with the capture already gone.
  FCapture = false;
  if (TTBModalHandler* loop = TTBModalHandler::Active()) loop->ForgetMousePosition();
  if (FSelected) FSelected->LosingCapture();
}

void TTBView::StartTimer(TTBViewTimerID Timer, int Interval) {
  // A running timer starts over with the new interval. Without a timer window the bit in
  // FActiveTimers stays clear, so TimerActive does not report a timer that was not set.
  StopTimer(Timer);
  if (!HasTimerWindow()) return;
  // Window timer ids from 9000 keep clear of the ids the owning form uses.
  SetWindowTimer(9000 + Timer, Interval);
  FActiveTimers |= 1u << Timer;
}

void TTBView::StopTimer(TTBViewTimerID Timer) {
  if (!(FActiveTimers & (1u << Timer))) return;
  KillWindowTimer(9000 + Timer);
  FActiveTimers &= ~(1u << Timer);
}

void TTBView::StopAllTimers() {
  // Walks the ids from tiOpen to tiScrollDown, so a new timer id has to lie between these two to
  // be stopped here.
  for (int t = tiOpen; t <= tiScrollDown; ++t) StopTimer(static_cast<TTBViewTimerID>(t));
}

void TTBView::SetOpenViewer(TTBItemViewer* V, TTBView* VV, TTBPopupWindow* W) {
  FOpenViewer = V;
  FOpenViewerView = VV;
  FOpenViewerWindow = W;
}

// Makes the open popup agree with the selection. If the selected viewer is open already nothing is
// rebuilt; otherwise the old popup is closed before the new one is made. The answer is whether a
// popup is open afterwards, so it is false for an item that is disabled or has no submenu.
bool TTBView::OpenChildPopup(bool SelectFirstItem) {
  StopTimer(tiClose);
  StopTimer(tiOpen);
  if (FSelected != FOpenViewer) {
    CloseChildPopups();
    if (FSelected && FSelected->Item->Enabled() && (FSelected->Item->ItemStyle() & tbisSubmenu)) {
      TTBPopupWindow* w =
          FSelected->Item->CreatePopup(this, FSelected, !FIsToolbar, SelectFirstItem, FCustomizing, TPoint(0, 0), 0);
      (void)w;  // the popup registers itself as this view's open popup
    }
  }
  return FOpenViewer != nullptr;
}

// A nil viewer is allowed and still repaints the window. The mark is set on one viewer, but the
// window is invalidated as a whole.
void TTBView::Invalidate(TTBItemViewer* AViewer) {
  if (AViewer) AViewer->State |= tbisNeedsFullRepaint;
  if (OnInvalidate) OnInvalidate(this);
  if (FWindow && FWindow->HandleAllocated()) FWindow->Invalidate();
}

void TTBView::InvalidateAll() {
  for (TTBItemViewer* v : FViewers) v->State |= tbisNeedsFullRepaint;
  if (FWindow && FWindow->HandleAllocated()) FWindow->Invalidate();
}

void TTBView::Select(TTBItemViewer* Value, bool ViaMouse) {
  if (Value != FSelected) {
    // An item is being selected in this popup while the parent's selection has moved to another
    // item, as happens when the mouse crosses it on the way here. The parent's selection is put
    // back on the open item and its timers stopped, so this popup is not closed.
    if (Value && FParentView && FParentView->FOpenViewer && FParentView->FSelected != FParentView->FOpenViewer) {
      FParentView->Select(FParentView->FOpenViewer, false);
      FParentView->StopTimer(tiClose);
      FParentView->StopTimer(tiOpen);
    }
    if (FState & vsModal) {
      // On a toolbar or by keyboard the old popup closes at once. With the mouse in a popup it
      // closes after the menu delay, which lets the pointer pass over other items on its way into
      // the submenu.
      if (FIsToolbar || !ViaMouse) {
        StopTimer(tiClose);
        if (Value != FOpenViewer) CloseChildPopups();
      } else if (FOpenViewer && !TimerActive(tiClose)) {
        StartTimer(tiClose, MenuShowDelay());
      }
    }
    // Has to come before FSelected changes, because CancelCapture calls LosingCapture on the
    // viewer that is selected at that moment.
    CancelCapture();
    TTBItemViewer* old = FSelected;
    // The old viewer is told while it is still the selected one, and the new one after FSelected
    // points to it.
    if (old) old->Leaving();
    FSelected = Value;
    FSelectedViaMouse = ViaMouse;
    FMouseOverSelected = MouseIsOver(Value);
    if (old && (old->Item->ItemStyle() & tbisRedrawOnSelChange)) Invalidate(old);
    if (Value) {
      if (Value->Item->ItemStyle() & tbisRedrawOnSelChange) Invalidate(Value);
      Value->Entering();
    }
    // A cleared selection tells it too: the focus goes back where the menu
    // came from.
    NotifyFocusEvent(this);
    if (FState & vsModal) {
      if (FIsPopup) {
        StopTimer(tiOpen);
        // In a popup a submenu opens under the mouse after the delay, not at once as on a toolbar.
        // By keyboard it waits for an explicit key.
        if (Value && ViaMouse && (Value->Item->ItemStyle() & tbisSubmenu)) StartTimer(tiOpen, MenuShowDelay());
      } else if (Value) {
        if (ViaMouse && FParentView) FState |= vsDropDownMenus;
        // With menus already dropping down, the neighbour's menu opens as the selection moves. The
        // keyboard skips this for items marked tbisNoAutoOpen. The argument selects the popup's
        // first item when the move came from a key.
        if ((FState & vsDropDownMenus) && (ViaMouse || !(Value->Item->ItemStyle() & tbisNoAutoOpen)))
          OpenChildPopup(!ViaMouse);
      }
    }
    return;
  }
  // The selection is unchanged, but during a capture the pointer can leave the button and come
  // back. Repainting then lets the button rise and sink, for items that ask for it.
  const bool over = MouseIsOver(Value);
  if (over != FMouseOverSelected) {
    FMouseOverSelected = over;
    if (FCapture && Value && (Value->Item->ItemStyle() & tbisRedrawOnMouseOverChange)) Invalidate(Value);
  }
}

bool TTBView::MouseIsOver(TTBItemViewer* Viewer) {
  if (!Viewer || !FWindow || !FWindow->HandleAllocated()) return false;
  // A key can select the item the pointer rests on: it is under the mouse
  // as much as one the mouse moved onto.
  TPoint P;
  if (!GetCursorPos(P) || FindControlAtScreenPoint(P) != FWindow) return false;
  const TPoint C = FWindow->ScreenToClient(P);
  if (ViewerFromPoint(C) != Viewer) return false;
  // While the button is held down, a combo's arrow part does not count as over it, so sliding from
  // the button onto the arrow lets the button rise.
  return !FCapture || Viewer->IsPtInButtonPart(C.X - Viewer->BoundsRect.Left, C.Y - Viewer->BoundsRect.Top);
}

// This and the three methods after it just write to the root view's done action, which the whole
// chain of popups shares; a later call replaces the action set by an earlier one.
void TTBView::EndModal() { GetRootView()->FDoneActionData.DoneAction = tbdaCancel; }

void TTBView::EndModalWithClick(TTBItemViewer* AViewer) {
  TTBDoneActionData& d = GetRootView()->FDoneActionData;
  d.DoneAction = tbdaClickItem;
  // Keeps the item and not the viewer.
  d.ClickItem = AViewer->Item;
  d.Sound = AViewer->View->IsPopup();
}

void TTBView::EndModalWithHelp(int AContextID) {
  TTBDoneActionData& d = GetRootView()->FDoneActionData;
  d.DoneAction = tbdaHelpContext;
  d.ContextID = AContextID;
}

void TTBView::EndModalWithSystemMenu(HWND AWnd, uint32_t AKey) {
  TTBDoneActionData& d = GetRootView()->FDoneActionData;
  d.DoneAction = tbdaOpenSystemMenu;
  d.Wnd = AWnd;
  d.Key = AKey;
}

void TTBView::QueryMargins(TTBViewOrientation AOrientation, TRect& Margins) {
  // A floating toolbar keeps its items off the window's frame; docked ones
  // sit flush with the dock.
  Margins = AOrientation == tbvoFloating ? TRect(4, 2, 4, 1) : TRect(0, 0, 0, 0);
}

TFont* TTBView::GetFont() {
  if (FFont) return FFont;
  return ToolbarMenuFont();
}

// ---------------------------------------------------------------------------
// Layout

struct TTBView::TWork {
  // Starts as a size at (0, 0) from MeasureViewers and becomes a position once the line placer has
  // run.
  TRect Bounds;
  // OffEdge marks what went behind the chevron, Clipped what is scrolled out of a popup; both have
  // Show false. LineSep is a separator that ended a line. All this stays in the slot until
  // CommitViewers, so a trial layout leaves the viewers alone.
  bool Show = false, OffEdge = false, LineSep = false, Clipped = false, SameWidth = false;
};

namespace {

template <class TWorkSlot>
int SlotLength(const TWorkSlot& w, bool vertical) {
  return vertical ? w.Bounds.Height() : w.Bounds.Width();
}

}  // namespace

TPoint TTBView::UpdatePositions() {
  TPoint size(0, 0);
  DoUpdatePositions(size);
  return size;
}

void TTBView::DoUpdatePositions(TPoint& ASize) {
  // What the caller passes in is the least size (a toolbar's row, a full-size
  // bar's wrap length): the window is sized once, to the final answer, or a
  // window that re-arranges on every size change never comes to rest.
  const TPoint Minimum = ASize;
  const TTBViewLayout layout = CalculatePositions(true, FOrientation, FChevronSize, FChevronOffset, FWrapOffset);
  FBaseSize = layout.BaseSize;
  const bool changed = layout.Changed;
  ASize.X = std::max<int>(layout.TotalSize.X, Minimum.X);
  ASize.Y = std::max<int>(layout.TotalSize.Y, Minimum.Y);
  // Set before SizeWindow, because resizing the window can bring calls back to ValidatePositions,
  // and with the flag still false they would start another layout inside this one.
  FValidated = true;
  SizeWindow(ASize.X, ASize.Y);
  // An unchanged layout asks for no repaint here, even when the window was given its size again.
  if (!changed || !FWindow || !FWindow->HandleAllocated()) return;
  // At run time the new layout shows at once, not at the next pass of the
  // message loop: a caller that moves items while it holds the loop (a drag,
  // a menu loop) sees them where they are.
  if (FWindow->ComponentState().Contains(csDesigning) || !FWindow->Visible() || FWindow->ClientWidth() <= 0 ||
      FWindow->ClientHeight() <= 0)
    FWindow->Invalidate();
  else FWindow->Repaint();
}

bool TTBView::IsChevronViewer(int I, const TTBCustomItem* ChevronItem) const {
  return ChevronItem && At(FViewers, I)->Item == ChevronItem;
}

// Which viewers show: visible items and controls, no separator first or
// after another; in a chevron's popup, only what its toolbar could not show.
void TTBView::MarkShownViewers(TWorks& w, const TTBCustomItem* chevronItem) {
  const int n = static_cast<int>(w.size());
  // Starting as if a separator came before hides one at the front: of separator, A, separator,
  // separator, B, separator the loop keeps A, separator, B, separator, and the call at the end
  // drops the last.
  bool prevSep = true;
  for (int i = 0; i < n; ++i) {
    TTBItemViewer* v = At(FViewers, i);
    TTBCustomItem* item = v->Item;
    // The chevron's slot stays hidden through measuring, cutting and placing; PlaceAfterLines
    // shows it if the cut ran.
    if (IsChevronViewer(i, chevronItem)) continue;
    auto* ci = dynamic_cast<TTBControlItem*>(item);
    if (FChevronParentView) {
      // A hosted control is a child of the toolbar's window, so the popup does not show it.
      if (ci) continue;
      FChevronParentView->ValidatePositions();
      int pi = i + FChevronParentView->FInternalViewersAtFront;
      if (pi >= FChevronParentView->ViewerCount()) continue;
      TTBItemViewer* pv = At(FChevronParentView->FViewers, pi);
      // Takes what the toolbar pushed off its edge and, for now, its separators; the rules below
      // and HideTrailingSeparators thin these out again.
      if (!pv->OffEdge && !IsSeparator(pv)) continue;
    }
    if (ci) {
      TControl* c = ci->Control();
      // A control parented elsewhere takes no room. At design time a hidden control still does, so
      // that it can be seen and picked.
      if (c && c->Parent() == FWindow && (c->Visible() || c->ComponentState().Contains(csDesigning))) {
        At(w, i).Show = true;
        prevSep = false;
      }
      continue;
    }
    // The group has no face of its own; its members follow in the list with viewers of their own.
    if ((item->ItemStyle() & tbisEmbeddedGroup) && !FCustomizing) continue;
    if (!item->Visible()) continue;
    At(w, i).Show = true;
    if (IsSeparator(v)) {
      if (prevSep) At(w, i).Show = false;
      prevSep = true;
    } else {
      prevSep = false;
    }
  }
  HideTrailingSeparators(w, chevronItem);
}

void TTBView::HideTrailingSeparators(TWorks& w, const TTBCustomItem* chevronItem) const {
  // Walks from the end and stops at the first shown item that is no separator, so separators
  // between items are kept.
  for (int i = static_cast<int>(w.size()) - 1; i >= 0; --i) {
    if (!At(w, i).Show || IsChevronViewer(i, chevronItem)) continue;
    if (!IsSeparator(At(FViewers, i))) break;
    At(w, i).Show = false;
  }
}

// The size of every shown viewer in the view's font (a default item's in
// bold); the widest of those that share one width.
int TTBView::MeasureViewers(TWorks& w, bool CanMoveControls) {
  // Measured on a scratch canvas: the window may have no handle yet.
  TBitmap measure(1, 1);
  TCanvas* canvas = measure.Canvas();
  canvas->Font()->Assign(GetFont());
  int sameWidth = 0;
  for (int i = 0; i < static_cast<int>(w.size()); ++i) {
    if (!At(w, i).Show) continue;
    TTBItemViewer* v = At(FViewers, i);
    int cw = 0, ch = 0;
    if (auto* ci = dynamic_cast<TTBControlItem*>(v->Item)) {
      // The control can be used without a test, because MarkShownViewers sets Show for a control
      // item just when it has a control.
      cw = ci->Control()->Width();
      ch = ci->Control()->Height();
    } else {
      TFontStyles oldStyle = canvas->Font()->Style();
      bool bold = v->Item->EffectiveOptions().Contains(tboDefault);
      if (bold) canvas->Font()->SetStyle(TFontStyles(oldStyle).Include(fsBold));
      if (v->Item->NeedToRecreateViewer(v)) {
        // A viewer that must be remade (its kind changed) is replaced only when the
        // layout may move controls; otherwise a throwaway one is measured.
        if (CanMoveControls) {
          RecreateItemViewer(i);
          v = At(FViewers, i);
          v->CalcSize(canvas, cw, ch);
        } else {
          std::unique_ptr<TTBItemViewer> tmp(v->Item->NewViewer(this, v->GroupLevel));
          tmp->CalcSize(canvas, cw, ch);
        }
      } else {
        v->CalcSize(canvas, cw, ch);
      }
      if (bold) canvas->Font()->SetStyle(oldStyle);
      if (v->UsesSameWidth()) {
        // The slot keeps its own width for now. The widest is not known until the loop ends, so
        // BaseLength does the widening.
        At(w, i).SameWidth = true;
        sameWidth = std::max(sameWidth, cw);
      }
    }
    At(w, i).Bounds = TRect(0, 0, cw, ch);
  }
  return sameWidth;
}

// Hides viewers from the end (or by the priority list) until the rest fit in
// Available, keeping at least one; true when an item (not a control) went
// behind the chevron.
bool TTBView::HideBehindChevron(TWorks& w, const TTBCustomItem* chevronItem, int available, int remaining,
                                bool vertical) {
  // Example: with 100 pixels available and three buttons of 50, remaining starts at 150; hiding
  // the last brings it to 100 and the loop ends. Whatever is hidden has to be taken off remaining
  // too, or too much would be hidden.
  const int n = static_cast<int>(w.size());
  auto isChevron = [&](int i) { return IsChevronViewer(i, chevronItem); };
  auto isSep = [&](int i) { return IsSeparator(At(FViewers, i)); };
  auto shownNonSeps = [&] {
    int c = 0;
    for (int i = 0; i < n; ++i)
      if (At(w, i).Show && !isSep(i) && !isChevron(i)) ++c;
    return c;
  };
  bool hasItems = false;
  while (available < remaining) {
    // At least one item always stays visible beside the chevron.
    if (shownNonSeps() < 2) break;
    int last = -1;
    for (int i = n - 1; i >= 0; --i)
      if (At(w, i).Show && !isChevron(i)) {
        last = i;
        break;
      }
    // A separator at the end goes before an item is sacrificed. It is not marked OffEdge, since it
    // was not displaced in its own right.
    if (last >= 0 && isSep(last)) {
      At(w, last).Show = false;
      remaining -= SlotLength(At(w, last), vertical);
    } else {
      int victim = -1;
      if (FPriorityList) {
        // From the back of the list, where the lowest priority stands. Without a list the last
        // item in view order goes.
        for (auto it = FPriorityList->rbegin(); it != FPriorityList->rend(); ++it) {
          int i = IndexOf(*it);
          if (i >= 0 && At(w, i).Show && !isSep(i) && !isChevron(i)) {
            victim = i;
            break;
          }
        }
      } else {
        for (int i = n - 1; i >= 0; --i)
          if (At(w, i).Show && !isSep(i) && !isChevron(i)) {
            victim = i;
            break;
          }
      }
      if (victim < 0) break;
      At(w, victim).Show = false;
      At(w, victim).OffEdge = true;
      remaining -= SlotLength(At(w, victim), vertical);
      // Controls do not count, because the chevron's popup cannot show them; PlaceAfterLines
      // disables the chevron when nothing else was hidden.
      if (!dynamic_cast<TTBControlItem*>(At(FViewers, victim)->Item)) hasItems = true;
    }
    // Hiding an item can leave a separator in front or two in a row. These go as well, and the
    // room they free may save the next item.
    bool prev = true;
    for (int i = 0; i < n; ++i) {
      if (!At(w, i).Show || isChevron(i)) continue;
      if (isSep(i)) {
        if (prev) {
          At(w, i).Show = false;
          remaining -= SlotLength(At(w, i), vertical);
        }
        prev = true;
      } else {
        prev = false;
      }
    }
  }
  HideTrailingSeparators(w, chevronItem);
  return hasItems;
}

// A popup taller than its limit shows a window of its items, scrolled by
// FScrollOffset, with arrows where more lies beyond.
void TTBView::ScrollPopupViewers(TWorks& w, TPoint& TotalSize) {
  FShowUpArrow = FShowDownArrow = false;
  if (!(FMaxHeight > 0 && FMaxHeight < TotalSize.Y)) {
    FScrollOffset = 0;
    return;
  }
  // Example: items 300 high under a limit of 200 allow offsets from 0 to 100. At 40 both arrows
  // show and items must lie between 19 and 181; one from 50 to 69 moves to 10 to 29 and is
  // clipped.
  int limit = TotalSize.Y - FMaxHeight;
  FScrollOffset = std::clamp(FScrollOffset, 0, limit);
  FShowUpArrow = FScrollOffset > 0;
  FShowDownArrow = FScrollOffset < limit;
  int top = FShowUpArrow ? kScrollArrowZone : 0;
  int bottom = FMaxHeight - (FShowDownArrow ? kScrollArrowZone : 0);
  for (int i = 0; i < static_cast<int>(w.size()); ++i) {
    TRect& b = At(w, i).Bounds;
    if (b.Width() == 0 && b.Height() == 0) continue;
    b.Top -= FScrollOffset;
    b.Bottom -= FScrollOffset;
    if (At(w, i).Show && (b.Top < top || b.Bottom > bottom)) {
      At(w, i).Show = false;
      // A clipped viewer keeps its shifted rectangle, from which Scroll and ScrollSelectedIntoView
      // work out how far to go.
      At(w, i).Clipped = true;
    }
  }
  TotalSize.Y = FMaxHeight;
}

// Controls go to their slots; those hidden off the edge or scrolled away go
// beyond the window's client area.
void TTBView::MoveItemControls(const TWorks& w) {
  for (int i = 0; i < static_cast<int>(w.size()); ++i) {
    auto* ci = dynamic_cast<TTBControlItem*>(At(FViewers, i)->Item);
    if (!ci || !ci->Control()) continue;
    TControl* c = ci->Control();
    if (At(w, i).Show) {
      // Set only if different, since moving a child makes its window re-arrange and could start
      // the layout again.
      if (c->BoundsRect() != At(w, i).Bounds) c->SetBoundsRect(At(w, i).Bounds);
    } else if ((At(w, i).OffEdge || At(w, i).Clipped) && FWindow) {
      // Puts the control's corner at the client area's far corner, out of sight. Its size and its
      // Visible are left alone, so that the next layout still measures and shows it.
      c->SetBounds(FWindow->ClientWidth(), FWindow->ClientHeight(), c->Width(), c->Height());
    }
  }
}

// The viewers take their slots; true when any moved, showed or hid.
bool TTBView::CommitViewers(const TWorks& w) {
  bool changed = false;
  for (int i = 0; i < static_cast<int>(w.size()); ++i) {
    TTBItemViewer* v = At(FViewers, i);
    bool ls = (v->State & tbisLineSep) != 0;
    // Compared before the new values are stored. DoUpdatePositions repaints on the strength of
    // this answer.
    if (v->BoundsRect != At(w, i).Bounds || v->Show != At(w, i).Show || ls != At(w, i).LineSep) changed = true;
    v->BoundsRect = At(w, i).Bounds;
    v->Show = At(w, i).Show;
    v->OffEdge = At(w, i).OffEdge;
    v->Clipped = At(w, i).Clipped;
    if (At(w, i).LineSep) v->State |= tbisLineSep;
    else v->State &= static_cast<uint8_t>(~tbisLineSep);
  }
  return changed;
}

// The viewers' base length along the view (those of the same width widened
// to SameWidth first).
int TTBView::BaseLength(TWorks& w, int sameWidth, bool vertical) {
  // Also widens the slots as a side effect, so it must run before the chevron cut, the cross size
  // and the line placer, which read the final widths.
  int sum = 0;
  for (TWork& slot : w) {
    if (!slot.Show) continue;
    if (slot.SameWidth) slot.Bounds.Right = slot.Bounds.Left + sameWidth;
    sum += SlotLength(slot, vertical);
  }
  return sum;
}

// The widest (vertical) or tallest shown viewer.
int TTBView::CrossSize(const TWorks& w, bool vertical) {
  int size = 0;
  for (const TWork& slot : w)
    if (slot.Show) size = std::max(size, static_cast<int>(vertical ? slot.Bounds.Width() : slot.Bounds.Height()));
  return size;
}

// The viewers placed one after another, a line at a time, breaking where
// the wrap length is reached (or at a separator where what follows it up to
// the next would not fit), each line's viewers aligned across it.
struct TTBView::TLinePlacer {
  TTBView& View;
  TWorks& W;
  const TTBCustomItem* ChevronItem;
  TTBViewOrientation Orientation;
  bool Vertical;
  TRect Margins;
  int Wrap;
  // Where the next viewer goes. For a vertical view, lines are first laid from left to right and
  // mirrored at the end of PlaceAll.
  TPoint Pos;
  // The line being placed: its first viewer (-1: none yet) and its extent.
  int LineStart = -1, LineW = 0, LineH = 0;
  // OverflowBreak: the current line began because an item did not fit, not at a separator.
  // BreakBefore uses it at the next separator.
  bool Wrapped = false, OverflowBreak = false, PrevToolbarSize = false;
  int LineCount = 1;
  TPoint TotalSize{0, 0};

  TLinePlacer(TTBView& view, TWorks& w, const TTBCustomItem* chevronItem, TTBViewOrientation orientation,
              int wrapOffset)
      : View(view), W(w), ChevronItem(chevronItem), Orientation(orientation), Vertical(orientation == tbvoVertical) {
    View.QueryMargins(orientation, Margins);
    // Zero means no wrapping and is passed through. Otherwise the right margin comes off, floating
    // for example 200 - 4 = 196, but at least 1 remains, so that wrapping is not switched off by
    // accident.
    Wrap = wrapOffset > 0 ? std::max(1, wrapOffset - static_cast<int>(Margins.Right)) : wrapOffset;
    Pos = TPoint(Margins.Left, Margins.Top);
  }

  bool IsChevron(int i) const { return View.IsChevronViewer(i, ChevronItem); }
  bool IsSep(int i) const { return IsSeparator(At(View.FViewers, i)); }
  bool Placed(int i) const { return At(W, i).Show && !IsChevron(i); }
  bool IsToolbarSize(int i) const {
    return View.FIsToolbar || At(View.FViewers, i)->Item->EffectiveOptions().Contains(tboToolbarSize);
  }
  int Length(int i) const { return SlotLength(At(W, i), Vertical); }

  // Every viewer but the chevron placed; the size includes the margins, and
  // a vertical view's lines run from the right.
  void PlaceAll() {
    const int n = static_cast<int>(W.size());
    for (int i = 0; i < n; ++i)
      if (Placed(i)) Place(i);
    FinishLine(n - 1, true);
    TotalSize.X += Margins.Right;
    TotalSize.Y += Margins.Bottom;
    if (Vertical)
      for (TWork& slot : W)
        if (slot.Show) {
          // Mirrors the lines: in a total width of 50, a slot from 0 to 22 moves to 28 to 50, so
          // the first line is at the right. This needs the final width and therefore comes last.
          const int l = slot.Bounds.Left, r = slot.Bounds.Right;
          slot.Bounds.Left = TotalSize.X - r;
          slot.Bounds.Right = TotalSize.X - l;
        }
  }

  void Place(int i) {
    const bool tbSize = IsToolbarSize(i);
    // In a menu, side-by-side items are followed by a full row: their line is finished and the row
    // starts at the margin below it.
    if (PrevToolbarSize && !tbSize) {
      FinishLine(i - 1, false);
      Pos = TPoint(Margins.Left, TotalSize.Y);
    }
    PrevToolbarSize = tbSize;
    if (LineStart < 0) {
      LineStart = i;
      LineW = LineH = 0;
    }
    // Must come before the rectangle is read, since it may move Pos to a new line and turn the
    // slot into a line separator.
    const bool isLineSep = BreakBefore(i);
    TRect& b = At(W, i).Bounds;
    LineW = std::max(LineW, static_cast<int>(b.Width()));
    LineH = std::max(LineH, static_cast<int>(b.Height()));
    const int bw = b.Width(), bh = b.Height();
    b = TRect(std::max(0, Pos.X), std::max(0, Pos.Y), std::max(0, Pos.X) + bw, std::max(0, Pos.Y) + bh);
    // BreakBefore placed the separator at the very edge; what follows it starts at the margin
    // again, past the separator's thickness.
    if (isLineSep) {
      if (Vertical) {
        Pos.Y = Margins.Top;
        Pos.X += kLineSepThickness;
      } else {
        Pos.X = Margins.Left;
        Pos.Y += kLineSepThickness;
      }
      OverflowBreak = false;
    } else if (tbSize && !Vertical) {
      Pos.X += bw;
    } else {
      Pos.Y += bh;
    }
    TotalSize.X = std::max(TotalSize.X, static_cast<int>(b.Right));
    TotalSize.Y = std::max(TotalSize.Y, static_cast<int>(b.Bottom));
  }

  // Starts a new line before viewer i where it does not fit on this one; a
  // separator that ends a line becomes the line separator (true then).
  bool BreakBefore(int i) {
    int p = Vertical ? Pos.Y : Pos.X;
    // Nothing breaks at the very start of the view, so a single item wider than the wrap length
    // does not leave an empty line before it.
    if (Wrap <= 0 || p <= 0) return false;
    p += Length(i);
    const bool sep = IsSep(i);
    // After a line that began by overflow, the next separator breaks the line even if its group
    // would fit, so the group does not trail after the overflow. An item with tbisNoLineBreak
    // still gets the test.
    const bool fitsTest = !sep || !OverflowBreak || (At(View.FViewers, i)->Item->ItemStyle() & tbisNoLineBreak);
    if (!sep) {
      if (Wrap >= p) return false;
      // NewLine comes first: it needs the old line's extent and sets Wrapped, which FinishLine
      // reads. LineW and LineH are reset after both. With Wrap 100, an item 23 long at 80 would
      // end at 103 and so starts a line.
      NewLine(Margins.TopLeft());
      OverflowBreak = true;
      FinishLine(i - 1, false);
      LineStart = i;
      LineW = LineH = 0;
      return false;
    }
    if (fitsTest && Wrap >= GroupEnd(i, p)) return false;
    NewLine(TPoint(0, 0));
    FinishLine(i - 1, false);
    // The separator belongs to neither line, so the new one starts with the viewer after it, and
    // alignment leaves the separator alone.
    LineStart = i + 1;
    LineW = LineH = 0;
    // Has no length yet, as the view's final size is not known; PlaceAfterLines stretches it
    // across a toolbar.
    At(W, i).Bounds = Vertical ? TRect(0, 0, kLineSepThickness, 0) : TRect(0, 0, 0, kLineSepThickness);
    At(W, i).LineSep = true;
    return true;
  }

  // Where the viewers after separator i up to the next one end, from p on.
  int GroupEnd(int i, int p) const {
    // Example: a separator ends at 60 and is followed by two buttons of 23 before the next
    // separator, so the answer is 106. With Wrap 100 the separator breaks the line and the two
    // buttons stay together.
    const int n = static_cast<int>(W.size());
    for (int k = i + 1; k < n; ++k) {
      if (!Placed(k)) continue;
      if (IsSep(k)) break;
      p += Length(k);
    }
    return p;
  }

  // The next line starts at Start along the view, past this line across it.
  void NewLine(TPoint Start) {
    ++LineCount;
    Wrapped = true;
    if (Vertical) {
      Pos.Y = Start.Y;
      Pos.X += LineW;
    } else {
      Pos.X = Start.X;
      Pos.Y += LineH;
    }
  }

  // The line from LineStart to Last done: its viewers aligned across it,
  // those from a right-aligned one on moved to its far end.
  void FinishLine(int Last, bool Final) {
    if (LineStart < 0) return;
    // Once wrapped, a docked view fills its whole wrap length, even if no line quite reaches it. A
    // floating one keeps the length its items need.
    if (Wrapped && !View.FChevronParentView) {
      if (Orientation == tbvoHorizontal) TotalSize.X = std::max(TotalSize.X, Wrap);
      else if (Orientation == tbvoVertical) TotalSize.Y = std::max(TotalSize.Y, Wrap);
    }
    int lw = LineW, lh = LineH;
    if (View.FIsToolbar && Final && !Wrapped && Orientation != tbvoFloating) {
      lw = TotalSize.X;
      lh = TotalSize.Y;
    }
    AlignAcross(Last, lw, lh);
    ShiftRightAligned(Last);
    // Marks that no line is open. The next Place starts one, and a second FinishLine does nothing.
    LineStart = -1;
  }

  // A toolbar's viewers centred across a line of lw by lh (its separators
  // across it whole); a menu's items as wide as the line.
  void AlignAcross(int Last, int lw, int lh) {
    for (int i = LineStart; i <= Last; ++i) {
      if (!Placed(i)) continue;
      TRect& b = At(W, i).Bounds;
      if (View.FIsToolbar) {
        if (IsSep(i)) {
          if (Vertical) b.Right = b.Left + lw;
          else b.Bottom = b.Top + lh;
        } else if (Vertical) {
          const int off = (lw - b.Width()) / 2;
          b.Left += off;
          b.Right += off;
        } else {
          const int off = (lh - b.Height()) / 2;
          b.Top += off;
          b.Bottom += off;
        }
      } else if (!IsToolbarSize(i)) {
        b.Right = b.Left + lw;
      }
    }
  }

  void ShiftRightAligned(int Last) {
    int farEdge = 0, lastOnLine = -1;
    for (int i = LineStart; i <= Last; ++i)
      if (Placed(i)) lastOnLine = i;
    if (lastOnLine >= 0) farEdge = Vertical ? At(W, lastOnLine).Bounds.Bottom : At(W, lastOnLine).Bounds.Right;
    for (int i = LineStart; i <= Last; ++i) {
      if (!At(W, i).Show || !(At(View.FViewers, i)->Item->ItemStyle() & tbisRightAlign)) continue;
      const int total = Vertical ? TotalSize.Y : TotalSize.X;
      // With Wrap 300, a total of 300 and a line ending at 200, the shift is 100. Without wrapping
      // Wrap is 0, the shift is not positive, and nothing moves.
      const int shift = std::min(Wrap, total) - farEdge;
      if (shift > 0)
        for (int k = i; k <= Last; ++k)
          if (Placed(k)) {
            if (Vertical) {
              At(W, k).Bounds.Top += shift;
              At(W, k).Bounds.Bottom += shift;
            } else {
              At(W, k).Bounds.Left += shift;
              At(W, k).Bounds.Right += shift;
            }
          }
      // The first right-aligned viewer takes all after it along, so later ones on the line need no
      // shift of their own.
      break;
    }
  }
};

TTBViewLayout TTBView::CalculatePositions(bool CanMoveControls, TTBViewOrientation AOrientation, int AChevronSize,
                                          int AChevronOffset, int AWrapOffset) {
  // Puts the orientation back on leaving, by an exception too. It is set for the run because the
  // viewers ask the view for it while they are measured, and a trial may try another one.
  struct TRestore {
    TTBView* V;
    TTBViewOrientation O;
    ~TRestore() { V->FOrientation = O; }
  } restore{this, FOrientation};
  FOrientation = AOrientation;
  const bool vertical = AOrientation == tbvoVertical;
  // One slot per viewer, matched by index. The list may not grow or shrink until CommitViewers;
  // RecreateItemViewer is allowed, as it replaces in place.
  TWorks w(static_cast<size_t>(ViewerCount()));
  TTBCustomItem* chevronItem = QueryChevronItem();
  TTBViewLayout layout;

  MarkShownViewers(w, chevronItem);
  const int sameWidth = MeasureViewers(w, CanMoveControls);
  const int mainSum = BaseLength(w, sameWidth, vertical);
  TChevronCut chevron;
  // The cut runs when the items are longer than the room: 150 pixels of items in 150 need no
  // chevron. In 112 they do, and with a chevron of 12 the items get 100.
  if (chevronItem && AChevronOffset > 0 && AChevronOffset < mainSum) {
    chevron.Ran = true;
    chevron.Available = AChevronOffset - AChevronSize;
    chevron.HasItems = HideBehindChevron(w, chevronItem, chevron.Available, mainSum, vertical);
  }
  // The base size: the viewers' length along the view before any went
  // behind the chevron, and across it the largest shown.
  (vertical ? layout.BaseSize.Y : layout.BaseSize.X) = mainSum;
  (vertical ? layout.BaseSize.X : layout.BaseSize.Y) = CrossSize(w, vertical);

  TLinePlacer lines(*this, w, chevronItem, AOrientation, AWrapOffset);
  lines.PlaceAll();
  layout.LineCount = lines.LineCount;
  layout.TotalSize = lines.TotalSize;
  layout.Changed = PlaceAfterLines(w, CanMoveControls, chevronItem, chevron, AChevronSize, layout.TotalSize);

  // Never empty.
  if (layout.BaseSize.X == 0 || layout.BaseSize.Y == 0) {
    layout.BaseSize = TPoint(kDefaultBaseWidth, kDefaultBaseHeight);
    layout.TotalSize.X = std::max(layout.TotalSize.X, kDefaultBaseWidth);
    layout.TotalSize.Y = std::max(layout.TotalSize.Y, kDefaultBaseHeight);
  }
  return layout;
}

// After the lines: a popup's scrolling, the view's origin, the item
// controls, toolbar line separators across the view and the chevron at the
// end; the viewers then take their slots (CanMoveControls). True when any
// moved, showed or hid.
bool TTBView::PlaceAfterLines(TWorks& w, bool CanMoveControls, TTBCustomItem* chevronItem, const TChevronCut& chevron,
                              int AChevronSize, TPoint& TotalSize) {
  const bool vertical = FOrientation == tbvoVertical;
  const int n = static_cast<int>(w.size());
  ScrollPopupViewers(w, TotalSize);

  // A trial works from (0, 0), because only sizes are wanted from it.
  const TPoint origin = CanMoveControls ? ContentOrigin() : TPoint{0, 0};
  if (CanMoveControls) FLaidOutOrigin = origin;
  if (origin.X != 0 || origin.Y != 0)
    for (TWork& slot : w) OffsetRect(slot.Bounds, origin.X, origin.Y);

  if (CanMoveControls) MoveItemControls(w);

  if (FIsToolbar)
    for (TWork& slot : w)
      if (slot.Show && slot.LineSep) {
        if (vertical) slot.Bounds.Bottom = slot.Bounds.Top + TotalSize.Y;
        else slot.Bounds.Right = slot.Bounds.Left + TotalSize.X;
      }

  if (chevron.Ran) {
    if (CanMoveControls) chevronItem->SetEnabled(chevron.HasItems);
    const int last = n - 1;
    if (last >= 0 && IsChevronViewer(last, chevronItem)) {
      // The chevron stands at the end of the room: with 100 available and items ending at 80 it
      // takes 100 to 112. If the one item that must stay is 130 long it moves out to 130, so the
      // two do not overlap.
      const int p =
          std::max(chevron.Available, vertical ? static_cast<int>(TotalSize.Y) : static_cast<int>(TotalSize.X));
      At(w, last).Show = true;
      At(w, last).Bounds =
          vertical ? TRect(0, p, TotalSize.X, p + AChevronSize) : TRect(p, 0, p + AChevronSize, TotalSize.Y);
      OffsetRect(At(w, last).Bounds, origin.X, origin.Y);
    }
  }
  // A trial answers false and leaves the viewers as they were.
  return CanMoveControls && CommitViewers(w);
}

void TTBView::CloseChildPopups() {
  // The innermost popup closes first. The three fields are cleared before the window is destroyed,
  // so code reached from the destruction sees no open popup and does not destroy it twice.
  if (FOpenViewerView) FOpenViewerView->CloseChildPopups();
  StopTimer(tiClose);
  TTBPopupWindow* w = FOpenViewerWindow;
  FOpenViewer = nullptr;
  FOpenViewerView = nullptr;
  FOpenViewerWindow = nullptr;
  if (w) DestroyPopupWindow(w);
}

void TTBView::CancelChildPopups() {
  // Select opens neighbouring menus while this flag is set. Clearing it lets the arrow keys move
  // along the bar with menus closed, as after Escape.
  if (FIsToolbar) FState &= static_cast<uint8_t>(~vsDropDownMenus);
  CloseChildPopups();
}

// ---------------------------------------------------------------------------
// Painting

void TTBView::DrawSubitems(TCanvas* Canvas) {
  ValidatePositions();
  bool inOrder = (FState & vsDrawInOrder) != 0;
  // The selected viewer is drawn after the others, unless vsDrawInOrder asks for list order. That
  // flag holds for one pass and is cleared below.
  for (TTBItemViewer* v : std::vector<TTBItemViewer*>(FViewers))
    if (inOrder || v != FSelected) DrawItem(v, Canvas, false);
  if (!inOrder && FSelected) DrawItem(FSelected, Canvas, false);
  FState &= static_cast<uint8_t>(~vsDrawInOrder);
}

void TTBView::DrawItem(TTBItemViewer* Viewer, TCanvas* Canvas, bool) {
  ValidatePositions();
  Viewer->State &= static_cast<uint8_t>(~tbisNeedsFullRepaint);
  const TRect& b = Viewer->BoundsRect;
  // Hosted controls paint themselves.
  if (!Viewer->Show || b.Width() <= 0 || b.Height() <= 0 || dynamic_cast<TTBControlItem*>(Viewer->Item)) return;
  bool isSelected = Viewer == FSelected;
  // Pushed means that its popup is open, or that the button is held with the pointer over it.
  // Dragging the pointer off a held button therefore shows it raised.
  bool isPushed = isSelected && (Viewer == FOpenViewer || (FMouseOverSelected && FCapture));
  bool toolbarStyle = Viewer->IsToolbarStyle();
  // Each viewer is drawn on a bitmap of its own over the window's colour,
  // then copied: nothing of a viewer can spill onto its neighbours.
  TBitmap bmp(b.Width(), b.Height(), pf32bit);
  TCanvas* c = bmp.Canvas();
  TColor back = FWindow ? FWindow->Color() : (FIsToolbar ? clBtnFace : clMenu);
  if (FBackgroundColor != clDefault) back = FBackgroundColor;
  // A docked window on a dock with a picture shows the picture under it.
  auto* docked = dynamic_cast<TTBCustomDockableWindow*>(FWindow);
  if (!docked || !docked->PaintDockBackground(c, b, b.TopLeft())) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(back);
    c->FillRect(TRect(0, 0, b.Width(), b.Height()));
  }
  if (isSelected && !toolbarStyle) {
    c->Brush()->SetColor(FlatMenusOn() ? clMenuHighlight : clHighlight);
  } else {
    c->Brush()->SetStyle(bsClear);
  }
  c->Font()->Assign(GetFont());
  bool shadow = false;
  if (Viewer->Item->Enabled() || FCustomizing) {
    c->Font()->SetColor(isSelected && !toolbarStyle ? clHighlightText : toolbarStyle ? clBtnText : clMenuText);
  } else {
    c->Font()->SetColor(clGrayText);
    // Disabled text in a menu gets a shadow when the background is the grey of the text, where it
    // would vanish, or, unselected, the button colour. A disabled toolbar item has one in any
    // case.
    TColorRef wc = ColorToRGB(back);
    if (toolbarStyle) shadow = true;
    else if (isSelected) shadow = wc == ColorToRGB(clGrayText);
    else shadow = wc == ColorToRGB(clBtnFace) || wc == ColorToRGB(clGrayText);
  }
  Viewer->Paint(c, TRect(0, 0, b.Width(), b.Height()), isSelected, isPushed, shadow);
  Canvas->Draw(b.Left, b.Top, &bmp);
}

void TTBView::SetAccelsVisibility(bool Show) {
  bool visible = true;
  // Hiding takes effect just for views with vsUseHiddenAccels and with the system's cues off.
  // Otherwise the underlines stay visible even when Show is false.
  if (!Show && (FStyle & vsUseHiddenAccels)) visible = KeyboardCuesOn();
  if (visible == ((FState & vsShowAccels) != 0)) return;
  if (visible) FState |= vsShowAccels;
  else FState &= static_cast<uint8_t>(~vsShowAccels);
  if (FWindow && FWindow->Visible())
    for (TTBItemViewer* v : FViewers)
      if (v->CaptionShown() && AcceleratorOf(v->GetCaptionText()) != 0) Invalidate(v);
}

bool TTBView::HintAt(TPoint ClientPos, std::string& Hint, TRect& CursorRect) {
  Hint.clear();
  TTBItemViewer* v = ViewerFromPoint(ClientPos);
  if (!v) return false;
  // The viewer's rectangle goes back along with its text, so the hint belongs to the whole item
  // and not to one point.
  CursorRect = v->BoundsRect;
  Hint = v->GetHintText();
  return true;
}

void TTBView::HandleHintShowMessage(TMessage& Message) {
  Message.Result = 0;
  auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
  if (!info) return;
  std::string hint;
  TRect rect = info->CursorRect;
  if (HintAt(info->CursorPos, hint, rect)) info->CursorRect = rect;
  info->HintStr = hint;
}

// ---------------------------------------------------------------------------
// Keyboard

TTBItemViewer* TTBView::NextSelectable(TTBItemViewer* From, bool Forward) {
  ValidatePositions();
  int n = ViewerCount();
  if (n == 0) return nullptr;
  // With From nil the index is -1, and the walk starts at the first viewer going forward and at
  // the last going back. Home and End in KeyDown rely on this.
  int start = IndexOf(From);
  int i = start;
  for (int step = 0; step < n + 1; ++step) {
    if (Forward) i = (i + 1) % n;
    else i = i <= 0 ? n - 1 : i - 1;
    if (i == start && step > 0 && start >= 0) break;
    TTBItemViewer* v = At(FViewers, i);
    // Items scrolled out of a popup can be chosen by key; ScrollSelectedIntoView then brings them
    // into view.
    if ((v->Show || v->Clipped) && v->Item->Visible() && (v->Item->ItemStyle() & tbisSelectable)) return v;
    if (start < 0 && i == n - 1 && Forward) break;
  }
  return nullptr;
}

TTBItemViewer* TTBView::FirstSelectable() {
  TTBItemViewer* first = NextSelectable(nullptr, true);
  TTBItemViewer* v = first;
  while (v && (v->Item->ItemStyle() & tbisDontSelectFirst)) {
    v = NextSelectable(v, true);
    // When the walk comes round to the first one, each item refuses to be selected first, and that
    // one is taken after all.
    if (v == first) break;
  }
  return v;
}

void TTBView::SelectNextItem(bool Forward) {
  SetSelected(NextSelectable(FSelected, Forward));
  ScrollSelectedIntoView();
}

// Searches from the viewer after From and round to From itself, so pressing the key again moves on
// to the next match. With two enabled items on S, Unique is false, which tells the caller to
// select and not to run at once.
TTBItemViewer* TTBView::FindAccelerator(TTBItemViewer* From, char32_t Key, bool& Unique, bool AcceleratorsOnly) {
  Unique = false;
  ValidatePositions();
  int n = ViewerCount();
  if (n == 0) return nullptr;
  const char32_t key = LowerCaseLetter(Key);
  auto candidate = [&](TTBItemViewer* v) {
    return (v->Show || v->Clipped) && (v->Item->ItemStyle() & tbisSelectable) && v->Item->Visible() &&
           v->CaptionShown();
  };
  auto matches = [&](TTBItemViewer* v, int pass) {
    std::string cap = v->GetCaptionText();
    const char32_t accel = AcceleratorOf(cap);
    if (pass == 0) return accel != 0 && LowerCaseLetter(accel) == key;
    // Captions without an accelerator match by their first letter; a space is left out.
    return accel == 0 && Key != ' ' && !cap.empty() && LowerCaseLetter(FirstCharacterOf(cap)) == key;
  };
  int start = IndexOf(From);
  auto search = [&](int from, int pass, bool enabled) -> int {
    for (int k = 1; k <= n; ++k) {
      int i = ((from < 0 ? -1 : from) + k) % n;
      if (from < 0) i = k - 1;
      TTBItemViewer* v = At(FViewers, i);
      if (candidate(v) && v->Item->Enabled() == enabled && matches(v, pass)) return i;
    }
    return -1;
  };
  // Pass 0 matches the '&' accelerator, pass 1 the first letter of captions
  // that have none;
  // enabled items win over disabled ones in each pass.
  for (int pass = 0; pass < (AcceleratorsOnly ? 1 : 2); ++pass) {
    for (bool enabled : {true, false}) {
      int found = search(start, pass, enabled);
      if (found < 0) continue;
      if (!enabled) Unique = true;
      else Unique = search(found, pass, true) == found;
      return At(FViewers, found);
    }
  }
  return nullptr;
}

void TTBView::ExecuteSelected(bool AGivePriority) {
  if (FSelected && FSelected->Item->Enabled()) {
    // A plain submenu opens with its first item selected. A combo goes on to run its own click,
    // since its arrow part is what opens the popup.
    if (!(FSelected->Item->ItemStyle() & tbisCombo) && OpenChildPopup(true)) return;
    if (FSelected->Item->ItemStyle() & tbisSelectable) {
      FSelected->Execute(AGivePriority);
      return;
    }
  }
  EndModal();
}

// Sets Key to 0 for what it handled and leaves other keys unchanged, so the caller can go on to
// try them as accelerators. Directions depend on the toolbar at the root: a vertical one swaps
// what the arrow pairs do.
void TTBView::KeyDown(uint16_t& Key, TShiftState Shift) {
  TTBView* t = GetToolbarView();
  bool tVertical = t && t->FOrientation == tbvoVertical;
  switch (Key) {
    case VK_TAB: SelectNextItem(!Shift.Contains(ssShift)); break;
    case VK_RETURN: ExecuteSelected(true); break;
    case VK_ESCAPE:
      if (FParentView) FParentView->CancelChildPopups();
      else EndModal();
      break;
    case VK_MENU:
    case VK_F10: EndModal(); break;
    case VK_HOME:
    case VK_END:
      SetSelected(NextSelectable(nullptr, Key == VK_HOME));
      ScrollSelectedIntoView();
      break;
    case VK_LEFT:
    case VK_RIGHT:
      // On a vertical toolbar the menus open sideways, so Left and Right both open the selected
      // one.
      if (this == t && tVertical) {
        OpenChildPopup(true);
        break;
      }
      if (Key == VK_LEFT) {
        if (!t || tVertical) {
          if (FParentView) FParentView->CancelChildPopups();
        } else if (this == t) {
          SelectNextItem(false);
        } else if (t == FParentView) {
          // From a menu directly below a horizontal toolbar, Left goes to the previous button.
          // From a deeper submenu, the branch below just closes that one level.
          t->SelectNextItem(false);
        } else if (FParentView) {
          FParentView->CloseChildPopups();
        }
      } else {
        // Right opens a submenu if there is one. If not, it moves on to the toolbar's next button
        // from however deep the popup is.
        if ((this == t || !OpenChildPopup(true)) && t && !tVertical) t->SelectNextItem(true);
      }
      break;
    case VK_UP:
    case VK_DOWN:
      if (this != t || tVertical) SelectNextItem(Key == VK_DOWN);
      else OpenChildPopup(true);
      break;
    case VK_F1: {
      int ctx = 0;
      // Starts with the selected item here and goes outwards until one has a help context, so an
      // item without one uses that of its menu.
      for (TTBView* v = this; v && ctx == 0; v = v->FParentView)
        if (v->FSelected) ctx = v->FSelected->Item->HelpContext();
      if (ctx != 0) EndModalWithHelp(ctx);
      break;
    }
    default: return;
  }
  Key = 0;
}

// ---------------------------------------------------------------------------
// Mouse and scrolling

void TTBView::UpdateSelection(TPoint Position, bool AllowNewSelection, TWinControl* Under) {
  ValidatePositions();
  uint8_t oldState = FState;
  // In a modal run the selection stays when the mouse is not over an item; a toolbar outside one
  // drops it, which ends the hover look.
  TTBItemViewer* candidate = (FState & vsModal) ? FSelected : nullptr;
  // A Position with X equal to INT_MIN stands for no position and is treated as outside the
  // window.
  bool valid = Position.X != INT_MIN;
  if (valid && FWindow && (Under ? Under : FindControlAtScreenPoint(Position)) == FWindow) {
    FState |= vsMouseInWindow;
    if (FIsPopup) candidate = nullptr;
    if (AllowNewSelection || FSelected) {
      if (TTBItemViewer* v = ViewerFromPoint(FWindow->ScreenToClient(Position))) candidate = v;
    }
  } else {
    FState &= static_cast<uint8_t>(~vsMouseInWindow);
  }
  // While a button is held down the selection is pinned to it, wherever the pointer goes.
  if (FCapture) candidate = FSelected;
  // Leaving a popup clears its selection, unless the selected item's submenu is open: the mouse
  // has probably gone into that submenu, and the item should stay lit.
  if (FIsPopup && (oldState & vsMouseInWindow) && !(FState & vsMouseInWindow) && !FCapture) {
    if (!(FOpenViewer && candidate && (candidate->Item->ItemStyle() & tbisSubmenu))) candidate = nullptr;
  }
  Select(candidate, true);
  // The mouse over the selected viewer itself (not only over the window).
  if (FSelected && valid && FWindow && (FState & vsMouseInWindow)) {
    TPoint p = FWindow->ScreenToClient(Position);
    bool over = FSelected->BoundsRect.Contains(p);
    if (FCapture && over) {
      TPoint local(p.X - FSelected->BoundsRect.Left, p.Y - FSelected->BoundsRect.Top);
      over = FSelected->IsPtInButtonPart(local.X, local.Y);
    }
    if (over != FMouseOverSelected) {
      FMouseOverSelected = over;
      if (FCapture && (FSelected->Item->ItemStyle() & tbisRedrawOnMouseOverChange)) Invalidate(FSelected);
    }
  } else if (FSelected) {
    FMouseOverSelected = false;
  }
  if ((FState & vsModal) && (FState & vsMouseInWindow) && valid && FWindow) {
    TPoint p = FWindow->ScreenToClient(Position);
    if (p.Y >= 0 && p.Y < kScrollArrowZone && FShowUpArrow) {
      StopTimer(tiScrollDown);
      // Tested first, since starting a running timer resets it, and with each mouse move the
      // scroll would be put off again.
      if (!TimerActive(tiScrollUp)) StartTimer(tiScrollUp, 100);
    } else if (p.Y >= FWindow->ClientHeight() - kScrollArrowZone && p.Y < FWindow->ClientHeight() && FShowDownArrow) {
      StopTimer(tiScrollUp);
      if (!TimerActive(tiScrollDown)) StartTimer(tiScrollDown, 100);
    } else {
      StopTimer(tiScrollUp);
      StopTimer(tiScrollDown);
    }
  }
}

// Brings the nearest hidden item into view in one step. With a limit of 200 the lower edge is 200
// - 19 = 181; an item ending at 200 adds 19 to the offset. Separators are skipped, so a step does
// not stop at one.
void TTBView::Scroll(bool Down) {
  ValidatePositions();
  TTBItemViewer* best = nullptr;
  for (TTBItemViewer* v : FViewers) {
    if (!v->Clipped || IsSeparator(v)) continue;
    if (Down) {
      if (v->BoundsRect.Bottom > FMaxHeight - kScrollArrowZone &&
          (!best || v->BoundsRect.Bottom < best->BoundsRect.Bottom))
        best = v;
    } else if (v->BoundsRect.Top < kScrollArrowZone && (!best || v->BoundsRect.Top > best->BoundsRect.Top)) {
      best = v;
    }
  }
  if (!best) return;
  if (Down) FScrollOffset += best->BoundsRect.Bottom - (FMaxHeight - kScrollArrowZone);
  else FScrollOffset -= kScrollArrowZone - best->BoundsRect.Top;
  // The layout clamps the new offset to its range, so the sums above need not.
  UpdatePositions();
}

void TTBView::ScrollSelectedIntoView() {
  if (!FSelected || !FSelected->Clipped) return;
  // A clipped item whose top is at or below the upper arrow strip must lie past the lower edge;
  // otherwise it is hidden at the top.
  if (FSelected->BoundsRect.Top >= kScrollArrowZone) {
    int d = FSelected->BoundsRect.Bottom - (FMaxHeight - kScrollArrowZone);
    if (d == 0) return;
    FScrollOffset += d;
  } else {
    FScrollOffset -= kScrollArrowZone - FSelected->BoundsRect.Top;
  }
  UpdatePositions();
}

void TTBView::CancelMode() {
  EndModal();
  std::vector<TTBView*> chain;
  // The chain is collected before a window is hidden, from the root to the innermost popup, and
  // then worked through backwards so that the innermost disappears first.
  for (TTBView* v = this->GetRootView(); v; v = v->FOpenViewerView) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    (*it)->StopAllTimers();
    // Popup windows are hidden here and not destroyed; the toolbar's own window stays visible.
    if ((*it)->FIsPopup && (*it)->FWindow) (*it)->FWindow->Hide();
  }
}
