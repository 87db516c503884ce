// The controls each window builds, as a reviewed listing: class, name, text,
// place and size, tab order, state, font, hint, items, what holds it in
// place as the window is sized, a spin edit's range, a grid's shape and the
// events wired.
// A change to how windows make their controls must leave every listing as
// it is (ZELVORA_UPDATE_GOLDEN=1 writes them anew; review the difference).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <locale>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/analysis/fourierwindow.h"
#include "app/analysis/rdfwindow.h"
#include "app/editors/constraintswindow.h"
#include "app/editors/generalwindow.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/newinputwizard.h"
#include "app/editors/parameterswindow.h"
#include "app/editors/peakwidthwindow.h"
#include "app/editors/periodictable.h"
#include "app/editors/phasedatabase.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/samplewindow.h"
#include "app/editors/scatteringwindow.h"
#include "app/editors/sourcespectrum.h"
#include "app/editors/xyztransform.h"
#include "app/main/aboutbox.h"
#include "app/main/preferences.h"
#include "app/main/updatewindow.h"
#include "app/refine/patternplot.h"
#include "app/refine/refinewindow.h"
#include "app/refine/scalesdialog.h"
#include "app/refine/watchwindow.h"
#include "app/text/macroplot.h"
#include "app/text/macrowindow.h"
#include "app/text/texteditor.h"
#include "chart/core/chart.h"
#include "grid/support/base_grid.h"
#include "mainwindowtest.h"
#include "modeleditortest.h"
#include "platform/ui/application/taborder.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/lists/grids.h"
#include "programtest.h"
#include "toolbar/dock.h"

namespace windowlayouttest {

std::string Events(TControl* c) {
  std::string s;
  auto add = [&](bool set, const char* name) {
    if (set) s += std::string(s.empty() ? "" : ",") + name;
  };
  add(bool(c->OnClick), "Click");
  add(bool(c->OnDblClick), "DblClick");
  add(bool(c->OnMouseDown), "MouseDown");
  add(bool(c->OnMouseUp), "MouseUp");
  add(bool(c->OnMouseMove), "MouseMove");
  add(bool(c->OnResize), "Resize");
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    add(bool(w->OnEnter), "Enter");
    add(bool(w->OnExit), "Exit");
    add(bool(w->OnKeyDown), "KeyDown");
    add(bool(w->OnKeyUp), "KeyUp");
    add(bool(w->OnKeyPress), "KeyPress");
  }
  if (auto* e = dynamic_cast<TEdit*>(c)) add(bool(e->OnChange), "Change");
  if (auto* b = dynamic_cast<TComboBox*>(c)) {
    add(bool(b->OnChange), "Change");
    add(bool(b->OnSelect), "Select");
    add(bool(b->OnDropDown), "DropDown");
  }
  return s;
}

std::string FontText(TFont* f) {
  std::string style;
  const char* const marks[] = {"b", "i", "u", "s"};
  for (int k = fsBold; k <= fsStrikeOut; ++k)
    if (f->Style().Contains(static_cast<TFontStyle>(k))) style += marks[k];
  return f->Name() + "/" + std::to_string(f->Size()) + (style.empty() ? "" : "/" + style) + "/" +
         std::to_string(f->Color());
}

std::string AnchorsText(TAnchors a) {
  std::string s;
  const char* const names[] = {"l", "t", "r", "b"};
  for (int k = akLeft; k <= akBottom; ++k)
    if (a.Contains(static_cast<TAnchorKind>(k))) s += names[k];
  return s.empty() ? "none" : s;
}

// Each windowed control's place in the order Tab visits the window's controls.
using TTabPlaces = std::map<TControl*, int>;

TTabPlaces TabPlaces(TWinControl* window) {
  TTabPlaces places;
  const std::vector<TWinControl*> order = WindowTabOrderList(window);
  for (size_t i = 0; i < order.size(); ++i) places[order[i]] = static_cast<int>(i);
  return places;
}

