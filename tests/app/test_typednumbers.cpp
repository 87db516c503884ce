// Every number entry of every window that reads typed numbers, found as the
// window reads them (TTypedNumbers::Observer), tried with the texts that were
// once stored as other numbers or dropped: each is stored as exactly the
// number typed, or refused with one message that names the field and quotes
// the text, with nothing of the page stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "app/components/atomgrid.h"
#include "app/editors/constraintswindow.h"
#include "app/editors/generalwindow.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/newinputwizard.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/samplewindow.h"
#include "app/editors/scatteringwindow.h"
#include "app/editors/sourcespectrum.h"
#include "app/editors/xyztransform.h"
#include "app/main/preferences.h"
#include "app/refine/scalesdialog.h"
#include "app/state/programstate.h"
#include "grid/plusgrid.h"
#include "mainwindowtest.h"
#include "model/crystal.h"
#include "modeleditortest.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/typednumbers.h"
#include "platform/ui/exchange/clipboard.h"
#include "platform/ui/lists/grids.h"
#include "refinement/refine.h"

using namespace guitest;

namespace {

// Where an entry stands in a window made afresh: its control by its place in
// the window's components, and its cell.
using TEntryKey = std::tuple<int, int, int>;

int ComponentIndex(TCustomForm* form, TControl* control) {
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (form->Components(i) == control) return i;
  return -1;
}

std::string EntryText(TControl* c, int col, int row) {
  if (auto* g = dynamic_cast<TPlusStringGrid*>(c)) return g->Cells(col, row);
  if (auto* g = dynamic_cast<TStringGrid*>(c)) return g->Cells(col, row);
  if (auto* e = dynamic_cast<TEdit*>(c)) return e->Text();
  if (auto* e = dynamic_cast<TSpinEdit*>(c)) return e->Text();
  ADD_FAILURE() << "an entry of an unknown kind of control";
  return {};
}

void SetEntryText(TControl* c, int col, int row, const std::string& text) {
  // As the in-place editor or a paste stores the user's text.
  if (auto* g = dynamic_cast<TPlusStringGrid*>(c)) {
    TStringGrid::TUserText user(g);
    return g->SetCells(col, row, text);
  }
  if (auto* g = dynamic_cast<TStringGrid*>(c)) {
    TStringGrid::TUserText user(g);
    return g->SetCells(col, row, text);
  }
  if (auto* e = dynamic_cast<TEdit*>(c)) {
    // As a user types or pastes it over the box's own text.
    e->SelectAll();
    return e->SetSelText(text);
  }
  if (auto* e = dynamic_cast<TSpinEdit*>(c)) return e->SetText(text);
  ADD_FAILURE() << "an entry of an unknown kind of control";
}

// Whether a user can type into the control (its window aside).
bool Typeable(TControl* c) {
  if (auto* spin = dynamic_cast<TSpinEdit*>(c); spin && !spin->EditorEnabled()) return false;
  for (TControl* p = c; p && !dynamic_cast<TCustomForm*>(p); p = p->Parent())
    if (!p->Visible() || !p->Enabled()) return false;
  return true;
}

TButton* OkButton(TCustomForm* form) {
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TButton*>(form->Components(i)); b && (b->Caption() == "OK" || b->Caption() == "&OK"))
      return b;
  return nullptr;
}

// A window of the program that reads typed numbers, opened on its fixture
// as its command opens it.
struct TNumberWindow {
  const char* Name;
  std::function<void()> Fixture;               // the model and state it is opened on
  std::function<TCustomForm*()> Open;          // shown, ready for typing
  std::function<std::string()> State;          // what OK may store
  std::function<bool(TCustomForm*)> Accepted;  // OK took the page
  bool ShownAgain = true;                      // shown again, the window shows what OK stored
};

class TypedNumbers : public modeleditortest::ModelEditorTest {
protected:
  void SetUp() override {
    ModelEditorTest::SetUp();
    mainwindowtest::ClearSettings();
    FillSpaceGroupTable();
    if (!ScatterSymbols) ScatterSymbols = new TStringList;
    FillScatterSymbolList();
    Transformation = new TTransformation;
    Transformation->SetIdentity();
    for (TInstrument& preset : Instruments) preset = TInstrument{};
    Instruments[1] = BuiltInInstrument();
  }
  void TearDown() override {
    TTypedNumbers::Observer = nullptr;
    Form.reset();
    delete Transformation;
    Transformation = nullptr;
    mainwindowtest::ClearSettings();
    ModelEditorTest::TearDown();
  }

  // Each case reads its model afresh: the window and the model of the case
  // before go first.
  void Load(const std::string& example) {
    Form.reset();
    delete Model;
    Model = nullptr;
    ModelEditorTest::Load(example);
  }

  template <class T>
  TCustomForm* Make(int Tag = 0) {
    Form.reset();
    auto form = std::make_unique<T>(nullptr);
    if (Tag) form->SetTag(Tag);
    if constexpr (std::is_same_v<T, TFormSample>) form->ShowFor(*Model->Histogram(THistogramNo(1)));
    else form->Show();
    ProcessEvents();
    Form = std::move(form);
    return Form.get();
  }
  static bool Hidden(TCustomForm* f) { return !f->Visible(); }
  static bool ModalOk(TCustomForm* f) { return f->ModalResult() == mrOk; }

  std::vector<TNumberWindow> Windows() {
    const auto written = [this] { return Written(); };
    std::vector<TNumberWindow> w;
    w.push_back({"General", [this] { Load("xray-cw.inp"); }, [this] { return Make<TGeneralForm>(); }, written, Hidden});
    w.push_back({"Phases", [this] { Load("two-phase.inp"); }, [this] { return Make<TPhaseForm>(); }, written, Hidden});
    w.push_back({"Histograms, X-ray", [this] { Load("xray-cw.inp"); }, [this] { return Make<THistogramForm>(); },
                 written, Hidden});
    w.push_back({"Histograms, user points",
                 [this] {
                   Load("tof.inp");
                   THistogram& h = *Model->Histogram(THistogramNo(1));
                   h.Background.Kind = bkUserPoints;
                   h.Background.AddPoint(h.Start.Value(), 1);
                   h.Background.AddPoint(h.Stop.Value(), 2);
                   h.Excluded.AddRegion(h.Start, THistogramX(h.Start.Value() + 1));
                 },
                 [this] { return Make<THistogramForm>(); }, written, Hidden});
    w.push_back({"Sample", [this] { Load("xray-cw.inp"); }, [this] { return Make<TFormSample>(); }, written, Hidden});
    w.push_back({"Sample, dislocations",
                 [this] {
                   Load("xray-cw.inp");
                   TSample& s = *Model->FindSample(THistogramNo(1), TPhaseNo(1));
                   s.BroadeningModel = bmDislocation;
                   s.DislocationCount = 1;
                 },
                 [this] { return Make<TFormSample>(); }, written, Hidden});
    w.push_back({"Constraints",
                 [this] {
                   Load("two-phase.inp");
                   Model->Parameters.AddConstraint(TParameter(AtomParam(TPhaseNo(1), TAtomNo(1), apB), 1),
                                                   TParameter(AtomParam(TPhaseNo(1), TAtomNo(2), apB), 1));
                 },
                 [this] { return Make<TConstraintForm>(); }, written, Hidden});
    w.push_back({"Scattering Factors",
                 [this] {
                   Load("xray-cw.inp");
                   TScatterFactor* fe = Model->Histogram(THistogramNo(1))->ScatterFactors.AddNew();
                   fe->Symbol = "FE";
                   for (int i = 0; i < 9; ++i) fe->Coefficients[i] = static_cast<float>(i + 1);
                 },
                 [this] { return Make<TFormScatter>(1); }, written, ModalOk});
    w.push_back({"Scattering Factors, a table",
                 [this] {
                   Load("xray-cw.inp");
                   TScatterFactor* sr = Model->Histogram(THistogramNo(1))->ScatterFactors.AddNew();
                   sr->Symbol = "SR";
                   sr->TableKind = 1;
                   for (int i = 0; i < 3; ++i) sr->AddPoint(0.1f * i, 38 - 5.0f * i);
                 },
                 [this] { return Make<TFormScatter>(1); }, written, ModalOk});
    w.push_back({"Incident Spectrum", [this] { Load("tof.inp"); }, [this] { return Make<TFormSpectrum>(1); }, written,
                 ModalOk});
    w.push_back({"XYZ transformation", [] {}, [this] { return Make<TFormTrans>(); },
                 [] {
                   std::string s;
                   for (int r = 1; r <= 3; ++r)
                     for (int c = 1; c <= 4; ++c) s += FloatToStr(Transformation->Value(r, c)) + " ";
                   return s;
                 },
                 ModalOk});
    w.push_back({"Preferences", [] {},
                 [this] {
                   auto* form = static_cast<TOptionsDlg*>(Make<TOptionsDlg>());
                   form->PageControl1->SetActivePage(form->TabInstruments);
                   return form;
                 },
                 [] {
                   const TInstrument& in = Instruments[1];
                   std::string s;
                   for (double v : {in.Wave1, in.Wave2, in.Ratio, in.Pol, in.Zero, in.U, in.V, in.W, in.gamma, in.Asym1,
                                    in.Asym2, in.Start, in.Step, in.Stop})
                     s += FloatToStr(v) + " ";
                   return s;
                 },
                 ModalOk});
    w.push_back({"Scales",
                 [] {
                   PlotScales = {1, 2, 3, 4};
                 },
                 [this] { return Make<TFormSetScales>(); },
                 [] {
                   std::string s;
                   for (int v : PlotScales) s += std::to_string(v) + " ";
                   return s;
                 },
                 ModalOk});
    w.push_back({"New input", [this] { Load("xray-cw.inp"); }, [this] { return Make<TFormNewInput>(); }, written,
                 ModalOk, false});
    return w;
  }

