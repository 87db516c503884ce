// The switch between a chart panel's raster canvas and the OpenGL canvas,
// with what the GL canvas needs beyond the chart's 3D options: three lights,
// the global ambient light, shininess, antialiasing, shading, the surface
// draw style and the text style. The lights are set up every time the
// canvas builds its model view.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "chart/core/panel.h"
#include "chart/series/gl_canvas.h"
#include "platform/ui/application/classes.h"

class TGrafOpenGL;

// A point or direction of a light, in the chart's 3D space.
class TGLPosition : public TPersistent {
public:
  ZV_CLASS(TGLPosition)
public:
  explicit TGLPosition(TGrafOpenGL* owner = nullptr) : FOwner(owner) {}
  // Copies X, Y and Z.
  void Assign(TPersistent* Source) override;
  // The coordinates; the setters repaint.
  double X() const { return FX; }
  double Y() const { return FY; }
  double Z() const { return FZ; }
  void SetX(double v);
  void SetY(double v);
  void SetZ(double v);
  // All three at once, without a repaint.
  void SetXYZ(double x, double y, double z) { FX = x, FY = y, FZ = z; }
  // All three.
  std::array<double, 3> XYZ() const { return {FX, FY, FZ}; }

private:
  TGrafOpenGL* FOwner;
  double FX = 0, FY = 0, FZ = 0;
};

// A light's colour and whether it shines.
class TGLLight : public TPersistent {
public:
  ZV_CLASS(TGLLight)
public:
  explicit TGLLight(TGrafOpenGL* owner = nullptr) : FOwner(owner) {}
  // Copies colour and visibility.
  void Assign(TPersistent* Source) override;
  // The light's colour (grey).
  TColor Color() const { return FColor; }
  void SetColor(TColor v);
  // Whether the light shines.
  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  // Red, green, blue / 255 and alpha 1.
  std::array<float, 4> GLColor() const;

protected:
  // The component that owns the light (nil when free); told of changes.
  TGrafOpenGL* FOwner;

private:
  TColor FColor = 0x808080;
  bool FVisible = false;
};

// A light with a place, an optional direction and a spot cone.
class TGLLightSource : public TGLLight {
public:
  ZV_CLASS(TGLLightSource)
public:
  explicit TGLLightSource(TGrafOpenGL* owner = nullptr);
  // Copies the place, direction and cone, then the colour.
  void Assign(TPersistent* Source) override;
  // Where the light points (with UseDirection).
  TGLPosition* Direction() const { return FDirection.get(); }
  void SetDirection(TGLPosition* v) { FDirection->Assign(v); }
  // The light stays put when the chart turns (else it turns with it).
  bool FixedPosition() const { return FFixedPosition; }
  void SetFixedPosition(bool v);
  // Where the light is.
  TGLPosition* Position() const { return FPosition.get(); }
  void SetPosition(TGLPosition* v) { FPosition->Assign(v); }
  // The spot cone's angle; 180: light all round.
  double SpotDegrees() const { return FSpotDegrees; }
  void SetSpotDegrees(double v);
  // The light points along Direction.
  bool UseDirection() const { return FUseDirection; }
  void SetUseDirection(bool v);

private:
  std::unique_ptr<TGLPosition> FDirection;
  bool FFixedPosition = false;
  std::unique_ptr<TGLPosition> FPosition;
  double FSpotDegrees = 180;
  bool FUseDirection = false;
};

// The component that switches a panel to the OpenGL canvas (see the top of
// this file).
class TGrafOpenGL : public TComponent {
public:
  ZV_CLASS(TGrafOpenGL)
public:
  explicit TGrafOpenGL(TComponent* AOwner);
  ~TGrafOpenGL() override;

  // The panel draws through OpenGL (off: the raster canvas again).
  bool Active() const { return FActive; }
  void SetActive(bool v);
  // The light everywhere, percent.
  int AmbientLight() const { return FAmbientLight; }
  void SetAmbientLight(int v);
  // Lines and edges smoothed.
  bool Antialias() const { return FAntialias; }
  void SetAntialias(bool v);
  // Surfaces filled, as lines or as dots.
  TGrafCanvasSurfaceStyle DrawStyle() const { return FDrawStyle; }
  void SetDrawStyle(TGrafCanvasSurfaceStyle v);
  // Texts' depth (0: flat), and texts as outlines.
  int FontExtrusion() const { return FFontExtrusion; }
  void SetFontExtrusion(int v);
  bool FontOutlines() const { return FFontOutlines; }
  void SetFontOutlines(bool v);
  // The three lights (the first shines by default); the setters copy.
  TGLLightSource* Light() const { return FLight.get(); }
  void SetLight(TGLLightSource* v) { FLight->Assign(v); }
  TGLLightSource* Light1() const { return FLight1.get(); }
  void SetLight1(TGLLightSource* v) { FLight1->Assign(v); }
  TGLLightSource* Light2() const { return FLight2.get(); }
  void SetLight2(TGLLightSource* v) { FLight2->Assign(v); }
  // Smooth shading (else flat).
  bool ShadeQuality() const { return FShadeQuality; }
  void SetShadeQuality(bool v);
  // How shiny surfaces are (0..1).
  double Shininess() const { return FShininess; }
  void SetShininess(double v);
  // The panel switched; setting it installs the canvas when Active.
  TCustomGrafPanel* GrafPanel() const { return FPanel; }
  void SetGrafPanel(TCustomGrafPanel* panel);
  // After the lights are set up in a paint, and after each change.
  std::function<void(TObject*)> OnInit;
  std::function<void(TObject*)> OnRepaint;

  // The panel's canvas when it is the GL canvas.
  TGLCanvas* Canvas() const;
  // A setting changed: the panel repaints, OnRepaint fires.
  void Changed();
  // Stores a changed number and calls Changed.
  void ChangeDouble(double& field, double value);
  // Installs the GL canvas (Active) or a raster one on the panel.
  void Recreate();
  // Sets the canvas' lights, shininess and antialiasing (each model view).
  void InitCanvas(TGLCanvas* canvas);
  // Switches one GL light on with a light's settings, or off.
  void ApplyLight(TGLLightSource* light, GLenum glLight);
  // Whether the last switch to OpenGL fell back to the raster canvas (no GL).
  bool FellBack() const { return FFellBack; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  bool FActive = false;
  int FAmbientLight = 8;
  bool FAntialias = false;
  TGrafCanvasSurfaceStyle FDrawStyle = tcsSolid;
  int FFontExtrusion = 0;
  bool FFontOutlines = false;
  std::unique_ptr<TGLLightSource> FLight, FLight1, FLight2;
  bool FShadeQuality = true;
  double FShininess = 0.5;
  TCustomGrafPanel* FPanel = nullptr;
  bool FFellBack = false;
};
