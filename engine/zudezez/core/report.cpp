// The listing of a run and the distance and angle listings of every phase.
#include "core/report.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/limits.h"
#include "core/pattern.h"
#include "core/peaks.h"
#include "core/refinement.h"
#include "core/textformat.h"
#include "model/rietclass.h"

namespace {

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A neighbour of an atom: its label, the symmetry image and the Cartesian vector to it.
struct TNeighbour {
  std::string Label;
  TCartesian Vector;
  double Distance;
};

// What one listing file may still spend: positions tried and lines listed,
// and why it was cut (empty while it is whole).
struct TBondBudget {
  TBondLimits Limits;
  double Trials = 0;
  std::size_t Listed = 0, MaxListed = 0;
  const char* What = "";
  std::string Cut;
  bool Stopped = false;

  void Stop(const std::string& why) {
    if (Cut.empty()) Cut = why;
    Stopped = true;
  }
  bool Spend(double trials) {
    if (Trials + trials > Limits.Trials) {
      Stop("the search would try more than " + LimitText(Limits.Trials) + " positions");
      return false;
    }
    Trials += trials;
    return true;
  }
  // Counts a listed line; false once the file holds as many as it may.
  bool List() {
    if (Listed >= MaxListed) {
      Stop("more than " + std::to_string(MaxListed) + " " + What);
      return false;
    }
    ++Listed;
    return true;
  }
};

// The neighbour search over the atoms of one phase, its radius capped,
// made once for the listings whose budgets it is given: each budget spends
// and stops as a search of its own would, and a budget stopped takes no
// further part.
class TBondSearch {
public:
  TBondSearch(const TPattern& pattern, TPhaseNo p, double rMin, double rMax, std::vector<TBondBudget*> budgets)
      : FPhase(*pattern.Model().Phase(p)),
        FCell(pattern.Cell(p)),
        FGroup(pattern.Group(p)),
        FBudgets(std::move(budgets)),
        FRMin(rMin) {
    FRMax = std::isfinite(rMax) && rMax > 0 ? rMax : 3.0;
    for (TBondBudget* budget : FBudgets)
      if (FRMax > budget->Limits.Distance &&
          budget->Cut.empty())  // not a stop: the nearer distances are listed in full
        budget->Cut = "distances searched up to " + LimitText(budget->Limits.Distance) + " Angstrom only";
    for (const TBondBudget* budget : FBudgets) FRMax = std::min(FRMax, budget->Limits.Distance);
    if (!FCell.IsValid()) return;
    const auto& rec = FCell.ReciprocalMetric();
    double box = 1;
    for (std::size_t i = 0; i < 3; ++i) {
      // A real first: a nearly flat cell asks for more translations than an int holds.
      const double span = std::ceil(FRMax * std::sqrt(rec[i][i])) + 1;
      if (!(span <= 1000)) {
        for (TBondBudget* budget : FBudgets) budget->Stop("the cell needs too many lattice translations");
        return;
      }
      FSpan[i] = static_cast<int>(span);
      box *= 2 * span + 1;
      // A vector's fractional coordinate i is at most |a*_i| times its
      // length: a translation that puts it further out is not in reach
      // (the margin leaves the last word to the length itself).
      FReach[i] = FRMax * std::sqrt(rec[i][i]) * (1 + 1e-9) + 1e-12;
    }
    FBox = box;
    FUsable = true;
  }

