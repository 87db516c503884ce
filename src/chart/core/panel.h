// The chart panel: the window control every chart draws in. It owns the 3D
// canvas all drawing goes through, the 3D view options, the frame around the
// chart (border pen, rounded corners, bevels, shadow), the margins that place
// the chart rectangle, the print settings and the event listeners (tools and
// editors). Its drawing pass prepares the canvas, computes the chart
// rectangle, calls DrawChartContents and finishes the canvas.
//
// The same unit renders a panel into bitmaps, metafiles, the clipboard and
// printer pages, and holds the extended panel with zoom and panning
// settings, a background gradient and a back image.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/attributes.h"
#include "chart/core/canvas.h"
#include "chart/core/view_3d.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/metafile.h"
#include "platform/ui/controls/extctrls.h"

class TCustomGrafPanel;
class TStream;

// Whether a margin or position is in percent of the room it is taken from, or in pixels.
enum TGrafUnits : int { muPercent, muPixels };
const TEnumInfo& GrafUnitsEnumInfo();

// Before the panel is drawn onto a printer canvas: the canvas and the rectangle.
using TGrafPrintEvent = std::function<void(TObject* Sender, TCanvas* Canvas, const TRect& R)>;

// ---- Events sent to listeners ------------------------------------------------

// A notice a panel sends to its listeners (series changes, mouse, page).
class TGrafEvent : public TObject {
public:
  std::string ClassName() const override { return "TGrafEvent"; }
  // The panel that broadcast the event.
  TCustomGrafPanel* Sender = nullptr;
};

// A button pressed or released, or the mouse moved.
enum TGrafMouseEventKind { pmeDown, pmeUp, pmeMove };

// A mouse event relayed to the panel's listeners.
class TGrafMouseEvent : public TGrafEvent {
public:
  std::string ClassName() const override { return "TGrafMouseEvent"; }
  // What happened, with which button and keys, at which client pixel.
  TGrafMouseEventKind Kind = pmeDown;
  TMouseButton Button = mbLeft;
  TShiftState Shift;
  int X = 0;
  int Y = 0;
};

// View3D changed.
class TGrafView3DEvent : public TGrafEvent {
public:
  std::string ClassName() const override { return "TGrafView3DEvent"; }
};

// A tool or editor that hears the panel's events. Listeners are not owned:
// a listener removes itself (RemoveListener) before it goes.
class IPanelEventListener {
public:
  virtual ~IPanelEventListener() = default;
  // One event of the panel; a mouse event may be kept from later listeners
  // by setting the panel's MouseCancelled.
  virtual void HandlePanelEvent(TGrafEvent* Event) = 0;
};

// The objects told of a panel's events (grids, editors, linked tools);
// they are not owned.
class TGrafEventListeners : public TObject {
public:
  std::string ClassName() const override { return "TGrafEventListeners"; }
  // The listeners, in the order they hear events.
  int Count() const { return static_cast<int>(FItems.size()); }
  IPanelEventListener* GetListener(int Index) const;
  // -1 when the listener is not listed.
  int IndexOf(IPanelEventListener* Listener) const;
  // The listener's index; a listener is never listed twice.
  int AddListener(IPanelEventListener* Listener);
  // The index it had, or -1 when it was not listed.
  int RemoveListener(IPanelEventListener* Listener);

private:
  std::vector<IPanelEventListener*> FItems;
};

// ---- Mouse drag state ----------------------------------------------------------

// The rectangle a zoom or pan drag has covered so far.
class TZoomPanning : public TPersistent {
  ZV_CLASS(TZoomPanning)
public:
  TZoomPanning() = default;
  // Begins a drag at a pixel: both corners there, Active set.
  void StartAt(int X, int Y);
  // Makes (StartX, StartY) the smaller corner.
  void Normalize();

  // A drag is under way; its start and current (or last) corner.
  bool Active = false;
  int StartX = 0;
  int StartY = 0;
  int EndX = 0;
  int EndY = 0;
};

