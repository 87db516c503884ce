// The preferences dialog: builds its pages and moves the program's options and instrument presets in and out.
#include "app/main/preferences.h"

#include <tuple>

#include "app/common/formbuilders.h"
#include "app/common/savequestion.h"
#include "app/components/helpnotice.h"
#include "app/main/mainwindow.h"
#include "app/main/updatewindow.h"
#include "app/state/programstate.h"
#include "app/text/macrowindow.h"
#include "basic/interpreter.h"
#include "model/filekinds.h"
#include "model/profiles.h"
#include "platform/dialogs.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"
#include "webupdate/program_settings.h"

// Fills the preferences pages from the program's options when the dialog shows, and on OK copies
// them back and writes them to the settings store. The instrument presets share one set of
// controls, and so do the two macros: FInstrument and FMacro say which preset or macro the
// controls stand for, and a switch must put the old one away before the next is loaded.
// FInstrumentBack and FSwitching silence the change handlers while code, not the user, moves a
// selector. OK runs the checks that can refuse before it assigns the options, because the store
// takes its values from them.
TStartUpWindow<TOptionsDlg> OptionsDlg;

ZV_CLASS_IMPL_NOPROPS(TOptionsDlg, TForm)

namespace {

// Indexed by macro entry, 0 for start-up and 1 for library, the same order as the rows of cbMacro
// and the names in FMacroNames. LoadMacro shows one of these when it has no file to show.
const char* const kPlaceholder[2] = {"// Enter any startup VoraZadar code here",
                                     "// Enter any library VoraZadar code here"};

// Presets are shown with a point whatever the desktop's locale.
std::string RealText(double v) {
  // Works on a copy, so the program's own format settings keep the desktop's separator. Seven
  // significant digits are shown: 1.54059812 reads 1.540598, and 0.5 stays 0.5.
  TFormatSettings s = FormatSettings;
  s.DecimalSeparator = '.';
  return FloatToStrF(v, ffGeneral, 7, 0, s);
}

}  // namespace

