// Files written by other programs (GSAS, FullProf, SHELXL, GSAS-II, a
// spreadsheet), read as those programs wrote them. They lie in the folder
// beside the project (../shared/real-files from its root; ZELVORA_REAL_FILES
// names another), whose EXPECTED.md says what each must read as; they are read
// where they lie, never copied into the project: only their copies with other
// line ends, and the copies a reader needs under another extension, are made,
// in the test's temporary folder. Every file of the folder has its row in one
// list (RealFileRows), which names the reader the program reads it with; the
// tests take their files from it. Without the folder every test is skipped and says so;
// with ZELVORA_REQUIRE_REAL_FILES set (as CI sets it where the folder is)
// a missing folder fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <locale>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/columndigits.h"
#include "model/datafiles.h"
#include "model/fullprofimport.h"
#include "model/gsasimport.h"
#include "model/modeldump.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "model/shelx.h"
#include "model/structurefiles.h"
#include "model/test_import_support.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/dynlib.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/sysinfo.h"
#include "refinement/refine.h"
#include "support/dialogresponder.h"
#include "support/tempdir.h"

namespace {

using importtest::FillSomething;
using importtest::WithCrLf;

// The file as a reader of the program reads it, as text: whether it was
// read, and what it gave (a model's every field, a pattern's every point);
// what the reader said is added by the caller.
using TReading = std::string (*)(const std::string& fileName);

std::string ModelReading(bool read, const TRietveld& model) {
  return std::string(read ? "read\n" : "refused\n") + DumpModel(model);
}

template <bool (*Import)(TRietveld&, const std::string&)>
std::string ImportReading(const std::string& fileName) {
  TRietveld model;
  const bool read = Import(model, fileName);
  return ModelReading(read, model);
}

std::string CifReading(const std::string& fileName) {
  const std::optional<TPhase> phase = ReadCifFile(fileName);
  TRietveld model;
  if (phase) model.AddPhase(std::make_unique<TPhase>(*phase));
  return ModelReading(phase.has_value(), model);
}

std::string DataReading(const std::string& fileName) {
  TData data;
  data.ReadDataFile(fileName, 1, GetFileKind(fileName));
  std::ostringstream o;
  o.imbue(std::locale::classic());
  o << std::setprecision(9) << "status " << static_cast<int>(data.Status()) << ", " << data.PointCount()
    << " points from " << data.Start() << " by " << data.Step() << ", title " << data.Title() << '\n';
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(0, data.PointCount())); ++i)
    o << data.X()[i] << ' ' << data.Y()[i] << ' ' << data.Third()[i] << '\n';
  return o.str();
}

// Each real file, the extension it is read under (its own when empty) and
// its reader.
struct TRealFileRow {
  const char* File;
  const char* Extension;
  TReading Read;
};

const TRealFileRow RealFileRows[] = {
    {"gsas-exp/PBSO4X.EXP", "", ImportReading<ImportGSAS>},
    {"gsas-exp/PBSO4N.EXP", "", ImportReading<ImportGSAS>},
    // GSAS raw data under the kind's own extension.
    {"gsas-raw/PBSO4.CWN", ".gs", DataReading},
    {"dat/pbsox.dat", "", DataReading},
    {"xy/with_commas.txt", ".xy", DataReading},
    {"pcr/pbso4_raw.pcr", "", ImportReading<ImportFullprof>},
    {"pcr/Y2O3_multipattern.pcr", "", ImportReading<ImportFullprof>},
    {"shelx/2b.ins", "", ImportReading<ImportShelx>},
    {"shelx/I-43d.res", "", ImportReading<ImportShelx>},
    {"shelx/water.res", "", ImportReading<ImportShelx>},
    {"cif/PbSO4-Wyckoff.cif", "", CifReading},
    {"cif/CaF2.cif", "", CifReading},
};

const TRealFileRow* RowOf(const std::string& relative) {
  for (const TRealFileRow& row : RealFileRows)
    if (relative == row.File) return &row;
  return nullptr;
}

// The name the reader takes the file under.
std::string ReadName(const TRealFileRow& row) {
  const std::string base = ExtractFileName(row.File);
  return *row.Extension ? base.substr(0, base.rfind('.')) + row.Extension : base;
}

// The text with its line ends written as another program may have: CR LF
// (files from Windows), the last line without its line end, or both.
struct TLineEnds {
  const char* Name;
  std::string (*Of)(const std::string& text);
};