// ---- The panel ------------------------------------------------------------------

// A panel that never paints a caption.
class TCustomPanelNoCaption : public TCustomPanel {
  ZV_CLASS(TCustomPanelNoCaption)
public:
  explicit TCustomPanelNoCaption(TComponent* AOwner);
};

// The base of every chart panel: the 3D options, margins, printing and
// export, the drawing canvas, and the listeners.
class TCustomGrafPanel : public TCustomPanelNoCaption {
  ZV_CLASS(TCustomGrafPanel)
public:
  explicit TCustomGrafPanel(TComponent* AOwner);
  ~TCustomGrafPanel() override;

  // Publishes the panel's properties on a descendant's class description
  // (the chart control and the free-drawing panel publish them).
  static void PublishPanelProperties(TClassInfo& c);

  // ---- New virtual operations, in slot order ----
  // The colour behind the chart.
  virtual TColor GetPanelColor() { return Color(); }
  // Draws the chart contents into the drawing bounds; nothing here.
  virtual void DrawChartContents(const TRect& Bounds);
  // The change handler of owned objects: repaints.
  virtual void HandleChange(TObject* Sender);
  // One drawing pass of the whole panel onto any canvas and rectangle. A
  // pass of a panel that nothing was changed in since the last one, onto a
  // rectangle of the same place and size, shows the picture that pass left
  // in the canvas's buffer again (PictureInputs).
  virtual void DrawOnCanvas(TCanvas* ACanvas, const TRect& ARect);
  // The client rectangle with a parent window, else (0, 0, Width, Height).
  virtual TRect GetOutputRect();
  // The frame: border pen, outer bevel, border width, inner bevel.
  virtual void PaintBorderAndBevels(TRect R);

  // Moves with every change the panel is told of (Invalidate, which every
  // setter of the panel and of its parts calls), whether it repaints or not:
  // a picture kept from an earlier pass is of the state before.
  unsigned long long Changes() const { return FChanges; }

  // ---- Change operations: store, and repaint only when the value differs ----
  void ChangeString(std::string& Field, const std::string& Value);
  // A NaN compares equal (and is not stored).
  void ChangeDouble(double& Field, double Value);
  void ChangeColor(TColor& Field, TColor Value);
  void ChangeBoolean(bool& Field, bool Value);
  void ChangeInteger(int& Field, int Value);

  // ---- Properties ----
  // The line around the whole panel (hidden by default); setting copies a pen.
  TChartHiddenPen* Border() const { return FBorder.get(); }
  void SetBorder(TChartPen* Value);
  // The corner size of a rounded window; 0 or less: a rectangular window.
  int BorderRound() const { return FBorderRound; }
  void SetBorderRound(int Value);
  // Drawing goes to an off-screen buffer first (the canvas' setting).
  bool BufferedDisplay() const;
  void SetBufferedDisplay(bool Value);
  // The room between the panel's frame and the chart, in MarginUnits, by
  // side: index 0 left, 1 top, 2 right, 3 bottom.
  int GetMarginSide(int Index) const { return FMargins[Index & 3]; }
  void SetMarginSide(int Index, int Value);
  int MarginLeft() const { return FMargins[0]; }
  void SetMarginLeft(int Value) { SetMarginSide(0, Value); }
  int MarginTop() const { return FMargins[1]; }
  void SetMarginTop(int Value) { SetMarginSide(1, Value); }
  int MarginRight() const { return FMargins[2]; }
  void SetMarginRight(int Value) { SetMarginSide(2, Value); }
  int MarginBottom() const { return FMargins[3]; }
  void SetMarginBottom(int Value) { SetMarginSide(3, Value); }
  // Whether the margins are percent of the panel's size or pixels.
  TGrafUnits MarginUnits() const { return FMarginUnits; }
  void SetMarginUnits(TGrafUnits Value);
  // Draws in black and greys (the canvas' setting).
  bool Monochrome() const;
  void SetMonochrome(bool Value);
  // Printing keeps the panel's proportions (the margins are recomputed).
  bool PrintProportional() const { return FPrintProportional; }
  void SetPrintProportional(bool Value) { FPrintProportional = Value; }
  // Percent by which the drawing's logical size shrinks when printed (0: the
  // panel's size): above 0 prints text and lines larger, below 0 smaller.
  int PrintResolution() const { return FPrintResolution; }
  void SetPrintResolution(int Value) { FPrintResolution = Value; }
  // The whole panel's drop shadow; setting copies a shadow.
  TGrafShadow* Shadow() const { return FShadow.get(); }
  void SetShadow(TGrafShadow* Value);
  // Whether the chart is drawn in 3D.
  bool View3D() const { return FView3D; }
  // A change sends one TGrafView3DEvent to every listener.
  void SetView3D(bool Value);
  // How the 3D view is turned, zoomed and moved; setting copies options.
  TView3DOptions* View3DOptions() const { return FView3DOptions.get(); }
  void SetView3DOptions(TView3DOptions* Value);
  // Before the panel is drawn onto a printer.
  TGrafPrintEvent OnBeforePrint;

