// Tests of the engine binding: run sequences, work files, refusals, engine errors and results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "model/plotdata.h"
#include "model/rietclass.h"
#include "platform/dialogs.h"
#include "platform/rtl/dynlib.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysinfo.h"
#include "refinement/refine.h"
#include "support/dialogresponder.h"
#include "support/fakeengine.h"
#include "support/tempdir.h"

// The engine's own limits, to hold the binding's to them.
#include "core/limits.h"

namespace {

// Joins the shown texts into one line, each in brackets, for the failure message of checks that
// expect no dialog. A bare count would only say that something was shown; with no dialogs the
// result is an empty string.
std::string AllTexts(const TDialogResponder& dialogs) {
  std::string all;
  for (const std::string& text : dialogs.Texts()) all += "[" + text + "] ";
  return all;
}

// One histogram, one phase with an atom, and two refined parameters (the
// histogram scale as number 1, atom x as number 2 with multiplier -1).
std::unique_ptr<TRietveld> SmallModel() {
  auto model = std::make_unique<TRietveld>();
  // PlotOfAHistogram and the read-back of the updated file expect this very title, so changing it
  // here breaks those tests.
  model->Title = "Binding test";
  model->NewHistogram();
  TPhase* phase = model->NewPhase();
  phase->AddAtom(TAtom());
  // The code packs number and multiplier into one integer: 11 is number 1 with multiplier 1, and
  // -21 is number 2 with multiplier -1. ParameterValuesAndErrors later sees these come back as the
  // signed refinement numbers 1 and -2.
  model->Parameters.AddParameter(HistogramParam(THistogramNo(1), Offset(hpBackground0, 12)), 11);
  model->Parameters.AddParameter(AtomParam(TPhaseNo(1), TAtomNo(1), apX), -21);
  return model;
}

// Fixture for the tests that run against the fake engine. Each test gets a new model, fake and
// binding, so it may change any of them freely; tests that need several runs with counters from 0
// make their own fake and TRefine in a loop.
class RefineTest : public ::testing::Test {
protected:
  // The binding gets a plain pointer, and the fixture keeps ownership of the model. Nothing is
  // loaded yet: the library name is only used once a test calls LoadEngine or StartRefinement, so
  // a test can still change names and sizes first.
  void SetUp() override {
    Model = SmallModel();
    Refine.Model = Model.get();
    Refine.LibraryName = Fake.Name();
  }

