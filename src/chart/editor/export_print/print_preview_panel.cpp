// The print preview panel: the page, the previewed chart inside its margins, dragged margins, and printing.
#include "chart/editor/export_print/print_preview_panel.h"

#include <algorithm>
#include <utility>

#include "chart/core/attributes.h"
#include "chart/core/canvas.h"
#include "chart/core/canvas_routines.h"
#include "chart/core/utilities.h"
#include "platform/gfx/printer.h"
#include "platform/rtl/mathutils.h"
#include "platform/ui/application/classes.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/application/forms.h"

namespace {
// Draws a sheet of paper with the previewed panels inside their print margins, lets the mouse drag
// those margins, and prints the panels. A repaint computes the paper rectangle first, then the
// margins rectangle from it; hit testing and dragging work on these two stored rectangles. A drag
// changes the margins rectangle in pixels and writes it back as whole percentages to the first
// panel, from which the next repaint derives it again. Screen and printer output both walk the
// panel list, through a bitmap or through the panel's own vector drawing.
void DeclarePreviewPen(TClassInfo&) {}
}  // namespace

TPreviewChartPen::TPreviewChartPen(TNotifyEvent onChange) : TChartPen(std::move(onChange)) {
  // Described as a chart pen, so its style is stored against its own dotted
  // start; a class of its own is found for it only when registered.
  static const bool described = [] {
    // Runs once, for the first preview pen built. The base attribute classes go in first because
    // the plain pen's class info is passed on as the parent.
    RegisterGrafAttributeClasses();
    const TChartPen plain;
    RegisterForeignClass<TPreviewChartPen>("TPreviewChartPen", GetClassInfo(&plain), &DeclarePreviewPen);
    return true;
  }();
  (void)described;
  SetStyle(psDot);
  SetSmallDots(true);
  // A preview's dotted margin lines are not written as a change.
  StyleDefault = psDot;
}

bool PrintersInstalled() {
  // Tested first, so that a forced absence of printers never reaches the printer object.
  if (TPrinter::ForceNoPrinter()) return false;
  try {
    // Listing the printers can itself raise EPrinter; that counts as having none, while other
    // exceptions pass through to the caller.
    return !Printer()->Printers().empty();
  } catch (const EPrinter&) {
    return false;
  }
}

ZV_CLASS_IMPL(TGrafPreviewPanel, TCustomGrafPanelExtended)
void TGrafPreviewPanel::DeclareProperties(TClassInfo& c) {
  using P = TGrafPreviewPanel;
  // The last argument of these entries repeats the field's initial value in the header, so the two
  // have to be changed together.
  c.Boolean<P>("AllowMove", &P::AllowMove, &P::SetAllowMove, true);
  c.Boolean<P>("AllowResize", &P::AllowResize, &P::SetAllowResize, true);
  c.Boolean<P>("AsBitmap", &P::AsBitmap, &P::SetAsBitmap, false);
  c.Boolean<P>("DragImage", &P::DragImage, &P::SetDragImage, false);
  c.Integer<P>("PaperColor", &P::PaperColor, &P::SetPaperColor, clWhite);
  c.Boolean<P>("ShowImage", &P::ShowImage, &P::SetShowImage, true);
  c.Boolean<P>("SmoothBitmap", &P::SmoothBitmap, &P::SetSmoothBitmap, true);
  c.String<P>("Title", &P::Title, &P::SetTitle);
  const TEnumInfo& orientations = EnumNamesOf<TGrafPreviewPanelOrientation>();
  // No setter: the pen belongs to this panel and is edited in place, as is the paper shadow below.
  c.Object<P, TPreviewChartPen>("Margins", &P::Margins, nullptr);
  c.Enum<P>("Orientation", orientations, &P::Orientation, &P::SetOrientation, ppoDefault);
  c.Object<P, TCustomGrafPanel>("Panel", &P::Panel, &P::SetPanel);
  c.Object<P, TGrafShadow>("PaperShadow", &P::PaperShadow, nullptr);
  c.Method<P, TChangeMarginsEvent>(
      "OnChangeMargins", [](P* p) { return static_cast<bool>(p->OnChangeMargins); },
      [](P* p, TChangeMarginsEvent e) { p->OnChangeMargins = std::move(e); });
  c.Method<P, TGetPaperRectEvent>(
      "OnGetPaperRect", [](P* p) { return static_cast<bool>(p->OnGetPaperRect); },
      [](P* p, TGetPaperRectEvent e) { p->OnGetPaperRect = std::move(e); });
  // The chart panel's own that a preview uses: shadow, gradient, border,
  // back image and the after-draw event.
  c.Object<P, TGrafShadow>("Shadow", &P::Shadow, &P::SetShadow);
  c.Object<P, TCustomGrafGradient>("Gradient", &P::Gradient, &P::SetGradient).WithStored([](TObject* o) {
    return static_cast<P*>(o)->HasGradient();
  });
  c.Object<P, TChartPen>("Border", &P::Border, &P::SetBorder);
  c.Object<P, TPicture>("BackImage", &P::BackImage, &P::SetBackImage).WithStored([](TObject* o) {
    return static_cast<P*>(o)->HasBackImage();
  });
  c.Method<P, TNotifyEvent>(
      "OnAfterDraw", [](P* p) { return static_cast<bool>(p->OnAfterDraw); },
      [](P* p, TNotifyEvent e) { p->OnAfterDraw = std::move(e); });
}

