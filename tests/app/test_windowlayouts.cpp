// The controls each window builds, as a reviewed listing: class, name, text,
// place and size, tab order, state, font, hint, items and the events wired.
// A change to how windows make their controls must leave every listing as
// it is (ZELVORA_UPDATE_GOLDEN=1 writes them anew; review the difference).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/analysis/fourierwindow.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/phasedatabase.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/samplewindow.h"
#include "app/main/preferences.h"
#include "app/main/updatewindow.h"
#include "app/refine/refinewindow.h"
#include "grid/support/base_grid.h"
#include "mainwindowtest.h"
#include "modeleditortest.h"
#include "platform/ui/application/taborder.h"
#include "platform/ui/controls/stdctrls.h"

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

INSTANTIATE_TEST_SUITE_P(Windows, WindowLayouts,
                         ::testing::Values(TWindowCase{"layout_sample.txt", &MadeWindow<TFormSample>},
                                           TWindowCase{"layout_histogram.txt", &MadeWindow<THistogramForm>},
                                           TWindowCase{"layout_phases.txt", &MadeWindow<TPhaseForm>},
                                           TWindowCase{"layout_refine.txt", &MadeWindow<TRefineForm>},
                                           TWindowCase{"layout_phasedatabase.txt", &MadeWindow<TPhDataForm>},
                                           TWindowCase{"layout_update.txt", &MadeWindow<TFormUpdate>},
                                           TWindowCase{"layout_fourier.txt", &MadeWindow<TFormPlotFourier>},
                                           TWindowCase{"layout_preferences.txt", &MadeWindow<TOptionsDlg>}),
                         [](const ::testing::TestParamInfo<TWindowCase>& info) {
                           std::string name = info.param.Golden;
                           name = name.substr(7, name.size() - 11);
                           return name;
                         });

}  // namespace windowlayouttest
