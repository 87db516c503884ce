// Engine error numbers, which the binding turns into texts
// (src/refinement/refine.cpp); the limits' own are in core/limits.h.
#pragma once

constexpr int zeNone = 0;                     // no error
constexpr int zeInputFile = 1;                // the input file cannot be opened
constexpr int zeOutputFile = 2;               // the listing cannot be saved
constexpr int zeBondFile = 4;                 // the distance or angle listing cannot be saved
constexpr int zeDataFile = 6;                 // the data file cannot be opened
constexpr int zeHistogramRange = 10;          // a histogram count other than the model's
constexpr int zeDataLines = 21;               // a data file's points are not readable
constexpr int zeDataFirstLine = 22;           // a data file's first line is not readable
constexpr int zeNoBackgroundFile = 24;        // a tabulated background has no file
constexpr int zeReadInput = 34;               // the input file lacks a sample or names a parameter that is none
constexpr int zeTooManyParameters = 44;       // as many variables as observations, or more
constexpr int zeJobType = 45;                 // a job type the engine has none of, or a profile of another kind
constexpr int zeScatterNotFound = 50;         // an atom's scattering type has no entry
constexpr int zeSpaceGroup = 51;              // a space-group symbol that is none
constexpr int zeNoReflections = 52;           // no phase has a reflection in its histogram's range
constexpr int zePreferredOrientation = 53;    // preferred orientation without a direction or a positive ratio
constexpr int zeAsymmetry = 54;               // asymmetry values the profile cannot take
constexpr int zeAmorphousBackground = 60;     // an amorphous background divides by 0 (Q.R = 0)
constexpr int zeInterpolatedBackground = 61;  // an interpolated background's points divide by 0
constexpr int zeNoLeBailFile = 70;            // no Le Bail file to read
constexpr int zeLeBailFile = 71;              // the Le Bail file's lines are not readable
constexpr int zePeakWidth = 80;               // a histogram with fewer than two points, or none that reach a spacing
constexpr int zeMemory = 100;                 // memory could not be had
constexpr int zeUnstable = 200;               // the least squares cannot be solved, or gave values that are no numbers
constexpr int zeInternal = 900;               // asked of a run that was not started
