// The OpenGL switch of a chart on the recording GL: which canvas the panel
// gets, with which settings, and the lights set up at every model view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chart/core/chart.h"
#include "chart/series/opengl_component.h"
#include "glshim.h"
#include "platform/gfx/bitmap.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/exchange/streaming.h"

namespace {

// Drives the chart's OpenGL switch against a GL that records each call as text, so a check is a
// search for strings such as "glEnable(16384)" in the log. The fixture installs the recording GL
// before it sizes the chart, and its switch starts with no panel, so each test picks the order in
// which panel and active state are set. The paint helper draws into a bitmap, and the log then
// holds what that one pass issued. Tests that build their own chart or form repeat the install and
// unload by hand.
struct TShimChart {
  TShimChart() {
    glshim::Install();
    chart.SetBounds(0, 0, 300, 200);
    chart.SetView3D(true);
  }
  ~TShimChart() {
    // Members are destroyed only after this body has run, so without the explicit reset the switch
    // would outlive the unloaded libraries.
    gl.reset();
    UnloadOpenGLLibraries();
  }
  void Paint() {
    glshim::Log.clear();
    chart.DrawOnCanvas(image.Canvas(), Rect(0, 0, 300, 200));
  }
  TChart chart{nullptr};
  std::unique_ptr<TGrafOpenGL> gl = std::make_unique<TGrafOpenGL>(nullptr);
  TBitmap image{300, 200};
};

TEST(GLComponent, ActiveWithoutPanelWaitsThenInstallsWithItsSettings) {
  TShimChart s;
  s.gl->SetActive(true);
  s.gl->SetFontOutlines(true);
  s.gl->SetDrawStyle(tcsWire);
  s.gl->SetShadeQuality(false);
  s.gl->SetFontExtrusion(3);
  // With no panel there is no GL canvas to take the settings above, so the switch has to keep them
  // and hand them over once a panel arrives.
  EXPECT_EQ(dynamic_cast<TGLCanvas*>(s.chart.PanelCanvas()), nullptr);
  s.gl->SetGrafPanel(&s.chart);
  EXPECT_EQ(s.chart.GLComponent, s.gl.get());
  TGLCanvas* canvas = s.gl->Canvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->FontMode, 1);
  EXPECT_EQ(canvas->DrawStyle, tcsWire);
  EXPECT_FALSE(canvas->ShadeQuality);
  EXPECT_EQ(canvas->FontExtrusion, 3);
  // The wire style turns every polygon into lines.
  s.Paint();
  EXPECT_TRUE(glshim::Called("glPolygonMode(1032,6913)"));
  // Destroying the switch gives the panel its raster canvas back.
  s.gl.reset();
  EXPECT_EQ(s.chart.GLComponent, nullptr);
  EXPECT_NE(dynamic_cast<TGrafCanvas3D*>(s.chart.PanelCanvas()), nullptr);
}

TEST(GLComponent, AWindowDescriptionNamesThePanelAfterActive) {
  // The form is rebuilt from text further down, where its children are named by class, so their
  // classes are registered first.
  RegisterClasses({&TForm::StaticClass(), &TChart::StaticClass(), &TGrafOpenGL::StaticClass()});
  glshim::Install();
  const char* names[] = {"Active",       "AmbientLight", "Antialias", "DrawStyle", "FontExtrusion",
                         "FontOutlines", "Light",        "Light1",    "Light2",    "ShadeQuality",
                         "Shininess",    "GrafPanel",    "OnInit",    "OnRepaint"};
  const auto props = TGrafOpenGL::StaticClass().Properties();
  std::vector<std::string> published;
  for (const TPropInfo* p : props) published.push_back(p->Name);
  size_t at = 0;
  for (const char* n : names) {
    const auto it = std::find(published.begin(), published.end(), n);
    ASSERT_NE(it, published.end()) << n;
    // The position may jump forward but not back, so other properties may sit between the listed
    // ones.
    EXPECT_GE(static_cast<size_t>(it - published.begin()), at) << n << " in declaration order";
    at = static_cast<size_t>(it - published.begin());
  }
  TForm form(nullptr);
  form.SetName("FormFourier");
  auto* chart = new TChart(&form);
  chart->SetName("ChartMap");
  chart->SetParent(&form);
  auto* gl = new TGrafOpenGL(&form);
  gl->SetName("GLMap");
  gl->SetGrafPanel(chart);
  gl->SetActive(true);
  const std::string text = ComponentToText(&form);
  // The link is written as the chart's name, which is why the chart is named before the form is
  // saved.
  EXPECT_NE(text.find("GrafPanel = ChartMap"), std::string::npos) << text;

  TForm copy(nullptr);
  TextToComponent(text, &copy);
  auto* chart2 = dynamic_cast<TChart*>(copy.FindComponent("ChartMap"));
  auto* gl2 = dynamic_cast<TGrafOpenGL*>(copy.FindComponent("GLMap"));
  ASSERT_NE(chart2, nullptr);
  ASSERT_NE(gl2, nullptr);
  // The reference must resolve to the chart inside the copy, not to the one on the first form.
  EXPECT_EQ(gl2->GrafPanel(), chart2);
  EXPECT_EQ(chart2->GLComponent, gl2);
  EXPECT_TRUE(gl2->Active());
  EXPECT_NE(gl2->Canvas(), nullptr) << "the OpenGL canvas is installed";
  UnloadOpenGLLibraries();
}