// Builds the preferences dialog: one page each for general settings, macros,
// databases, instruments, run options, internet and memory, above the
// buttons.
TOptionsDlg::TOptionsDlg(TComponent* AOwner) : TForm(AOwner) {
  SetName("OptionsDlg");
  SetText("Preferences");
  SetBorderStyle(bsDialog);
  SetClientWidth(425);
  SetClientHeight(334);
  SetPosition(poScreenCenter);

  Panel1 = new TPanel(this);
  Panel1->SetParent(this);
  Panel1->SetAlign(alBottom);
  Panel1->SetHeight(41);
  Panel1->SetText("");
  OKBtn = NewButton(this, Panel1, "OK", 180, 8);
  OKBtn->SetDefault(true);
  // The button puts mrOk into the form before OnClick runs, so a check in OKBtnClick that refuses
  // has to set the result back to mrNone, or a modal dialog would close anyway.
  OKBtn->SetModalResult(mrOk);
  OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
  CancelBtn = NewButton(this, Panel1, "Cancel", 260, 8);
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(mrCancel);
  CancelBtn->OnClick = [this](TObject*) {
    // A modal result closes only a form shown modally. Shown the other way, the dialog has to be
    // closed by hand; OKBtnClick ends with the same test.
    if (!FormState().Contains(fsModal)) Close();
  };
  HelpBtn = NewButton(this, Panel1, "&Help", 340, 8);
  HelpBtn->OnClick = [this](TObject*) { ShowNoHelp(this); };

  PageControl1 = new TPageControl(this);
  PageControl1->SetParent(this);
  PageControl1->SetAlign(alClient);
  PageControl1->SetMultiLine(true);

  // General.
  TabGeneral = NewTabSheet(this, PageControl1, "General");
  TempRefineCheckBox = NewCaptionedCheck(this, TabGeneral, "", "Use a temporary directory:", 8, 8, 250, "", 20);
  cbdatafileassign = NewCaptionedCheck(this, TabGeneral, "", "Automatically assign datafile name", 8, 32, 250, "", 20);
  NewSizedLabel(this, TabGeneral, "Number of recent files:", 8, 61, 270, 16);
  seRecent = NewSpinEdit(this, TabGeneral, "", 283, 58, 80, 22, 1, 10);
  seRecent->SetValue(4);
  NewSizedLabel(this, TabGeneral, "Startup directory:", 8, 91, 150, 16);
  edStartUpdir = NewEdit(this, TabGeneral, "", 8, 108, 300, 22);
  Button2 = NewButton(this, TabGeneral, "Browse", 316, 106);
  Button2->OnClick = [this](TObject* s) { Button2Click(s); };
  NewSizedLabel(this, TabGeneral, "Semi-Automatic Background Averaging:", 8, 143, 270, 16);
  // By the hint, a value n averages 2n+1 points: 0 leaves single points, 2 takes 5 and 3 takes 7.
  BackAveSE = NewSpinEdit(this, TabGeneral, "", 283, 140, 80, 22, 0, 10);
  BackAveSE->SetHint("Background averaging (0=1pt av, 1=3pt av, 2=5pt av...)");
  BackAveSE->SetShowHint(true);
  BackAveSE->OnChange = [this](TObject* s) { BackAveSEChange(s); };
  cbAccept = NewCaptionedCheck(this, TabGeneral, "", "Always accept changes:", 8, 170, 250, "", 20);

  // Macros.
  TabMacros = NewTabSheet(this, PageControl1, "VoraZadar Macros");
  // The row number is the macro's index in FMacro, FMacroNames and kPlaceholder, and OKBtnClick
  // takes row 0 for the start-up macro. A change of order here has to be made in those places too.
  cbMacro = NewList(this, TabMacros, "", 8, 8, 200, {"Startup VoraZadar Macro", "Library VoraZadar Macro"}, 22);
  cbMacro->SetItemIndex(0);
  cbMacro->OnChange = [this](TObject* s) { cbMacroChange(s); };
  NewSizedLabel(this, TabMacros, "Code File:", 8, 39, 80, 16);
  edMacroFile = NewEdit(this, TabMacros, "", 88, 36, 230, 22);
  btBrowse = NewButton(this, TabMacros, "Browse", 322, 34);
  btBrowse->OnClick = [this](TObject* s) { btBrowseClick(s); };
  NewSizedLabel(this, TabMacros, "VoraZadar Code:", 8, 65, 150, 16);
  MemoScript = new TMemo(this);
  MemoScript->SetParent(TabMacros);
  // The message panel goes below it, inside the page (247 high).
  MemoScript->SetBounds(8, 82, 310, 140);
  MemoScript->SetScrollBars(ssVertical);
  btSave = NewButton(this, TabMacros, "Save", 326, 82);
  btSave->OnClick = [this](TObject* s) { btSaveClick(s); };
  btTest = NewButton(this, TabMacros, "Test", 326, 112);
  btTest->OnClick = [this](TObject* s) { btTestClick(s); };
  Panel3 = new TPanel(this);
  Panel3->SetParent(TabMacros);
  // The memo ends at 82 + 140 = 222 and this panel at 226 + 20 = 246, which just fits the page
  // height of 247. Making either one taller pushes the messages off the page.
  Panel3->SetBounds(8, 226, 395, 20);
  Panel3->SetText("");
  Panel3->SetHint("Displays messages about you code");
  Panel3->SetShowHint(true);

  // Databases.
  TabDatabase = NewTabSheet(this, PageControl1, "Phase Database");
  NewSizedLabel(this, TabDatabase, "Atom Database:", 8, 11, 150, 16);
  Editatom = NewEdit(this, TabDatabase, "", 8, 28, 300, 22);
  Button1 = NewButton(this, TabDatabase, "Browse", 316, 26);
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  NewSizedLabel(this, TabDatabase, "Phase Database:", 8, 63, 150, 16);
  Editphase = NewEdit(this, TabDatabase, "", 8, 80, 300, 22);
  Button3 = NewButton(this, TabDatabase, "Browse", 316, 78);
  Button3->OnClick = [this](TObject* s) { Button3Click(s); };

  // Instruments.
  TabInstruments = NewTabSheet(this, PageControl1, "Instruments");
  NewSizedLabel(this, TabInstruments, "Instrument Number:", 8, 7, 270, 16);
  seInstrumentNumber = NewSpinEdit(this, TabInstruments, "", 283, 4, 80, 22, 1, 20);
  seInstrumentNumber->SetValue(1);
  seInstrumentNumber->OnChange = [this](TObject* s) { seInstrumentNumberChange(s); };
  NewSizedLabel(this, TabInstruments, "Title:", 8, 33, 80, 16);
  edTitle = NewEdit(this, TabInstruments, "", 88, 30, 310, 22);
  NewSizedLabel(this, TabInstruments, "Radiation Type:", 8, 59, 100, 16);
  // The row number itself is stored as the preset's Radiation (0 for X-ray, 2 for time of flight),
  // so moving or inserting a caption would change the meaning of presets already stored.
  cbRadiation = NewList(this, TabInstruments, "", 108, 56, 150,
                        {"X-ray (CW)", "Neutron (CW)", "Neutron (TOF)", "Energy Dispersive"}, 22);
  NewSizedLabel(this, TabInstruments, "Wavelength 1:", 8, 85, 80, 16);
  edWave1 = NewEdit(this, TabInstruments, "", 88, 82, 60, 22);
  NewSizedLabel(this, TabInstruments, "Wavelength 2:", 152, 85, 80, 16);
  edWave2 = NewEdit(this, TabInstruments, "", 232, 82, 60, 22);
  NewSizedLabel(this, TabInstruments, "Ratio:", 296, 85, 80, 16);
  edRatio = NewEdit(this, TabInstruments, "", 376, 82, 40, 22);
  NewSizedLabel(this, TabInstruments, "Polarization:", 8, 109, 80, 16);
  edPol = NewEdit(this, TabInstruments, "", 88, 106, 60, 22);
  NewSizedLabel(this, TabInstruments, "Zero:", 152, 109, 80, 16);
  edZero = NewEdit(this, TabInstruments, "", 232, 106, 60, 22);
  NewSizedLabel(this, TabInstruments, "Profile Type:", 8, 135, 100, 16);
  cbProfile = NewList(this, TabInstruments, "", 108, 132, 200, {}, 22);
  // Unlike the radiation list, a row here is not the stored value: ProfileRow and ProfileOfRow
  // translate between the two, and the rows have to follow the order of ProfileRows for that to
  // hold.
  for (const TProfileInfo& p : ProfileRows) cbProfile->Items()->Add(p.InstrumentCaption);
  cbProfile->OnChange = [this](TObject* s) { cbProfileChange(s); };
  NewSizedLabel(this, TabInstruments, "U:", 8, 161, 80, 16);
  edU = NewEdit(this, TabInstruments, "", 88, 158, 60, 22);
  NewSizedLabel(this, TabInstruments, "V:", 152, 161, 80, 16);
  edV = NewEdit(this, TabInstruments, "", 232, 158, 60, 22);
  NewSizedLabel(this, TabInstruments, "W:", 296, 161, 80, 16);
  edW = NewEdit(this, TabInstruments, "", 376, 158, 40, 22);
  NewSizedLabel(this, TabInstruments, "Gam0:", 8, 185, 80, 16);
  edGamma = NewEdit(this, TabInstruments, "", 88, 182, 60, 22);
  NewSizedLabel(this, TabInstruments, "Asym 1:", 152, 185, 80, 16);
  edASym1 = NewEdit(this, TabInstruments, "", 232, 182, 60, 22);
  NewSizedLabel(this, TabInstruments, "Asym 2:", 296, 185, 80, 16);
  edASym2 = NewEdit(this, TabInstruments, "", 376, 182, 40, 22);
  NewSizedLabel(this, TabInstruments, "Start:", 8, 209, 80, 16);
  edStart = NewEdit(this, TabInstruments, "", 88, 206, 60, 22);
  NewSizedLabel(this, TabInstruments, "Step:", 152, 209, 80, 16);
  edStep = NewEdit(this, TabInstruments, "", 232, 206, 60, 22);
  NewSizedLabel(this, TabInstruments, "Stop:", 296, 209, 80, 16);
  edStop = NewEdit(this, TabInstruments, "", 376, 206, 40, 22);

  // Run options.
  TabRunOptions = NewTabSheet(this, PageControl1, "Run Options");
  auto* refine = NewGroup(this, TabRunOptions, "Refine Dialog", 8, 8, 190, 150);
  StepStartCheckBox = NewCaptionedCheck(this, refine, "", "Refine on start", 10, 20, 170, "", 20);
  cbRDPlot = NewCaptionedCheck(this, refine, "", "Plot", 10, 44, 170, "", 20);
  cbRDWatch = NewCaptionedCheck(this, refine, "", "Watch", 10, 68, 170, "", 20);
  cbRDUpdate = NewCaptionedCheck(this, refine, "", "Update", 10, 92, 170, "", 20);
  cbRDOnTop = NewCaptionedCheck(this, refine, "", "Dialog Stay on top", 10, 116, 170, "", 20);
  auto* quick = NewGroup(this, TabRunOptions, "Quick Start", 210, 8, 190, 110);
  cbQSPlot = NewCaptionedCheck(this, quick, "", "Plot", 10, 20, 170, "", 20);
  cbQSWatch = NewCaptionedCheck(this, quick, "", "Watch", 10, 44, 170, "", 20);
  cbQSUpdate = NewCaptionedCheck(this, quick, "", "Auto update", 10, 68, 170, "", 20);

  // Internet.
  TabInternet = NewTabSheet(this, PageControl1, "Internet");
  NewSizedLabel(this, TabInternet, "Update Site:", 8, 11, 80, 16);
  cbUpdateSite = NewList(this, TabInternet, "", 88, 8, 200, {}, 22);
  // Rows keep the order of the mirror table, because the row number is what UpdateMirrorHost and
  // UpdateMirrorPath are asked with and what OK stores as UpdateSite.
  for (const std::string& label : UpdateMirrorLabels()) cbUpdateSite->Items()->Add(label);
  cbUpdateSite->OnChange = [this](TObject* s) { cbUpdateSiteChange(s); };
  NewSizedLabel(this, TabInternet, "Site:", 8, 43, 80, 16);
  edFTPSite = NewEdit(this, TabInternet, "", 88, 40, 300, 22);
  NewSizedLabel(this, TabInternet, "Directory:", 8, 71, 80, 16);
  edFTPDir = NewEdit(this, TabInternet, "", 88, 68, 300, 22);

  // Memory: only the arrows change the limits.
  TabMemory = NewTabSheet(this, PageControl1, "Memory");
  NewSizedLabel(this, TabMemory, "Number of Data Points per Histogram:", 8, 11, 270, 16);
  SpinEditIDSZ = NewSpinEdit(this, TabMemory, "", 283, 8, 80, 22, 500, 30000);
  SpinEditIDSZ->SetIncrement(100);
  NewSizedLabel(this, TabMemory, "Maximum number of reflections per pattern:", 8, 43, 270, 16);
  SpinEditIRS = NewSpinEdit(this, TabMemory, "", 283, 40, 80, 22, 500, 50000);
  SpinEditIRS->SetIncrement(100);
  NewSizedLabel(this, TabMemory, "Maximum number of reflections per point:", 8, 75, 270, 16);
  SpinEditNIPOI = NewSpinEdit(this, TabMemory, "", 283, 72, 80, 22, 50, 10000);
  SpinEditNIPOI->SetIncrement(50);
  // With typing switched off these boxes cannot hold text that is no number, so OKBtnClick takes
  // their Value() directly, while the boxes that can be typed into go through TTypedNumbers.
  for (TSpinEdit* s : {SpinEditIDSZ, SpinEditIRS, SpinEditNIPOI}) s->SetEditorEnabled(false);

  PageControl1->SetActivePage(TabGeneral);
  OpenDialog1 = new TOpenDialog(this);
  SaveDialog1 = new TSaveDialog(this);
  // Wraps Panel3 so that the interpreter can write its messages there. The dialog owns it, and
  // btTestClick lends it out for the length of one compile.
  FTestMessages = std::make_unique<TPanelMessages>(Panel3);

  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
  // Laid out for 96 pixels per inch.
  ScaleToScreen();
}

