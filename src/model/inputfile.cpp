// The engine input file (.inp): TRietveld::ReadInputFile and WriteInputFile.
// A fixed-column text file; every refinable value has its refinement code
// somewhere in the file. The reader takes the stated columns; the writer never
// lets a value spill into the next field.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "model/filekinds.h"
#include "model/filereports.h"
#include "model/importlines.h"
#include "model/inputcolumns.h"
#include "model/rietclass.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/textfile.h"

namespace {

// ---------------------------------------------------------------------------
// Number texts of the file formats. Always with a point.

std::string Fixed(double x, int decimals) {
  std::string s = RealToStrFixed(x, 0, decimals);
  if (decimals <= 0 && std::isfinite(x)) s += '.';  // an F field always has a point
  return s;
}

// Mantissa digits and decimal exponent of x rounded to p significant digits.
void Scientific(double x, int p, std::string& mantissa, int& exponent) {
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, std::max(p, 1) - 1);
  std::string s = ec == std::errc() ? std::string(buf, ptr) : std::string("0e+00");
  std::size_t e = s.find('e');
  mantissa = s.substr(0, e);
  exponent = e == std::string::npos ? 0 : std::atoi(s.c_str() + e + 1);
}

std::string ExponentText(int exponent, int minDigits) {
  std::string digits = std::to_string(std::abs(exponent));
  if (static_cast<int>(digits.size()) < minDigits)
    digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
  return std::string("E") + (exponent < 0 ? '-' : '+') + digits;
}

std::string StripZeros(std::string s) {
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// General notation with p significant digits: trailing zeros dropped;
// scientific below 0.00001 or with more than p integer digits.
std::string General(double x, int p) {
  if (x == 0) return "0";
  if (!std::isfinite(x)) return std::isnan(x) ? "nan" : x < 0 ? "-inf" : "inf";
  std::string mantissa;
  int exponent;
  Scientific(x, p, mantissa, exponent);
  if (std::fabs(x) < 0.00001 || exponent >= p) return StripZeros(mantissa) + ExponentText(exponent, 1);
  return StripZeros(RealToStrFixed(x, 0, std::max(0, p - 1 - exponent)));
}

double RoundSignificant(double x, int p) {
  if (x == 0 || !std::isfinite(x)) return x;
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, std::max(p, 1) - 1);
  double r = x;
  if (ec == std::errc()) std::from_chars(buf, ptr, r);
  return r;
}

// Scientific with p significant digits and at least e exponent digits ('1.000000E-02').
std::string SciE(double x, int p, int e) {
  std::string mantissa;
  int exponent;
  Scientific(x, p, mantissa, exponent);
  if (mantissa.find('.') == std::string::npos) mantissa += '.';
  // A negative zero is written unsigned: a "-0.000000E+00" would read as a change where the value has none.
  if (mantissa[0] == '-' && mantissa.find_first_of("123456789") == std::string::npos) mantissa.erase(0, 1);
  return mantissa + ExponentText(exponent, e);
}

std::string ValueText(double x) { return General(x, 7); }

// Whether text, read as the reader reads a column, gives x back: the same
// single for a field of the model's reals, the same double for a code.
bool ReadsBackAs(const std::string& text, double x, bool single) {
  double back = 0;
  if (!TryTextToDouble(text, back)) return false;
  if (single) return FitsSingle(back) && static_cast<float>(back) == static_cast<float>(x);
  return back == x;
}

// How far text, read back, lies from x; infinite when it does not read.
double ReadBackError(const std::string& text, double x) {
  double back = 0;
  return TryTextToDouble(text, back) ? std::fabs(back - x) : std::numeric_limits<double>::infinity();
}

// The text a column of `room` characters keeps of x. The column's own form
// (`own`: its fixed decimals, or its general or scientific digits) where
// that reads back as x, so that a typed value is written as it always was;
// else the first fixed or scientific text (those of own's notation first)
// that fits the room and does, or the one that reads back nearest: a
// refined value keeps the digits its column holds ("0.187723" where five
// decimals give "0.18772"), a small one its significant digits ("1.045E-4",
// not "0.00010"). Empty when own is (x does not fit at all).
std::string KeptText(double x, int room, const std::string& own, bool single) {
  if (own.empty() || !std::isfinite(x) || ReadsBackAs(own, x, single)) return own;
  std::string best = own;
  double bestError = ReadBackError(own, x);
  // Texts of one notation with ever more digits, while they fit; true when one reads back as x.
  const auto walk = [&](const std::function<std::string(int)>& text) {
    for (int digits = 0;; ++digits) {
      std::string s = text(digits);
      if (static_cast<int>(s.size()) > room) return false;
      if (ReadsBackAs(s, x, single)) return best = std::move(s), true;
      if (const double error = ReadBackError(s, x); error < bestError) best = std::move(s), bestError = error;
    }
  };
  const auto fixed = [x](int decimals) { return Fixed(x, decimals); };
  const auto scientific = [x](int digits) {
    std::string mantissa;
    int exponent = 0;
    Scientific(x, digits + 1, mantissa, exponent);
    return mantissa + ExponentText(exponent, 1);
  };
  if (own.find('E') != std::string::npos) {
    if (!walk(scientific)) walk(fixed);
  } else if (!walk(fixed)) {
    walk(scientific);
  }
  return best;
}

// The text a column of the file gives any value of its field. Made only by
// KeptColumn: every number of the file, and every column the survey tells
// the windows of, keeps the digits its column holds.
class TColumnText {
public:
  std::string operator()(double v) const { return FText(v); }
  operator std::function<std::string(double)>() const { return FText; }

private:
  template <class Form>
  friend TColumnText KeptColumn(int room, bool single, Form form);
  explicit TColumnText(std::function<std::string(double)> text) : FText(std::move(text)) {}
  std::function<std::string(double)> FText;
};

// The column of `room` characters whose own form (F, G, V, E or X notation
// at its digits) is `form`, for a single's field or a double's (KeptText).
template <class Form>
TColumnText KeptColumn(int room, bool single, Form form) {
  return TColumnText([room, single, form](double v) { return KeptText(v, room, form(v), single); });
}

