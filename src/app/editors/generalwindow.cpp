// The general window: builds its controls, fills them from the model and stores them all once every number reads.
#include "app/editors/generalwindow.h"

#include <map>

#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/components/helpnotice.h"
#include "app/state/programstate.h"
#include "model/inputcolumns.h"
#include "model/rietclass.h"
#include "platform/dialogs.h"
#include "platform/rtl/brkapart.h"
#include "platform/ui/controls/typednumbers.h"

// Builds the dialog for the model's general settings and moves values between its controls and the
// shared Model. UpdateForm fills the controls and then takes a snapshot, FShown; StoreChanges
// compares the controls with that snapshot, reads the numbers and writes back what differs. OK,
// TakeEdits, StoreEdits and CheckPage all go through StoreChanges, so they apply the same number
// checks. FLoading tells the program's own filling from the user's typing, and FEdited records
// that the user changed something since the last fill or store.
TStartUpWindow<TGeneralForm> GeneralForm;

ZV_CLASS_IMPL_NOPROPS(TGeneralForm, TForm)

namespace {

// Only the value 1 shows as ticked, and FlagOf gives back just 0 or 1. A flag of 4 therefore shows
// as cleared and would come back as 0, so the pair is no lossless round trip; StoreChanges calls
// FlagOf only for boxes that changed.
void ShowFlag(TCheckBox* box, int value) { box->SetChecked(value == 1); }
int FlagOf(const TCheckBox* box) { return box->Checked() ? 1 : 0; }

}  // namespace

