// The sample window: builds its controls and shows and stores the profile values of one histogram-phase pair.
#include "app/editors/samplewindow.h"

#include <algorithm>
#include <cmath>

#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/components/helpnotice.h"
#include "app/components/popupmenus.h"
#include "app/editors/gridcells.h"
#include "app/editors/pagefields.h"
#include "app/editors/peakshapes.h"
#include "app/editors/peakwidthwindow.h"
#include "app/state/programstate.h"
#include "model/inputcolumns.h"
#include "model/rietclass.h"
#include "platform/dialogs.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"
#include "refinement/refine.h"
#include "toolbar/items.h"
#include "toolbar/popup_menu.h"

// Builds the window that edits the profile and sample values of one histogram and phase pair,
// picked with two nested tab rows, and moves them between controls and model. UpdateSample fills
// the page and takes its layout from the profile and absorption lists, so callers set those lists
// before it. StorePage goes the other way: it reads the page into a copy, refuses bad input, then
// writes. FLoading is raised while code fills controls so that the change handlers stay quiet, and
// FDirty says that the page holds something the model does not. The pair is remembered by object
// lifetime instead of by number, because numbers can shift while the window is open.
TStartUpWindow<TFormSample> FormSample;

ZV_CLASS_IMPL_NOPROPS(TFormSample, TForm)

namespace {

std::string Fixed(float v) { return RealToStrFixed(v, 8, 5); }
std::string Hkl(float v) { return RealToStrFixed(v, 4, 1); }

}  // namespace