  // ---- Canvas and listeners ----
  // The canvas every part of the chart draws through.
  TCanvas3D* PanelCanvas() const { return FPanelCanvas.get(); }
  // The control's own platform canvas, which the panel canvas binds to on screen.
  TCanvas* ControlCanvas() const { return FControlCanvas; }
  // Installs another canvas (the OpenGL one), which takes the old canvas's
  // settings; nil is ignored.
  void ReplaceCanvas(std::unique_ptr<TCanvas3D> ACanvas);
  // The OpenGL switch attached to this panel (set and cleared by it).
  TComponent* GLComponent = nullptr;
  // The tools and editors told of the panel's events (add with AddListener).
  TGrafEventListeners* Listeners() const { return FListeners.get(); }
  // A listener going away takes itself off the list.
  void RemoveListener(IPanelEventListener* Listener);
  // Sends the event to every listener in order (nothing while the panel is
  // being destroyed); a cancelled mouse event stops there. Returns the event.
  TGrafEvent* NotifyListeners(TGrafEvent* Event);
  // Tells the listeners of a mouse event (when there are any).
  void NotifyMouseListeners(TGrafMouseEventKind Kind, TMouseButton Button, TShiftState Shift, int X, int Y);

  // ---- Layout ----
  // ChartArea from DrawBounds less frame and margins (unless ChartAreaFixed).
  void AdjustChartArea();
  // Keeps ChartArea inside DrawBounds and at least one pixel; updates its size and centre.
  void NormalizeChartRect();
  // Margin Index (0 left .. 3 bottom) in pixels of DrawBounds.
  int MarginInPixels(int Index) const;
  // Whether drawing may clip now (never on a canvas without the device interface).
  bool ClippingAllowed();
  // ApplyBrush on the panel canvas; a hatch in equal colours is kept visible.
  void ApplyBrushColors(TColor ForeColor, TChartBrush* Brush, TColor BackColor);
  // A drawing pass onto the control's own canvas.
  void DrawToOwnCanvas();
  // Applies or removes the rounded window region.
  void MakeWindowRounded();
  // The rounded window region in use (empty when the window is rectangular).
  const TRect& WindowRoundRect() const { return FWindowRoundRect; }