  // The order of these members matters. They are destroyed from last to first, so Refine goes
  // while the model, the fake library and the dialog responder still exist. Its destructor may
  // have an open run to finish, which calls the engine.
  TDialogResponder Dialogs;
  TFakeEngine Fake{"engine"};
  std::unique_ptr<TRietveld> Model;
  TRefine Refine;
};

TEST_F(RefineTest, FreshBindingIsIdleAndUnloaded) {
  // A second binding is used because SetUp has already given the fixture's own one a model and a
  // library name; this one shows the bare defaults.
  TRefine fresh;
  EXPECT_EQ(fresh.State(), rsNew);
  EXPECT_EQ(fresh.LastError, 0);
  EXPECT_TRUE(fresh.Messages);
  EXPECT_FALSE(fresh.IsLoaded());
  EXPECT_EQ(fresh.IRS, 1500);
  EXPECT_EQ(fresh.IDSZ, 8000);
  EXPECT_EQ(fresh.NIPOI, 0);
  // Nothing to ask without an engine.
  EXPECT_EQ(fresh.GetRp(1), 0);
  EXPECT_EQ(fresh.GetProgress(), 0);
  EXPECT_EQ(fresh.GetParameterValue(HistogramParam(THistogramNo(1), Offset(hpBackground0, 12))), 0);
  EXPECT_EQ(fresh.GetParameterError(HistogramParam(THistogramNo(1), Offset(hpBackground0, 12))), 0);
  EXPECT_EQ(fresh.SetParameterValue(HistogramParam(THistogramNo(1), Offset(hpBackground0, 12)), 2), reNotLoaded);
  // The array is long enough for a curve, so the refusal can only come from the missing engine. An
  // array that is too short is refused with 499 instead, as RadialDistributionOfTheGivenPhase
  // shows.
  std::vector<float> rdf(5000);
  EXPECT_EQ(fresh.GetRDF(rdf, 1, 1), reNotLoaded);
  EXPECT_EQ(Dialogs.Count(), 0u);
}

TEST_F(RefineTest, RunSequenceStartCyclesConvergeFinish) {
  TTempDir dir;
  Refine.BaseName = dir.File("run");
  Refine.DataFileName = dir.File("run.dat");
  // All three sizes differ from the defaults 1500, 8000 and 0, so a start that passed the defaults
  // on instead of the caller's values would be noticed below.
  Refine.IRS = 4000;
  Refine.IDSZ = 10000;
  Refine.NIPOI = 1500;
  // The fake reports convergence in cycle 3, so the run has two ordinary cycles, then the
  // converging one, and room for one more after it.
  Fake.Set("convergeAt", 3);

  Refine.StartRefinement();
  EXPECT_EQ(Refine.State(), rsStarted);
  EXPECT_TRUE(Refine.IsLoaded());
  EXPECT_EQ(Fake.Get("starts"), 1);
  EXPECT_EQ(Fake.Get("histogramCount"), 1);
  EXPECT_EQ(Fake.Get("irs"), 4000);
  EXPECT_EQ(Fake.Get("idsz"), 10000);
  EXPECT_EQ(Fake.Get("nipoi"), 1500);
  EXPECT_EQ(Fake.Text("data"), dir.File("run.dat"));

  Refine.RunCycle();
  EXPECT_EQ(Refine.State(), rsCycleDone);
  Refine.RunCycle();
  EXPECT_EQ(Refine.State(), rsCycleDone);
  Refine.RunCycle();  // the engine says converged
  EXPECT_EQ(Refine.State(), rsConverged);
  EXPECT_EQ(Refine.Converged(), 1);
  EXPECT_EQ(Fake.Get("lastCycle"), 3);  // counted up before the call

  // After convergence a cycle is counted but the engine is not called.
  Refine.RunCycle();
  EXPECT_EQ(Refine.CycleCount(), 4);
  EXPECT_EQ(Fake.Get("iterations"), 3);
  EXPECT_EQ(Refine.State(), rsConverged);

  // 11, 21 and 1.5 are the answers the fake gives for histogram 1 when a test sets nothing else;
  // other tests here rely on the same numbers.
  EXPECT_FLOAT_EQ(Refine.GetRp(1), 11);
  EXPECT_FLOAT_EQ(Refine.GetRwp(1), 21);
  EXPECT_FLOAT_EQ(Refine.GetChi2(1), 1.5f);

  // The argument asks for the updated model. It reaches the engine as lastUpdate 1, and the result
  // is the file BaseName plus ".upd" that is read back below.
  Refine.FinishRefinement(true);
  EXPECT_EQ(Refine.State(), rsIdle);
  EXPECT_EQ(Fake.Get("lastUpdate"), 1);
  EXPECT_EQ(Refine.LastError, 0);
  EXPECT_EQ(Dialogs.Count(), 0u) << AllTexts(Dialogs);

  // The updated model reads back.
  TRietveld back;
  TDialogResponder quiet;
  ASSERT_TRUE(back.ReadInputFile(dir.File("run.upd")));
  EXPECT_EQ(back.Title, "Binding test");
  EXPECT_EQ(back.HistogramCount(), 1);
  EXPECT_EQ(back.PhaseCount(), 1);

  // A new start resets the run.
  Refine.StartRefinement();
  // The same object is started again after its finish. Convergence keeps RunCycle from calling the
  // engine, so neither it nor the cycle count may carry over into the new run.
  EXPECT_EQ(Refine.State(), rsStarted);
  EXPECT_EQ(Refine.CycleCount(), 0);
  EXPECT_EQ(Refine.Converged(), 0);
}

TEST_F(RefineTest, WorkFilesLiveInThePrivateWorkFolder) {
  const std::string folder = zv_sysinfo::WorkFolder();
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The octal mask 077 picks the permission bits of group and others. A mode of 0700 gives 0 and
  // passes, while 0750 leaves 050 and fails.
  EXPECT_EQ(st.st_mode & 077, 0u) << "work folder open to others";
  // The run's own files (its listing) go to the run folder, which outlives
  // the program; the work input stays in the work folder.
  const std::string run = RunFolder();
  ASSERT_EQ(::stat(run.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "run folder open to others";

  Refine.StartRefinement();
  ASSERT_EQ(Refine.State(), rsStarted);
  // BaseName was empty before the start. StartRefinement fills in the default and leaves it in the
  // field, so a later start of the same object would take it for a name given by the caller.
  EXPECT_EQ(Refine.BaseName, run + "testclass");
  EXPECT_EQ(Fake.Text("input"), folder + "testclass.inp");
  EXPECT_EQ(Fake.Text("output"), run + "testclass.out");
  EXPECT_EQ(Fake.Text("base"), run + "testclass");
  EXPECT_EQ(Fake.Text("data"), "");
  EXPECT_EQ(Fake.Get("inputExists"), 1);  // written before the engine starts
  for (const char* key : {"inputWellFormed", "dataWellFormed", "outputWellFormed", "baseWellFormed"})
    EXPECT_EQ(Fake.Get(key), 1) << key;

  // A base name of the caller's still uses the work folder's input file.
  TTempDir dir;
  // Only the output side follows the caller's base name. This second start also comes while the
  // first run is still open, with no QuickClose or finish between them.
  Refine.BaseName = dir.File("mine");
  Refine.StartRefinement();
  EXPECT_EQ(Fake.Text("input"), folder + "testclass.inp");
  EXPECT_EQ(Fake.Text("output"), dir.File("mine.out"));
  EXPECT_EQ(Fake.Text("base"), dir.File("mine"));
}

// Whatever model file the run was started on, the work input is the work
// folder's testclass.inp and the run's files are the run folder's testclass.
TEST_F(RefineTest, WorkFilesKeepTheirOneNameWhateverTheModelsFile) {
  const std::string folder = zv_sysinfo::WorkFolder();
  const std::string run = RunFolder();
  struct TCase {
    const char* RunInputFile;
    const char* Name;
  };
  // The model files differ in folder, in extension and in having a dot inside a folder name, and
  // the last case has no file at all. None of this may show in the work names.
  for (const TCase& c :
       {TCase{"/data/pbsox.inp", "testclass"}, TCase{"/data/v1.2/quartz.exp", "testclass"}, TCase{"", "testclass"}}) {
    SCOPED_TRACE(c.RunInputFile);
    // The previous pass left its default in BaseName. Without clearing it, the later cases would
    // only test a base name that was already given.
    Refine.BaseName.clear();
    Refine.RunInputFile = c.RunInputFile;
    Refine.StartRefinement();
    ASSERT_EQ(Refine.State(), rsStarted);
    EXPECT_EQ(Refine.BaseName, run + c.Name);
    EXPECT_EQ(Fake.Text("input"), folder + c.Name + ".inp");
    EXPECT_EQ(Fake.Text("output"), run + c.Name + ".out");
    Refine.QuickClose();
  }
}

TEST_F(RefineTest, NamesTooLongForTheBuffersAreRefused) {
  TTempDir dir;
  struct TCase {
    std::string BaseName;
    std::string DataFile;
    bool Accepted;
  };
  // Pads the temporary folder's path with the letter n up to exactly the wanted length: with a
  // path of 20 characters, name(249) adds 229. The length must not be below that of the path,
  // because the subtraction is unsigned and would wrap to a huge count.
  auto name = [&](std::size_t length) { return dir.Path() + std::string(length - dir.Path().size(), 'n'); };
  // The data file name is measured as it stands, so 249 characters pass and 250 do not. The base
  // name is measured with its ".out" added: 245 + 4 = 249 passes, 246 + 4 = 250 is refused. An
  // empty base name stands for the default one.
  const TCase cases[] = {
      {"", name(249), true},  {"", name(250), false}, {name(245), "", true},  // output name "<base>.out" is 249 long
      {name(246), "", false},                                                 // ... and 250 here
      {name(250), "", false},
  };
  for (const TCase& c : cases) {
    Dialogs.Clear();
    TRefine refine;
    refine.Model = Model.get();
    refine.LibraryName = Fake.Name();
    refine.BaseName = c.BaseName;
    refine.DataFileName = c.DataFile;
    // The cases share the fixture's fake, so its start counter keeps growing. A refusal is proved
    // by the counter not having moved, not by its being 0.
    double startsBefore = Fake.Get("starts");
    refine.StartRefinement();
    if (c.Accepted) {
      EXPECT_EQ(refine.State(), rsStarted) << c.BaseName.size() << "/" << c.DataFile.size();
      EXPECT_EQ(Fake.Text("data"), c.DataFile);
    } else {
      // The state is still rsNew, not rsIdle: the lengths are checked before the start changes
      // anything or loads the engine.
      EXPECT_EQ(refine.State(), rsNew) << c.BaseName.size() << "/" << c.DataFile.size();
      EXPECT_EQ(refine.LastError, reNameTooLong);
      EXPECT_FALSE(refine.IsLoaded());
      EXPECT_EQ(Fake.Get("starts"), startsBefore);
      ASSERT_EQ(Dialogs.Count(), 1u);
      EXPECT_TRUE(Dialogs.Saw("File name too long for the refinement engine"));
      EXPECT_EQ(refine.BaseName, c.BaseName);  // nothing of the caller's changed
    }
  }
  // The text for the bare code is a different one from the dialog shown above, so both have to be
  // checked.
  EXPECT_EQ(EngineErrorText(reNameTooLong), "Invalid filename");
}

TEST_F(RefineTest, StartWithoutModelChangesNothing) {
  Refine.Model = nullptr;
  Refine.StartRefinement();
  // Comparing the whole list checks the wording and also that this was the one message shown.
  EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{"Input not set for refinement."});
  EXPECT_EQ(Refine.State(), rsNew);
  EXPECT_FALSE(Refine.IsLoaded());
  EXPECT_EQ(Fake.Get("starts"), 0);
}

TEST_F(RefineTest, InputThatCannotBeWrittenIsNotStarted) {
  TRietveld empty;  // no histogram: the writer refuses
  Refine.Model = &empty;
  Refine.StartRefinement();
  // Unlike a start without a model, this one had got as far as writing the input, so the state
  // does move on to rsIdle. LastError is set as well, although the engine never ran.
  EXPECT_EQ(Refine.State(), rsIdle);
  EXPECT_EQ(Refine.LastError, 3);
  EXPECT_FALSE(Refine.IsLoaded());
  EXPECT_EQ(Fake.Get("starts"), 0);
  EXPECT_EQ(Dialogs.Count(), 1u);  // the writer's own message
}

TEST_F(RefineTest, EngineErrorsAreShownAndAbandonTheRun) {
  struct TCase {
    const char* Where;  // "startError", "iterationError" or "closeError"
    int Code;
    std::string Shown;
  };
  // The texts for codes such as 21, 24 and 901 are not those of EngineErrorText: the dialog says
  // more precisely what failed, while EngineErrorText(21) is just "Error reading data file". Codes
  // without a text, such as 499 and 999 here, are shown as the number.
  const TCase cases[] = {
      {"startError", 1, "Error opening input file"},
      {"startError", 21, "Error reading data file: data lines"},
      {"startError", 24, "Error:  No background file"},
      {"startError", 51, "Error in space group"},
      {"startError", 499, "Error: 499"},
      {"startError", 901, "Not continuing with computations"},
      {"iterationError", 46, "Error: Excessive peak overlap"},
      {"iterationError", 999, "Error: 999"},
      {"closeError", 5, "Error closing files"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Where) + " " + std::to_string(c.Code));
    // The close counts below are compared with fixed numbers, so every case needs a fake whose
    // counters begin at 0.
    TFakeEngine fake("engine");
    fake.Set(c.Where, c.Code);
    TRefine refine;
    refine.Model = Model.get();
    refine.LibraryName = fake.Name();
    Dialogs.Clear();
    refine.StartRefinement();
    // A start error already shows inside StartRefinement. An iteration error needs one cycle, and
    // a close error needs a cycle and then a finish, so each case goes just as far as the call
    // that is to fail.
    if (std::string(c.Where) == "iterationError") refine.RunCycle();
    if (std::string(c.Where) == "closeError") {
      refine.RunCycle();
      refine.FinishRefinement(true);
    }
    // Once, with its text and then what it concerns (test_engineerrors.cpp).
    ASSERT_EQ(Dialogs.Count(), 1u);
    // A search backwards from position 0 can only match at the very beginning, so this is a test
    // for a prefix. The rest of the text, which says what the error concerns, is left open here.
    EXPECT_EQ(Dialogs.Last().Text.rfind(c.Shown + ": ", 0), 0u) << Dialogs.Last().Text;
    EXPECT_EQ(refine.LastError, c.Code);
    EXPECT_EQ(refine.State(), rsIdle);
    EXPECT_FALSE(refine.IsLoaded());  // a failure unloads the engine
    // The engine's own 901 means it has stopped already.
    EXPECT_EQ(fake.Get("quickcloses"), c.Code == 901 ? 0 : 1);
    EXPECT_EQ(fake.Get("closemems"), 1);
  }
}

// A data file the run cannot open is named, with why, and the advice of the
// window that started the run follows.
TEST_F(RefineTest, ADataFileThatCannotBeOpenedIsNamedWithWhy) {
  TTempDir dir;
  const std::string run = dir.File("run");
  // A folder bearing the full name of a data file makes the path exist without being a file, which
  // must give a different reason from a missing one.
  ForceDirectories(dir.File("folder.dat"));
  struct TCase {
    const char* What;
    std::function<void(TRietveld&, TRefine&)> Set;
    std::string Shown;
  };
  // The names are given without an extension, and the run adds ".dat", or ".gs" when ReadFormat is
  // 3. The order of the cases matters: they share one folder, and the case of the second histogram
  // creates run.dat, so the one that expects run.dat to be missing has to come before it.
  const TCase cases[] = {
      {"missing", [&](TRietveld&, TRefine& r) { r.DataFileName = run; },
       "Error opening data file: " + run + ".dat does not exist."},
      {"missing, GSAS format",
       [&](TRietveld& m, TRefine& r) {
         m.ReadFormat = 3;
         r.DataFileName = run;
       },
       "Error opening data file: " + run + ".gs does not exist."},
      {"a folder", [&](TRietveld&, TRefine& r) { r.DataFileName = dir.File("folder"); },
       "Error opening data file: " + dir.File("folder.dat") + " is a folder."},
      {"the second histogram's",
       [&](TRietveld& m, TRefine& r) {
         // With two histograms the second one's file is the name plus "_2". The first one's file
         // is written so that it is found, and the message has to go on to name run_2.dat.
         m.NewHistogram();
         dir.Write("run.dat", "10 0.1 11\n1 2 3\n");
         r.DataFileName = run;
       },
       "Error opening data file: " + run + "_2.dat does not exist (the data of histogram 2)."},
      {"no name", [&](TRietveld&, TRefine& r) { r.DataFileName.clear(); },
       "Error opening data file: no data file was named for the run."},
      {"with advice",
       [&](TRietveld&, TRefine& r) {
         // Another name than "run" is needed, since run.dat exists by now. The advice is added
         // behind the reason, separated by a space.
         r.DataFileName = dir.File("other");
         r.DataFileAdvice = "Choose one with \"...\".";
       },
       "Error opening data file: " + dir.File("other") + ".dat does not exist. Choose one with \"...\"."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TFakeEngine fake("engine");
    // The fake fails with code 6 whatever the files are like. The reason in the message is
    // therefore the binding's own finding from looking at the disk and the model, not something
    // the engine said.
    fake.Set("startError", 6);
    // Cases change the read format or add a histogram, so each gets its own model.
    std::unique_ptr<TRietveld> model = SmallModel();
    TRefine refine;
    refine.Model = model.get();
    refine.LibraryName = fake.Name();
    c.Set(*model, refine);
    Dialogs.Clear();
    refine.StartRefinement();
    EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{c.Shown});
    EXPECT_EQ(refine.LastError, 6);
  }
  // The macros' text of the error stays the short one.
  EXPECT_EQ(EngineErrorText(6), "Error opening data file");
}

TEST_F(RefineTest, NonFiniteResultsAreReportedAsUnstable) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    const char* Key;
    double Value;
  };
  // NaN and both infinities are covered, for the agreement factors as well as for the value of a
  // refined parameter.
  const TCase cases[] = {{"rp", nan}, {"rwp", inf}, {"chi2", -inf}, {"par2Value", nan}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    TFakeEngine fake("engine");
    TRefine refine;
    refine.Model = Model.get();
    refine.LibraryName = fake.Name();
    Dialogs.Clear();
    refine.StartRefinement();
    ASSERT_EQ(refine.State(), rsStarted);
    // The bad value is set only after the start, because the start checks its first results too
    // and would fail before any cycle ran.
    fake.Set(c.Key, c.Value);
    refine.RunCycle();
    ASSERT_EQ(Dialogs.Count(), 1u);
    EXPECT_EQ(Dialogs.Last().Text.rfind("Unstable Refinement - change value/number of parameters: ", 0), 0u);
    EXPECT_EQ(refine.LastError, reUnstable);
    EXPECT_EQ(refine.State(), rsIdle);
    EXPECT_EQ(fake.Get("quickcloses"), 1);

    // A start whose first results are not finite fails alike.
    Dialogs.Clear();
    // The failed cycle has unloaded the engine, so this start loads it again. The bad value is
    // still set in the fake, and this time the start's own check meets it.
    refine.StartRefinement();
    EXPECT_EQ(refine.LastError, reUnstable);
    EXPECT_EQ(refine.State(), rsIdle);
  }
  // A parameter the engine does not know (status not 0) is not examined.
  Fake.Set("par2Value", nan);
  // The status decides whether the value counts. The same NaN that ended a run above is passed
  // over here, and the cycle ends normally.
  Fake.Set("par2Status", 1);
  Refine.StartRefinement();
  Refine.RunCycle();
  EXPECT_EQ(Refine.State(), rsCycleDone);
}