TEST(GLComponent, LightsAreSetUpAtEveryModelView) {
  TShimChart s;
  s.gl->SetGrafPanel(&s.chart);
  s.gl->SetActive(true);
  s.gl->Light1()->SetVisible(false);
  s.gl->Light2()->SetVisible(true);
  s.gl->Light2()->SetColor(clRed);
  s.gl->Light2()->SetFixedPosition(true);
  s.Paint();
  EXPECT_TRUE(glshim::Called("glLightModelfv(2899,0.08,0.08,0.08,1)"));
  EXPECT_TRUE(glshim::Called("glEnable(16384)"));                // Light
  EXPECT_TRUE(glshim::Called("glDisable(16385)"));               // Light1, invisible
  // Pure red gives the components 1, 0, 0 with an alpha of 1.
  EXPECT_TRUE(glshim::Called("glLightfv(16386,4608,1,0,0,1)"));  // Light2's colour as its ambient term
  EXPECT_TRUE(glshim::Called("glMateriali(1032,5633,64)"));
  // The fixed light is placed in the flat pixel frame.
  const auto& log = glshim::Log;
  // Matches only the start of an entry, so the coordinates that follow need not be known. The log
  // is captured by reference and Paint clears it, so iterators found before a paint must not be
  // used after it.
  auto at = [&](const std::string& prefix) {
    return std::find_if(log.begin(), log.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
  };
  auto light2 = at("glLightfv(16386,4611");
  ASSERT_NE(light2, log.end());
  // Searches backwards from the light's entry, so only a push recorded before it counts.
  auto push = std::find(std::make_reverse_iterator(light2), log.rend(), "glPushMatrix()");
  ASSERT_NE(push, log.rend());
  // Ambient 0 with every light invisible: lighting stays off after the set-up.
  s.gl->SetAmbientLight(0);
  // Light1 has been invisible since the first half of the test, so these two calls leave no light
  // on.
  s.gl->Light()->SetVisible(false);
  s.gl->Light2()->SetVisible(false);
  s.Paint();
  auto ambient = at("glLightModelfv(2899,0,0,0,1)");
  ASSERT_NE(ambient, log.end());
  // Starting at the ambient entry ignores any disable recorded before the set-up.
  EXPECT_NE(std::find(ambient, log.end(), std::string("glDisable(2896)")), log.end());
  for (const char* light : {"glEnable(16384)", "glEnable(16385)", "glEnable(16386)"})
    EXPECT_EQ(std::find(ambient, log.end(), std::string(light)), log.end()) << light;
}

TEST(GLComponent, PanelRemovedClearsTheLink) {
  TShimChart s;
  auto chart = std::make_unique<TChart>(nullptr);
  s.gl->SetActive(true);
  s.gl->SetGrafPanel(chart.get());
  // Proves the GL canvas was really installed, otherwise the cleared link below would show little.
  ASSERT_NE(dynamic_cast<TGLCanvas*>(chart->PanelCanvas()), nullptr);
  chart.reset();
  EXPECT_EQ(s.gl->GrafPanel(), nullptr);
  // Losing the panel also switches the component off, unlike the first test, where it was active
  // with no panel yet.
  EXPECT_FALSE(s.gl->Active());
}

}  // namespace

namespace {

// Makes the chart's own Paint callable from the test, since its error handling differs from that
// of DrawOnCanvas.
struct TPaintableChart : TChart {
  TPaintableChart() : TChart(nullptr) {}
  using TChart::Paint;
};

TEST(GLComponent, AFailedGLPaintStaysInThePaintAndTheNextStartsAfresh) {
  glshim::Install();
  {
    TPaintableChart chart;
    chart.SetBounds(0, 0, 200, 100);
    TGrafOpenGL gl(nullptr);
    gl.SetGrafPanel(&chart);
    gl.SetActive(true);
    ASSERT_NE(chart.ControlCanvas(), nullptr);
    glshim::FailAfter = "glViewport";
    glshim::Error = 1281;
    EXPECT_NO_THROW(chart.Paint());
    // Drawn elsewhere the error reaches the caller with its label.
    glshim::Error = 1281;
    TBitmap image(200, 100);
    try {
      chart.DrawOnCanvas(image.Canvas(), Rect(0, 0, 200, 100));
      ADD_FAILURE() << "no error";
    } catch (const EGLCanvasError& e) {
      // The text joins the label of the failing step to the injected error code, 1281.
      EXPECT_EQ(e.Message(), "ViewPort 1281");
    }
    // The failed pass left GL state behind: the next one makes a new context.
    glshim::FailAfter.clear();
    // Emptied so that the set-up call checked below can only come from this third pass.
    glshim::Log.clear();
    chart.DrawOnCanvas(image.Canvas(), Rect(0, 0, 200, 100));
    EXPECT_TRUE(glshim::Called("glColorMaterial"));
    gl.SetGrafPanel(nullptr);
  }
  UnloadOpenGLLibraries();
}

}  // namespace

namespace {

TEST(GLComponent, ChangingTheTextStyleRebuildsTheGlyphs) {
  TShimChart s;
  s.chart.Title()->Text()->SetText("T");
  s.gl->SetGrafPanel(&s.chart);
  s.gl->SetActive(true);
  s.Paint();
  // A count above zero first, so that the zero below means glyphs were dropped rather than never
  // built.
  ASSERT_GT(s.gl->Canvas()->FontCount(), 0);
  EXPECT_TRUE(glshim::Called("gluTessBeginPolygon"));  // filled glyphs
  s.gl->SetFontOutlines(true);
  // The setter itself discards the glyphs, before any new paint.
  EXPECT_EQ(s.gl->Canvas()->FontCount(), 0);
  s.Paint();
  EXPECT_TRUE(glshim::Called("glNewList"));  // built again, as outlines
  EXPECT_FALSE(glshim::Called("gluTessBeginPolygon"));
}

}  // namespace
