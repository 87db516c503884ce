// Panel output: bitmaps, metafiles, clipboard, printer pages, and the base of
// the textual data exporters.
#include <algorithm>

#include "chart/core/panel.h"
#include "chart/core/utilities.h"
#include "platform/gfx/printer.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/streams.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/exchange/clipboard.h"

// Draws the panel onto targets other than the screen: bitmaps, metafiles, the clipboard and
// printer pages, and passes exported text on to clipboard, file or stream. The picture routes end
// in DrawUnbuffered, which turns off the double buffer for one drawing and puts it back, also
// after an error. Metafiles and printing reach it through DrawForMetafile. For a page,
// CalcPrintRect turns percentage margins into a rectangle, PrintRectAsDocument opens and closes
// the print job, and PrintOnCanvas maps panel units onto the page.
void TCustomGrafPanel::DrawUnbuffered(TCanvas* ACanvas, const TRect& R) {
  const bool buffered = BufferedDisplay();
  auto* gdi = dynamic_cast<TGrafCanvas3D*>(FPanelCanvas.get());
  // Output is drawn straight onto the target; the screen buffer survives it.
  if (gdi) gdi->SetKeepBuffer(true);
  auto restore = [&] {
    // Buffering is switched back while the buffer is still marked as kept; releasing the mark
    // first would leave this switch unprotected.
    SetBufferedDisplay(buffered);
    if (gdi) {
      gdi->SetKeepBuffer(false);
      Invalidate();
    }
  };
  try {
    SetBufferedDisplay(false);
    DrawOnCanvas(ACanvas, R);
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// Sets the metafile flag around the drawing and clears it on both ways out, since a flag left on
// would affect the next screen drawing. PrintOnCanvas comes through here too, so pages are drawn
// in the same mode.
void TCustomGrafPanel::DrawForMetafile(TCanvas* ACanvas, const TRect& R) {
  FPanelCanvas->SetDrawingToMetafile(true);
  try {
    DrawUnbuffered(ACanvas, R);
  } catch (...) {
    FPanelCanvas->SetDrawingToMetafile(false);
    throw;
  }
  FPanelCanvas->SetDrawingToMetafile(false);
}

std::unique_ptr<TBitmap> TCustomGrafPanel::RenderBitmap(TColor BackColor, const TRect& R, TPixelFormat PixelFormat) {
  auto bitmap = std::make_unique<TBitmap>();
  // A canvas that renders without GDI gets 24-bit pixels whatever format was asked for.
  bitmap->SetPixelFormat(FPanelCanvas->RendersWithoutGdi() ? pf24bit : PixelFormat);
  // A reversed rectangle gives a size of 0 instead of a negative one.
  bitmap->SetSize(std::max(R.Width(), 0), std::max(R.Height(), 0));
  if (BackColor != clWhite) {  // a new bitmap is white already
    TCanvas* c = bitmap->Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(BackColor);
    c->FillRect(R);
  }
  DrawUnbuffered(bitmap->Canvas(), R);
  return bitmap;
}

std::unique_ptr<TBitmap> TCustomGrafPanel::RenderDefaultBitmap() {
  return RenderBitmap(Color(), GetOutputRect(), pfDevice);
}

void TCustomGrafPanel::SaveRectToBitmapFile(const std::string& FileName, const TRect& R) {
  RenderBitmap(clWhite, R, pfDevice)->SaveToFile(FileName);
}

void TCustomGrafPanel::SaveToBitmapFile(const std::string& FileName) {
  SaveRectToBitmapFile(FileName, GetOutputRect());
}

void TCustomGrafPanel::CopyRectBitmapToClipboard(const TRect& R) {
  // The bitmap is freed at the end of this statement.
  Clipboard()->Assign(RenderBitmap(clWhite, R, pfDevice).get());
}

void TCustomGrafPanel::CopyBitmapToClipboard() { CopyRectBitmapToClipboard(GetOutputRect()); }

std::unique_ptr<TMetafile> TCustomGrafPanel::CreateMetafileOfRect(bool Enhanced, const TRect& R) {
  auto metafile = std::make_unique<TMetafile>();
  metafile->SetEnhanced(Enhanced);
  // At least 1 by 1, even for an empty rectangle, where RenderBitmap goes down to 0.
  metafile->SetWidth(std::max(R.Width(), 1));
  metafile->SetHeight(std::max(R.Height(), 1));
  {
    // The metafile is complete when its canvas goes, also after an error.
    TMetafileCanvas canvas(metafile.get(), nullptr);
    DrawForMetafile(&canvas, R);
  }
  return metafile;
}

void TCustomGrafPanel::SaveRectToMetafile(bool Enhanced, const std::string& FileName, const TRect& R) {
  CreateMetafileOfRect(Enhanced, R)->SaveToFile(FileName);
}

void TCustomGrafPanel::SaveToMetafile(const std::string& FileName) {
  SaveRectToMetafile(true, FileName, GetOutputRect());
}

void TCustomGrafPanel::CopyRectMetafileToClipboard(bool Enhanced, const TRect& R) {
  Clipboard()->Assign(CreateMetafileOfRect(Enhanced, R).get());
}

void TCustomGrafPanel::CopyMetafileToClipboard(bool Enhanced) {
  CopyRectMetafileToClipboard(Enhanced, GetOutputRect());
}

// ---- Printing ----------------------------------------------------------------------

void TCustomGrafPanel::PrintPage() { PrintRectAsDocument(CalcPrintRect()); }

std::string TCustomGrafPanel::DocumentTitle() const { return Name(); }

// Prints R as a job of its own. An unnamed panel leaves the printer's title as it was. BeginDoc
// and the final EndDoc stand outside the try, so Abort answers only to errors while drawing.
void TCustomGrafPanel::PrintRectAsDocument(const TRect& R) {
  TPrinter* printer = Printer();
  if (const std::string title = DocumentTitle(); !title.empty()) printer->SetTitle(title);
  printer->BeginDoc();
  try {
    PrintRectOnPrinterCanvas(R);
  } catch (...) {
    printer->Abort();
    // The job is ended only if the printer still reports one after the abort; the first error then
    // goes on to the caller.
    if (printer->Printing()) printer->EndDoc();
    throw;
  }
  printer->EndDoc();
}

void TCustomGrafPanel::PrintRectOnPrinterCanvas(const TRect& R) { PrintOnCanvas(Printer()->Canvas(), R); }

// Converts Target from page pixels to the logical units PrintOnCanvas maps with, and returns both
// extents. With FPrintResolution 0, a panel 400 wide and a target from 600 to 5400, the logical
// width is 400 and the edges become 50 and 450. A resolution of 50 halves the logical width to
// 200, so the same drawing units cover twice as much paper.
void TCustomGrafPanel::ScaleRectForPrint(TRect& Target, const TRect& PanelRect, int& TargetHeight, int& TargetWidth,
                                         int& LogicalHeight, int& LogicalWidth) {
  // Taken before the edges change, as the scaling below divides by the original size; an empty
  // side is left unscaled.
  TargetWidth = Target.Width();
  TargetHeight = Target.Height();
  const int pw = PanelRect.Width(), ph = PanelRect.Height();
  LogicalWidth = pw - MulDiv(pw, FPrintResolution, 100);
  LogicalHeight = ph - MulDiv(ph, FPrintResolution, 100);
  if (TargetWidth > 0) {
    Target.Left = MulDiv(Target.Left, LogicalWidth, TargetWidth);
    Target.Right = MulDiv(Target.Right, LogicalWidth, TargetWidth);
  }
  if (TargetHeight > 0) {
    Target.Top = MulDiv(Target.Top, LogicalHeight, TargetHeight);
    Target.Bottom = MulDiv(Target.Bottom, LogicalHeight, TargetHeight);
  }
}

void TCustomGrafPanel::PrintOnCanvas(TCanvas* ACanvas, const TRect& R) {
  TRect target = NormalizeRect(R);
  int th, tw, lh, lw;
  ScaleRectForPrint(target, GetOutputRect(), th, tw, lh, lw);
  const int savedMode = ACanvas->GetMapMode();
  const TPoint savedWindowOrg = ACanvas->GetWindowOrgEx(), savedViewportOrg = ACanvas->GetViewportOrgEx();
  const TSize savedWindowExt = ACanvas->GetWindowExtEx(), savedViewportExt = ACanvas->GetViewportExtEx();
  // The mode goes first, because Windows ignores window and viewport extents under the fixed
  // mapping modes.
  ACanvas->SetMapMode(MM_ANISOTROPIC);
  ACanvas->SetWindowOrgEx(0, 0);
  ACanvas->SetWindowExtEx(lw, lh);
  ACanvas->SetViewportExtEx(tw, th);
  ACanvas->SetViewportOrgEx(0, 0);
  // The panel is laid out in screen pixels: fonts too, so that the mapping
  // scales text with everything else (a printer's own resolution would make
  // it as many times larger as the page has more pixels than the screen).
  const int savedFontPpi = ACanvas->Font()->PixelsPerInch();
  ACanvas->Font()->SetPixelsPerInch(ScreenPixelsPerInch);
  // FillBackgroundRect looks at this flag to decide whether the panel colour goes on paper.
  IsPrinting = true;
  HRGN savedClip = nullptr;
  bool hadClip = false;
  const bool clip = ClippingAllowed();
  auto finish = [&] {
    if (clip) {
      // A null region removes clipping, which is right when the canvas had none. Windows selects a
      // copy of the region, so ours can be deleted at once.
      ACanvas->SelectClipRgn(hadClip ? savedClip : nullptr);
      DeleteObject(savedClip);
    }
    IsPrinting = false;
    ACanvas->Font()->SetPixelsPerInch(savedFontPpi);
    ACanvas->SetMapMode(savedMode);
    ACanvas->SetWindowOrgEx(savedWindowOrg.X, savedWindowOrg.Y);
    ACanvas->SetWindowExtEx(savedWindowExt.cx, savedWindowExt.cy);
    ACanvas->SetViewportExtEx(savedViewportExt.cx, savedViewportExt.cy);
    ACanvas->SetViewportOrgEx(savedViewportOrg.X, savedViewportOrg.Y);
  };
  try {
    if (clip) {
      savedClip = CreateRectRgn(0, 0, 0, 0);
      // GetClipRgn returns 1 only when there is a clipping region; for 0 the empty region made
      // above is not used.
      hadClip = ACanvas->GetClipRgn(savedClip) == 1;
      ACanvas->IntersectClipRect(target.Left, target.Top, target.Right, target.Bottom);
    }
    // The handler runs with mapping and clipping in place, so it draws in the same units as the
    // panel.
    if (OnBeforePrint) OnBeforePrint(this, ACanvas, target);
    DrawForMetafile(ACanvas, target);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

TRect TCustomGrafPanel::CalcPrintRect() {
  // The computed margins overwrite PrintMargins and stay after printing.
  if (FPrintProportional) PrintMargins = CalcProportionalMargins();
  TPrinter* printer = Printer();
  const double w = printer->PageWidth(), h = printer->PageHeight();
  // Margins are percentages of the page: 15 on a page 5000 wide puts the left edge at 750 and the
  // right one at 4250.
  return Rect(static_cast<int>(Round(PrintMargins.Left * w / 100)), static_cast<int>(Round(PrintMargins.Top * h / 100)),
              static_cast<int>(w - static_cast<double>(Round(PrintMargins.Right * w / 100))),
              static_cast<int>(h - static_cast<double>(Round(PrintMargins.Bottom * h / 100))));
}

TRect TCustomGrafPanel::CalcProportionalMargins() {
  const TRect out = GetOutputRect();
  const double w = out.Width(), h = out.Height();
  if (w <= 0 || h <= 0) return PrintMargins;  // nothing to keep the ratio of
  double pageW, pageH, c;
  try {
    TPrinter* printer = Printer();
    pageW = printer->PageWidth();
    pageH = printer->PageHeight();
    c = printer->YDPI() > 0 ? static_cast<double>(printer->XDPI()) / printer->YDPI() : 1.0;
  } catch (const EPrinter&) {
    pageW = Screen ? Screen->Width() : 1024;
    pageH = Screen ? Screen->Height() : 768;
    c = 1.0;
  }
  // Two margins of 15 leave 70 percent of side a; times the ratio, that is the room needed along
  // b, and the rest is split in two. For a page of 4000 by 6000 with equal resolutions and a panel
  // of 400 by 200, 2800 wide needs 1400 high; the remaining 4600 is 77 percent, giving 38 after
  // integer division.
  auto margin = [c](double a, double b, double ratio) {
    if (b <= 0) return 15;
    return static_cast<int>(Round((b - (a - a * 30 * 0.01) * ratio * c) * 100 / b)) / 2;
  };
  if (h < w) {
    const int m = margin(pageW, pageH, h / w);
    return Rect(15, m, 15, m);
  }
  const int m = margin(pageH, pageW, w / h);
  return Rect(m, 15, m, 15);
}

// Physical width over height, from the device's size in millimetres: 320 by 200 gives 1.6. A
// height of 0 returns 0.0 instead of dividing, so callers must be ready for that value.
double CanvasAspectRatio(TCanvas* ACanvas) {
  const int height = ACanvas->GetDeviceCaps(VERTSIZE);
  if (height == 0) return 0.0;
  return static_cast<double>(ACanvas->GetDeviceCaps(HORZSIZE)) / height;
}

// ---- Textual export base ---------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TGrafExportData, TPersistent)

std::string TGrafExportData::ExportText() { return ""; }

void TGrafExportData::CopyTextToClipboard() { Clipboard()->SetAsText(ExportText()); }

void TGrafExportData::SaveTextToFile(const std::string& FileName) {
  // The text is built in memory first, so an error in ExportText comes before the file is touched.
  TMemoryStream stream;
  SaveTextToStream(stream);
  stream.SaveToFile(FileName);
}

// Writes the bare bytes at the stream's current position, with no length or terminator; empty text
// writes nothing.
void TGrafExportData::SaveTextToStream(TStream& Stream) {
  const std::string text = ExportText();
  if (!text.empty()) Stream.Write(text.data(), static_cast<int64_t>(text.size()));
}