std::string WithoutLastLineEnd(const std::string& text) {
  std::string s = text;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

const TLineEnds OtherLineEnds[] = {
    {"CR LF", [](const std::string& text) { return WithCrLf(text); }},
    {"no line end after the last line", WithoutLastLineEnd},
    {"CR LF, none after the last line", [](const std::string& text) { return WithoutLastLineEnd(WithCrLf(text)); }},
};

std::string RealFilesFolder() {
  if (const char* named = std::getenv("ZELVORA_REAL_FILES"); named && *named) return named;
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : ".") + "/../shared/real-files";
}

class RealFiles : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = RealFilesFolder();
    if (!DirectoryExists(Folder)) {
      if (std::getenv("ZELVORA_REQUIRE_REAL_FILES")) FAIL() << "The real-file folder " << Folder << " is missing.";
      GTEST_SKIP() << "The real files are not there (" << Folder << "): nothing was checked.";
    }
    Folder = std::filesystem::canonical(Folder).string() + "/";
  }

  // The file as it lies and its copy with CR LF line ends, each under the
  // extension of its row.
  struct TVariant {
    std::string Name;  // "LF" or "CR LF"
    std::string File;
  };
  std::vector<TVariant> Variants(const std::string& relative) {
    const TRealFileRow* row = RowOf(relative);
    if (!row) {
      ADD_FAILURE() << relative << " has no row in RealFileRows";
      return {};
    }
    const std::string file = Folder + relative;
    const std::string text = TTempDir::Read(file);
    EXPECT_FALSE(text.empty()) << file;
    std::vector<TVariant> variants;
    if (!*row->Extension) variants.push_back({"LF", file});
    else variants.push_back({"LF", Dir.Write("lf/" + ReadName(*row), text)});
    variants.push_back({"CR LF", Dir.Write("crlf/" + ReadName(*row), WithCrLf(text))});
    return variants;
  }

  // What the row's reader gives for the text, and what it said, read from a
  // folder of its own under the row's name (so that a message naming the
  // file names it alike).
  std::string Reading(const TRealFileRow& row, const std::string& folder, const std::string& text) {
    const std::string file = Dir.Write(folder + "/" + ReadName(row), text);
    Dialogs.Clear();
    std::string reading = row.Read(file);
    for (const std::string& said : Dialogs.Texts()) reading += "said: " + said + "\n";
    // The folder is the only difference a reading may show.
    const std::string path = Dir.File(folder + "/");
    for (std::size_t at; (at = reading.find(path)) != std::string::npos;) reading.replace(at, path.size(), "<folder>/");
    return reading;
  }

  std::string Folder;
  TTempDir Dir;
  TDialogResponder Dialogs;
};

struct TAtomExpected {
  const char* Label;
  const char* Type;
  float X, Y, Z;
};

void ExpectAtom(const TAtom& atom, const TAtomExpected& e, float tolerance = 1e-6f) {
  EXPECT_EQ(TrimText(atom.Label), e.Label);
  EXPECT_EQ(UpperCase(TrimText(atom.AtomType)), e.Type);
  EXPECT_NEAR(atom.Position[0], e.X, tolerance);
  EXPECT_NEAR(atom.Position[1], e.Y, tolerance);
  EXPECT_NEAR(atom.Position[2], e.Z, tolerance);
}

using TCell = std::array<float, 6>;

void ExpectCell(const TPhase& phase, const TCell& cell) {
  EXPECT_EQ((TCell{phase.A, phase.B, phase.C, phase.Alpha.Degrees(), phase.Beta.Degrees(), phase.Gamma.Degrees()}),
            cell);
}

// ---------------------------------------------------------------------------
// Every file, and its line ends

// Every file of the folder (its notes aside) has its row, with the reader
// the program reads it with.
TEST_F(RealFiles, EveryFileHasItsRow) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    ++files;
    const std::string relative = std::filesystem::relative(entry.path(), Folder).generic_string();
    EXPECT_NE(RowOf(relative), nullptr) << relative << " has no row in RealFileRows";
  }
  EXPECT_EQ(files, static_cast<int>(std::size(RealFileRows)));
}

// Each file read with the line ends of another platform, and without a line
// end after its last line, gives what it gives as it lies: the same numbers,
// atoms and messages, a refusal the same refusal.
TEST_F(RealFiles, OtherLineEndsReadAlike) {
  for (const TRealFileRow& row : RealFileRows) {
    const std::string text = TTempDir::Read(Folder + row.File);
    ASSERT_FALSE(text.empty()) << row.File;
    const std::string lf = Reading(row, "lf", text);
    int folder = 0;
    for (const TLineEnds& ends : OtherLineEnds) {
      SCOPED_TRACE(std::string(row.File) + ", " + ends.Name);
      EXPECT_EQ(Reading(row, "ends" + std::to_string(++folder), ends.Of(text)), lf);
    }
  }
}

// ---------------------------------------------------------------------------
// GSAS experiment files

