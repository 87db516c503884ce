// The OpenGL component: switches a panel to the GL canvas and keeps its lights, shading and text style.
#include "chart/series/opengl_component.h"

#include <cstdio>

#include "platform/ui/application/enumnames.h"
#include "platform/ui/controls/controls.h"
#include "platform/ui/controls/uitypes.h"

namespace {

// Connects a chart panel to either the GL canvas or the raster one and holds the settings the GL
// canvas is given. Light and position objects keep a pointer to the owning component, so their
// setters end in Changed, which repaints the panel and fires OnRepaint. Activating or attaching a
// panel leads to Recreate, which builds a canvas, copies the text, shading and draw style into it
// and hooks InitCanvas to it. Lights, ambient light, shininess and antialiasing travel later, when
// the canvas calls that hook. The panel is not owned: free notification clears the pointer when it
// goes away.
constexpr GLenum GL_LIGHT0 = 0x4000, GL_LIGHT1 = 0x4001, GL_LIGHT2 = 0x4002;

const TEnumInfo& SurfaceStyleEnumInfo() { return EnumNamesOf<TGrafCanvasSurfaceStyle>(); }

bool gFallbackReported = false;

}  // namespace

// ---- TGLPosition ----

ZV_CLASS_IMPL(TGLPosition, TPersistent)
void TGLPosition::DeclareProperties(TClassInfo& c) {
  using P = TGLPosition;
  c.Float<P>("X", ftDouble, &P::X, &P::SetX, 0.0L);
  c.Float<P>("Y", ftDouble, &P::Y, &P::SetY, 0.0L);
  c.Float<P>("Z", ftDouble, &P::Z, &P::SetZ, 0.0L);
}

// Goes through SetXYZ, so copying a position causes no repaint. A null source or one of another
// type fails the cast and is left to the base class.
void TGLPosition::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TGLPosition*>(Source)) {
    SetXYZ(p->FX, p->FY, p->FZ);
    return;
  }
  TPersistent::Assign(Source);
}

// The field is passed by reference, so the owner compares, stores and repaints in one place; a
// position without an owner just stores the value.
void TGLPosition::SetX(double v) {
  if (FOwner) FOwner->ChangeDouble(FX, v);
  else FX = v;
}
void TGLPosition::SetY(double v) {
  if (FOwner) FOwner->ChangeDouble(FY, v);
  else FY = v;
}
void TGLPosition::SetZ(double v) {
  if (FOwner) FOwner->ChangeDouble(FZ, v);
  else FZ = v;
}

// ---- TGLLight ----

ZV_CLASS_IMPL(TGLLight, TPersistent)
void TGLLight::DeclareProperties(TClassInfo& c) {
  using L = TGLLight;
  // The stored default is the colour a light starts with, so every colour
  // survives a save and load.
  c.Integer<L>("Color", &L::Color, &L::SetColor, 0x808080).WithIdents(&ColorIdents());
  // No single default would fit: the component turns Light on in its constructor, while Light1 and
  // Light2 start hidden.
  c.Boolean<L>("Visible", &L::Visible, &L::SetVisible, std::nullopt);
}

// Writes the fields directly instead of using the setters, so Changed is not called; FOwner is
// left as it is.
void TGLLight::Assign(TPersistent* Source) {
  if (auto* l = dynamic_cast<TGLLight*>(Source)) {
    FColor = l->FColor;
    FVisible = l->FVisible;
    return;
  }
  TPersistent::Assign(Source);
}

void TGLLight::SetColor(TColor v) {
  if (v == FColor) return;
  FColor = v;
  if (FOwner) FOwner->Changed();
}

void TGLLight::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  if (FOwner) FOwner->Changed();
}

// ColorToRGB first resolves system colours to real ones. The starting grey 0x808080 gives 128 /
// 255, about 0.502, in red, green and blue.
std::array<float, 4> TGLLight::GLColor() const {
  const TColorRef c = ColorToRGB(FColor);
  return {static_cast<float>(GetRValue(c)) / 255.0f, static_cast<float>(GetGValue(c)) / 255.0f,
          static_cast<float>(GetBValue(c)) / 255.0f, 1.0f};
}