TEST_F(RefineTest, RunCycleWithoutEngine) {
  // The message names the library file as the system knows it, with "lib" in front and ".so"
  // behind.
  const std::vector<std::string> notLoaded = {
      "Not continuing with computations: the refinement engine libzvfake_engine.so is not loaded."};
  Refine.RunCycle();
  EXPECT_EQ(Dialogs.Texts(), notLoaded);
  EXPECT_EQ(Refine.State(), rsIdle);
  EXPECT_EQ(Refine.LastError, reNotLoaded);
  // The check for a loaded engine comes before the counting, so this cycle is not counted. That
  // differs from a cycle after convergence, which is counted although the engine is not called.
  EXPECT_EQ(Refine.CycleCount(), 0);

  Dialogs.Clear();
  // Finishing needs the engine and complains just as a cycle does, whereas QuickClose below has
  // nothing to abandon and stays silent.
  Refine.FinishRefinement(true);
  EXPECT_EQ(Dialogs.Texts(), notLoaded);
  EXPECT_EQ(Refine.State(), rsIdle);

  Dialogs.Clear();
  Refine.QuickClose();  // nothing to report
  EXPECT_EQ(Dialogs.Count(), 0u);
  EXPECT_EQ(Refine.State(), rsIdle);
}

TEST_F(RefineTest, MessagesOffSilencesAllButTheVersionWarning) {
  Refine.Messages = false;
  // With messages on, this call would report that the engine is not loaded. The single text
  // expected below proves that it was silenced.
  Refine.RunCycle();
  // Version 7.0 is below the accepted 7.19, which gives the warning, and the start error 52 would
  // give a second dialog. Only the first may appear, yet the error must still reach LastError.
  Fake.Set("version", 7.0);
  Fake.Set("startError", 52);
  Refine.StartRefinement();
  EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{"You are using an old dll."});
  EXPECT_EQ(Refine.LastError, 52);
  EXPECT_FALSE(Refine.Messages);  // still off after the quiet unloading
}

TEST(RefineLoading, VersionWarning) {
  struct TCase {
    double Version;
    bool Warned;
  };
  // The limit is 7.19 itself: 7.18 is warned about and 7.19 is not. A negative version counts as
  // old. The warning does not stop the engine from being loaded.
  for (const TCase& c : {TCase{7.18, true}, TCase{7.19, false}, TCase{8.0, false}, TCase{-1, true}}) {
    TFakeEngine fake("engine");
    fake.Set("version", c.Version);
    TDialogResponder dialogs;
    TRefine refine;
    refine.LibraryName = fake.Name();
    refine.LoadEngine();
    EXPECT_TRUE(refine.IsLoaded()) << c.Version;
    EXPECT_EQ(dialogs.Saw("You are using an old dll."), c.Warned) << c.Version;
    EXPECT_EQ(dialogs.Count(), c.Warned ? 1u : 0u) << c.Version;
    refine.LoadEngine();  // already loaded: nothing happens
    EXPECT_EQ(dialogs.Count(), c.Warned ? 1u : 0u) << c.Version;
  }
}