TEST_F(RealFiles, GsasExperimentFilesImport) {
  const struct {
    const char* File;
    THistogramJob Job;
    float Wavelength1, Wavelength2, Ratio;
    TAtomExpected First, Last;
    TCell Cell;
    int BackgroundTerms, BackgroundFunction;
    const char* DataFile;
    float Polarisation;
  } cases[] = {
      {"gsas-exp/PBSO4X.EXP",
       jobXrayData,
       1.5405f,
       1.5443f,
       0.5f,
       {"PB1", "PB", 0.1882f, 0.25f, 0.167f},
       {"O5", "O", 0.085f, 0.026f, 0.806f},
       {8.482371f, 5.400051f, 6.961979f, 90, 90, 90},
       3,
       2,
       "PBSO4.XRA",
       1},
      {"gsas-exp/PBSO4N.EXP",
       jobNeutronData,
       1.909f,
       0.0f,
       0.0f,
       {"PB1", "PB", 0.187433f, 0.25f, 0.167074f},
       {"O5", "O", 0.081047f, 0.026986f, 0.808873f},
       {8.472792f, 5.393243f, 6.953462f, 90, 90, 90},
       6,
       6,
       "pbso4_n.raw",
       0},
  };
  for (const auto& c : cases) {
    for (const TVariant& v : Variants(c.File)) {
      SCOPED_TRACE(std::string(c.File) + ", " + v.Name);
      TRietveld model;
      Dialogs.Clear();
      ASSERT_TRUE(ImportGSAS(model, v.File)) << (Dialogs.Count() ? Dialogs.Last().Text : "");
      // One note: what the model does not take of the experiment (GSAS's
      // background function, the flags), and what a run needs.
      ASSERT_EQ(Dialogs.Count(), 1u);
      const std::string note = Dialogs.Last().Text;
      EXPECT_EQ(note.rfind(ExtractFileName(c.File) +
                               " was imported. Not carried over: the background terms of "
                               "histogram 1, GSAS's background function of type " +
                               std::to_string(c.BackgroundFunction) + " (" + std::to_string(c.BackgroundTerms) +
                               " terms), which the engine does not have: its terms start at 0; the refinement flags.",
                           0),
                0u)
          << note;
      EXPECT_NE(note.find("Before a run: choose the data file beside Data in the refinement window (the experiment "
                          "was fitted to \"" +
                          std::string(c.DataFile) + "\")"),
                std::string::npos)
          << note;
      ASSERT_EQ(model.HistogramCount(), 1);
      const THistogram& h = *model.Histogram(THistogramNo(1));
      EXPECT_EQ(h.Job, c.Job);
      EXPECT_FLOAT_EQ(h.Wavelength1, c.Wavelength1);
      EXPECT_FLOAT_EQ(h.Wavelength2, c.Wavelength2);
      EXPECT_FLOAT_EQ(h.Ratio, c.Ratio);
      // POLA 0.5 of form 0, (1 + cos^2 2theta) / 2: the engine's 1 + P
      // cos^2 2theta with P 1 (none for neutrons).
      EXPECT_FLOAT_EQ(h.Polarisation, c.Polarisation);
      ASSERT_EQ(model.PhaseCount(), 1);
      const TPhase& ph = *model.Phase(TPhaseNo(1));
      EXPECT_EQ(TrimText(ph.SpaceGroup), "P N M A");
      EXPECT_EQ(TrimText(ph.Title), "pbso4");
      ASSERT_EQ(ph.AtomCount(), 5);
      ExpectAtom(*ph.Atom(TAtomNo(1)), c.First);
      ExpectAtom(*ph.Atom(TAtomNo(5)), c.Last);
      ExpectCell(ph, c.Cell);
      // The model holds background terms in sixes: room for the file's, and
      // no six more.
      EXPECT_EQ(h.Background.Kind, bkPolynomial);
      EXPECT_GE(6 * (model.BackTerms + 1), c.BackgroundTerms);
      EXPECT_LT(6 * model.BackTerms, c.BackgroundTerms);
      // Full 4c and 8d sites of P n m a (M = 8), isotropic U 0.005 .. 0.029.
      EXPECT_FLOAT_EQ(ph.Atom(TAtomNo(1))->N, 0.5f);
      EXPECT_FLOAT_EQ(ph.Atom(TAtomNo(5))->N, 1.0f);
      for (const auto& atom : ph.Atoms) EXPECT_TRUE(atom->B > 0.3f && atom->B < 2.5f) << atom->B;
      // The preferred-orientation axis 0 0 1 with ratio 1 (none in effect).
      const TSample& s = *model.FindSample(THistogramNo(1), TPhaseNo(1));
      EXPECT_FLOAT_EQ(s.PO, 1.0f);
      EXPECT_EQ((std::vector<float>{s.POH, s.POK, s.POL}), (std::vector<float>{0, 0, 1}));
    }
  }
}