  // ---- Output (bitmaps, metafiles, clipboard, printer) ----
  // A drawing pass straight onto ACanvas (buffering off; the screen buffer is kept).
  void DrawUnbuffered(TCanvas* ACanvas, const TRect& R);
  // The same, marked as a metafile pass (no blending).
  void DrawForMetafile(TCanvas* ACanvas, const TRect& R);
  // A new bitmap of R's size holding the panel, filled with BackColor first
  // (clWhite: not filled).
  std::unique_ptr<TBitmap> RenderBitmap(TColor BackColor, const TRect& R, TPixelFormat PixelFormat);
  // The whole panel on its own colour.
  std::unique_ptr<TBitmap> RenderDefaultBitmap();
  // The panel (or a rectangle of it) saved as a bitmap file or put on the
  // clipboard, on white.
  void SaveRectToBitmapFile(const std::string& FileName, const TRect& R);
  void SaveToBitmapFile(const std::string& FileName);
  void CopyRectBitmapToClipboard(const TRect& R);
  void CopyBitmapToClipboard();
  // The panel as a metafile (enhanced or of the old format); the caller owns it.
  std::unique_ptr<TMetafile> CreateMetafileOfRect(bool Enhanced, const TRect& R);
  // The metafile written to a new file.
  void SaveRectToMetafile(bool Enhanced, const std::string& FileName, const TRect& R);
  // Always an enhanced metafile.
  void SaveToMetafile(const std::string& FileName);
  // The metafile of a rectangle, or of the whole panel, on the clipboard.
  void CopyRectMetafileToClipboard(bool Enhanced, const TRect& R);
  void CopyMetafileToClipboard(bool Enhanced);
  // Prints the panel as one document, within PrintMargins.
  void PrintPage();
  // One printer document with the panel in the rectangle (printer pixels).
  void PrintRectAsDocument(const TRect& R);
  // The printed document's title: the panel's name (empty when it has none,
  // and the printer's title is then left as it is). Every print job of a
  // panel takes its title here.
  std::string DocumentTitle() const;
  // Inside a document already begun.
  void PrintRectOnPrinterCanvas(const TRect& R);
  // The panel laid out at its own size and scaled into a rectangle of any canvas.
  void PrintOnCanvas(TCanvas* ACanvas, const TRect& R);
  // The printer rectangle for PrintMargins (recomputed first when proportional).
  TRect CalcPrintRect();
  // Margins that leave 70 % of the page along the panel's longer side.
  TRect CalcProportionalMargins();
  // The mapping sizes of PrintOnCanvas; Target comes back in logical units.
  void ScaleRectForPrint(TRect& Target, const TRect& PanelRect, int& TargetHeight, int& TargetWidth, int& LogicalHeight,
                         int& LogicalWidth);

  // ---- Public state ----
  // Series get a depth slot each in 3D (else they share one).
  bool UseZOrder = true;
  // When False, Invalidate does nothing (bulk changes without repaints).
  bool RepaintOnChange = true;
  // Set during a mouse event to keep it from further listeners.
  bool MouseCancelled = false;
  // The rectangle of the current drawing pass.
  TRect DrawBounds;
  // The plot's rectangle: DrawBounds less frame, margins, titles, legend and
  // axes (as the paint cycle takes them off).
  TRect ChartArea;
  // ChartArea was set from outside and is not recomputed.
  bool ChartAreaFixed = false;
  // ChartArea's size and centre.
  int ChartAreaWidth = 0;
  int ChartAreaHeight = 0;
  int ChartAreaCenterX = 0;
  int ChartAreaCenterY = 0;
  // The pixels the 3D depth spans across and up (set by the axis panel).
  int DepthExtentX = 0;
  int DepthExtentY = 0;
  // Percent of the page: left, top, right, bottom.
  TRect PrintMargins{15, 15, 15, 15};
  // The panel is drawing onto a printer (no bevels, no background unless asked).
  bool IsPrinting = false;
  // The cursor put back when the mouse leaves the control.
  TCursor SavedCursor = crDefault;
  // The drag of a mouse pan under way.
  TZoomPanning PanningState;
  // The component that installed a replacement canvas (carried only).
  TComponent* CanvasProvider = nullptr;