// Builds the sample window: a tab row of histograms above a tab row of
// phases, the instrumental peak shape (profile, three columns of terms,
// asymmetry and TOF terms), the sample terms of the shown pair, the buttons,
// and the pop-up menu that copies an instrument preset or another phase.
TFormSample::TFormSample(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormSample");
  SetCaption("Sample");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  SetBorderStyle(bsDialog);
  SetClientWidth(660);
  SetClientHeight(560);
  SetKeyPreview(true);

  TabControlSampleHist = new TTabControl(this);
  TabControlSampleHist->SetName("TabControlSampleHist");
  TabControlSampleHist->SetParent(this);
  // Tall enough for the lowest group of the phase page (the sample terms or
  // the dislocation model) with its border.
  TabControlSampleHist->SetBounds(4, 4, 652, 516);
  // A placeholder, like the phase tab further down; UpdateForm clears both rows and adds the
  // model's own tabs.
  TabControlSampleHist->Tabs()->Add("Histogram1");
  TRect outer = TabControlSampleHist->DisplayRect();
  NewRowLabel(this, TabControlSampleHist, "PeakShape:", outer.Left + 6, outer.Top + 4);
  ProfileComboBox = NewList(this, TabControlSampleHist, "ProfileComboBox", outer.Left + 70, outer.Top + 4, 200, {});
  // The items follow the order of ProfileRows, so the list index is a row number and not a
  // profile. ProfileRow and ProfileOfRow translate between the two wherever the list is set or
  // read.
  for (const TProfileInfo& p : ProfileRows) ProfileComboBox->Items()->Add(p.Caption);
  NewRowLabel(this, TabControlSampleHist, "m:", outer.Left + 284, outer.Top + 4);
  AbsorptionEdit = NewEdit(this, TabControlSampleHist, "AbsorptionEdit", outer.Left + 302, outer.Top + 4);
  // The item order is the stored numbering: AbsorptionModel 0 is cylindrical and 1 is flat plate.
  ComboBoxAbsorption = NewList(this, TabControlSampleHist, "ComboBoxAbsorption", outer.Left + 392, outer.Top + 4, 110,
                               {"Cylindrical", "Flat Plate"});

  TabControlSamplePhase = new TTabControl(this);
  TabControlSamplePhase->SetName("TabControlSamplePhase");
  TabControlSamplePhase->SetParent(TabControlSampleHist);
  TabControlSamplePhase->SetBounds(outer.Left + 2, outer.Top + 32, outer.Width() - 4, outer.Height() - 34);
  TabControlSamplePhase->Tabs()->Add("A new phase");
  TWinControl* p = TabControlSamplePhase;
  const TRect in = TabControlSamplePhase->DisplayRect();
  const int x0 = in.Left + 4, y0 = in.Top + 4;

  // Instrumental peak shape: three columns of three rows, then asymmetry and TOF.
  GroupPeakShape = NewGroup(this, p, "Instrumental PeakShape", x0, y0, 620, 150);
  TWinControl* g = GroupPeakShape;
  // Makes one column of label, edit and check box. The members are passed by address so that the
  // new controls land in them. With x = 8 the edits stand at 52 and the boxes at 136, in rows at y
  // = 20, 46 and 72; the asymmetry row below uses the same offsets at y = 98.
  auto column = [&](int x, std::array<const char*, 3> labels, std::array<const char*, 3> edits,
                    std::array<const char*, 3> checks, std::array<TLabel**, 3> l, std::array<TEdit**, 3> e,
                    std::array<TCheckBox**, 3> c) {
    for (int i = 0; i < 3; ++i) {
      *At(l, i) = NewRowLabel(this, g, At(labels, i), x, 20 + 26 * i);
      *At(e, i) = NewEdit(this, g, At(edits, i), x + 44, 20 + 26 * i);
      *At(c, i) = NewRowCheck(this, g, At(checks, i), x + 128, 20 + 26 * i);
    }
  };
  column(8, {"U:", "V:", "W:"}, {"UEdit", "VEdit", "WEdit"}, {"UCheckBox", "VCheckBox", "WCheckBox"},
         {&LabelU, &LabelV, &LabelW}, {&UEdit, &VEdit, &WEdit}, {&UCheckBox, &VCheckBox, &WCheckBox});
  // The L1 to L3 controls hold the sample's Gam0 to Gam2, and their captions change with the
  // profile in SetShape.
  column(160, {"Gam0:", "Gam1:", "Gam2:"}, {"L1Edit", "L2Edit", "L3Edit"}, {"L1CheckBox", "L2CheckBox", "L3CheckBox"},
         {&LabelL1, &LabelL2, &LabelL3}, {&L1Edit, &L2Edit, &L3Edit}, {&L1CheckBox, &L2CheckBox, &L3CheckBox});
  LabelAsym1 = NewRowLabel(this, g, "Asy1:", 8, 98);
  Asym1Edit = NewEdit(this, g, "Asym1Edit", 52, 98);
  Asym1CheckBox = NewRowCheck(this, g, "Asym1CheckBox", 136, 98);
  LabelAsym2 = NewRowLabel(this, g, "D/L:", 160, 98);
  Asym2Edit = NewEdit(this, g, "Asym2Edit", 204, 98);
  Asym2CheckBox = NewRowCheck(this, g, "Asym2CheckBox", 288, 98);
  const char* tofLabels[4] = {"a 0:", "a 1:", "b 0:", "b 1:"};
  const char* tofEdits[4] = {"a0Edit", "a1edit", "b0edit", "b1edit"};
  const char* tofChecks[4] = {"CheckBoxa0", "CheckBoxa1", "CheckBoxb0", "CheckBoxb1"};
  std::array<TEdit**, 4> tofE = {&a0Edit, &a1edit, &b0edit, &b1edit};
  std::array<TCheckBox**, 4> tofC = {&CheckBoxa0, &CheckBoxa1, &CheckBoxb0, &CheckBoxb1};
  // These four rows share the group with the other terms, and SetShape hides them for a profile
  // without time-of-flight widths.
  for (int i = 0; i < 4; ++i) {
    At(TOFLabels, i) = NewRowLabel(this, g, tofLabels[i], 318, 20 + 26 * i);
    *At(tofE, i) = NewEdit(this, g, tofEdits[i], 354, 20 + 26 * i);
    *At(tofC, i) = NewRowCheck(this, g, tofChecks[i], 438, 20 + 26 * i);
  }

  GroupPO = NewGroup(this, p, "Preferred Orientation", x0, y0 + 156, 300, 80);
  cbPO = NewList(this, GroupPO, "cbPO", 8, 18, 110, {"March Model"});
  NewRowLabel(this, GroupPO, "PO Value:", 124, 18);
  POEdit = NewEdit(this, GroupPO, "POEdit", 186, 18, 80);
  POCheckBox = NewRowCheck(this, GroupPO, "POCheckBox", 272, 18);
  NewRowLabel(this, GroupPO, "PO HKL:", 8, 48);
  POHEdit = NewEdit(this, GroupPO, "POHEdit", 64, 48, 40);
  POKEdit = NewEdit(this, GroupPO, "POKEdit", 108, 48, 40);
  POLEdit = NewEdit(this, GroupPO, "POLEdit", 152, 48, 40);

  GroupAbsorption = NewGroup(this, p, "Absorption", x0 + 306, y0 + 156, 314, 80);
  LabelR = NewRowLabel(this, GroupAbsorption, "Absor. R:", 8, 18);
  REdit = NewEdit(this, GroupAbsorption, "REdit", 64, 18);
  RCheckBox = NewRowCheck(this, GroupAbsorption, "RCheckBox", 148, 18);
  LabelPore = NewRowLabel(this, GroupAbsorption, "Pore:", 8, 48);
  PoreEdit = NewEdit(this, GroupAbsorption, "PoreEdit", 44, 48, 70);
  PoreCheckBox = NewRowCheck(this, GroupAbsorption, "PoreCheckBox", 118, 48);
  LabelRough = NewRowLabel(this, GroupAbsorption, "Rough:", 142, 48);
  RoughEdit = NewEdit(this, GroupAbsorption, "RoughEdit", 186, 48, 70);
  RoughCheckBox = NewRowCheck(this, GroupAbsorption, "RoughCheckBox", 260, 48);

  GroupExtinction = NewGroup(this, p, "Extinction", x0, y0 + 242, 180, 52);
  ExtEdit = NewEdit(this, GroupExtinction, "ExtEdit", 8, 20);
  ExtCheckBox = NewRowCheck(this, GroupExtinction, "ExtCheckBox", 92, 20);
  NewRowLabel(this, p, "Broadening Model:", x0 + 190, y0 + 248);
  // The list index is stored as BroadeningModel, 0 to 4, so a new entry has to keep this order in
  // step with the model's numbering; the clamps to 4 would need to move with it.
  cbBroadening =
      NewList(this, p, "cbBroadening", x0 + 296, y0 + 248, 200,
              {"None", "Standard cos^2(phi) Model", "Tensor Sij Model", "Delta-a/a Model", "Dislocation Model"});

  const int yb = y0 + 300;
  GroupSampleDependant = NewGroup(this, p, "Sample Dependant Peakshape", x0, yb, 620, 110);
  NewRowLabel(this, GroupSampleDependant, "Uaniso:", 8, 20);
  UanisoEdit = NewEdit(this, GroupSampleDependant, "UanisoEdit", 60, 20);
  UanisoCheckBox = NewRowCheck(this, GroupSampleDependant, "UanisoCheckBox", 144, 20);
  NewRowLabel(this, GroupSampleDependant, "AHKL:", 8, 50);
  UHEdit = NewEdit(this, GroupSampleDependant, "UHEdit", 60, 50, 40);
  UKEdit = NewEdit(this, GroupSampleDependant, "UKEdit", 104, 50, 40);
  ULEdit = NewEdit(this, GroupSampleDependant, "ULEdit", 148, 50, 40);
  // Takes the same rectangle as the sample dependant group. ShowBroadening makes one of the two
  // visible, so they must not both be shown.
  GroupDislocation = NewGroup(this, p, "Dislocation Model", x0, yb, 620, 110);
  // Columns 0 to 8 are three h, k, l triples and columns 9 and 10 the two values of a row.
  // ShowBroadening and StorePage both address the cells by these positions.
  sgDislocation = NewEditorGrid(this, GroupDislocation, 11, 3);
  SetGridFixed(sgDislocation, 0, 0);
  GridControl(sgDislocation)->SetBounds(8, 18, 380, 64);
  for (int c = 0; c < 11; ++c) SetGridColWidth(sgDislocation, c, c < 9 ? 26 : 50);
  SetGridRowHeight(sgDislocation, 18);
  SetGridOnUserChange(sgDislocation, [this] { DirtySample(this); });
  const char* probNames[6] = {"edProbG1", "edProbL1", "edProbG2", "edProbL2", "edProbG3", "edProbL3"};
  const char* probChecks[6] = {"cbProbG1", "cbProbL1", "cbProbG2", "cbProbL2", "cbProbG3", "cbProbL3"};
  // Even indexes are the G fields and odd ones the L fields, two to a row: i = 3 gives gx = 506
  // and gy = 44, the L field of the second row. Filling and storing rely on this interleaving
  // through 2 * i and 2 * i + 1.
  for (int i = 0; i < 6; ++i) {
    const int gx = 396 + 110 * (i % 2), gy = 18 + 26 * (i / 2);
    NewRowLabel(this, GroupDislocation, i % 2 == 0 ? "G:" : "L:", gx, gy);
    At(ProbEdits, i) = NewEdit(this, GroupDislocation, probNames[i], gx + 16, gy, 66);
    At(ProbChecks, i) = NewRowCheck(this, GroupDislocation, probChecks[i], gx + 86, gy);
  }
  GroupDislocation->SetVisible(false);

  Button1 = NewButton(this, this, "OK", 4, 528);
  Button2 = NewButton(this, this, "Cancel", 84, 528);
  Button3 = NewButton(this, this, "Help", 164, 528);
  Button4 = NewButton(this, this, "Plot FWHM", 580, 528);

  PopupMenu1 = NewDockPopupMenu(this, [this](TObject* s) { PopupMenu1Popup(s); });
  UseInstrument1 = new TTBSubmenuItem(PopupMenu1);
  UseInstrument1->SetCaption("Use Instrument");
  PopupMenu1->Items()->Add(UseInstrument1);
  // The instrument items are made once, here, while the phase items are rebuilt whenever the menu
  // opens. The number is captured by value because the loop variable is gone by the time an item
  // is clicked.
  for (const TInstrumentNo i : Instruments.Numbers()) {
    auto* item = new TTBItem(UseInstrument1);
    item->SetName("Inst" + std::to_string(i.Value()));
    item->SetCaption(InstrumentTitle(i));
    item->SetOnClick([this, i](TObject*) { UseInstrumentClick(i); });
    UseInstrument1->Add(item);
  }
  UsePhase1 = new TTBSubmenuItem(PopupMenu1);
  UsePhase1->SetCaption("Use Phase");
  PopupMenu1->Items()->Add(UsePhase1);
  TabControlSamplePhase->SetPopupMenu(PopupMenu1);

  // The handlers are attached after the controls exist, so building the window marks nothing as
  // edited. The three lists get handlers of their own further down because a new choice there also
  // changes the layout.
  auto dirty = [this](TObject* s) { DirtySample(s); };
  for (TEdit* e : {AbsorptionEdit, UEdit,     VEdit,   WEdit,      L1Edit, L2Edit,  L3Edit,  Asym1Edit, Asym2Edit,
                   a0Edit,         a1edit,    b0edit,  b1edit,     POEdit, POHEdit, POKEdit, POLEdit,   REdit,
                   PoreEdit,       RoughEdit, ExtEdit, UanisoEdit, UHEdit, UKEdit,  ULEdit})
    e->OnChange = dirty;
  for (TEdit* e : ProbEdits) e->OnChange = dirty;
  for (TCheckBox* c : {UCheckBox, VCheckBox, WCheckBox, L1CheckBox, L2CheckBox, L3CheckBox, Asym1CheckBox,
                       Asym2CheckBox, CheckBoxa0, CheckBoxa1, CheckBoxb0, CheckBoxb1, POCheckBox, RCheckBox,
                       PoreCheckBox, RoughCheckBox, ExtCheckBox, UanisoCheckBox})
    c->OnClick = dirty;
  for (TCheckBox* c : ProbChecks) c->OnClick = dirty;
  ProfileComboBox->OnChange = [this](TObject* s) { ProfileComboBoxChange(s); };
  ComboBoxAbsorption->OnChange = [this](TObject* s) { ComboBoxAbsorptionChange(s); };
  cbBroadening->OnChange = [this](TObject* s) { cbBroadeningChange(s); };
  // The flag tells the shared handlers which row moves: true for histograms, false for phases.
  TabControlSampleHist->OnChanging = [this](TObject*, bool& a) { TabChanging(true, a); };
  TabControlSamplePhase->OnChanging = [this](TObject*, bool& a) { TabChanging(false, a); };
  TabControlSampleHist->OnChange = [this](TObject*) { TabChange(true); };
  TabControlSamplePhase->OnChange = [this](TObject*) { TabChange(false); };
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  // Cancel closes through the close question: what the page holds is kept,
  // dropped or left open as the answer says.
  Button2->OnClick = [this](TObject*) { Close(); };
  Button3->OnClick = [this](TObject*) { ShowNoHelp(this); };
  Button4->OnClick = [this](TObject* s) { Button4Click(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
  // Closing hides the window and keeps the object for the next showing. The shared
  // LastActiveControl is cleared if it belongs to this window, so that it does not go on naming a
  // control in a hidden form.
  OnClose = [this](TObject*, TCloseAction& a) {
    if (LastActiveControl && LastActiveControl->Owner() == this) LastActiveControl = nullptr;
    a = caHide;
  };
  OnDeactivate = [this](TObject*) { LastActiveControl = ActiveControl(); };
  // Laid out for 96 pixels per inch.
  ScaleToScreen();
}

TFormSample::~TFormSample() { FormSample.Forget(this); }

// Sets both lists from the given histogram before the page is filled, since UpdateSample reads its
// layout from them. A hidden window is filled by its OnShow event; one already visible gets no
// such event from being raised, so FormShow is called directly.
void TFormSample::ShowFor(const THistogram& First) {
  // Shown again over typed values, the page would drop them without a word.
  if (Visible() && FDirty) {
    BringToFront();
    return;
  }
  FLoading = true;
  ProfileComboBox->SetItemIndex(ProfileRow(First.Profile));
  ComboBoxAbsorption->SetItemIndex(std::clamp(First.AbsorptionModel, 0, 1));
  FLoading = false;
  if (Visible()) {
    FormShow(this);
    BringToFront();
  } else {
    Show();
  }
}

// The common change handler. A change made while FLoading is set comes from a fill and does not
// count as an edit.
void TFormSample::DirtySample(TObject*) {
  if (FLoading) return;
  FDirty = true;
}

// Rebuilds both tab rows from the model and then fills the page. FLoading covers the rebuilding
// because clearing and adding tabs may raise tab events, which would otherwise ask about or refill
// a half-built page. Without a model the rows stay empty.
void TFormSample::UpdateForm() {
  FLoading = true;
  FDirty = false;
  TabControlSampleHist->Tabs()->Clear();
  TabControlSamplePhase->Tabs()->Clear();
  if (!Model) {
    FLoading = false;
    return;
  }
  for (int h = 1; h <= Model->HistogramCount(); ++h) TabControlSampleHist->Tabs()->Add("Histogram" + std::to_string(h));
  TabControlSamplePhase->Tabs()->Clear();
  for (int ph = 1; ph <= Model->PhaseCount(); ++ph)
    TabControlSamplePhase->Tabs()->Add(Utf8Left(Model->Phase(TPhaseNo::Of(ph))->Title, 15));
  FLoading = false;
  UpdateSample();
  RememberShown();
}

// Takes the snapshot that Unconfirmed compares with. The histogram's stored profile is put into
// the list for the moment of the snapshot and the chosen one restored after it, so a profile that
// was picked but not stored still shows up as a difference. FLoading is put back as found, not
// simply cleared.
void TFormSample::RememberShown() {
  const THistogram* H = Model ? Model->Histogram(THistogramNo::Of(ShownHistogram())) : nullptr;
  const int profile = ProfileComboBox->ItemIndex();
  const bool loading = FLoading;
  FLoading = true;
  if (H) ProfileComboBox->SetItemIndex(ProfileRow(H->Profile));
  FShown = TTypedValues::Of(this);
  ProfileComboBox->SetItemIndex(profile);
  FLoading = loading;
}

// Drops what the page holds and shows the model's values for the current tabs. The lists go first
// because UpdateSample reads them, and FDirty is cleared before the new snapshot is taken.
void TFormSample::ShowModel() {
  if (THistogram* H = Model ? Model->Histogram(THistogramNo::Of(ShownHistogram())) : nullptr) {
    FLoading = true;
    ProfileComboBox->SetItemIndex(ProfileRow(H->Profile));
    ComboBoxAbsorption->SetItemIndex(std::clamp(H->AbsorptionModel, 0, 1));
    FLoading = false;
  }
  UpdateSample();
  FDirty = false;
  RememberShown();
}

TTypedValues TFormSample::Unconfirmed() { return TTypedValues::Of(this).Besides(FShown); }

// Lays the kept changes over a page freshly filled from the model, so fields without a change show
// current values. SetShape is called by hand because FLoading silences the profile list's own
// handler. FDirty is set last: ShowModel clears it and the guarded changes do not raise it.
void TFormSample::PutUnconfirmed(const TTypedValues& Changes) {
  ShowModel();
  FLoading = true;
  Changes.Apply();
  SetShape();
  FLoading = false;
  FDirty = true;
}

// FDirty is cleared once more after the fill because UpdateSample can leave it true when the
// listed profile differs from the histogram's.
void TFormSample::FormShow(TObject*) {
  if (!Model) return;
  UpdateForm();
  FDirty = false;
}

// Adapts captions and visibility to the profile in the list and leaves the numbers alone. The
// captions matter beyond display: StorePage and Button4Click use them to name a field in messages.
// It ends by marking the page edited, so a caller that is merely filling must have FLoading set.
void TFormSample::SetShape() {
  const TProfile profile = ProfileOfRow(ProfileComboBox->ItemIndex());
  const bool tof = HasTimeOfFlightWidths(profile);
  for (int k = 0; k < 4; ++k) At(TOFLabels, k)->SetVisible(tof);
  for (TControl* c :
       std::initializer_list<TControl*>{a0Edit, a1edit, b0edit, b1edit, CheckBoxa0, CheckBoxa1, CheckBoxb0, CheckBoxb1})
    c->SetVisible(tof);
  for (TControl* c : std::initializer_list<TControl*>{L1Edit, L2Edit, L3Edit, L1CheckBox, L2CheckBox, L3CheckBox})
    c->SetEnabled(true);
  LabelU->SetCaption(tof ? "Sig0:" : "U:");
  LabelV->SetCaption(tof ? "Sig1:" : "V:");
  LabelW->SetCaption(tof ? "Sig2:" : "W:");
  const bool voigt = IsVoigtProfile(profile);
  LabelL1->SetCaption(voigt ? "size:" : "Gam0:");
  LabelL2->SetCaption(voigt ? "strn:" : "Gam1:");
  LabelL3->SetCaption(voigt ? "Saniso:" : "Gam2:");
  const bool fcj = HasSecondAsymmetry(profile);
  // Time of flight wins over the second asymmetry: a profile with both would show "A.Size:" here,
  // while the D/L controls below depend on the second asymmetry alone.
  LabelAsym1->SetCaption(tof ? "A.Size:" : fcj ? "S/L:" : "Asy1:");
  for (TControl* c : std::initializer_list<TControl*>{LabelAsym2, Asym2Edit, Asym2CheckBox}) c->SetVisible(fcj);
  DirtySample(this);
}

// Fills the numbers that another phase's sample can also supply; check boxes, absorption and
// dislocation values are left out. It does not touch FLoading: UpdateSample sets it around the
// call, while UsePhaseClick leaves it off because there the new numbers are an edit.
void TFormSample::ShowValues(const TSample& S) {
  UEdit->ShowNumber(S.U, Fixed(S.U));
  VEdit->ShowNumber(S.V, Fixed(S.V));
  WEdit->ShowNumber(S.W, Fixed(S.W));
  UanisoEdit->ShowNumber(S.Uaniso, Fixed(S.Uaniso));
  POEdit->ShowNumber(S.PO, Fixed(S.PO));
  Asym1Edit->ShowNumber(S.Asym1, Fixed(S.Asym1));
  Asym2Edit->ShowNumber(S.Asym2, Fixed(S.Asym2));
  ExtEdit->ShowNumber(S.Extinction, Fixed(S.Extinction));
  L1Edit->ShowNumber(S.Gam0, Fixed(S.Gam0));
  L2Edit->ShowNumber(S.Gam1, Fixed(S.Gam1));
  L3Edit->ShowNumber(S.Gam2, Fixed(S.Gam2));
  a0Edit->ShowNumber(S.TOFAlpha1, Fixed(S.TOFAlpha1));
  a1edit->ShowNumber(S.TOFAlpha2, Fixed(S.TOFAlpha2));
  b0edit->ShowNumber(S.TOFBeta1, Fixed(S.TOFBeta1));
  b1edit->ShowNumber(S.TOFBeta2, Fixed(S.TOFBeta2));
  UHEdit->ShowNumber(S.UH, Hkl(S.UH));
  UKEdit->ShowNumber(S.UK, Hkl(S.UK));
  ULEdit->ShowNumber(S.UL, Hkl(S.UL));
  POHEdit->ShowNumber(S.POH, Hkl(S.POH));
  POKEdit->ShowNumber(S.POK, Hkl(S.POK));
  POLEdit->ShowNumber(S.POL, Hkl(S.POL));
}

// Shows the group that belongs to the broadening model and, for dislocations, fills it from the
// sample. A model number outside 0 to 4 is shown as the nearest entry. The check boxes are read
// from Model, so it must exist for the dislocation case.
void TFormSample::ShowBroadening(int BroadeningModel, const TSample& S) {
  cbBroadening->SetItemIndex(std::clamp(BroadeningModel, 0, 4));
  GroupDislocation->SetVisible(BroadeningModel == bmDislocation);
  GroupSampleDependant->SetVisible(BroadeningModel != bmDislocation);
  if (BroadeningModel != bmDislocation) return;
  for (int r = 0; r < MaxDislocationRows; ++r) {
    // Rows from DislocationCount on are blanked, so that nothing of a previously shown pair stays
    // in the grid. With a count of 1, row 0 is filled and the rows after it are emptied.
    const bool used = r < S.DislocationCount;
    for (int k = 0; k < 3; ++k) {
      SetGridCell(sgDislocation, k, r, used ? std::to_string(At(At(S.DislocationHKL1, r), k)) : "");
      SetGridCell(sgDislocation, 3 + k, r, used ? std::to_string(At(At(S.DislocationHKL2, r), k)) : "");
      SetGridCell(sgDislocation, 6 + k, r, used ? std::to_string(At(At(S.DislocationHKL3, r), k)) : "");
    }
    SetGridCell(sgDislocation, 9, r, used ? ShortestFloat(At(S.DislocationValue1, r)) : "");
    SetGridCell(sgDislocation, 10, r, used ? ShortestFloat(At(S.DislocationValue2, r)) : "");
  }
  for (int i = 0; i < 3; ++i) {
    At(ProbEdits, 2 * i)->ShowNumber(At(S.GausDis, i), ShortestFloat(At(S.GausDis, i)));
    At(ProbEdits, 2 * i + 1)->ShowNumber(At(S.LorDis, i), ShortestFloat(At(S.LorDis, i)));
  }
  // The parameters are reached by offset from spGausDis1, so their numbering must alternate
  // Gaussian and Lorentzian as the boxes do: offset 3 goes with the second L field.
  for (int i = 0; i < 6; ++i)
    At(ProbChecks, i)->SetChecked(Model->IsRefined(SampleParam(S.Histogram, S.Phase, Offset(spGausDis1, i))));
}

// Fills the page for the current tabs and notes which pair it now belongs to. If the histogram or
// the sample is not found it returns early, and the page keeps its earlier contents and owner.
void TFormSample::UpdateSample() {
  const int h = ShownHistogram(), p = ShownPhase();
  THistogram* H = Model ? Model->Histogram(THistogramNo::Of(h)) : nullptr;
  TSample* S = Model ? Model->FindSample(THistogramNo::Of(h), TPhaseNo::Of(p)) : nullptr;
  if (!H || !S) return;
  // Weak references to the two lifetimes identify the page's pair. They do not keep the objects
  // alive, and FindPage can still match them after a deletion elsewhere has shifted the numbers.
  FPageHistogram = H->Lifetime.Watch();
  FPagePhase =
      Model->Phase(TPhaseNo::Of(p)) ? Model->Phase(TPhaseNo::Of(p))->Lifetime.Watch() : std::weak_ptr<const void>();
  // The name is put together now because after a deletion the title could no longer be looked up
  // for the message in StorePage.
  FPageName = "Histogram" + std::to_string(h) + ", phase " +
              MessageQuote(Model->Phase(TPhaseNo::Of(p)) ? Model->Phase(TPhaseNo::Of(p))->Title : "");
  FLoading = true;
  SetShape();
  AbsorptionEdit->ShowNumber(H->Absorption, Fixed(H->Absorption));
  cbPO->SetItemIndex(0);
  ShowValues(*S);
  const std::pair<TCheckBox*, TSampleParam> boxes[] = {{UCheckBox, spU},
                                                       {VCheckBox, spV},
                                                       {WCheckBox, spW},
                                                       {POCheckBox, spPO},
                                                       {RCheckBox, spAbsorptionR},
                                                       {Asym1CheckBox, spAsym1},
                                                       {Asym2CheckBox, spAsym2},
                                                       {L1CheckBox, spGam0},
                                                       {L2CheckBox, spGam1},
                                                       {L3CheckBox, spGam2},
                                                       {ExtCheckBox, spExtinction},
                                                       {UanisoCheckBox, spUaniso},
                                                       {CheckBoxa0, spTOFAlpha1},
                                                       {CheckBoxa1, spTOFAlpha2},
                                                       {CheckBoxb0, spTOFBeta1},
                                                       {CheckBoxb1, spTOFBeta2}};
  // Whether a value is refined is asked of the model, not of the sample, which is why StorePage
  // writes these marks separately after copying the sample back.
  for (auto [box, type] : boxes) box->SetChecked(Model->IsRefined(SampleParam(S->Histogram, S->Phase, type)));
  REdit->ShowNumber(S->AbsorptionR, Fixed(S->AbsorptionR));
  // The layout follows the list and not the stored AbsorptionModel, so ComboBoxAbsorptionChange
  // can show the fields of a choice that has not been saved yet.
  const bool flat = ComboBoxAbsorption->ItemIndex() == 1;
  LabelR->SetCaption(flat ? "Absor. P:" : "Absor. R:");
  for (TControl* c :
       std::initializer_list<TControl*>{LabelPore, PoreEdit, PoreCheckBox, LabelRough, RoughEdit, RoughCheckBox})
    c->SetVisible(flat);
  // Pore and roughness are filled just for a flat plate. StorePage reads them under the same
  // condition, so old text in the hidden fields does not reach the sample.
  if (flat) {
    PoreEdit->ShowNumber(S->Pore, Fixed(S->Pore));
    RoughEdit->ShowNumber(S->Rough, Fixed(S->Rough));
    PoreCheckBox->SetChecked(Model->IsRefined(SampleParam(S->Histogram, S->Phase, spPore)));
    RoughCheckBox->SetChecked(Model->IsRefined(SampleParam(S->Histogram, S->Phase, spRough)));
  }
  ShowBroadening(S->BroadeningModel, *S);
  FLoading = false;
  // The fill itself is no edit, but a listed profile other than the stored one is: saving the page
  // would change the histogram.
  FDirty = H->Profile != ProfileOfRow(ProfileComboBox->ItemIndex());
}

// Finds where the page's histogram and phase stand now; 0 means that one is gone. Two weak
// pointers are the same when neither orders before the other, which compares ownership and works
// for expired ones too. Because the page still holds its reference, a new object cannot be
// mistaken for a deleted one.
void TFormSample::FindPage(int& H, int& P) const {
  auto same = [](const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
  };
  H = P = 0;
  if (!Model) return;
  for (const THistogramNo h : Model->HistogramNumbers())
    if (same(Model->Histogram(h)->Lifetime.Watch(), FPageHistogram)) H = h.Value();
  for (const TPhaseNo p : Model->PhaseNumbers())
    if (same(Model->Phase(p)->Lifetime.Watch(), FPagePhase)) P = p.Value();
}

bool TFormSample::SaveSample() { return StorePage(true); }

// Runs the same reading and refusals as a save, messages included, and stops before anything is
// written.
bool TFormSample::CheckPage() { return StorePage(false); }

// Reads and checks the whole page and, if Store is set, writes it to the model. False means
// refused, with the model untouched and the page still marked as edited. True also covers a pair
// that no longer exists, since the page then has nothing left to hold back.
bool TFormSample::StorePage(bool Store) {
  // The page is saved into its own histogram and phase, wherever their
  // numbers went since it was filled.
  int h = 0, p = 0;
  FindPage(h, p);
  THistogram* H = Model ? Model->Histogram(THistogramNo::Of(h)) : nullptr;
  TSample* S = Model ? Model->FindSample(THistogramNo::Of(h), TPhaseNo::Of(p)) : nullptr;
  // With the pair deleted there is nowhere to save to. A mere check passes; a save tells the user
  // which part went, if anything was typed, and clears FDirty so that the page can be left.
  if (!H || !S) {
    if (!Store) return true;
    if (FDirty && Model) {
      const std::string gone = !H ? "the histogram" : !Model->Phase(TPhaseNo::Of(p)) ? "the phase" : "its sample";
      ShowMessage("The values typed on the page of " + FPageName + " were not saved: " + gone +
                  " was deleted while the page was open.");
    }
    FDirty = false;
    return true;
  }
  // Writing is barred during a run, whereas checking the page remains possible.
  if (Store && RefuseModelEditDuringRun()) return false;
  const TProfile profile = ProfileOfRow(ProfileComboBox->ItemIndex());
  // A profile the engine cannot use for this histogram's kind is refused here, not at Start.
  if (const std::string misfit = ProfileMisfit(profile, H->Job, h); !misfit.empty()) {
    ShowMessage(misfit + " Choose a profile for " + HistogramKindName(H->Job) + " histograms.");
    return false;
  }
  const bool flat = ComboBoxAbsorption->ItemIndex() == 1;
  const int broadening = std::clamp(cbBroadening->ItemIndex(), 0, 4);
  // Every number of the page is read into a copy first; a refused one stops the save.
  TTypedNumbers f;
  // Starting from the stored sample means that fields not read below keep their values: the TOF
  // terms under another kind of profile, pore and roughness without a flat plate, and the
  // dislocation data under another broadening model.
  TSample s = *S;
  // Each as the input file keeps it.
  const TInputFileColumns file(*Model);
  // Gives the number rule for a field from its columns in the input file. The calls below pass the
  // model's own field, such as S->U, and not the one in the copy s.
  const auto kept = [&file](const float& field) { return TNumberRule::Single().KeptAs(file.Of(field)); };
  const float mu = f.Real(AbsorptionEdit, "m:", kept(H->Absorption));
  s.U = f.Real(UEdit, LabelU->Caption(), kept(S->U));
  s.V = f.Real(VEdit, LabelV->Caption(), kept(S->V));
  s.W = f.Real(WEdit, LabelW->Caption(), kept(S->W));
  s.Uaniso = f.Real(UanisoEdit, "Uaniso:", kept(S->Uaniso));
  s.PO = f.Real(POEdit, "PO Value:", kept(S->PO));
  s.Asym1 = f.Real(Asym1Edit, LabelAsym1->Caption(), kept(S->Asym1));
  s.Asym2 = f.Real(Asym2Edit, "D/L:", kept(S->Asym2));
  s.Gam0 = f.Real(L1Edit, LabelL1->Caption(), kept(S->Gam0));
  s.Gam1 = f.Real(L2Edit, LabelL2->Caption(), kept(S->Gam1));
  s.Gam2 = f.Real(L3Edit, LabelL3->Caption(), kept(S->Gam2));
  s.Extinction = f.Real(ExtEdit, "Extinction:", kept(S->Extinction));
  s.UH = f.Real(UHEdit, "AHKL h:", kept(S->UH));
  s.UK = f.Real(UKEdit, "AHKL k:", kept(S->UK));
  s.UL = f.Real(ULEdit, "AHKL l:", kept(S->UL));
  s.POH = f.Real(POHEdit, "PO HKL h:", kept(S->POH));
  s.POK = f.Real(POKEdit, "PO HKL k:", kept(S->POK));
  s.POL = f.Real(POLEdit, "PO HKL l:", kept(S->POL));
  s.AbsorptionR = f.Real(REdit, LabelR->Caption(), kept(S->AbsorptionR));
  if (flat) {
    s.Pore = f.Real(PoreEdit, "Pore:", kept(S->Pore));
    s.Rough = f.Real(RoughEdit, "Rough:", kept(S->Rough));
  }
  if (HasTimeOfFlightWidths(profile)) {
    s.TOFAlpha1 = f.Real(a0Edit, "a 0:", kept(S->TOFAlpha1));
    s.TOFAlpha2 = f.Real(a1edit, "a 1:", kept(S->TOFAlpha2));
    s.TOFBeta1 = f.Real(b0edit, "b 0:", kept(S->TOFBeta1));
    s.TOFBeta2 = f.Real(b1edit, "b 1:", kept(S->TOFBeta2));
  }
  s.BroadeningModel = broadening;
  // A cell of the dislocation grid by its row and column: "Dislocation row 1, k2".
  auto cellField = [](int c, int r) {
    static const char* const names[11] = {"h1", "k1", "l1", "h2", "k2", "l2", "h3", "k3", "l3", "value 1", "value 2"};
    return "Dislocation row " + std::to_string(r + 1) + ", " + names[c];
  };
  auto cellInt = [&](int c, int r) {
    return f.Int(GridCell(sgDislocation, c, r), cellField(c, r), {GridControl(sgDislocation), c, r});
  };
  auto cellReal = [&](int c, int r, const float& field) {
    return f.Real(GridCell(sgDislocation, c, r), cellField(c, r), {GridControl(sgDislocation), c, r}, kept(field));
  };
  if (broadening == bmDislocation) {
    // Reads the rows that ShowBroadening filled and no more, because the blank ones hold no
    // numbers. With a count of 2, rows 0 and 1 are read. The page does not change the count
    // itself.
    for (int r = 0; r < s.DislocationCount && r < MaxDislocationRows; ++r) {
      for (int k = 0; k < 3; ++k) {
        At(At(s.DislocationHKL1, r), k) = cellInt(k, r);
        At(At(s.DislocationHKL2, r), k) = cellInt(3 + k, r);
        At(At(s.DislocationHKL3, r), k) = cellInt(6 + k, r);
      }
      At(s.DislocationValue1, r) = cellReal(9, r, At(S->DislocationValue1, r));
      At(s.DislocationValue2, r) = cellReal(10, r, At(S->DislocationValue2, r));
    }
    // The fields come in pairs: i = 1 reads edits 2 and 3 into the second Gaussian and second
    // Lorentzian value.
    for (int i = 0; i < 3; ++i) {
      At(s.GausDis, i) =
          f.Real(At(ProbEdits, 2 * i), "Gaus Dis " + std::to_string(i + 1) + ":", kept(At(S->GausDis, i)));
      At(s.LorDis, i) =
          f.Real(At(ProbEdits, 2 * i + 1), "Lor Dis " + std::to_string(i + 1) + ":", kept(At(S->LorDis, i)));
    }
  }
  // What the refinement engine refuses is refused here, naming its field.
  const std::string sample = " of phase " + std::to_string(p) + " in histogram " + std::to_string(h);
  const bool refinedPO = POCheckBox->Checked();
  // A refusal with a positive PO value points at the h field of the direction, otherwise at the
  // value itself. The wording differs too: a refined value needs a direction, while one that is
  // not refined may also be set to 1.
  if (const std::string why = PreferredOrientationRefusal(s.PO, s.POH, s.POK, s.POL, refinedPO); !why.empty())
    f.Refuse("PO Value" + sample + ": " + why +
                 (refinedPO && s.PO > 0 ? "; give it one, or do not refine it: without one the refinement fails."
                                        : ", or 1 for none; the refinement engine refuses it so."),
             {s.PO > 0 ? POHEdit : POEdit});
  // A negative first asymmetry is named as the culprit; in the other cases the refusal points at
  // the second field.
  if (const std::string why = AsymmetryRefusal(profile, s.Asym1, s.Asym2); !why.empty())
    f.Refuse("Asymmetry" + sample + ": " + why + " with the profile " + TrimText(ProfileName(profile)) +
                 "; the refinement engine refuses it so.",
             {s.Asym1 < 0 ? Asym1Edit : Asym2Edit});
  // Refused numbers and the two engine checks above meet here, before the first write, so a bad
  // field cannot leave the model half updated.
  if (!f.Check()) return false;
  if (!Store) return true;

  TParameterList& P = Model->Parameters;
  // From here on the model is written. The histogram's profile and absorption are shared by its
  // phases, whereas the sample belongs to this one pair.
  H->Profile = profile;
  H->Absorption = mu;
  *S = s;
  const std::pair<TCheckBox*, TSampleParam> boxes[] = {
      {UCheckBox, spU},           {VCheckBox, spV},         {WCheckBox, spW},           {UanisoCheckBox, spUaniso},
      {L1CheckBox, spGam0},       {L2CheckBox, spGam1},     {L3CheckBox, spGam2},       {POCheckBox, spPO},
      {RCheckBox, spAbsorptionR}, {Asym1CheckBox, spAsym1}, {ExtCheckBox, spExtinction}};
  for (auto [box, type] : boxes) P.SetRefined(SampleParam(S->Histogram, S->Phase, type), box->Checked());
  H->AbsorptionModel = flat ? 1 : 0;
  if (flat) {
    P.SetRefined(SampleParam(S->Histogram, S->Phase, spPore), PoreCheckBox->Checked());
    P.SetRefined(SampleParam(S->Histogram, S->Phase, spRough), RoughCheckBox->Checked());
  }
  // A profile without the second asymmetry hides its box, which may still be checked from before.
  // The profile test turns the refinement off then, so no invisible parameter is refined.
  P.SetRefined(SampleParam(S->Histogram, S->Phase, spAsym2), HasSecondAsymmetry(profile) && Asym2CheckBox->Checked());
  const std::pair<TCheckBox*, TSampleParam> tof[] = {
      {CheckBoxa0, spTOFAlpha1}, {CheckBoxa1, spTOFAlpha2}, {CheckBoxb0, spTOFBeta1}, {CheckBoxb1, spTOFBeta2}};
  // The same rule for the TOF terms: a checked but hidden box counts as unchecked when the profile
  // has no time-of-flight widths.
  for (auto [box, type] : tof)
    P.SetRefined(SampleParam(S->Histogram, S->Phase, type), HasTimeOfFlightWidths(profile) && box->Checked());
  if (broadening == bmDislocation)
    for (int i = 0; i < 6; ++i)
      P.SetRefined(SampleParam(S->Histogram, S->Phase, Offset(spGausDis1, i)), At(ProbChecks, i)->Checked());
  // The snapshot must follow the writes, because RememberShown takes the profile from the
  // histogram, which by now holds the saved one.
  FDirty = false;
  RememberShown();
  return true;
}

bool TFormSample::ConfirmPage() { return SaveSample(); }

// The user is asked if the caller insists or AcceptChanges is off. Giving the page up merely
// clears FDirty; the controls keep their typed contents until something refills them.
bool TFormSample::LeavePage(bool AlwaysAsk) {
  return LeaveEditedPage(
      FDirty, AlwaysAsk || !AcceptChanges, [this] { return ConfirmPage(); }, [this] { FDirty = false; });
}

// Runs before the tab moves, so ShownHistogram is still the page being left. The profile list has
// to be put back here, since TabChange does not set it when just the phase changes; a rejected
// profile would otherwise carry over to the next phase and mark its page as edited.
void TFormSample::TabChanging(bool HistogramRow, bool& AllowChange) {
  if (FLoading) return;
  const bool wasDirty = FDirty;
  AllowChange = LeavePage(false);
  // A page given up goes back to the shown histogram's profile (and absorption).
  if (AllowChange && wasDirty && !FDirty) {
    if (THistogram* H = Model ? Model->Histogram(THistogramNo::Of(ShownHistogram())) : nullptr) {
      FLoading = true;
      ProfileComboBox->SetItemIndex(ProfileRow(H->Profile));
      if (HistogramRow) ComboBoxAbsorption->SetItemIndex(std::clamp(H->AbsorptionModel, 0, 1));
      FLoading = false;
    }
  }
}

// Runs after the tab has moved, so the tabs already name the new pair. The lists are set under
// FLoading and before UpdateSample, which lays out the page from them.
void TFormSample::TabChange(bool HistogramRow) {
  if (FLoading) return;
  if (THistogram* H = Model ? Model->Histogram(THistogramNo::Of(ShownHistogram())) : nullptr) {
    FLoading = true;
    ComboBoxAbsorption->SetItemIndex(std::clamp(H->AbsorptionModel, 0, 1));
    if (HistogramRow) ProfileComboBox->SetItemIndex(ProfileRow(H->Profile));
    FLoading = false;
  }
  UpdateSample();
  RememberShown();
}

void TFormSample::ProfileComboBoxChange(TObject*) {
  if (!FLoading) SetShape();
}

void TFormSample::ComboBoxAbsorptionChange(TObject*) {
  if (FLoading) return;
  // UpdateSample switches the flat plate fields on or off by the list. It also recomputes FDirty,
  // so the page has to be marked as edited after it and not before.
  UpdateSample();
  DirtySample(this);
}

void TFormSample::cbBroadeningChange(TObject*) {
  if (FLoading) return;
  // The chosen model goes into the sample at once; the rest of the page
  // keeps what was typed into it.
  int h = 0, p = 0;
  FindPage(h, p);
  TSample* S = Model ? Model->FindSample(THistogramNo::Of(h), TPhaseNo::Of(p)) : nullptr;
  if (!S) return;
  // During a run the model may not change, so the list goes back to the stored model; otherwise it
  // would show a choice that was not taken.
  if (RefuseModelEditDuringRun()) {
    FLoading = true;
    cbBroadening->SetItemIndex(std::clamp(S->BroadeningModel, 0, 4));
    FLoading = false;
    return;
  }
  // This write does not wait for OK, so giving the page up later does not take it back.
  S->BroadeningModel = std::clamp(cbBroadening->ItemIndex(), 0, 4);
  FLoading = true;
  ShowBroadening(S->BroadeningModel, *S);
  FLoading = false;
  DirtySample(this);
}

void TFormSample::Button1Click(TObject*) {
  // A refused page keeps the window open. After a save FDirty is already false when Close raises
  // the close question.
  if (!ConfirmPage()) return;
  Close();
}

// Passing true asks about edits even when AcceptChanges would let a change of tab save them
// silently.
void TFormSample::FormCloseQuery(TObject*, bool& CanClose) { CanClose = LeavePage(true); }

// Rebuilt at every opening, because phases may have been added or removed since the last one. The
// loop tests Model itself, so without a model the submenu is empty.
void TFormSample::PopupMenu1Popup(TObject*) {
  UsePhase1->Clear();
  for (int ph = 1; Model && ph <= Model->PhaseCount(); ++ph) {
    auto* item = new TTBItem(UsePhase1);
    item->SetName("Phase" + std::to_string(ph));
    item->SetCaption("Phase " + std::to_string(ph));
    item->SetOnClick([this, ph](TObject*) { UsePhaseClick(ph); });
    UsePhase1->Add(item);
  }
}

// Puts an instrument preset on the page without storing it. The profile goes first so that
// SetShape gives the fields their right captions, and since FLoading is off, SetShape also marks
// the page as edited. The preset has a single gamma: it goes into the first Lorentzian field and
// the other two become 0.
void TFormSample::UseInstrumentClick(TInstrumentNo i) {
  const TInstrument& preset = Instruments[i];
  ProfileComboBox->SetItemIndex(ProfileRow(preset.Profile));
  SetShape();
  UEdit->ShowNumber(static_cast<float>(preset.U), Fixed(static_cast<float>(preset.U)));
  VEdit->ShowNumber(static_cast<float>(preset.V), Fixed(static_cast<float>(preset.V)));
  WEdit->ShowNumber(static_cast<float>(preset.W), Fixed(static_cast<float>(preset.W)));
  Asym1Edit->ShowNumber(static_cast<float>(preset.Asym1), Fixed(static_cast<float>(preset.Asym1)));
  Asym2Edit->ShowNumber(static_cast<float>(preset.Asym2), Fixed(static_cast<float>(preset.Asym2)));
  L1Edit->ShowNumber(static_cast<float>(preset.gamma), Fixed(static_cast<float>(preset.gamma)));
  L2Edit->ShowNumber(0, Fixed(0));
  L3Edit->ShowNumber(0, Fixed(0));
}

// Copies the numbers of another phase in the same histogram onto the page. The page still belongs
// to its own pair, so OK saves them into the shown phase, and the refine boxes stay as they are.
void TFormSample::UsePhaseClick(int ph) {
  if (TSample* S = Model ? Model->FindSample(THistogramNo::Of(ShownHistogram()), TPhaseNo::Of(ph)) : nullptr)
    ShowValues(*S);
}

// Plots the width and the mixing over the histogram's range from the numbers on the page, saved or
// not. They are all read and checked before the peak window is shown, so a bad field leaves the
// old plot in place.
void TFormSample::Button4Click(TObject*) {
  THistogram* H = Model ? Model->Histogram(THistogramNo::Of(ShownHistogram())) : nullptr;
  if (!H || !FormPeak) return;
  TTypedNumbers read;
  const float u = read.Real(UEdit, LabelU->Caption()), v = read.Real(VEdit, LabelV->Caption()),
              w = read.Real(WEdit, LabelW->Caption());
  const float g0 = read.Real(L1Edit, LabelL1->Caption()), g1 = read.Real(L2Edit, LabelL2->Caption()),
              g2 = read.Real(L3Edit, LabelL3->Caption());
  if (!read.Check()) return;
  FormPeak->Show();
  FormPeak->Series1->RemoveAllPoints();
  FormPeak->Series3->RemoveAllPoints();
  // A hundred steps make 101 points with both ends included: from 10 to 110 the step is 1, and i =
  // 101 gives x = 110.
  const float step = (H->Stop.Value() - H->Start.Value()) / 100;
  const TProfile profile = ProfileOfRow(ProfileComboBox->ItemIndex());
  const TProfileInfo* row = FindProfile(profile);
  const bool tch = row && row->Peak == TPeakKind::Voigt;  // time of flight's too
  const TValueListGrowStepFor growStep(101);
  for (int i = 1; i <= 101; ++i) {
    const float x = H->Start.Value() + static_cast<float>(i - 1) * step;
    // The width functions take t, not x. At constant wavelength it is tan(theta), so x = 90 gives
    // tan 45 degrees = 1. For time of flight it is x divided by Wavelength1, with 0.01 in place of
    // a division by zero. For other kinds of histogram it stays 0.
    float t = 0;
    if (IsConstantWavelengthJob(H->Job))
      t = static_cast<float>(Tan(THistogramXOf<double>(x).TwoThetaOfConstantWavelength().Theta()));
    else if (H->IsTimeOfFlight()) t = H->Wavelength1 != 0 ? x / H->Wavelength1 : 0.01f;
    const float g = GaussianWidth(profile, u, v, w, t);
    // For time-of-flight profiles the Lorentzian part is the first term alone, the same at every
    // x.
    const float l = HasTimeOfFlightWidths(profile) ? g0 : LorentzianTerm(profile, g0, g1, g2, t);
    float fwhm = g, eta = l;
    // For Voigt peaks the Gaussian and Lorentzian widths are combined into one, and the mixing
    // follows from the Lorentzian share of it. A width of 0 gives a mixing of 0 and avoids
    // dividing by it. Other profiles plot the two terms as they are.
    if (tch) {
      fwhm = TCHWidth(g, l);
      eta = fwhm != 0 ? TCHMixing(l / fwhm) : 0.0f;
    }
    // The first point that is not finite ends the plot; the points added before it stay on the
    // chart.
    if (!std::isfinite(fwhm) || !std::isfinite(eta)) {
      ShowMessage("Opps...");
      break;
    }
    FormPeak->Series1->AddXYPoint(x, fwhm);
    FormPeak->Series3->AddXYPoint(x, eta);
  }
  FormPeak->Chart1->Invalidate();
  FormPeak->SetValues(profile, u, v, w, g0, g1, g2);
}
