// The phases window's commands that bring phases and atoms in from files or
// take them out: another input file, CIF, atom text and EXPO xyz files,
// spreadsheets, and the XYZ transformation of the grid's coordinates.
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/mainlink.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/xyztransform.h"
#include "app/state/programstate.h"
#include "model/crystal.h"
#include "model/filekinds.h"
#include "model/structurefiles.h"
#include "platform/dialogs.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"

namespace {

std::string ImportTrimmed(const std::string& s) { return Trim(s); }

// "1st", "2nd", "3rd", "4th", ..., "11th", ...
std::string Ordinal(int n) {
  const int tens = n % 100, units = n % 10;
  const char* suffix = tens >= 11 && tens <= 13 ? "th"
                       : units == 1             ? "st"
                       : units == 2             ? "nd"
                       : units == 3             ? "rd"
                                                : "th";
  return std::to_string(n) + suffix;
}

// "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
  std::string s;
  for (std::size_t i = 0; i < items.size(); ++i) s += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return s;
}

// The layout a sheet is read in, from the grid's columns up to the last one read (n).
// The grid's columns a sheet's atoms are read from: label, type and each value.
std::vector<TAtomColumn> ReadColumns() {
  std::vector<TAtomColumn> read{TAtomColumn::Name, TAtomColumn::Type};
  for (const auto t : ParamTypes(apX, apB23)) read.push_back(ValueColumn(t));
  return read;
}

std::string SheetLayoutText() {
  const std::vector<TAtomColumn> read = ReadColumns();
  std::string layout;
  for (int c = 0; c <= ColumnIndex(read.back()); ++c) {
    const std::string header = AtomColumns[c].Header;
    layout += (c == 0 ? "" : ", ") + (header.empty() ? std::string("-") : header);
  }
  std::vector<std::string> names, places;
  for (const TAtomColumn c : read) {
    names.push_back(ColumnInfo(c).Header);
    places.push_back(Ordinal(ColumnIndex(c) + 1));
  }
  return "The sheet is read in the atom grid's layout: a header row, then one atom a row in the columns " + layout +
         " (" + Listed(names) + " are taken from the " + Listed(places) + " columns; " +
         ColumnInfo(ValueColumn(apB11)).Header + " to " + ColumnInfo(ValueColumn(apB23)).Header + " may be empty).";
}

// Where a sheet holds each of the atom grid's columns. A sheet whose header
// row names the label, the type and x, y, z, B and n, each once, is read by
// its headers (a vary box, which has none, beside its value), and so is each
// anisotropic value it names once; one it does not name is empty (-1) unless
// the named columns stand at the grid's own places: a column the grid gains
// or moves leaves the sheets saved before readable, those from before the
// anisotropic columns among them. Any other sheet is read at the grid's own
// places, as it always was.
std::array<int, AtomColumnCount> SheetColumns(int Cols, const TPhaseForm::TSheetCell& Cell) {
  std::array<int, AtomColumnCount> places{}, headed{};
  for (int c = 0; c < AtomColumnCount; ++c) At(places, c) = c;
  headed = places;
  bool ownPlaces = true;
  for (const TAtomColumn column : ReadColumns()) {
    int where = -1, seen = 0;
    for (int c = 0; c < Cols; ++c)
      if (ImportTrimmed(Cell(c, 0)) == ColumnInfo(column).Header) {
        where = c;
        ++seen;
      }
    const bool mayLack = ColumnIndex(column) >= ColumnIndex(ValueColumn(apB11));
    if (seen > 1 || (seen == 0 && !mayLack)) return places;
    At(headed, ColumnIndex(column)) = where;
    ownPlaces = ownPlaces && (where < 0 || where == ColumnIndex(column));
  }
  if (ownPlaces) return places;
  for (const auto t : ParamTypes(apX, apB23)) {
    const int value = At(headed, ColumnIndex(ValueColumn(t)));
    At(headed, ColumnIndex(VaryColumn(t))) = value < 0 ? -1 : value + 1;
  }
  return headed;
}

// Four columns, cut or blank-padded.
std::string Columns4(const std::string& s) {
  std::string t = Utf8Left(ImportTrimmed(s), 4);
  while (t.size() < 4) t += ' ';
  return t;
}

}  // namespace

void TPhaseForm::AtomsImported(int Kept) {
  std::vector<int> numbers(static_cast<std::size_t>(Kept));
  for (int a = 1; a <= Kept; ++a) At(numbers, a - 1) = a;
  if (const std::optional<TPhaseNo> p = TPhaseNo::Of(CurrentPhase()))
    Model->Parameters.RenumberAtoms(*p, numbers, TRemovalConsent::ReplacedByChoice());
}

