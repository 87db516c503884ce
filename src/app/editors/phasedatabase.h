// The phase database: two SQLite files (PhaseDatabase holding the table
// phases, AtomDatabase the table atoms), made with empty tables when a phase
// is first added. The window lists the phases by name with the atoms of the
// one selected, both editable, and gives the chosen phase's number; a file or
// table that is missing is reported, never made by browsing. A phase deleted
// in the window (Ctrl+Delete, confirmed) takes its atoms with it.
#pragma once

#include <memory>

#include "platform/db/dataset.h"
#include "platform/db/dbgrid.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/dialogs/commondialogs.h"

// Opens (making when missing) a database file and makes the table it holds
// when it has none: phases or atoms. Raises EDatabaseError.
void EnsurePhaseTable(TDatabase& Db, bool Phases, const std::string& Schema = "main");

// The phase database window described at the top of this file.
class TPhDataForm : public TForm {
  ZV_CLASS(TPhDataForm)
public:
  explicit TPhDataForm(TComponent* AOwner);
  ~TPhDataForm() override;

  TQuery Query1;
  TQuery Query2;
  TDBGrid* DBGrid1;
  TDBGrid* DBGrid2;
  TButton* ButtonOK;
  TButton* ButtonSearch;
  TButton* ButtonCancel;
  TButton* ButtonHelp;
  TButton* ButtonDelete;
  TFindDialog* FindDialog1;

  // Opens the two queries; false, after one message, when the files or
  // their tables cannot be read.
  bool OpenData();
  // Deletes the master's current phase and its atoms in one transaction.
  void DeletePhase(TQuery* Master);
  void ButtonOKClick(TObject* Sender);
  void FormDeactivate(TObject* Sender);

private:
};
