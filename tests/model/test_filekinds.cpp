// The file kind table walked row by row: each kind's extensions are told
// apart, a small file of the kind reads through the row's reader, and a kind
// with a writer reads back what it wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/datafiles.h"
#include "model/filekinds.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "modeldump.h"
#include "platform/rtl/strutils.h"
#include "support/dialogresponder.h"
#include "support/tempdir.h"
#include "test_import_support.h"

namespace {

std::string SourceFile(const std::string& name) {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return TTempDir::Read(std::string(source ? source : ".") + "/" + name);
}

// A small file of each kind and what reading it must give: the model's
// title, or the pattern's point count and last x; the start of the note a
// reader shows about what it leaves out (none when it says nothing).
struct TKindSample {
  std::string Content;
  std::string Title;
  int Points = 0;
  float LastX = 0;
  std::string Note{};
};

std::map<TFileKind, TKindSample> Samples() {
  return {
      {fkInput, {SourceFile("examples/corundum.inp"), "Synthetic corundum-type X-ray model (R -3 c, Cu Ka)"}},
      {fkFullprof, {SourceFile("tests/model/import/free.pcr"), "COMM Free layout Fullprof test"}},
      {fkDWBS, {SourceFile("tests/model/import/quartz.dwb"), "Quartz and a Le Bail phase"}},
      {fkGSASExperiment,
       {SourceFile("tests/model/import/two.exp"), "Two histograms, two phases", 0, 0,
        "sample.exp was imported. Not carried over: "}},
      {fkShelx,
       {SourceFile("tests/model/import/cell.ins"), "Sodium chloride, written by hand", 0, 0,
        "Only the title and the cell of "}},
      {fkStandardData, {"1 1 3\n       1       2       3\n", "", 3, 3.0f}},
      {fkGSASRaw, {"t\nBANK 1 2 1 CONST 100.00 100.00 0 0 STD\n       1       2\n", "", 2, 2.0f}},
      {fkXYData, {"t\n1 1\n2 2\n3 3\n4 4\n", "", 4, 4.0f}},
      {fkCPIData,
       {"SIETRONICS XRD SCAN\n1\n5\n1\nCu\n1.5406\n01-Jan-2000\n300\nscan\nSCANDATA\n100\n200\n300\n400\n500\n", "", 5,
        5.0f}},
  };
}

std::vector<std::string> ExtensionsOf(const TFileKindInfo& row) {
  std::vector<std::string> extensions;
  for (const char* e : row.Extensions)
    if (e) extensions.push_back(e);
  return extensions;
}

TEST(FileKindTable, EveryRowReadsItsOwnFilesAndWritesWhatItReadsBack) {
  const std::map<TFileKind, TKindSample> samples = Samples();
  std::set<TFileKind> seen;
  std::set<std::string> extensions;
  for (const TFileKindInfo& row : FileKindRows()) {
    SCOPED_TRACE(static_cast<int>(row.Kind));
    EXPECT_TRUE(seen.insert(row.Kind).second) << "a kind has two rows";
    EXPECT_EQ(&FileKindRow(row.Kind), &row);
    if (row.Kind == fkUnknown) {
      EXPECT_TRUE(ExtensionsOf(row).empty());
      EXPECT_FALSE(row.ReadModel || row.ReadData || row.WriteModel);
      continue;
    }
    // Exactly one reader, and a writer only for a model kind.
    EXPECT_NE(row.ReadModel == nullptr, row.ReadData == nullptr);
    if (row.WriteModel) {
      EXPECT_TRUE(row.ReadModel);
    }
    ASSERT_FALSE(ExtensionsOf(row).empty());
    for (const std::string& ext : ExtensionsOf(row)) {
      EXPECT_TRUE(extensions.insert(ext).second) << ext << " names two kinds";
      for (const std::string& name : {"dir.v2/a" + ext, "a" + LowerCase(ext), "A" + ext + ".bak"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GetFileKind(name), name.ends_with(".bak") ? fkUnknown : row.Kind);
        EXPECT_EQ(IsDataFile(name), !name.ends_with(".bak") && row.ReadData != nullptr);
      }
    }

    const auto sample = samples.find(row.Kind);
    ASSERT_NE(sample, samples.end()) << "a kind without a sample file here";
    const TKindSample& s = sample->second;
    TTempDir dir;
    TDialogResponder dialogs;
    const std::string file = dir.Write("sample" + LowerCase(ExtensionsOf(row).front()), s.Content);
    if (row.ReadModel) {
      TRietveld model;
      ASSERT_TRUE(row.ReadModel(model, file));
      EXPECT_TRUE(model.Loaded);
      EXPECT_EQ(Trim(model.Title), s.Title);
      if (row.WriteModel) {
        const std::string written = dir.File("written" + LowerCase(ExtensionsOf(row).front()));
        ASSERT_TRUE(row.WriteModel(model, written));
        TRietveld back;
        ASSERT_TRUE(row.ReadModel(back, written));
        EXPECT_EQ(Trim(back.Title), s.Title);
        ASSERT_GE(back.PhaseCount(), 1);
        EXPECT_FLOAT_EQ(back.Phase(TPhaseNo(1))->A, model.Phase(TPhaseNo(1))->A);
        EXPECT_FLOAT_EQ(back.Phase(TPhaseNo(1))->C, model.Phase(TPhaseNo(1))->C);
        EXPECT_FLOAT_EQ(back.Phase(TPhaseNo(1))->Gamma.Degrees(), model.Phase(TPhaseNo(1))->Gamma.Degrees());
        // The engine's own file keeps the whole model.
        if (row.Kind == fkInput) {
          EXPECT_EQ(DumpModel(back), DumpModel(model));
        }
      }
    } else {
      // The row's reader, and the one that picks it by kind, read the same.
      for (const bool byKind : {false, true}) {
        TData data;
        if (byKind) data.ReadDataFile(file, 1, row.Kind);
        else (data.*row.ReadData)(file);
        ASSERT_EQ(data.Status(), psObserved) << byKind;
        ASSERT_EQ(data.PointCount(), s.Points) << byKind;
        EXPECT_FLOAT_EQ(data.X()[static_cast<std::size_t>(s.Points - 1)], s.LastX) << byKind;
      }
      // Each read format it serves looks for the data file by its extension.
      ASSERT_GE(row.Formats[0], 0);
      for (const int format : row.Formats) {
        if (format < 0) continue;
        EXPECT_EQ(&DataKindOfFormat(format), &row) << format;
        EXPECT_EQ(FormatForDataKind(row.Kind, format), format);
        EXPECT_EQ(DataFileForInput(dir.File("sample.inp"), format), file) << format;
      }
    }
    for (const std::string& said : dialogs.Texts()) EXPECT_TRUE(!s.Note.empty() && said.starts_with(s.Note)) << said;
  }
  EXPECT_EQ(seen.size(), samples.size() + 1) << "a sample file for a kind the table does not have";
}

// A file of every kind read as an input file (the refinement window's Open,
// a macro's OPENRIETVELD take any name): an input file reads; a file another
// reader of the program is named for is refused as what it is, before its
// lines are read (a data file's third line once read as "Invalid number of
// background terms", as if the model were at fault, and another program's
// model files read as models of nonsense); a name of no kind (a run's
// .upd) is read, and refused by its lines alone.
TEST(FileKindTable, AFileReadAsAnInputFileIsRefusedAsWhatItIs) {
  std::map<TFileKind, TKindSample> samples = Samples();
  samples[fkUnknown] = {"1 1 3\n       1       2       3\n", "", 0, 0};
  for (const TFileKindInfo& row : FileKindRows()) {
    SCOPED_TRACE(static_cast<int>(row.Kind));
    TTempDir dir;
    const std::string name = row.Kind == fkUnknown ? "sample.upd" : "sample" + LowerCase(ExtensionsOf(row).front());
    const std::string file = dir.Write(name, samples.at(row.Kind).Content);
    TDialogResponder dialogs;
    TRietveld model;
    importtest::FillSomething(model);
    const std::string before = DumpModel(model);
    const bool read = model.ReadInputFile(file);
    EXPECT_EQ(read, row.Kind == fkInput) << ::testing::PrintToString(dialogs.Texts());
    if (read) continue;
    ASSERT_EQ(dialogs.Count(), 1u);
    const std::string said = dialogs.Last().Text, extension = "." + KindExtension(row.Kind);
    if (row.Kind == fkUnknown) {
      EXPECT_EQ(said, "sample.upd: Error reading Inputfile at line 3: the file ends after line 2.");
    } else {
      EXPECT_EQ(said, name + " is not an input file: its extension (" + extension + ") is " +
                          (row.ReadData ? "a data file's (a data file is chosen beside Data in the refinement window)."
                                        : "another program's model file's (File > Import reads it)."));
      EXPECT_EQ(DumpModel(model), before) << "refused before it was read";
    }
  }
}

// A data file chosen in the refine window sets the read format its kind
// reads under, keeping one of the kind's own.
TEST(FileKindTable, ReadFormatFollowsTheDataKindChosen) {
  const struct {
    TFileKind Kind;
    int Format, Held;
  } cases[] = {
      {fkStandardData, 2, 2}, {fkStandardData, 4, 0}, {fkStandardData, -1, 0}, {fkGSASRaw, 0, 3}, {fkGSASRaw, 3, 3},
      {fkXYData, 5, 5},       {fkXYData, 6, 4},       {fkCPIData, 1, 6},       {fkInput, 5, 5},   {fkUnknown, 3, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatForDataKind(c.Kind, c.Format), c.Held) << static_cast<int>(c.Kind) << " " << c.Format;
  // A format no data kind lists looks for a standard data file.
  EXPECT_EQ(DataKindOfFormat(7).Kind, fkStandardData);
  EXPECT_EQ(DataKindOfFormat(-1).Kind, fkStandardData);
}

// The file dialogs' filters come from the table: every kind the program
// reads is offered by File > Open unless its row leaves it out, in the
// order of its places, and every data kind by the data file's dialog, each
// by its first extension under the names the dialogs have always shown.
TEST(FileKindTable, TheDialogsFiltersOfferTheKindsOfTheTable) {
  EXPECT_EQ(OpenFilter().Text(),
            "KORV Input File (*.inp)|*.inp|KORV Data File (*.dat)|*.dat|GSAS Data File (*.gs)|*.gs|GSAS Experiment "
            "File (*.exp)|*.exp|DWBS Input File (*.dwb)|*.dwb|Fullprof Input File (*.pcr)|*.pcr|XY Data files "
            "(*.xy)|*.xy|CPI Data files (*.cpi)|*.cpi");
  EXPECT_EQ(DataFilter().Text(),
            "All Data Files (*.dat,*.gs,*.xy,*.cpi)|*.dat;*.gs;*.xy;*.cpi|KORV Data files (*.dat)|*.dat|GSAS Data "
            "files (*.gs)|*.gs|XY Data files (*.xy)|*.xy|CPI Data files (*.cpi)|*.cpi");
  const struct {
    TFileKind Kind;
    const char* Name;
    const char* Filter;
  } cases[] = {
      {fkInput, "", "Input Files (*.inp)|*.inp"},
      {fkInput, "Input File", "Input File (*.inp)|*.inp"},
      {fkFullprof, "", "Fullprof Files (*.pcr)|*.pcr"},
      {fkDWBS, "", "DWBS Files (*.dwb)|*.dwb"},
      {fkGSASExperiment, "", "GSAS Experiment File (*.exp)|*.exp"},
      {fkShelx, "", "Shelxs Files (*.ins)|*.ins"},
  };
  for (const auto& c : cases) EXPECT_EQ(KindFilter(c.Kind, c.Name).Text(), c.Filter) << static_cast<int>(c.Kind);
  // The dialogs' default extension: the first, as the filter offers it.
  const std::pair<TFileKind, const char*> extensions[] = {
      {fkInput, "inp"}, {fkShelx, "ins"}, {fkGSASRaw, "gs"}, {fkUnknown, ""}};
  for (const auto& [kind, extension] : extensions) EXPECT_EQ(KindExtension(kind), extension) << static_cast<int>(kind);

  std::set<int> places;
  const std::string open = OpenFilter().Text(), data = DataFilter().Text();
  for (const TFileKindInfo& row : FileKindRows()) {
    if (row.Kind == fkUnknown) continue;
    SCOPED_TRACE(static_cast<int>(row.Kind));
    const std::string own = "(*" + LowerCase(row.Extensions[0]) + ")|*" + LowerCase(row.Extensions[0]);
    EXPECT_TRUE(row.Dialogs.FilterName);
    const std::string filter = KindFilter(row.Kind).Text();
    EXPECT_EQ(filter.substr(filter.rfind('|') + 1), "*." + KindExtension(row.Kind));
    EXPECT_EQ(open.find(own) != std::string::npos, row.Dialogs.OpenName != nullptr);
    if (row.Dialogs.OpenName) {
      EXPECT_TRUE(places.insert(row.Dialogs.OpenPlace).second) << "two kinds at one place";
    }
    EXPECT_EQ(data.find(own) != std::string::npos, row.ReadData != nullptr);
  }
  // The places run 1, 2, ... with none left out.
  EXPECT_EQ(*places.begin(), 1);
  EXPECT_EQ(*places.rbegin(), static_cast<int>(places.size()));
}

// A filter as the dialogs take it: "Name (shown)|patterns|..." in pairs,
// the name's parentheses showing the very patterns after the bar.
struct TFilterEntry {
  std::string Name;
  std::vector<std::string> Patterns;
};
std::vector<TFilterEntry> ParseFilter(const std::string& filter) {
  std::vector<std::string> parts;
  for (std::size_t from = 0;;) {
    const std::size_t bar = filter.find('|', from);
    parts.push_back(filter.substr(from, bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  EXPECT_EQ(parts.size() % 2, 0u) << filter;
  const auto split = [](const std::string& text, const std::string& separators) {
    std::vector<std::string> items;
    std::string item;
    for (char c : text + separators[0])
      if (separators.find(c) != std::string::npos) items.push_back(std::exchange(item, {}));
      else item += c;
    return items;
  };
  std::vector<TFilterEntry> entries;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    const std::string& name = parts[i];
    const std::size_t open = name.rfind(" (");
    EXPECT_TRUE(open != std::string::npos && name.back() == ')') << name;
    if (open == std::string::npos) continue;
    const std::vector<std::string> patterns = split(parts[i + 1], ";");
    EXPECT_EQ(split(name.substr(open + 2, name.size() - open - 3), ",;"), patterns) << name;
    entries.push_back({name.substr(0, open), patterns});
  }
  return entries;
}

// Every filter a row gives parses into pairs that name the row's
// extensions, and the dialogs' texts are the ones they have always shown.
TEST(FileKindTable, EveryRowsFilterNamesItsExtensions) {
  for (const TFileKindInfo& row : FileKindRows()) {
    if (!row.Dialogs.FilterName) continue;
    SCOPED_TRACE(static_cast<int>(row.Kind));
    const std::vector<TFilterEntry> entries = ParseFilter(KindFilter(row.Kind).Text());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Name, row.Dialogs.FilterName);
    EXPECT_EQ(entries[0].Patterns, std::vector<std::string>{"*" + LowerCase(row.Extensions[0])});
  }
  EXPECT_EQ(ParseFilter(OpenFilter().Text()).size(), 8u);
  EXPECT_EQ(ParseFilter(DataFilter().Text()).size(), 5u);

  const std::map<TDialogFile, std::string> texts = {
      {dfAnyFile, "All files (*.*)|*.*"},
      {dfRunFiles, "KORV Files (*.inp,*.out,*.dst)|*.inp;*.out;*.dst"},
      {dfMacro, "Macros (*.rib;*.mac)|*.rib;*.mac"},
      {dfExpoXyz, "Expo xyz Files (*.xyz)|*.xyz"},
      {dfCif, "CIF File (*.cif)|*.cif"},
      {dfWorkbook, "Excel Files (*.xlsx)|*.xlsx"},
      {dfWorkbooks, "Excel Files (*.xls;*.xlsx)|*.xls;*.xlsx"},
      {dfBitmap, "BitMap Files (*.bmp)|*.bmp"},
      {dfEnhancedMetafile, "Enhanced Metafiles (*.emf)|*.emf"},
      {dfWindowsMetafile, "Enhanced Metafiles (*.wmf)|*.wmf"},
      {dfPlotExport, "Export Plot Files (*.txt)|*.txt"},
      {dfSirpowJob, "SIRPOW97 Files (*.exp)|*.exp"},
      {dfDatabase, "Database Files (*.db)|*.db"},
      {dfMacroSaved, "Macros (*.mac)|*.mac"},
  };
  EXPECT_EQ(texts.size(), DialogFileRows().size()) << "a dialog file without its case here";
  for (std::size_t i = 0; i < DialogFileRows().size(); ++i) {
    const TDialogFileInfo& row = DialogFileRows()[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(static_cast<std::size_t>(row.File), i) << "rows out of the enum's order";
    const std::string filter = DialogFilter(row.File, row.FilterName ? "" : "Macros").Text();
    EXPECT_EQ(filter, texts.count(row.File) ? texts.at(row.File) : "?");
    const std::vector<TFilterEntry> entries = ParseFilter(filter);
    ASSERT_EQ(entries.size(), 1u);
    std::vector<std::string> want;
    if (row.Leading != fkUnknown) want.push_back("*." + KindExtension(row.Leading));
    for (const char* e : row.Extensions)
      if (e) want.push_back("*" + LowerCase(e));
    EXPECT_EQ(entries[0].Patterns, want);
    EXPECT_EQ(DialogPattern(row.File), want[row.Leading != fkUnknown ? 1 : 0]);
    // A name given replaces the row's.
    EXPECT_EQ(ParseFilter(DialogFilter(row.File, "Other").Text())[0].Name, "Other");
  }
  // A file's own extension, whatever its case, or none.
  EXPECT_EQ(ExtensionFilter("Current file type", ".Txt").Text(), "Current file type (*.Txt)|*.Txt");
  EXPECT_EQ(ExtensionFilter("Current file type", "").Text(), "Current file type (*)|*");
  // Any file, whose names typed without an extension a save completes with
  // the file's extension; joined after a kind, it keeps that.
  const TFileFilter any = AnyFileFilter("Any file", dfMacroSaved);
  EXPECT_EQ(any.Text(), "Any file (*.*)|*.*");
  EXPECT_EQ(any.AnyFileExtension(), "mac");
  EXPECT_EQ((DialogFilter(dfMacro, "Macros") | any).AnyFileExtension(), "mac");
  EXPECT_EQ(DialogFilter(dfAnyFile).AnyFileExtension(), "");
}

// The names the program derives for a kind: the file names it always wrote
// (a work file, the run's input, a data file looked for), each of which
// reads back as the kind it was made for.
TEST(FileKindTable, ANameDerivedForAKindIsOfThatKind) {
  const std::map<TFileKind, std::string> want = {
      {fkInput, "run.inp"},        {fkFullprof, "run.pcr"}, {fkDWBS, "run.dwb"},  {fkGSASExperiment, "run.exp"},
      {fkStandardData, "run.dat"}, {fkGSASRaw, "run.gs"},   {fkShelx, "run.ins"}, {fkXYData, "run.xy"},
      {fkCPIData, "run.cpi"},      {fkUnknown, "run"}};
  EXPECT_EQ(want.size(), FileKindRows().size()) << "a kind without its case here";
  for (const TFileKindInfo& row : FileKindRows()) {
    SCOPED_TRACE(static_cast<int>(row.Kind));
    const std::string name = KindFileName("run", row.Kind);
    EXPECT_EQ(name, want.count(row.Kind) ? want.at(row.Kind) : "?");
    EXPECT_EQ(GetFileKind(name), row.Kind);
    // A dot in a folder's name is no extension; one in the file's own name stays.
    EXPECT_EQ(GetFileKind(KindFileName("/a.dat/run.1", row.Kind)), row.Kind);
  }
  EXPECT_EQ(DataExtensionsText(), ".dat, .gs, .xy and .cpi");
}

}  // namespace