TGrafPreviewPanel::TGrafPreviewPanel(TComponent* AOwner) : TCustomGrafPanelExtended(AOwner) {
  auto repaint = [this](TObject*) { Invalidate(); };
  FMargins = std::make_unique<TPreviewChartPen>(repaint);
  FPaperShadow = std::make_unique<TGrafShadow>(repaint);
  FPaperShadow->SetColor(clGray);
  FPaperShadow->SetUniformSize(4);
  SetView3D(false);
  SetBounds(Left(), Top(), 432, 312);
}

// The previewed panels are not owned. Only the notification link is cut, so that one destroyed
// later does not call back into this object.
TGrafPreviewPanel::~TGrafPreviewPanel() {
  for (TCustomGrafPanel* p : FPanels)
    if (p) p->RemoveFreeNotification(this);
}

void TGrafPreviewPanel::SetOrientation(TGrafPreviewPanelOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  Invalidate();
}

void TGrafPreviewPanel::SetPanel(TCustomGrafPanel* Value) {
  // Also ends a call with null on an empty list, and keeps the panel from previewing itself.
  if (Value == Panel() || Value == this) return;
  // Only the first entry is touched. With {A, B} in the list, null erases A and B becomes the
  // result of Panel().
  if (!FPanels.empty()) {
    if (FPanels.front()) FPanels.front()->RemoveFreeNotification(this);
    if (Value) FPanels.front() = Value;
    else FPanels.erase(FPanels.begin());
  } else if (Value) {
    FPanels.push_back(Value);
  }
  if (Value) {
    Value->FreeNotification(this);
    // Choosing a panel overwrites AsBitmap, so a caller with its own preference sets it after the
    // panel.
    FAsBitmap = Value->PanelCanvas()->RendersWithoutGdi();
  }
  Invalidate();
}

void TGrafPreviewPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomGrafPanelExtended::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Takes out every entry equal to the dying component, so a panel listed twice leaves no dangling
  // pointer.
  const auto gone = std::remove(FPanels.begin(), FPanels.end(), AComponent);
  if (gone != FPanels.end()) {
    FPanels.erase(gone, FPanels.end());
    if (!ComponentState().Contains(csDestroying)) Invalidate();
  }
}

void TGrafPreviewPanel::ApplyOrientation() {
  if (FOrientation == ppoDefault) return;
  Printer()->SetOrientation(FOrientation == ppoPortrait ? poPortrait : poLandscape);
}

// ---- Geometry -----------------------------------------------------------------------------------