TEST(RefineLoading, LibraryWithoutVersionEntryStaysUsable) {
  TFakeEngine fake("noversion");
  TDialogResponder dialogs;
  TRefine refine;
  refine.LibraryName = fake.Name();
  refine.LoadEngine();
  // A missing version entry gives two texts: that of the failed lookup, and then the warning,
  // because a version that could not be asked is treated as an old one.
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"GetVersion failed", "You are using an old dll."}));
  EXPECT_TRUE(refine.IsLoaded());
  // The optional entry after it is bound all the same.
  EXPECT_EQ(refine.SetParameterValue(HistogramParam(THistogramNo(1), Offset(hpBackground0, 12)), 3.5f), 0);
  EXPECT_FLOAT_EQ(static_cast<float>(fake.Get("setValue")), 3.5f);
}

TEST(RefineLoading, LibraryWithoutIterationEntryIsNotLoaded) {
  TFakeEngine fake("noiteration");
  TDialogResponder dialogs;
  auto model = SmallModel();
  TRefine refine;
  refine.Model = model.get();
  refine.LibraryName = fake.Name();
  refine.LoadEngine();
  // The texts are compared in order, so this list also fixes the order in which the entries are
  // reported. "getplot failed" belongs in it twice. A new entry in the binding, or a moved one,
  // has to be put at the same place here.
  const std::vector<std::string> expected = {
      "iteration failed", "getinfo failed",    "getstatus failed",  "putinfo failed",  "getplot failed",
      "getrdf failed",    "getplot failed",    "quickclose failed", "closemem failed", "getpar failed",
      "getpar2 failed",   "GetVersion failed", "setpar failed"};
  EXPECT_EQ(dialogs.Texts(), expected);
  // A library that lacks only its version entry stays loaded; this one is let go again, and
  // Module() must go back to null with it.
  EXPECT_FALSE(refine.IsLoaded());
  EXPECT_EQ(refine.Module(), nullptr);

  dialogs.Clear();
  refine.StartRefinement();
  // Only the last text is compared, since the start tries to load the library and may show the
  // lookup failures before it gives up.
  EXPECT_EQ(dialogs.Texts().back(),
            "Not continuing with computations: the refinement engine libzvfake_noiteration.so is not loaded.");
  EXPECT_EQ(refine.LastError, reNotLoaded);
  EXPECT_EQ(refine.State(), rsIdle);
  EXPECT_EQ(fake.Get("starts"), 0);
}

TEST(RefineLoading, MissingLibrary) {
  TDialogResponder dialogs;
  TRefine refine;
  refine.LibraryName = "zvfake_absent.dll";
  refine.LoadEngine();
  // The plain name has no folder part. When a folder is given that does not exist, the text is
  // "Path not found" instead, as LoadFailuresAndTheirMessages checks.
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"DLL Error - DLL not found"});
  EXPECT_FALSE(refine.IsLoaded());

  dialogs.Clear();
  // Unloading with nothing loaded reports this but does no harm to the object. The text is
  // compared letter for letter, so its wording must stay the same in both places.
  refine.UnloadEngine();
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Closed DLL but it wasn't not open"});
}

TEST(RefineLoading, LoadFailuresAndTheirMessages) {
  TTempDir dir;
  // The file is written under the name the loader will look for: the case asks for damaged.dll,
  // which becomes libdamaged.so. It has to exist, or the message would be about a missing library
  // and not a damaged one.
  dir.Write("libdamaged.so", "not a library at all");
  struct TCase {
    std::string Library;
    std::vector<std::string> Shown;
  };
  const TCase cases[] = {
      {dir.File("no-such-folder/zudezez.dll"), {"DLL Error - Path not found"}},
      {dir.File("damaged.dll"), {"DLL Error - DLL damaged or invalid."}},
  };
  for (const TCase& c : cases) {
    TDialogResponder dialogs;
    TRefine refine;
    refine.LibraryName = c.Library;
    refine.LoadEngine();
    EXPECT_EQ(dialogs.Texts(), c.Shown) << c.Library;
    EXPECT_FALSE(refine.IsLoaded()) << c.Library;
    EXPECT_EQ(refine.Module(), nullptr) << c.Library;
  }
}

TEST_F(RefineTest, QuickCloseAbandonsTheRunAndKeepsTheEngine) {
  Refine.StartRefinement();
  Refine.RunCycle();
  ASSERT_EQ(Refine.State(), rsCycleDone);
  Refine.QuickClose();
  EXPECT_EQ(Refine.State(), rsIdle);
  EXPECT_EQ(Fake.Get("quickcloses"), 1);
  // Abandoning goes through the engine's quick close and must not touch the ordinary close, which
  // is the one that writes results.
  EXPECT_EQ(Fake.Get("closes"), 0);
  // An engine error also ends in rsIdle but unloads the library. After QuickClose it stays, which
  // is why GetRp still answers.
  EXPECT_TRUE(Refine.IsLoaded());  // results stay readable
  EXPECT_FLOAT_EQ(Refine.GetRp(1), 11);
  EXPECT_EQ(Dialogs.Count(), 0u) << AllTexts(Dialogs);
}

TEST_F(RefineTest, UnloadReportsAnEngineThatKeepsItsMemory) {
  Refine.LoadEngine();
  // A status other than 0 from the engine's memory release gives the message, but the library is
  // unloaded all the same. A refusal here must not leave the binding half loaded.
  Fake.Set("closememStatus", 1);
  Refine.UnloadEngine();
  EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{"Memory failure in libzvfake_engine.so"});
  EXPECT_FALSE(Refine.IsLoaded());
  EXPECT_EQ(Refine.Module(), nullptr);
}

TEST_F(RefineTest, DestroyFinishesAnOpenRunWithoutUpdate) {
  {
    TRefine refine;
    refine.Model = Model.get();
    refine.LibraryName = Fake.Name();
    refine.StartRefinement();
    // The block ends with the run still open, so the destructor has to close it. It passes no
    // update (lastUpdate 0), so destroying a binding does not write a refined model nobody asked
    // for; then the memory is released and the library unloaded.
    refine.RunCycle();
  }
  EXPECT_EQ(Fake.Get("closes"), 1);
  EXPECT_EQ(Fake.Get("lastUpdate"), 0);
  EXPECT_EQ(Fake.Get("closemems"), 1);

  // A finished run is only unloaded.
  {
    TRefine refine;
    refine.Model = Model.get();
    refine.LibraryName = Fake.Name();
    refine.StartRefinement();
    // This finish accounts for the second close. If the destructor closed the run once more, the
    // count below would be 3 instead of 2.
    refine.FinishRefinement(false);
  }
  EXPECT_EQ(Fake.Get("closes"), 2);
  EXPECT_EQ(Fake.Get("closemems"), 2);
}

TEST_F(RefineTest, ParameterValuesAndErrors) {
  Refine.StartRefinement();
  ASSERT_TRUE(Refine.IsLoaded());
  // The start has already asked for parameters by number in its check of the first results, so the
  // count is not 0 here. The later comparison needs this value to show that nothing was added.
  const double byNumber = Fake.Get("getpar2s");

  EXPECT_FLOAT_EQ(Refine.GetParameterValue(AtomParam(TPhaseNo(1), TAtomNo(1), apX)), 1.25f);
  // Expected addresses in this test are 10101 for x and 10102 for y of atom 1 in phase 1, and
  // 10006 for the cell's a. They are what the engine receives in place of the typed parameter.
  EXPECT_EQ(Fake.Get("parAddress"), 10101);
  Fake.Set("parStatus", 2);
  // The value is the engine's whatever its status; the error only with status 0.
  EXPECT_FLOAT_EQ(Refine.GetParameterValue(AtomParam(TPhaseNo(1), TAtomNo(1), apX)), 1.25f);
  // Status 2 is still set. An error is only believed with status 0, so 0 is returned, although the
  // value just above was passed on.
  EXPECT_EQ(Refine.GetParameterError(PhaseParam(TPhaseNo(1), ppA)), 0);
  Fake.Set("parStatus", 0);

  // Cell parameters by address ...
  EXPECT_FLOAT_EQ(Refine.GetParameterError(PhaseParam(TPhaseNo(1), ppA)), 0.05f);
  EXPECT_EQ(Fake.Get("parAddress"), 10006);
  // The count has not moved since the start, so the cell error did come by address and not by
  // refinement number.
  EXPECT_EQ(Fake.Get("getpar2s"), byNumber);
  // ... the rest by refinement number, signed as the code.
  EXPECT_FLOAT_EQ(Refine.GetParameterError(HistogramParam(THistogramNo(1), Offset(hpBackground0, 12))), 0.25f);
  // The number is taken from the model's code: 11 gives 1, and -21 gives -2 below. The sign has to
  // survive, since the engine is asked by the signed number.
  EXPECT_EQ(Fake.Get("par2Number"), 1);
  EXPECT_FLOAT_EQ(Refine.GetParameterError(AtomParam(TPhaseNo(1), TAtomNo(1), apX)), 0.25f);
  EXPECT_EQ(Fake.Get("par2Number"), -2);
  Fake.Set("par2Status", 3);
  EXPECT_EQ(Refine.GetParameterError(HistogramParam(THistogramNo(1), Offset(hpBackground0, 12))), 0);

  // The engine's status is handed back to the caller unchanged, and the call shows no dialog for
  // it. The value reaches the engine even though the fake answers 7.
  Fake.Set("setStatus", 7);
  EXPECT_EQ(Refine.SetParameterValue(AtomParam(TPhaseNo(1), TAtomNo(1), apY), 0.375f), 7);
  EXPECT_EQ(Fake.Get("setAddress"), 10102);
  EXPECT_FLOAT_EQ(static_cast<float>(Fake.Get("setValue")), 0.375f);
}