// Makes the global holder drop its pointer, so that OptionsDlg does not go on naming a form that
// is gone.
TOptionsDlg::~TOptionsDlg() { OptionsDlg.Forget(this); }

// Runs at each showing, not only the first, so texts and ticks left over from a showing that was
// cancelled are replaced by the options in force.
void TOptionsDlg::FormShow(TObject*) {
  BackAveSE->SetValue(BackgroundAveraging);
  Editatom->SetText(AtomDatabase);
  Editphase->SetText(PhaseDatabase);
  SpinEditIDSZ->SetValue(IDSZ);
  SpinEditIRS->SetValue(IRS);
  SpinEditNIPOI->SetValue(NIPOI);
  TempRefineCheckBox->SetChecked(TempRefine);
  cbdatafileassign->SetChecked(AssignDatafile);
  cbAccept->SetChecked(AcceptChanges);
  StepStartCheckBox->SetChecked(StepOnStart);
  cbRDPlot->SetChecked(RunOptions.RDPlot);
  cbRDWatch->SetChecked(RunOptions.RDWatch);
  cbRDUpdate->SetChecked(RunOptions.RDUpdate);
  cbRDOnTop->SetChecked(RunOptions.RDOnTop);
  cbQSPlot->SetChecked(RunOptions.QSPlot);
  cbQSWatch->SetChecked(RunOptions.QSWatch);
  cbQSUpdate->SetChecked(RunOptions.QSUpdate);
  edStartUpdir->SetText(StartUpDirectory);
  seRecent->SetValue(NumberRecent);

  // A working copy of the two file names. Switching macros changes only this copy; StartUpScript
  // and LibraryScript get their new names when OK goes through.
  FMacroNames = {StartUpScript, LibraryScript};
  // A fresh show starts at the start-up macro: no question about the edit of the last show's macro.
  FSwitching = true;
  // The flag makes cbMacroChange return at once if setting the row raises OnChange. The handler's
  // work is then done by hand: FMacro is set and the macro loaded, whichever entry was shown last.
  cbMacro->SetItemIndex(0);
  FSwitching = false;
  FMacro = 0;
  LoadMacro(0);

  // Empty until the first showing, which is how seInstrumentNumberChange knows that the page holds
  // no preset yet. Later showings keep the number and come back to the preset last shown.
  if (!FInstrument) FInstrument = TInstrumentNo(1);
  DisplayInstrument(*FInstrument);

  cbUpdateSite->SetItemIndex(0);
  // A stored number that names no row falls back to the first mirror: with three rows, 2 is kept
  // while 3 and -1 become 0. The direct call below fills the site and directory boxes without
  // relying on OnChange.
  cbUpdateSite->SetItemIndex(UpdateSite >= 0 && UpdateSite < cbUpdateSite->Items()->Count() ? UpdateSite : 0);
  cbUpdateSiteChange(this);
}