// ---- TGLLightSource ----

ZV_CLASS_IMPL(TGLLightSource, TGLLight)
void TGLLightSource::DeclareProperties(TClassInfo& c) {
  using L = TGLLightSource;
  c.Object<L, TGLPosition>("Direction", &L::Direction, &L::SetDirection);
  c.Boolean<L>("FixedPosition", &L::FixedPosition, &L::SetFixedPosition, false);
  c.Object<L, TGLPosition>("Position", &L::Position, &L::SetPosition);
  c.Float<L>("SpotDegrees", ftDouble, &L::SpotDegrees, &L::SetSpotDegrees, 180.0L);
  c.Boolean<L>("UseDirection", &L::UseDirection, &L::SetUseDirection, false);
}

TGLLightSource::TGLLightSource(TGrafOpenGL* owner)
    : TGLLight(owner),
      FDirection(std::make_unique<TGLPosition>(owner)),
      FPosition(std::make_unique<TGLPosition>(owner)) {
  // SetXYZ is needed here because it does not call the owner. The component creates its lights in
  // its initializer list, before its FPanel is initialized, and SetX would reach Changed, which
  // reads FPanel.
  FDirection->SetXYZ(0, 0, -1);
  FPosition->SetXYZ(-100, -100, -100);
}

void TGLLightSource::Assign(TPersistent* Source) {
  if (auto* l = dynamic_cast<TGLLightSource*>(Source)) {
    FDirection->Assign(l->FDirection.get());
    FFixedPosition = l->FFixedPosition;
    FPosition->Assign(l->FPosition.get());
    FSpotDegrees = l->FSpotDegrees;
    FUseDirection = l->FUseDirection;
  }
  // Runs for other sources too: a plain TGLLight still passes on its colour and visibility, and an
  // unrelated type reaches the base class.
  TGLLight::Assign(Source);
}

void TGLLightSource::SetFixedPosition(bool v) {
  if (v == FFixedPosition) return;
  FFixedPosition = v;
  if (FOwner) FOwner->Changed();
}

void TGLLightSource::SetSpotDegrees(double v) {
  if (v == FSpotDegrees) return;
  FSpotDegrees = v;
  if (FOwner) FOwner->Changed();
}

void TGLLightSource::SetUseDirection(bool v) {
  if (v == FUseDirection) return;
  FUseDirection = v;
  if (FOwner) FOwner->Changed();
}

// ---- TGrafOpenGL ----

ZV_CLASS_IMPL(TGrafOpenGL, TComponent)
void TGrafOpenGL::DeclareProperties(TClassInfo& c) {
  using G = TGrafOpenGL;
  c.Boolean<G>("Active", &G::Active, &G::SetActive, false);
  c.Integer<G>("AmbientLight", &G::AmbientLight, &G::SetAmbientLight);
  c.Boolean<G>("Antialias", &G::Antialias, &G::SetAntialias, false);
  c.Enum<G>("DrawStyle", SurfaceStyleEnumInfo(), &G::DrawStyle, &G::SetDrawStyle, tcsSolid);
  c.Integer<G>("FontExtrusion", &G::FontExtrusion, &G::SetFontExtrusion, 0);
  c.Boolean<G>("FontOutlines", &G::FontOutlines, &G::SetFontOutlines, false);
  c.Object<G, TGLLightSource>("Light", &G::Light, &G::SetLight);
  c.Object<G, TGLLightSource>("Light1", &G::Light1, &G::SetLight1);
  c.Object<G, TGLLightSource>("Light2", &G::Light2, &G::SetLight2);
  c.Boolean<G>("ShadeQuality", &G::ShadeQuality, &G::SetShadeQuality, true);
  c.Float<G>("Shininess", ftDouble, &G::Shininess, &G::SetShininess, 0.0L);
  // After Active: a description read switches the panel once, when it is named.
  c.Object<G, TCustomGrafPanel>("GrafPanel", &G::GrafPanel, &G::SetGrafPanel);
  // The getter only tells whether a handler is set; the handler itself cannot be read back this
  // way.
  c.Method<G, TNotifyEvent>(
      "OnInit", [](G* g) { return static_cast<bool>(g->OnInit); },
      [](G* g, TNotifyEvent e) { g->OnInit = std::move(e); });
  c.Method<G, TNotifyEvent>(
      "OnRepaint", [](G* g) { return static_cast<bool>(g->OnRepaint); },
      [](G* g, TNotifyEvent e) { g->OnRepaint = std::move(e); });
}

