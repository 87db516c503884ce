// The about box: builds its labels, references and icon, and shows the memory load and the system on each show.
#include "app/main/aboutbox.h"

#include "app/common/formbuilders.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/sysinfo.h"

TStartUpWindow<TAboutBox> AboutBox;

ZV_CLASS_IMPL_NOPROPS(TAboutBox, TForm)

std::string SystemName(bool Answered, const TOSVersionInfo& Os) {
  // Nothing known is said as such: a failed query names no system.
  if (!Answered) return "Unknown system";
  switch (Os.PlatformId) {
    case VER_PLATFORM_WIN32s: return "Windows 3.1";
    case VER_PLATFORM_WIN32_WINDOWS: return "Windows 95/98";
    case VER_PLATFORM_WIN32_NT: return "Windows NT";
    // A family outside the three (this system answers VER_PLATFORM_POSIX).
    default: return "Unknown system";
  }
}

// Builds the about box: the program's icon, name and version, the memory
// and system lines, the website and contact links, the references and OK.
TAboutBox::TAboutBox(TComponent* AOwner) : TForm(AOwner) {
  SetName("AboutBox");
  SetText("About Zelvora");
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetClientWidth(475);
  SetClientHeight(271);
  SetPosition(poScreenCenter);
  SetFormStyle(fsStayOnTop);

  Panel1 = new TPanel(this);
  Panel1->SetParent(this);
  Panel1->SetAlign(alClient);
  Panel1->SetColor(clSilver);
  Panel1->SetText("");

  ProgramIcon = new TImage(this);
  ProgramIcon->SetParent(Panel1);
  ProgramIcon->SetBounds(12, 12, 48, 48);
  ProgramIcon->SetStretch(true);
  DrawIcon();

  ProductName = NewLabel(this, Panel1, "Zelvora for Linux", 76, 12);
  ProductName->Font()->SetStyle({fsBold});
  Version = NewLabel(this, Panel1, "Version 2.1", 76, 32);
  Comments = NewLabel(this, Panel1, "Rietveld refinement of powder-diffraction data", 76, 52);
  Label2 = NewLabel(this, Panel1, "Memory Load:", 12, 80);
  Label5 = NewLabel(this, Panel1, "", 110, 80);
  Label1 = NewLabel(this, Panel1, "System:", 12, 100);
  Label4 = NewLabel(this, Panel1, "", 110, 100);
  Label3 = NewLabel(this, Panel1, "Website:", 12, 120);
  Label7 = NewLabel(this, Panel1, "Contact:", 12, 140);

  LinkLabel1 = NewLinkLabel(this, Panel1, 110, 120, 200, 16);
  LinkLabel1->SetLinkType(lthttp);
  LinkLabel1->SetHyperLink("zelvora.example.org");
  LinkLabel2 = NewLinkLabel(this, Panel1, 110, 140, 200, 16);
  LinkLabel2->SetLinkType(ltmailto);
  LinkLabel2->SetHyperLink("zelvora@example.org");

  Label6 = NewLabel(this, Panel1, "References:", 12, 164);
  Memo1 = new TMemo(this);
  Memo1->SetParent(Panel1);
  Memo1->SetBounds(12, 182, 360, 76);
  Memo1->SetScrollBars(ssVertical);
  Memo1->SetReadOnly(true);
  Memo1->SetText(
      "H. M. Rietveld, J. Appl. Cryst. 2 (1969) 65-71.\n"
      "R. A. Young (ed.), The Rietveld Method, Oxford University Press (1993).\n"
      "P. Thompson, D. E. Cox, J. B. Hastings, J. Appl. Cryst. 20 (1987) 79-83.");

  OKButton = NewButton(this, Panel1, "OK", 388, 230);
  OKButton->SetDefault(true);
  OKButton->SetCancel(true);
  OKButton->SetModalResult(mrOk);
  OKButton->OnClick = [this](TObject*) { Close(); };

  OnShow = [this](TObject* s) { FormShow(s); };
}

TAboutBox::~TAboutBox() { AboutBox.Forget(this); }

void TAboutBox::DrawIcon() {
  // The program's mark: a diffraction pattern of three peaks.
  TBitmap* bitmap = ProgramIcon->Picture()->Bitmap();
  // Both sides at once: a width set while the height is still 0 is not kept.
  bitmap->SetSize(32, 32);
  TCanvas* c = bitmap->Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect(0, 0, 32, 32));
  c->Pen()->SetColor(clNavy);
  c->Pen()->SetWidth(2);
  const int ys[] = {28, 27, 26, 20, 6, 20, 26, 27, 25, 14, 25, 27, 27, 22, 11, 22, 27, 28};
  c->MoveTo(0, 28);
  for (int i = 0; i < 18; ++i) c->LineTo(2 + i * 30 / 17, ys[i]);
}

void TAboutBox::FormShow(TObject*) {
  Label5->SetText(std::to_string(GlobalMemoryStatus().MemoryLoad) + "%");
  TOSVersionInfo os;
  const bool answered = VersionQuery(os);
  Label4->SetText(SystemName(answered, os));
}