// Text of a line of the file: control characters would break the line structure.
std::string LineText(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Writing

// Defined in this file alone, so its file-local members are safe; GCC 12
// takes a unit of a batched build for a header and would warn of them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
class TInputFileWriter {
public:
  // Quiet: the notes about values the file holds differently are not shown.
  explicit TInputFileWriter(TRietveld& model, bool quiet = false) : M(model), FQuiet(quiet) {}
  std::string Compose();
  // Goes through the model as Compose does, changing nothing and refusing
  // nothing, and tells Columns how each number of a field is written.
  void Survey(TInputFileColumns::TColumns& Columns);

private:
  TRietveld& M;
  bool FQuiet;
  TInputFileColumns::TColumns* FColumns = nullptr;
  std::string FOut;
  std::string FContext;
  std::vector<std::string> FNotices;
  std::unordered_map<TParamAddress, double, TParamAddressHash> FCodes;

  [[noreturn]] void TooWide(const std::string& value, const char* field) const {
    throw EInputFileWrite("The value " + value + " of " + field + " (" + FContext +
                          ") does not fit its column of the input file; the file was not written.");
  }
  // A value the file has no way to hold (an unknown model number, too many rows).
  [[noreturn]] void Unwritable(const std::string& value, const char* field) const {
    throw EInputFileWrite("The value " + value + " of " + field + " (" + FContext +
                          ") cannot be written to the input file; the file was not written.");
  }
  void Pad(const std::string& s, int w) {
    if (static_cast<int>(s.size()) < w) FOut.append(static_cast<std::size_t>(w) - s.size(), ' ');
    FOut += s;
  }
  // A number taken from a field of the model (an lvalue), or from column
  // Column of a list: the survey keeps how its column writes any value.
  template <class T, class Text>
  void Record(T&& x, const Text& text) {
    if constexpr (std::is_lvalue_reference_v<T>)
      if (FColumns) (*FColumns)[{static_cast<const void*>(&x), -1}] = text;
  }
  void RecordList(const void* list, int column, const TColumnText& text) {
    if (FColumns) (*FColumns)[{list, column}] = text;
  }
  // The text of a column for x; empty when it does not fit.
  static std::string FText(double x, int w, int d, int fit) {
    const int room = fit > 0 ? fit : w;
    for (int dd = d; dd >= 0; --dd) {
      std::string s = Fixed(x, dd);
      if (static_cast<int>(s.size()) <= room) return s;
    }
    return {};
  }
  static std::string GText(double x, int w, int p) {
    for (int pp = p; pp >= 1; --pp) {
      std::string s = General(x, pp);
      if (static_cast<int>(s.size()) <= w) return s;
    }
    return {};
  }
  static std::string VText(double x, int w, int n) {
    for (int nn = n; nn >= 1; --nn) {
      std::string s = FormatReal(x, nn);
      if (static_cast<int>(s.size()) <= w) return s;
    }
    return {};
  }
  static std::string EText(double x, int w, int p, int e) {
    for (int pp = p; pp >= 1; --pp) {
      std::string s = SciE(x, pp, e);
      if (static_cast<int>(s.size()) <= w) return s;
    }
    return {};
  }
  static std::string WidthText(double x) { return FText(x, 8, std::fabs(x) > 10 ? 3 : 5, 0); }
  // Whether a field holds one of the model's reals (a single), whose text
  // must read back as that single; the codes are doubles.
  template <class T>
  static constexpr bool SingleField =
      std::is_same_v<std::remove_cvref_t<T>, float> || std::is_same_v<std::remove_cvref_t<T>, THistogramX>;
  // The text its column gives x, written in w columns, or the refusal of a
  // value the column cannot hold.
  void Put(const TColumnText& column, double x, int w, const char* field) {
    Finite(x, field);
    const std::string s = column(x);
    if (s.empty() && !FColumns) TooWide(ValueText(x), field);
    Pad(s, w);
  }
  // A number of a field of the model in w columns.
  template <class T>
  void Column(T&& x, int w, const TColumnText& column, const char* field) {
    const double v = Number(x);
    Record(std::forward<T>(x), column);
    Put(column, v, w, field);
  }
  // Integer in w columns; `fit` narrows the room when the reader takes fewer columns.
  void I(long long v, int w, const char* field, int fit = 0) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) > (fit > 0 ? fit : w) && !FColumns) TooWide(s, field);
    Pad(s, w);
  }
  // "nan" or "inf" in a column would read back as 0.
  void Finite(double x, const char* field) const {
    if (!std::isfinite(x) && !FColumns) Unwritable(ValueText(x), field);
  }
  // Fixed notation with d decimals, fewer when the value is wider than its room.
  template <class T>
  void F(T&& x, int w, int d, const char* field, int fit = 0) {
    const auto form = [w, d, fit](double v) { return FText(v, w, d, fit); };
    Column(std::forward<T>(x), w, KeptColumn(fit > 0 ? fit : w, SingleField<T>, form), field);
  }
  static double Number(double x) { return x; }
  // A place on x is written as its number in the histogram's unit.
  static double Number(const THistogramX& x) { return x.Value(); }
  // Fixed notation with d decimals of the value rounded to p significant digits.
  static std::string XText(double x, int w, int p, int d) { return FText(RoundSignificant(x, p), w, d, 0); }
  template <class T>
  void G(T&& x, int w, int p, const char* field) {
    const auto form = [w, p](double v) { return GText(v, w, p); };
    Column(std::forward<T>(x), w, KeptColumn(w, SingleField<T>, form), field);
  }
  template <class T>
  void V(T&& x, int w, int n, const char* field) {
    const auto form = [w, n](double v) { return VText(v, w, n); };
    Column(std::forward<T>(x), w, KeptColumn(w, SingleField<T>, form), field);
  }
  template <class T>
  void E(T&& x, int w, int p, int e, const char* field) {
    const auto form = [w, p, e](double v) { return EText(v, w, p, e); };
    Column(std::forward<T>(x), w, KeptColumn(w, SingleField<T>, form), field);
  }
  // U, V, W, Uaniso: 5 decimals, 3 above 10 in magnitude.
  void Width(const float& x, const char* field) { Column(x, 8, KeptColumn(8, true, WidthText), field); }
  // Text right-aligned in w columns, cut to w.
  void S(const std::string& s, int w) { Pad(Utf8Left(LineText(s), static_cast<std::size_t>(w)), w); }
  void Blank(int n) { FOut.append(static_cast<std::size_t>(n), ' '); }
  void EndLine() { FOut += '\n'; }
  void Code(TParamAddress address, int w = 8) {
    auto it = FCodes.find(address);
    if (it == FCodes.end()) return F(0.0, w, 3, "refinement code");
    const std::size_t at = FOut.size();
    F(it->second, w, 3, "refinement code");
    CheckCodeReadsBack(it->second, TParameter(address, it->second), FOut.substr(at));
  }
  // A code whose multiplier the columns cannot hold would read back as
  // another parameter or multiplier (80.0001 as 80.000: parameter 8 with
  // multiplier 1) and change the model at the next save.
  void CheckCodeReadsBack(double code, const TParameter& meant, const std::string& written) const {
    const std::string text = TrimText(written);
    double back = 0;
    if (!TryTextToDouble(text, back)) return;
    const TParameter read(meant.Address, back);
    const std::size_t dot = text.find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
    const double room = 0.5 * std::pow(10.0, -decimals) + 1e-6 * std::fabs(meant.Multiplier);
    if (read.Number == meant.Number && std::fabs(read.Multiplier - meant.Multiplier) <= room) return;
    const double multiplier = std::copysign(std::fabs(code) - 10.0 * meant.Number, code);
    throw EInputFileWrite("The refinement code " + ValueText(code) + " of " + ParameterDescription(meant) + " (" +
                          FContext + ") cannot be written: its multiplier " + ValueText(multiplier) +
                          " would read back as " + ValueText(read.Multiplier) +
                          (read.Number == meant.Number ? "" : " of parameter " + std::to_string(read.Number)) +
                          "; the file was not written.");
  }

  void Prepare();
  void BuildCodes();
  void WriteHistogramSection();
  void WritePhase(TPhaseNo p, bool allCalc);
};
#pragma GCC diagnostic pop

void TInputFileWriter::Prepare() {
  if (M.HistogramCount() == 0)
    throw EInputFileWrite("The model has no histogram; an input file needs at least one. The file was not written.");
  for (const THistogramNo h : M.HistogramNumbers()) {
    THistogram& hist = *M.Histogram(h);
    FContext = "histogram " + std::to_string(h.Value());
    // A field above 2 reads back as a count of point lines; kinds of 0 and
    // below all take coefficient lines, known to the windows or not.
    if (hist.Background.Kind > bkUserPoints) Unwritable(std::to_string(hist.Background.Kind), "the background model");
    if (hist.Background.Kind == bkUserPoints) hist.Background.SortPoints();
    hist.Excluded.Regions.SortByX();
    for (auto& e : hist.ScatterFactors.Items) {
      e->Symbol = Utf8Left(LineText(e->Symbol), 4);
      e->Symbol.resize(std::max<std::size_t>(e->Symbol.size(), 4), ' ');
      if (e->TableKind == 1) e->Table.SortByX();
    }
  }
  for (const TPhaseNo p : M.PhaseNumbers()) {
    // The atom count and the atom lines must agree on which phases have atoms.
    FContext = "phase " + std::to_string(p.Value());
    if (M.Phase(p)->CalcMethod != 0 && M.Phase(p)->CalcMethod != 1)
      Unwritable(std::to_string(M.Phase(p)->CalcMethod), "CalcMethod");
  }
  if (M.BackTerms < 0 || M.BackTerms > 3) {
    FContext = "general settings";
    Unwritable(std::to_string(M.BackTerms), "BackTerms");
  }
  // Every (histogram, phase) pair needs its sample lines.
  for (const TPhaseNo p : M.PhaseNumbers())
    for (const THistogramNo h : M.HistogramNumbers())
      if (!M.FindSample(h, p)) {
        M.NewSample(h, p);
        FNotices.push_back("Histogram " + std::to_string(h.Value()) + " and phase " + std::to_string(p.Value()) +
                           " had no sample values; default values were written.");
      }
}

