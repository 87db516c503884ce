// The kinds of file the program opens, as one table: each kind's extensions,
// its reader and its writer. Every question about a kind asks its row. A
// second table holds the other files the file dialogs offer, so that every
// dialog's filter is made from rows.
#pragma once

#include <array>
#include <span>
#include <string>

#include "platform/rtl/filefilter.h"

class TData;
class TRietveld;

// A file's kind, told by its extension. The numbers are the program's
// long-standing ones (5 and 6 were never given out); nothing stores them, and
// no code compares a kind with a number: the type refuses it.
enum class TFileKind : int {
  fkInput = 0,           // .inp, the engine's input file: the model itself
  fkFullprof = 1,        // .pcr
  fkDWBS = 2,            // .dwb
  fkGSASExperiment = 3,  // .exp
  fkStandardData = 4,    // .dat
  fkGSASRaw = 7,         // .gs, .gsas
  fkShelx = 8,           // .ins
  fkXYData = 9,          // .xy
  fkCPIData = 10,        // .cpi
  fkUnknown = 11         // any other extension, or none
};
using enum TFileKind;

// A model file's reader or writer: false (after telling the user why) when
// the file could not be read or written.
using TModelFileFunction = bool (*)(TRietveld& model, const std::string& fileName);
// An observed-data reader (a TData member, see plotdata.h).
using TDataReader = void (TData::*)(const std::string& fileName);

// One kind of file the program reads or writes.
struct TFileKindInfo {
  // The kind this row is of.
  TFileKind Kind;
  // Upper case with the dot, compared without regard to case; the first is
  // the one a data file beside an input file is looked for with. Unused
  // places are null.
  std::array<const char*, 2> Extensions;
  // Exactly one of the two readers is set, except for fkUnknown: a model
  // file (the input file or another program's model) or observed data.
  TModelFileFunction ReadModel;
  TDataReader ReadData;
  // The writer of a file of this kind from a model; null where the program
  // writes none (a .exp the program exports is a direct-methods job, not
  // a GSAS experiment file).
  TModelFileFunction WriteModel;
  // Data kinds: the read formats (TRietveld::ReadFormat, the general
  // window's "Read data using format:" box) that read this kind, the first
  // standing in for any other; -1 marks unused places.
  std::array<int, 3> Formats;
  // How the file dialogs offer the kind.
  struct TDialogs {
    // Its name in a filter of its own ("Input Files (*.inp)|*.inp"); null
    // where no dialog offers it alone.
    const char* FilterName;
    // Its name in File > Open's list, at its place there (from 1); null and
    // 0 where that list leaves it out.
    const char* OpenName;
    int OpenPlace;
  } Dialogs;
};

// One row per kind, fkUnknown last.
std::span<const TFileKindInfo> FileKindRows();
const TFileKindInfo& FileKindRow(TFileKind kind);

// A file dialog's filter of one kind: "Name (*.ext)|*.ext" by its first
// extension, named by its row's FilterName unless a name is given.
TFileFilter KindFilter(TFileKind kind, const std::string& name = "");
// The kind's first extension as a file dialog's default takes it: lower
// case, without the dot ("inp"); empty for fkUnknown.
std::string KindExtension(TFileKind kind);
// The name with the kind's first extension added, as KindExtension gives it
// ("run" gives "run.inp"); the name alone for fkUnknown.
std::string KindFileName(const std::string& name, TFileKind kind);
// The data kinds' first extensions as a sentence names them: ".dat, .gs, .xy and .cpi".
std::string DataExtensionsText();
// File > Open's filter: every kind with an open name, at its place.
TFileFilter OpenFilter();
// The filter of the observed-data files: all of them at once, then each kind.
TFileFilter DataFilter();

// The kind of a file by its (last) extension; fkUnknown when unknown or missing.
TFileKind GetFileKind(const std::string& fileName);
// The file's kind reads observed data (.dat, .gs or .gsas, .xy, .cpi).
bool IsDataFile(const std::string& fileName);
// The data kind read under a read format; fkStandardData for a format no
// data kind lists.
const TFileKindInfo& DataKindOfFormat(int format);
// The read format to hold once a file of data kind `kind` is chosen: the
// current one when the kind reads under it, else the kind's first.
int FormatForDataKind(TFileKind kind, int format);

// The other files a file dialog offers, which the program does not read as
// a model or as data (a direct-methods job shares .exp with the GSAS
// experiment files).
enum class TDialogFile {
  dfAnyFile,           // *.*
  dfRunFiles,          // the input file, the listing and the bond file a run writes
  dfMacro,             // .rib, and .mac as the macro window saved them before
  dfExpoXyz,           // .xyz atoms
  dfCif,               // .cif
  dfWorkbook,          // .xlsx, the one the atom grid writes
  dfWorkbooks,         // .xls and .xlsx, the ones the atom grid reads
  dfBitmap,            // .bmp
  dfEnhancedMetafile,  // .emf
  dfWindowsMetafile,   // .wmf
  dfPlotExport,        // .txt columns of a plot
  dfSirpowJob,         // .exp, a direct-methods job (not a GSAS experiment file)
  dfDatabase,          // .db, the phase and atom databases
  dfMacroSaved,        // .mac, a macro the macro window saves under a name typed without extension
};
using enum TDialogFile;

// How one kind of file appears in the file dialogs.
struct TDialogFileInfo {
  // The dialog file this row is of.
  TDialogFile File;
  // Upper case with the dot, as the kinds' above (".*" for any file);
  // unused places are null.
  std::array<const char*, 3> Extensions;
  // A kind of the table above whose first extension the filter lists before
  // the row's own; fkUnknown for none.
  TFileKind Leading;
  // Its name in a filter; null where each dialog names it.
  const char* FilterName;
  // What parts the patterns in the name's parentheses; the patterns after
  // the bar are always parted by ";".
  const char* ShownSeparator;
};

// One row per dialog file, in the enum's order.
std::span<const TDialogFileInfo> DialogFileRows();
const TDialogFileInfo& DialogFileRow(TDialogFile file);
// The file's filter: "Name (*.a;*.b)|*.a;*.b", named by its row unless a
// name is given.
TFileFilter DialogFilter(TDialogFile file, const std::string& name = "");
// Any file ("Name (*.*)|*.*"), where a save completes a name typed without
// an extension with the file's first extension ("mac") rather than with the
// first kind of the filter the entry joins.
TFileFilter AnyFileFilter(const std::string& name, TDialogFile savedAs);
// The file's first extension as a file name pattern: "*.rib".
std::string DialogPattern(TDialogFile file);
// A filter of one extension as a file name has it (".txt" gives
// "Name (*.txt)|*.txt", "" gives "Name (*)|*").
TFileFilter ExtensionFilter(const std::string& name, const std::string& extension);