  // The neighbours of atom a, nearest first, for the budgets not stopped
  // before; false for a budget that stops the search (or has, or when the
  // cell allows none), as `searched` tells each in the order given.
  void Neighbours(TAtomNo a, std::vector<TNeighbour>& list, std::vector<char>& searched) {
    list.clear();
    searched.assign(FBudgets.size(), 0);
    if (!FUsable) return;
    auto spend = [&](double trials) {
      bool any = false;
      for (std::size_t i = 0; i < FBudgets.size(); ++i) {
        searched[i] = !FBudgets[i]->Stopped && FBudgets[i]->Spend(trials);
        any = any || searched[i];
      }
      return any;
    };
    if (FOrbits.empty()) {
      if (!spend(double(FPhase.AtomCount()) * FGroup.Order() * FGroup.Order())) return;
      for (const TAtomNo b : FPhase.AtomNumbers()) {
        const TAtom& other = *FPhase.Atom(b);
        FOrbits.push_back(FGroup.Orbit(other.Position));
        FSites += double(FOrbits.back().size());
      }
    }
    if (!spend(FSites * FBox)) return;
    if (!Search(a, list)) {
      for (std::size_t i = 0; i < FBudgets.size(); ++i)
        if (searched[i])
          FBudgets[i]->Stop("more than " + std::to_string(MaxListedDistances) + " neighbours of one atom");
      searched.assign(FBudgets.size(), 0);
      list.clear();
      return;
    }
    std::sort(list.begin(), list.end(),
              [](const TNeighbour& l, const TNeighbour& r) { return l.Distance < r.Distance; });
  }

private:
  // Every image within reach of atom a; false past the most any file lists.
  bool Search(TAtomNo a, std::vector<TNeighbour>& list) const {
    const TAtom& centre = *FPhase.Atom(a);
    const TFractional x0 = centre.Position;
    for (const TAtomNo b : FPhase.AtomNumbers()) {
      const std::string label = Trim(FPhase.Atom(b)->Label);
      for (const TFractional& y : FOrbits[static_cast<std::size_t>(b.Index())])
        for (int i = -FSpan[0]; i <= FSpan[0]; ++i) {
          const double di = y[0] + i - x0[0];
          if (std::fabs(di) > FReach[0]) continue;
          for (int j = -FSpan[1]; j <= FSpan[1]; ++j) {
            const double dj = y[1] + j - x0[1];
            if (std::fabs(dj) > FReach[1]) continue;
            for (int k = -FSpan[2]; k <= FSpan[2]; ++k) {
              const double dk = y[2] + k - x0[2];
              if (std::fabs(dk) > FReach[2]) continue;
              const TFractional d{di, dj, dk};
              const double r = FCell.Length(d);
              if (r < 1e-4 || r < FRMin || r > FRMax) continue;
              if (list.size() >= MaxListedDistances) return false;  // no file would list more of them
              list.push_back({label, FCell.Orthogonalise(d), r});
            }
          }
        }
    }
    return true;
  }