void TInputFileWriter::BuildCodes() {
  TParameterList& list = M.Parameters;
  list.Renumber();
  std::unordered_map<TParamAddress, int, TParamAddressHash> lastNumber;
  for (const auto& q : list.Refined) {
    const TParamAddress k = q->Address;
    FCodes.try_emplace(k, MakeCode(q->Number, q->Multiplier));
    lastNumber[k] = q->Number;
  }
  int n = 0;
  for (const auto& c : list.Constraints) {
    ++n;
    const TParamAddress k = c->Second.Address;
    if (FCodes.count(k)) continue;  // refined on its own, or an earlier constraint's member
    auto f = lastNumber.find(c->First.Address);
    int number = f == lastNumber.end() ? 0 : f->second;
    double r = c->Second.Multiplier;
    if (const double reduced = CodeMultiplier(r); reduced != r) {
      FNotices.push_back("The ratio " + ValueText(r) + " of constraint " + std::to_string(n) + " (" +
                         M.ConstraintMemberName(n, 2) + ") cannot be held by a refinement code; it was written as " +
                         ValueText(reduced) + ".");
      r = reduced;
    }
    FCodes.emplace(k, MakeCode(number, r));
  }
}

void TInputFileWriter::WriteHistogramSection() {
  const int n = M.HistogramCount();

  FContext = "title";
  FOut += Utf8Left(LineText(M.Title), 80);
  EndLine();

  for (const THistogramNo h : M.HistogramNumbers()) {
    THistogram& hist = *M.Histogram(h);
    FContext = "histogram " + std::to_string(h.Value());
    int bgField = hist.Background.Kind;
    if (hist.Background.Kind == bkUserPoints) {
      bgField = hist.Background.PointCount();
      if (bgField < 2)
        FNotices.push_back("Histogram " + std::to_string(h.Value()) + " has a user-points background with " +
                           std::to_string(bgField) + (bgField == 1 ? " point" : " points") + "; it was written as \"" +
                           BackgroundKindName(bgField) + "\" and reads back so.");
    }
    const int job = JobNumber(hist.Job);
    if (n == 1) {
      I(job, 4, "Job", 1);
    } else if (h == THistogramNo(1)) {
      I(n - 1, 3, "the histogram count");
      I(job, 1, "Job");
    } else {
      I(job, 4, "Job");
    }
    I(ProfileNumber(hist.Profile), 4, "Profile");
    I(M.PhaseCount(), 4, "the phase count");
    I(bgField, 4, "the background model");
    I(hist.Excluded.Count(), 4, "the excluded region count");
    I(hist.ScatterFactors.Count(), 4, "the scattering entry count");
    I(hist.AuxOption, 4, "AuxOption");
    I(hist.AbsorptionModel, 4, "AbsorptionModel");
    I(hist.Illumination, 4, "Illumination");
    I(hist.HasDisplacement, 4, "HasDisplacement");
    if (n == 1) {
      I(M.GetSkipLines1(), 4, "SkipLines1");
      I(M.GetSkipLines2(), 4, "SkipLines2");
    }
    EndLine();
  }

  FContext = "control line";
  const int flags[19] = {M.IOT,         M.IPL,        M.IPC,    M.MAT,          M.ControlFlag5,
                         M.LST1,        M.LST2,       M.LST3,   M.IPL1,         M.PlotFile,
                         M.FourierFile, M.ReadFormat, M.Sync,   M.SeparateData, M.RecycleLeBail,
                         M.BackTerms,   M.IPREF,      M.PrintU, M.Strategy};
  for (int f : flags) I(f, 1, "a control flag");
  Blank(1);
  F(M.Rmin, 8, 3, "Rmin");
  F(M.Rmax, 8, 3, "Rmax");
  F(M.Marquardt, 8, 5, "Marquardt");
  EndLine();

  for (const THistogramNo h : M.HistogramNumbers()) {
    THistogram& hist = *M.Histogram(h);
    FContext = "histogram " + std::to_string(h.Value());
    G(hist.Wavelength1, 8, 7, "Wavelength1");
    G(hist.Wavelength2, 8, 7, "Wavelength2");
    F(hist.Ratio, 8, 5, "Ratio");
    F(hist.Weighting, 8, 2, "Weighting");
    F(hist.BaseWidth, 8, 4, "BaseWidth");
    F(hist.Polarisation, 8, 4, "Polarisation");
    F(hist.Absorption, 8, 2, "Absorption");
    // Settings of the whole model, repeated on every histogram's line.
    FContext = "general settings";
    F(M.AsymLimit, 8, 4, "AsymLimit");
    F(M.F2Limit, 8, 4, "F2Limit");
    FContext = "histogram " + std::to_string(h.Value());
    F(hist.Background.Offset, 8, 3, "the background offset");
    EndLine();
    if (hist.IsTimeOfFlight()) {
      for (int k = 2; k <= 10; ++k) G(At(hist.IncidentSpectrum.Spectrum, k - 1), 9, 4, "IncidentSpectrum");
      EndLine();
    }
  }

  {
    THistogram& h1 = *M.Histogram(THistogramNo(1));
    FContext = "cycles line";
    I(M.Cycles, 4, "Cycles");
    F(M.EPS, 4, 2, "EPS");
    F(M.Rel1, 4, 2, "Rel1");
    F(M.Rel2, 4, 2, "Rel2");
    F(M.Rel3, 4, 2, "Rel3");
    F(M.Rel4, 4, 2, "Rel4");
    FContext = "histogram 1";
    if (M.Sync == 0) {
      F(h1.Start, 8, 3, "Start");
      F(h1.Step, 8, 3, "Step");
      F(h1.Stop, 8, 3, "Stop");
    } else {
      F(h1.Start, 12, 7, "Start");
      F(h1.Step, 12, 7, "Step");
      F(h1.Stop, 12, 7, "Stop");
    }
    Code(HistogramParam(THistogramNo(1), hpWavelength1));
    Code(HistogramParam(THistogramNo(1), hpWavelength2));
    EndLine();
  }
  for (const THistogramNo h : M.HistogramNumbers()) {
    if (h == THistogramNo(1)) continue;
    THistogram& hist = *M.Histogram(h);
    FContext = "histogram " + std::to_string(h.Value());
    // A free-format line: every number keeps a blank before it.
    F(hist.Start, 12, 6, "Start");
    Blank(1);
    F(hist.Step, 12, 6, "Step");
    Blank(1);
    F(hist.Stop, 12, 6, "Stop");
    F(hist.Scale, 12, 4, "Scale", 11);
    Blank(1);
    Code(HistogramParam(h, hpScale));
    Blank(1);
    Code(HistogramParam(h, hpWavelength1));
    Blank(1);
    Code(HistogramParam(h, hpWavelength2));
    EndLine();
  }

  for (const THistogramNo h : M.HistogramNumbers()) {
    THistogram& hist = *M.Histogram(h);
    // The columns of the points, also while the histogram has none.
    const TColumnText pointText = KeptColumn(8, true, [](double v) { return XText(v, 8, 6, 3); });
    RecordList(&hist.Background.Points, 0, pointText);
    RecordList(&hist.Background.Points, 1, pointText);
    if (hist.Background.Kind != bkUserPoints || hist.Background.PointCount() < 2) continue;
    FContext = "histogram " + std::to_string(h.Value()) + " background points";
    for (const TPair& pt : hist.Background.Points.Items) {
      Put(pointText, pt.X, 8, "a background point x");
      Put(pointText, pt.Y, 8, "a background point y");
      EndLine();
    }
  }

  for (const THistogramNo h : M.HistogramNumbers()) {
    FContext = "histogram " + std::to_string(h.Value()) + " excluded regions";
    const TColumnText regionText = KeptColumn(8, true, [](double v) { return XText(v, 8, 6, 2); });
    RecordList(&M.Histogram(h)->Excluded.Regions, 0, regionText);
    RecordList(&M.Histogram(h)->Excluded.Regions, 1, regionText);
    for (const TPair& r : M.Histogram(h)->Excluded.Regions.Items) {
      Put(regionText, r.X, 8, "an excluded region start");
      Put(regionText, r.Y, 8, "an excluded region end");
      EndLine();
    }
  }

  for (const THistogramNo h : M.HistogramNumbers()) {
    THistogram& hist = *M.Histogram(h);
    for (const TEntryNo e : hist.ScatterFactors.Numbers()) {
      TScatterFactor& sf = *hist.ScatterFactors.Entry(e);
      FContext = "histogram " + std::to_string(h.Value()) + " scattering entry " + std::to_string(e.Value());
      S(sf.Symbol, 4);
      F(sf.FPrime, 8, 3, "FPrime");
      F(sf.FDoublePrime, 8, 3, "FDoublePrime");
      Code(ScatterParam(h, e, scFPrime));
      Code(ScatterParam(h, e, scFDoublePrime));
      EndLine();
      if (!hist.IsXrayCW()) continue;
      // The table's columns, also while it has no points.
      const TColumnText tableX = KeptColumn(8, true, [](double v) { return FText(v, 8, 4, 0); });
      const TColumnText tableY = KeptColumn(9, true, [](double v) { return FText(v, 9, 4, 0); });
      RecordList(&sf.Table, 0, tableX);
      RecordList(&sf.Table, 1, tableY);
      if (sf.TableKind == 1) {
        for (const TPair& pt : sf.Table.Items) {
          const std::size_t lineStart = FOut.size();
          Put(tableX, pt.X, 8, "a scattering table x");
          Put(tableY, pt.Y, 9, "a scattering table y");
          // An x that reads as -100 ends the table: the points after it would be misread.
          if (ColumnsToReal(FOut.substr(lineStart), 1, 8) == -100 && !FColumns)
            throw EInputFileWrite("Scattering entry " + TrimText(sf.Symbol) + " of histogram " +
                                  std::to_string(h.Value()) +
                                  " has a table point at x = -100, which the input file reads as the end of the "
                                  "table; the file was not written.");
          EndLine();
        }
        FOut += "-100.0000  0.0000";
        EndLine();
      } else {
        std::size_t lineStart = FOut.size();
        F(sf.Coefficients[0], 8, 4, "coefficient 1");
        // The reader takes the last eight of each nine columns.
        for (int i = 2; i <= 9; ++i) F(At(sf.Coefficients, i - 1), 9, 4, "a coefficient", 8);
        // A third coefficient that reads as 0 marks a table: every later line would be misread.
        if (ColumnsToReal(FOut.substr(lineStart), 19, 8) == 0 && !FColumns)
          throw EInputFileWrite("Scattering entry " + TrimText(sf.Symbol) + " of histogram " +
                                std::to_string(h.Value()) +
                                " has coefficient 3 equal to 0, which the input file reads as a table of points; "
                                "the file was not written. An X-ray CW histogram's entry needs its form factor (a "
                                "scattering length of a neutron histogram is none): give it its coefficients, or "
                                "delete it, with Form Factors in the Histograms window.");
        EndLine();
      }
    }
  }

  FContext = "refined count";
  I(M.RefinedCount(), 8, "the refined parameter count");
  EndLine();

  for (const THistogramNo h : M.HistogramNumbers()) {
    FContext = "histogram " + std::to_string(h.Value());
    F(M.Histogram(h)->Zero, 8, 3, "Zero");
    Code(HistogramParam(h, hpZero));
    if (h.Value() % 5 == 0 || h.Value() == n) EndLine();
  }

  for (const THistogramNo h : M.HistogramNumbers()) {
    THistogram& hist = *M.Histogram(h);
    if (hist.HasDisplacement != 1) continue;
    FContext = "histogram " + std::to_string(h.Value());
    F(hist.Displacement, 10, 6, "Displacement");
    Code(HistogramParam(h, hpDisplacement));
    EndLine();
  }

  for (const THistogramNo h : M.HistogramNumbers()) {
    zv_model::TBackGround& bg = M.Histogram(h)->Background;
    // A user-points background without points reads back as a polynomial,
    // which needs its coefficient lines.
    const int kind = bg.Kind == bkUserPoints && bg.PointCount() == 0 ? bkPolynomial : bg.Kind;
    if (kind > 0) continue;
    FContext = "histogram " + std::to_string(h.Value()) + " background";
    if (bg.Kind == bkAutoSmoothed) {
      // Twelve decimals run past the 12 columns, yet columns 1-12 and 13-24
      // still read the two counts; shorter texts only where they would not.
      std::string line;
      for (int v : {bg.SmoothSteps, bg.SmoothCycles}) {
        std::string s = FormatReal(v, 12);
        if (s.size() < 12) s.insert(0, 12 - s.size(), ' ');
        line += s;
      }
      const auto readsAs = [&](int first, int v) { return std::nearbyint(ColumnsToReal(line, first, 12)) == v; };
      if (readsAs(1, bg.SmoothSteps) && readsAs(13, bg.SmoothCycles)) {
        FOut += line;
      } else {
        V(bg.SmoothSteps, 12, 12, "SmoothSteps");
        V(bg.SmoothCycles, 12, 12, "SmoothCycles");
      }
      EndLine();
      continue;
    }
    const int m = 6 * (M.BackTerms + 1);
    for (int k = 0; k < m; ++k) {
      V(At(bg.Coefficients, k), 12, 6, "a background coefficient");
      if (k % 6 == 5) EndLine();
    }
    for (int k = 0; k < m; ++k) {
      Code(HistogramParam(h, Offset(hpBackground0, k)), 12);
      if (k % 6 == 5) EndLine();
    }
  }
}