// Builds the general window: the title; the output, file and data options;
// bond distances, relaxation factors, limits and strategy; OK, Cancel and
// Help.
TGeneralForm::TGeneralForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("GeneralForm");
  SetCaption("General");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  SetBorderStyle(bsDialog);
  SetKeyPreview(true);
  SetClientWidth(560);
  SetClientHeight(526);

  // Rows of a caption and its value; every value typed or chosen is a change.
  auto numberEdit = [this](TWinControl* parent, const std::string& caption, int x, int y, int labelWidth) {
    NewSizedLabel(this, parent, caption, x, y + 3, labelWidth, 16);
    TEdit* e = NewEdit(this, parent, "", x + labelWidth, y, 70);
    e->OnChange = [this](TObject* s) { DirtyGeneral(s); };
    // The caption is kept per edit so that StoreChanges can pass it on as the field's name when it
    // reads the number.
    FFieldNames[e] = caption;
    return e;
  };
  auto box = [this](TWinControl* parent, const std::string& caption, int x, int y, int width) {
    TCheckBox* c = NewCaptionedCheck(this, parent, "", caption, x, y, width);
    c->OnClick = [this](TObject* s) { DirtyGeneral(s); };
    return c;
  };
  auto combo = [this](TWinControl* parent, const std::string& caption, std::initializer_list<const char*> items, int x,
                      int y, int width) {
    // A captioned list sits 20 below its caption: the plot file caption at 18 puts its list at 38.
    // With an empty caption no label is made and the list takes y itself, as the strategy list
    // does.
    if (!caption.empty()) NewSizedLabel(this, parent, caption, x, y + 3, width, 16);
    TComboBox* c = NewList(this, parent, "", x, caption.empty() ? y : y + 20, width, items);
    c->OnChange = [this](TObject* s) { DirtyGeneral(s); };
    return c;
  };

  NewSizedLabel(this, this, "Title:", 10, 13, 40, 16);
  TitleEdit = NewEdit(this, this, "", 50, 10, 500);
  // A title typed is a change like any other: Open, Close and Exit ask about it.
  TitleEdit->OnChange = [this](TObject* s) { DirtyGeneral(s); };

  TGroupBox* output = NewGroup(this, this, "Output", 8, 40, 270, 228);
  IOTCheckBox = box(output, "Obs. && Calc. Intensties", 10, 20, 250);
  IPLCheckBox = box(output, "Line Printer Plot", 10, 40, 250);
  IPCCheckBox = box(output, "Integrated Intensities", 10, 60, 250);
  MATCheckBox = box(output, "Correlation Matrix", 10, 80, 250);
  LST1CheckBox = box(output, "Reflection List", 10, 100, 250);
  LST2CheckBox = box(output, "Input Step Intensities", 10, 120, 250);
  LST3CheckBox = box(output, "Merged Reflection list", 10, 140, 250);
  IPL1CheckBox = box(output, "Symmetry Operators", 10, 160, 250);
  cbThermal = box(output, "Print U's instead of B's", 10, 180, 250);
  cbRecy = box(output, "Recycle LeBail", 10, 200, 250);

  TGroupBox* files = NewGroup(this, this, "Files", 8, 274, 270, 130);
  // The position of an entry is the number kept in the model, both when shown and when stored, so
  // entries here and in the other lists may be added at the end but not reordered. "ILL Plot
  // File", third in the list, is PlotFile 2.
  cbPlotFile =
      combo(files, "Plot File options:",
            {"No File", "Excel,Sigma,Axum,Kaledia", "ILL Plot File", "Normalised Plot File", "Standard Plot File"}, 10,
            18, 250);
  cbFourierfile = combo(files, "Fourier File options:",
                        {"No Fourier File", "hkl, Fo^2, err + symm", "hkl, Fo^2, err", "hkl, Fo^2, phase",
                         "hkl, Fc^2, phase", "hkl, Fo, Fc", "EXTRA/SIRPOW97"},
                        10, 66, 250);

  TGroupBox* data = NewGroup(this, this, "Data", 286, 40, 266, 160);
  NewSizedLabel(this, data, "Number of Cycles:", 10, 23, 120, 16);
  NCyclesSpinEdit = NewSpinEdit(this, data, "", 140, 20, 60, 22, 1, 100);
  NCyclesSpinEdit->OnChange = [this](TObject* s) { DirtyGeneral(s); };
  LSyncCheckBox = box(data, "Read Syncrotron Data", 10, 48, 240);
  SepCheckBox = box(data, "Read Separate Data", 10, 68, 240);
  IPREFCheckBox = box(data, "Use summation in PO", 10, 88, 240);
  cbReadFormat = combo(data, "Read data using format:",
                       {"10(I2,I6)", "10(I1,I7)", "10I8", "GSAS ESD or STD", "x,y,weight", "x,y", "CPI"}, 10, 106, 240);

  TGroupBox* bonds = NewGroup(this, this, "Bond distances", 286, 206, 266, 52);
  RminEdit = numberEdit(bonds, "Min Å:", 10, 20, 50);
  RmaxEdit = numberEdit(bonds, "Max Å:", 136, 20, 50);

  TGroupBox* damping = NewGroup(this, this, "Relaxation factors", 286, 264, 266, 140);
  Rel1Edit = numberEdit(damping, "x,y,z,B,n:", 10, 18, 120);
  Rel2Edit = numberEdit(damping, "B11,B22...B23:", 10, 42, 120);
  Rel3Edit = numberEdit(damping, "abc,S,Z,P,Biso:", 10, 66, 120);
  Rel4Edit = numberEdit(damping, "UVW,L,Asy:", 10, 90, 120);

  TGroupBox* limits = NewGroup(this, this, "Limits and strategy", 8, 410, 544, 76);
  EPSEdit = numberEdit(limits, "Termination:", 10, 18, 100);
  AsymLimitEdit = numberEdit(limits, "Asymmetry Limit:", 190, 18, 110);
  FFLimitEdit = numberEdit(limits, "F^2 Limit:", 380, 18, 80);
  cbStrategy = combo(limits, "", {"Newton-Raphson", "Marquardt Manual", "Marquardt Auto"}, 10, 44, 170);
  edMarquardt = numberEdit(limits, "Marquart:", 190, 44, 110);

  Button1 = NewButton(this, this, "OK", 300, 494);
  Button1->SetDefault(true);
  Button2 = NewButton(this, this, "Cancel", 385, 494);
  Button2->SetCancel(true);
  Button3 = NewButton(this, this, "Help", 470, 494);
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  Button2->OnClick = [this](TObject* s) { Button2Click(s); };
  Button3->OnClick = [this](TObject* s) { Button3Click(s); };

  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
  // Laid out for 96 pixels per inch.
  ScaleToScreen();
  // Filled once here so that the controls and the FShown snapshot agree with the model even before
  // the first show.
  UpdateForm();
}

TGeneralForm::~TGeneralForm() {
  // Both pointers outlive this window: the holder has to let go of it, and LastActiveControl is
  // cleared only if it names a control owned here, which is destroyed along with its owner.
  GeneralForm.Forget(this);
  if (LastActiveControl && LastActiveControl->Owner() == this) LastActiveControl = nullptr;
}