TRect TGrafPreviewPanel::CalcPaperRect() {
  // Measuring may also change the printer, since a forced orientation is applied before the page
  // size is read. The measured flag is set only after both sizes were read, so a failure halfway
  // replaces both with the screen's.
  int pageW = 0, pageH = 0;
  bool measured = false;
  if (PrintersInstalled()) {
    try {
      ApplyOrientation();
      pageW = Printer()->PageWidth();
      pageH = Printer()->PageHeight();
      measured = true;
    } catch (const EPrinter&) {
    }
  }
  if (!measured) {
    // Without a printer the paper takes the screen's proportions, so the
    // preview still shows something sensible.
    pageW = Screen ? Screen->Width() : 1024;
    pageH = Screen ? Screen->Height() : 768;
  }
  const TRect client = GetOutputRect();
  const int W = client.Width(), H = client.Height();
  TRect r;
  // The paper is fitted to the panel with a tenth of a margin on the side it
  // fills, centred the other way; the page's proportions are kept.
  if (static_cast<long long>(pageW) * H < static_cast<long long>(pageH) * W) {
    r.Top = static_cast<int>(Round(H / 10.0));
    const int height = H - static_cast<int>(Round(H / 5.0));
    r.Bottom = r.Top + height;
    const int width = pageH > 0 ? MulDiv(pageW, height, pageH) : W;
    r.Left = (W - width) / 2;
    r.Right = r.Left + width;
  } else {
    // The width decides here. A 2970 by 2100 page in the same 432 by 312 panel gets Left 43, width
    // 346, height 245 and Top 33.
    r.Left = static_cast<int>(Round(W / 10.0));
    const int width = W - static_cast<int>(Round(W / 5.0));
    r.Right = r.Left + width;
    const int height = pageW > 0 ? MulDiv(pageH, width, pageW) : H;
    r.Top = (H - height) / 2;
    r.Bottom = r.Top + height;
  }
  // The handler gets the rectangle by reference and runs last, so whatever it leaves there is the
  // paper that margins and dragging use.
  if (OnGetPaperRect) OnGetPaperRect(this, r);
  return r;
}

TRect TGrafPreviewPanel::CalcMarginsRect() {
  // Margins are percentages of the paper; 15% each side until the chart
  // says otherwise.
  TRect m{15, 15, 15, 15};
  if (TCustomGrafPanel* p = Panel()) {
    // Not a pure calculation: proportional margins are stored in the previewed panel. Without a
    // printer its last margins stay in force.
    if (p->PrintProportional() && PrintersInstalled()) p->PrintMargins = p->CalcProportionalMargins();
    m = p->PrintMargins;
  }
  // Reads the stored paper rectangle, so CalcPaperRect must have been called and its result kept
  // before this.
  const TRect& P = FPaperRect;
  const int w = P.Width(), h = P.Height();
  // Paper from 127 to 304 is 177 wide; 15% is 26.55, rounded by MulDiv to 27, so the margins run
  // from 154 to 277.
  return Rect(P.Left + MulDiv(m.Left, w, 100), P.Top + MulDiv(m.Top, h, 100), P.Right - MulDiv(m.Right, w, 100),
              P.Bottom - MulDiv(m.Bottom, h, 100));
}

int TGrafPreviewPanel::HitTest(int X, int Y) const {
  const TRect& r = FMarginsRect;
  // Within 4 pixels of a margin line counts as on it. Hit codes: 1 left,
  // 2 top, 3 right, 4 bottom, 5 inside (move), 6..9 the corners.
  auto near = [](int a, int b) { return std::abs(a - b) <= 4; };
  // Only the distance to each line counts, not where along it the point lies, because the lines
  // are drawn across the whole paper and can be gripped beyond the margins rectangle.
  const bool L = near(X, r.Left), R = near(X, r.Right), T = near(Y, r.Top), B = near(Y, r.Bottom);
  int hit;
  // Corners are tried before edges, since a corner point is near two lines. With Left 154 and Top
  // 69, (156, 66) gives 6 and (156, 150) gives 1.
  if (L && T) hit = 6;
  else if (L && B) hit = 8;
  else if (R && T) hit = 7;
  else if (R && B) hit = 9;
  else if (L) hit = 1;
  else if (R) hit = 3;
  else if (T) hit = 2;
  else if (B) hit = 4;
  else hit = (r.Contains(Point(X, Y)) && FAllowMove) ? 5 : 0;
  // With resizing off, the 4 pixel band along the lines gives 0, not a move, even inside the
  // rectangle.
  if (!FAllowResize && hit != 5) hit = 0;
  return hit;
}

TCursor TGrafPreviewPanel::CursorOfHit(int Hit) {
  switch (Hit) {
    case 1:
    case 3: return crHSplit;
    case 2:
    case 4: return crVSplit;
    case 5: return crGrafHand;
    case 6:
    case 9: return crSizeNWSE;
    case 7:
    case 8: return crSizeNESW;
    default: return crDefault;
  }
}

// ---- Drawing ------------------------------------------------------------------------------------