void TInputFileWriter::WritePhase(TPhaseNo p, bool allCalc) {
  TPhase& ph = *M.Phase(p);
  const std::string phaseName = "phase " + std::to_string(p.Value());
  FContext = phaseName;

  FOut += LineText(ph.Title);
  EndLine();

  for (const THistogramNo h : M.HistogramNumbers()) {
    // Every pair has its sample once Prepare ran; a survey passes those without.
    TSample* sample = M.FindSample(h, p);
    if (!sample) continue;
    TSample& s = *sample;
    FContext = phaseName + ", histogram " + std::to_string(h.Value());
    I(ph.CalcMethod == 1 ? 0 : ph.AtomCount(), 4, "the atom count");
    Blank(2);
    I(ph.Z, 4, "Z");
    Blank(2);
    F(s.POH, 4, 1, "POH");
    F(s.POK, 4, 1, "POK");
    F(s.POL, 4, 1, "POL");
    Blank(8);
    F(s.UH, 4, 1, "UH");
    F(s.UK, 4, 1, "UK");
    F(s.UL, 4, 1, "UL");
    I(s.BroadeningModel, 4, "BroadeningModel", 2);
    EndLine();
    if (s.BroadeningModel != bmDislocation) continue;
    if (s.DislocationCount < 0 || s.DislocationCount > MaxDislocationRows) {
      if (FColumns) continue;
      Unwritable(std::to_string(s.DislocationCount), "DislocationCount");
    }
    I(s.DislocationCount, 8, "DislocationCount");
    EndLine();
    for (int r = 0; r < s.DislocationCount; ++r) {
      const std::size_t ri = static_cast<std::size_t>(r);
      for (const auto* hkl : {&s.DislocationHKL1, &s.DislocationHKL2, &s.DislocationHKL3}) {
        for (int v : (*hkl)[ri]) I(v, 3, "a dislocation index");
        Blank(1);
      }
      F(s.DislocationValue1[ri], 10, 5, "DislocationValue1");
      F(s.DislocationValue2[ri], 10, 5, "DislocationValue2");
      Blank(1);
      F(s.GausDis[ri], 8, 4, "GausDis");
      F(s.LorDis[ri], 8, 4, "LorDis");
      Blank(1);
      Code(SampleParam(h, p, Offset(spGausDis1, 2 * r)));
      Code(SampleParam(h, p, Offset(spLorDis1, 2 * r)));
      EndLine();
    }
  }

  FContext = phaseName;
  FOut += Utf8Left(LineText(ph.SpaceGroup), 20);
  EndLine();

  // The atoms' columns, also for atoms the phase does not have yet.
  constexpr int atomWidth = 8, atomDecimals = 5;
  const TColumnText atomText =
      KeptColumn(atomWidth, true, [](double v) { return FText(v, atomWidth, atomDecimals, 0); });
  for (const auto t : ParamTypes(apX, apB23)) RecordList(&ph, static_cast<int>(t), atomText);
  if (ph.CalcMethod == 0) {
    for (const TAtomNo a : ph.AtomNumbers()) {
      TAtom& at = *ph.Atom(a);
      FContext = phaseName + ", atom " + std::to_string(a.Value());
      S(at.Label, 4);
      S(at.AtomType, 4);
      Blank(8);
      for (const auto t : ParamTypes(apX, apN)) Column(*at.Value(t), atomWidth, atomText, AtomParameterName(t).c_str());
      EndLine();
      for (const auto t : ParamTypes(apB11, apB23))
        Column(*at.Value(t), atomWidth, atomText, AtomParameterName(t).c_str());
      EndLine();
    }
  }

  FContext = phaseName;
  E(ph.Scale, 12, 7, 2, "Scale");
  Blank(4);
  F(ph.IsoThermal, 8, 4, "IsoThermal");
  EndLine();

  for (const THistogramNo h : M.HistogramNumbers()) {
    TSample* sample = M.FindSample(h, p);
    if (!sample) continue;
    TSample& s = *sample;
    THistogram& hist = *M.Histogram(h);
    const bool tof = HasTimeOfFlightWidths(hist.Profile);
    FContext = phaseName + ", histogram " + std::to_string(h.Value());
    Width(s.U, "U");
    Width(s.V, "V");
    Width(s.W, "W");
    Width(s.Uaniso, "Uaniso");
    EndLine();
    if (tof) {
      F(s.TOFAlpha1, 8, 4, "TOFAlpha1");
      F(s.TOFAlpha2, 8, 4, "TOFAlpha2");
      F(s.TOFBeta1, 8, 4, "TOFBeta1");
      F(s.TOFBeta2, 8, 4, "TOFBeta2");
      EndLine();
    }
    if (h == THistogramNo(1)) {
      // The cell is the phase's, written among histogram 1's lines.
      FContext = phaseName;
      F(ph.A, 8, 4, "a");
      F(ph.B, 8, 4, "b");
      F(ph.C, 8, 4, "c");
      F(*ph.Value(ppAlpha), 8, 4, "Alpha");
      F(*ph.Value(ppBeta), 8, 4, "Beta");
      F(*ph.Value(ppGamma), 8, 4, "Gamma");
      EndLine();
      FContext = phaseName + ", histogram " + std::to_string(h.Value());
    }
    if (ph.CalcMethod == 1 && !FColumns) {
      s.PO = 1;
      s.AbsorptionR = 0;
    }
    F(s.PO, 8, 5, "PO");
    F(s.AbsorptionR, 8, 5, "AbsorptionR");
    F(s.Asym1, 8, 5, "Asym1");
    F(s.Asym2, 8, 5, "Asym2");
    EndLine();
    F(s.Gam0, 8, tof ? 3 : 5, "Gam0");
    F(s.Gam1, 8, tof ? 3 : 5, "Gam1");
    F(s.Gam2, 8, tof ? 3 : 5, "Gam2");
    F(s.Extinction, 8, 5, "Extinction");
    EndLine();
    if (hist.AbsorptionModel == 1) {
      F(s.Pore, 8, 5, "Pore");
      F(s.Rough, 8, 5, "Rough");
      EndLine();
    }
  }

  if (allCalc) return;
  if (ph.CalcMethod == 0) {
    for (const TAtomNo a : ph.AtomNumbers()) {
      FContext = phaseName + ", atom " + std::to_string(a.Value());
      for (const auto t : ParamTypes(apX, apN)) Code(AtomParam(p, a, t));
      EndLine();
      for (const auto t : ParamTypes(apB11, apB23)) Code(AtomParam(p, a, t));
      EndLine();
    }
  }
  FContext = phaseName;
  Code(PhaseParam(p, ppScale));
  Blank(8);
  Code(PhaseParam(p, ppIsoThermal));
  EndLine();
  for (const THistogramNo h : M.HistogramNumbers()) {
    THistogram& hist = *M.Histogram(h);
    FContext = phaseName + ", histogram " + std::to_string(h.Value());
    auto codeLine = [&](std::initializer_list<TSampleParam> types) {
      for (const auto t : types) Code(SampleParam(h, p, t));
      EndLine();
    };
    codeLine({spU, spV, spW, spUaniso});
    if (HasTimeOfFlightWidths(hist.Profile)) codeLine({spTOFAlpha1, spTOFAlpha2, spTOFBeta1, spTOFBeta2});
    if (h == THistogramNo(1)) {
      FContext = phaseName;
      for (const auto t : ParamTypes(ppA, ppGamma)) Code(PhaseParam(p, t));
      EndLine();
      FContext = phaseName + ", histogram " + std::to_string(h.Value());
    }
    codeLine({spPO, spAbsorptionR, spAsym1, spAsym2});
    codeLine({spGam0, spGam1, spGam2, spExtinction});
    if (hist.AbsorptionModel == 1) codeLine({spPore, spRough});
  }
}

