// Every stored field of a model as text, one per line, so that two models can
// be compared field by field with a readable difference. The reader's working
// values (Loaded, LineCounter, MaxCode) are left out.
#pragma once

#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

#include "model/rietclass.h"

// Walks a model from its settings down through histograms, phases with their atoms, samples,
// refined parameters and constraints, and appends all of it to one string stream. Three small
// lambdas share that stream and give number lists, x-y pairs and parameters one form wherever they
// occur. Items come out in the order the model holds them, so two models with the same items in
// another order give different texts. The text is for comparing: titles and labels go in as they
// are, and nothing here reads it back.
inline std::string DumpModel(const TRietveld& m) {
  std::ostringstream o;
  // The classic locale writes a point as decimal separator and does not group thousands, so the
  // text does not depend on the global locale of the test run.
  o.imbue(std::locale::classic());
  // Nine significant digits are enough to tell two different singles apart, so a change in the
  // last bit of a stored single shows up in the text.
  o << std::setprecision(9);
  auto arr = [&](const char* name, const auto& a) {
    o << name << '=';
    for (auto v : a) o << v << ' ';
    o << '\n';
  };
  auto pairs = [&](const char* name, const TPairList& l) {
    o << name << '=';
    for (const TPair& p : l.Items) o << '(' << p.X << ',' << p.Y << ')';
    o << '\n';
  };
  // A parameter is identified by the four numbers of its address, followed by its kind, number and
  // multiplier. Refined parameters and both sides of a constraint go through here, so the same
  // address reads alike in both places.
  auto param = [&](const TParameter& q) {
    const TAddressNumbers n = q.Address.Numbers();
    o << '[' << n.H << ',' << n.P << ',' << n.A << ',' << n.T << " k" << q.Kind << " n" << q.Number << " m"
      << q.Multiplier << ']';
  };
  o << "Title=" << m.Title << "\nCycles=" << m.Cycles << " EPS=" << m.EPS << " Rel=" << m.Rel1 << ' ' << m.Rel2 << ' '
    << m.Rel3 << ' ' << m.Rel4 << "\nFlags=";
  // Separated, so that a value of two digits cannot pass for two flags.
  for (int f : {m.IOT, m.IPL, m.IPC, m.MAT, m.ControlFlag5, m.LST1, m.LST2, m.LST3, m.IPL1, m.PlotFile, m.FourierFile,
                m.ReadFormat, m.Sync, m.SeparateData, m.RecycleLeBail, m.BackTerms, m.IPREF, m.PrintU, m.Strategy})
    o << f << ' ';
  o << "\nRmin=" << m.Rmin << " Rmax=" << m.Rmax << " Marquardt=" << m.Marquardt << " AsymLimit=" << m.AsymLimit
    << " F2Limit=" << m.F2Limit << " Skip=" << m.SkipLines1 << ',' << m.SkipLines2 << '\n';
  for (const THistogramNo i : m.HistogramNumbers()) {
    // The numbers come from the model itself, and the pointer is used without a check: a number
    // listed without its histogram would crash the dump. Phases and scattering factors below rely
    // on the same rule.
    const THistogram& h = *m.Histogram(i);
    o << "H" << i << " Job=" << JobNumber(h.Job) << " Aux=" << h.AuxOption << " Profile=" << ProfileNumber(h.Profile)
      << " AbsModel=" << h.AbsorptionModel << " Illum=" << h.Illumination << " HasDisp=" << h.HasDisplacement
      << " Abs=" << h.Absorption << " Scale=" << h.Scale << " Range=" << h.Start.Value() << ',' << h.Step << ','
      << h.Stop.Value() << " Zero=" << h.Zero << " Disp=" << h.Displacement << " Wave=" << h.Wavelength1 << ','
      << h.Wavelength2 << " Ratio=" << h.Ratio << " Base=" << h.BaseWidth << " Weight=" << h.Weighting
      << " Pol=" << h.Polarisation << '\n';
    arr("  Spectrum", h.IncidentSpectrum.Spectrum);
    pairs("  Excluded", h.Excluded.Regions);
    const zv_model::TBackGround& bg = h.Background;
    o << "  Background Kind=" << bg.Kind << " Offset=" << bg.Offset << " Smooth=" << bg.SmoothCycles << ','
      << bg.SmoothSteps << '\n';
    arr("  Coefficients", bg.Coefficients);
    pairs("  Points", bg.Points);
    for (const TEntryNo e : h.ScatterFactors.Numbers()) {
      const TScatterFactor& s = *h.ScatterFactors.Entry(e);
      o << "  Scatter" << e << " '" << s.Symbol << "' Kind=" << s.TableKind << " f'=" << s.FPrime
        << " f''=" << s.FDoublePrime << '\n';
      arr("    Coefficients", s.Coefficients);
      pairs("    Table", s.Table);
    }
  }
  for (const TPhaseNo i : m.PhaseNumbers()) {
    const TPhase& p = *m.Phase(i);
    o << "P" << i << " '" << p.Title << "' '" << p.SpaceGroup << "' Cell=" << p.A << ',' << p.B << ',' << p.C << ','
      << p.Alpha.Degrees() << ',' << p.Beta.Degrees() << ',' << p.Gamma.Degrees() << " Scale=" << p.Scale
      << " Iso=" << p.IsoThermal << " Z=" << p.Z << " Calc=" << p.CalcMethod << '\n';
    for (const auto& a : p.Atoms) {
      o << "  Atom '" << a->Label << "' '" << a->AtomType << "'";
      // Goes through the atom's parameter types from apX to apB23, so the values carry no names
      // and are told apart by their position in the line.
      for (const auto t : ParamTypes(apX, apB23)) o << ' ' << *a->Value(t);
      o << '\n';
    }
  }
  for (const auto& sp : m.Samples) {
    const TSample& s = *sp;
    o << "S" << s.Histogram.Value() << ',' << s.Phase.Value() << " UVW=" << s.U << ',' << s.V << ',' << s.W << ','
      << s.Uaniso << " Gam=" << s.Gam0 << ',' << s.Gam1 << ',' << s.Gam2 << " TOF=" << s.TOFAlpha1 << ',' << s.TOFAlpha2
      << ',' << s.TOFBeta1 << ',' << s.TOFBeta2 << " AbsR=" << s.AbsorptionR << " Pore=" << s.Pore << ',' << s.Rough
      << " Asym=" << s.Asym1 << ',' << s.Asym2 << " Ext=" << s.Extinction << " PO=" << s.PO << ' ' << s.POH << ','
      << s.POK << ',' << s.POL << " UHKL=" << s.UH << ',' << s.UK << ',' << s.UL << " Broad=" << s.BroadeningModel
      << " Disl=" << s.DislocationCount << '\n';
    for (int r = 0; r < 3; ++r) {
      // The row index is cast once because the arrays take an unsigned index. The line shows the
      // row counted from 1, then its entries from the three HKL tables one after the other.
      const std::size_t ri = static_cast<std::size_t>(r);
      o << "  Row" << r + 1;
      for (const auto* hkl : {&s.DislocationHKL1, &s.DislocationHKL2, &s.DislocationHKL3})
        for (int v : (*hkl)[ri]) o << ' ' << v;
      o << " V=" << s.DislocationValue1[ri] << ',' << s.DislocationValue2[ri] << " GL=" << s.GausDis[ri] << ','
        << s.LorDis[ri] << '\n';
    }
  }
  for (const auto& q : m.Parameters.Refined) {
    o << "Refined ";
    param(*q);
    o << '\n';
  }
  for (const auto& c : m.Parameters.Constraints) {
    o << "Constraint ";
    param(c->First);
    param(c->Second);
    o << '\n';
  }
  return o.str();
}
