// The update window: the user picks an update mirror and presses Update; the
// window points its update component at the mirror and runs the update,
// showing the status texts and the download's progress. The button's caption
// is the window's state: "Update" runs, "OK" (after or during a run) closes.
// OK during a run asks the window to close: the update goes on to its end and
// the window closes once the run has returned. The window's close box and the
// program's end during a run stop its transfer instead.
// A run that failed or refused something ends with what and why in view.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/application/forms.h"
#include "platform/ui/controls/stdctrls.h"
#include "webupdate/net_update.h"

// The labels of the update mirrors by index, "Not Available" last; the
// preferences dialog lists the same.
const std::vector<std::string>& UpdateMirrorLabels();

// The update window described at the top of this file.
class TFormUpdate : public TForm {
  ZV_CLASS(TFormUpdate)
public:
  explicit TFormUpdate(TComponent* AOwner);

  TLabel* Label2;
  TComboBox* cbSites;
  TButton* btUpdate;
  TLabel* Label1;
  TLabel* lbUpdateStatus;
  TLabel* lbfiles;
  TNetUpdate* NetUpdate1;

  // The mirror table (host and folder of an index); the program's own by
  // default.
  std::function<std::string(int)> MirrorHost;
  std::function<std::string(int)> MirrorPath;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void cbSitesChange(TObject* Sender);
  void btUpdateClick(TObject* Sender);
  void NetUpdate1Status(TObject* Sender, const std::string& StatusStr, TUpdateStatus StatusCode, int ErrCode);
  void NetUpdate1FileProgress(TObject* Sender, const std::string& FileName, int Pos, int Size);
  // A click on lbfiles when it shows only the first of the run's errors:
  // every line of them, in a window that scrolls.
  void lbfilesClick(TObject* Sender);

protected:
  void WndProc(TMessage& Message) override;

private:
  // The window's close box was used (or the program asked to end) during a
  // run: the run's transfers stop.
  bool StopAsked() const;
  // A text in one of the two status labels, broken into lines that end
  // inside the window; the window grows to show them all.
  void ShowText(TLabel* Label, const std::string& Text);
  // The run's errors, each failure with the reasons reported before it:
  // the first lines, and how many more there are (all with whole).
  std::string ErrorText(bool whole = false) const;
  // There are more errors than lbfiles shows.
  bool ErrorsCut() const;
  // Shows a status, with the word that OK during the run was taken.
  void ShowStatus(const std::string& Text);
  bool FStopAsked = false;
  bool FCloseAfterRun = false;        // OK was pressed during the run
  std::string FStatus;                // the last status of the run
  std::vector<std::string> FErrors;   // failures (and their reasons) of the run
  std::vector<std::string> FReasons;  // reasons not yet followed by a failure
  bool FFilesCut = false;             // lbfiles shows the first lines of the errors only
  int FFilesTop = 0;
  int FBaseHeight = 0;
};