std::string TInputFileWriter::Compose() {
  Prepare();
  BuildCodes();
  std::size_t atoms = 0;
  for (const auto& ph : M.Phases) atoms += ph->Atoms.size();
  FOut.reserve(4096 + atoms * 200 + M.Phases.size() * M.Histograms.size() * 300);
  WriteHistogramSection();
  const bool allCalc = M.AllCalculation();
  for (const TPhaseNo p : M.PhaseNumbers()) WritePhase(p, allCalc);
  if (!FNotices.empty() && !FQuiet) {
    std::string text;
    for (const auto& s : FNotices) text += (text.empty() ? "" : "\n") + s;
    ReportModel(text);
  }
  return std::move(FOut);
}

void TInputFileWriter::Survey(TInputFileColumns::TColumns& Columns) {
  // Prepare and the codes change the model (sorted lists, samples made,
  // parameters renumbered): left out, as nothing is written.
  FColumns = &Columns;
  FQuiet = true;
  if (M.HistogramCount() == 0) return;
  WriteHistogramSection();
  const bool allCalc = M.AllCalculation();
  for (const TPhaseNo p : M.PhaseNumbers()) WritePhase(p, allCalc);
}

TInputFileColumns::TInputFileColumns(TRietveld& Model) {
  TInputFileWriter writer(Model, true);
  writer.Survey(FColumns);
}

TKeptNumber TInputFileColumns::Kept(const void* Field, int Column, double Current) const {
  TKeptNumber kept;
  const auto it = FColumns.find({Field, Column});
  if (it == FColumns.end()) return kept;
  kept.Text = it->second;
  kept.File = "the input file";
  kept.Current = Current;
  return kept;
}

std::string TRietveld::InputFileText() {
  TInputFileWriter writer(*this);
  return writer.Compose();
}

std::unique_ptr<TRietveld> TRietveld::Copy() const {
  std::unique_ptr<TRietveld> copy(new TRietveld(*this));
  copy->FSerial = NextSerial();
  return copy;
}