  const TPhase& FPhase;
  const TCell FCell;
  const TSpaceGroup& FGroup;
  std::vector<TBondBudget*> FBudgets;
  double FRMin, FRMax = 3.0;
  int FSpan[3] = {0, 0, 0};
  double FReach[3] = {0, 0, 0};  // the furthest a fractional coordinate may be from the centre's
  double FBox = 0, FSites = 0;
  bool FUsable = false;
  std::vector<std::vector<TFractional>> FOrbits;
};

// The x of histogram h as the listing names it.
const char* XName(const THistogram& hist) {
  if (zv_pattern::IsTof(hist)) return "time of flight";
  return zv_pattern::IsEnergy(hist) ? "energy" : "2theta";
}

// The Gaussian variance of the width terms of histogram h's peaks (of
// phase p's, or of any phase's without one): its polynomial in tan(theta),
// the energy or d, and the direction-dependent terms where a sample adds some.
std::string GaussianVariance(const TPattern& pattern, THistogramNo h, std::optional<TPhaseNo> p = std::nullopt) {
  const THistogram& hist = *pattern.ModelHistogram(h);
  std::string name = zv_pattern::IsTof(hist)      ? "U + V d^2 + W d^4"
                     : zv_pattern::IsEnergy(hist) ? "U E^2 + V E + W"
                                                  : "U tan^2(theta) + V tan(theta) + W";
  const TRietveld& model = pattern.Model();
  for (const TPhaseNo q : model.PhaseNumbers()) {
    const TSample* s = model.FindSample(h, q);
    if ((!p || q == *p) && s != nullptr &&
        (s->BroadeningModel == bmCos2Phi || s->BroadeningModel == bmTensor || s->BroadeningModel == bmDislocation)) {
      name += " with its direction-dependent terms";
      break;
    }
  }
  return name;
}

// The bound a term holds, as the listing names it: the least width, the
// mixing's or Pearson VII exponent's ends, a Gaussian variance of 0.
std::string BoundName(const TPattern& pattern, THistogramNo h, std::optional<TPhaseNo> p, zv_pattern::THeldTerm term) {
  std::string text;
  if (term == zv_pattern::htWidth) AppendPrintf(text, "the least width %.5g", pattern.Data(h).LeastWidth);
  const TProfileInfo* profile = FindProfile(pattern.ModelHistogram(h)->Profile);
  if (term == zv_pattern::htMixing && profile != nullptr && profile->Peak == TPeakKind::PearsonVII)
    AppendPrintf(text, "a Pearson VII exponent of %g or %g", PearsonLeastExponent, PearsonMostExponent);
  else if (term == zv_pattern::htMixing) text = "a mixing of 0 or 1";
  if (term == zv_pattern::htGaussian) text = "a Gaussian variance " + GaussianVariance(pattern, h, p) + " of 0";
  return text;
}

// The bounds the cycle's trial shifts met, by histogram, phase and term:
// where the least of a Gaussian variance over the range, and at which peaks.
void AppendBoundsMet(std::string& text, const TPattern& pattern, const TRefinement& refinement) {
  std::vector<TBoundMet> left = refinement.BoundsMet();
  const bool phases = pattern.Model().PhaseCount() > 1;
  while (!left.empty()) {
    const TBoundMet first = left.front();
    double from = std::numeric_limits<double>::infinity(), to = -from;
    int count = 0;
    std::erase_if(left, [&](const TBoundMet& b) {
      if (b.Histogram != first.Histogram || b.Phase != first.Phase || b.Term != first.Term || b.Range != first.Range)
        return false;
      if (std::isfinite(b.X)) {  // a peak gone since has no place
        from = std::min(from, b.X);
        to = std::max(to, b.X);
      }
      ++count;
      return true;
    });
    const THistogram& hist = *pattern.ModelHistogram(first.Histogram);
    AppendPrintf(text, "  histogram %d", first.Histogram.Value());
    if (phases) AppendPrintf(text, ", phase %d", first.Phase.Value());
    text += ": the shifts met " + BoundName(pattern, first.Histogram, first.Phase, first.Term);
    if (first.Range) text += ", its least over the range,";
    else AppendPrintf(text, " at %d peak%s", count, count == 1 ? "" : "s");
    if (from == to) AppendPrintf(text, " near %s %.4f", XName(hist), from);
    else if (from < to) AppendPrintf(text, " between %s %.4f and %.4f", XName(hist), from, to);
    text += '\n';
  }
}

// A run held at a bound, in the words of what the user can do about it:
// which terms every step that lowers the sum has cut, and at which bound.
void AppendHeldAtBound(std::string& text, const TPattern& pattern, const THeldAtBound& held) {
  if (held.Terms.empty()) return;
  text += "  The run is held at a bound: every step that lowers the sum has its shifts of ";
  for (std::size_t k = 0; k < held.Terms.size(); ++k)
    text += (k == 0 ? "" : k + 1 == held.Terms.size() ? " and " : ", ") + held.Terms[k];
  if (held.At) {
    const TBoundMet& at = *held.At;
    text += " cut at " + BoundName(pattern, at.Histogram, at.Phase, at.Term);
    if (std::isfinite(at.X)) AppendPrintf(text, " near %s %.4f", XName(*pattern.ModelHistogram(at.Histogram)), at.X);
  } else {
    text += " cut at a bound of the peak shapes";
  }
  text += ". It cannot end while they are refined: hold them, or start from other values.\n";
}

}  // namespace