bool TGrafPreviewPanel::PanelBitmapHeld(TCustomGrafPanel* APanel, const TRect& R) {
  // Works on a copy, as the scaling takes the rectangle by reference. The sizes must be clamped to
  // 1 just as in PanelBitmap, or the answer would be about another bitmap.
  TRect target = R;
  int th, tw, lh, lw;
  APanel->ScaleRectForPrint(target, APanel->GetOutputRect(), th, tw, lh, lw);
  const TSize held = HeldSurfaceSize(std::max(lw, 1), std::max(lh, 1));
  return held.cx == std::max(lw, 1) && held.cy == std::max(lh, 1);
}

bool TGrafPreviewPanel::ShownPart(const TRect& R, TRect& Part) {
  // The whole of R is the answer when no canvas is bound or its size is unknown.
  Part = Rect(0, 0, R.Width(), R.Height());
  const TCanvas* device = PanelCanvas()->BoundCanvas();
  if (!device || device->DeviceWidth() <= 0 || device->DeviceHeight() <= 0) return true;
  TRect shown;
  // For R from -100 to 500 on a device 300 wide, 0 to 300 is shown, which makes Part run from 100
  // to 400.
  if (!IntersectRect(shown, R, Rect(0, 0, device->DeviceWidth(), device->DeviceHeight()))) return false;
  Part = Rect(shown.Left - R.Left, shown.Top - R.Top, shown.Right - R.Left, shown.Bottom - R.Top);
  return true;
}

std::unique_ptr<TBitmap> TGrafPreviewPanel::PanelBitmap(TCustomGrafPanel* APanel, const TRect& R) {
  // The flag must be lowered on both ways out; left set, later screen painting would still count
  // as printing.
  APanel->IsPrinting = true;
  std::unique_ptr<TBitmap> bitmap;
  try {
    TRect target = R;
    int th, tw, lh, lw;
    APanel->ScaleRectForPrint(target, APanel->GetOutputRect(), th, tw, lh, lw);
    // The bitmap has the scaled size lw by lh, not the size of R; callers stretch it into their
    // rectangle.
    bitmap = APanel->RenderBitmap(FPaperColor, Rect(0, 0, std::max(lw, 1), std::max(lh, 1)), pf24bit);
  } catch (...) {
    APanel->IsPrinting = false;
    throw;
  }
  APanel->IsPrinting = false;
  return bitmap;
}

void TGrafPreviewPanel::DrawPanel(TCustomGrafPanel* APanel) {
  TCanvas3D* canvas = PanelCanvas();
  // The clipping question is asked as if printing, so the preview clips as the printed page would.
  APanel->IsPrinting = true;
  const bool clip = APanel->ClippingAllowed();
  APanel->IsPrinting = false;
  // A panel that allows no clipping may draw over its margins, but still not beyond the paper.
  canvas->ClipToRect(clip ? FMarginsRect : FPaperRect);
  try {
    if (FShowImage && FMarginsRect.Width() > 0 && FMarginsRect.Height() > 0) {
      if (FAsBitmap && PanelBitmapHeld(APanel, FMarginsRect)) {
        std::unique_ptr<TBitmap> bitmap = PanelBitmap(APanel, FMarginsRect);
        TRect part;
        // ShownPart comes last because it also fills part; if nothing is visible, the plain
        // stretch below is used.
        if (FSmoothBitmap && bitmap->Width() > 1 && bitmap->Height() > 1 && FMarginsRect.Width() > 1 &&
            FMarginsRect.Height() > 1 && ShownPart(FMarginsRect, part)) {
          // Smoothed where the panel shows the page: margins far beyond the
          // panel cost no more than the panel.
          TBitmap smooth(part.Width(), part.Height(), pf24bit);
          // Gets the full target size and the offset of the visible part, so the small bitmap
          // holds just that window of the scaled picture.
          SmoothStretchPart(bitmap.get(), &smooth, 0, {FMarginsRect.Width(), FMarginsRect.Height()},
                            part.TopLeft());  // the best filter
          canvas->StretchDraw(Rect(FMarginsRect.Left + part.Left, FMarginsRect.Top + part.Top,
                                   FMarginsRect.Left + part.Right, FMarginsRect.Top + part.Bottom),
                              &smooth);
        } else {
          canvas->StretchDraw(FMarginsRect, bitmap.get());
        }
      } else {
        TRect target = FMarginsRect;
        int th, tw, lh, lw;
        APanel->IsPrinting = true;
        APanel->ScaleRectForPrint(target, APanel->GetOutputRect(), th, tw, lh, lw);
        std::unique_ptr<TMetafile> metafile;
        try {
          metafile = APanel->CreateMetafileOfRect(true, Rect(0, 0, std::max(lw, 1), std::max(lh, 1)));
        } catch (...) {
          APanel->IsPrinting = false;
          throw;
        }
        APanel->IsPrinting = false;
        canvas->StretchDraw(FMarginsRect, metafile.get());
      }
    }
  } catch (...) {
    canvas->RemoveClipRegion();
    throw;
  }
  canvas->RemoveClipRegion();
}