// Shows preset n without touching FInstrument; the callers set that themselves, and the two must
// agree, since the next store goes by FInstrument.
void TOptionsDlg::DisplayInstrument(TInstrumentNo n) {
  const TInstrument& in = Instruments[n];
  edTitle->SetText(InstrumentTitle(n));
  const std::pair<TEdit*, double> values[] = {
      {edWave1, in.Wave1}, {edWave2, in.Wave2}, {edRatio, in.Ratio}, {edPol, in.Pol},     {edZero, in.Zero},
      {edU, in.U},         {edV, in.V},         {edW, in.W},         {edGamma, in.gamma}, {edASym1, in.Asym1},
      {edASym2, in.Asym2}, {edStart, in.Start}, {edStep, in.Step},   {edStop, in.Stop}};
  // The edit is given the full value along with its text, because the text is cut to seven digits:
  // 0.123456789 shows as 0.1234568.
  for (const auto& [edit, value] : values) edit->ShowNumber(value, RealText(value));
  cbRadiation->SetItemIndex(in.Radiation);
  cbProfile->SetItemIndex(ProfileRow(in.Profile));
  // Called directly so that the Asym 2 box is enabled or greyed for the profile just shown, even
  // when the row did not change from the last preset.
  cbProfileChange(this);
}

// Copies the page into preset n and returns false if a number does not read. With no preset given
// there is nothing to store, which counts as success, so the caller goes on.
bool TOptionsDlg::StoreInstrument(std::optional<TInstrumentNo> n) {
  if (!n) return true;
  // Every text is read before the preset changes: one that is no number is
  // said, and the preset stays as it was. The presets fill singles.
  TInstrument in = Instruments[*n];
  in.Title = PresetTitleOf(*n, edTitle->Text());
  // The pointers lead into the local copy, not into Instruments. The names match the labels on the
  // page, so that a message can say which box is meant.
  const std::tuple<TEdit*, const char*, double*> values[] = {{edWave1, "Wavelength 1", &in.Wave1},
                                                             {edWave2, "Wavelength 2", &in.Wave2},
                                                             {edRatio, "Ratio", &in.Ratio},
                                                             {edPol, "Polarization", &in.Pol},
                                                             {edZero, "Zero", &in.Zero},
                                                             {edU, "U", &in.U},
                                                             {edV, "V", &in.V},
                                                             {edW, "W", &in.W},
                                                             {edGamma, "Gam0", &in.gamma},
                                                             {edASym1, "Asym 1", &in.Asym1},
                                                             {edASym2, "Asym 2", &in.Asym2},
                                                             {edStart, "Start", &in.Start},
                                                             {edStep, "Step", &in.Step},
                                                             {edStop, "Stop", &in.Stop}};
  // Asym 2 is kept as entered for every profile: the FCJ profile uses it.
  TTypedNumbers read;
  // Reading goes on past a text that is no number, and Check gives the verdict once, after the
  // loop. A message can then name the box as, for example, "Zero of instrument 3". On failure the
  // half-filled copy is simply dropped.
  for (const auto& [edit, name, value] : values)
    *value = read.Real(edit, std::string(name) + " of instrument " + std::to_string(n->Value()));
  if (!read.Check()) return false;
  in.Radiation = cbRadiation->ItemIndex();
  in.Profile = ProfileOfRow(cbProfile->ItemIndex());
  // The single place where the preset changes, reached only after the numbers have passed, so a
  // preset is replaced whole or not at all.
  Instruments[*n] = std::move(in);
  return true;
}