void WriteListingStart(std::ostream& out, const TPattern& pattern, const TRefinement& refinement) {
  const TRietveld& model = pattern.Model();
  out << model.Title << "\n\n";
  out << Printf("Histograms %d, phases %d, refined parameters %d, constraints %d\n", model.HistogramCount(),
                model.PhaseCount(), refinement.VariableCount(), model.ConstraintCount());
  for (const THistogramNo h : pattern.HistogramNumbers()) {
    const THistogram& hist = *pattern.ModelHistogram(h);
    const THistogramData& data = pattern.Data(h);
    out << Printf("\nHistogram %d: job %d, profile %d, %zu points from %.4f to %.4f%s\n", h.Value(),
                  JobNumber(hist.Job), ProfileNumber(hist.Profile), data.X.size(),
                  data.X.empty() ? 0.0 : data.X.front(), data.X.empty() ? 0.0 : data.X.back(),
                  data.Calculation ? " (calculation only)" : "");
    for (const TPhaseView& view : pattern.Views(h))
      out << Printf("  phase %d: %zu reflections\n", view.Phase.Value(), view.Reflections.size());
  }
  for (const TPhaseNo p : model.PhaseNumbers()) {
    const TPhase& phase = *model.Phase(p);
    const TSpaceGroup& group = pattern.Group(p);
    out << Printf("\nPhase %d: %s\n  space group %s (%s, No. %d), %d operations%s\n", p.Value(), phase.Title.c_str(),
                  phase.SpaceGroup.c_str(), group.Name().c_str(), group.Number(), group.Order(),
                  group.IsCentrosymmetric() ? ", centrosymmetric" : "");
    out << Printf("  cell %.5f %.5f %.5f %.4f %.4f %.4f, volume %.4f\n", phase.A, phase.B, phase.C,
                  phase.Alpha.Degrees(), phase.Beta.Degrees(), phase.Gamma.Degrees(), pattern.Cell(p).Volume());
    for (const TAtomNo a : phase.AtomNumbers()) {
      const TAtom& atom = *phase.Atom(a);
      out << Printf("  %-4s %-4s %9.5f %9.5f %9.5f  B %7.4f  N %7.4f  site multiplicity %d\n", atom.Label.c_str(),
                    atom.AtomType.c_str(), atom.Position[0], atom.Position[1], atom.Position[2], atom.B, atom.N,
                    group.SiteMultiplicity(atom.Position));
    }
  }
  out << "\nRefined parameters:\n";
  for (const TVariable& v : refinement.Variables()) {
    out << Printf("  %3d %-40s", v.Number, v.Name.c_str());
    if (v.Members.size() > 1) out << Printf(" with %zu constrained", v.Members.size() - 1);
    out << "\n";
  }
  out.flush();
}