  // ---- Overrides ----
  // Repaints (unless RepaintOnChange is off), the buffer marked stale.
  void Invalidate() override;
  // Copies the panel's settings.
  void Assign(TPersistent* Source) override;
  // Reads the border style of old streams.
  void DefineProperties(TFiler* Filer) override;
  // A new size rounds the window again (with BorderRound).
  void Resize() override;
  // The mouse is told to the listeners.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void DblClick() override;

  // A bitmap of the whole panel, for assigning the panel to graphics and
  // pictures.
  void AssignToGraphic(TGraphic* Dest);
  void AssignToPicture(TPicture* Dest);

protected:
  void Loaded() override;
  // A new window: the canvas forgets the options it cached (the next pass sets them).
  void CreateWnd() override;
  void Paint() override;
  // What a pass draws from besides the panel's changes and its rectangle,
  // as numbers (the fields drawing reads that no setter guards; a
  // descendant adds its series' values): a pass keeps its picture for a
  // pass with the same numbers. False when a pass must always draw anew.
  virtual bool PictureInputs(std::vector<unsigned long long>& Inputs);
  void CMMouseLeave(TMessage& M) override;
  void CMSysColorChange(TMessage& M) override;
  void WMGetDlgCode(TMessage& M) override;
  void WMEraseBkgnd(TMessage& M) override;

  // The canvas the chart draws through (owned) and the window's canvas.
  std::unique_ptr<TCanvas3D> FPanelCanvas;
  TCanvas* FControlCanvas = nullptr;

private:
  std::unique_ptr<TGrafEventListeners> FListeners;
  std::unique_ptr<TChartHiddenPen> FBorder;
  int FBorderRound = 0;
  int FMargins[4] = {3, 4, 3, 4};
  TGrafUnits FMarginUnits = muPercent;
  bool FPrintProportional = true;
  int FPrintResolution = 0;
  std::unique_ptr<TGrafShadow> FShadow;
  bool FView3D = true;
  std::unique_ptr<TView3DOptions> FView3DOptions;
  bool FRoundingInProgress = false;
  TRect FWindowRoundRect;
  unsigned long long FChanges = 0;
  // What the picture in the canvas's buffer was drawn from; Valid only
  // while the buffer holds it.
  struct TKeptPicture {
    // Rect: the area drawn; Changes: the change count then; Inputs: what else it drew from.
    bool Valid = false;
    TRect Rect;
    unsigned long long Changes = 0;
    std::vector<unsigned long long> Inputs;
  } FKept;
};

// Physical width / height of the canvas's device (0 when the height is 0).
double CanvasAspectRatio(TCanvas* ACanvas);

// ---- Textual export base -----------------------------------------------------

// The base of data exports (text, XML, ...); it holds the options they share.
class TGrafExportData : public TPersistent {
  ZV_CLASS(TGrafExportData)
public:
  TGrafExportData() = default;
  // The exported text; empty here.
  virtual std::string ExportText();
  // ExportText on the clipboard as plain text.
  virtual void CopyTextToClipboard();
  // Creates (or truncates) the file; it is closed also on an error.
  virtual void SaveTextToFile(const std::string& FileName);
  // The bytes of ExportText, no terminator, no header.
  virtual void SaveTextToStream(TStream& Stream);
};

// ---- Zoom, panning and back image ----------------------------------------------

// Which ways a mouse zoom changes the scales.
enum TGrafZoomDirection : int { tzdHorizontal, tzdVertical, tzdBoth };
// Which ways the mouse may pan the chart.
enum TPanningMode : int { pmNone, pmHorizontal, pmVertical, pmBoth };
// How a back image fills its place: stretched, tiled, centred, or at Left, Top.
enum TGrafBackImageMode : int { pbmStretch, pbmTile, pbmCenter, pbmCustom };
const TEnumInfo& GrafZoomDirectionEnumInfo();
const TEnumInfo& PanningModeEnumInfo();
const TEnumInfo& GrafBackImageModeEnumInfo();