TGrafOpenGL::TGrafOpenGL(TComponent* AOwner)
    : TComponent(AOwner),
      FLight(std::make_unique<TGLLightSource>(this)),
      FLight1(std::make_unique<TGLLightSource>(this)),
      FLight2(std::make_unique<TGLLightSource>(this)) {
  // By now the members are initialized, so the Changed this triggers finds no panel and no handler
  // and does nothing more.
  FLight->SetVisible(true);
}

// A GL canvas keeps a callback that captures this component, so an active panel gets a fresh
// raster canvas before the component is gone.
TGrafOpenGL::~TGrafOpenGL() {
  if (FPanel) {
    FPanel->GLComponent = nullptr;
    FPanel->RemoveFreeNotification(this);
    if (FActive) FPanel->ReplaceCanvas(std::make_unique<TGrafCanvas3D>());
  }
}

// Null without a panel, and also when the panel holds a raster canvas, as it does after a
// fallback.
TGLCanvas* TGrafOpenGL::Canvas() const { return FPanel ? dynamic_cast<TGLCanvas*>(FPanel->PanelCanvas()) : nullptr; }

void TGrafOpenGL::Changed() {
  if (FPanel) FPanel->Repaint();
  if (OnRepaint) OnRepaint(this);
}

void TGrafOpenGL::ChangeDouble(double& field, double value) {
  if (field == value) return;
  field = value;
  Changed();
}

// Does nothing without a panel; the settings then wait in their fields until SetGrafPanel calls
// this again.
void TGrafOpenGL::Recreate() {
  if (!FPanel) return;
  FFellBack = false;
  if (FActive) {
    // Without a GL the chart keeps painting on the raster canvas.
    if (!CreateGLRenderingContext(1, 1)) {
      FFellBack = true;
      if (!gFallbackReported) {
        std::fprintf(stderr, "Chart: OpenGL is not available here; the chart is drawn without it\n");
        gFallbackReported = true;
      }
      FPanel->ReplaceCanvas(std::make_unique<TGrafCanvas3D>());
      return;
    }
    auto canvas = std::make_unique<TGLCanvas>();
    canvas->FontMode = FFontOutlines ? 1 : 0;
    canvas->DrawStyle = FDrawStyle;
    canvas->ShadeQuality = FShadeQuality;
    canvas->FontExtrusion = FFontExtrusion;
    canvas->OnInit = [this](TGLCanvas* c) { InitCanvas(c); };
    // Has to be read before ReplaceCanvas, while the panel still has its previous canvas.
    if (FPanel->PanelCanvas()) canvas->SetBufferedDisplay(FPanel->PanelCanvas()->GetBufferedDisplay());
    FPanel->ReplaceCanvas(std::move(canvas));
  } else {
    FPanel->ReplaceCanvas(std::make_unique<TGrafCanvas3D>());
  }
}

void TGrafOpenGL::InitCanvas(TGLCanvas* canvas) {
  if (!canvas) return;
  canvas->SetAmbientLight(FAmbientLight);
  ApplyLight(FLight.get(), GL_LIGHT0);
  ApplyLight(FLight1.get(), GL_LIGHT1);
  ApplyLight(FLight2.get(), GL_LIGHT2);
  canvas->SetShininess(FShininess);
  canvas->SetAntialias(FAntialias);
  // Comes last, so a handler can override the lights and material set above.
  if (OnInit) OnInit(this);
}