void List(std::ostringstream& out, const TTabPlaces& tab, TControl* c, int depth) {
  out << std::string(2 * depth, ' ') << c->ClassName() << " " << (c->Name().empty() ? "-" : c->Name()) << " \""
      << c->Caption() << "\" " << c->Left() << "," << c->Top() << " " << c->Width() << "x" << c->Height()
      << (c->Visible() ? "" : " hidden") << (c->Enabled() ? "" : " disabled") << " font=" << FontText(c->Font());
  if (!c->Hint().empty()) out << " hint=\"" << c->Hint() << "\"";
  auto* w = dynamic_cast<TWinControl*>(c);
  if (w) {
    auto place = tab.find(c);
    out << " tab=" << (place == tab.end() ? std::string("none") : std::to_string(place->second))
        << (w->TabStop() ? "" : "/nostop");
    if (w->TabOrder() != -1) out << " taborder=" << w->TabOrder();
  }
  if (auto* b = dynamic_cast<TComboBox*>(c)) {
    out << " style=" << int(b->Style()) << " items=";
    for (int i = 0; i < b->Items()->Count(); ++i) out << (i ? "|" : "") << b->Items()->Strings(i);
    if (b->ItemIndex() != -1) out << " index=" << b->ItemIndex();
  }
  // What keeps a control in its place as the window is sized, and what it takes.
  if (c->Align() != alNone) out << " align=" << int(c->Align());
  if (c->Anchors() != TAnchors{akLeft, akTop}) out << " anchors=" << AnchorsText(c->Anchors());
  if (c->DragMode() == dmAutomatic) out << " drag=auto";
  if (auto* s = dynamic_cast<TSpinEdit*>(c))
    out << " range=" << s->MinValue() << ".." << s->MaxValue() << "/" << s->Increment() << " value=" << s->Value()
        << (s->EditorEnabled() ? "" : " steponly");
  if (auto* g = dynamic_cast<TCustomGrid*>(c))
    out << " grid=" << g->ColCount() << "x" << g->RowCount() << " fixed=" << g->FixedCols() << "," << g->FixedRows()
        << " rowheight=" << g->DefaultRowHeight() << " options=" << g->Options().Bits();
  if (auto* chart = dynamic_cast<TCustomChart*>(c)) {
    out << " title=\"" << chart->Title()->Text()->CommaText() << "\" color=" << chart->Color()
        << (chart->View3D() ? " 3d" : "") << (chart->Legend()->Visible() ? " legend" : "");
  }
  const std::string events = Events(c);
  if (!events.empty()) out << " on=" << events;
  out << "\n";
  // A grid's own editors (one shows today's date) are the grid's, not the window's.
  if (w && !dynamic_cast<TBaseGrid*>(c))
    for (int i = 0; i < w->ControlCount(); ++i) List(out, tab, w->Controls(i), depth + 1);
}

struct TWindowCase {
  const char* Golden;
  std::function<std::unique_ptr<TForm>()> Make;
};

class WindowLayouts : public ::testing::TestWithParam<TWindowCase> {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    mainwindowtest::ClearSettings();
    mainwindowtest::ResetProgramState();
    // The update window shows the chosen site, which other tests change.
    savedSite = UpdateSite;
    UpdateSite = 0;
  }
  void TearDown() override {
    UpdateSite = savedSite;
    mainwindowtest::ClearSettings();
    mainwindowtest::ResetProgramState();
  }
  int savedSite = 0;
};

// Every control of the window as it is built, before anything is shown in it.
TEST_P(WindowLayouts, ControlsAreBuiltAsReviewed) {
  std::unique_ptr<TForm> form = GetParam().Make();
  std::ostringstream out;
  // The listing reads the same under every desktop locale (no digit grouping).
  out.imbue(std::locale::classic());
  List(out, TabPlaces(form.get()), form.get(), 0);
  const std::string path = modeleditortest::SourceDir() + "tests/app/golden/" + GetParam().Golden;
  if (std::getenv("ZELVORA_UPDATE_GOLDEN")) {
    modeleditortest::ExpectMatchesInputGolden(out.str(), GetParam().Golden);
    return;
  }
  // The first line that differs, rather than the whole listing twice.
  std::istringstream built(out.str()), reviewed(TTempDir::Read(path));
  std::string a, b;
  for (int line = 1;; ++line) {
    const bool more = static_cast<bool>(std::getline(built, a)),
               moreReviewed = static_cast<bool>(std::getline(reviewed, b));
    if (!more && !moreReviewed) break;
    ASSERT_EQ(more ? a : "(end)", moreReviewed ? b : "(end)") << path << ":" << line;
  }
}

template <class T>
std::unique_ptr<TForm> MadeWindow() {
  return std::make_unique<T>(nullptr);
}

// The pattern plot takes its colours from the settings, as a first start reads them.
std::unique_ptr<TForm> MadePlotWindow() {
  (void)ReadConfiguration();
  return std::make_unique<TPlotForm>(nullptr);
}