std::optional<std::string> TRietveld::FileImage() const {
  // The writer settles the model as it writes (sorted points, renumbered
  // parameters): on a copy, which is then thrown away.
  const std::unique_ptr<TRietveld> copy = Copy();
  TInputFileWriter writer(*copy, true);
  try {
    return writer.Compose();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool TRietveld::WriteInputFile(const std::string& fileName) {
  std::string text;
  try {
    text = InputFileText();
  } catch (const EInputFileWrite& e) {
    ReportFile(fileName, e.Message());
    return false;
  }
  // A failed save leaves the old file as it was; the message says what failed.
  try {
    WriteFileAtomic(fileName, text);
  } catch (const EInOutError& e) {
    ReportFile(fileName, e.Message());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Reading

// Defined in this file alone, so its file-local members are safe; GCC 12
// takes a unit of a batched build for a header and would warn of them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
class TInputFileReader {
public:
  TInputFileReader(TRietveld& model, const std::string& fileName, const std::string& text)
      : M(model), FFileName(fileName), FText(text) {}
  void Run();
  // Why the read stopped, after a failure e: what went wrong and the line of
  // the file the reader stood on (the line counter only names the group).
  std::string Reason(const std::exception& e) const;

private:
  TRietveld& M;
  const std::string& FFileName;
  const std::string& FText;
  std::size_t FPos = 0;
  std::size_t FLast = 0;   // where the last line or number read begins
  std::string_view FLine;  // the current line, inside FText
  std::unordered_set<TParamAddress, TParamAddressHash> FSeen;
  bool FExcludedReported = false;
  long long FLineBound = -1;

  bool AtEnd() const { return FPos >= FText.size(); }
  // At least the number of lines of the file (every line end counted).
  long long LineBound() {
    if (FLineBound < 0)
      FLineBound = 1 + std::count_if(FText.begin(), FText.end(), [](char c) { return c == '\n' || c == '\r'; });
    return FLineBound;
  }
  // The next line, without its line end (LF, CR LF or CR).
  void Next() {
    if (AtEnd()) throw EInOutError("Read beyond end of file", 100);
    FLast = FPos;
    std::size_t k = FText.find_first_of("\r\n", FPos);
    if (k == std::string::npos) k = FText.size();
    FLine = std::string_view(FText).substr(FPos, k - FPos);
    FPos = k;
    if (FPos < FText.size())
      FPos += (FText[FPos] == '\r' && FPos + 1 < FText.size() && FText[FPos + 1] == '\n') ? 2u : 1u;
  }
  // Skips what is left of the current line (after free-format reads).
  void SkipRestOfLine() {
    std::size_t k = FText.find_first_of("\r\n", FPos);
    if (k == std::string::npos) {
      FPos = FText.size();
      return;
    }
    FPos = k + ((FText[k] == '\r' && k + 1 < FText.size() && FText[k + 1] == '\n') ? 2 : 1);
  }
  // The next blank-separated number, across line ends as needed.
  float FreeReal() {
    while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) <= ' ') ++FPos;
    if (AtEnd()) throw EInOutError("Read beyond end of file", 100);
    std::size_t b = FPos;
    FLast = b;
    while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) > ' ') ++FPos;
    double d = 0;
    if (!TryViewToDouble(std::string_view(FText).substr(b, FPos - b), d)) {
      if (std::isinf(d)) throw EOverflow("Floating point overflow");
      throw EInOutError("Invalid numeric format", 106);
    }
    return SingleOf(d);
  }
  float R(int first, int width) const { return SingleOf(ColumnsToReal(FLine, first, width)); }
  int I(int first, int width) const { return ColumnsToInt(FLine, first, width); }
  // Text of the columns, as CopyColumns cuts them.
  std::string Columns(int first, int width) const {
    if (width <= 0 || static_cast<std::size_t>(first) > FLine.size()) return {};
    return std::string(FLine.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(width)));
  }
  void AddCode(TParamAddress address, double code) {
    if (code == 0 || !FSeen.insert(address).second) return;
    M.Parameters.AppendParameter(address, code);
  }
  void Code(int first, int width, TParamAddress address) { AddCode(address, R(first, width)); }
  static int RoundToInt(float v) {
    double r = std::nearbyint(static_cast<double>(v));
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw EOverflow("Floating point overflow");
    return static_cast<int>(r);
  }
  void Counter(double value) { M.LineCounter = static_cast<float>(value); }
  void StepCounter() { M.LineCounter = static_cast<float>(static_cast<double>(M.LineCounter) + 0.01); }

  void ReadPhase(TPhaseNo p, bool allCalc);
};
#pragma GCC diagnostic pop