void WriteListingCycle(std::ostream& out, const TPattern& pattern, const TRefinement& refinement, int cycle,
                       bool converged) {
  // One string for the whole cycle: a line a refined parameter, hundreds of them.
  std::string text;
  text.reserve(256 + 128 * static_cast<std::size_t>(pattern.HistogramCount()) + 100 * refinement.Variables().size());
  AppendPrintf(text, "\nCycle %d\n", cycle);
  for (const THistogramNo h : pattern.HistogramNumbers()) {
    const TAgreement a = pattern.Agreement(h, refinement.VariableCount());
    AppendPrintf(text, "  histogram %d: Rp %8.3f  Rwp %8.3f  Rexp %8.3f  chi2 %10.4f  (%d points)\n", h.Value(), a.Rp,
                 a.Rwp, a.Rexp, a.Chi2, a.Points);
  }
  AppendPrintf(text, "  weighted sum of squares %.6g -> %.6g\n", refinement.SumBefore(), refinement.SumAfter());
  text += "  parameter                                     value          shift          esd   shift/esd\n";
  for (const TVariable& v : refinement.Variables()) {
    const double value = v.Members.front().Value != nullptr ? *v.Members.front().Value : 0.0;
    const double ratio = v.Esd > 0 ? v.LastShift / v.Esd : 0.0;
    AppendPrintf(text, "  %3d %-38s %14.6g %14.6g %12.6g %8.3f\n", v.Number, v.Name.c_str(), value, v.LastShift, v.Esd,
                 ratio);
  }
  // Peaks whose terms went out of range, held at a bound: a minimum found
  // with them is the best fit within the peaks' ranges, not the terms' own.
  for (const THistogramNo h : pattern.HistogramNumbers()) {
    const THistogramData& d = pattern.Data(h);
    if (d.Held.Width > 0)
      AppendPrintf(
          text,
          "  histogram %d: %d peaks between %.4f and %.4f held at the least width %.5g: the terms make them narrower\n",
          h.Value(), d.Held.Width, d.Held.From, d.Held.To, d.LeastWidth);
    const TProfileInfo* profile = FindProfile(pattern.ModelHistogram(h)->Profile);
    if (d.Held.Mixing > 0 && profile != nullptr && profile->Peak == TPeakKind::PearsonVII)
      AppendPrintf(text,
                   "  histogram %d: %d peaks between %.4f and %.4f held at a Pearson VII exponent of %g or %g: the "
                   "terms take it outside that range\n",
                   h.Value(), d.Held.Mixing, d.Held.From, d.Held.To, PearsonLeastExponent, PearsonMostExponent);
    else if (d.Held.Mixing > 0)
      AppendPrintf(text,
                   "  histogram %d: %d peaks between %.4f and %.4f held at a mixing of 0 or 1: the terms take it "
                   "outside 0 .. 1\n",
                   h.Value(), d.Held.Mixing, d.Held.From, d.Held.To);
    if (d.Held.Gaussian > 0)
      AppendPrintf(text,
                   "  histogram %d: %d peaks between %.4f and %.4f held at a Gaussian width of 0: the width terms "
                   "make its variance %s negative\n",
                   h.Value(), d.Held.Gaussian, d.Held.From, d.Held.To, GaussianVariance(pattern, h).c_str());
  }
  if (refinement.BroughtBack())
    text += "  the Gaussian variance, negative where the cycle started, brought back to 0 or above\n";
  if (refinement.BoundCuts() > 0)
    AppendPrintf(text,
                 "  %d trial shifts of the width and mixing terms cut where they would hold more peaks at a bound\n",
                 refinement.BoundCuts());
  if (refinement.BoundRejections() > 0)
    AppendPrintf(text, "  %d trial shifts rejected: they held more peaks at a bound\n", refinement.BoundRejections());
  AppendBoundsMet(text, pattern, refinement);
  for (const std::string& name : refinement.HeldVariables())
    AppendPrintf(text, "  %s not shifted: every peak it moves is held at a bound\n", name.c_str());
  if (!converged) AppendHeldAtBound(text, pattern, refinement.HeldBy());
  if (converged) {
    text += "  Converged.\n";
    if (refinement.AgainstBound()) text += "  The minimum lies against a bound of the peak shapes (see above).\n";
  }
  out << text;
  out.flush();
}