// A file cut anywhere is refused, naming what it lacks, and the open model
// stays as it was; a cut past the file's last record loses nothing.
TEST_F(RealFiles, GsasExperimentFilesCutAnywhereAreRefused) {
  for (const char* file : {"gsas-exp/PBSO4X.EXP", "gsas-exp/PBSO4N.EXP"}) {
    for (const TVariant& v : Variants(file)) {
      SCOPED_TRACE(std::string(file) + ", " + v.Name);
      const std::string whole = TTempDir::Read(v.File);
      TRietveld read;
      ASSERT_TRUE(ImportGSAS(read, v.File));
      const std::string wholeModel = DumpModel(read);
      // The last record, 80 columns like every other.
      const std::size_t last = whole.find("ZZZZZZZZZZZZ  Last EXP file record");
      ASSERT_NE(last, std::string::npos);
      const std::size_t lastRecordEnd = last + 80;
      for (std::size_t cut = 0; cut < whole.size(); cut += cut < 200 || cut + 300 > whole.size() ? 7 : 61) {
        TRietveld model;
        FillSomething(model);
        const std::string before = DumpModel(model);
        Dialogs.Clear();
        const bool loaded = ImportGSAS(model, Dir.Write("cut.exp", whole.substr(0, cut)));
        if (cut >= lastRecordEnd) {
          EXPECT_TRUE(loaded) << "cut at " << cut;
          EXPECT_EQ(DumpModel(model), wholeModel) << "cut at " << cut;
          continue;
        }
        EXPECT_FALSE(loaded) << "cut at " << cut;
        EXPECT_FALSE(model.Loaded);
        EXPECT_EQ(DumpModel(model), before) << "cut at " << cut;
        ASSERT_EQ(Dialogs.Count(), 1u) << "cut at " << cut;
        const std::string text = Dialogs.Last().Text;
        EXPECT_NE(text.find("The model is unchanged."), std::string::npos) << text;
        // What is missing is named: a record, or the place the file ends in.
        const bool names = text.find(" record") != std::string::npos || text.find("at line") != std::string::npos ||
                           text.find("is empty") != std::string::npos;
        EXPECT_TRUE(names) << "cut at " << cut << ": " << text;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Observed data files

TEST_F(RealFiles, DataFilesRead) {
  const struct {
    const char* File;
    TFileKind Kind;
    int Points;
    float Start, Step, Stop;
  } cases[] = {
      // BANK 1 2919 292 CONST 1000 5: centidegrees.
      {"gsas-raw/PBSO4.CWN", fkGSASRaw, 2919, 10.0f, 0.05f, 155.9f},
      {"dat/pbsox.dat", fkStandardData, 6001, 10.0f, 0.025f, 160.0f},
  };
  for (const auto& c : cases) {
    for (const TVariant& v : Variants(c.File)) {
      SCOPED_TRACE(std::string(c.File) + ", " + v.Name);
      ASSERT_EQ(GetFileKind(v.File), c.Kind);
      TData data;
      Dialogs.Clear();
      data.ReadDataFile(v.File, 1, GetFileKind(v.File));
      EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{});
      ASSERT_EQ(data.Status(), psObserved);
      ASSERT_EQ(data.PointCount(), c.Points);
      EXPECT_FLOAT_EQ(data.Start(), c.Start);
      EXPECT_FLOAT_EQ(data.Step(), c.Step);
      EXPECT_NEAR(data.Stop(), c.Stop, 1e-3);
      EXPECT_NEAR(data.X()[static_cast<std::size_t>(c.Points - 1)], c.Stop, 1e-3);
      for (float y : data.Y().first(static_cast<std::size_t>(c.Points))) ASSERT_GT(y, 0);
    }
  }
}

// A spreadsheet's decimal-comma export under the x y reader: its points as
// written, or a message and no points; never a pattern of wrong numbers.
TEST_F(RealFiles, CommaDecimalTextAsXyData) {
  for (const TVariant& v : Variants("xy/with_commas.txt")) {
    SCOPED_TRACE(v.Name);
    TData data;
    Dialogs.Clear();
    data.ReadDataFile(v.File, 1, GetFileKind(v.File));
    if (data.Status() != psObserved) {
      EXPECT_EQ(data.PointCount(), 0);
      EXPECT_EQ(Dialogs.Count(), 1u);
      continue;
    }
    ASSERT_GT(data.PointCount(), 1);
    EXPECT_NEAR(data.X()[0], 41110.0001736, 0.01);
    EXPECT_FLOAT_EQ(data.Y()[0], 0.29f);
    EXPECT_TRUE(std::isfinite(data.Step()));
  }
}

// ---------------------------------------------------------------------------
// FullProf input files

TEST_F(RealFiles, FullprofSinglePatternFileImports) {
  for (const TVariant& v : Variants("pcr/pbso4_raw.pcr")) {
    SCOPED_TRACE(v.Name);
    TRietveld model;
    Dialogs.Clear();
    ASSERT_TRUE(ImportFullprof(model, v.File)) << (Dialogs.Count() ? Dialogs.Last().Text : "");
    EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{});
    ASSERT_EQ(model.HistogramCount(), 1);
    const THistogram& h = *model.Histogram(THistogramNo(1));
    EXPECT_EQ(h.Job, jobNeutronData);
    EXPECT_FLOAT_EQ(h.Wavelength1, 1.912f);
    ASSERT_EQ(h.Excluded.Count(), 2);
    EXPECT_EQ((std::vector<float>{h.Excluded.Regions.GetX(0), h.Excluded.Regions.GetY(0), h.Excluded.Regions.GetX(1),
                                  h.Excluded.Regions.GetY(1)}),
              (std::vector<float>{0, 10, 154, 180}));
    ASSERT_EQ(model.PhaseCount(), 1);
    const TPhase& ph = *model.Phase(TPhaseNo(1));
    EXPECT_EQ(UpperCase(TrimText(ph.SpaceGroup)), "P N M A");
    ASSERT_EQ(ph.AtomCount(), 5);
    ExpectAtom(*ph.Atom(TAtomNo(1)), {"PB", "PB", 0.18749f, 0.25f, 0.16719f});
    EXPECT_FLOAT_EQ(ph.Atom(TAtomNo(1))->B, 1.41663f);
    ExpectAtom(*ph.Atom(TAtomNo(5)), {"O3", "O", 0.08103f, 0.02708f, 0.80905f});
    ExpectCell(ph, {8.478838f, 5.396723f, 6.958399f, 90, 90, 90});
  }
}

// A multi-pattern file is refused with a message, the open model unchanged.
TEST_F(RealFiles, FullprofMultiPatternFileIsRefused) {
  for (const TVariant& v : Variants("pcr/Y2O3_multipattern.pcr")) {
    SCOPED_TRACE(v.Name);
    TRietveld model;
    FillSomething(model);
    const std::string before = DumpModel(model);
    Dialogs.Clear();
    EXPECT_FALSE(ImportFullprof(model, v.File));
    ASSERT_EQ(Dialogs.Count(), 1u);
    EXPECT_NE(Dialogs.Last().Text.find("multi-pattern"), std::string::npos) << Dialogs.Last().Text;
    EXPECT_EQ(DumpModel(model), before);
  }
}

// ---------------------------------------------------------------------------
// SHELX instruction and result files

TEST_F(RealFiles, ShelxFilesGiveTitleAndCell) {
  const std::string twinTitle = "MEROHEDRAL TWIN EXAMPLE in P3(2) - Victor Young May 30, 2008";
  const struct {
    const char* File;
    TCell Cell;
    std::string Title;  // its start, at least 40 characters of it
  } cases[] = {
      {"shelx/2b.ins", {12.7506f, 12.7506f, 27.6245f, 90, 90, 120}, twinTitle},
      {"shelx/I-43d.res", {25.4805f, 25.4805f, 25.4805f, 90, 90, 90}, "I-43d in I-43d"},
      {"shelx/water.res", {16.193f, 16.193f, 11.2421f, 90, 90, 120}, ""},
  };
  for (const auto& c : cases) {
    for (const TVariant& v : Variants(c.File)) {
      SCOPED_TRACE(std::string(c.File) + ", " + v.Name);
      TRietveld model;
      Dialogs.Clear();
      ASSERT_TRUE(ImportShelx(model, v.File)) << (Dialogs.Count() ? Dialogs.Last().Text : "");
      // Nothing but the note of what the import leaves out (the atoms and the rest).
      ASSERT_EQ(Dialogs.Count(), 1u);
      EXPECT_EQ(Dialogs.Last().Text.rfind("Only the title and the cell of ", 0), 0u) << Dialogs.Last().Text;
      EXPECT_NE(Dialogs.Last().Text.find(" lines (lattice, symmetry, scattering types, atoms)"), std::string::npos);
      ASSERT_EQ(model.PhaseCount(), 1);
      ExpectCell(*model.Phase(TPhaseNo(1)), c.Cell);
      const std::string title = TrimText(model.Title);
      EXPECT_GE(title.size(), std::min<std::size_t>(40, c.Title.size())) << title;
      EXPECT_EQ(c.Title.substr(0, title.size()), title);
    }
  }
}

// ---------------------------------------------------------------------------
// CIF

TEST_F(RealFiles, CifFilesGiveAPhase) {
  constexpr float EightPiSquared = 78.956835f;
  const struct {
    const char* File;
    const char* SpaceGroup;
    const char* Name;
    TCell Cell;
    int Atoms;
    TAtomExpected First;
    float FirstUiso;
  } cases[] = {
      {"cif/PbSO4-Wyckoff.cif",
       "P n m a",
       "PbSO4",
       {8.48f, 5.398f, 6.958f, 90, 90, 90},
       5,
       {"PB", "PB", 0.1882f, 0.25f, 0.167f},
       0.010f},
      {"cif/CaF2.cif",
       "F m -3 m",
       "CaF2",
       {5.464617f, 5.464617f, 5.464617f, 90, 90, 90},
       2,
       {"CA1", "CA", 0, 0, 0},
       0.0036f},
  };
  for (const auto& c : cases) {
    for (const TVariant& v : Variants(c.File)) {
      SCOPED_TRACE(std::string(c.File) + ", " + v.Name);
      Dialogs.Clear();
      const std::optional<TPhase> read = ReadCifFile(v.File);
      ASSERT_TRUE(read) << (Dialogs.Count() ? Dialogs.Last().Text : "");
      const TPhase& phase = *read;
      EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{});
      EXPECT_EQ(phase.SpaceGroup, c.SpaceGroup);
      EXPECT_EQ(phase.Title, c.Name);
      ExpectCell(phase, c.Cell);
      ASSERT_EQ(phase.AtomCount(), c.Atoms);
      ExpectAtom(*phase.Atom(TAtomNo(1)), c.First);
      EXPECT_NEAR(phase.Atom(TAtomNo(1))->B, EightPiSquared * c.FirstUiso, 1e-5);
    }
  }
}

// ---------------------------------------------------------------------------
// End to end: the GSAS experiment of the X-ray round robin, imported, with
// its data (the same Cu K-alpha intensities in the engine's .dat layout),
// refined by the engine with what a user would set refining: the scale, the
// cell, the free coordinates, the B of every atom, the background, the zero
// and U, V, W.

void SetTheUsersFlags(TRietveld& model) {
  TParameterList& p = model.Parameters;
  p.SetRefined(PhaseParam(TPhaseNo(1), ppScale), true);
  for (const auto t : ParamTypes(ppA, ppC)) p.SetRefined(PhaseParam(TPhaseNo(1), t), true);
  const TPhase& phase = *model.Phase(TPhaseNo(1));
  for (const TAtomNo a : phase.AtomNumbers()) {
    // On the mirror of P n m a (y = 1/4) only x and z are free.
    const bool mirror = phase.Atom(a)->Position[1] == 0.25f;
    for (const auto t : {apX, apY, apZ})
      if (!(mirror && t == apY)) p.SetRefined(AtomParam(TPhaseNo(1), a, t), true);
    p.SetRefined(AtomParam(TPhaseNo(1), a, apB), true);
  }
  for (int k = 0; k < 6 * (model.BackTerms + 1); ++k)
    p.SetRefined(HistogramParam(THistogramNo(1), Offset(hpBackground0, k)), true);
  p.SetRefined(HistogramParam(THistogramNo(1), hpZero), true);
  for (const auto t : {spU, spV, spW}) p.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), t), true);
}