void TOptionsDlg::seInstrumentNumberChange(TObject*) {
  // Nothing is shown before the first showing.
  if (!FInstrument || FInstrumentBack) return;
  // The spin edit already shows the new number here, but the texts still belong to the old one, so
  // they are stored under FInstrument. Going from 2 to 3 writes the page into preset 2, and only
  // then is 3 shown.
  if (!StoreInstrument(FInstrument)) {
    // The preset stays shown with its own number, so that a later store
    // does not put its texts into another preset.
    FInstrumentBack = true;
    // Setting the number back can raise this handler again. Without the flag it would try to store
    // the same unreadable text and give the message a second time.
    seInstrumentNumber->SetValue(FInstrument->Value());
    FInstrumentBack = false;
    return;
  }
  FInstrument = Instruments.NumberOf(seInstrumentNumber->Value());
  if (FInstrument) DisplayInstrument(*FInstrument);
}

void TOptionsDlg::cbProfileChange(TObject*) {
  // Only greys the box: its text stays, and StoreInstrument still reads it for a profile without a
  // second asymmetry.
  edASym2->SetEnabled(HasSecondAsymmetry(ProfileOfRow(cbProfile->ItemIndex())));
}

void TOptionsDlg::BackAveSEChange(TObject*) { BackgroundAveraging = BackAveSE->Value(); }

