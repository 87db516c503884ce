// The peak width window's shape formulas: Gaussian and Lorentzian widths, TCH width and mixing, pseudo-Voigt.
#include "app/editors/peakshapes.h"

float GaussianWidth(TProfile Profile, float U, float V, float W, float t) {
  return GaussianWidthOf(Profile, U, V, W, t);
}

float LorentzianTerm(TProfile Profile, float Gam0, float Gam1, float Gam2, float t) {
  return LorentzianTermOf(Profile, Gam0, Gam1, Gam2, t);
}

float TCHWidth(float G, float L) { return TchWidthOf(G, L); }

float TCHMixing(float q) { return TchMixingOf(q); }

// A peak without width has no value anywhere (not 0/0 at its centre).
float PseudoVoigt(float Eta, float H, float Delta) { return PseudoVoigtOf(Eta, H, Delta); }