// Works on the panel's installed canvas, and makes no GL call unless that canvas is live.
void TGrafOpenGL::ApplyLight(TGLLightSource* light, GLenum glLight) {
  TGLCanvas* canvas = Canvas();
  if (!canvas || !canvas->Live()) return;
  if (!light->Visible()) {
    GL.glDisable(glLight);
    return;
  }
  // GL transforms a light's position by the model-view matrix current when it is set. Leaving the
  // rotation out during SetLight keeps the light in place while the chart turns; it must be
  // switched on again afterwards for the drawing.
  if (light->FixedPosition()) canvas->DisableRotation();
  canvas->SetLight(glLight, light->GLColor(), light->SpotDegrees(), light->UseDirection(), light->Direction()->XYZ(),
                   light->Position()->XYZ());
  if (light->FixedPosition()) canvas->EnableRotation();
}

// After a fallback Active is still true, so setting true again returns early; a new attempt needs
// false first, then true.
void TGrafOpenGL::SetActive(bool v) {
  if (v == FActive) return;
  FActive = v;
  Recreate();
}

void TGrafOpenGL::SetGrafPanel(TCustomGrafPanel* panel) {
  if (panel == FPanel) return;
  if (FPanel) {
    FPanel->GLComponent = nullptr;
    FPanel->RemoveFreeNotification(this);
  }
  FPanel = panel;
  // The link back and the free notification are in place before Recreate installs a canvas. With
  // Active off, that is a new raster canvas.
  if (FPanel) {
    FPanel->GLComponent = this;
    FPanel->FreeNotification(this);
    Recreate();
  } else {
    FActive = false;
  }
}

// Nothing is pushed to the canvas here: InitCanvas reads the field when the model view is next
// built.
void TGrafOpenGL::SetAmbientLight(int v) {
  if (v == FAmbientLight) return;
  FAmbientLight = v;
  Changed();
}

void TGrafOpenGL::SetAntialias(bool v) {
  if (v == FAntialias) return;
  FAntialias = v;
  Changed();
}

void TGrafOpenGL::SetDrawStyle(TGrafCanvasSurfaceStyle v) {
  FDrawStyle = v;
  // While inactive or fallen back there is no GL canvas to update; the stored value is copied by
  // the next Recreate.
  if (TGLCanvas* c = FActive ? Canvas() : nullptr) {
    c->DrawStyle = v;
    Changed();
  }
}

void TGrafOpenGL::SetFontExtrusion(int v) {
  FFontExtrusion = v;
  if (TGLCanvas* c = FActive ? Canvas() : nullptr) {
    // The next text builds the glyphs again in the new style.
    c->DeleteFont();
    c->FontExtrusion = v;
    c->InvalidateView();
  }
}

void TGrafOpenGL::SetFontOutlines(bool v) {
  FFontOutlines = v;
  if (TGLCanvas* c = FActive ? Canvas() : nullptr) {
    // The next text builds the glyphs again in the new style.
    c->DeleteFont();
    c->FontMode = v ? 1 : 0;
    c->InvalidateView();
  }
}

void TGrafOpenGL::SetShadeQuality(bool v) {
  if (v == FShadeQuality) return;
  FShadeQuality = v;
  if (TGLCanvas* c = FActive ? Canvas() : nullptr) {
    c->ShadeQuality = v;
    c->InvalidateView();
  }
}

void TGrafOpenGL::SetShininess(double v) {
  ChangeDouble(FShininess, v);
  if (FPanel) FPanel->Repaint();
}

void TGrafOpenGL::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Forgetting the panel keeps later setters and the destructor from calling into an object that
  // is being destroyed.
  if (Operation == opRemove && AComponent == FPanel) {
    FPanel = nullptr;
    FActive = false;
  }
}
