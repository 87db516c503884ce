// One run of the refinement engine: the model read from the work input
// file, the observed data, the calculated patterns and the least squares,
// with what the entry points ask of them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/kept.h"
#include "core/pattern.h"
#include "core/refinement.h"
#include "model/rietclass.h"
#include "platform/rtl/fileutils.h"

// What each entry point of the library calls (entries.cpp keeps one run):
// Start, then Iterate once a cycle, then Close or Abandon; the results of
// the last run stay readable until the next Start.
class TZdEngine {
public:
  // The owner of one run's model, pattern, refinement and files: not copied.
  TZdEngine();
  ~TZdEngine();
  TZdEngine(const TZdEngine&) = delete;
  TZdEngine& operator=(const TZdEngine&) = delete;

  // Reads the input and data files and prepares the run; returns an engine
  // error number (0: ready for cycles).
  int Start(int histogramCount, const std::string& inputFile, const std::string& dataName,
            const std::string& outputFile, const std::string& baseName);
  // One least-squares cycle; sets converged to 1 when the termination
  // criterion is met.
  int Iterate(int histogramCount, int cycle, int& converged);
  // Ends the run: the listing is completed and, with update, the refined
  // model written to "<base>.upd". The results stay readable.
  int Close(bool update);
  // Abandons the run; the results stay readable.
  void Abandon() { FRunning = false; }

  // A start succeeded (the results are readable); a run is open for cycles.
  bool Started() const { return FStarted; }
  bool Running() const { return FRunning; }
  // The running cycle's progress in percent (the status entry point's).
  float Progress() const { return FProgress; }

  // Agreement of histogram h: Rp, Rwp, chi^2 and Rexp; per phase (first 400)
  // R-Bragg, R-F and weight fraction (percent). False when h does not exist.
  bool Info(int h, float& rp, float& rwp, float& chi2, float& rexp, float* rBragg, float* rF, float* fraction);
  // Histogram h's points and reflection markers, counted by PlotInfo and
  // written by Plot into arrays of that many (ZD_MARKER_CODE codes); false
  // when h does not exist. The markers' places are kept with the pattern
  // (TPattern::MarkerPositions) while the peaks' places stay.
  bool PlotInfo(int h, int& points, int& markers, float& start, float& step);
  bool Plot(int h, float* x, float* observed, float* calculated, int* codes, float* positions);
  // A value and its standard error by its address (histogram, phase, atom,
  // type) or by its refinement number, and a value set by its address:
  // status 0 when the address names a value. A value set is refused (status
  // 1) where it would make the peaks cover too many points, and the pattern
  // is calculated with it.
  int GetParameter(int h, int p, int a, int t, float& value, float& esd);
  int GetParameterByNumber(int number, float& value, float& esd) const;
  int SetParameter(int h, int p, int a, int t, float value);
  // ZD_RDF_POINTS values of curve `kind` at R = range / ZD_RDF_POINTS .. range.
  int Rdf(float* values, float range, int phase, int kind) const;
  // The Fourier or Patterson map `kind` of phase p seen by histogram h:
  // ZD_FOURIER_GRID^3 values with slices along `axis`, and their range;
  // status 0 when it was made.
  int Fourier(int h, int p, int axis, int kind, float& minimum, float& maximum, float* map);

  // The run's model, its calculated pattern and its least squares (built at
  // the start); whoever holds them may change the run.
  TRietveld& Model() { return *FModel; }
  TPattern& Pattern() { return *FPattern; }
  TRefinement& Refinement() { return *FRefinement; }
  // What the last start or cycle was refused for, in words (empty where
  // its error number says it all).
  const std::string& Problem() const { return FProblem; }

private:
  struct TMarker {
    int Code;
    float Position;
  };
  std::vector<TMarker> Markers(THistogramNo h) const;
  // The pattern's histogram of the number an entry point was given, if it has one.
  std::optional<THistogramNo> HistogramOf(int h) const;
  bool AppendListing(const std::string& text);
  bool WriteBonds();
  // The distance and angle listings, kept with what they are made from
  // (BondInputs): a close whose atoms and cells did not move saves them again.
  struct TBonds {
    // The two listings whole and what each was cut at (empty: not cut).
    std::string Distances, Angles, DistancesCut, AnglesCut;
  };
  TKept<TBonds> FBonds;
  int ReadLeBail();
  bool WriteLeBail();
  // Replaces a file the run makes (listing, distances, angles, Le Bail
  // intensities, refined model) through the atomic save, as a file every run
  // makes anew: not forced to disk. False (and FProblem) when it failed.
  bool SaveFile(const std::string& fileName, const std::string& text);
  // The folders of the listing and of the run's other files, held from the
  // start's first save to the close (the second only when it is another).
  const TRunFolder& FolderOf(const std::string& fileName) const;
  TRunFolder FListingFolder, FBaseFolder;

  std::unique_ptr<TRietveld> FModel;
  std::unique_ptr<TPattern> FPattern;
  std::unique_ptr<TRefinement> FRefinement;
  std::string FOutputFile, FBaseName;
  bool FStarted = false, FRunning = false;
  float FProgress = 0;
  int FCycles = 0;
  std::string FProblem;
};