  // The entries a window reads when OK is pressed on what it shows, one of
  // each column of a grid.
  std::vector<std::pair<TEntryKey, std::string>> Entries(const TNumberWindow& w) {
    Dialogs.Clear();
    w.Fixture();
    TCustomForm* form = w.Open();
    std::vector<std::pair<TEntryKey, std::string>> found;
    std::map<std::tuple<int, int>, bool> columns;
    TTypedNumbers::Observer = [&](const TTypedNumbers::TRead& r) {
      if (!r.Place.Control || !Typeable(r.Place.Control)) return;
      const int index = ComponentIndex(form, r.Place.Control);
      EXPECT_GE(index, 0) << r.Field << ": the window's own control";
      if (columns[{index, r.Place.Col}]) return;
      columns[{index, r.Place.Col}] = true;
      found.push_back({{index, r.Place.Col, r.Place.Row}, r.Field});
    };
    TButton* ok = OkButton(form);
    EXPECT_NE(ok, nullptr) << "an OK button";
    if (ok) Click(ok, 5, 5);
    ProcessEvents();
    TTypedNumbers::Observer = nullptr;
    EXPECT_EQ(Dialogs.Count(), 0u) << "the page as shown is taken: " << (Dialogs.Count() ? Dialogs.Last().Text : "");
    EXPECT_TRUE(w.Accepted(form));
    Dialogs.Clear();
    return found;
  }

  // What pressing the form's OK reads from the one entry (a control, and a
  // cell of it for a grid), with the messages of before cleared.
  std::vector<TTypedNumbers::TRead> ReadsAtOk(TCustomForm* form, const TControl* control, int col, int row) {
    std::vector<TTypedNumbers::TRead> reads;
    TTypedNumbers::Observer = [&](const TTypedNumbers::TRead& r) {
      if (r.Place.Control == control && r.Place.Col == col && r.Place.Row == row) reads.push_back(r);
    };
    Dialogs.Clear();
    Click(OkButton(form), 5, 5);
    ProcessEvents();
    TTypedNumbers::Observer = nullptr;
    return reads;
  }

  std::unique_ptr<TCustomForm> Form;
};

// One test a window, so that the parts of the test program share them.
constexpr int kNumberWindows = 14;

// Every window of the list is one of these tests, and together they read
// the entries they are known to.
TEST_F(TypedNumbers, EveryWindowReadsTypedNumbers) {
  const std::vector<TNumberWindow> windows = Windows();
  ASSERT_EQ(windows.size(), size_t{kNumberWindows}) << "every window has its test";
  int entries = 0;
  for (const TNumberWindow& w : windows) {
    SCOPED_TRACE(w.Name);
    entries += static_cast<int>(Entries(w).size());
  }
  EXPECT_GE(windows.size(), 14u);
  EXPECT_GE(entries, 110);
}

class TypedNumbersByWindow : public TypedNumbers, public ::testing::WithParamInterface<int> {};