void TGrafPreviewPanel::DrawMarginLines(TCanvas* Canvas) {
  if (!Canvas || !FMargins->Visible()) return;
  TPen* pen = Canvas->Pen();
  pen->SetColor(FMargins->Color());
  pen->SetStyle(FMargins->Style());
  pen->SetWidth(1);
  // Under this mode a second identical drawing restores the pixels. The clear brush and
  // transparent background keep the gaps between dots from changing pixels that way.
  pen->SetMode(pmNotXor);
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->SetBkMode(TRANSPARENT);
  const TRect& m = FMarginsRect;
  const TRect& p = FPaperRect;
  // Right and Bottom are exclusive, so Left - 1 and Right put both lines just outside the printed
  // area.
  for (int x : {m.Left - 1, m.Right}) {
    Canvas->MoveTo(x, p.Top + 1);
    Canvas->LineTo(x, p.Bottom);
  }
  for (int y : {m.Top - 1, m.Bottom}) {
    Canvas->MoveTo(p.Left + 1, y);
    Canvas->LineTo(p.Right, y);
  }
  Canvas->SetBkMode(OPAQUE);
  // Back to plain copying, as this canvas is shared with other drawing that would otherwise
  // combine with what is below it.
  pen->SetMode(pmCopy);
}

void TGrafPreviewPanel::DrawChartContents(const TRect& Bounds) {
  PaintBackground(Bounds);
  // Must precede CalcMarginsRect, which takes its percentages of this rectangle.
  FPaperRect = CalcPaperRect();
  TCanvas3D* canvas = PanelCanvas();
  TPen* pen = canvas->CanvasPen();
  pen->SetStyle(psSolid);
  pen->SetWidth(1);
  pen->SetColor(clBlack);
  pen->SetMode(pmCopy);
  canvas->CanvasBrush()->SetStyle(bsSolid);
  canvas->CanvasBrush()->SetColor(FPaperColor);
  canvas->RectangleOfRect(FPaperRect);
  FPaperShadow->DrawRectShadow(canvas, FPaperRect);
  FMarginsRect = CalcMarginsRect();
  for (size_t i = 0; i < FPanels.size(); ++i)
    if (FPanels[i]) DrawPanel(FPanels[i]);
  // Drawn once, on top of the finished panels, so that a drag can erase the lines by drawing them
  // a second time.
  DrawMarginLines(canvas->BoundCanvas());
  if (OnAfterDraw) OnAfterDraw(this);
}

// ---- Dragging -----------------------------------------------------------------------------------

void TGrafPreviewPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomGrafPanelExtended::MouseDown(Button, Shift, X, Y);
  // The rectangles are otherwise filled only by painting; a press before the first paint computes
  // them here.
  if (FPaperRect.Width() <= 0) {
    FPaperRect = CalcPaperRect();
    FMarginsRect = CalcMarginsRect();
  }
  FDragMode = HitTest(X, Y);
  // Only a move needs its starting point; edges and corners follow the pointer's absolute
  // position.
  if (FDragMode == 5) {
    FStart = Point(X, Y);
    FStartMargins = FMarginsRect;
  }
}

void TGrafPreviewPanel::TakeMargins() {
  TCustomGrafPanel* p = Panel();
  if (!p) return;
  const TRect& P = FPaperRect;
  const TRect& r = FMarginsRect;
  // Must be off before the next repaint, or CalcMarginsRect would replace the dragged margins with
  // proportional ones.
  p->SetPrintProportional(false);
  // The reverse of CalcMarginsRect, in whole percentages, so a repaint may shift a line slightly:
  // on paper 177 wide starting at 127, a Left of 156 becomes 16%, which is drawn at 155.
  p->PrintMargins = Rect(MulDiv(r.Left - P.Left, 100, P.Width()), MulDiv(r.Top - P.Top, 100, P.Height()),
                         MulDiv(P.Right - r.Right, 100, P.Width()), MulDiv(P.Bottom - r.Bottom, 100, P.Height()));
  if (OnChangeMargins) OnChangeMargins(this, true, p->PrintMargins);
}