void TPhaseForm::ReadAtomsOfFile(const TFileFilter& Filter, const TAtomsReader& Read) {
  TPhase* phase = Model ? Model->Phase(TPhaseNo::Of(CurrentPhase())) : nullptr;
  if (!phase || RefuseModelEditDuringRun()) return;
  const TModelWatch watch;
  OpenDialog1->Filter = Filter;
  OpenDialog1->FileName.clear();
  if (!OpenDialog1->Execute()) return;
  if (!watch.Same()) return SayModelWent(OpenDialog1->FileName + " was not read");
  const TModelEdit edit(*this);
  // The page's space group goes into the model first: the atoms read fully
  // occupy their sites in it.
  if (FDirty && !SaveChanges()) return;
  // Read into a phase of the reader's own: the atoms of the file the user
  // chose replace the phase's, and a file that cannot be read changes nothing.
  if (const std::optional<TPhase> read = Read(OpenDialog1->FileName, phase->SpaceGroup)) {
    phase->Atoms.Replace(read->Atoms, TRemovalConsent::ReplacedByChoice());
    AtomsImported(0);
  }
  UpdateForm();
}

void TPhaseForm::ReadfromFile1Click(TObject*) { ReadAtomsOfFile(DialogFilter(dfAnyFile, "Atom Files"), ReadAtomFile); }

void TPhaseForm::ReadEXPOxyzfile1Click(TObject*) { ReadAtomsOfFile(DialogFilter(dfExpoXyz), ReadExpoXyzFile); }

void TPhaseForm::SavetoExcelfile1Click(TObject*) {
  // The grid writes .xlsx workbooks, named as what they hold.
  SaveDialog1->Filter = DialogFilter(dfWorkbook) | DialogFilter(dfAnyFile, "All Files");
  SaveDialog1->FileName.clear();
  if (!SaveDialog1->Execute()) return;
  // A name the workbook cannot take, or a folder that cannot be written:
  // the message says why, and no file was changed.
  try {
    SaveGridSheet(SaveDialog1->FileName);
  } catch (const Exception& e) {
    ShowMessage(e.Message());
  }
}

void TPhaseForm::ReadExcelClick(TObject*) {
  TPhase* phase = Model ? Model->Phase(TPhaseNo::Of(CurrentPhase())) : nullptr;
  if (!phase || RefuseModelEditDuringRun()) return;
  const TModelWatch watch;
  // Both workbook formats are read (the one saved above among them).
  OpenDialog1->Filter = DialogFilter(dfWorkbooks) | DialogFilter(dfAnyFile, "All Files");
  OpenDialog1->FileName.clear();
  if (!OpenDialog1->Execute()) return;
  if (!watch.Same()) return SayModelWent(OpenDialog1->FileName + " was not read");
  // The whole sheet is read, aside, before anything is changed: a sheet with
  // a cell that is not a number adds nothing, and leaves the page as it was.
  // Every atom value the grid shows comes back, the anisotropic ones too
  // (left empty they are 0); the refine marks and columns past the grid's
  // are not taken, and a sheet holding any is told so.
  // The cells are found by the sheet's header row (SheetColumns).
  std::vector<TAtom> atoms;
  std::string refused;
  bool marked = false;
  int lastColumn = 0;   // the last column (1-based) of the sheet that holds anything
  int firstColumn = 0;  // the first past the last one the read takes (0-based)
  try {
    ReadGridSheet(OpenDialog1->FileName, [&](int Rows, int Cols, const TSheetCell& Cell) {
      const std::array<int, AtomColumnCount> at = SheetColumns(Cols, Cell);
      // A column the sheet lacks (-1) reads as empty cells.
      const auto cell = [&](TAtomColumn c, int r) {
        const int place = At(at, ColumnIndex(c));
        return place < 0 ? std::string() : Cell(place, r);
      };
      for (int r = 1; r < Rows && refused.empty(); ++r) {
        TAtom atom;
        atom.Label = Columns4(cell(TAtomColumn::Name, r));
        atom.AtomType = Columns4(cell(TAtomColumn::Type, r));
        for (const auto t : ParamTypes(apX, apB23)) {
          const std::string text = ImportTrimmed(cell(ValueColumn(t), r));
          marked = marked || SameText(ImportTrimmed(cell(VaryColumn(t), r)), "Y");
          if (t >= apB11 && text.empty()) continue;
          double v = 0;
          if (!TryTextToDouble(text, v, false) || !FitsSingle(v)) {
            refused = MessageQuote(text) + " is not a valid floating point value (" +
                      ColumnInfo(ValueColumn(t)).Header + " of row " + std::to_string(r) + "); no atoms were read.";
            break;
          }
          *atom.Value(t) = static_cast<float>(v);
        }
        if (refused.empty()) atoms.push_back(atom);
      }
      // Past the last column the read takes, those it did not take: also
      // the unnamed ones after a sheet's last named column.
      firstColumn = *std::max_element(at.begin(), at.end()) + 1;
      for (int r = 0; r < Rows; ++r)
        for (int c = firstColumn; c < Cols; ++c)
          if (!ImportTrimmed(Cell(c, r)).empty()) lastColumn = std::max(lastColumn, c + 1);
    });
  } catch (const Exception& e) {
    ShowMessage(e.Message());
    return;
  }
  if (!refused.empty()) {
    ShowMessage(refused + "\n" + SheetLayoutText());
    return;
  }
  if (atoms.empty()) return;
  const TModelEdit edit(*this);
  // The page's own edits go into the model before the atoms are added to it.
  if (FDirty && !SaveChanges()) return;
  const int kept = phase->AtomCount();
  for (const TAtom& a : atoms) phase->AddAtom(a);
  AtomsImported(kept);
  UpdateForm();
  std::vector<std::string> left;
  if (marked) left.push_back("its refine marks (the atoms were added unrefined)");
  if (lastColumn > firstColumn)
    left.push_back(lastColumn == firstColumn + 1
                       ? "column " + std::to_string(lastColumn)
                       : "columns " + std::to_string(firstColumn + 1) + " to " + std::to_string(lastColumn));
  if (!left.empty())
    ShowMessage(std::to_string(atoms.size()) + (atoms.size() == 1 ? " atom was" : " atoms were") + " read from " +
                ExtractFileName(OpenDialog1->FileName) + "; not read: " + Listed(left) + ".");
}

