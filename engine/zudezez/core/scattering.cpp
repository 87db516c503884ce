// Form factors, anomalous terms and neutron lengths of the atom types of a
// histogram, from its own entries or the element tables.
#include "core/scattering.h"

#include <gemmi/elem.hpp>
#include <gemmi/fprime.hpp>
#include <gemmi/it92.hpp>
#include <gemmi/neutron92.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "model/crystal.h"
#include "model/rietclass.h"

namespace {

std::string TrimUpper(const std::string& s) {
  std::string r;
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c)))
      r += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// f0 of a user entry: nine coefficients a1, b1, a2, b2, a3, b3, a4, b4, c
// of sum a_i exp(-b_i s^2) + c (Cromer & Mann 1968's form; s = sin(theta) /
// lambda in 1/Angstrom, b_i in Angstrom^2), or a table of f against
// sin(theta)/lambda interpolated linearly. The entry orders its pairs
// (a, b), the element tables all a's first.
double EntryFormFactor(const TScatterFactor& e, double stol2) {
  if (e.TableKind == 1) {
    const auto& p = e.Table.Items;
    if (p.empty()) return 0;
    const double s = std::sqrt(std::max(0.0, stol2));
    if (s <= p.front().X) return p.front().Y;
    if (s >= p.back().X) return p.back().Y;
    for (std::size_t i = 1; i < p.size(); ++i)
      if (s <= p[i].X) {
        const double dx = p[i].X - p[i - 1].X;
        if (dx <= 0) return p[i].Y;
        return p[i - 1].Y + (p[i].Y - p[i - 1].Y) * (s - p[i - 1].X) / dx;
      }
    return p.back().Y;
  }
  double f = e.Coefficients[8];
  for (std::size_t i = 0; i < 4; ++i) f += e.Coefficients[2 * i] * std::exp(-e.Coefficients[2 * i + 1] * stol2);
  return f;
}

}  // namespace

bool IsNeutronJob(THistogramJob job) {
  return job == jobNeutronData || job == jobNeutronCalc || job == jobTOFData || job == jobTOFCalc;
}

// f0 from the International Tables Vol. C (1992) coefficients, table
// 6.1.1.4, in Cromer & Mann 1968's form, in electrons; a neutron length in fm
// does not depend on the angle.
double TScatterer::Real(double stol2) const {
  if (Neutron) return Entry != nullptr ? Entry->FPrime : Length;
  if (Entry != nullptr) return EntryFormFactor(*Entry, stol2) + Entry->FPrime;
  double f = Coef[8] + FPrime;
  for (int i = 0; i < 4; ++i) f += Coef[i] * std::exp(-Coef[4 + i] * stol2);
  return f;
}

bool ScattersAlike(const TScatterer& a, const TScatterer& b) {
  if (a.Neutron != b.Neutron || a.Entry != b.Entry) return false;
  if (a.Entry != nullptr) return true;  // read live from the same entry
  return std::equal(a.Coef, a.Coef + 9, b.Coef) && a.FPrime == b.FPrime && a.FDoublePrime == b.FDoublePrime &&
         a.Length == b.Length;
}

double TScatterer::RealSlope(double stol2) const {
  if (Neutron) return 0.0;
  if (Entry != nullptr) {
    if (Entry->TableKind == 1) {
      // A table interpolated linearly: the slope of the piece at stol2.
      const double h = 1e-6 * std::max(1.0, stol2);
      return (EntryFormFactor(*Entry, stol2 + h) - EntryFormFactor(*Entry, std::max(0.0, stol2 - h))) /
             (stol2 + h - std::max(0.0, stol2 - h));
    }
    double slope = 0;
    for (std::size_t i = 0; i < 4; ++i)
      slope -= Entry->Coefficients[2 * i] * Entry->Coefficients[2 * i + 1] *
               std::exp(-Entry->Coefficients[2 * i + 1] * stol2);
    return slope;
  }
  double slope = 0;
  for (int i = 0; i < 4; ++i) slope -= Coef[i] * Coef[4 + i] * std::exp(-Coef[4 + i] * stol2);
  return slope;
}

double TScatterer::RealWithSlope(double stol2, double& slope) const {
  if (Neutron || Entry != nullptr) {
    slope = RealSlope(stol2);
    return Real(stol2);
  }
  double f = Coef[8] + FPrime;
  slope = 0;
  for (int i = 0; i < 4; ++i) {
    const double e = std::exp(-Coef[4 + i] * stol2);
    f += Coef[i] * e;
    slope -= Coef[i] * Coef[4 + i] * e;
  }
  return f;
}

double TScatterer::Imaginary() const {
  if (Neutron) return 0.0;
  return Entry != nullptr ? Entry->FDoublePrime : FDoublePrime;
}

// Cromer & Liberman 1970's calculation, at the photon energy hc / lambda
// (eV, lambda in Angstrom); f' and f'' in electrons.
double AnomalousScattering(int z, double wavelength, double& fpp) {
  fpp = 0;
  if (z < 3 || z > 92 || !(wavelength > 0) || !std::isfinite(wavelength)) return 0;
  const double fp = gemmi::cromer_liberman(z, gemmi::hc() / wavelength, &fpp);
  if (!std::isfinite(fp) || !std::isfinite(fpp)) {
    fpp = 0;
    return 0;
  }
  return fp;
}

// The element is read from the type by the model's rule, the one the
// windows refuse types by; the engine takes it where its tables have it.
std::string ElementOfType(const std::string& atomType) {
  const std::string element = ScatteringElement(atomType);
  return !element.empty() && gemmi::find_element(element.c_str()) != gemmi::El::X ? element : std::string();
}

bool ResolveScatterer(const std::string& atomType, const THistogram& histogram, TScatterer& out) {
  out = TScatterer();
  // The program refuses the atoms the model's rule refuses before a run: the
  // engine takes exactly the others.
  if (!HasScatteringFactor(atomType, histogram)) return false;
  out.Neutron = IsNeutronJob(histogram.Job);
  const std::string key = TrimUpper(atomType);
  const std::string element = ElementOfType(atomType);
  if (!element.empty()) {
    const gemmi::Element el(element.c_str());
    out.AtomicNumber = el.atomic_number();
    out.Mass = el.weight();
  }
  for (const auto& entry : histogram.ScatterFactors.Items)
    if (!key.empty() && TrimUpper(entry->Symbol) == key) {
      out.Entry = entry.get();
      return true;
    }
  if (element.empty()) return false;
  const gemmi::El el = gemmi::find_element(element.c_str());
  if (out.Neutron) {
    // Sears 1992's bound coherent scattering lengths, in fm.
    if (!gemmi::Neutron92<double>::has(el)) return false;
    out.Length = gemmi::Neutron92<double>::get(el).c();
    return true;
  }
  if (!gemmi::IT92<double>::has(el)) return false;
  const auto& coef = gemmi::IT92<double>::get(el);
  for (std::size_t i = 0; i < 9; ++i) out.Coef[i] = coef.coefs[i];
  if (histogram.IsXrayCW()) out.FPrime = AnomalousScattering(out.AtomicNumber, histogram.Wavelength1, out.FDoublePrime);
  return true;
}
