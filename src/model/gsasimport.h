// Import of GSAS experiment files (.exp): records of fixed columns whose first
// 12 characters are the key. The model gets the histograms (kind, instrument
// constants, scale, excluded regions, fixed background points, background
// model), the phases (name, cell, space group, atoms) and per histogram-phase
// pair the scale, extinction, preferred orientation and profile terms.
// Refinement flags are not imported: the refinement set is empty afterwards.
#pragma once

#include <string>

#include "model/rietclass.h"

// Replaces the model by what the file holds. Returns Loaded, which is true
// when the whole file was read.
//   - missing file: "File <name> does not exist", the model unchanged;
//   - a file without a single experiment record (empty, binary, another
//     program's file) or announcing an impossible number of histograms is
//     refused with a message; the model is unchanged;
//   - CRS or HAP records of a phase the file does not count, and HAP records
//     of a histogram without samples, are ignored and reported once;
//   - a value that is not a number ("Error reading a numeric value at line n")
//     or a file cut inside a value ("Error reading Inputfile at line n") ends
//     the read; the file is read into a scratch model first, so the model is
//     unchanged (Loaded false);
//   - a file that ends before the records the model needs (a phase's cell,
//     space group, or all the atoms its NATOM record counts) is refused
//     likewise, naming what is missing; so is one that ends before the
//     record GSAS writes last ("ZZZZZZZZZZZZ  Last EXP file record"): it was
//     cut short. The model is unchanged.
// Record names stand in columns 7-12 as GSAS writes them, the short ones
// right-aligned (" NATOM", "  PNAM"). The phase scale is the phase fraction
// (HAP PHSFR), the preferred orientation the first axis (HAP PREFO1: the
// ratio, then h, k, l in columns 33-62).
// The scales become the engine's: GSAS counts a constant-wavelength peak per
// centidegree, over 2 sin^2 theta cos theta and the cell's volume, neutron
// scattering lengths in 10^-12 cm, and polarises by (1 - POLA) + POLA cos^2
// 2theta (ICONS columns 53-62, form 0 in 63-67), where the engine counts per
// degree, over sin^2 theta cos theta, lengths in fm and 1 + P cos^2 2theta:
// a phase scale is PHSFR / V, a histogram scale HSCALE (1 - POLA) / 200
// (X-rays; P := POLA / (1 - POLA)) or HSCALE / 20000 (neutrons), so that the
// calculated pattern starts on the observed one's scale. The K alpha 2 /
// K alpha 1 ratio is ICONS columns 68-77, blank for GSAS's 0.5.
// Every import that reads the file ends with one note of what the model
// does not take of it (GSAS's background functions, a time-of-flight scale,
// another polarisation, the refinement flags) and what the user must set
// before a run (the data file, the refined parameters).
// Conversions: N := fraction x multiplicity / M (M the general multiplicity
// of the phase's space group; a group the library does not know keeps
// fraction x multiplicity and is reported); anisotropic U_ij into the
// model's terms on the phase's cell (AnisotropicTerms); constant-wavelength
// GU, GV, GW (Gaussian variances, centidegrees squared) x 8 ln 2 / 10^4 into
// U, V, W; a histogram-1 scale folded into the phase scales (the other
// histograms' scales divided by it), as the engine input file holds none for
// histogram 1.
// LineCounter is the number of the line being read.
bool ImportGSAS(TRietveld& model, const std::string& fileName);