TEST_F(RefineTest, ProgressFromTheEngine) {
  Refine.StartRefinement();
  struct TCase {
    double Percent;
    int Expected;
  };
  // The percentage is cut and not rounded: 42.7 becomes 42. A NaN cannot be converted to an int
  // with a defined result, so it has to be caught first and is shown as 50.
  for (const TCase& c :
       {TCase{42.7, 42}, TCase{100, 100}, TCase{0, 0}, TCase{std::numeric_limits<double>::quiet_NaN(), 50}}) {
    Fake.Set("percent", c.Percent);
    EXPECT_EQ(Refine.GetProgress(), c.Expected) << c.Percent;
  }
}

TEST_F(RefineTest, PlotOfAHistogram) {
  Refine.StartRefinement();
  TPlotData plot;
  Refine.GetPlot(plot, 1);
  EXPECT_EQ(plot.Status(), psEngine);
  EXPECT_EQ(plot.Histogram(), 1);
  EXPECT_EQ(plot.Title(), "Binding test");
  ASSERT_TRUE(plot.IsAllocated());
  EXPECT_EQ(plot.PointCount(), 5);
  EXPECT_FLOAT_EQ(plot.Start(), 10.0f);
  EXPECT_FLOAT_EQ(plot.Step(), 0.5f);
  // Five points from 10 in steps of 0.5 end at 10 + 4 * 0.5 = 12. Here the last x and the computed
  // stop agree; the next fetch makes them differ.
  EXPECT_FLOAT_EQ(plot.Stop(), 12.0f);
  EXPECT_FLOAT_EQ(plot.Y()[4], 104.0f);
  EXPECT_FLOAT_EQ(plot.Calculated()[4], 94.0f);
  ASSERT_EQ(plot.MarkerCount(), 2);
  // The Marker functions count from 1, while MarkerPositions() is an array from 0. Marker 2 is
  // therefore position [1] below. Its k index of -2 checks that signs are kept.
  EXPECT_EQ(plot.MarkerPhase(2), 2);
  EXPECT_EQ(plot.MarkerH(2), 1);
  EXPECT_EQ(plot.MarkerK(2), -2);
  EXPECT_EQ(plot.MarkerL(2), 4);
  EXPECT_FLOAT_EQ(plot.MarkerPositions()[1], 11.0f);
  EXPECT_EQ(Fake.Get("plotIdle"), 0);

  // The stop is the last x the engine gave, not the computed one.
  Fake.Set("points", 3);
  Fake.Set("markers", 0);
  Fake.Set("step", 0.25);
  // The announced step and the real distance of the x values now disagree. Computed, the stop
  // would be 10 + 2 * 0.25 = 10.5; from the x values it is 10 + 2 * 0.3 = 10.6, and that one is
  // expected.
  Fake.Set("xstep", 0.3);
  // The run is finished before the next fetch. The engine stays loaded, so a plot can still be
  // had, but the binding must tell the engine that no run is open: plotIdle changes from 0 to 1.
  Refine.FinishRefinement(false);
  Refine.GetPlot(plot, 1);
  EXPECT_EQ(Fake.Get("plotIdle"), 1);
  EXPECT_EQ(plot.PointCount(), 3);
  EXPECT_EQ(plot.MarkerCount(), 0);
  EXPECT_FLOAT_EQ(plot.Step(), 0.25f);
  EXPECT_FLOAT_EQ(plot.Stop(), 10.6f);

  // Points the engine announced but did not fill read as 0, never as what
  // the arrays held before (the 5-point fetch above left 93 and 94 there).
  Fake.Set("points", 6);
  Fake.Set("written", 3);
  Refine.GetPlot(plot, 1);
  ASSERT_EQ(plot.PointCount(), 6);
  EXPECT_EQ(plot.Calculated()[3], 0.0f);
  EXPECT_EQ(plot.Calculated()[4], 0.0f);
  EXPECT_EQ(plot.Y()[4], 0.0f);
  Fake.Set("written", 0);

  // No arrays: the counts stay 0 and the title says why.
  Fake.Set("points", 0);
  // The engine still announces 4 markers, but without points there is nothing to draw them on, so
  // the marker count must be 0 too. The plot object held data before, and this fetch has to clear
  // it.
  Fake.Set("markers", 4);
  Refine.GetPlot(plot, 1);
  EXPECT_EQ(plot.Title(), "Low Memory - unable to plot data");
  EXPECT_EQ(plot.PointCount(), 0);
  EXPECT_EQ(plot.MarkerCount(), 0);
  EXPECT_FALSE(plot.IsAllocated());
}