void TGrafPreviewPanel::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomGrafPanelExtended::MouseMove(Shift, X, Y);
  const TRect& P = FPaperRect;
  // Outside the paper a drag keeps its last position and resumes when the pointer returns.
  if (X < P.Left || X >= P.Right || Y < P.Top || Y >= P.Bottom) return;
  if (FDragMode == 0) {
    SetCursor(CursorOfHit(HitTest(X, Y)));
    return;
  }
  // Erases the lines at their old place, so it has to run before the rectangle changes; the call
  // at the end draws them anew.
  if (!FDragImage) DrawMarginLines(ControlCanvas());
  TRect& r = FMarginsRect;
  // These helpers ignore a position that would reach the opposite side, so the rectangle never
  // turns empty or inverted.
  auto left = [&] {
    if (P.Left <= X && X < r.Right) r.Left = X;
  };
  auto top = [&] {
    if (P.Top <= Y && Y < r.Bottom) r.Top = Y;
  };
  auto right = [&] {
    if (r.Left < X && X <= P.Right) r.Right = X;
  };
  auto bottom = [&] {
    if (r.Top < Y && Y <= P.Bottom) r.Bottom = Y;
  };
  switch (FDragMode) {
    case 1: left(); break;
    case 2: top(); break;
    case 3: right(); break;
    case 4: bottom(); break;
    case 6: left(), top(); break;
    case 7: right(), top(); break;
    case 8: left(), bottom(); break;
    case 9: right(), bottom(); break;
    case 5: {
      const int dx = X - FStart.X, dy = Y - FStart.Y;
      TRect n;
      // Measured from the rectangle at the press, not from the last step. Pushed left, it stops at
      // the paper with its size kept; pushed right, it is cut: 154 to 277 moved by 40 on paper
      // ending at 304 becomes 194 to 304. Moving back restores the width.
      n.Left = std::max(FStartMargins.Left + dx, P.Left);
      n.Top = std::max(FStartMargins.Top + dy, P.Top);
      n.Right = std::min(n.Left + FStartMargins.Width(), P.Right);
      n.Bottom = std::min(n.Top + FStartMargins.Height(), P.Bottom);
      if (P.Contains(Point(n.Left, n.Top)) && n.Right <= P.Right && n.Bottom <= P.Bottom) r = n;
      break;
    }
    default: break;
  }
  TakeMargins();
  if (FDragImage) Invalidate();
  else DrawMarginLines(ControlCanvas());
}

void TGrafPreviewPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomGrafPanelExtended::MouseUp(Button, Shift, X, Y);
  const bool dragged = FDragMode != 0;
  FDragMode = 0;
  // Without DragImage only the lines moved, so the chart is redrawn at its new place on release.
  if (dragged && !FDragImage) Invalidate();
}

// ---- Printing -----------------------------------------------------------------------------------

void TGrafPreviewPanel::Print() {
  if (FPanels.empty()) return;
  const TCursor saved = Screen ? Screen->Cursor() : crDefault;
  if (Screen) Screen->SetCursor(crHourGlass);
  TPrinter* printer = Printer();
  try {
    // Orientation and title have to be set before BeginDoc opens the document.
    ApplyOrientation();
    printer->SetTitle(!FTitle.empty() ? FTitle : Panel() ? Panel()->DocumentTitle() : std::string());
    printer->BeginDoc();
    try {
      // No new page is started between panels, so they all land on one page, each at its own print
      // rectangle.
      for (TCustomGrafPanel* p : FPanels) {
        if (!p) continue;
        const TRect r = p->CalcPrintRect();
        if (FAsBitmap) {
          std::unique_ptr<TBitmap> bitmap = PanelBitmap(p, r);
          printer->Canvas()->StretchDraw(r, bitmap.get());
        } else {
          p->PrintRectOnPrinterCanvas(r);
        }
      }
      // Called before EndDoc, so the handler can still add to the printed page.
      if (OnAfterDraw) OnAfterDraw(this);
    } catch (...) {
      // EndDoc follows only if the printer still reports printing after the abort; the outer
      // handler then restores the cursor.
      printer->Abort();
      if (printer->Printing()) printer->EndDoc();
      throw;
    }
    printer->EndDoc();
  } catch (...) {
    if (Screen) Screen->SetCursor(saved);
    throw;
  }
  if (Screen) Screen->SetCursor(saved);
}