const TWindowCase kWindowCases[] = {
    TWindowCase{"layout_sample.txt", &MadeWindow<TFormSample>},
    TWindowCase{"layout_histogram.txt", &MadeWindow<THistogramForm>},
    TWindowCase{"layout_phases.txt", &MadeWindow<TPhaseForm>},
    TWindowCase{"layout_refine.txt", &MadeWindow<TRefineForm>},
    TWindowCase{"layout_phasedatabase.txt", &MadeWindow<TPhDataForm>},
    TWindowCase{"layout_update.txt", &MadeWindow<TFormUpdate>},
    TWindowCase{"layout_fourier.txt", &MadeWindow<TFormPlotFourier>},
    TWindowCase{"layout_preferences.txt", &MadeWindow<TOptionsDlg>},
    TWindowCase{"layout_constraints.txt", &MadeWindow<TConstraintForm>},
    TWindowCase{"layout_newinput.txt", &MadeWindow<TFormNewInput>},
    TWindowCase{"layout_parameters.txt", &MadeWindow<TFormParameters>},
    TWindowCase{"layout_peakwidth.txt", &MadeWindow<TFormPeak>},
    TWindowCase{"layout_scattering.txt", &MadeWindow<TFormScatter>},
    TWindowCase{"layout_spectrum.txt", &MadeWindow<TFormSpectrum>},
    TWindowCase{"layout_about.txt", &MadeWindow<TAboutBox>},
    TWindowCase{"layout_scales.txt", &MadeWindow<TFormSetScales>},
    TWindowCase{"layout_watch.txt", &MadeWindow<TFormWatch>},
    TWindowCase{"layout_texteditor.txt", &MadeWindow<TEditForm>},
    TWindowCase{"layout_main.txt", &MadeWindow<TFormZelvora>},
    TWindowCase{"layout_general.txt", &MadeWindow<TGeneralForm>},
    TWindowCase{"layout_macroplot.txt", &MadeWindow<TFormGraph>},
    TWindowCase{"layout_macro.txt", &MadeWindow<TFormMacro>},
    TWindowCase{"layout_periodictable.txt", &MadeWindow<TFormPeriodicTable>},
    TWindowCase{"layout_rdf.txt", &MadeWindow<TFormRDF>},
    TWindowCase{"layout_xyztransform.txt", &MadeWindow<TFormTrans>},
    TWindowCase{"layout_patternplot.txt", &MadePlotWindow},
};

INSTANTIATE_TEST_SUITE_P(Windows, WindowLayouts, ::testing::ValuesIn(kWindowCases),
                         [](const ::testing::TestParamInfo<TWindowCase>& info) {
                           std::string name = info.param.Golden;
                           name = name.substr(7, name.size() - 11);
                           return name;
                         });

// The program's own form classes as the house check lists them (under the
// checks' interpreter, which has the class reader's parser).
FILE* OpenFormList() {
  const std::string source = modeleditortest::SourceDir();
  const char* python = std::getenv("ZELVORA_CHECK_PYTHON");
  return ::popen((std::string(python && *python ? python : "python3") + " '" + source +
                  "scripts/window-placement.py' --list --program '" + source + "'")
                     .c_str(),
                 "r");
}

// Every window of the program, as the house check finds them
// (scripts/window-placement.py --list --program: the form classes declared in src/app),
// has its reviewed listing above.
class ListedWindows : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    mainwindowtest::ClearSettings();
    mainwindowtest::ResetProgramState();
  }
  void TearDown() override {
    mainwindowtest::ClearSettings();
    mainwindowtest::ResetProgramState();
  }
};

TEST_F(ListedWindows, EveryWindowOfTheProgramIsListed) {
  std::set<std::string> listed;
  for (const TWindowCase& c : kWindowCases) listed.insert(c.Make()->ClassName());
  FILE* p = OpenFormList();
  ASSERT_NE(p, nullptr);
  char line[512];
  int found = 0;
  while (std::fgets(line, sizeof line, p)) {
    std::istringstream in(line);
    std::string cls, header;
    // The program's own windows (the libraries' forms have no listing here).
    if (!(in >> cls >> header) || header.rfind("src/app/", 0) != 0) continue;
    ++found;
    EXPECT_TRUE(listed.count(cls)) << cls << " is a window of the program without a reviewed listing";
  }
  EXPECT_EQ(::pclose(p), 0);
  EXPECT_GE(found, 26);
}