// The plot is titled with the model's title as it is when the plot is
// fetched, not as it was when the run started.
TEST_F(RefineTest, PlotTitleIsTheModelsTitleWhenThePlotIsFetched) {
  // This model is declared before the loop and outlives every use of the pointer that one of the
  // cases puts into Refine.Model.
  TRietveld other;
  other.Title = "Read anew";
  const struct {
    const char* What;
    std::function<void()> Change;
    const char* Expected;
  } cases[] = {
      {"unchanged", [] {}, "Binding test"},
      {"retitled during the run", [&] { Model->Title = "Retitled"; }, "Retitled"},
      {"another model given", [&] { Refine.Model = &other; }, "Read anew"},
      {"no model", [&] { Refine.Model = nullptr; }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // The cases change the title or the pointer, so both are put back before each start. The
    // change itself is then made between the start and the fetch.
    Model->Title = "Binding test";
    Refine.Model = Model.get();
    Refine.StartRefinement();
    c.Change();
    TPlotData plot;
    Refine.GetPlot(plot, 1);
    EXPECT_EQ(plot.Title(), c.Expected);
    // The last case leaves the pointer null and another leaves it on a second model. The run is
    // finished with the model it was started on.
    Refine.Model = Model.get();
    Refine.FinishRefinement(false);
  }
}

TEST_F(RefineTest, RadialDistributionOfTheGivenPhase) {
  Refine.StartRefinement();
  // The -1 filling shows which elements were written, because the curve's own values are positive.
  std::vector<float> values(5000, -1.0f);
  EXPECT_EQ(Refine.GetRDF(values, 2, 4), 0);
  EXPECT_EQ(Fake.Get("rdfPhase"), 2);
  EXPECT_EQ(Fake.Get("rdfKind"), 4);
  // The caller gives only the phase and the kind; the range of 10 is added by the binding.
  EXPECT_EQ(Fake.Get("rdfRange"), 10.0);
  EXPECT_EQ(values[0], -1.0f);  // the curve starts at the second element
  EXPECT_EQ(values[1], 1.0f);
  EXPECT_EQ(values[1000], 1000.0f);
  // The curve fills elements 1 to 1000, so an array needs at least 1001 elements. Element 1001
  // must keep its filling.
  EXPECT_EQ(values[1001], -1.0f);

  Fake.Set("rdfStatus", 6);
  EXPECT_EQ(Refine.GetRDF(values, 1, 1), 6);
  // One element short of what is needed: 1000 elements end at index 999. It is refused with 499,
  // the code for an error in the arguments, and not with the status 6 still set in the fake.
  std::vector<float> shortArray(1000);
  EXPECT_EQ(Refine.GetRDF(shortArray, 1, 1), 499);
}

TEST(EngineErrorText, Texts) {
  struct TCase {
    int Code;
    std::string Text;
  };
  // Codes 21 and 23 share one short text. Codes without a text of their own here, like 24 and 50,
  // fall back to the number, even where the dialog of a failed run has a text for them. Negative
  // codes take the same way out.
  const TCase cases[] = {
      {0, "No error."},
      {21, "Error reading data file"},
      {23, "Error reading data file"},
      {24, "Error: 24"},
      {50, "Error: 50"},
      {80, "Not enough points to allocate the full peak width."},
      {47, "Error: More reflections than allowed (200000 per phase)"},
      {48, "Error: More points than allowed (1000000 per histogram)"},
      {49, "Error: Cell lengths or angles out of range"},
      {56, "Error: Value out of range"},
      {200, "Unstable Refinement - change value/number of parameters"},
      {499, "Error in function arguments"},
      {503, "Error moving files"},
      {901, "DLL problem, not continuing with computations."},
      {999, "Error: 999"},
      {-3, "Error: -3"},
  };
  for (const TCase& c : cases) EXPECT_EQ(EngineErrorText(c.Code), c.Text) << c.Code;
}

// Against the project's own engine, when it has been built.
class RefineRealEngine : public ::testing::Test {
protected:
  // The skip leaves SetUp and the test body is not run. Once the engine library is there, though,
  // a missing source folder variable or an unreadable example is a failure, not a reason to skip.
  // LibraryName is not set, so these tests use the binding's default library.
  void SetUp() override {
    if (!std::filesystem::exists(zv_sysinfo::ProgramFolder() + LibraryFileName("zudezez.dll")))
      GTEST_SKIP() << "the engine library is not built";
    const char* source = std::getenv("ZELVORA_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    Examples = std::string(source) + "/examples/";
    ASSERT_TRUE(Model.ReadInputFile(Examples + "xray-cw.inp")) << AllTexts(Dialogs);
    Refine.Model = &Model;
    Refine.DataFileName = Examples + "xray-cw.dat";
    Refine.BaseName = Dir.File("xray");
  }

  TDialogResponder Dialogs;
  std::string Examples;
  TRietveld Model;
  // Dir and Model stand before Refine so that they are destroyed after it. A test that stops early
  // may leave a run open, and closing it in Refine's destructor still needs the model and the
  // folder of its files.
  TTempDir Dir;
  TRefine Refine;
};

TEST_F(RefineRealEngine, StartCyclesFinishWithUpdate) {
  Refine.StartRefinement();
  ASSERT_EQ(Refine.State(), rsStarted) << EngineErrorText(Refine.LastError) << " " << AllTexts(Dialogs);
  EXPECT_TRUE(Refine.IsLoaded());
  // The entry is looked up by its full name in the loaded module. "_name@bytes" is the way 32-bit
  // Windows decorates stdcall functions, and the library has to export the name in just that form.
  EXPECT_NE(GetProcAddress(Refine.Module(), "_getfour@36"), nullptr);
  // The loop ends at convergence or after 15 cycles. The state has to be asserted after it, since
  // running out of cycles leaves the loop in the same way.
  for (int cycle = 1; cycle <= 15 && Refine.State() != rsConverged; ++cycle) {
    Refine.RunCycle();
    ASSERT_TRUE(Refine.State() == rsCycleDone || Refine.State() == rsConverged) << EngineErrorText(Refine.LastError);
    EXPECT_EQ(Refine.CycleCount(), cycle);
    EXPECT_TRUE(std::isfinite(Refine.GetRwp(1)));
    EXPECT_GT(Refine.GetRwp(1), 0);
    EXPECT_GE(Refine.GetProgress(), 0);
  }
  ASSERT_EQ(Refine.State(), rsConverged) << "no convergence in 15 cycles";
  const int cycles = Refine.CycleCount();
  Refine.RunCycle();  // counted, engine not called, still converged
  EXPECT_EQ(Refine.CycleCount(), cycles + 1);
  EXPECT_EQ(Refine.State(), rsConverged);

  // Refined values and their errors; an address that names nothing gives 0.
  EXPECT_NEAR(Refine.GetParameterValue(PhaseParam(TPhaseNo(1), ppA)), 3.8f, 0.01f);
  EXPECT_GT(Refine.GetParameterError(PhaseParam(TPhaseNo(1), ppA)), 0);
  EXPECT_GT(Refine.GetParameterError(PhaseParam(TPhaseNo(1), ppScale)), 0);  // phase scale, by refinement number
  EXPECT_EQ(Refine.GetParameterValue(HistogramParam(THistogramNo(7), Offset(hpBackground0, 12))), 0);

  TPlotData plot;
  Refine.GetPlot(plot, 1);
  ASSERT_TRUE(plot.IsAllocated());
  EXPECT_GT(plot.PointCount(), 0);
  ASSERT_GT(plot.MarkerCount(), 0);
  EXPECT_EQ(plot.MarkerPhase(1), 1);
  // The stop is the last x value itself, at index PointCount() - 1, and not start plus steps.
  EXPECT_FLOAT_EQ(plot.Stop(), plot.X()[static_cast<std::size_t>(plot.PointCount() - 1)]);

  std::vector<float> rdf(5000, 0.0f);
  EXPECT_EQ(Refine.GetRDF(rdf, 1, 1), 0);

  Refine.FinishRefinement(true);
  EXPECT_EQ(Refine.State(), rsIdle);
  EXPECT_EQ(Refine.LastError, 0);
  EXPECT_EQ(Dialogs.Count(), 0u) << AllTexts(Dialogs);
  TRietveld back;
  ASSERT_TRUE(back.ReadInputFile(Dir.File("xray.upd")));
  EXPECT_EQ(back.PhaseCount(), Model.PhaseCount());
  EXPECT_EQ(back.HistogramCount(), Model.HistogramCount());
  EXPECT_TRUE(std::filesystem::exists(Dir.File("xray.out")));
}

// A finish whose files cannot be written is reported; what stood in the way
// is kept, and the refined model is still written.
TEST_F(RefineRealEngine, FinishThatCannotWriteItsFilesIsReported) {
  Refine.StartRefinement();
  ASSERT_EQ(Refine.State(), rsStarted) << EngineErrorText(Refine.LastError) << " " << AllTexts(Dialogs);
  Refine.RunCycle();
  ASSERT_EQ(Refine.LastError, 0);
  const std::string blocked = Dir.File("xray.dst");
  // The way is cleared first, because removing fails quietly if nothing is there and creating a
  // folder over an existing file would not work. This is done after the start and a cycle, so that
  // only the finish meets the obstacle.
  std::filesystem::remove(blocked);
  std::filesystem::create_directory(blocked);
  // With a file inside, the folder cannot be removed by a plain delete. The file also serves as
  // proof, below, that the finish did not clear it away.
  Dir.Write("xray.dst/kept", "the user's");
  Refine.FinishRefinement(true);
  EXPECT_EQ(Refine.LastError, 5);
  const std::string base = Dir.File("xray");
  // Only the .dst name is blocked, but the message names all three files that belong to this step.
  EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{"Error closing files: the files " + base + ".dst, " + base +
                                                      ".ang and " + base + ".lbl."});
  EXPECT_EQ(Refine.State(), rsIdle);
  EXPECT_EQ(TTempDir::Read(Dir.File("xray.dst/kept")), "the user's");
  TRietveld back;
  EXPECT_TRUE(back.ReadInputFile(Dir.File("xray.upd")));
}

// A negative code asks the engine by a negative refinement number.
TEST_F(RefineRealEngine, ErrorOfANegativelyCodedParameter) {
  const int scale = Model.Parameters.IndexOfAddress(PhaseParam(TPhaseNo(1), ppScale));
  ASSERT_GE(scale, 0);
  // The multiplier's sign becomes the sign of the code, as with -21 in SmallModel. The assertion
  // below makes sure of that before the run, or the test would pass without testing a negative
  // number.
  Model.Parameters.Refined[static_cast<std::size_t>(scale)]->Multiplier = -1;
  ASSERT_LT(Model.Parameters.GetCode(PhaseParam(TPhaseNo(1), ppScale)), 0);
  Refine.StartRefinement();
  ASSERT_EQ(Refine.State(), rsStarted) << EngineErrorText(Refine.LastError) << " " << AllTexts(Dialogs);
  Refine.RunCycle();
  ASSERT_EQ(Refine.LastError, 0) << EngineErrorText(Refine.LastError);
  EXPECT_GT(Refine.GetParameterValue(PhaseParam(TPhaseNo(1), ppScale)), 0);
  // An error above 0 shows that the engine knew the negative number. A number it did not know
  // would give a status other than 0, and the binding would return 0.
  EXPECT_GT(Refine.GetParameterError(PhaseParam(TPhaseNo(1), ppScale)), 0);
}

// A value the engine refuses as out of its range is named, with its value,
// the limit and where it came from: the input file (refused at Start), the
// refinement's cycles, or a value set from outside while the run was open.
// The binding's limits are the engine's own.
TEST_F(RefineRealEngine, AValueOutOfRangeIsNamedWithItsLimitAndWhereItCameFrom) {
  namespace L = EngineValueLimits;
  // The names with L:: are the binding's copies and the bare ones come from the engine's own
  // header. If one side is changed alone, the binding would name a wrong limit or find no value to
  // blame.
  EXPECT_EQ(L::MinCellLength, MinCellLength);
  EXPECT_EQ(L::MaxCellLength, MaxCellLength);
  EXPECT_EQ(L::MinCellAngle, MinCellAngle);
  EXPECT_EQ(L::MaxCellAngle, MaxCellAngle);
  EXPECT_EQ(L::MinCellShape, MinCellShape);
  EXPECT_EQ(L::MaxDisplacement, MaxDisplacement);
  EXPECT_EQ(L::MaxBaseWidth, MaxBaseWidth);
  EXPECT_EQ(L::MaxPointsPerHistogram, static_cast<double>(MaxPointsPerHistogram));
  EXPECT_EQ(L::MaxCoordinate, 1000);  // the engine's own check of coordinates (limits.cpp)

  const std::string atom = " of atom 1 (Sr1) in phase 1";
  struct TCase {
    const char* What;
    std::function<void(TRietveld&)> Spoil;
    // The run: the real engine, or the stand-in whose cycle 3 refuses a B of 1178.8.
    std::function<void(TRefine&)> Run;
    int Code;
    std::string Shown;
  };
  auto start = [](TRefine& r) { r.StartRefinement(); };
  auto none = [](TRietveld&) {};
  // Atom values, overall B and base width are refused with 56, cell lengths and angles with 49.
  // "In size" means the amount without its sign, so -1500 is refused like 1500. Each spoiled value
  // lies outside one limit only, for example a = 0.05 below 0.1 or Gamma = 179 above 175.
  const TCase cases[] = {
      {"B in the file", [](TRietveld& m) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->B = 1e5f; }, start, 56,
       "Error: Value out of range in input file: B" + atom + " is 100000, more than 1000 in size."},
      {"B23 in the file", [](TRietveld& m) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->B23 = -1500; }, start, 56,
       "Error: Value out of range in input file: B23" + atom + " is -1500, more than 1000 in size."},
      {"z in the file", [](TRietveld& m) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Position[2] = -2500; }, start, 56,
       "Error: Value out of range in input file: z" + atom + " is -2500, more than 1000 in size."},
      {"the overall B in the file", [](TRietveld& m) { m.Phase(TPhaseNo(1))->IsoThermal = 2000; }, start, 56,
       "Error: Value out of range in input file: the overall B of phase 1 is 2000, more than 1000 in size."},
      {"the base width in the file", [](TRietveld& m) { m.Histogram(THistogramNo(1))->BaseWidth = 250; }, start, 56,
       "Error: Value out of range in input file: the peak base width of histogram 1 is 250, more than 100 FWHMs."},
      {"a cell length in the file", [](TRietveld& m) { m.Phase(TPhaseNo(1))->A = 0.05f; }, start, 49,
       "Error: Cell lengths or angles out of range in input file: a of phase 1 is 0.05, outside 0.1 .. 1000 "
       "Angstrom."},
      {"a cell angle in the file", [](TRietveld& m) { m.Phase(TPhaseNo(1))->Gamma = TDegreesF(179); }, start, 49,
       "Error: Cell lengths or angles out of range in input file: Gamma of phase 1 is 179, outside 5 .. 175 degrees."},
      {"set during the run", none,
       [](TRefine& r) {
         r.StartRefinement();
         // Setting the value succeeds although 1178.8 is above 1000; the refusal comes with the
         // next cycle. No cycle has been completed then, so the text says "before cycle 1" and
         // blames the setting, not the refinement.
         ASSERT_EQ(r.SetParameterValue(AtomParam(TPhaseNo(1), TAtomNo(1), apB), 1178.8f), 0);
         r.RunCycle();
       },
       56,
       "Error: Value out of range before cycle 1: B" + atom +
           " is 1178.8, more than 1000 in size; it was set during the run (the input file holds 0.6)."},
      {"driven by a cycle", none,
       [](TRefine& r) {
         TFakeEngine fake;
         r.LibraryName = fake.Name();
         r.StartRefinement();
         r.RunCycle();
         r.RunCycle();
         // Two cycles have gone well and the third fails, so the text says "after cycle 2". The
         // binding finds the culprit by asking for values: address 10104 is B of atom 1 in phase
         // 1, and the fake now answers 1178.8 for it. The 0.6 is the value still held by the
         // model.
         fake.Set("iterationError", 56);
         fake.Set("parValue10104", 1178.8);
         r.RunCycle();
         EXPECT_EQ(fake.Get("quickcloses"), 1) << "asked before the run was closed";
       },
       56,
       "Error: Value out of range after cycle 2: B" + atom +
           " is 1178.8, more than 1000 in size; the refinement drove it there (the input file holds 0.6)."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Every case reads the example again, since Spoil changes the model and one bad value must not
    // show up in the next case.
    TRietveld model;
    ASSERT_TRUE(model.ReadInputFile(Examples + "xray-cw.inp"));
    c.Spoil(model);
    TRefine refine;
    refine.Model = &model;
    refine.DataFileName = Examples + "xray-cw.dat";
    refine.BaseName = Dir.File("range");
    Dialogs.Clear();
    c.Run(refine);
    EXPECT_EQ(refine.LastError, c.Code);
    EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{c.Shown});
    EXPECT_EQ(refine.State(), rsIdle);
  }
}

