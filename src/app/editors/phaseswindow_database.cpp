// The phases window's commands on the phase database: a phase picked in the
// database window is copied into the page, and the page is added to the
// database as a new phase with its atoms.
#include <array>
#include <cfloat>

#include "app/common/mainlink.h"
#include "app/editors/phasedatabase.h"
#include "app/editors/phaseswindow.h"
#include "app/state/programstate.h"
#include "platform/dialogs.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/format.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

void TPhaseForm::SelectfromDatabase1Click(TObject*) {
  if (!Model || !Model->Phase(TPhaseNo::Of(CurrentPhase())) || RefuseModelEditDuringRun()) return;
  // The phase of the tab the menu was opened on takes it.
  if (!ShowTab(MenuPhase())) return;
  const TModelWatch watch;
  TPhDataForm form(this);
  if (!form.OpenData() || form.ShowModal() != mrOk) return;
  if (!watch.Same() || !Model->Phase(TPhaseNo::Of(CurrentPhase()))) return SayModelWent("the phase was not copied");
  const TDbValue number = TDbValue(SelectedDatabasePhase);
  std::vector<std::string> columns, atomColumns;
  std::vector<std::vector<TDbValue>> rows, atoms;
  try {
    {
      TDatabase db(PhaseDatabase, false);
      db.Select("Select * from phases where phasenumber = :phasenumber", {{"PhaseNumber", number}}, columns, rows);
    }
    TDatabase db(AtomDatabase, false);
    db.Select("Select * from atoms where phasenumber = :phasenumber", {{"PhaseNumber", number}}, atomColumns, atoms);
  } catch (const EDatabaseError& e) {
    ShowMessage(e.Message());
    return;
  }
  // An empty table gives no phase: the page stays as it was.
  if (rows.empty()) return;
  auto field = [](const std::vector<std::string>& names, const std::vector<TDbValue>& row, const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (SameText(names[i], name)) return row[i];
    return TDbValue();
  };
  const std::vector<TDbValue>& phase = rows.front();
  const char* cellFields[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
  const char* values[apN - apX + 1] = {"x", "y", "z", "Biso", "Occupation"};
  // The tables keep doubles (typed in the database window or written by
  // another program): one the model's singles cannot hold copies nothing.
  std::string beyond;
  for (const char* name : cellFields)
    if (const TDbValue v = field(columns, phase, name); !v.IsNull() && !FitsSingle(v.AsFloat()) && beyond.empty())
      beyond = std::string(name) + " " + FloatToStrF(v.AsFloat(), ffGeneral, 7, 0);
  for (std::size_t a = 0; a < atoms.size() && beyond.empty(); ++a)
    for (const char* name : values)
      if (const TDbValue v = field(atomColumns, atoms[a], name); !v.IsNull() && !FitsSingle(v.AsFloat()))
        beyond =
            std::string(name) + " " + FloatToStrF(v.AsFloat(), ffGeneral, 7, 0) + " of atom " + std::to_string(a + 1);
  if (!beyond.empty()) {
    ShowMessage("The phase database holds " + beyond + " for " +
                MessageQuote(field(columns, phase, "PhaseName").AsString()) +
                ", beyond the numbers the model keeps: the phase was not copied.");
    return;
  }
  // The chosen phase goes into the model at once: cell, title, space group
  // and atoms. The old atoms' refinements and constraints go with them.
  const int p = CurrentPhase();
  const TModelEdit edit(*this);
  TPhase& target = *Model->Phase(TPhaseNo::Of(p));
  float cell[6];
  for (int i = 0; i < 6; ++i) cell[i] = static_cast<float>(field(columns, phase, cellFields[i]).AsFloat());
  target.A = cell[0], target.B = cell[1], target.C = cell[2];
  target.Alpha = TDegreesF::FromDegrees(cell[3]), target.Beta = TDegreesF::FromDegrees(cell[4]),
  target.Gamma = TDegreesF::FromDegrees(cell[5]);
  target.Title = field(columns, phase, "PhaseName").AsString();
  target.SpaceGroup = Utf8Left(field(columns, phase, "SpaceGroup").AsString(), 20);
  AtomsImported(0);
  target.ClearAtoms(TRemovalConsent::ReplacedByChoice());
  for (const std::vector<TDbValue>& record : atoms) {
    TAtom atom;
    // The label comes back as it was added (Ti1); only the type is a symbol (TI).
    atom.Label = ToLabel4(field(atomColumns, record, "AtomName").AsString());
    atom.AtomType = ToSymbol4(field(atomColumns, record, "AtomType").AsString());
    for (const auto t : ParamTypes(apX, apN))
      *atom.Value(t) = static_cast<float>(field(atomColumns, record, values[t - apX]).AsFloat());
    for (const auto t : ParamTypes(apB11, apB23)) *atom.Value(t) = 0;
    target.AddAtom(atom);
  }
  // The page shows it; what else was typed on the page stays there.
  FLoading = true;
  for (int i = 0; i < 6; ++i) CellEdit(i)->ShowNumber(cell[i], RealToStrFixed(cell[i], 8, 5));
  PhaseTitleEdit->SetText(target.Title);
  SpaceGroupEdit->SetText(target.SpaceGroup);
  SetGridRowCount(std::max(target.AtomCount(), 1) + 1);
  ClearGrid(1);
  SetRowOrigin(1, 0);
  for (const TAtomNo a : target.AtomNumbers()) {
    const TAtom& atom = *target.Atom(a);
    const int r = a.Value();  // the grid shows atom a in row a
    ClearGrid(r);
    SetRowOrigin(r, r);
    SetGridCell(TAtomColumn::Name, r, atom.Label);
    SetGridCell(TAtomColumn::Type, r, atom.AtomType);
    for (const auto t : ParamTypes(apX, apB23))
      ShowGridNumber(ValueColumn(t), r, *atom.Value(t), RealToStrFixed(*atom.Value(t), 7, 5));
  }
  FLoading = false;
  UpdateMult();
  UpdateSpaceGroup();
  DirtyPhase(this);
}

void TPhaseForm::AddtoDatabase1Click(TObject*) {
  // The page of the tab the menu was opened on is added.
  if (!ShowTab(MenuPhase())) return;
  // Every number of the page is read before the database is touched: a text
  // that is no number is said, and nothing is added.
  EndGridEdit();
  // The tables keep doubles, the text's own; within the range the model's singles take them back.
  const TNumberRule rule = TNumberRule::Double().Within(-FLT_MAX, FLT_MAX);
  TTypedNumbers read;
  const char* cellNames[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
  double cellValues[6] = {};
  for (int i = 0; i < 6; ++i) cellValues[i] = read.Double(CellEdit(i), cellNames[i], rule);
  struct TAtomRow {
    int Row;
    std::array<TDbValue, 5> Values;  // x, y, z, B, n: null where left empty
    bool Anisotropic = false;
  };
  std::vector<TAtomRow> atomRows;
  for (int row = 1; row < GridRowCount(); ++row) {
    bool empty = Trim(GridCell(TAtomColumn::Name, row)).empty() && Trim(GridCell(TAtomColumn::Type, row)).empty();
    for (const auto t : ParamTypes(apX, apN)) empty = empty && Trim(GridCell(ValueColumn(t), row)).empty();
    if (empty) continue;
    TAtomRow a{row, {}};
    for (const auto t : ParamTypes(apX, apB23)) {
      const std::string text = GridCell(ValueColumn(t), row);
      if (Trim(text).empty()) continue;
      const double v =
          read.Read(text, AtomField(ColumnInfo(ValueColumn(t)).Header, row), GridPlace(ValueColumn(t), row), rule);
      if (t <= apN) At(a.Values, t - apX) = TDbValue(v);
      else a.Anisotropic = a.Anisotropic || v != 0;
    }
    atomRows.push_back(a);
  }
  if (!read.Check()) return;
  try {
    TDatabase db(PhaseDatabase, true);
    EnsurePhaseTable(db, true);
    // Both files in one transaction, so a failure never leaves half a phase.
    const bool oneFile = PhaseDatabase == AtomDatabase;
    const std::string atoms = oneFile ? "main" : "atomsdb";
    if (!oneFile) db.Attach(AtomDatabase, atoms, true);
    EnsurePhaseTable(db, false, atoms);
    db.StartTransaction();
    int anisotropic = 0;  // atoms whose anisotropic values the tables cannot keep
    std::vector<std::string> c;
    std::vector<std::vector<TDbValue>> r;
    db.Select("select coalesce(max(PhaseNumber), 0) + 1 from phases", {}, c, r);
    const TDbValue number = r.front().front();
    std::map<std::string, TDbValue> p{{"n", number}, {"name", PhaseTitleEdit->Text()}, {"sg", SpaceGroupEdit->Text()}};
    const char* cell[6] = {"a", "b", "c", "al", "be", "ga"};
    for (int i = 0; i < 6; ++i) p[cell[i]] = cellValues[i];
    db.Execute(
        "insert into phases (PhaseNumber, PhaseName, SpaceGroup, A, B, C, Alpha, Beta, Gamma) "
        "values (:n, :name, :sg, :a, :b, :c, :al, :be, :ga)",
        p);
    for (const TAtomRow& row : atomRows) {
      std::map<std::string, TDbValue> a{{"n", number},
                                        {"name", GridCell(TAtomColumn::Name, row.Row)},
                                        {"type", GridCell(TAtomColumn::Type, row.Row)}};
      const char* names[5] = {"x", "y", "z", "b", "o"};
      for (std::size_t k = 0; k < 5; ++k) a[names[k]] = row.Values[k];
      anisotropic += row.Anisotropic;
      db.Execute("insert into " + atoms +
                     ".atoms (PhaseNumber, AtomName, AtomType, x, y, z, Biso, Occupation) "
                     "values (:n, :name, :type, :x, :y, :z, :b, :o)",
                 a);
    }
    db.Commit();
    if (anisotropic > 0)
      ShowMessage(
          "The database keeps no anisotropic displacements: " + std::string(ColumnInfo(ValueColumn(apB11)).Header) +
          " to " + ColumnInfo(ValueColumn(apB23)).Header + " of " + std::to_string(anisotropic) +
          (anisotropic == 1 ? " atom were" : " atoms were") + " not added with the phase.");
  } catch (const EDatabaseError& e) {
    ShowMessage(e.Message());
  }
}