void TPhaseForm::XYZtransformation1Click(TObject*) {
  if (!FormTrans || !Transformation || FormTrans->ShowModal() != mrOk) return;
  // Every position is read before any is moved: one that is no number is
  // said, and no row changes.
  EndGridEdit();
  TTypedNumbers read;
  std::vector<std::array<float, 3>> positions;
  for (int r = 1; r < GridRowCount(); ++r) {
    std::array<float, 3> p{};
    for (const auto t : ParamTypes(apX, apZ))
      At(p, t - apX) = read.Real(GridCell(ValueColumn(t), r), AtomField(ColumnInfo(ValueColumn(t)).Header, r),
                                 GridPlace(ValueColumn(t), r));
    positions.push_back(p);
  }
  if (!read.Check()) return;
  for (int r = 1; r < GridRowCount(); ++r) {
    const auto [x, y, z] = At(positions, r - 1);
    for (int i = 1; i <= 3; ++i)
      ShowGridNumber(ValueColumn(Offset(apX, i - 1)), r, Transformation->TransformCoordinate(i, x, y, z),
                     RealToStrFixed(Transformation->TransformCoordinate(i, x, y, z), 7, 5));
  }
  UpdateMult();
  DirtyPhase(this);
}

void TPhaseForm::ReadfromInputfile1Click(TObject* Sender) {
  if (!Model || RefuseModelEditDuringRun()) return;
  const TModelWatch watch;
  PrepareImportDialog(KindFilter(fkInput, "KORV Input File"));
  if (!OpenDialog1->Execute()) return;
  if (!watch.Same()) return SayModelWent("no phase was read from " + OpenDialog1->FileName);
  auto other = std::make_unique<TRietveld>();
  try {
    other->ReadInputFile(OpenDialog1->FileName);
  } catch (const Exception& e) {
    ShowMessage(e.Message());
    return;
  }
  const int count = other->PhaseCount();
  if (count == 0) return;
  std::string prompt = "There are " + std::to_string(count) + " phases. ";
  for (const auto& ph : other->Phases) prompt += " " + ph->Title;
  prompt += " Enter number:";
  std::string answer = "1";
  if (!InputQuery("Phase Number", prompt, answer)) return;
  if (!watch.Same()) return SayModelWent("no phase was read from " + OpenDialog1->FileName);
  TTypedNumbers read;
  const int n = read.Int(answer, "the phase number", {}, TNumberRule::Integer(1, count));
  if (!read.Check()) return;
  const TModelEdit edit(*this);
  const int before = Model->PhaseCount();
  New1Click(Sender);
  if (Model->PhaseCount() == before) return;
  Model->Phase(Model->LastPhase())->Assign(*other->Phase(TPhaseNo::Of(n)), TRemovalConsent::ReplacedByChoice());
  UpdateForm();
}

void TPhaseForm::ReadPhasefromCIFFile1Click(TObject* Sender) {
  if (!Model || RefuseModelEditDuringRun()) return;
  const TModelWatch watch;
  PrepareImportDialog(DialogFilter(dfCif));
  if (!OpenDialog1->Execute()) return;
  if (!watch.Same()) return SayModelWent("no phase was read from " + OpenDialog1->FileName);
  // The reader makes the phase it reads: a file that cannot be read adds no phase.
  const std::optional<TPhase> read = ReadCifFile(OpenDialog1->FileName);
  if (!read) return;
  const TModelEdit edit(*this);
  const int before = Model->PhaseCount();
  New1Click(Sender);
  if (Model->PhaseCount() == before) return;
  Model->Phase(Model->LastPhase())->Assign(*read, TRemovalConsent::ReplacedByChoice());
  UpdateForm();
}