TEST_F(RefineRealEngine, StartErrors) {
  struct TCase {
    const char* What;
    // A plain function pointer takes only lambdas without captures. That is why the model, the
    // binding and the folder are all passed in, while the expected texts can use the fixture's Dir
    // directly.
    void (*Spoil)(TRietveld& model, TRefine& refine, const TTempDir& dir);
    int Code;
    std::string Shown;
  };
  // A file that is missing gives 6, one whose beginning cannot be used gives 22, and one that
  // fails further down gives 21. The binding then opens the file itself to say why.
  const TCase cases[] = {
      {"missing data file", [](TRietveld&, TRefine& r, const TTempDir& d) { r.DataFileName = d.File("none.dat"); }, 6,
       "Error opening data file: " + Dir.File("none.dat") + " does not exist."},
      // A data file that cannot be read is named, with why.
      {"empty data file", [](TRietveld&, TRefine& r, const TTempDir& d) { r.DataFileName = d.Write("empty.dat", ""); },
       22, "Error reading data file: first line: " + Dir.File("empty.dat") + " is empty."},
      {"notes as data file",
       [](TRietveld&, TRefine& r, const TTempDir& d) {
         r.DataFileName = d.Write("notes.dat", "Sample notes\nmeasured on Monday\n");
       },
       22,
       "Error reading data file: first line: " + Dir.File("notes.dat") +
           " does not begin with the start, step and stop of a pattern."},
      {"a word among the counts",
       [](TRietveld&, TRefine& r, const TTempDir& d) {
         r.DataFileName = d.Write("word.dat", "10.0 0.5 11.0 three points\n     120     130    many\n");
       },
       21,
       "Error reading data file: data lines: " + Dir.File("word.dat") +
           " cannot be read: Error reading data file at line 2: \"many\" is not a number."},
      {"a GSAS file without its bank line",
       [](TRietveld&, TRefine& r, const TTempDir& d) {
         r.DataFileName = d.Write("nobank.gs", "A title\n 1   220 1   214\n");
       },
       22, "Error reading data file: first line: " + Dir.File("nobank.gs") + " has no BANK line as its second line."},
      {"unknown space group", [](TRietveld& m, TRefine&, const TTempDir&) { m.Phase(TPhaseNo(1))->SpaceGroup = "Q 9"; },
       51, "Error in space group: the space group \"Q 9\" of phase 1."},
      // What the engine cannot take as the histogram's kind is named.
      {"a time-of-flight histogram without Difc",
       [](TRietveld& m, TRefine&, const TTempDir&) {
         m.Histogram(THistogramNo(1))->Job = jobTOFData;
         m.Histogram(THistogramNo(1))->Profile = profJorgensenTOF;
         // For a time-of-flight histogram this field is reported as Difc, while for the X-ray
         // histogram of a later case the same 0 is reported as the wavelength.
         m.Histogram(THistogramNo(1))->Wavelength1 = 0;
       },
       45, "Error: Illegal jobtype. Histogram 1 (Neutron TOF) has Difc 0: it must be above 0."},
      {"a kind number no kind has",
       [](TRietveld& m, TRefine&, const TTempDir&) { m.Histogram(THistogramNo(1))->Job = JobFromNumber(9); }, 45,
       "Error: Illegal jobtype. Histogram 1 has the kind number 9, which no histogram kind has."},
      {"no wavelength", [](TRietveld& m, TRefine&, const TTempDir&) { m.Histogram(THistogramNo(1))->Wavelength1 = 0; },
       45, "Error: Illegal jobtype. Histogram 1 (X-ray CW) has the wavelength 0: it must be above 0."},
      {"unknown scattering type",
       [](TRietveld& m, TRefine&, const TTempDir&) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->AtomType = "QQ  "; }, 50,
       "Error: Scattering coeff. not found: the type of atom 1 (Sr1) of phase 1: \"QQ\" names no element, and "
       "histogram 1 (X-ray CW) has no scattering factor of that name: choose a type the list offers, or give "
       "histogram 1 a scattering factor named \"QQ\" (Histograms window, Form Factors)."},
      // The engine's limits, each with the text the user sees.
      {"a 380 Angstrom cell",
       [](TRietveld& m, TRefine&, const TTempDir&) {
         // 380 lies well inside the allowed cell lengths of 0.1 to 1000, so the range check lets
         // it pass. The cell is refused for the number of its reflections instead.
         m.Phase(TPhaseNo(1))->A = m.Phase(TPhaseNo(1))->B = m.Phase(TPhaseNo(1))->C = 380;
       },
       47,
       "Error: More reflections than allowed (200000 per phase): the reflections of phase 1 (P m -3 m, a 380, b 380, "
       "c 380), said by the refinement engine libzudezez.so at the start of the run."},
      {"a calculation of 9 million points",
       [](TRietveld& m, TRefine&, const TTempDir&) {
         // A calculated histogram takes its points from start, step and stop: 9000 / 0.001 is
         // about 9 million, far above the 1000000 allowed.
         m.Histogram(THistogramNo(1))->Job = jobXrayCalc;
         m.Histogram(THistogramNo(1))->Start = THistogramX(0);
         m.Histogram(THistogramNo(1))->Step = 0.001f;
         m.Histogram(THistogramNo(1))->Stop = THistogramX(9000);
       },
       48,
       "Error: More points than allowed (1000000 per histogram): histogram 1 (X-ray CW) (a calculated range 0 .. 9000 "
       "in steps of 0.001), said by the refinement engine libzudezez.so at the start of the run."},
      {"a nearly flat cell",
       [](TRietveld& m, TRefine&, const TTempDir&) {
         // Each angle is inside 5 to 175, but Gamma is almost Alpha + Beta = 120, so the three
         // axes nearly lie in one plane. The volume over a b c is the root of 1 - 0.25 - 0.25 -
         // cos²(Gamma) + 0.5 cos(Gamma), which comes to about 0.0048 and is below 0.01.
         m.Phase(TPhaseNo(1))->Alpha = m.Phase(TPhaseNo(1))->Beta = TDegreesF(60);
         m.Phase(TPhaseNo(1))->Gamma = TDegreesF(119.999f);
       },
       49,
       "Error: Cell lengths or angles out of range in input file: the cell of phase 1 (its volume over a b c) is "
       "0.0048, less than 0.01: its angles leave it almost no volume."},
      {"B of 1e5", [](TRietveld& m, TRefine&, const TTempDir&) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->B = 1e5f; },
       56, "Error: Value out of range in input file: B of atom 1 (Sr1) in phase 1 is 100000, more than 1000 in size."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRietveld model;
    ASSERT_TRUE(model.ReadInputFile(Examples + "xray-cw.inp"));
    TRefine refine;
    refine.Model = &model;
    refine.DataFileName = Examples + "xray-cw.dat";
    refine.BaseName = Dir.File("bad");
    // The case is applied after the usual names are set, so that it can replace the data file
    // name, and before the start, which is the call expected to fail.
    c.Spoil(model, refine, Dir);
    Dialogs.Clear();
    refine.StartRefinement();
    EXPECT_EQ(refine.LastError, c.Code);
    EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{c.Shown});
    EXPECT_EQ(refine.State(), rsIdle);
    EXPECT_FALSE(refine.IsLoaded());
  }
}

}  // namespace