// Outline of the rubber-band rectangle; white, changes repaint nothing.
class TGrafZoomPen : public TChartPen {
public:
  // White; registers its class for streaming.
  TGrafZoomPen();
  std::string ClassName() const override { return "TGrafZoomPen"; }
  // The colour left out when stored.
  TColor DefaultColor = clWhite;
};

// Fill of the rubber-band rectangle; white and clear.
class TGrafZoomBrush : public TChartBrush {
public:
  // White; registers its class for streaming.
  TGrafZoomBrush();
  std::string ClassName() const override { return "TGrafZoomBrush"; }
};

// The mouse zoom: which button, its pen and brush, animation and direction.
class TGrafZoom : public TZoomPanning {
  ZV_CLASS(TGrafZoom)
public:
  TGrafZoom() = default;
  ~TGrafZoom() override;
  // Copies all but MinimumPixels and UpLeftZooms from another TGrafZoom;
  // ignores anything else.
  void Assign(TPersistent* Source) override;

  // Whether dragging with the mouse zooms.
  bool Allow() const { return FAllow; }
  void SetAllow(bool Value) { FAllow = Value; }
  // The chart moves to the new scales in AnimatedSteps steps.
  bool Animated() const { return FAnimated; }
  void SetAnimated(bool Value) { FAnimated = Value; }
  int AnimatedSteps() const { return FAnimatedSteps; }
  void SetAnimatedSteps(int Value) { FAnimatedSteps = Value; }
  // Created on first use.
  TGrafZoomBrush* Brush();
  bool HasBrush() const { return FBrush != nullptr; }
  // Nil frees it; anything else is copied into it.
  void SetBrush(TChartBrush* Value);
  // Which ways the zoom changes the scales.
  TGrafZoomDirection Direction() const { return FDirection; }
  void SetDirection(TGrafZoomDirection Value) { FDirection = Value; }
  // Keys that must be held for a drag to zoom.
  TShiftState KeyShift() const { return FKeyShift; }
  void SetKeyShift(TShiftState Value) { FKeyShift = Value; }
  // A drag must cover more than this many pixels each way it zooms to zoom.
  int MinimumPixels() const { return FMinimumPixels; }
  void SetMinimumPixels(int Value) { FMinimumPixels = Value; }
  // The button that drags the zoom rectangle.
  TMouseButton MouseButton() const { return FMouseButton; }
  void SetMouseButton(TMouseButton Value) { FMouseButton = Value; }
  // The rectangle's outline, created on first use; nil frees it, anything
  // else is copied into it.
  TGrafZoomPen* Pen();
  bool HasPen() const { return FPen != nullptr; }
  void SetPen(TChartPen* Value);
  // A drag towards the upper left zooms too (else it undoes the zoom).
  bool UpLeftZooms() const { return FUpLeftZooms; }
  void SetUpLeftZooms(bool Value) { FUpLeftZooms = Value; }

private:
  bool FAllow = true;
  bool FAnimated = false;
  int FAnimatedSteps = 8;
  std::unique_ptr<TGrafZoomBrush> FBrush;
  TGrafZoomDirection FDirection = tzdBoth;
  TShiftState FKeyShift;
  int FMinimumPixels = 16;
  TMouseButton FMouseButton = mbLeft;
  std::unique_ptr<TGrafZoomPen> FPen;
  bool FUpLeftZooms = false;
};

// The picture behind a chart: stretched, tiled, centred or at an offset.
// Publishes Inside, Left, Mode and Top; the picture streams as its "Data".
class TBackImage : public TPicture {
public:
  // Empty; registers its class for streaming.
  TBackImage();
  std::string ClassName() const override { return "TBackImage"; }
  // From another TBackImage also the four settings; then the picture.
  // Hides the picture's own Assign, which knows only the graphic.
  void Assign(const TPicture* Source);