TEST_P(TypedNumbersByWindow, EveryEntryStoresTheNumberTypedOrRefusesItNamingTheFieldAndTheText) {
  struct TText {
    const char* Name;
    std::string Text;
    bool Number;             // a number, only perhaps beyond the field's range
    double Value;            // as a double reads it
    char TwoWaysOn;          // the desktop whose user could read it as two numbers
    bool ShownWhole = true;  // shown again with every digit (some fields show fewer)
  };
  const char separator = DesktopDecimalSeparator();
  const TText texts[] = {
      {"a 20,000-character paste", std::string(20000, '7'), true, HUGE_VAL, 0},
      {"a number and more", "20.5      xyz", false, 0, 0},
      {"the desktop's decimal separator", std::string("1") + separator + "5", true, 1.5, 0},
      // Shown again by the program as "123.456" where a field shows three
      // decimals, which a user of the comma desktop would have typed as
      // grouped thousands: the program's own text, taken as it is at OK.
      {"three decimals", std::string("123") + separator + "456", true, 123.456, 0, false},
      // More digits than most fields show, where their file keeps them.
      {"seven decimals", std::string("123") + separator + "4567891", true, 123.4567891, 0, false},
      // Each a thousand times the other to the user of one desktop: refused
      // on the desktop whose user groups thousands so, never stored as either.
      {"a thousand or one", "1,000", true, 1, '.'},
      {"a thousand or one, the point grouping", "1.000", true, 1, ','},
      {"12500 or 12.5", "12.500", true, 12.5, ','},
      {"two signs", "--1", false, 0, 0},
      {"beyond a double", "1e400", true, HUGE_VAL, 0},
      {"300 digits", "1" + std::string(299, '0'), true, 1e299, 0},
  };
  const std::vector<TNumberWindow> windows = Windows();
  ASSERT_EQ(windows.size(), size_t{kNumberWindows}) << "every window has its test";
  const TNumberWindow& w = windows[GetParam()];
  SCOPED_TRACE(w.Name);
  const auto found = Entries(w);
  EXPECT_FALSE(found.empty()) << "the window reads typed numbers";
  for (const auto& [key, field] : found) {
    const auto [index, col, row] = key;
    for (const TText& t : texts) {
      SCOPED_TRACE(field + ", " + t.Name);
      w.Fixture();
      TCustomForm* form = w.Open();
      auto* control = dynamic_cast<TControl*>(form->Components(index));
      ASSERT_NE(control, nullptr);
      SetEntryText(control, col, row, t.Text);
      const std::string before = w.State();
      const std::vector<TTypedNumbers::TRead> reads = ReadsAtOk(form, control, col, row);
      ASSERT_FALSE(reads.empty()) << "OK read the entry";
      const TTypedNumber& read = reads.front().Result;
      if (t.TwoWaysOn == separator) {
        EXPECT_FALSE(read.Ok) << "a text that reads two ways";
        EXPECT_EQ(read.Refusal.rfind("could be ", 0), 0u) << read.Refusal;
      }
      if (!t.Number) {
        EXPECT_FALSE(read.Ok) << "a text that is no number is refused";
      } else if (!read.Ok) {
        EXPECT_EQ(read.Refusal.find("not a number"), std::string::npos) << read.Refusal;
      }
      if (!read.Ok) {
        // One message, naming the field and quoting the text; nothing stored.
        ASSERT_EQ(Dialogs.Count(), 1u);
        EXPECT_EQ(Dialogs.Last().Text, RefusedNumberMessage(t.Text, field, read));
        EXPECT_NE(Dialogs.Last().Text.find(field), std::string::npos);
        EXPECT_NE(Dialogs.Last().Text.find(MessageQuote(TrimText(t.Text))), std::string::npos);
        EXPECT_FALSE(w.Accepted(form)) << "the window stays with the text";
        EXPECT_EQ(EntryText(control, col, row), t.Text) << "the text typed is kept";
        EXPECT_EQ(w.State(), before) << "nothing of the page was stored";
        continue;
      }
      // Exactly the number typed, as the field keeps it.
      const TTypedNumber exact = ReadTypedNumber(t.Text, TNumberRule::Double());
      ASSERT_TRUE(exact.Ok);
      EXPECT_NEAR(read.Value, exact.Value, std::fabs(exact.Value) * 1e-7);
      if (!w.Accepted(form)) {
        // Refused for what the page's numbers say together: said, and nothing stored.
        EXPECT_EQ(Dialogs.Count(), 1u);
        EXPECT_EQ(w.State(), before);
        continue;
      }
      EXPECT_EQ(Dialogs.Count(), 0u);
      if (!w.ShownAgain) continue;
      // Shown again from what was stored, it is the same number (in its
      // row of a grid: a region or a point keeps its ends in order), and
      // the window takes what it shows at OK on this desktop too.
      TCustomForm* again = w.Open();
      auto* shownControl = dynamic_cast<TControl*>(again->Components(index));
      bool found = false;
      std::string shown;
      auto* grid = dynamic_cast<TCustomGrid*>(shownControl);
      for (int c = grid ? 0 : col; c < (grid ? grid->ColCount() : col + 1); ++c) {
        const std::string text = EntryText(shownControl, c, row);
        const TTypedNumber n = ReadTypedNumber(text, TNumberRule::Double(), TNumberText::Shown);
        shown += "[" + text + "]";
        found = found || (n.Ok && std::fabs(n.Value - read.Value) <= std::fabs(read.Value) * 1e-6);
      }
      EXPECT_TRUE(found || !t.ShownWhole) << "shown again: " << shown;
      // OK on what it shows stores the number as it was stored, bit for
      // bit, though the field shows fewer digits.
      const std::string stored = w.State();
      std::vector<double> readAgain;
      TTypedNumbers::Observer = [&](const TTypedNumbers::TRead& r) {
        if (r.Place.Control == shownControl && r.Place.Row == row && r.Result.Ok) readAgain.push_back(r.Result.Value);
      };
      Dialogs.Clear();
      Click(OkButton(again), 5, 5);
      ProcessEvents();
      TTypedNumbers::Observer = nullptr;
      EXPECT_EQ(Dialogs.Count(), 0u) << "shown again: " << shown << ": " << Dialogs.Last().Text;
      EXPECT_TRUE(w.Accepted(again));
      EXPECT_TRUE(
          std::any_of(readAgain.begin(), readAgain.end(),
                      [&](double v) { return std::bit_cast<uint64_t>(v) == std::bit_cast<uint64_t>(read.Value); }))
          << "shown again: " << shown;
      EXPECT_EQ(w.State(), stored) << "shown again: " << shown;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, TypedNumbersByWindow, ::testing::Range(0, kNumberWindows));

// The numbers the windows show of the model and of the program's state, by
// their places: every refinable value (walked by the model's own kinds of
// parameter), the general settings, each histogram's range, wavelengths,
// background offset and spectrum, the scattering factors, the first
// instrument and the transformation.
std::vector<float*> ModelNumbers() {
  std::vector<float*> v;
  if (!Model) return v;
  TRietveld& m = *Model;
  const auto add = [&](float* f) {
    if (f && std::find(v.begin(), v.end(), f) == v.end()) v.push_back(f);
  };
  for (const THistogramNo h : m.HistogramNumbers()) {
    for (const THistogramParam t : ParamTypes(TParamRange<THistogramParam>::First, TParamRange<THistogramParam>::Last))
      add(m.ValuePtr(HistogramParam(h, t), TValueAccess::Write));
    for (const TPhaseNo p : m.PhaseNumbers())
      for (const TSampleParam t : ParamTypes(TParamRange<TSampleParam>::First, TParamRange<TSampleParam>::Last))
        add(m.ValuePtr(SampleParam(h, p, t), TValueAccess::Write));
    THistogram& hist = *m.Histogram(h);
    for (float* f : {&hist.Step, &hist.Wavelength1, &hist.Wavelength2, &hist.Ratio, &hist.BaseWidth, &hist.Weighting,
                     &hist.Polarisation, &hist.Background.Offset})
      add(f);
    for (float& f : hist.IncidentSpectrum.Spectrum) add(&f);
    for (TPairList* list : {&hist.Background.Points, &hist.Excluded.Regions})
      for (TPair& pair : list->Items) {
        add(&pair.X);
        add(&pair.Y);
      }
    for (const TEntryNo e : hist.ScatterFactors.Numbers()) {
      TScatterFactor& factor = *hist.ScatterFactors.Entry(e);
      add(&factor.FPrime);
      add(&factor.FDoublePrime);
      for (float& f : factor.Coefficients) add(&f);
      for (TPair& pair : factor.Table.Items) {
        add(&pair.X);
        add(&pair.Y);
      }
    }
  }
  for (const TPhaseNo p : m.PhaseNumbers()) {
    TPhase& phase = *m.Phase(p);
    for (const TPhaseParam t : ParamTypes(TParamRange<TPhaseParam>::First, TParamRange<TPhaseParam>::Last))
      add(phase.Value(t));
    for (const TAtomNo a : phase.AtomNumbers())
      for (const TAtomParam t : ParamTypes(TParamRange<TAtomParam>::First, TParamRange<TAtomParam>::Last))
        add(phase.Atom(a)->Value(t));
  }
  for (float* f :
       {&m.EPS, &m.Rel1, &m.Rel2, &m.Rel3, &m.Rel4, &m.Rmin, &m.Rmax, &m.Marquardt, &m.AsymLimit, &m.F2Limit})
    add(f);
  return v;
}

// Each histogram's range: places on x, not bare floats.
std::vector<THistogramX*> HistogramRanges() {
  std::vector<THistogramX*> v;
  if (!Model) return v;
  for (const THistogramNo h : Model->HistogramNumbers()) {
    THistogram& hist = *Model->Histogram(h);
    v.push_back(&hist.Start);
    v.push_back(&hist.Stop);
  }
  return v;
}

std::vector<double*> StateNumbers() {
  TInstrument& in = Instruments[1];
  return {&in.Wave1, &in.Wave2, &in.Ratio, &in.Zero,  &in.Pol,   &in.U,    &in.V,
          &in.W,     &in.gamma, &in.Asym1, &in.Asym2, &in.Start, &in.Step, &in.Stop};
}

// Each of them, bit for bit.
std::vector<uint64_t> NumberBits() {
  std::vector<uint64_t> bits;
  for (const float* f : ModelNumbers()) bits.push_back(std::bit_cast<uint32_t>(*f));
  for (const THistogramX* x : HistogramRanges()) bits.push_back(std::bit_cast<uint32_t>(x->Value()));
  for (const double* d : StateNumbers()) bits.push_back(std::bit_cast<uint64_t>(*d));
  if (Transformation)
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 4; ++c) bits.push_back(std::bit_cast<uint32_t>(Transformation->Value(r, c)));
  return bits;
}

// Gives each number more digits than a window shows, as a run's refined
// values or another program's file have them (a special position, an
// occupancy of eighths and an angle of the lattice, which the windows set
// themselves, stay as they are).
template <class T>
void AddDigits(T& v) {
  const bool special = std::fabs(v) <= 1 ? v * 8 == std::trunc(v * 8) : v / 30 == std::trunc(v / 30);
  if (std::isfinite(v) && !special) v = static_cast<T>(v * (1 + 3.3e-6));
}

void AddDigitsToEveryNumber() {
  for (float* f : ModelNumbers()) AddDigits(*f);
  for (THistogramX* x : HistogramRanges()) {
    float v = x->Value();
    AddDigits(v);
    *x = THistogramX(v);
  }
  // The instruments' dialog keeps singles.
  for (double* d : StateNumbers()) {
    AddDigits(*d);
    *d = static_cast<float>(*d);
  }
  if (Transformation) {
    Transformation->Value(1, 4) = 0.1234567f;
    Transformation->Value(2, 1) = -0.3333333f;
  }
}

// Every window opened on numbers with more digits than it shows, and OK
// pressed on what it shows, twice: each number is as it was, bit for bit,
// and so is what the second OK leaves. (The General window once stored a Termination
// of 0.1234567 as the 0.12 it shows, a phase's scale and a histogram's
// wavelength alike, at every OK, the user having changed nothing.)
TEST_F(TypedNumbers, OkOnWhatAWindowShowsKeepsEveryNumberBitForBit) {
  int windows = 0;
  for (const TNumberWindow& w : Windows()) {
    if (!w.ShownAgain) continue;  // its OK makes a model anew
    SCOPED_TRACE(w.Name);
    ++windows;
    w.Fixture();
    AddDigitsToEveryNumber();
    const std::vector<uint64_t> before = NumberBits();
    std::string state;
    for (int time = 1; time <= 2; ++time) {
      SCOPED_TRACE(time == 1 ? "the first OK" : "the second OK");
      TCustomForm* form = w.Open();
      Dialogs.Clear();
      Click(OkButton(form), 5, 5);
      ProcessEvents();
      ASSERT_EQ(Dialogs.Count(), 0u) << Dialogs.Last().Text;
      ASSERT_TRUE(w.Accepted(form));
      EXPECT_EQ(NumberBits(), before);
      // (The first OK may number the parameters of the fixture anew.)
      if (time == 2) {
        EXPECT_EQ(w.State(), state);
      }
      state = w.State();
    }
  }
  EXPECT_EQ(windows, kNumberWindows - 1);
}

// The number a text shows to its user: the comma or the point its decimal
// separator, read without the reading under test; NaN where it is none.
double NumberShown(std::string text) {
  for (char& c : text)
    if (c == ',') c = '.';
  const std::string_view t = TrimView(text);
  double v = std::nan("");
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v);
  return error == std::errc() && end == t.data() + t.size() ? v : std::nan("");
}