// Cycles until the run converges, 40 at most; false when a cycle ends the run.
bool RefineToTheEnd(TRefine& refine) {
  for (int cycle = 1; cycle <= 40 && refine.State() != rsConverged; ++cycle) {
    refine.RunCycle();
    if (refine.State() == rsIdle) {
      ADD_FAILURE() << "cycle " << cycle << ": " << EngineErrorText(refine.LastError);
      return false;
    }
  }
  return true;
}

// A peer's refined experiment, imported, starts where the peer's fit left
// it: the file's scales become the engine's, so that the calculated peaks
// stand on the observed ones' scale. With the background the import could
// not carry over refined alone, the scale kept as imported, the first
// cycle's fit comes near the file's own, and the run ends at it: GSAS's
// Rwp of the X-ray data, 12.43 %, is recorded in the file (RPOWD); the
// neutron file records none. With the scale refined as well, it ends within
// a few per cent of the imported one. The file's scale taken as the
// engine's once put the pattern 10^5 (X-ray) to 10^6 (neutron) times above
// the data.
TEST_F(RealFiles, ImportedExperimentsStartOnTheObservedScale) {
  if (!FileExists(zv_sysinfo::ProgramFolder() + LibraryFileName("zudezez.dll")))
    GTEST_SKIP() << "the engine library is not built";
  const std::string neutronData = Dir.Write("PBSO4.gs", TTempDir::Read(Folder + "gsas-raw/PBSO4.CWN"));
  const struct {
    const char* File;
    std::string Data;
    float FirstCycleRwp, FitRwp;  // at most
  } cases[] = {
      {"gsas-exp/PBSO4X.EXP", Folder + "dat/pbsox.dat", 1.5f * 12.43f, 1.05f * 12.43f},
      {"gsas-exp/PBSO4N.EXP", neutronData, 10, 5},
  };
  for (const auto& c : cases) {
    for (const bool scaleRefined : {false, true}) {
      SCOPED_TRACE(std::string(c.File) + (scaleRefined ? ", scale refined" : ", scale as imported"));
      TRietveld model;
      ASSERT_TRUE(ImportGSAS(model, Folder + c.File));
      ASSERT_EQ(model.RefinedCount(), 0);
      TParameterList& p = model.Parameters;
      if (scaleRefined) p.SetRefined(PhaseParam(TPhaseNo(1), ppScale), true);
      for (int k = 0; k < 6 * (model.BackTerms + 1); ++k)
        p.SetRefined(HistogramParam(THistogramNo(1), Offset(hpBackground0, k)), true);
      const float imported = model.Phase(TPhaseNo(1))->Scale;
      TRefine refine;
      refine.Model = &model;
      refine.DataFileName = c.Data;
      refine.BaseName = Dir.File("first");
      refine.StartRefinement();
      ASSERT_EQ(refine.State(), rsStarted) << EngineErrorText(refine.LastError);
      refine.RunCycle();
      ASSERT_NE(refine.State(), rsIdle) << EngineErrorText(refine.LastError);
      if (!scaleRefined) {
        EXPECT_LT(refine.GetRwp(1), c.FirstCycleRwp) << "the first cycle's fit";
      }
      ASSERT_TRUE(RefineToTheEnd(refine));
      EXPECT_EQ(refine.State(), rsConverged);
      if (scaleRefined) {
        const float scale = refine.GetParameterValue(PhaseParam(TPhaseNo(1), ppScale));
        EXPECT_NEAR(scale / imported, 1.0f, 0.03f) << "refined " << scale << ", imported " << imported;
      } else {
        EXPECT_LT(refine.GetRwp(1), c.FitRwp) << "the fit";
      }
      refine.FinishRefinement(false);
    }
  }
}