  // Drawn inside the chart rectangle (by the chart) instead of over the panel.
  bool Inside() const { return FInside; }
  void SetInside(bool Value);
  // Where a pbmCustom image sits.
  int Left() const { return FLeft; }
  void SetLeft(int Value);
  // How the image fills its place.
  TGrafBackImageMode Mode() const { return FMode; }
  void SetMode(TGrafBackImageMode Value);
  int Top() const { return FTop; }
  void SetTop(int Value);

private:
  void SettingChanged();
  bool FInside = false;
  int FLeft = 0;
  TGrafBackImageMode FMode = pbmStretch;
  int FTop = 0;
};

// A panel with a background gradient and picture, zoom and panning.
class TCustomGrafPanelExtended : public TCustomGrafPanel {
  ZV_CLASS(TCustomGrafPanelExtended)
public:
  explicit TCustomGrafPanelExtended(TComponent* AOwner);
  ~TCustomGrafPanelExtended() override;

  // Publishes AllowPanning, BackImage, BackImageInside, BackImageMode,
  // BackImageTransp, Gradient, Zoom and the four events on a descendant's
  // class description.
  static void PublishExtendedProperties(TClassInfo& c);

  // ---- New virtual operations, in slot order ----
  // The gradient, or the panel colour (not on paper unless PrintPanelBackground).
  virtual void FillBackgroundRect(const TRect& R);
  // Shadow, fill, back image and frame.
  virtual void PaintBackground(const TRect& R);
  // Fires OnUndoZoom, repaints, clears ZoomedIn.
  virtual void RevertZoom();

  // Which ways the mouse may pan the chart.
  TPanningMode AllowPanning() const { return FAllowPanning; }
  void SetAllowPanning(TPanningMode Value) { FAllowPanning = Value; }
  // Created on first use.
  TGrafGradient* Gradient();
  bool HasGradient() const { return FGradient != nullptr; }
  // Nil frees it; anything else is copied into it.
  void SetGradient(TCustomGrafGradient* Value);
  // The mouse zoom's settings; setting copies them.
  TGrafZoom* Zoom() const { return FZoom.get(); }
  void SetZoom(TGrafZoom* Value);
  // Switches mouse zooming on or off.
  void SetZoomAllowed(bool Value) { FZoom->SetAllow(Value); }
  // The chart shows a zoomed part now.
  bool ZoomedIn = false;

  // Created on first use.
  TBackImage* BackImage();
  bool HasBackImage() const { return FBackImage != nullptr; }
  // Nil frees it; anything else is copied into it.
  void SetBackImage(const TPicture* Value);
  // A back image exists and holds a graphic.
  bool BackImageAssigned() const;
  // The back image's Inside, Mode and transparency, through the panel.
  bool BackImageInside() const;
  void SetBackImageInside(bool Value);
  TGrafBackImageMode BackImageMode();
  void SetBackImageMode(TGrafBackImageMode Value);
  bool BackImageTransp() const;
  void SetBackImageTransp(bool Value);

  // Draws the back image into a rectangle, at depth z when z > 0.
  void DrawBackImage(const TRect& R, int Z);
  // The rubber-band rectangle of Zoom, in not-xor mode.
  void DrawZoomFrame();

  // After a whole paint, after mouse panning, after the zoom is undone, after
  // a zoom.
  TNotifyEvent OnAfterDraw;
  TNotifyEvent OnScroll;
  TNotifyEvent OnUndoZoom;
  TNotifyEvent OnZoom;

  // Copies zoom, panning, gradient and back image, then the panel's settings.
  void Assign(TPersistent* Source) override;
  // Streams PrintMargins, and reads the zoom settings of old streams.
  void DefineProperties(TFiler* Filer) override;

private:
  TPanningMode FAllowPanning = pmBoth;
  std::unique_ptr<TGrafGradient> FGradient;
  std::unique_ptr<TGrafZoom> FZoom;
  std::unique_ptr<TBackImage> FBackImage;
};