// Half a unit of a number text's last digit (of its exponent's power).
double HalfLastDigit(const std::string& text) {
  const std::size_t e = std::min(text.find_first_of("eE"), text.size());
  const std::size_t separator = text.find_first_of(".,");
  const long decimals = separator < e ? static_cast<long>(e - separator - 1) : 0;
  const long exponent = e < text.size() ? std::strtol(text.c_str() + e + 1, nullptr, 10) : 0;
  return 0.5 * std::pow(10.0, static_cast<double>(exponent - decimals));
}

// What a copy of an entry puts on the clipboard: a box's text as its user
// selects and copies it, a grid cell by the grid's Copy (the program's own
// text, which keeps the point).
std::string CopyEntry(TControl* c, int col, int row) {
  if (auto* g = dynamic_cast<TPlusStringGrid*>(c)) {
    g->SetSelection(TGridRect{col, row, col, row});
    g->CopySelectionToClipboard();
  } else if (auto* e = dynamic_cast<TEdit*>(c)) {
    e->SelectAll();
    Clipboard()->SetAsText(e->SelText());
  } else {
    Clipboard()->SetAsText(EntryText(c, col, row));
  }
  return Clipboard()->AsText();
}

// Pastes the clipboard over an entry, as the user does.
void PasteEntry(TControl* c, int col, int row) {
  if (auto* g = dynamic_cast<TPlusStringGrid*>(c)) {
    g->PasteFromClipboardAt(CellOfGrid(col, row));
    return;
  }
  SetEntryText(c, col, row, Clipboard()->AsText());
}

class ShownNumbersByWindow : public TypedNumbers, public ::testing::WithParamInterface<int> {};