void TOptionsDlg::cbUpdateSiteChange(TObject*) {
  const int i = cbUpdateSite->ItemIndex();
  edFTPSite->SetText(UpdateMirrorHost(i));
  edFTPDir->SetText(UpdateMirrorPath(i));
}

// Shows the macro of the given entry, or its placeholder when there is no name, no such file or a
// failed read. It does not look for unsaved text, so the caller must have dealt with that before.
void TOptionsDlg::LoadMacro(int entry) {
  edMacroFile->SetText(At(FMacroNames, entry));
  MemoScript->Clear();
  const std::string file = edMacroFile->Text();
  bool loaded = false;
  if (!file.empty() && FileExists(file)) {
    try {
      MemoScript->LoadFromFile(file);
      loaded = true;
    } catch (const Exception& e) {
      ShowMessage(e.Message());
    }
  }
  if (!loaded) MemoScript->SetText(kPlaceholder[entry]);
  // Cleared last, after the text is in place, so that Modified means typing by the user. Both
  // cbMacroChange and OKBtnClick ask about saving on the strength of this flag.
  MemoScript->SetModified(false);
}

void TOptionsDlg::cbMacroChange(TObject*) {
  if (FSwitching) return;
  const int next = cbMacro->ItemIndex();
  // Choosing the shown macro again must not reload it, which would drop unsaved text, and a list
  // with no row chosen gives -1, which is no index for the names.
  if (next == FMacro || next < 0) return;
  // An unsaved edit is offered for saving rather than lost.
  if (MemoScript->Modified()) {
    // The list has already moved to the new row, so staying means moving it back. Say start-up (0)
    // is edited and library (1) chosen: Yes with a save that fails falls into the cancel branch,
    // the list returns to 0 and the text stays. Yes with a good save, or No, goes on to the
    // switch.
    switch (AskSaveMacro()) {
      case mrYes:
        if (SaveMacro()) break;
        [[fallthrough]];
      case mrCancel:
      default:
        FSwitching = true;
        cbMacro->SetItemIndex(FMacro);
        FSwitching = false;
        return;
      case mrNo: break;
    }
  }
  // The name may have been typed or browsed since the macro was loaded. It is put under the old
  // index, so this has to come before FMacro changes.
  At(FMacroNames, FMacro) = edMacroFile->Text();
  FMacro = next;
  LoadMacro(next);
}

int TOptionsDlg::AskSaveMacro() { return AskBeforeLoss("You should save your work. Save the changes to the macro?"); }

// Returns true only when the text is in the file. A cancelled file dialog or a failed write
// returns false and leaves Modified set, so the callers can stay where they are and ask again
// later.
bool TOptionsDlg::SaveMacro() {
  std::string file = edMacroFile->Text();
  if (file.empty()) {
    SaveDialog1->Filter = MacroFilter("VoraZadar Files");
    SaveDialog1->FileName.clear();
    if (!SaveDialog1->Execute()) return false;
    file = SaveDialog1->FileName;
    // The chosen name goes into the box because that is where the macro's name is later read from,
    // both on a switch and on OK.
    edMacroFile->SetText(file);
  }
  try {
    MemoScript->SaveToFile(file);
  } catch (const Exception& e) {
    ShowMessage(e.Message());
    return false;
  }
  MemoScript->SetModified(false);
  return true;
}