TEST_F(RealFiles, LeadSulphateRefinesToTheCellOfTheExperimentFile) {
  if (!FileExists(zv_sysinfo::ProgramFolder() + LibraryFileName("zudezez.dll")))
    GTEST_SKIP() << "the engine library is not built";
  TRietveld model;
  ASSERT_TRUE(ImportGSAS(model, Folder + "gsas-exp/PBSO4X.EXP")) << (Dialogs.Count() ? Dialogs.Last().Text : "");
  ASSERT_EQ(Dialogs.Count(), 1u);  // what the import leaves to the user
  Dialogs.Clear();
  const float gsas[3] = {8.482371f, 5.400051f, 6.961979f};
  SetTheUsersFlags(model);

  TRefine refine;
  refine.Model = &model;
  refine.DataFileName = Folder + "dat/pbsox.dat";
  refine.BaseName = Dir.File("pbso4");
  refine.StartRefinement();
  ASSERT_EQ(refine.State(), rsStarted) << EngineErrorText(refine.LastError);
  ASSERT_TRUE(RefineToTheEnd(refine));
  EXPECT_EQ(refine.State(), rsConverged);
  // GSAS's own fit of these data: Rwp 12.4 %.
  EXPECT_LT(refine.GetRwp(1), 15.0f);
  // The cell comes back to GSAS's. The engine's peaks are not GSAS's (its
  // Howard sub-peaks, its peak range): with the zero refined as well its
  // cell comes out up to 1e-4 larger, some 6 esd; a fault of the import (a
  // wavelength, zero or cell from the wrong columns) moves it by far more.
  for (const auto t : ParamTypes(ppA, ppC)) {
    const float value = refine.GetParameterValue(PhaseParam(TPhaseNo(1), t)),
                esd = refine.GetParameterError(PhaseParam(TPhaseNo(1), t));
    EXPECT_GT(esd, 0) << PhaseParameterName(t);
    EXPECT_NEAR(value, gsas[t - ppA], 3 * esd + 1e-4 * gsas[t - ppA]) << PhaseParameterName(t) << ", esd " << esd;
  }
  refine.FinishRefinement(false);
  EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{});
}

