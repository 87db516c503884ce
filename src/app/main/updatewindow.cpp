// The update window: picks a mirror, runs the update component and shows its status and download progress.
#include "app/main/updatewindow.h"

#include <algorithm>

#include "app/common/formbuilders.h"
#include "app/state/programstate.h"
#include "platform/gfx/bitmap.h"
#include "webupdate/dialogs.h"

ZV_CLASS_IMPL_NOPROPS(TFormUpdate, TForm)

const std::vector<std::string>& UpdateMirrorLabels() {
  static const std::vector<std::string> labels = {"Zelvora FTP site",
                                                  "Crystallography web site (UK)",
                                                  "Crystallography FTP site (UK)",
                                                  "Crystallography mirror (Australia)",
                                                  "Crystallography mirror (Canada)",
                                                  "Not Available"};
  return labels;
}

namespace {

// The text in lines no wider than width in font: broken at blanks, and a
// word wider than a line (a long address) between two characters.
std::string Wrapped(const std::string& text, int width, TFont* font) {
  static TBitmap* probe = new TBitmap(1, 1);
  TCanvas* c = probe->Canvas();
  c->SetFont(font);
  auto fits = [&](const std::string& s) { return c->TextWidth(s) <= width; };
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string paragraph = text.substr(start, end - start);
    std::string line;
    size_t i = 0;
    auto flush = [&] {
      out += line + "\n";
      line.clear();
    };
    while (i < paragraph.size()) {
      size_t wordEnd = paragraph.find(' ', i);
      if (wordEnd == std::string::npos) wordEnd = paragraph.size();
      const std::string word = paragraph.substr(i, wordEnd - i);
      const std::string joined = line.empty() ? word : line + " " + word;
      if (fits(joined)) {
        line = joined;
      } else if (!line.empty() && fits(word)) {
        flush();
        line = word;
      } else {
        if (!line.empty()) flush();
        // The word alone, a character (not a byte) at a time where it is too wide.
        for (size_t k = 0; k < word.size();) {
          size_t next = k + 1;
          while (next < word.size() && (static_cast<unsigned char>(word[next]) & 0xC0) == 0x80) ++next;
          const std::string longer = line + word.substr(k, next - k);
          if (!line.empty() && !fits(longer)) flush();
          line += word.substr(k, next - k);
          k = next;
        }
      }
      i = wordEnd + 1;
    }
    flush();
    start = end + 1;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

}  // namespace

// Builds the update window: the choice of site, the Update button, the
// status lines and the web update component that does the work.
TFormUpdate::TFormUpdate(TComponent* AOwner)
    : TForm(AOwner), MirrorHost(UpdateMirrorHost), MirrorPath(UpdateMirrorPath) {
  SetName("FormUpdate");
  SetCaption("Zelvora Update");
  SetBorderStyle(bsDialog);
  // Beside the main window, clear of the toolbars and windows the user has out.
  SetPosition(poDefaultPosOnly);
  SetClientWidth(414);
  SetClientHeight(88);
  Label2 = NewLabel(this, this, "Site:", 16, 12, "Label2");
  cbSites = NewList(this, this, "cbSites", 60, 8, 213, {});
  for (const std::string& label : UpdateMirrorLabels()) cbSites->Items()->Add(label);
  cbSites->OnChange = [this](TObject* s) { cbSitesChange(s); };
  btUpdate = NewButton(this, this, "Update", 292, 8);
  btUpdate->SetName("btUpdate");
  btUpdate->OnClick = [this](TObject* s) { btUpdateClick(s); };
  Label1 = NewLabel(this, this, "Status:", 16, 40, "Label1");
  lbUpdateStatus = NewLabel(this, this, "", 60, 40, "lbUpdateStatus");
  lbfiles = NewLabel(this, this, "", 59, 60, "lbfiles");
  // Status texts hold addresses, whose '&' is no accelerator.
  lbUpdateStatus->SetShowAccelChar(false);
  lbfiles->SetShowAccelChar(false);
  lbfiles->OnClick = [this](TObject* s) { lbfilesClick(s); };

  NetUpdate1 = new TNetUpdate(this);
  NetUpdate1->SetName("NetUpdate1");
  NetUpdate1->Agent = "TNetUpdate";
  NetUpdate1->FTPPassive = true;
  NetUpdate1->SetLogFileName("WUPDATE.LOG");
  NetUpdate1->LastURLEntry()->Save = true;
  NetUpdate1->LastURLEntry()->Key = "LastUpdateDate";
  NetUpdate1->LastURLEntry()->Section = "\\Software\\Zelvora\\Update";
  NetUpdate1->LastURLEntry()->RegRoot = lurLOCALUSER;
  NetUpdate1->Port = 0;
  NetUpdate1->Signature = "NetUpdate";
  // The control file goes to the program's private work folder, never to the
  // user's current folder.
  NetUpdate1->TempDirectory.clear();
  NetUpdate1->UpdateType = ftpUpdate;
  NetUpdate1->UpdateConnect = wucConnectPrompt;
  NetUpdate1->UpdateUpdate = wuuPromptOnce;
  NetUpdate1->VersionCheck = vcUpdateOnly;
  NetUpdate1->Authenticate = waNever;
  NetUpdate1->OnStatus = [this](TObject* s, const std::string& text, TUpdateStatus status, int error) {
    NetUpdate1Status(s, text, status, error);
  };
  NetUpdate1->OnFileProgress = [this](TObject* s, const std::string& name, int pos, int size) {
    NetUpdate1FileProgress(s, name, pos, size);
  };
  NetUpdate1->OnProgressCancel = [this](TObject*, bool& cancel) {
    if (StopAsked()) cancel = true;
  };
  OnShow = [this](TObject* s) { FormShow(s); };
  FormCreate(this);
}

void TFormUpdate::FormCreate(TObject*) {
  // Laid out for 96 pixels per inch.
  ScaleToScreen();
  cbSites->SetItemIndex(UpdateSite >= 0 && UpdateSite <= 4 ? UpdateSite : 2);
  FFilesTop = lbfiles->Top();
  FBaseHeight = ClientHeight();
}

void TFormUpdate::FormShow(TObject*) {
  btUpdate->SetCaption("Update");
  cbSites->SetItemIndex(UpdateSite);
}

void TFormUpdate::cbSitesChange(TObject*) {
  btUpdate->SetCaption("Update");
  UpdateSite = cbSites->ItemIndex();
}

void TFormUpdate::btUpdateClick(TObject*) {
  if (btUpdate->Caption() != "Update") {
    // During a run this only asks the window to close: the update goes on to
    // its end, and the window closes once the run has returned. The status
    // says so, or the click would seem lost.
    if (NetUpdate1->Running()) {
      FCloseAfterRun = true;
      ShowStatus(FStatus);
    }
    Screen->SetCursor(crDefault);
    Close();
    return;
  }
  FStopAsked = false;
  FCloseAfterRun = false;
  FStatus.clear();
  FErrors.clear();
  FReasons.clear();
  btUpdate->SetCaption("OK");
  UpdateSite = cbSites->ItemIndex();
  Screen->SetCursor(crHourGlass);
  ShowText(lbfiles, "");
  const std::string host = MirrorHost(UpdateSite);
  NetUpdate1->Host = host;
  if (host.compare(0, 3, "ftp") != 0) {
    NetUpdate1->UpdateType = httpUpdate;
    NetUpdate1->FTPPassive = false;
    NetUpdate1->URL = host + MirrorPath(UpdateSite) + "update.inf";
  } else {
    NetUpdate1->UpdateType = ftpUpdate;
    NetUpdate1->FTPPassive = true;
    NetUpdate1->Host = host;
    NetUpdate1->URL = "update.inf";
    NetUpdate1->FTPDirectory = MirrorPath(UpdateSite);
    NetUpdate1->Proxy.clear();
    NetUpdate1->Port = 0;
  }
  NetUpdate1->UserID.clear();
  NetUpdate1->Password.clear();
  NetUpdate1->RunUpdate();
  Screen->SetCursor(crDefault);
  btUpdate->SetCaption("OK");
  // The closing statuses and later downloads do not hide what failed.
  const std::string errors = ErrorText();
  if (!errors.empty()) ShowText(lbfiles, errors);
}

void TFormUpdate::WndProc(TMessage& Message) {
  // The close box during a run stops its transfers: a dead mirror would
  // otherwise hold the window until the transfer gives up by itself.
  if (Message.Msg == WM_CLOSE && NetUpdate1->Running()) FStopAsked = true;
  TForm::WndProc(Message);
}

bool TFormUpdate::StopAsked() const { return FStopAsked || Application->Terminated(); }

void TFormUpdate::ShowStatus(const std::string& Text) {
  FStatus = Text;
  if (FCloseAfterRun && NetUpdate1->Running())
    ShowText(lbUpdateStatus, Text + "\nThe window closes when the update run ends.");
  else ShowText(lbUpdateStatus, Text);
}

void TFormUpdate::NetUpdate1Status(TObject*, const std::string& StatusStr, TUpdateStatus StatusCode, int ErrCode) {
  ShowStatus(StatusStr);
  if (IsUpdateFailure(StatusCode)) {
    // A failure (not found, not downloaded, refused) gathers the reasons
    // reported before it.
    if (StatusCode == usNotFound && ErrCode == 0) {
      FErrors.push_back(StatusStr == "Update control file not found" ? "No update file available." : StatusStr);
      FErrors.insert(FErrors.end(), FReasons.begin(), FReasons.end());
      FReasons.clear();
    } else {
      FReasons.push_back(StatusStr);
    }
    ShowText(lbfiles, ErrorText());
  }
  if (StatusCode == usNoNewVersion) ShowText(lbfiles, "This is the current version of Zelvora.");
}

void TFormUpdate::NetUpdate1FileProgress(TObject*, const std::string& FileName, int Pos, int) {
  ShowText(lbfiles, "Downloading " + FileName + "  Size: " + std::to_string(Pos));
}

namespace {

// A list of many failures stays on the screen: the first ones and a count.
constexpr size_t ErrorLinesShown = 12;

}  // namespace

bool TFormUpdate::ErrorsCut() const { return FErrors.size() + FReasons.size() > ErrorLinesShown; }

std::string TFormUpdate::ErrorText(bool whole) const {
  const size_t total = FErrors.size() + FReasons.size();
  const size_t shown = whole ? total : std::min(total, ErrorLinesShown);
  std::string text;
  for (size_t i = 0; i < shown; ++i)
    text += (i ? "\n" : "") + (i < FErrors.size() ? FErrors[i] : FReasons[i - FErrors.size()]);
  if (shown < total) text += "\n(" + std::to_string(total - shown) + " more lines: click here to read them all)";
  return text;
}

void TFormUpdate::lbfilesClick(TObject*) {
  if (!FFilesCut) return;
  TStringList lines;
  lines.SetText(ErrorText(true));
  ShowLinesDialog(Caption(), lines);
}

void TFormUpdate::ShowText(TLabel* Label, const std::string& Text) {
  const int width = ClientWidth() - Label1->Left() - Label->Left();
  Label->SetCaption(Wrapped(Text, width, Label->Font()));
  if (Label == lbfiles) {
    FFilesCut = ErrorsCut() && Text == ErrorText();
    lbfiles->SetCursor(FFilesCut ? crHandPoint : crDefault);
  }
  if (FBaseHeight == 0) return;  // not laid out yet
  lbfiles->SetTop(std::max(FFilesTop, lbUpdateStatus->Top() + lbUpdateStatus->Height() + 4));
  const int needed = lbfiles->Top() + lbfiles->Height() + (FBaseHeight - FFilesTop - 16);
  if (needed > ClientHeight()) SetClientHeight(needed);
}