void TOptionsDlg::btSaveClick(TObject*) { SaveMacro(); }

void TOptionsDlg::btBrowseClick(TObject*) {
  OpenDialog1->FileName = DialogPattern(dfMacro);
  OpenDialog1->Filter = MacroFilter("VoraZadar Files", "All files");
  if (!OpenDialog1->Execute()) return;
  edMacroFile->SetText(OpenDialog1->FileName);
  try {
    MemoScript->LoadFromFile(OpenDialog1->FileName);
  } catch (const Exception& e) {
    ShowMessage(e.Message());
  }
}

void TOptionsDlg::btTestClick(TObject*) {
  TSBasic* basic = nullptr;
  // The main window's interpreter is used when there is one. Otherwise the dialog makes its own at
  // the first test and keeps it for later tests.
  if (FormZelvora && FormZelvora->SBasicMacro()) {
    basic = &FormZelvora->SBasicMacro()->SBasicMacro();
  } else {
    if (!FOwnBasic) FOwnBasic = std::make_unique<TSBasic>();
    basic = FOwnBasic.get();
  }
  // The interpreter may be the one running a macro right now; giving it another source and message
  // panel in mid-run would disturb that macro.
  if (basic->Busy()) {
    Panel3->SetText("A macro is running; test again when it has ended.");
    return;
  }
  // Lives only until this method returns, so the interpreter must let go of it before then.
  TMemoSource source(MemoScript);
  const std::string headline = basic->Headline();
  basic->SetHeadline("Error");
  basic->SetMessage_Panel(FTestMessages.get());
  basic->SetSource_Memo(&source);
  Panel3->SetText("");
  try {
    // The code is compiled, not run. A result of 0 means nothing was found; otherwise the panel
    // keeps what the interpreter wrote there through FTestMessages.
    if (basic->Compile() == 0) Panel3->SetText("No problems.");
  } catch (const Exception& e) {
    Panel3->SetText("Error: " + e.Message());
  }
  // Reached after a compile error as well, since the exception is caught above. It ends the loan
  // of the source and the panel and puts the headline back.
  basic->SetSource_Memo(nullptr);
  basic->SetMessage_Panel(nullptr);
  basic->SetHeadline(headline);
}

// Only the box changes, and only if a file was chosen; the database names themselves wait for OK.
bool TOptionsDlg::BrowseDatabase(TEdit* edit, const std::string& fileName) {
  OpenDialog1->FileName = fileName;
  OpenDialog1->Filter = DialogFilter(dfDatabase) | DialogFilter(dfAnyFile);
  if (!OpenDialog1->Execute()) return false;
  edit->SetText(OpenDialog1->FileName);
  return true;
}

void TOptionsDlg::Button1Click(TObject*) { BrowseDatabase(Editatom, "atoms.db"); }
void TOptionsDlg::Button3Click(TObject*) { BrowseDatabase(Editphase, "phases.db"); }

void TOptionsDlg::Button2Click(TObject*) {
  std::string folder = StartUpDirectory;
  // The folder goes in as the starting point and comes back as the choice. It is a local copy, so
  // the option itself does not change here.
  if (SelectDirectory(folder, {sdAllowCreate, sdPerformCreate, sdPrompt})) edStartUpdir->SetText(folder);
}

