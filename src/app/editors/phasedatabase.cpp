// The phase database window: opens or creates the phase and atom tables and lets the user pick a phase.
#include "app/editors/phasedatabase.h"

#include "app/common/deletecommands.h"
#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/components/helpnotice.h"
#include "app/state/programstate.h"
#include "platform/dialogs.h"
#include "platform/rtl/strutils.h"

// Browses phases in a master grid and the selected phase's atoms in a detail grid, and hands back
// the number of the phase chosen. The constructor only builds the controls; the grids stay without
// data until OpenData has opened both queries, Query2 following Query1's current record. Both ways
// to delete, from the upper grid and from the Delete button, end in DeletePhase, which writes
// through a connection of its own and then reopens the master. OK leaves its result in the shared
// SelectedDatabasePhase, while Cancel leaves that value as it was.
ZV_CLASS_IMPL_NOPROPS(TPhDataForm, TForm)

void EnsurePhaseTable(TDatabase& Db, bool Phases, const std::string& Schema) {
  const std::string table = Phases ? "phases" : "atoms";
  // An existing table is left as it is, whatever its columns, so repeated calls do no harm. Schema
  // goes into the SQL as plain text because a name cannot be a bound parameter: it must be a valid
  // identifier.
  if (Db.TableExists(table, Schema)) return;
  if (Phases)
    Db.Execute("create table " + Schema +
               ".phases (PhaseNumber integer primary key, PhaseName varchar(50), SpaceGroup varchar(20), "
               "A real, B real, C real, Alpha real, Beta real, Gamma real)");
  else
    Db.Execute("create table " + Schema +
               ".atoms (PhaseNumber integer, AtomName varchar(4), AtomType varchar(4), x real, y real, z real, "
               "Biso real, Occupation real)");
}

// Builds the phase database window: two grids one above the other, and the
// search button with its find dialog.
TPhDataForm::TPhDataForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("PhDataForm");
  SetCaption("Phase Database");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  SetBorderStyle(bsSingle);
  SetClientWidth(640);
  SetClientHeight(440);
  DBGrid1 = new TDBGrid(this);
  DBGrid1->SetName("DBGrid1");
  DBGrid1->SetParent(this);
  DBGrid1->SetBounds(8, 8, 624, 190);
  DBGrid1->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goDrawFocusSelected});
  DBGrid1->ConfirmDelete = true;
  // Routed here so that a record deleted in the grid takes its atoms along, as the button does.
  DBGrid1->OnDeleteRecord = [this](TQuery* q) { DeletePhase(q); };
  DBGrid1->Columns() = {{"PhaseName", "PhaseName", 100, "", false}, {"SpaceGroup", "SpaceGroup", 80, "", false},
                        {"A", "a", 64, "##0.#####", true},          {"B", "b", 64, "##0.#####", true},
                        {"C", "c", 64, "##0.#####", true},          {"Alpha", "\u03b1", 56, "###.####", true},
                        {"Beta", "\u03b2", 56, "###.####", true},   {"Gamma", "\u03b3", 56, "###.####", true}};
  DBGrid2 = new TDBGrid(this);
  DBGrid2->SetName("DBGrid2");
  DBGrid2->SetParent(this);
  // The upper grid ends at 8 + 190 = 198, so 206 leaves a gap of 8; this one ends at 396, above
  // the buttons at 406.
  DBGrid2->SetBounds(8, 206, 624, 190);
  DBGrid2->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goColSizing});
  // The atom query selects no PhaseNumber, so a row added here would not say which phase it
  // belongs to.
  DBGrid2->AllowAppend = false;
  DBGrid2->Columns() = {{"AtomName", "AtomName", 70, "", false},
                        {"AtomType", "AtomType", 70, "", false},
                        {"x", "x", 70, "0.#####", true},
                        {"y", "y", 70, "0.#####", true},
                        {"z", "z", 70, "0.#####", true},
                        {"Biso", "Biso", 70, "##0.####", true},
                        {"Occupation", "Occupation", 80, "#0.#####", true}};
  ButtonOK = NewButton(this, this, "OK", 8, 406);
  ButtonOK->SetDefault(true);
  // Unlike Cancel, OK gets no modal result here: the handler sets it once the edits are posted.
  ButtonOK->OnClick = [this](TObject* s) { ButtonOKClick(s); };
  ButtonSearch = NewButton(this, this, "Search", 92, 406);
  ButtonCancel = NewButton(this, this, "Cancel", 176, 406);
  ButtonCancel->SetModalResult(mrCancel);
  ButtonCancel->SetCancel(true);
  ButtonHelp = NewButton(this, this, "Help", 260, 406);
  ButtonHelp->OnClick = [this](TObject*) { ShowNoHelp(this); };
  ButtonDelete = NewButton(this, this, "Delete", 344, 406);
  // The phase selected above goes, with its atoms, once the user said Yes.
  (new TDeleteCommand(
       this,
       [this]() -> TDoomed {
         // An empty answer means there is nothing to delete: the queries were not opened or list
         // no phase.
         if (!Query1.Active() || Query1.RecordCount() == 0) return {};
         const std::string name = Trim(Query1.FieldByName("PhaseName").AsString());
         const int atoms = Query2.Active() ? Query2.RecordCount() : 0;
         return {"the phase " + MessageQuote(name) +
                 (atoms == 0   ? std::string(" of the database")
                  : atoms == 1 ? " and its atom"
                               : " and its " + std::to_string(atoms) + " atoms")};
       },
       [this](const TRemovalConsent&) { DeletePhase(&Query1); }))
      ->AddButton(ButtonDelete);
  FindDialog1 = new TFindDialog(this);
  ButtonSearch->OnClick = [this](TObject*) { FindDialog1->Execute(); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
  OnClose = [](TObject*, TCloseAction&) { SetLastActiveControl(nullptr); };
  // Laid out for 96 pixels per inch.
  ScaleToScreen();
}