void TGeneralForm::UpdateForm() {
  if (!Model) return;
  const TRietveld& m = *Model;
  // Setting a control can fire the same change handlers as typing; while this is set, DirtyGeneral
  // ignores them.
  FLoading = true;
  TitleEdit->SetText(m.Title);
  ShowFlag(IOTCheckBox, m.IOT);
  ShowFlag(IPLCheckBox, m.IPL);
  ShowFlag(IPCCheckBox, m.IPC);
  ShowFlag(MATCheckBox, m.MAT);
  ShowFlag(LST1CheckBox, m.LST1);
  ShowFlag(LST2CheckBox, m.LST2);
  ShowFlag(LST3CheckBox, m.LST3);
  ShowFlag(IPL1CheckBox, m.IPL1);
  cbPlotFile->SetItemIndex(m.PlotFile);
  cbFourierfile->SetItemIndex(m.FourierFile);
  ShowFlag(cbRecy, m.RecycleLeBail);
  NCyclesSpinEdit->SetValue(m.Cycles);
  ShowFlag(LSyncCheckBox, m.Sync);
  ShowFlag(SepCheckBox, m.SeparateData);
  ShowFlag(IPREFCheckBox, m.IPREF);
  cbReadFormat->SetItemIndex(m.ReadFormat);
  ShowFlag(cbThermal, m.PrintU);
  // The number goes along with its text because the text has a fixed count of decimals and can
  // hold less than the model does.
  RminEdit->ShowNumber(m.Rmin, RealToStrFixed(m.Rmin, 5, 3));
  RmaxEdit->ShowNumber(m.Rmax, RealToStrFixed(m.Rmax, 5, 3));
  EPSEdit->ShowNumber(m.EPS, RealToStrFixed(m.EPS, 4, 2));
  Rel1Edit->ShowNumber(m.Rel1, RealToStrFixed(m.Rel1, 4, 2));
  Rel2Edit->ShowNumber(m.Rel2, RealToStrFixed(m.Rel2, 4, 2));
  Rel3Edit->ShowNumber(m.Rel3, RealToStrFixed(m.Rel3, 4, 2));
  Rel4Edit->ShowNumber(m.Rel4, RealToStrFixed(m.Rel4, 4, 2));
  AsymLimitEdit->ShowNumber(m.AsymLimit, RealToStrFixed(m.AsymLimit, 5, 2));
  FFLimitEdit->ShowNumber(m.F2Limit, RealToStrFixed(m.F2Limit, 5, 3));
  cbStrategy->SetItemIndex(m.Strategy);
  edMarquardt->ShowNumber(m.Marquardt, RealToStrFixed(m.Marquardt, 6, 5));
  FLoading = false;
  FEdited = false;
  // Taken last, once every control is filled: a control set after the snapshot would later count
  // as changed by the user.
  FShown = TTypedValues::Of(this);
}

// Each show starts from the model again, so text left from a cancelled visit is dropped. Changes
// handed to PutUnconfirmed survive only if they are put in after the show.
void TGeneralForm::FormShow(TObject*) { UpdateForm(); }

void TGeneralForm::DirtyGeneral(TObject*) {
  // With no model, or one not loaded, typing does not count as an edit, so TakeEdits has nothing
  // to store.
  if (FLoading || !Model || !Model->Loaded) return;
  FEdited = true;
}

void TGeneralForm::Button1Click(TObject*) {
  // A refused store leaves the window open with the typed text still in it.
  if (Model && !StoreChanges(true)) return;
  Close();
}

// True means the caller may go on: there was nothing to take, or it was stored. Visible is asked
// first because Cancel hides the window without clearing FEdited, and those abandoned edits must
// not be stored.
bool TGeneralForm::TakeEdits() { return !Visible() || !FEdited || !Model || StoreChanges(true); }

// Unlike TakeEdits this does not ask whether the window is visible or edited; StoreChanges itself
// finds what differs.
bool TGeneralForm::StoreEdits() { return !Model || StoreChanges(true); }

bool TGeneralForm::CheckPage() { return !Model || StoreChanges(false); }

// What the controls hold now, set against what they held after the last fill or store.
TTypedValues TGeneralForm::Unconfirmed() { return TTypedValues::Of(this).Besides(FShown); }

void TGeneralForm::PutUnconfirmed(const TTypedValues& Changes) {
  // The refill comes first: it would overwrite the changes if it came later, and it sets FShown to
  // the model's values, so the applied changes still count as unconfirmed.
  UpdateForm();
  FLoading = true;
  Changes.Apply();
  FLoading = false;
  // Set by hand, since the handlers were silenced while the changes were applied; without it
  // TakeEdits would pass them over.
  FEdited = true;
}