void TOptionsDlg::OKBtnClick(TObject*) {
  // A start-up folder that is not there would only show later, as an open
  // dialog that starts somewhere else: said now, and the dialog stays open
  // with nothing changed.
  if (const std::string folder = Trim(edStartUpdir->Text()); !folder.empty() && !DirectoryExists(folder)) {
    ShowMessage("There is no folder " + folder +
                ": the startup directory must be a folder that exists. Choose one with Browse, or leave the box "
                "empty.");
    SetModalResult(mrNone);
    // The page comes to the front before the focus moves, as a box on a hidden page cannot take
    // it.
    PageControl1->SetActivePage(TabGeneral);
    if (edStartUpdir->CanFocus()) edStartUpdir->SetFocus();
    return;
  }
  // Code typed for a macro is saved to its file, or let go, on the user's
  // word: Cancel, or a save that did not happen, keeps the dialog open.
  if (MemoScript->Modified()) {
    const int answer = AskSaveMacro();
    // SaveMacro runs only after Yes, because the test stops at the first part that decides. No
    // passes through, and the typed text is not written to the file.
    if (answer == mrCancel || (answer == mrYes && !SaveMacro())) {
      SetModalResult(mrNone);
      PageControl1->SetActivePage(TabMacros);
      return;
    }
  }
  // The numbers typed into the spin edits, whole or refused by name.
  TTypedNumbers read;
  // The values are read together and used only once Check has passed. From StoreInstrument's
  // success onward this method has no early return, so the options below are assigned as one set.
  const int recent = read.Int(seRecent), averaging = read.Int(BackAveSE), instrument = read.Int(seInstrumentNumber);
  if (!read.Check()) {
    SetModalResult(mrNone);
    return;
  }
  // The preset's texts first: one that cannot be stored keeps the dialog
  // open and changes nothing.
  if (!StoreInstrument(Instruments.NumberOf(instrument))) {
    SetModalResult(mrNone);
    PageControl1->SetActivePage(TabInstruments);
    return;
  }
  AtomDatabase = Editatom->Text();
  IDSZ = SpinEditIDSZ->Value();
  IRS = SpinEditIRS->Value();
  NIPOI = SpinEditNIPOI->Value();
  StepOnStart = StepStartCheckBox->Checked();
  RunOptions.RDPlot = cbRDPlot->Checked();
  RunOptions.RDWatch = cbRDWatch->Checked();
  RunOptions.RDUpdate = cbRDUpdate->Checked();
  RunOptions.RDOnTop = cbRDOnTop->Checked();
  RunOptions.QSPlot = cbQSPlot->Checked();
  RunOptions.QSWatch = cbQSWatch->Checked();
  RunOptions.QSUpdate = cbQSUpdate->Checked();
  UpdateSite = cbUpdateSite->ItemIndex();
  NumberRecent = recent;
  BackgroundAveraging = averaging;
  TempRefine = TempRefineCheckBox->Checked();
  AcceptChanges = cbAccept->Checked();
  AssignDatafile = cbdatafileassign->Checked();
  StartUpDirectory = Trim(edStartUpdir->Text());
  // The name of the macro on show is taken from its box, since its entry in FMacroNames dates from
  // the last switch. With the library macro shown, the start-up name comes from entry 0 and the
  // library name from the box.
  if (FMacro == 0) {
    StartUpScript = edMacroFile->Text();
    LibraryScript = FMacroNames[1];
  } else {
    StartUpScript = FMacroNames[0];
    LibraryScript = edMacroFile->Text();
  }
  FInstrument = Instruments.NumberOf(instrument);

  try {
    TMainSettingsStore store;
    // The values through the main window's table, in this dialog's order
    // and under its names ("RDOntop" is the table's "RDOnTop": the store
    // ignores case).
    const std::string configuration = "Configuration";
    std::vector<TSettingKey> keys;
    for (const char* ident : {"IRS", "IDSZ", "NIPOI", "NumberRecent", "BackgroundAveraging", "TempRefine",
                              "StepOnStart", "RefineonEntry", "RDPlot", "RDWatch", "RDUpdate", "RDOntop", "QSPlot",
                              "QSWatch", "QSUpdate", "AcceptChanges", "StartUpDirectgory"})
      keys.push_back({configuration, ident});
    keys.push_back({"Update", "UpdateSite"});
    keys.push_back({configuration, "Style"});
    // Only section and key names are passed, no values, so the options must already hold their new
    // values by the time this runs.
    store.Write(keys);
    PhaseDatabase = Trim(Editphase->Text());
    AtomDatabase = Trim(Editatom->Text());
    store.WriteDatabases(PhaseDatabase, AtomDatabase);
    store.Write({{zv_settings::MacroSection, zv_settings::StartUpScript},
                 {zv_settings::MacroSection, zv_settings::LibraryScript}});
  } catch (const Exception& e) {
    // A failed write does not take the options back: they stay in force in the running program,
    // and the dialog closes as after a good save.
    ShowMessage("The settings could not be saved: " + e.Message());
  }
  // The modal result of the button closes the dialog.
  if (!(FormState().Contains(fsModal))) Close();
}

void TOptionsDlg::FormClose(TObject*, TCloseAction&) {
  TempRefine = TempRefineCheckBox->Checked();
  // FormDeactivate may have left this pointing at a control of this dialog, which should not be
  // taken for the active one once the dialog is closed.
  LastActiveControl = nullptr;
}

void TOptionsDlg::FormDeactivate(TObject*) { LastActiveControl = ActiveControl(); }