void WriteListingEnd(std::ostream& out, TPattern& pattern, const TRefinement& refinement) {
  (void)refinement;
  // One string for the whole table: a line a reflection, thousands of them.
  std::string text;
  for (const THistogramNo h : pattern.HistogramNumbers()) {
    for (const TPhaseView& view : pattern.Views(h)) {
      text.reserve(text.size() + 256 + 80 * view.Reflections.size());
      AppendPrintf(
          text,
          "\nReflections of phase %d in histogram %d\n     h    k    l  mult        d        x       |F|^2 calc     "
          "|F|^2 obs\n",
          view.Phase.Value(), h.Value());
      std::vector<double> markers;
      const std::vector<double> obs = pattern.ObservedF2(h, view, &markers);
      double num = 0, den = 0;
      for (std::size_t k = 0; k < view.Reflections.size(); ++k) {
        const TReflection& r = view.Reflections[TReflectionIndex(k)];
        // Only reflections inside the measured range: beyond it nothing was
        // observed, and an extrapolated intensity would falsify R-Bragg.
        const double x = markers[k];
        if (!InMeasuredRange(pattern, h, THistogramXOf<double>(x))) continue;
        // "  %4d %4d %4d %5d %8.5f %10.4f %14.5g %14.5g\n", its format not parsed a line at a time
        text += "  ";
        for (const int index : r.Hkl) {
          AppendInt(text, index, 4);
          text += ' ';
        }
        AppendInt(text, r.Multiplicity, 5);
        text += ' ';
        AppendReal(text, r.D, 'f', 8, 5);
        text += ' ';
        AppendReal(text, x, 'f', 10, 4);
        text += ' ';
        AppendReal(text, r.F2, 'g', 14, 5);
        text += ' ';
        AppendReal(text, obs[k], 'g', 14, 5);
        text += '\n';
        num += std::fabs(obs[k] - r.F2) * r.Multiplicity;
        den += obs[k] * r.Multiplicity;
      }
      if (den > 0) AppendPrintf(text, "  R-Bragg %.3f\n", 100.0 * num / den);
    }
  }
  out << text;
  out.flush();
}