// Works in two stages: everything is read into locals, then, if all numbers pass and Store is
// true, written to the model. With Store false it stops between the two and does not ask about a
// run, as nothing is written.
bool TGeneralForm::StoreChanges(bool Store) {
  if (Store && RefuseModelEditDuringRun()) return false;
  // Only what the user changed is stored: a value the window cannot show as
  // the model holds it (a listing flag of 4, a file kind beyond the list,
  // cycles beyond the spin's range) stays as it is while its control is
  // left alone.
  const TTypedValues changed = Unconfirmed();
  // Every number is read before anything is stored, so a refused one
  // leaves the whole model as it was.
  // Each as the input file keeps it.
  TTypedNumbers read;
  const TInputFileColumns file(*Model);
  // The edit is read even if untouched, but its number is used only if it changed. A Rel1 of 0.957
  // appears with two decimals; left alone, it stays 0.957 instead of becoming the shorter number
  // on screen.
  auto real = [&](TEdit* e, const float& field) {
    const float typed = read.Real(e, FFieldNames[e], TNumberRule::Single().KeptAs(file.Of(field)));
    return changed.Holds(e) ? typed : field;
  };
  // A reference to the live model, not a copy, so all the old values must be picked up before the
  // assignments below begin.
  const TRietveld& was = *Model;
  const float rel1 = real(Rel1Edit, was.Rel1), rel2 = real(Rel2Edit, was.Rel2), rel3 = real(Rel3Edit, was.Rel3),
              rel4 = real(Rel4Edit, was.Rel4);
  const float asym = real(AsymLimitEdit, was.AsymLimit), f2 = real(FFLimitEdit, was.F2Limit),
              eps = real(EPSEdit, was.EPS);
  const float rmin = real(RminEdit, was.Rmin), rmax = real(RmaxEdit, was.Rmax),
              marquardt = real(edMarquardt, was.Marquardt);
  const int typedCycles = read.Int(NCyclesSpinEdit);
  const int cycles = changed.Holds(NCyclesSpinEdit) ? typedCycles : was.Cycles;
  if (!read.Check()) return false;
  if (!Store) return true;

  TRietveld& m = *Model;
  // A flag of 4 shows as a cleared box: left alone it stays 4, ticked it becomes 1.
  auto flag = [&](const TCheckBox* box, int& value) {
    if (changed.Holds(box)) value = FlagOf(box);
  };
  // A list with nothing chosen keeps what the model had.
  auto item = [&](const TComboBox* box, int& value) {
    if (changed.Holds(box) && box->ItemIndex() >= 0) value = box->ItemIndex();
  };
  if (changed.Holds(TitleEdit)) m.Title = TitleEdit->Text();
  flag(IOTCheckBox, m.IOT);
  flag(IPLCheckBox, m.IPL);
  flag(IPCCheckBox, m.IPC);
  flag(MATCheckBox, m.MAT);
  flag(LST1CheckBox, m.LST1);
  flag(LST2CheckBox, m.LST2);
  flag(LST3CheckBox, m.LST3);
  flag(IPL1CheckBox, m.IPL1);
  flag(cbRecy, m.RecycleLeBail);
  flag(LSyncCheckBox, m.Sync);
  flag(SepCheckBox, m.SeparateData);
  flag(IPREFCheckBox, m.IPREF);
  item(cbStrategy, m.Strategy);
  // The numbers need no test here: an unchanged one already holds the model's own value and is
  // written back as it was.
  m.Rel1 = rel1;
  m.Rel2 = rel2;
  m.Rel3 = rel3;
  m.Rel4 = rel4;
  m.AsymLimit = asym;
  m.F2Limit = f2;
  m.EPS = eps;
  m.Cycles = cycles;
  m.Rmin = rmin;
  m.Rmax = rmax;
  m.Marquardt = marquardt;
  item(cbReadFormat, m.ReadFormat);
  flag(cbThermal, m.PrintU);
  item(cbPlotFile, m.PlotFile);
  item(cbFourierfile, m.FourierFile);
  FEdited = false;
  // What was just stored becomes the new baseline, so a second store without further typing finds
  // no changes.
  FShown = TTypedValues::Of(this);
  return true;
}

void TGeneralForm::Button2Click(TObject*) { Close(); }

void TGeneralForm::Button3Click(TObject*) { ShowNoHelp(this); }

void TGeneralForm::FormClose(TObject*, TCloseAction& Action) {
  // The window is hidden, not destroyed, so the same instance can be shown again; the pointer is
  // cleared so that it does not name a control in a hidden window.
  LastActiveControl = nullptr;
  Action = caHide;
}

void TGeneralForm::FormDeactivate(TObject*) {
  // Remembers the focused control when the user moves to another window. The test keeps a
  // deactivation that arrives after hiding from undoing the clearing in FormClose.
  if (Visible()) LastActiveControl = ActiveControl();
}