// Every number a window shows in a box or a cell is written as the user of
// the desktop writes it (the comma desktop's user once read a Min of
// "3.800" as three thousand eight hundred, and pasting it into Max was
// refused as "could be 3800 or 3,8"): it reads one way to that user, and
// copied into its own entry and into another it is stored as it shows. The
// grid's Copy keeps the point.
TEST_P(ShownNumbersByWindow, EveryNumberShownReadsOneWayAndIsStoredAsShownWhereverItIsPasted) {
  const std::vector<TNumberWindow> windows = Windows();
  ASSERT_EQ(windows.size(), size_t{kNumberWindows}) << "every window has its test";
  const TNumberWindow& w = windows[GetParam()];
  SCOPED_TRACE(w.Name);
  const auto found = Entries(w);
  EXPECT_FALSE(found.empty()) << "the window reads typed numbers";
  const bool comma = DesktopDecimalSeparator() == ',';
  // Each paste starts from the fixture, with digits beyond those shown; the
  // program's state that no fixture reads anew is put back after each OK.
  const auto instruments = Instruments;
  const auto scales = PlotScales;
  std::vector<float> transformation;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c) transformation.push_back(Transformation->Value(r, c));
  const auto fixture = [&] {
    Instruments = instruments;
    PlotScales = scales;
    for (int r = 1, k = 0; r <= 3; ++r)
      for (int c = 1; c <= 4; ++c) Transformation->Value(r, c) = transformation[static_cast<std::size_t>(k++)];
    w.Fixture();
    AddDigitsToEveryNumber();
    // Three decimals shown (Min Å): to the comma desktop's user "3.800" is
    // three thousand eight hundred.
    if (Model) {
      Model->Rmin = 3.8f;
      Model->Rmax = 20.12f;
    }
  };
  for (std::size_t i = 0; i < found.size(); ++i) {
    const auto [index, col, row] = found[i].first;
    fixture();
    TCustomForm* form = w.Open();
    auto* control = dynamic_cast<TControl*>(form->Components(index));
    ASSERT_NE(control, nullptr);
    const std::string shown = EntryText(control, col, row);
    const double number = NumberShown(shown);
    SCOPED_TRACE(found[i].second + " shows [" + shown + "]");
    if (std::isnan(number)) continue;
    const bool fraction = shown.find_first_of(".,") != std::string::npos;
    if (comma) {
      EXPECT_EQ(shown.find('.'), std::string::npos) << "written with the desktop's decimal separator";
    }
    // Into another entry that shows a fraction too (a whole number goes anywhere).
    std::size_t other = i;
    for (std::size_t k = 1; k < found.size() && other == i; ++k) {
      const std::size_t j = (i + k) % found.size();
      const auto [oi, oc, orow] = found[j].first;
      const std::string there = EntryText(dynamic_cast<TControl*>(form->Components(oi)), oc, orow);
      if (!fraction || there.find_first_of(".,") != std::string::npos) other = j;
    }
    std::vector<std::size_t> targets{i};
    if (other != i) targets.push_back(other);
    for (const std::size_t into : targets) {
      const auto [ti, tc, tr] = found[into].first;
      SCOPED_TRACE(into == i ? "pasted into its own entry" : "pasted into " + found[into].second);
      fixture();
      form = w.Open();
      auto* from = dynamic_cast<TControl*>(form->Components(index));
      auto* to = dynamic_cast<TControl*>(form->Components(ti));
      const std::string copied = CopyEntry(from, col, row);
      if (dynamic_cast<TPlusStringGrid*>(from)) {
        EXPECT_EQ(copied.find(','), std::string::npos) << "the grid's Copy keeps the point";
      }
      EXPECT_NEAR(NumberShown(copied), number, std::fabs(number) * 1e-12) << "copied [" << copied << "]";
      PasteEntry(to, tc, tr);
      const std::vector<TTypedNumbers::TRead> reads = ReadsAtOk(form, to, tc, tr);
      ASSERT_FALSE(reads.empty()) << "OK read the entry [" << EntryText(to, tc, tr) << "]";
      const TTypedNumber& read = reads.front().Result;
      if (!read.Ok) {
        // Only beyond the other field's limits or digits, never for how it reads.
        EXPECT_NE(into, i) << read.Refusal;
        EXPECT_TRUE(read.Refusal.rfind("must be", 0) == 0 || read.Refusal.rfind("has more digits than", 0) == 0)
            << read.Refusal;
        continue;
      }
      // As shown: a value with more digits that shows as the text pasted
      // stands (a number left as it was).
      EXPECT_NEAR(read.Value, number, HalfLastDigit(shown) + std::fabs(number) * 1e-7) << "stored as shown";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, ShownNumbersByWindow, ::testing::Range(0, kNumberWindows));

// What the user typed is read as typed, and a number the program showed
// is stored as it was, also after OK refused a text and the user corrected
// it, and over a page filled anew from another model (a run's refined
// one) with the user's changes put back, and when "Keep Changes?" puts
// back numbers the program showed (an instrument's preset).
TEST_F(TypedNumbers, ANumberShownIsStoredAsItWasAfterARefusalAndAPutBack) {
  struct TCase {
    const char* What;
    std::function<TCustomForm*()> Open;
    std::function<void(TCustomForm*)> Act;  // ending with OK
    std::function<void()> Expect;
  };
  const float eps = 0.1234567f, fPrime = -1.2345678f, u = 0.01234567f;
  auto general = [this, eps] {
    Load("xray-cw.inp");
    Model->EPS = eps;
    Model->Rel2 = 0.9876543f;
    return Make<TGeneralForm>();
  };
  const TCase cases[] = {
      {"General, a refusal corrected", general,
       [this](TCustomForm* f) {
         auto* g = static_cast<TGeneralForm*>(f);
         SetEntryText(g->Rel2Edit, -1, -1, "--1");
         Click(OkButton(f), 5, 5);
         ProcessEvents();
         EXPECT_EQ(Dialogs.Count(), 1u) << "refused";
         EXPECT_TRUE(f->Visible());
         SetEntryText(g->Rel2Edit, -1, -1, "0.5");
         Dialogs.Clear();
         Click(OkButton(f), 5, 5);
         ProcessEvents();
       },
       [eps] {
         EXPECT_EQ(std::bit_cast<uint32_t>(Model->EPS), std::bit_cast<uint32_t>(eps));
         EXPECT_EQ(Model->Rel2, 0.5f) << "as typed";
       }},
      {"General, filled anew from a refined model, the typing put back", general,
       [](TCustomForm* f) {
         auto* g = static_cast<TGeneralForm*>(f);
         SetEntryText(g->Rel2Edit, -1, -1, "0.5");
         const TTypedValues changes = g->Unconfirmed();
         Model->EPS = 0.2345671f;
         g->PutUnconfirmed(changes);
         Click(OkButton(f), 5, 5);
         ProcessEvents();
       },
       [] {
         EXPECT_EQ(std::bit_cast<uint32_t>(Model->EPS), std::bit_cast<uint32_t>(0.2345671f));
         EXPECT_EQ(Model->Rel2, 0.5f) << "as typed";
       }},
      {"Scattering Factors, a refusal corrected",
       [this, fPrime] {
         Load("xray-cw.inp");
         TScatterFactor* fe = Model->Histogram(THistogramNo(1))->ScatterFactors.AddNew();
         fe->Symbol = "FE";
         fe->FPrime = fPrime;
         fe->FDoublePrime = 3.4567891f;
         for (int i = 0; i < 9; ++i) fe->Coefficients[i] = 1.2345678f * static_cast<float>(i + 1);
         return Make<TFormScatter>(1);
       },
       [this](TCustomForm* f) {
         auto* s = static_cast<TFormScatter*>(f);
         SetEntryText(s->Editfpp, -1, -1, "1e400");
         Click(OkButton(f), 5, 5);
         ProcessEvents();
         EXPECT_EQ(Dialogs.Count(), 1u) << "refused";
         SetEntryText(s->Editfpp, -1, -1, "2.5");
         Dialogs.Clear();
         Click(OkButton(f), 5, 5);
         ProcessEvents();
       },
       [fPrime] {
         const TScatterFactor& fe = *Model->Histogram(THistogramNo(1))->ScatterFactors.Entry(TEntryNo(1));
         EXPECT_EQ(std::bit_cast<uint32_t>(fe.FPrime), std::bit_cast<uint32_t>(fPrime));
         EXPECT_EQ(fe.FDoublePrime, 2.5f) << "as typed";
         for (int i = 0; i < 9; ++i)
           EXPECT_EQ(std::bit_cast<uint32_t>(fe.Coefficients[i]),
                     std::bit_cast<uint32_t>(1.2345678f * static_cast<float>(i + 1)));
       }},
      {"Sample, an instrument's preset put back",
       [this, u] {
         Load("xray-cw.inp");
         Instruments[1].U = u;
         return Make<TFormSample>();
       },
       [](TCustomForm* f) {
         auto* s = static_cast<TFormSample*>(f);
         s->UseInstrumentClick(1);
         const TTypedValues changes = s->Unconfirmed();
         s->PutUnconfirmed(changes);
         Click(OkButton(f), 5, 5);
         ProcessEvents();
       },
       [u] {
         EXPECT_EQ(std::bit_cast<uint32_t>(Model->FindSample(THistogramNo(1), TPhaseNo(1))->U),
                   std::bit_cast<uint32_t>(u));
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TCustomForm* form = c.Open();
    Dialogs.Clear();
    c.Act(form);
    EXPECT_EQ(Dialogs.Count(), 0u) << Dialogs.Last().Text;
    EXPECT_FALSE(form->Visible() && form->ModalResult() != mrOk) << "OK took the page";
    c.Expect();
  }
}

// Every entry of the model windows, found as they read them, typed with its
// last shown digit changed: the number is refused, naming the field and
// what the input file would keep of it, or the file keeps it, so that the
// model read back from the file shows it as typed. (A cell length typed
// with its fifth decimal was once rounded to four at the save, without a
// word; so were a sample's widths above 10, its time-of-flight terms and
// absorption, and a histogram's range, points and regions. Since the file
// keeps every digit its columns hold, no entry shows more than it keeps:
// none is refused. Typed past what a column holds, a number still is.)
class DigitsKeptByWindow : public TypedNumbers, public ::testing::WithParamInterface<int> {};

TEST_P(DigitsKeptByWindow, EveryModelEntryTakesADigitOnlyWhereTheInputFileKeepsIt) {
  int entries = 0, refused = 0;
  const std::string inputFile = "the input file";
  const std::vector<TNumberWindow> windows = Windows();
  ASSERT_EQ(windows.size(), size_t{kNumberWindows}) << "every window has its test";
  {
    const TNumberWindow& w = windows[GetParam()];
    if (w.Name == std::string("Constraints") || w.Name == std::string("XYZ transformation") ||
        w.Name == std::string("Preferences") || w.Name == std::string("Scales") || !w.ShownAgain)
      GTEST_SKIP() << w.Name << ": no number of theirs goes to a column of the file as typed";
    SCOPED_TRACE(w.Name);
    for (const auto& [key, field] : Entries(w)) {
      const auto [index, col, row] = key;
      SCOPED_TRACE(field);
      w.Fixture();
      TCustomForm* form = w.Open();
      auto* control = dynamic_cast<TControl*>(form->Components(index));
      ASSERT_NE(control, nullptr);
      // The last digit the window shows, changed: a number no more precise than the window shows.
      std::string typed = EntryText(control, col, row);
      const std::size_t mantissaEnd = std::min(typed.find_first_of("eE"), typed.size());
      const std::size_t last = typed.find_last_of("0123456789", mantissaEnd == 0 ? 0 : mantissaEnd - 1);
      if (last == std::string::npos || typed.find_first_of(".,") == std::string::npos) continue;
      typed[last] = static_cast<char>('0' + (typed[last] - '0' + 3) % 10);
      SCOPED_TRACE(typed);
      SetEntryText(control, col, row, typed);
      const std::string before = w.State();
      const std::vector<TTypedNumbers::TRead> reads = ReadsAtOk(form, control, col, row);
      ASSERT_FALSE(reads.empty()) << "OK read the entry";
      ++entries;
      const TTypedNumber& read = reads.front().Result;
      if (!read.Ok) {
        // Said where it was typed, with what the file would keep.
        if (read.Refusal.find(inputFile) == std::string::npos) continue;  // beyond a limit of the field
        ++refused;
        ASSERT_EQ(Dialogs.Count(), 1u);
        EXPECT_EQ(Dialogs.Last().Text, RefusedNumberMessage(typed, field, read));
        EXPECT_EQ(read.Refusal.rfind("has more digits than " + inputFile + " keeps: it would be saved as ", 0), 0u)
            << read.Refusal;
        EXPECT_FALSE(w.Accepted(form));
        EXPECT_EQ(w.State(), before) << "nothing of the page was stored";
        continue;
      }
      if (!w.Accepted(form)) continue;  // refused for what the page's numbers say together
      EXPECT_EQ(Dialogs.Count(), 0u) << (Dialogs.Count() ? Dialogs.Last().Text : "");
      // Saved, read back and shown again: the number the window took (a
      // single keeps fewer digits than some entries show).
      const std::string taken = EntryText(dynamic_cast<TControl*>(w.Open()->Components(index)), col, row);
      const std::string file = Dir.File("kept.inp");
      ASSERT_TRUE(Model->WriteInputFile(file));
      ASSERT_TRUE(Model->ReadInputFile(file));
      TCustomForm* again = w.Open();
      EXPECT_EQ(EntryText(dynamic_cast<TControl*>(again->Components(index)), col, row), taken)
          << "the file kept less than the window took";
    }
  }
  EXPECT_EQ(refused, 0);
  if (entries == 0) GTEST_SKIP() << "no entry of the window shows a fraction on its fixture";
}

// One window a test, so that the slowest table spreads over the program's parts.
INSTANTIATE_TEST_SUITE_P(EveryWindow, DigitsKeptByWindow, ::testing::Range(0, kNumberWindows));

// A number typed key by key into a model window's grid cell reaches OK as
// typed, the editor still open or closed with Enter: the desktop's decimal
// separator is one (once the comma was dropped, "1,5" was 15), a second sign is refused (once dropped,
// "--1" was -1), and a number beyond range is refused by name (once OK
// closed the window with the old value).
TEST_F(TypedNumbers, ACellTypedKeyByKeyIsReadWholeAtOk) {
  struct TGridCase {
    const char* Window;
    std::function<TPlusStringGrid*()> Open;
    int Col, Row;
    std::function<float()> Stored;
    std::string Field;
  };
  const TGridCase grids[] = {
      {"Phases, x",
       [this] {
         Load("two-phase.inp");
         return static_cast<TPhaseForm*>(Make<TPhaseForm>())->AtomGrid;
       },
       ColumnIndex(TAtomColumn::X), 3, [] { return Model->Phase(TPhaseNo(1))->Atom(TAtomNo(3))->Position[0]; },
       "x of atom 3 (O1)"},
      {"Histograms, a background coefficient",
       [this] {
         Load("xray-cw.inp");
         return static_cast<THistogramForm*>(Make<THistogramForm>())->BackGrid;
       },
       1, 2, [] { return Model->Histogram(THistogramNo(1))->Background.Coefficients[0]; }, "Background B0"},
  };
  struct TTyped {
    std::string Keys;
    bool Enter;
    const char* Said;  // nullptr: stored
    float Value;
  };
  const std::string separator(1, DesktopDecimalSeparator());
  const bool comma = separator == ",";
  const TTyped typed[] = {
      {"0" + separator + "25", true, nullptr, 0.25f},
      {"0" + separator + "125", false, nullptr, 0.125f},
      // A point before fewer than three digits is a decimal point on any
      // desktop.
      {"0.5", true, nullptr, 0.5f},
      // A thousand to a user whose desktop groups thousands with the point.
      {"1.000", true,
       comma ? "\"1.000\" in FIELD could be 1000 or 1: type it with \",\" as the decimal separator and without "
               "thousands separators."
             : nullptr,
       1},
      {"--1", true, "\"--1\" in FIELD is not a number.", 0},
      {"1e400", false, "\"1e400\" in FIELD is too large: the field keeps numbers up to 3.402823E38 in size.", 0},
  };
  for (const TGridCase& g : grids)
    for (const TTyped& t : typed) {
      SCOPED_TRACE(std::string(g.Window) + ", " + t.Keys);
      TPlusStringGrid* grid = g.Open();
      const std::string before = Written();
      grid->SetFocus();
      grid->SetCol(g.Col);
      grid->SetRow(g.Row);
      Key(grid, VK_F2);
      ProcessEvents();
      TInplaceEdit* editor = grid->InplaceEditor();
      ASSERT_TRUE(editor && grid->EditorShown());
      editor->SelectAll();
      TypeText(editor, t.Keys);
      EXPECT_EQ(editor->Text(), t.Keys) << "every key is taken";
      if (t.Enter) Key(editor, VK_RETURN, "\r");
      ProcessEvents();
      Dialogs.Clear();
      Click(OkButton(Form.get()), 5, 5);
      ProcessEvents();
      if (t.Said) {
        std::string said = t.Said;
        said.replace(said.find("FIELD"), 5, g.Field);
        EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{said});
        EXPECT_TRUE(Form->Visible());
        EXPECT_EQ(grid->Cells(g.Col, g.Row), t.Keys) << "the text stays for a correction";
        EXPECT_EQ(Written(), before);
      } else {
        EXPECT_EQ(Dialogs.Count(), 0u) << (Dialogs.Count() ? Dialogs.Last().Text : "");
        EXPECT_FALSE(Form->Visible());
        EXPECT_EQ(g.Stored(), t.Value);
        Form->Show();
        ProcessEvents();
        // Shown again as the desktop writes numbers: its separator alone.
        std::string shown = TrimText(grid->Cells(g.Col, g.Row));
        EXPECT_EQ(shown.find(comma ? '.' : ','), std::string::npos) << shown;
        std::replace(shown.begin(), shown.end(), ',', '.');
        float read = 0;
        std::from_chars(shown.data(), shown.data() + shown.size(), read);
        EXPECT_EQ(read, t.Value) << shown;
      }
    }
}

// A number typed key by key, or pasted, into a window's spin edit reaches OK
// as typed: "1,5" was once stored as 15 (the comma dropped with a beep), a
// paste was dropped without a word, and "1,000" was 1 on every desktop. Now
// the text is kept as typed and read whole at OK, stored or refused by the
// field's name (its label) with the text left for a correction.
TEST_F(TypedNumbers, ASpinEditTypedOrPastedIsReadWholeAtOk) {
  struct TSpinCase {
    const char* Window;
    std::function<TSpinEdit*()> Open;
    std::function<int()> Stored;
    std::string Field;
  };
  const TSpinCase spins[] = {
      {"General, cycles",
       [this] {
         Load("xray-cw.inp");
         return static_cast<TGeneralForm*>(Make<TGeneralForm>())->NCyclesSpinEdit;
       },
       [] { return Model->Cycles; }, "Number of Cycles"},
      {"Scales, marker height",
       [this] {
         PlotScales = {1, 2, 3, 4};
         return static_cast<TFormSetScales*>(Make<TFormSetScales>())->sehklmarkerheight;
       },
       [] { return PlotScales[1]; }, "HKL Marker Height"},
  };
  const bool comma = DesktopDecimalSeparator() == ',';
  struct TEntry {
    std::string Text;
    bool Pasted;
    std::string Said;  // empty: stored
    int Value;
  };
  const TEntry entries[] = {
      {std::string("1") + DesktopDecimalSeparator() + "5", false, "\"TEXT\" in FIELD is not a whole number.", 0},
      {"1,000", false,
       comma ? ""
             : "\"TEXT\" in FIELD could be 1000 or 1: type it with \".\" as the decimal separator and without "
               "thousands separators.",
       1},
      {"1.000", false,
       comma ? "\"TEXT\" in FIELD could be 1000 or 1: type it with \",\" as the decimal separator and without "
               "thousands separators."
             : "",
       1},
      {"8", false, "", 8},
      {"7", true, "", 7},
      {"12abc", true, "\"TEXT\" in FIELD is not a number.", 0},
  };
  for (const TSpinCase& c : spins)
    for (const TEntry& e : entries) {
      SCOPED_TRACE(std::string(c.Window) + ", " + e.Text);
      TSpinEdit* spin = c.Open();
      const int before = c.Stored();
      spin->SetFocus();
      ProcessEvents();
      if (e.Pasted) {
        Clipboard()->SetAsText(e.Text);
        Key(spin, 'V', "", {ssCtrl});
      } else {
        TypeText(spin, e.Text);
      }
      EXPECT_EQ(spin->Text(), e.Text) << "every key is kept";
      Dialogs.Clear();
      Click(OkButton(Form.get()), 5, 5);
      ProcessEvents();
      if (!e.Said.empty()) {
        std::string said = e.Said;
        said.replace(said.find("TEXT"), 4, e.Text);
        said.replace(said.find("FIELD"), 5, c.Field);
        EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{said});
        EXPECT_TRUE(Form->Visible());
        EXPECT_EQ(spin->Text(), e.Text) << "the text stays for a correction";
        EXPECT_EQ(c.Stored(), before);
      } else {
        EXPECT_EQ(Dialogs.Count(), 0u) << (Dialogs.Count() ? Dialogs.Last().Text : "");
        EXPECT_EQ(c.Stored(), e.Value);
      }
    }
}

// What the refinement engine refuses in the model, the window refuses at OK,
// naming the field, with nothing stored; the same values put into the model
// past the window make the engine refuse them (or its first cycle fail) with
// the error number given.
TEST_F(TypedNumbers, WhatTheEngineRefusesTheWindowRefusesAtOkNamingTheField) {
  struct TCase {
    const char* What;
    const char* Example;
    std::function<void(TRietveld&)> Fixture;  // what the window is opened on
    std::function<TCustomForm*()> Open;
    std::function<void(TCustomForm*)> Type;  // the user's edit
    std::string Said;                        // in the one message
    std::function<void(TRietveld&)> Spoil;   // the same past the window
    int Code;                                // what the engine says of it
  };
  auto phases = [this] { return Make<TPhaseForm>(); };
  auto sample = [this] { return Make<TFormSample>(); };
  auto histograms = [this] { return Make<THistogramForm>(); };
  auto none = [](TRietveld&) {};
  auto asPhases = [](TCustomForm* f) { return static_cast<TPhaseForm*>(f); };
  auto asSample = [](TCustomForm* f) { return static_cast<TFormSample*>(f); };
  auto asHistograms = [](TCustomForm* f) { return static_cast<THistogramForm*>(f); };
  const TCase cases[] = {
      {"an atom type without a scattering factor", "xray-cw.inp", none, phases,
       [&](TCustomForm* f) { asPhases(f)->AtomGrid->SetCells(ColumnIndex(TAtomColumn::Type), 1, "XX"); },
       "The type of atom 1 (Sr1): \"XX\" names no element, and histogram 1 (X-ray CW) has no scattering factor",
       [](TRietveld& m) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->AtomType = "XX  "; }, 50},
      {"a negative cell length", "xray-cw.inp", none, phases,
       [&](TCustomForm* f) { asPhases(f)->aEdit->SetText("-3.9"); }, "\"-3.9\" in a must be at least 0.1.",
       [](TRietveld& m) { m.Phase(TPhaseNo(1))->A = -3.9f; }, 49},
      {"a cell angle of 179", "xray-cw.inp", [](TRietveld& m) { m.Phase(TPhaseNo(1))->SpaceGroup = "P 1"; }, phases,
       [&](TCustomForm* f) { asPhases(f)->gammaEdit->SetText("179"); }, "\"179\" in gamma must be at most 175.",
       [](TRietveld& m) { m.Phase(TPhaseNo(1))->Gamma = TDegreesF(179); }, 49},
      {"a nearly flat cell", "xray-cw.inp", [](TRietveld& m) { m.Phase(TPhaseNo(1))->SpaceGroup = "P 1"; }, phases,
       [&](TCustomForm* f) {
         asPhases(f)->alphaEdit->SetText("60");
         asPhases(f)->betaEdit->SetText("60");
         asPhases(f)->gammaEdit->SetText("119.999");
       },
       "The angles 60, 60 and 119.999 of the cell of phase 1 leave it almost no volume",
       [](TRietveld& m) {
         m.Phase(TPhaseNo(1))->Alpha = m.Phase(TPhaseNo(1))->Beta = TDegreesF(60);
         m.Phase(TPhaseNo(1))->Gamma = TDegreesF(119.999f);
       },
       49},
      {"a B of 1e5", "xray-cw.inp", none, phases,
       [&](TCustomForm* f) { asPhases(f)->AtomGrid->SetCells(ColumnIndex(ValueColumn(apB)), 1, "1e5"); },
       "\"1e5\" in B of atom 1 (Sr1) must be at most 1000.",
       [](TRietveld& m) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->B = 1e5f; }, 56},
      {"a preferred orientation without a direction", "xray-cw.inp", none, sample,
       [&](TCustomForm* f) {
         asSample(f)->POEdit->SetText("0.5");
         for (TEdit* e : {asSample(f)->POHEdit, asSample(f)->POKEdit, asSample(f)->POLEdit}) e->SetText("0");
       },
       "PO Value of phase 1 in histogram 1: the preferred orientation needs a direction",
       [](TRietveld& m) {
         TSample& s = *m.FindSample(THistogramNo(1), TPhaseNo(1));
         s.PO = 0.5f;
         s.POH = s.POK = s.POL = 0;
       },
       53},
      {"a refined preferred orientation of 1 without a direction", "xray-cw.inp", none, sample,
       [&](TCustomForm* f) {
         asSample(f)->POEdit->SetText("1");
         for (TEdit* e : {asSample(f)->POHEdit, asSample(f)->POKEdit, asSample(f)->POLEdit}) e->SetText("0");
         asSample(f)->POCheckBox->SetChecked(true);
       },
       "PO Value of phase 1 in histogram 1: a refined preferred orientation needs a direction",
       [](TRietveld& m) {
         TSample& s = *m.FindSample(THistogramNo(1), TPhaseNo(1));
         s.PO = 1;
         s.POH = s.POK = s.POL = 0;
         m.Parameters.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), spPO), true);
       },
       reUnstable},
      {"a negative FCJ asymmetry", "xray-cw.inp",
       [](TRietveld& m) { m.Histogram(THistogramNo(1))->Profile = profPseudoVoigtFCJ; }, sample,
       [&](TCustomForm* f) { asSample(f)->Asym1Edit->SetText("-1"); },
       "Asymmetry of phase 1 in histogram 1: the asymmetry S/L -1 must not be negative",
       [](TRietveld& m) {
         m.Histogram(THistogramNo(1))->Profile = profPseudoVoigtFCJ;
         m.FindSample(THistogramNo(1), TPhaseNo(1))->Asym1 = -1;
       },
       54},
      {"no wavelength", "xray-cw.inp", none, histograms,
       [&](TCustomForm* f) { asHistograms(f)->Wave1Edit->SetText("0"); }, "\"0\" in Wavelength 1 must be above 0.",
       [](TRietveld& m) { m.Histogram(THistogramNo(1))->Wavelength1 = 0; }, 45},
      {"no Difc", "tof.inp", none, histograms, [&](TCustomForm* f) { asHistograms(f)->Wave1Edit->SetText("-5"); },
       "\"-5\" in Difc must be above 0.", [](TRietveld& m) { m.Histogram(THistogramNo(1))->Wavelength1 = -5; }, 45},
      {"peaks reaching 250 widths", "xray-cw.inp", none, histograms,
       [&](TCustomForm* f) { asHistograms(f)->BWEdit->SetText("250"); }, "\"250\" in Peak Width must be at most 100.",
       [](TRietveld& m) { m.Histogram(THistogramNo(1))->BaseWidth = 250; }, 56},
      {"an amorphous term without a distance", "xray-cw.inp",
       [](TRietveld& m) {
         zv_model::TBackGround& b = m.Histogram(THistogramNo(1))->Background;
         b.Kind = bkAmorphous;
         b.Coefficients[1] = 5;
         b.Coefficients[2] = 3;
       },
       histograms, [&](TCustomForm* f) { asHistograms(f)->BackGrid->SetCells(1, 3, "0"); },
       "The background of histogram 1: B1 (an amplitude, 5) has no distance: B2 is 0",
       [](TRietveld& m) {
         zv_model::TBackGround& b = m.Histogram(THistogramNo(1))->Background;
         b.Kind = bkAmorphous;
         b.Coefficients[1] = 5;
         b.Coefficients[2] = 0;
       },
       60},
      {"two background points at one x", "xray-cw.inp",
       [](TRietveld& m) {
         THistogram& h = *m.Histogram(THistogramNo(1));
         h.Background.Kind = bkUserPoints;
         h.Background.AddPoint(30, 1);
         h.Background.AddPoint(60, 2);
       },
       histograms, [&](TCustomForm* f) { asHistograms(f)->IntBackGrid->SetCells(1, 2, "30"); },
       "The background of histogram 1: points 1 and 2 both lie at x 30",
       [](TRietveld& m) {
         THistogram& h = *m.Histogram(THistogramNo(1));
         h.Background.Kind = bkUserPoints;
         h.Background.AddPoint(30, 1);
         h.Background.AddPoint(30, 2);
       },
       61},
      {"a calculation without a step", "xray-cw.inp",
       [](TRietveld& m) { m.Histogram(THistogramNo(1))->Job = jobXrayCalc; }, histograms,
       [&](TCustomForm* f) { asHistograms(f)->ThetaStepEdit->SetText("0"); }, "\"0\" in Step must be above 0.",
       [](TRietveld& m) {
         m.Histogram(THistogramNo(1))->Job = jobXrayCalc;
         m.Histogram(THistogramNo(1))->Step = 0;
       },
       80},
      {"a calculation of 9 million points", "xray-cw.inp",
       [](TRietveld& m) { m.Histogram(THistogramNo(1))->Job = jobXrayCalc; }, histograms,
       [&](TCustomForm* f) {
         asHistograms(f)->ThetaMinEdit->SetText("0");
         asHistograms(f)->ThetaMaxEdit->SetText("9000");
         asHistograms(f)->ThetaStepEdit->SetText("0.001");
       },
       "make more than 1000000 points, more than the refinement engine takes (histogram 1)",
       [](TRietveld& m) {
         THistogram& h = *m.Histogram(THistogramNo(1));
         h.Job = jobXrayCalc;
         h.Start = THistogramX(0);
         h.Stop = THistogramX(9000);
         h.Step = 0.001f;
       },
       48},
      {"a calculated range whose Min lies above its Max", "xray-cw.inp",
       [](TRietveld& m) { m.Histogram(THistogramNo(1))->Job = jobXrayCalc; }, histograms,
       [&](TCustomForm* f) {
         asHistograms(f)->ThetaMinEdit->SetText("80");
         asHistograms(f)->ThetaMaxEdit->SetText("20");
       },
       "Min (80) lies above Max (20) in histogram 1",
       [](TRietveld& m) {
         THistogram& h = *m.Histogram(THistogramNo(1));
         h.Job = jobXrayCalc;
         h.Start = THistogramX(80);
         h.Stop = THistogramX(20);
       },
       80},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Load(c.Example);
    c.Fixture(*Model);
    const std::string before = Written();
    TCustomForm* form = c.Open();
    c.Type(form);
    Dialogs.Clear();
    Click(OkButton(form), 5, 5);
    ProcessEvents();
    ASSERT_EQ(Dialogs.Count(), 1u);
    EXPECT_NE(Dialogs.Last().Text.find(c.Said), std::string::npos) << Dialogs.Last().Text;
    EXPECT_TRUE(form->Visible()) << "the window stays with what was typed";
    EXPECT_EQ(Written(), before) << "nothing of the page was stored";
    Form.reset();

    // Past the window, the engine refuses the same.
    TRietveld model;
    ASSERT_TRUE(model.ReadInputFile(Input));
    c.Spoil(model);
    TRefine refine;
    refine.Model = &model;
    refine.DataFileName = ChangeFileExt(Input, std::string(c.Example) == "tof.inp" ? ".gs" : ".dat");
    refine.BaseName = Dir.File("refused");
    ASSERT_TRUE(CopyFile(modeleditortest::SourceDir() + "examples/" + ExtractFileName(refine.DataFileName),
                         refine.DataFileName, false));
    TDialogResponder engine;
    refine.StartRefinement();
    // What the start takes, the first cycle fails at.
    if (refine.LastError == 0) refine.RunCycle();
    EXPECT_EQ(refine.LastError, c.Code) << (engine.Count() ? engine.Last().Text : "");
  }
}

}  // namespace