namespace {

// One file of neighbours: its text (written whole at the end: a line a
// neighbour, up to many thousands), its budget, whether each atom's label
// comes on a line of its own first, and what one atom's neighbours add.
struct TNeighbourListing {
  TBondBudget Budget;
  bool Heading = false;
  std::function<void(std::string&, const std::string&, const std::vector<TNeighbour>&, TBondBudget&)> ListAtom;
  std::string Text;
};

TNeighbourListing DistanceListing(const TBondLimits& limits) {
  TNeighbourListing l;
  l.Budget.Limits = limits;
  l.Budget.MaxListed = limits.Lines > 0 ? limits.Lines : MaxListedDistances;
  l.Budget.What = "distances";
  l.Heading = true;
  l.ListAtom = [](std::string& text, const std::string&, const std::vector<TNeighbour>& list, TBondBudget& budget) {
    for (const TNeighbour& n : list) {
      if (!budget.List()) break;
      // "    %-4s %9.4f\n"
      text += "    ";
      AppendLeft(text, n.Label.c_str(), 4);
      text += ' ';
      AppendReal(text, n.Distance, 'f', 9, 4);
      text += '\n';
    }
  };
  return l;
}

TNeighbourListing AngleListing(const TBondLimits& limits) {
  TNeighbourListing l;
  l.Budget.Limits = limits;
  l.Budget.MaxListed = limits.Lines > 0 ? limits.Lines : MaxListedAngles;
  l.Budget.What = "angles";
  l.ListAtom = [](std::string& text, const std::string& centre, const std::vector<TNeighbour>& list,
                  TBondBudget& budget) {
    for (std::size_t i = 0; i < list.size() && !budget.Stopped; ++i)
      for (std::size_t j = i + 1; j < list.size(); ++j) {
        if (!budget.List()) break;
        const TCartesian& u = list[i].Vector;
        const TCartesian& v = list[j].Vector;
        // The angle at the centre, from the Cartesian vectors (Angstrom), in degrees.
        const double c = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (list[i].Distance * list[j].Distance);
        // "  %-4s %-4s %-4s %9.3f\n"
        text += "  ";
        for (const char* label : {list[i].Label.c_str(), centre.c_str(), list[j].Label.c_str()}) {
          AppendLeft(text, label, 4);
          text += ' ';
        }
        AppendReal(text, TDegrees::FromRadians(std::acos(std::clamp(c, -1.0, 1.0))).Degrees(), 'f', 9, 3);
        text += '\n';
      }
  };
  return l;
}

// The atoms of one phase, each with its neighbours found once for every
// listing still going: a listing stops where its budget stops it, or
// leaves the phase where the search finds nothing for it.
void ListPhase(const TPattern& pattern, TPhaseNo p, double rMin, double rMax, std::vector<TNeighbourListing*> on) {
  const TPhase& phase = *pattern.Model().Phase(p);
  std::vector<TBondBudget*> budgets;
  for (TNeighbourListing* l : on) {
    AppendPrintf(l->Text, "Phase %d: %s\n", p.Value(), phase.Title.c_str());
    budgets.push_back(&l->Budget);
  }
  TBondSearch search(pattern, p, rMin, rMax, budgets);
  std::vector<TNeighbour> list;
  std::vector<char> searched;
  std::vector<char> going(on.size(), 1);
  for (const TAtomNo a : phase.AtomNumbers()) {
    for (std::size_t i = 0; i < on.size(); ++i) going[i] = going[i] && !on[i]->Budget.Stopped;
    if (std::find(going.begin(), going.end(), 1) == going.end()) break;
    const std::string centre = Trim(phase.Atom(a)->Label);
    for (std::size_t i = 0; i < on.size(); ++i)
      if (going[i] && on[i]->Heading) AppendPrintf(on[i]->Text, "  %s\n", centre.c_str());
    search.Neighbours(a, list, searched);
    for (std::size_t i = 0; i < on.size(); ++i) {
      going[i] = going[i] && searched[i];
      if (going[i]) on[i]->ListAtom(on[i]->Text, centre, list, on[i]->Budget);
    }
  }
}

// Every atom of every phase (each phase under its title) with its
// neighbours, in each listing until its budget stops it; each ends with the
// reason it was cut, if it was.
void ListNeighbours(const TPattern& pattern, double rMin, double rMax,
                    const std::vector<TNeighbourListing*>& listings) {
  for (const TPhaseNo p : pattern.Model().PhaseNumbers()) {
    std::vector<TNeighbourListing*> on;
    for (TNeighbourListing* l : listings)
      if (!l->Budget.Stopped) on.push_back(l);
    if (on.empty()) break;
    ListPhase(pattern, p, rMin, rMax, on);
  }
  for (TNeighbourListing* l : listings)
    if (!l->Budget.Cut.empty()) l->Text += "Listing cut: " + l->Budget.Cut + "\n";
}

std::string WriteListing(std::ostream& out, const TNeighbourListing& listing) {
  out << listing.Text;
  out.flush();
  return listing.Budget.Cut;
}

}  // namespace

std::string WriteDistances(std::ostream& out, const TPattern& pattern, double rMin, double rMax,
                           const TBondLimits& limits) {
  TNeighbourListing distances = DistanceListing(limits);
  ListNeighbours(pattern, rMin, rMax, {&distances});
  return WriteListing(out, distances);
}

std::string WriteAngles(std::ostream& out, const TPattern& pattern, double rMin, double rMax,
                        const TBondLimits& limits) {
  TNeighbourListing angles = AngleListing(limits);
  ListNeighbours(pattern, rMin, rMax, {&angles});
  return WriteListing(out, angles);
}

TBondCuts WriteBondListings(std::ostream& distancesOut, std::ostream& anglesOut, const TPattern& pattern, double rMin,
                            double rMax, const TBondLimits& limits) {
  TNeighbourListing distances = DistanceListing(limits), angles = AngleListing(limits);
  ListNeighbours(pattern, rMin, rMax, {&distances, &angles});
  TBondCuts cuts;
  cuts.Distances = WriteListing(distancesOut, distances);
  cuts.Angles = WriteListing(anglesOut, angles);
  return cuts;
}