namespace {

// The factors a cycle's check has read are handed out again until something
// may have changed them; GetRp and its kind always ask the engine.
TEST_F(RefineTest, AgreementOfTheLastCheckIsReadOnceACycle) {
  // Asks for the three factors of histogram 1 through GetAgreement, the call that may answer from
  // kept values. The fake's counter "infos" tells whether the engine was asked.
  auto agreement = [&] {
    float rp, rwp, chi2;
    Refine.GetAgreement(1, rp, rwp, chi2);
    return std::vector<float>{rp, rwp, chi2};
  };
  // Set before the start, because the start's own check already reads the factors and keeps them.
  // The 21 and 1.5 expected with it are the fake's usual answers.
  Fake.Set("rp", 5);
  Refine.StartRefinement();
  ASSERT_EQ(Refine.State(), rsStarted);
  double infos = Fake.Get("infos");
  EXPECT_EQ(agreement(), (std::vector<float>{5, 21, 1.5f}));
  EXPECT_EQ(Fake.Get("infos"), infos);

  Fake.Set("rp", 6);
  Refine.RunCycle();
  infos = Fake.Get("infos");
  Fake.Set("rp", 7);  // the engine would say otherwise now; the cycle's values stand
  EXPECT_EQ(agreement()[0], 6);
  EXPECT_EQ(Fake.Get("infos"), infos);
  // GetRp goes past the kept values: it gets the 7 set in the meantime and raises the counter by
  // one.
  EXPECT_EQ(Refine.GetRp(1), 7);
  EXPECT_EQ(Fake.Get("infos"), infos + 1);

  struct TCase {
    const char* What;
    std::function<void()> Change;
  };
  // After each of these calls the kept factors may no longer be true, so the next GetAgreement has
  // to ask the engine again.
  const TCase changes[] = {
      {"set a value", [&] { Refine.SetParameterValue(HistogramParam(THistogramNo(1), Offset(hpBackground0, 12)), 2); }},
      {"abandon", [&] { Refine.QuickClose(); }},
      {"finish", [&] { Refine.FinishRefinement(false); }},
  };
  float rp = 8;
  for (const TCase& c : changes) {
    SCOPED_TRACE(c.What);
    Refine.StartRefinement();
    Refine.RunCycle();
    ASSERT_EQ(Refine.State(), rsCycleDone);
    // Raised after the cycle has kept the older value, so the two differ: in the first pass the
    // cycle read 7 and the engine now says 9. Getting 7 back would mean the change did not drop
    // the kept values.
    Fake.Set("rp", ++rp);
    c.Change();
    EXPECT_EQ(agreement()[0], rp);
  }
  // Nothing kept of a histogram the check did not read.
  float r, w, x;
  infos = Fake.Get("infos");
  // The model has one histogram, so the check never read number 2. The question goes to the
  // engine, which the counter shows.
  Refine.GetAgreement(2, r, w, x);
  EXPECT_EQ(Fake.Get("infos"), infos + 1);
  Refine.UnloadEngine();
  // With the engine gone there is neither a kept value nor anyone to ask, and the result is 0, as
  // for a binding that was never loaded.
  Refine.GetAgreement(1, r, w, x);
  EXPECT_EQ(r, 0);
}

}  // namespace