void TInputFileReader::Run() {
  Counter(1.0);
  Next();
  M.Title = std::string(FLine);

  Counter(2.0);
  Next();
  // A count below one makes no histograms; the cycles line then fails to find
  // histogram 1.
  const int n = I(1, 3) + 1;
  int phaseCount = 0;
  long long scatterEntries = 0;
  TNumbered<THistogramNo, int> declaredExcluded;
  for (int h = 1; h <= n; ++h) {
    if (h > 1) Next();
    auto hist = std::make_unique<THistogram>();
    hist->Job = JobFromNumber(h == 1 ? I(4, 1) : I(1, 4));
    hist->Profile = ProfileFromNumber(I(5, 4));
    if (h == 1) phaseCount = std::max(0, I(9, 4));
    hist->Background.Kind = I(13, 4);
    int excluded = std::max(0, I(17, 4));
    declaredExcluded.push_back(excluded);
    for (int k = 0; k < std::min(excluded, MaxExcludedRegions); ++k)
      hist->Excluded.AddRegion(THistogramX(), THistogramX());
    int entries = std::max(0, I(21, 4));
    // Every entry takes at least one line further on: more than the file has
    // lines is damage, not a table to allocate.
    scatterEntries += entries;
    if (scatterEntries > LineBound()) throw EInOutError("Invalid number of scattering-table entries", 106);
    for (int k = 0; k < entries; ++k) hist->ScatterFactors.AddNew();
    hist->AuxOption = I(25, 4);
    hist->AbsorptionModel = I(29, 4);
    hist->Illumination = I(33, 4);
    hist->HasDisplacement = I(37, 4);
    M.SkipLines1 = I(41, 4);
    M.SkipLines2 = I(45, 4);
    M.AddHistogram(std::move(hist));
    StepCounter();
  }

  Counter(3.0);
  Next();
  int* flags[19] = {&M.IOT,         &M.IPL,        &M.IPC,    &M.MAT,          &M.ControlFlag5,
                    &M.LST1,        &M.LST2,       &M.LST3,   &M.IPL1,         &M.PlotFile,
                    &M.FourierFile, &M.ReadFormat, &M.Sync,   &M.SeparateData, &M.RecycleLeBail,
                    &M.BackTerms,   &M.IPREF,      &M.PrintU, &M.Strategy};
  for (int k = 0; k < 19; ++k) *flags[k] = I(k + 1, 1);
  M.ControlFlag5 = 1;
  if (M.BackTerms < 0 || M.BackTerms > 3)
    throw EInOutError(
        "Invalid number of background terms (" + std::to_string(M.BackTerms) + " in column 16, where 0 to 3 are read)",
        106);
  M.Rmin = R(21, 8);
  M.Rmax = R(29, 8);
  M.Marquardt = R(37, 8);

  Counter(4.0);
  for (const THistogramNo h : M.HistogramNumbers()) {
    THistogram& hist = *M.Histogram(h);
    Next();
    StepCounter();  // counted as the line is taken, before its values are converted
    hist.Wavelength1 = R(1, 8);
    hist.Wavelength2 = R(9, 8);
    hist.Ratio = R(17, 8);
    hist.Weighting = R(25, 8);
    hist.BaseWidth = R(33, 8);
    hist.Polarisation = R(41, 8);
    hist.Absorption = R(49, 8);
    if (h == THistogramNo(1)) {
      M.AsymLimit = R(57, 8);
      M.F2Limit = R(65, 8);
    }
    hist.Background.Offset = R(73, 8);
    if (hist.IsTimeOfFlight()) {
      Next();
      for (int k = 2; k <= 10; ++k) At(hist.IncidentSpectrum.Spectrum, k - 1) = R(1 + 9 * (k - 2), 9);
    }
  }

  Counter(5.0);
  Next();
  M.Cycles = I(1, 4);
  M.EPS = R(5, 4);
  M.Rel1 = R(9, 4);
  M.Rel2 = R(13, 4);
  M.Rel3 = R(17, 4);
  M.Rel4 = R(21, 4);
  {
    if (M.HistogramCount() == 0) throw EListError("List index out of bounds (0)");
    THistogram& h1 = *M.Histogram(THistogramNo(1));
    const int w = M.Sync == 0 ? 8 : 12;
    h1.Start = THistogramX(R(25, w));
    h1.Step = R(25 + w, w);
    h1.Stop = THistogramX(R(25 + 2 * w, w));
    Code(25 + 3 * w, 8, HistogramParam(THistogramNo(1), hpWavelength1));
    Code(33 + 3 * w, 8, HistogramParam(THistogramNo(1), hpWavelength2));
  }
  for (const THistogramNo h : M.HistogramNumbers()) {
    if (h == THistogramNo(1)) continue;
    THistogram& hist = *M.Histogram(h);
    hist.Start = THistogramX(FreeReal());
    hist.Step = FreeReal();
    hist.Stop = THistogramX(FreeReal());
    hist.Scale = FreeReal();
    AddCode(HistogramParam(h, hpScale), FreeReal());
    AddCode(HistogramParam(h, hpWavelength1), FreeReal());
    AddCode(HistogramParam(h, hpWavelength2), FreeReal());
    SkipRestOfLine();
  }
  M.Histogram(THistogramNo(1))->Scale = 1.0f;

  for (const THistogramNo h : M.HistogramNumbers()) {
    zv_model::TBackGround& bg = M.Histogram(h)->Background;
    if (bg.Kind <= 1) continue;
    const int count = bg.Kind;
    for (int k = 0; k < count; ++k) {
      Next();
      bg.AddPoint(R(1, 8), R(9, 8));
    }
    bg.Kind = bkUserPoints;
  }

  for (const THistogramNo h : M.HistogramNumbers()) {
    TExcluded& ex = M.Histogram(h)->Excluded;
    const int declared = declaredExcluded[h];
    // Every declared line is consumed so that the later groups stay in step.
    for (int k = 0; k < declared; ++k) {
      Next();
      if (k < MaxExcludedRegions) ex.SetRegion(k, THistogramX(R(1, 8)), THistogramX(R(9, 8)));
    }
    if (declared > MaxExcludedRegions && !FExcludedReported) {
      FExcludedReported = true;
      ReportFile(FFileName, "Histogram " + std::to_string(h.Value()) + " has " + std::to_string(declared) +
                                " excluded regions; only the first " + std::to_string(MaxExcludedRegions) +
                                " are kept.");
    }
  }

  for (const THistogramNo h : M.HistogramNumbers()) {
    THistogram& hist = *M.Histogram(h);
    for (const TEntryNo e : hist.ScatterFactors.Numbers()) {
      TScatterFactor& sf = *hist.ScatterFactors.Entry(e);
      Next();
      sf.Symbol = Columns(1, 4);
      sf.FPrime = R(5, 8);
      sf.FDoublePrime = R(13, 8);
      Code(21, 8, ScatterParam(h, e, scFPrime));
      Code(29, 8, ScatterParam(h, e, scFDoublePrime));
      if (!hist.IsXrayCW()) continue;
      Next();
      if (R(19, 8) != 0) {
        sf.TableKind = 0;
        sf.Coefficients[0] = R(1, 8);
        for (int i = 2; i <= 9; ++i) At(sf.Coefficients, i - 1) = R(9 * i - 8, 8);
      } else {
        sf.TableKind = 1;
        while (R(1, 8) != -100.0f) {
          sf.AddPoint(R(1, 8), R(9, 9));
          Next();
        }
      }
    }
  }

  Next();
  M.MaxCode = I(1, 8);

  for (const THistogramNo h : M.HistogramNumbers()) {
    const int w = h.Index() % 5 + 1;
    if (w == 1) Next();
    M.Histogram(h)->Zero = R(16 * w - 15, 8);
    Code(16 * w - 7, 8, HistogramParam(h, hpZero));
  }

  for (const THistogramNo h : M.HistogramNumbers()) {
    THistogram& hist = *M.Histogram(h);
    if (hist.HasDisplacement != 1) continue;
    Next();
    hist.Displacement = R(1, 10);
    Code(11, 8, HistogramParam(h, hpDisplacement));
  }

  for (const THistogramNo h : M.HistogramNumbers()) {
    zv_model::TBackGround& bg = M.Histogram(h)->Background;
    if (bg.Kind > 0) continue;
    if (bg.Kind == bkAutoSmoothed) {
      Next();
      bg.SmoothSteps = RoundToInt(R(1, 12));
      bg.SmoothCycles = RoundToInt(R(13, 12));
      continue;
    }
    for (int line = 0; line <= M.BackTerms; ++line) {
      Next();
      for (int k = 0; k < 6; ++k) At(bg.Coefficients, 6 * line + k) = R(1 + 12 * k, 12);
    }
    for (int line = 0; line <= M.BackTerms; ++line) {
      Next();
      for (int k = 0; k < 6; ++k) Code(1 + 12 * k, 12, HistogramParam(h, Offset(hpBackground0, 6 * line + k)));
    }
  }

  const bool allCalc = M.AllCalculation();
  for (const TPhaseNo p : NumbersUpTo<TPhaseNo>(phaseCount)) ReadPhase(p, allCalc);

  // Trailing lines the file declares; a file that ends earlier is fine here.
  for (int k = 0; k < M.SkipLines1 + M.SkipLines2 && !AtEnd(); ++k) Next();
}