// Each route of the real files refined to its end as the refinement window
// does, Finish writing the input file from the engine's updated model, and
// the file opened again and refined by the program: every refined value
// comes back to the last digit its column can show, and the run on the
// file starts at the saved fit and stays there. The file's columns once cut
// U to "0.00010" (0.000104457, 4 % less), a coordinate to five decimals and
// W to three significant digits; the file of the X-ray experiment then
// started 0.014 points of Rwp above its fit.
TEST_F(RealFiles, ARefinedModelSavedAndReopenedGivesBackItsFit) {
  if (!FileExists(zv_sysinfo::ProgramFolder() + LibraryFileName("zudezez.dll")))
    GTEST_SKIP() << "the engine library is not built";
  const std::string neutronData = Dir.Write("PBSO4.gs", TTempDir::Read(Folder + "gsas-raw/PBSO4.CWN"));
  const auto xray = [&](TRietveld& m) { return ImportGSAS(m, Folder + "gsas-exp/PBSO4X.EXP"); };
  // The peak's asymmetry and the two terms of its mixing refined as well.
  const auto shape = [](TRietveld& m) {
    SetTheUsersFlags(m);
    for (const auto t : {spAsym1, spGam0, spGam1})
      m.Parameters.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), t), true);
  };
  const struct {
    const char* Name;
    std::function<bool(TRietveld&)> Import;
    std::function<void(TRietveld&)> Refine;
    std::string Data;
  } routes[] = {
      // The GSAS experiments with the flags a user sets; the FullProf file with its own codes.
      {"xray", xray, SetTheUsersFlags, Folder + "dat/pbsox.dat"},
      {"xray with its shape", xray, shape, Folder + "dat/pbsox.dat"},
      {"neutron", [&](TRietveld& m) { return ImportGSAS(m, Folder + "gsas-exp/PBSO4N.EXP"); }, SetTheUsersFlags,
       neutronData},
      {"fullprof", [&](TRietveld& m) { return ImportFullprof(m, Folder + "pcr/pbso4_raw.pcr"); }, nullptr, neutronData},
  };
  int route = 0;
  for (const auto& r : routes) {
    SCOPED_TRACE(r.Name);
    const std::string stem = Dir.File("route" + std::to_string(++route));
    TRietveld model;
    ASSERT_TRUE(r.Import(model)) << (Dialogs.Count() ? Dialogs.Last().Text : "");
    if (r.Refine) r.Refine(model);
    ASSERT_GT(model.RefinedCount(), 0);
    TRefine refine;
    refine.Model = &model;
    refine.DataFileName = r.Data;
    refine.BaseName = stem;
    refine.StartRefinement();
    ASSERT_EQ(refine.State(), rsStarted) << EngineErrorText(refine.LastError);
    ASSERT_TRUE(RefineToTheEnd(refine));
    ASSERT_EQ(refine.State(), rsConverged);
    const float fit = refine.GetRwp(1);
    std::vector<std::pair<TParameter, float>> refined;
    for (const auto& q : model.Parameters.Refined) refined.emplace_back(*q, refine.GetParameterValue(q->Address));
    refine.FinishRefinement(true);
    ASSERT_TRUE(model.ReadInputFile(refine.BaseName + ".upd"));
    const std::string saved = stem + ".inp";
    ASSERT_TRUE(model.WriteInputFile(saved));

    TRietveld reopened;
    ASSERT_TRUE(reopened.ReadInputFile(saved));
    for (const auto& [q, value] : refined) {
      const float back = *reopened.ValuePtr(q.Address, TValueAccess::Read);
      EXPECT_LE(std::fabs(back - value), ColumnHalfUnit(value, ColumnWidthOf(q.Address)) + std::fabs(value) * 1e-7)
          << ParameterDescription(q) << ": refined " << value << ", read back " << back;
    }
    TRefine again;
    again.Model = &reopened;
    again.DataFileName = r.Data;
    again.BaseName = stem + "-again";
    again.StartRefinement();
    ASSERT_EQ(again.State(), rsStarted) << EngineErrorText(again.LastError);
    EXPECT_NEAR(again.GetRwp(1), fit, 0.001) << "at the start";
    again.RunCycle();
    ASSERT_NE(again.State(), rsIdle) << EngineErrorText(again.LastError);
    // (It may go on lower: the run's last cycles had stopped falling by
    // more than its convergence test asks, not at the least sum.)
    EXPECT_LE(again.GetRwp(1), fit + 0.001) << "after a cycle";
    again.FinishRefinement(false);
  }
  // Nothing but what the GSAS imports leave to the user.
  std::vector<std::string> said;
  for (const std::string& text : Dialogs.Texts())
    if (text.find(" was imported. Not carried over: ") == std::string::npos) said.push_back(text);
  EXPECT_EQ(said, std::vector<std::string>{});
}

}  // namespace