// Every control of every window of the program, shown or not yet (a group
// that only a later choice shows, the dislocation model's in the Sample
// window), lies inside the client area of the control that holds it, as the
// window is built and, for a window the user can size, at its smallest size
// and at a larger one: none is cut off. The windows are the start-up list as the
// program makes it and the windows its commands make, and they are all the
// windows the house check (scripts/window-placement.py) finds.
class EveryWindowTest : public mainwindowtest::StartedProgramTest {};

void Outside(TWinControl* parent, std::vector<std::string>& cut) {
  const TRect room = parent->ClientRect();
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    const TRect r = c->BoundsRect();
    // A control aligned to an edge takes the room it is given.
    if (c->Align() == alNone && r.Width() > 0 && r.Height() > 0 &&
        (r.Left < room.Left || r.Top < room.Top || r.Right > room.Right || r.Bottom > room.Bottom))
      cut.push_back((c->Name().empty() ? c->ClassName() : c->Name()) + " of " +
                    (parent->Name().empty() ? parent->ClassName() : parent->Name()));
    // What a dock holds (toolbars, tool windows) is laid out by the dock as the window shows.
    auto* w = dynamic_cast<TWinControl*>(c);
    if (w && !dynamic_cast<TBaseGrid*>(w) && !dynamic_cast<TCustomForm*>(w) && !dynamic_cast<TTBDock*>(w))
      Outside(w, cut);
  }
}

TEST_F(EveryWindowTest, NoControlOfAnyWindowIsCutOffAtAnySize) {
  Start();
  TStartUpWindows::MakeAll();
  std::vector<TCustomForm*> windows;
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->Owner() == Application || Screen->Forms(i) == Form.get()) windows.push_back(Screen->Forms(i));
  // The windows the commands make, as they make them.
  std::vector<std::unique_ptr<TForm>> made;
  made.push_back(std::make_unique<TEditForm>(Form.get()));
  made.push_back(std::make_unique<TPlotForm>(Form.get()));
  made.push_back(std::make_unique<TFormPlotFourier>(Form.get()));
  made.push_back(std::make_unique<TFormUpdate>(Form.get()));
  made.push_back(std::make_unique<TFormSpectrum>(HistogramForm.Get()));
  made.push_back(std::make_unique<TFormScatter>(HistogramForm.Get()));
  made.push_back(std::make_unique<TPhDataForm>(PhaseForm.Get()));
  const size_t startup = windows.size();
  for (const auto& f : made) windows.push_back(f.get());

  std::set<std::string> classes;
  for (size_t i = 0; i < windows.size(); ++i) {
    TCustomForm* w = windows[i];
    classes.insert(w->ClassName());
    // A window of the start-up list is shown as the user opens it: some set
    // their smallest usable size as they show.
    const bool wasShown = w->Visible();
    if (i < startup) w->Show();
    const int width = w->Width(), height = w->Height();
    struct TSizeCase {
      const char* What;
      int Width, Height;
    };
    // A window the user can size is also made as small as it lets itself be,
    // and larger than built.
    const bool sizeable = w->BorderStyle() == bsSizeable || w->BorderStyle() == bsSizeToolWin;
    const std::vector<TSizeCase> sizes = sizeable ? std::vector<TSizeCase>{{"as built", width, height},
                                                                           {"at its smallest", 1, 1},
                                                                           {"larger", width * 3 / 2, height * 3 / 2}}
                                                  : std::vector<TSizeCase>{{"as built", width, height}};
    for (const TSizeCase& size : sizes) {
      w->SetBounds(w->Left(), w->Top(), size.Width, size.Height);
      std::vector<std::string> cut;
      Outside(w, cut);
      for (const std::string& c : cut)
        ADD_FAILURE() << w->ClassName() << " " << size.What << " (" << w->Width() << "x" << w->Height() << "): " << c
                      << " is cut off";
    }
    w->SetBounds(w->Left(), w->Top(), width, height);
    if (!wasShown) w->Hide();
  }
  // Every window of the program is among them.
  FILE* p = OpenFormList();
  ASSERT_NE(p, nullptr);
  char line[512];
  int listed = 0;
  while (std::fgets(line, sizeof line, p)) {
    std::istringstream in(line);
    std::string cls, header;
    // The program's own windows (the libraries' are the window-manager test's).
    if (!(in >> cls >> header) || header.rfind("src/app/", 0) != 0) continue;
    ++listed;
    EXPECT_TRUE(classes.count(cls)) << cls << " is a window of the program this test does not build";
  }
  ::pclose(p);
  EXPECT_GE(listed, 20);
}

}  // namespace windowlayouttest