TPhDataForm::~TPhDataForm() {
  // The queries are members and die before the base class frees the grids it owns, so the grids
  // must let go of them first.
  DBGrid1->SetDataSource(nullptr);
  DBGrid2->SetDataSource(nullptr);
  // Query2 is destroyed before Query1, so the link between them is cut while both still exist.
  Query2.SetMaster(nullptr);
  if (GetLastActiveControl() && GetLastActiveControl()->Owner() == this) SetLastActiveControl(nullptr);
}

bool TPhDataForm::OpenData() {
  try {
    Query1.SetDatabaseFile(PhaseDatabase);
    Query1.SetSQL("select * from phases order by PhaseName");
    Query2.SetDatabaseFile(AtomDatabase);
    Query2.SetSQL("select AtomName, AtomType,x,y,z,Biso,Occupation from atoms where phasenumber = :phasenumber");
    // The parameter starts as null, which matches no atom, until the master supplies a phase
    // number.
    Query2.ParamByName("PhaseNumber") = TDbValue();
    Query2.SetMaster(&Query1);
    Query1.Open();
    Query2.Open();
  } catch (const EDatabaseError& e) {
    ShowMessage(e.Message());
    return false;
  }
  // Attached only after both queries opened, so a failed first call leaves the grids without a
  // source.
  DBGrid1->SetDataSource(&Query1);
  DBGrid2->SetDataSource(&Query2);
  return true;
}

void TPhDataForm::DeletePhase(TQuery* Master) {
  const TDbValue number = Master->FieldByName("PhaseNumber");
  // A record without a number has no atoms to go with it.
  if (number.IsNull()) return Master->Delete();
  {
    TDatabase db(PhaseDatabase, false);
    // With one file both tables are in main; with two, the atom file is attached so that a single
    // transaction covers both deletes.
    const bool oneFile = PhaseDatabase == AtomDatabase;
    const std::string atoms = oneFile ? "main" : "atomsdb";
    if (!oneFile) db.Attach(AtomDatabase, atoms, false);
    db.StartTransaction();
    db.Execute("delete from phases where PhaseNumber = :n", {{"n", number}});
    // Left behind, the atoms would join the next phase given this number.
    if (db.TableExists("atoms", atoms))
      db.Execute("delete from " + atoms + ".atoms where PhaseNumber = :n", {{"n", number}});
    db.Commit();
  }
  // The own connection is out of scope before the master is read again. Deleting record 3 of 5
  // reopens at 3, the former fourth.
  const int keep = Master->RecNo();
  Master->Open();
  Master->SetRecNo(keep);
}

void TPhDataForm::ButtonOKClick(TObject*) {
  // A value refused (said) keeps the window open on it.
  if (!DBGrid1->PostEdits() || !DBGrid2->PostEdits()) return;
  // Read after the edits are posted and before the modal result is set, so the number is in place
  // when the dialog ends.
  SelectedDatabasePhase = static_cast<int>(Query1.FieldByName("PhaseNumber").AsInteger());
  SetModalResult(mrOk);
}

void TPhDataForm::FormDeactivate(TObject*) { SetLastActiveControl(ActiveControl()); }
