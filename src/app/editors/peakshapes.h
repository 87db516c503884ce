// The peak-shape functions of the peak width window and the sample window's
// FWHM curve. Single precision throughout; t is the width argument: tan(theta)
// for constant-wavelength data, the time of flight over DIFC for time of flight.
// The formulas are the engine's (model/profiles.h), computed in float.
#pragma once

#include "model/rietclass.h"

// Gaussian width by the profile's width model: G^2 = U t^2 + V t + W for the
// angle profiles, U + V t^2 + W t^4 for time of flight, 0 for an unknown
// profile; a negative G^2 gives -sqrt(|G^2|).
float GaussianWidth(TProfile Profile, float U, float V, float W, float t);
// The Lorentzian width or the mixing parameter by the profile's peak kind:
// eta as a polynomial in 2-theta (pseudo-Voigt), the Pearson VII exponent
// (the same polynomial, not below 0.6), size and strain terms (Voigt); 0 for
// time of flight and an unknown profile.
float LorentzianTerm(TProfile Profile, float Gam0, float Gam1, float Gam2, float t);
// Thompson-Cox-Hastings combined width of a Gaussian G and a Lorentzian L
// (NaN where the combination has no real width).
float TCHWidth(float G, float L);
// Thompson-Cox-Hastings mixing parameter of q = L / H.
float TCHMixing(float q);
// The normalised pseudo-Voigt value at distance Delta from the peak centre.
float PseudoVoigt(float Eta, float H, float Delta);
// True for the profiles whose width is the TCH combination of G and L
// (time of flight's is too, but its window draws no peak).
inline bool IsVoigtProfile(TProfile Profile) {
  const TProfileInfo* row = FindProfile(Profile);
  return row && row->Peak == TPeakKind::Voigt && row->Width == TWidthModel::Angle;
}