void TInputFileReader::ReadPhase(TPhaseNo p, bool allCalc) {
  auto ph = std::make_unique<TPhase>();
  Next();
  ph->Title = Utf8Left(std::string(FLine), 80);

  int atomCount = 0;
  TNumbered<THistogramNo, TSample*> samples;
  for (const THistogramNo h : M.HistogramNumbers()) {
    Next();
    if (h == THistogramNo(1)) {
      // A negative count reads no atom lines, as 0 does, but is no Le Bail phase.
      atomCount = I(1, 4);
      ph->CalcMethod = atomCount == 0 ? 1 : 0;
      ph->Z = I(7, 4);
      if (ph->Z == 0) ph->Z = 1;
    }
    auto s = std::make_unique<TSample>();
    s->Histogram = h;
    s->Phase = p;
    s->POH = R(13, 4);
    s->POK = R(17, 4);
    s->POL = R(21, 4);
    s->UH = R(33, 4);
    s->UK = R(37, 4);
    s->UL = R(41, 4);
    s->BroadeningModel = I(47, 2);
    TSample* sp = M.AddSample(std::move(s));
    samples.push_back(sp);
    if (sp->BroadeningModel != bmDislocation) continue;
    Next();
    const int rows = std::max(0, I(1, 8));
    sp->DislocationCount = std::min(rows, MaxDislocationRows);
    // Rows beyond the third are read and dropped.
    for (int r = 0; r < rows; ++r) {
      Next();
      if (r >= MaxDislocationRows) continue;
      const std::size_t ri = static_cast<std::size_t>(r);
      for (int k = 0; k < 3; ++k) {
        At(sp->DislocationHKL1[ri], k) = I(1 + 3 * k, 3);
        At(sp->DislocationHKL2[ri], k) = I(11 + 3 * k, 3);
        At(sp->DislocationHKL3[ri], k) = I(21 + 3 * k, 3);
      }
      sp->DislocationValue1[ri] = R(31, 10);
      sp->DislocationValue2[ri] = R(41, 10);
      sp->GausDis[ri] = R(52, 8);
      sp->LorDis[ri] = R(60, 8);
      Code(69, 8, SampleParam(h, p, Offset(spGausDis1, 2 * r)));
      Code(77, 8, SampleParam(h, p, Offset(spLorDis1, 2 * r)));
    }
  }

  Next();
  ph->SpaceGroup = Utf8Left(std::string(FLine), 20);

  if (ph->CalcMethod == 0) {
    for (int a = 1; a <= atomCount; ++a) {
      auto atom = std::make_unique<TAtom>();
      Next();
      atom->Label = Columns(1, 4);
      atom->AtomType = Columns(5, 4);
      for (const auto t : ParamTypes(apX, apN)) *atom->Value(t) = R(17 + 8 * (t - apX), 8);
      Next();
      for (const auto t : ParamTypes(apB11, apB23)) *atom->Value(t) = R(1 + 8 * (t - apB11), 8);
      ph->AddAtom(std::move(atom));
    }
  }

  Next();
  ph->Scale = R(1, 12);
  ph->IsoThermal = R(17, 8);

  for (const THistogramNo h : M.HistogramNumbers()) {
    TSample& s = *samples[h];
    const THistogram& hist = *M.Histogram(h);
    Next();
    s.U = R(1, 8);
    s.V = R(9, 8);
    s.W = R(17, 8);
    s.Uaniso = R(25, 8);
    if (HasTimeOfFlightWidths(hist.Profile)) {
      Next();
      s.TOFAlpha1 = R(1, 8);
      s.TOFAlpha2 = R(9, 8);
      s.TOFBeta1 = R(17, 8);
      s.TOFBeta2 = R(25, 8);
    }
    if (h == THistogramNo(1)) {
      Next();
      ph->A = R(1, 8);
      ph->B = R(9, 8);
      ph->C = R(17, 8);
      ph->Alpha = TDegreesF::FromDegrees(R(25, 8));
      ph->Beta = TDegreesF::FromDegrees(R(33, 8));
      ph->Gamma = TDegreesF::FromDegrees(R(41, 8));
    }
    Next();
    s.PO = R(1, 8);
    s.AbsorptionR = R(9, 8);
    s.Asym1 = R(17, 8);
    s.Asym2 = R(25, 8);
    Next();
    s.Gam0 = R(1, 8);
    s.Gam1 = R(9, 8);
    s.Gam2 = R(17, 8);
    s.Extinction = R(25, 8);
    if (hist.AbsorptionModel == 1) {
      Next();
      s.Pore = R(1, 8);
      s.Rough = R(9, 8);
    } else {
      s.Pore = 0;
      s.Rough = 0;
    }
  }

  if (!allCalc) {
    const int coded = ph->CalcMethod == 0 ? atomCount : 0;
    for (const TAtomNo a : NumbersUpTo<TAtomNo>(coded)) {
      Next();
      for (const auto t : ParamTypes(apX, apN)) Code(1 + 8 * (t - apX), 8, AtomParam(p, a, t));
      Next();
      for (const auto t : ParamTypes(apB11, apB23)) Code(1 + 8 * (t - apB11), 8, AtomParam(p, a, t));
    }
    Next();
    Code(1, 12, PhaseParam(p, ppScale));
    Code(17, 8, PhaseParam(p, ppIsoThermal));
    for (const THistogramNo h : M.HistogramNumbers()) {
      const THistogram& hist = *M.Histogram(h);
      auto codeLine = [&](std::initializer_list<TSampleParam> types) {
        Next();
        int k = 0;
        for (const auto t : types) Code(1 + 8 * k++, 8, SampleParam(h, p, t));
      };
      codeLine({spU, spV, spW, spUaniso});
      if (HasTimeOfFlightWidths(hist.Profile)) codeLine({spTOFAlpha1, spTOFAlpha2, spTOFBeta1, spTOFBeta2});
      if (h == THistogramNo(1)) {
        Next();
        for (const auto t : ParamTypes(ppA, ppGamma)) Code(1 + 8 * (t - ppA), 8, PhaseParam(p, t));
      }
      codeLine({spPO, spAbsorptionR, spAsym1, spAsym2});
      codeLine({spGam0, spGam1, spGam2, spExtinction});
      if (hist.AbsorptionModel == 1) codeLine({spPore, spRough});
    }
  }
  M.AddPhase(std::move(ph));
}

std::string TInputFileReader::Reason(const std::exception& e) const {
  // Lines of the text up to a position (CR LF, LF and a lone CR each end one).
  auto linesBefore = [&](std::size_t end) {
    int n = 0;
    for (std::size_t i = 0; i < end && i < FText.size(); ++i)
      if (FText[i] == '\n' || (FText[i] == '\r' && (i + 1 >= FText.size() || FText[i + 1] != '\n'))) ++n;
    return n;
  };
  if (const auto* io = dynamic_cast<const EInOutError*>(&e); io && io->ErrorCode == 100) {
    const int lines =
        linesBefore(FText.size()) + (FText.empty() || FText.back() == '\n' || FText.back() == '\r' ? 0 : 1);
    return lines == 0 ? "the file is empty" : "the file ends after line " + std::to_string(lines);
  }
  std::string why = FailureReason(e);
  if (why.empty()) why = "the file holds what no input file holds";
  return why + " in line " + std::to_string(linesBefore(FLast) + 1) + " of the file";
}

namespace {

// Why a file another reader of the program is named for (a data file,
// another program's model) is no input file, by its extension: read as
// one, its lines would give a model of nonsense, or a refusal by a field
// of a line that says nothing of the file. Empty for an input file and a
// name of no kind the program knows (a run's .upd, a text saved under a
// name of the user's).
std::string OtherKindOfFile(const std::string& fileName) {
  const TFileKindInfo& row = FileKindRow(GetFileKind(fileName));
  if (row.Kind == fkInput || row.Kind == fkUnknown) return {};
  const std::string extension = "." + KindExtension(row.Kind);
  return ExtractFileName(fileName) + " is not an input file: its extension (" + extension + ") is " +
         (row.ReadData ? "a data file's (a data file is chosen beside Data in the refinement window)."
                       : "another program's model file's (File > Import reads it).");
}

}  // namespace

bool TRietveld::ReadInputFile(const std::string& fileName) {
  Loaded = false;
  // Missing only when it is: a path too long to open goes on to the read,
  // which says so.
  if (fileName.empty() || (!FileExists(fileName) && !DirectoryExists(fileName))) {
    ReportFile(fileName, "Input file File does not exist");
    return false;
  }
  if (const std::string other = OtherKindOfFile(fileName); !other.empty()) {
    ReportFile(fileName, other);
    return false;
  }
  // A folder, a pipe or a device is refused without blocking, and a file far
  // larger than any input file before it is read.
  std::string text;
  try {
    text = ReadRegularFile(fileName, MaxInputFileSize, "an input file");
  } catch (const Exception& e) {
    ReportFile(fileName, e.Message());
    return false;
  }
  // A picture or an archive named .inp would otherwise read as a model of
  // garbled lines.
  if (LooksBinary(text)) {
    ReportFile(fileName, fileName + " is not an input file: it holds binary data.");
    return false;
  }
  TInputFileReader reader(*this, fileName, text);
  try {
    Reset();
    reader.Run();
    Loaded = true;
    // Kept as the file says, so that writing it back changes nothing; the
    // engine refuses such a histogram at Start.
    for (const THistogramNo h : HistogramNumbers())
      if (const std::string misfit = ProfileMisfit(Histogram(h)->Profile, Histogram(h)->Job, h.Value());
          !misfit.empty())
        ReportFile(fileName, misfit + " Choose one that fits in the Sample window before refining.");
  } catch (const std::exception& e) {
    const std::string where = ImportCounterText(LineCounter);
    std::string text;
    if (dynamic_cast<const EInOutError*>(&e) || dynamic_cast<const EConvertError*>(&e))
      text = "Error reading Inputfile at line " + where;
    else if (dynamic_cast<const EMathError*>(&e)) text = "Error reading a numeric value at line " + where;
    else text = "An unindentified error in reading line " + where;
    ReportFile(fileName, text + ": " + reader.Reason(e) + ".");
  }
  if (!Loaded) {
    // Samples of a phase whose group was not finished have no phase.
    Samples.EraseIf(
        [&](const std::unique_ptr<TSample>& s) {
          return s->Phase.Value() > PhaseCount() || s->Histogram.Value() > HistogramCount();
        },
        TRemovalConsent::ModelReplacedWhole());
  }
  Parameters.ResolveCodes(MaxCode);
  return Loaded;
}
