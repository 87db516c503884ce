// The phases window: one tab per phase with its cell, space group and atoms; fills the pages and stores them back.
#include "app/editors/phaseswindow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/components/atomgrid.h"
#include "app/components/helpnotice.h"
#include "app/components/popupmenus.h"
#include "app/editors/pagefields.h"
#include "app/state/programstate.h"
#include "model/crystal.h"
#include "model/inputcolumns.h"
#include "platform/dialogs.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/format.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"
#include "refinement/refine.h"
#include "toolbar/items.h"
#include "toolbar/popup_menu.h"

TStartUpWindow<TPhaseForm> PhaseForm;

ZV_CLASS_IMPL_NOPROPS(TPhaseForm, TForm)

namespace {

// The atom value a column shows; none for the other columns and outside the grid.
std::optional<TAtomParam> ValueShown(std::optional<TAtomColumn> c) {
  if (!c || !IsValueColumn(*c)) return std::nullopt;
  return ColumnInfo(*c).Value;
}

std::string Trimmed(const std::string& s) { return std::string(TrimView(s)); }

// A number the page shows of itself (a multiplicity); 0 when there is none.
int ShownInt(const std::string& text) {
  const TTypedNumber n = ReadTypedNumber(text, TNumberRule::Integer(), TNumberText::Shown);
  return n.Ok ? static_cast<int>(n.Value) : 0;
}

// A cell length or angle tied to another: its text, and the number behind it
// while the program shows it.
void CopyBoxText(TEdit* To, const TEdit* From) {
  if (const std::optional<double> shown = From->ShownNumber()) To->ShowNumber(*shown, From->Text());
  else To->SetText(From->Text());
}

// The occupancy of an atom filling its site (site multiplicity over the
// general one) as the program writes it.
std::string FullOccupancyText(int Site, int General) {
  return General == 0 ? "0.0" : RealToStrFixed(static_cast<double>(Site) / General, 7, 5);
}

// What the refinement engine takes of an atom's values.
TNumberRule AtomValueRule(TAtomParam t) {
  namespace L = EngineValueLimits;
  if (t >= apX && t <= apZ) return TNumberRule::Single().Within(-L::MaxCoordinate, L::MaxCoordinate);
  if (t == apN) return TNumberRule::Single();
  return TNumberRule::Single().Within(-L::MaxDisplacement, L::MaxDisplacement);
}

// The page's edit boxes and lists are a pixel higher than the other windows'
// (and its vary boxes as much larger).
constexpr int kPageLineHeight = 22;
constexpr int kPageCheckSize = 18;

}  // namespace

// ---------------------------------------------------------------------------
// The window

// Builds the phases window: the tab row of phases, the phase's calculation
// method, space group and cell with their vary boxes, the atom grid, the
// buttons, the file dialogs of the imports, and the menus of the tab row
// and the grid.
TPhaseForm::TPhaseForm(TComponent* AOwner) : TForm(AOwner), FAtomClipboard(std::make_unique<TAtom>()) {
  SetName("PhaseForm");
  SetCaption("Phases");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  SetClientWidth(760);
  SetClientHeight(440);
  SetKeyPreview(true);

  TabControl1 = new TTabControl(this);
  TabControl1->SetName("TabControl1");
  TabControl1->SetParent(this);
  TabControl1->SetBounds(4, 4, 752, 394);
  // The page and its atom grid take what the window grows by; the buttons
  // keep to the bottom right corner.
  TabControl1->SetAnchors({akLeft, akTop, akRight, akBottom});
  TabControl1->OnChanging = [this](TObject* s, bool& a) { TabControl1Changing(s, a); };
  TabControl1->OnChange = [this](TObject* s) { TabControl1Change(s); };
  TWinControl* page = TabControl1;
  const int top = 30;

  // Everything above the grid fits the window's least width.
  NewLabel(this, page, "Title", 10, top + 4);
  PhaseTitleEdit = NewEdit(this, page, "PhaseTitleEdit", 60, top, 250, kPageLineHeight);
  NewLabel(this, page, "Method", 320, top + 4);
  cbCalcMethod = NewList(this, page, "cbCalcMethod", 372, top, 100, {"Normal", "Le Bail"}, kPageLineHeight);
  cbCalcMethod->SetItemIndex(0);
  cbRecycle = NewCaptionedCheck(this, page, "cbRecycle", "Recycle", 486, top + 2, 80, "", 18);
  cbRecycle->SetVisible(false);

  NewLabel(this, page, "Space group", 10, top + 34);
  SpaceGroupEdit = NewTypingList(this, page, "SpaceGroupEdit", 90, top + 30, 130, kPageLineHeight);
  SpaceGroupEdit->SetDropDownCount(16);
  SGLabel = NewLabel(this, page, "Triclinic", 230, top + 34);
  NewLabel(this, page, "General multiplicity:", 340, top + 34);
  lbMult = NewLabel(this, page, "1", 470, top + 34);
  NewLabel(this, page, "Z", 520, top + 34);
  ZEdit = NewEdit(this, page, "ZEdit", 536, top + 30, 50, kPageLineHeight);

  // The cell: a label, an edit and its vary box per value.
  const char* cellNames[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
  TEdit** edits[6] = {&aEdit, &bEdit, &cEdit, &alphaEdit, &betaEdit, &gammaEdit};
  TCheckBox** boxes[6] = {&aCheckBox, &bCheckBox, &cCheckBox, &alphaCheckBox, &betaCheckBox, &gammaCheckBox};
  for (int i = 0; i < 6; ++i) {
    const int x = 10 + i * 100;
    NewLabel(this, page, cellNames[i], x, top + 64);
    *edits[i] = NewEdit(this, page, std::string(cellNames[i]) + "Edit", x, top + 80, 76, kPageLineHeight);
    *boxes[i] = NewCheck(this, page, std::string(cellNames[i]) + "CheckBox", x + 80, top + 82, kPageCheckSize);
  }
  NewLabel(this, page, "Phase scale", 10, top + 110);
  PhaseScaleEdit = NewEdit(this, page, "PhaseScaleEdit", 10, top + 126, 110, kPageLineHeight);
  PhaseScaleCheckBox = NewCheck(this, page, "PhaseScaleCheckBox", 124, top + 128, kPageCheckSize);
  NewLabel(this, page, "Overall B", 154, top + 110);
  IsoThermalEdit = NewEdit(this, page, "IsoThermalEdit", 154, top + 126, 90, kPageLineHeight);
  IsoThermalCheckBox = NewCheck(this, page, "IsoThermalCheckBox", 248, top + 128, kPageCheckSize);

  CreateAtomGrid(page);
  for (const TAtomColumnInfo& c : AtomColumns) SetGridCell(c.Column, 0, c.Header);

  ButtonOK = NewButton(this, this, "OK", 500, 408);
  ButtonOK->SetName("ButtonOK");
  ButtonOK->OnClick = [this](TObject* s) { ButtonOKClick(s); };
  ButtonCancel = NewButton(this, this, "Cancel", 586, 408);
  ButtonCancel->SetName("ButtonCancel");
  ButtonCancel->OnClick = [this](TObject* s) { ButtonCancelClick(s); };
  ButtonHelp = NewButton(this, this, "Help", 672, 408);
  ButtonHelp->SetName("ButtonHelp");
  ButtonHelp->OnClick = [this](TObject* s) { ButtonHelpClick(s); };
  for (TButton* b : {ButtonOK, ButtonCancel, ButtonHelp}) b->SetAnchors({akRight, akBottom});

  OpenDialog1 = new TOpenDialog(this);
  SaveDialog1 = new TSaveDialog(this);

  // Change handlers.
  for (TEdit* e : {PhaseTitleEdit, ZEdit, bEdit, cEdit, betaEdit, gammaEdit, PhaseScaleEdit, IsoThermalEdit})
    e->OnChange = [this](TObject* s) { DirtyPhase(s); };
  aEdit->OnChange = [this](TObject* s) { aEditChange(s); };
  alphaEdit->OnChange = [this](TObject* s) { aEditChange(s); };
  for (TCheckBox* b : {aCheckBox, bCheckBox, cCheckBox, alphaCheckBox, betaCheckBox, gammaCheckBox, PhaseScaleCheckBox,
                       IsoThermalCheckBox, cbRecycle})
    b->OnClick = [this](TObject* s) { DirtyPhase(s); };
  SpaceGroupEdit->OnChange = [this](TObject* s) { SpaceGroupEditChange(s); };
  SpaceGroupEdit->OnSelect = [this](TObject* s) { SpaceGroupEditChange(s); };
  SpaceGroupEdit->OnKeyPress = [this](TObject* s, char& k) { SpaceGroupEditKeyPress(s, k); };
  cbCalcMethod->OnChange = [this](TObject* s) { cbCalcMethodChange(s); };

  // The tab row's menu.
  PopupMenu2 = NewDockPopupMenu(this, [this](TObject* s) { PopupMenu2Popup(s); });
  AddPopupItem(PopupMenu2, "Cut", nullptr);
  AddPopupItem(PopupMenu2, "Copy", nullptr);
  AddPopupItem(PopupMenu2, "Paste", nullptr);
  AddPopupSeparator(PopupMenu2);
  New1 = AddPopupItem(PopupMenu2, "New", [this](TObject* s) { New1Click(s); });
  FClearPhase = new TDeleteCommand(
      this, [this] { return PhaseDoomed(MenuPhase(), true); },
      [this](const TRemovalConsent& Asked) { ClearPage(MenuPhase(), Asked); });
  Clear1 = FClearPhase->AddItem(PopupMenu2, "Clear");
  FDeletePhase = new TDeleteCommand(
      this, [this] { return PhaseDoomed(MenuPhase(), false); },
      [this](const TRemovalConsent& Asked) { DeletePhase(MenuPhase(), Asked); },
      [] { return !RefuseModelEditDuringRun(); });
  Delete1 = FDeletePhase->AddItem(PopupMenu2, "Delete");
  AddPopupSeparator(PopupMenu2);
  AddtoDatabase1 = AddPopupItem(PopupMenu2, "Add to Database", [this](TObject* s) { AddtoDatabase1Click(s); });
  SelectfromDatabase1 =
      AddPopupItem(PopupMenu2, "Select from Database", [this](TObject* s) { SelectfromDatabase1Click(s); });
  ReadfromInputfile1 =
      AddPopupItem(PopupMenu2, "Read Phase from Input file", [this](TObject* s) { ReadfromInputfile1Click(s); });
  ReadPhasefromCIFFile1 =
      AddPopupItem(PopupMenu2, "Read Phase from CIF File", [this](TObject* s) { ReadPhasefromCIFFile1Click(s); });
  TabControl1->SetPopupMenu(PopupMenu2);

  // The atom grid's menu.
  PopupMenu1 = NewDockPopupMenu(this, nullptr);
  // Cut copies the row first; a row that cannot be copied stays.
  FCutAtom = new TDeleteCommand(
      this, [this] { return RowDoomed(); }, [this](const TRemovalConsent& Asked) { DeleteAtomRow(Asked); },
      [this] {
        FRowCopied = false;
        Copy1Click(this);
        return FRowCopied;
      });
  Cut1 = FCutAtom->AddItem(PopupMenu1, "Cut");
  FRowItems.push_back(Cut1);
  FRowItems.push_back(AddPopupItem(PopupMenu1, "Copy", [this](TObject* s) { Copy1Click(s); }));
  // A paste over a row that holds an atom replaces it: asked as a delete is.
  FPasteAtom = new TDeleteCommand(
      this, [this] { return PasteDoomed(); }, [this](const TRemovalConsent& Asked) { PasteAtomRow(Asked); });
  FRowItems.push_back(FPasteAtom->AddItem(PopupMenu1, "Paste"));
  AddPopupSeparator(PopupMenu1);
  AddPopupItem(PopupMenu1, "Add Atom", [this](TObject* s) { AddAtom1Click(s); });
  FDeleteAtom = new TDeleteCommand(
      this, [this] { return RowDoomed(); }, [this](const TRemovalConsent& Asked) { DeleteAtomRow(Asked); });
  DeleteAtom1 = FDeleteAtom->AddItem(PopupMenu1, "Delete Atom");
  FDeleteAtom->AddKey(AtomGrid, VK_DELETE);
  FRowItems.push_back(DeleteAtom1);
  FRowItems.push_back(
      AddPopupItem(PopupMenu1, "Set atom occupancy to full", [this](TObject* s) { SetOccupancyClick(s); }));
  AddPopupItem(PopupMenu1, "Set all atoms to full occupancies", [this](TObject* s) { SetAllOccupanciesClick(s); });
  AddPopupSeparator(PopupMenu1);
  AddPopupItem(PopupMenu1, "Read atoms from text file", [this](TObject* s) { ReadfromFile1Click(s); });
  AddPopupItem(PopupMenu1, "Read EXPO xyz file", [this](TObject* s) { ReadEXPOxyzfile1Click(s); });
  AddPopupItem(PopupMenu1, "Read from Excel file", [this](TObject* s) { ReadExcelClick(s); });
  AddPopupItem(PopupMenu1, "Save to Excel file", [this](TObject* s) { SavetoExcelfile1Click(s); });
  AddPopupSeparator(PopupMenu1);
  AddPopupItem(PopupMenu1, "XYZ transformation", [this](TObject* s) { XYZtransformation1Click(s); });
  SetGridPopup(PopupMenu1);

  OnShow = [this](TObject* s) { FormShow(s); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
  // Laid out for 96 pixels per inch.
  ScaleToScreen();
}

TPhaseForm::~TPhaseForm() {
  PhaseForm.Forget(this);
  if (GetLastActiveControl() && GetLastActiveControl()->Owner() == this) SetLastActiveControl(nullptr);
}

int TPhaseForm::CurrentPhase() const { return TabControl1->TabIndex() + 1; }

TEdit* TPhaseForm::CellEdit(int i) const {
  TEdit* const e[6] = {aEdit, bEdit, cEdit, alphaEdit, betaEdit, gammaEdit};
  return e[i];
}

TCheckBox* TPhaseForm::CellBox(int i) const {
  TCheckBox* const b[6] = {aCheckBox, bCheckBox, cCheckBox, alphaCheckBox, betaCheckBox, gammaCheckBox};
  return b[i];
}

void TPhaseForm::DirtyPhase(TObject*) {
  if (FLoading) return;
  FDirty = true;
}

void TPhaseForm::RebuildTabs() {
  const int keep = TabControl1->TabIndex();
  TabControl1->Tabs()->Clear();
  const int n = Model ? Model->PhaseCount() : 0;
  for (int i = 1; i <= n; ++i) TabControl1->Tabs()->Add("Phase" + std::to_string(i));
  if (n > 0) TabControl1->SetTabIndex(std::clamp(keep, 0, n - 1));
  FShownTab = TabControl1->TabIndex();
}

void TPhaseForm::FormShow(TObject*) {
  const int ppi = Screen ? Screen->PixelsPerInch() : 96;
  SetMinWidth(static_cast<int>(std::lround(ppi * 565.0 / 96 + 60)));
  SetMinHeight(static_cast<int>(std::lround(ppi * 2.5 + 60)));
  FMenuTab = -1;
  FLoading = true;
  SpaceGroupEdit->Items()->Clear();
  for (const std::string& s : SpaceGroupTable) SpaceGroupEdit->Items()->Add(s);
  RebuildTabs();
  for (const TAtomColumnInfo& c : AtomColumns) SetGridColWidth(c.Column, c.Width);
  FillScatterSymbolList();
  if (Model)
    for (const auto& h : Model->Histograms)
      for (const auto& f : h->ScatterFactors.Items)
        if (ScatterSymbols->IndexOf(f->Symbol) < 0) ScatterSymbols->Add(f->Symbol);
  ScatterSymbols->Sort();
  SetTypeChoices(*ScatterSymbols);
  FLoading = false;
  FPending.clear();
  ForgetModelEdits();
  UpdateForm();
  FDirty = false;
}

void TPhaseForm::UpdateForm() {
  const std::optional<TPhaseNo> shown = TPhaseNo::Of(CurrentPhase());
  TPhase* phase = Model ? Model->Phase(shown) : nullptr;
  if (!phase) return;
  // An edit left open would store its text over the page filled now.
  EndGridEdit();
  const TPhaseNo p = *shown;
  FPage.Fill(phase->Lifetime);
  FLoading = true;
  FPending.clear();
  PhaseTitleEdit->SetText(phase->Title);
  cbCalcMethod->SetItemIndex(phase->CalcMethod == 1 ? 1 : 0);
  SpaceGroupEdit->SetText(UpperCase(phase->SpaceGroup));
  ZEdit->SetText(std::to_string(phase->Z));
  const float cell[6] = {
      phase->A, phase->B, phase->C, phase->Alpha.Degrees(), phase->Beta.Degrees(), phase->Gamma.Degrees()};
  for (int i = 0; i < 6; ++i) {
    CellEdit(i)->ShowNumber(cell[i], RealToStrFixed(cell[i], 8, 5));
    CellBox(i)->SetChecked(Model->IsRefined(PhaseParam(p, Offset(ppA, i))));
  }
  PhaseScaleEdit->ShowNumber(phase->Scale, FloatToStrF(phase->Scale, ffGeneral, 7, 2));
  IsoThermalEdit->ShowNumber(phase->IsoThermal, RealToStrFixed(phase->IsoThermal, 8, 5));
  PhaseScaleCheckBox->SetChecked(Model->IsRefined(PhaseParam(p, ppScale)));
  IsoThermalCheckBox->SetChecked(Model->IsRefined(PhaseParam(p, ppIsoThermal)));
  const bool leBail = phase->CalcMethod == 1;
  SetGridEnabled(!leBail);
  cbRecycle->SetVisible(leBail);
  cbRecycle->SetChecked(leBail && Model->RecycleLeBail == 1);

  const int n = phase->AtomCount();
  SetGridRowCount(std::max(n, 1) + 1);
  if (n == 0) {
    ClearGrid(1);
    SetRowOrigin(1, 0);
  }
  for (const TAtomNo a : phase->AtomNumbers()) {
    const TAtom* atom = phase->Atom(a);
    const int r = a.Value();  // the grid shows atom a in row a
    SetGridCell(TAtomColumn::Number, r, std::to_string(r));
    SetGridCell(TAtomColumn::Name, r, atom->Label);
    SetGridCell(TAtomColumn::Type, r, atom->AtomType);
    for (const auto t : ParamTypes(apX, apB23)) {
      ShowGridNumber(ValueColumn(t), r, *atom->Value(t), RealToStrFixed(*atom->Value(t), 7, 5));
      SetVaryCell(VaryColumn(t), r, Model->IsRefined(AtomParam(p, a, t)));
    }
    SetRowOrigin(r, r);
  }
  std::vector<int> atoms;
  for (const TAtomNo a : phase->AtomNumbers()) atoms.push_back(a.Value());
  FAtomsOnPage.Fill(std::move(atoms));
  FLoading = false;
  UpdateMult();
  UpdateSpaceGroup();
  FDirty = false;
  FShown = TTypedValues::Of(this, RowKeys());
}

void TPhaseForm::ClearGrid(int n) {
  SetGridCell(TAtomColumn::Number, n, std::to_string(n));
  for (const TAtomColumnInfo& c : AtomColumns) {
    if (c.Column == TAtomColumn::Number) continue;
    if (c.Vary) SetVaryCell(c.Column, n, false);
    else SetGridCell(c.Column, n, "");
  }
}

void TPhaseForm::UpdateSpaceGroup() {
  const std::string sg = SpaceGroupEdit->Text();
  const TSpaceGroupInfo info = SpaceGroupInfo(sg);
  SGLabel->SetCaption(CrystalClassRow(info.CrystalClass).Name);
  lbMult->SetCaption(std::to_string(GeneralMultiplicity(sg)));
  UpdateMult();
  SetLattice(info.CrystalClass, info.AxisCode);
}

void TPhaseForm::SetLattice(TCrystalClass LatticeClass, int SecondCode) {
  FLatticeClass = LatticeClass;
  const bool loading = FLoading;
  FLoading = true;
  for (int i = 0; i < 6; ++i) {
    CellEdit(i)->SetEnabled(true);
    CellBox(i)->SetEnabled(true);
  }
  auto fix = [&](int i, const char* v) {
    CellEdit(i)->SetEnabled(false);
    CellEdit(i)->ShowNumber(ReadTypedNumber(v, TNumberRule::Double(), TNumberText::Shown).Value, v);
    CellBox(i)->SetEnabled(false);
    CellBox(i)->SetChecked(false);
  };
  auto tie = [&](int i, int to) {
    CellEdit(i)->SetEnabled(false);
    CopyBoxText(CellEdit(i), CellEdit(to));
    CellBox(i)->SetEnabled(false);
    CellBox(i)->SetChecked(false);
  };
  const TCrystalClassInfo& row = CrystalClassRow(LatticeClass);
  for (const auto& [follower, leader] : row.Ties) tie(follower, leader);
  const bool axisKnown = SecondCode >= 1 && SecondCode <= 3;
  for (int j = 0; j < 3; ++j)
    if (At(row.Angles, j) && (!row.UniqueAxis || (axisKnown && j + 1 != SecondCode))) fix(3 + j, At(row.Angles, j));
  FLoading = loading;
}

void TPhaseForm::aEditChange(TObject* Sender) {
  // Tied values follow what they are tied to as it is typed.
  for (const auto& [follower, leader] : CrystalClassRow(FLatticeClass).Ties)
    if (Sender == CellEdit(leader)) CopyBoxText(CellEdit(follower), CellEdit(leader));
  DirtyPhase(Sender);
}

void TPhaseForm::UpdateMult() {
  const std::string sg = SpaceGroupEdit->Text();
  for (int r = 1; r < GridRowCount(); ++r) {
    const TTypedNumber x = ReadTypedNumber(GridCell(TAtomColumn::X, r)),
                       y = ReadTypedNumber(GridCell(TAtomColumn::Y, r)),
                       z = ReadTypedNumber(GridCell(TAtomColumn::Z, r));
    const bool ok = x.Ok && y.Ok && z.Ok;
    SetGridCell(
        TAtomColumn::Mult, r,
        ok ? std::to_string(SiteMultiplicity(sg, TFractionalF(static_cast<float>(x.Value), static_cast<float>(y.Value),
                                                              static_cast<float>(z.Value))))
           : "0");
  }
}

void TPhaseForm::SpaceGroupEditKeyPress(TObject*, char& Key) {
  if (Key != '\r') return;
  const std::string t = Trimmed(SpaceGroupEdit->Text());
  // Digits alone are a number of the table; anything else is a symbol.
  const bool digits = !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  const TTypedNumber n =
      ReadTypedNumber(digits ? t : std::string(), TNumberRule::Integer(1, static_cast<double>(SpaceGroupTable.size())));
  if (n.Ok) SpaceGroupEdit->SetText(SpaceGroupTable[static_cast<std::size_t>(n.Value) - 1]);
  SpaceGroupEditChange(SpaceGroupEdit);
}

void TPhaseForm::SpaceGroupEditChange(TObject* Sender) {
  DirtyPhase(Sender);
  // The user's symbol moves the sites; a page being filled shows what the model holds.
  const std::vector<bool> follow = FLoading ? std::vector<bool>() : RowsFollowingSite();
  UpdateSpaceGroup();
  FollowSites(follow);
}

void TPhaseForm::cbCalcMethodChange(TObject* Sender) {
  DirtyPhase(Sender);
  const bool leBail = cbCalcMethod->ItemIndex() == 1;
  SetGridEnabled(!leBail);
  cbRecycle->SetVisible(leBail);
}

bool TPhaseForm::SaveChanges() { return StorePage(true); }

bool TPhaseForm::CheckPage() { return StorePage(false); }

bool TPhaseForm::StorePage(bool Store) {
  const std::optional<TPhaseNo> shown = TPhaseNo::Of(CurrentPhase());
  TPhase* phase = Model ? Model->Phase(shown) : nullptr;
  if (!phase) return !Store;
  EndGridEdit();
  if (Store && RefuseModelEditDuringRun()) return false;
  const TPhaseNo p = *shown;
  const bool leBail = cbCalcMethod->ItemIndex() == 1;

  // Everything is read and checked before anything is stored, each number
  // as the input file keeps it.
  namespace L = EngineValueLimits;
  TTypedNumbers read;
  const TInputFileColumns file(*Model);
  const char* cellNames[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
  double cell[6] = {};
  for (int i = 0; i < 6; ++i)
    cell[i] = read.Real(CellEdit(i), cellNames[i],
                        (i < 3 ? TNumberRule::Single().Within(L::MinCellLength, L::MaxCellLength)
                               : TNumberRule::Single().Within(L::MinCellAngle, L::MaxCellAngle))
                            .KeptAs(file.Of(*phase->Value(Offset(ppA, i)))));
  const float scale = read.Real(PhaseScaleEdit, "the phase scale", TNumberRule::Single().KeptAs(file.Of(phase->Scale)));
  const float thermal = leBail ? 0.0f
                               : read.Real(IsoThermalEdit, "the overall thermal factor",
                                           TNumberRule::Single()
                                               .Within(-L::MaxDisplacement, L::MaxDisplacement)
                                               .KeptAs(file.Of(phase->IsoThermal)));
  // The input file keeps Z in four columns, and reads 0 as 1.
  const int z = read.Int(ZEdit, "Z", TNumberRule::Integer(1, 9999));
  if (read.Ok() && CellShape(TDegrees::FromDegrees(cell[3]), TDegrees::FromDegrees(cell[4]),
                             TDegrees::FromDegrees(cell[5])) < L::MinCellShape)
    read.Refuse("The angles " + Trimmed(CellEdit(3)->Text()) + ", " + Trimmed(CellEdit(4)->Text()) + " and " +
                    Trimmed(CellEdit(5)->Text()) + " of the cell of phase " + std::to_string(p.Value()) +
                    " leave it almost no volume: the refinement engine refuses such a cell.",
                {CellEdit(3)});
  struct TRowValues {
    int Row;
    std::array<float, 11> Values;
  };
  std::vector<TRowValues> rows;
  for (int r = 1; r < GridRowCount(); ++r) {
    // A row without anything typed in it is no atom.
    if (!RowTyped(r)) continue;
    TRowValues v{r, {}};
    for (const auto t : ParamTypes(apX, apB23)) {
      const std::string text = GridCell(ValueColumn(t), r);
      // The anisotropic values may be left empty (0); every other value must be a number.
      if (t >= apB11 && Trimmed(text).empty()) continue;
      const std::optional<TAtomNo> from = TAtomNo::Of(RowOrigin(r));
      const TAtom* origin = from ? phase->Atom(*from) : nullptr;
      const double current = origin ? *origin->Value(t) : std::numeric_limits<double>::quiet_NaN();
      At(v.Values, t - apX) =
          read.Real(text, AtomField(ColumnInfo(ValueColumn(t)).Header, r), GridPlace(ValueColumn(t), r),
                    AtomValueRule(t).KeptAs(file.OfList(phase, static_cast<int>(t), current)));
    }
    // An atom the engine finds no scattering factor for stops every run.
    const std::string type = ToSymbol4(GridCell(TAtomColumn::Type, r));
    for (const THistogramNo h : Model->HistogramNumbers()) {
      if (leBail || !read.Ok()) break;
      if (!HasScatteringFactor(type, *Model->Histogram(h)))
        read.Refuse(AtomField("The type", r) + ": " + NoScatteringFactorText(type, *Model->Histogram(h), h.Value()),
                    GridPlace(TAtomColumn::Type, r));
    }
    rows.push_back(v);
  }
  // The page is written back by difference: an atom of the model the page
  // lost goes only when a command of the page took it off, asked.
  const int oldCount = phase->AtomCount();
  std::vector<int> onPage, inModel;
  for (const TRowValues& v : rows) onPage.push_back(RowOrigin(v.Row));
  for (const TAtomNo a : phase->AtomNumbers()) inModel.push_back(a.Value());
  for (const int k : FAtomsOnPage.Unasked(inModel, onPage)) {
    if (!read.Ok()) break;
    const std::string named =
        "atom " + std::to_string(k) + " (" + MessageCut(Trimmed(phase->Atom(*TAtomNo::Of(k))->Label)) + ")";
    const int r = RowOfOrigin(k);
    read.Refuse(r >= 1 ? "Row " + std::to_string(r) + " holds nothing, but it stands for " + named + " of phase " +
                             std::to_string(p.Value()) +
                             ": type its values, or take it off with Delete Atom. The model keeps it."
                       : "The page lost " + named + " of phase " + std::to_string(p.Value()) +
                             " without Delete Atom, Cut or a paste over its row: the model keeps it.",
                GridPlace(TAtomColumn::Name, r >= 1 ? r : 1));
  }
  if (!read.Check()) return false;
  if (!Store) return true;

  TParameterList& list = Model->Parameters;
  // The page shows the space group upper-cased, and ties b and c to a
  // refined a by the lattice class: the one goes into the model only when the
  // user changed it, the other when the user changed the space group or the
  // cell, so that an edit undone by hand leaves the model as it was.
  const TTypedValues changed = TTypedValues::Of(this, RowKeys()).Besides(FShown);
  bool cellChanged = changed.Holds(SpaceGroupEdit);
  for (int i = 0; i < 6; ++i) cellChanged = cellChanged || changed.Holds(CellEdit(i)) || changed.Holds(CellBox(i));
  phase->Title = PhaseTitleEdit->Text();
  phase->CalcMethod = leBail ? 1 : 0;
  if (changed.Holds(SpaceGroupEdit)) phase->SpaceGroup = Utf8Left(UpperCase(SpaceGroupEdit->Text()), 20);
  phase->Z = z;
  phase->A = static_cast<float>(cell[0]);
  phase->B = static_cast<float>(cell[1]);
  phase->C = static_cast<float>(cell[2]);
  phase->Alpha = TDegreesF::FromDegrees(static_cast<float>(cell[3]));
  phase->Beta = TDegreesF::FromDegrees(static_cast<float>(cell[4]));
  phase->Gamma = TDegreesF::FromDegrees(static_cast<float>(cell[5]));
  phase->Scale = scale;
  if (leBail) {
    Model->RecycleLeBail = cbRecycle->Checked() ? 1 : 0;
    phase->IsoThermal = 0;
  } else {
    phase->IsoThermal = thermal;
  }
  // A box shows a value tied to another as refined: stored unchanged it
  // would refine on its own.
  const std::pair<TCheckBox*, TPhaseParam> boxes[] = {{PhaseScaleCheckBox, ppScale},
                                                      {IsoThermalCheckBox, ppIsoThermal},
                                                      {CellBox(0), ppA},
                                                      {CellBox(1), ppB},
                                                      {CellBox(2), ppC},
                                                      {CellBox(3), ppAlpha},
                                                      {CellBox(4), ppBeta},
                                                      {CellBox(5), ppGamma}};
  for (const auto& [box, type] : boxes)
    if (changed.Holds(box)) list.SetRefined(PhaseParam(p, type), box->Checked());
  if (aCheckBox->Checked() && cellChanged) {
    auto tieToA = [&](TPhaseParam t) {
      list.AddConstraint(TParameter(PhaseParam(p, ppA), 1), TParameter(PhaseParam(p, t), 1));
    };
    const TPhaseParam cell[6] = {ppA, ppB, ppC, ppAlpha, ppBeta, ppGamma};
    for (const int v : CrystalClassRow(FLatticeClass).RefinedWithA) tieToA(cell[v]);
  }

  // The atoms by difference. Those the page's commands took off go, each
  // with the warrant its command gave, the highest first so that the lower
  // keep their numbers; every other atom keeps its object, refinements and
  // constraints, in the order of the rows; a row added since is a new atom.
  std::vector<int> leaving = FAtomsOnPage.Leaving(onPage);
  std::sort(leaving.rbegin(), leaving.rend());
  for (const int k : leaving)
    FAtomsOnPage.WriteRemoval(k, [&](const TRemovalConsent& asked) { Model->DeleteAtom(p, *TAtomNo::Of(k), asked); });
  // Row k's atom as the phase numbers it now: kept, or new at the end.
  std::vector<int> from;
  std::vector<bool> taken(static_cast<std::size_t>(oldCount) + 1, false);
  for (const TRowValues& v : rows) {
    const int origin = RowOrigin(v.Row);
    if (origin >= 1 && origin <= oldCount && !At(taken, origin) &&
        std::find(leaving.begin(), leaving.end(), origin) == leaving.end()) {
      At(taken, origin) = true;
      const auto below = std::count_if(leaving.begin(), leaving.end(), [origin](int k) { return k < origin; });
      from.push_back(origin - static_cast<int>(below));
    } else {
      phase->AddAtom(std::make_unique<TAtom>());
      from.push_back(phase->AtomCount());
    }
  }
  std::vector<int> newNumbers(from.size(), 0);
  for (std::size_t k = 0; k < from.size(); ++k)
    newNumbers[static_cast<std::size_t>(from[k] - 1)] = static_cast<int>(k + 1);
  // Each atom is on a row once, so the two orders name each atom once.
  if (!list.MoveAtoms(p, newNumbers) || !phase->ArrangeAtoms(from))
    throw std::logic_error("The atom rows of phase " + std::to_string(p.Value()) + " do not name each atom once.");
  std::vector<int> rowAtom(static_cast<std::size_t>(GridRowCount()), 0);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const int r = rows[k].Row;
    const TAtomNo a = TAtomNo::OfIndex(static_cast<int>(k));
    TAtom* atom = phase->Atom(a);
    atom->Label = ToLabel4(GridCell(TAtomColumn::Name, r));
    atom->AtomType = ToSymbol4(GridCell(TAtomColumn::Type, r));
    for (const auto t : ParamTypes(apX, apB23)) *atom->Value(t) = At(rows[k].Values, t - apX);
    for (const auto t : ParamTypes(apX, apB23))
      list.SetRefined(AtomParam(p, a, t), !leBail && CellChecked(VaryColumn(t), r));
    At(rowAtom, r) = a.Value();
  }
  if (!leBail)
    for (const TPendingConstraint& c : FPending) {
      const int r1 = RowOfOrigin(c.FirstOrigin), r2 = RowOfOrigin(c.SecondOrigin);
      const std::optional<TAtomNo> a1 = TAtomNo::Of(r1 > 0 ? At(rowAtom, r1) : 0),
                                   a2 = TAtomNo::Of(r2 > 0 ? At(rowAtom, r2) : 0);
      if (!a1 || !a2) continue;
      TParameter second(AtomParam(p, *a2, c.SecondType), 1);
      second.Multiplier = c.Factor;
      list.AddConstraint(TParameter(AtomParam(p, *a1, c.FirstType), 1), second);
    }
  FPending.clear();
  // The rows now stand for the atoms they were saved as.
  for (int r = 1; r < GridRowCount(); ++r) {
    const int a = At(rowAtom, r);
    SetRowOrigin(r, a);
  }
  std::vector<int> saved;
  for (const TAtomNo a : phase->AtomNumbers()) saved.push_back(a.Value());
  FAtomsOnPage.Fill(std::move(saved));
  FDirty = false;
  FShown = TTypedValues::Of(this, RowKeys());
  MainUpdateForm();
  return true;
}

bool TPhaseForm::ConfirmPage() { return SaveChanges(); }

TTypedValues TPhaseForm::Unconfirmed() {
  // A cell being typed in counts with what it holds.
  EndGridEdit();
  return TTypedValues::Of(this, RowKeys()).Besides(FShown);
}

void TPhaseForm::PutUnconfirmed(const TTypedValues& Changes) {
  const std::vector<TPendingConstraint> pending = FPending;
  // The atoms the page's commands took off stay taken off.
  TPageList<int> onPage = std::move(FAtomsOnPage);
  ShowModel();
  FLoading = true;
  Changes.Apply();
  FLoading = false;
  FPending = pending;
  FAtomsOnPage = std::move(onPage);
  UpdateSpaceGroup();
  FDirty = true;
}

void TPhaseForm::ArrangeRows(const std::vector<int>& Origins) {
  const bool loading = FLoading;
  FLoading = true;
  for (std::size_t i = 0; i < Origins.size(); ++i) {
    const int target = static_cast<int>(i) + 1;
    int row = -1;
    for (int r = target; r < GridRowCount() && row < 0; ++r)
      if (RowOrigin(r) == Origins[i]) row = r;
    if (row < 0) {
      SetGridRowCount(GridRowCount() + 1);
      row = GridRowCount() - 1;
      ClearGrid(row);
      SetRowOrigin(row, Origins[i]);
    }
    if (row != target) GridMoveRow(row, target);
  }
  // The rows after those kept are the atoms the user removed.
  SetGridRowCount(std::max<int>(static_cast<int>(Origins.size()), 1) + 1);
  for (int r = 1; r < GridRowCount(); ++r) SetGridCell(TAtomColumn::Number, r, std::to_string(r));
  FLoading = loading;
}

bool TPhaseForm::LeavePage(bool AlwaysAsk) {
  return LeaveEditedPage(
      FDirty, AlwaysAsk || !AcceptChanges,
      [this] {
        const TModelEdit edit(*this);
        return ConfirmPage();
      },
      [this] {
        FDirty = false;
        FPending.clear();
      });
}

void TPhaseForm::TabControl1Changing(TObject*, bool& AllowChange) { AllowChange = LeavePage(false); }

void TPhaseForm::TabControl1Change(TObject*) {
  // The tab a menu was opened over is forgotten: a later command acts on the page shown.
  FMenuTab = -1;
  FShownTab = TabControl1->TabIndex();
  UpdateForm();
}

void TPhaseForm::FormCloseQuery(TObject*, bool& CanClose) { CanClose = LeavePage(true); }

void TPhaseForm::FormClose(TObject*, TCloseAction&) {
  // Closed any other way than Cancel, the model keeps what the window did.
  ForgetModelEdits();
  if (GetLastActiveControl() && GetLastActiveControl()->Owner() == this) SetLastActiveControl(nullptr);
}

void TPhaseForm::FormDeactivate(TObject*) { SetLastActiveControl(ActiveControl()); }

void TPhaseForm::ButtonOKClick(TObject*) {
  // Without the space-group library a symbol outside the table cannot be
  // judged here (the program said so at start); the engine judges it.
  if (SpaceGroupInfo(SpaceGroupEdit->Text()).CrystalClass == TCrystalClass::Unknown &&
      SpaceGroupLibraryProblem().empty()) {
    ShowMessage("Please enter a valid space group");
    return;
  }
  if (!ConfirmPage()) return;
  Close();
}

void TPhaseForm::ButtonCancelClick(TObject*) {
  // Cancel drops what the page holds: nothing is left to ask about.
  if (!TakeBackModelEdits()) return;
  FDirty = false;
  FPending.clear();
  Close();
}

TPhaseForm::TModelEdit::TModelEdit(TPhaseForm& Form) : FForm(Form) {
  if (FForm.FEditDepth++ > 0 || !Model) return;
  if (FForm.FOpened && FForm.FOpenedSerial != Model->Serial()) FForm.ForgetModelEdits();
  if (!FForm.FOpened) {
    FForm.FOpened = Model->Copy();
    FForm.FOpenedSerial = Model->Serial();
  } else if (ModelChanged.Changes() != FForm.FLeftAs) {
    FForm.FTangled = true;
  }
}

TPhaseForm::TModelEdit::~TModelEdit() {
  if (--FForm.FEditDepth == 0 && Model) FForm.FLeftAs = ModelChanged.Changes();
}

void TPhaseForm::ForgetModelEdits() {
  FOpened.reset();
  FOpenedSerial = 0;
  FTangled = false;
}

bool TPhaseForm::TakeBackModelEdits() {
  if (!FOpened || !Model || Model->Serial() != FOpenedSerial || Model->FileImage() == FOpened->FileImage()) {
    ForgetModelEdits();
    return true;
  }
  if (FTangled || ModelChanged.Changes() != FLeftAs) {
    // Taking this window's changes back now would take the other window's too.
    ShowMessage(
        "The model was changed in another window after the Phases window changed it: Cancel leaves the model as "
        "it is, with the Phases window's changes (only what the page held unconfirmed is dropped).");
    ForgetModelEdits();
    return true;
  }
  if (RefuseModelEditDuringRun("Cancel took nothing back; the window stays open.")) return false;
  // The window changes the phases, their samples, the parameter list and the
  // Le Bail recycling only; the histograms, which the pattern plot holds,
  // stay the objects they are.
  const TRemovalConsent& cancelled = TRemovalConsent::ChangesCancelled();
  Model->Phases.Replace(FOpened->Phases, cancelled);
  Model->Samples.Replace(FOpened->Samples, cancelled);
  Model->Parameters.Replace(FOpened->Parameters, cancelled);
  Model->RecycleLeBail = FOpened->RecycleLeBail;
  ForgetModelEdits();
  FLoading = true;
  RebuildTabs();
  FLoading = false;
  UpdateForm();
  MainUpdateForm();
  return true;
}

void TPhaseForm::ButtonHelpClick(TObject*) { ShowNoHelp(this); }

void TPhaseForm::AtomGridMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft) return;
  std::optional<TAtomColumn> c;
  int r = -1;
  GridMouseToCell(X, Y, c, r);
  const std::optional<TAtomParam> t = ValueShown(c);
  if (r < 1 || !t || !CellChecked(VaryColumn(*t), r)) return;
  FDragCol = c;
  FDragRow = r;
  BeginGridDrag();
}

void TPhaseForm::AtomGridDragOver(TObject*, TObject* Source, int X, int Y, TDragState, bool& Accept) {
  std::optional<TAtomColumn> c;
  int r = -1;
  GridMouseToCell(X, Y, c, r);
  const std::optional<TAtomParam> t = ValueShown(c);
  // Passing over a value changes nothing; the drop asks for the constraint.
  Accept = IsStringGrid(Source) && r >= 1 && t && CellChecked(VaryColumn(*t), r);
}

void TPhaseForm::AtomGridDragDrop(TObject*, TObject*, int X, int Y) {
  std::optional<TAtomColumn> c;
  int r = -1;
  GridMouseToCell(X, Y, c, r);
  const std::optional<TAtomParam> to = ValueShown(c), from = ValueShown(FDragCol);
  if (r < 1 || !to || FDragRow < 1 || !from) return;
  if (RefuseModelEditDuringRun()) return;
  const std::string prompt = MessageCut(GridCell(TAtomColumn::Name, r)) + " ( " + GridCell(*c, 0) +
                             " )  =  " + MessageCut(GridCell(TAtomColumn::Name, FDragRow)) + " ( " +
                             GridCell(*FDragCol, 0) + " ) *   ";
  std::string factor = "1.0";
  if (!InputQuery("Atomic Constraints", prompt, factor)) return;
  TTypedNumbers read;
  const float ratio = read.Real(factor, "the factor of the constraint");
  if (!read.Check()) return;
  const std::optional<TPhaseNo> p = TPhaseNo::Of(CurrentPhase());
  const TPhase* phase = Model ? Model->Phase(p) : nullptr;
  const int a1 = RowOrigin(FDragRow), a2 = RowOrigin(r);
  const std::optional<TAtomNo> atom1 = TAtomNo::Of(a1), atom2 = TAtomNo::Of(a2);
  auto isAtom = [phase](std::optional<TAtomNo> a) { return phase && a && phase->Atom(*a); };
  if (isAtom(atom1) && isAtom(atom2)) {
    // Between the atoms the rows stand for, into the model at once.
    const TModelEdit edit(*this);
    TParameter second(AtomParam(*p, *atom2, *to), 1);
    second.Multiplier = ratio;
    Model->Parameters.AddConstraint(TParameter(AtomParam(*p, *atom1, *from), 1), second);
  } else {
    // A row not saved yet is no atom so far: its constraint waits for the save.
    FPending.push_back({a1, *from, a2, *to, ratio});
  }
  DirtyPhase(this);
}

int TPhaseForm::MenuPhase() const {
  return FMenuTab >= 0 && FMenuTab < TabControl1->Tabs()->Count() ? FMenuTab + 1 : CurrentPhase();
}

void TPhaseForm::PopupMenu2Popup(TObject*) {
  // A right click names its tab; a menu opened by a key has no point on the tabs.
  const TPoint at = PopupMenu2->PopupPoint();
  const TPoint client = TabControl1->ScreenToClient(at);
  FMenuTab = PopupMenu2->PopupComponent() == TabControl1 ? TabControl1->IndexOfTabAt(client.X, client.Y) : -1;
  const int tabs = TabControl1->Tabs()->Count();
  New1->SetEnabled(tabs < 8);
  ReadfromInputfile1->SetEnabled(tabs < 8);
  ReadPhasefromCIFFile1->SetEnabled(tabs < 8);
  Delete1->SetEnabled(tabs > 1);
}

void TPhaseForm::New1Click(TObject*) {
  if (!Model || RefuseModelEditDuringRun()) return;
  const TModelEdit edit(*this);
  if (!LeavePage(false)) return;
  Model->NewPhase();
  RebuildTabs();
  TabControl1->SetTabIndex(Model->PhaseCount() - 1);
  FShownTab = TabControl1->TabIndex();
  UpdateForm();
}

TDoomed TPhaseForm::PhaseDoomed(int n, bool OnPage) const {
  const TPhase* phase = Model ? Model->Phase(TPhaseNo::Of(n)) : nullptr;
  // Delete leaves the last phase; Clear empties any.
  if (!phase || (!OnPage && Model->PhaseCount() <= 1)) return {};
  int atoms = phase->AtomCount();
  if (n == CurrentPhase()) {
    // The page shown counts the atom rows it holds.
    atoms = 0;
    for (int r = 1; r < GridRowCount(); ++r) atoms += RowTyped(r) ? 1 : 0;
  }
  const std::string title = Trimmed(phase->Title);
  return {std::string(OnPage ? "the page of " : "") + "phase " + std::to_string(n) +
              (title.empty() ? "" : " " + MessageQuote(title)) +
              (atoms == 0   ? std::string()
               : atoms == 1 ? " with its atom"
                            : " with its " + std::to_string(atoms) + " atoms"),
          OnPage};
}

bool TPhaseForm::ShowTab(int n) {
  if (n == CurrentPhase()) return true;
  if (!Model || !Model->Phase(TPhaseNo::Of(n)) || !LeavePage(false)) return false;
  TabControl1->SetTabIndex(n - 1);
  FShownTab = TabControl1->TabIndex();
  UpdateForm();
  return true;
}

void TPhaseForm::FollowPage() {
  // The page shown is its own phase's; filled anew only when that phase went.
  ::FollowPage(TabControl1, "Phase", Model->Phases, FPage, [this] { UpdateForm(); });
  FShownTab = TabControl1->TabIndex();
}

void TPhaseForm::ClearPage(int n, const TRemovalConsent& Asked) {
  // The page of the tab clicked is cleared: it is shown first, as a click on its tab shows it.
  if (!ShowTab(n)) return;
  EndGridEdit();
  for (int r = 1; r < GridRowCount(); ++r) TakeOffPage(r, Asked);
  FLoading = true;
  PhaseTitleEdit->SetText("");
  SpaceGroupEdit->SetText("P 1");
  ZEdit->SetText("1");
  for (int i = 0; i < 6; ++i) CellEdit(i)->ShowNumber(i < 3 ? 3.8f : 90.0f, i < 3 ? "3.8" : "90.0");
  PhaseScaleEdit->ShowNumber(0.0f, "0.0");
  IsoThermalEdit->ShowNumber(0.0f, "0.0");
  SetGridRowCount(2);
  ClearGrid(1);
  SetRowOrigin(1, 0);
  FLoading = false;
  UpdateSpaceGroup();
  DirtyPhase(this);
}

void TPhaseForm::DeletePhase(int n, const TRemovalConsent& Asked) {
  const std::optional<TPhaseNo> number = TPhaseNo::Of(n);
  if (!Model || Model->PhaseCount() <= 1 || !Model->Phase(number)) return;
  const TModelEdit edit(*this);
  Model->DeletePhase(*number, Asked);
  FollowPage();
  // The window holds a change of the model (asked about when it closes), whichever page it shows.
  FDirty = true;
}

void TPhaseForm::Copy1Click(TObject*) {
  const int r = GridRow();
  if (r < 1) return;
  EndGridEdit();
  // The row is copied whole or not at all: a value that is no number is said, not dropped.
  TTypedNumbers read;
  TAtom copied;
  copied.Label = ToLabel4(GridCell(TAtomColumn::Name, r));
  copied.AtomType = ToSymbol4(GridCell(TAtomColumn::Type, r));
  for (const auto t : ParamTypes(apX, apB23)) {
    const std::string text = GridCell(ValueColumn(t), r);
    if (Trimmed(text).empty()) continue;
    *copied.Value(t) = read.Real(text, AtomField(ColumnInfo(ValueColumn(t)).Header, r), GridPlace(ValueColumn(t), r));
  }
  if (!read.Check()) return;
  *FAtomClipboard = copied;
  for (const auto t : ParamTypes(apX, apB23)) At(FClipboardTicks, t - apX) = CellChecked(VaryColumn(t), r);
  CopyGridToClipboard();
  FRowCopied = true;
}

TDoomed TPhaseForm::PasteDoomed() const {
  TDoomed doomed = RowDoomed();
  if (doomed.What.empty()) return doomed;
  const std::string label = Trimmed(FAtomClipboard->Label);
  doomed.Replacement = "the pasted atom" + (label.empty() ? std::string() : " (" + MessageCut(label) + ")");
  return doomed;
}

void TPhaseForm::PasteAtomRow(const TRemovalConsent& Asked) {
  const int r = GridRow();
  if (r < 1 || r >= GridRowCount()) return;
  EndGridEdit();
  TakeOffPage(r, Asked);
  SetGridCell(TAtomColumn::Name, r, FAtomClipboard->Label);
  SetGridCell(TAtomColumn::Type, r, FAtomClipboard->AtomType);
  for (const auto t : ParamTypes(apX, apB23)) {
    ShowGridNumber(ValueColumn(t), r, *FAtomClipboard->Value(t), RealToStrFixed(*FAtomClipboard->Value(t), 7, 5));
    SetVaryCell(VaryColumn(t), r, At(FClipboardTicks, t - apX));
  }
  // The row is a new atom now: what the model tied to the atom it held
  // (constraints, refinements) goes with that atom when the page is saved.
  SetRowOrigin(r, 0);
  UpdateMult();
  DirtyPhase(this);
}

void TPhaseForm::AddAtom1Click(TObject*) {
  SetGridRowCount(GridRowCount() + 1);
  ClearGrid(GridRowCount() - 1);
  DirtyPhase(this);
}

bool TPhaseForm::RowTyped(int ARow) const {
  if (!Trimmed(GridCell(TAtomColumn::Name, ARow)).empty() || !Trimmed(GridCell(TAtomColumn::Type, ARow)).empty())
    return true;
  for (const auto t : ParamTypes(apX, apB23))
    if (!Trimmed(GridCell(ValueColumn(t), ARow)).empty()) return true;
  return false;
}

TDoomed TPhaseForm::RowDoomed() const {
  const int r = GridRow();
  if (r < 1 || r >= GridRowCount()) return {};
  const std::string label = Trimmed(GridCell(TAtomColumn::Name, r));
  TDoomed doomed{"atom " + std::to_string(r) + (label.empty() ? "" : " (" + MessageCut(label) + ")"), true};
  // A row with nothing typed in it holds no atom, unless it stands for one
  // of the model (its values typed away): it goes without a question.
  doomed.Blank = !RowTyped(r) && !FAtomsOnPage.Shows(RowOrigin(r));
  return doomed;
}

void TPhaseForm::TakeOffPage(int ARow, const TRemovalConsent& Asked) {
  if (const int origin = RowOrigin(ARow); origin >= 1) FAtomsOnPage.Remove(origin, Asked);
}

void TPhaseForm::DeleteAtomRow(const TRemovalConsent& Asked) {
  EndGridEdit();
  const int r = GridRow();
  if (r < 1 || r >= GridRowCount()) return;
  TakeOffPage(r, Asked);
  if (GridRowCount() <= 2) {
    // The last row stays, empty, for the next atom.
    ClearGrid(1);
    SetRowOrigin(1, 0);
  } else {
    GridRemoveRow(r);
    for (int i = 1; i < GridRowCount(); ++i) SetGridCell(TAtomColumn::Number, i, std::to_string(i));
  }
  DirtyPhase(this);
}

void TPhaseForm::SetRowOccupancy(int ARow) {
  const int general = ShownInt(lbMult->Caption());
  const int site = ShownInt(GridCell(TAtomColumn::Mult, ARow));
  ShowGridNumber(ValueColumn(apN), ARow, general == 0 ? 0.0 : static_cast<double>(site) / general,
                 FullOccupancyText(site, general));
}

std::vector<bool> TPhaseForm::RowsFollowingSite() const {
  std::vector<bool> follow(static_cast<std::size_t>(std::max(GridRowCount(), 0)), false);
  for (int r = 1; r < GridRowCount(); ++r) At(follow, r) = Trimmed(GridCell(ValueColumn(apN), r)).empty();
  return follow;
}

void TPhaseForm::FollowSites(const std::vector<bool>& Follow) {
  UpdateMult();
  for (int r = 1; r < GridRowCount() && r < static_cast<int>(Follow.size()); ++r) {
    if (!At(Follow, r)) continue;
    bool reads = true;
    for (const TAtomColumn c : {TAtomColumn::X, TAtomColumn::Y, TAtomColumn::Z})
      reads = reads && ReadTypedNumber(GridCell(c, r)).Ok;
    if (reads) SetRowOccupancy(r);
  }
}

void TPhaseForm::SetOccupancyClick(TObject*) {
  UpdateMult();
  if (GridRow() >= 1) SetRowOccupancy(GridRow());
  DirtyPhase(this);
}

void TPhaseForm::SetAllOccupanciesClick(TObject*) {
  UpdateMult();
  for (int r = 1; r < GridRowCount(); ++r) SetRowOccupancy(r);
  DirtyPhase(this);
}

void TPhaseForm::PrepareImportDialog(const TFileFilter& Filter) {
  OpenDialog1->Filter = Filter;
  OpenDialog1->FileName.clear();
  if (InputFileName.empty() && DataFileName.empty()) OpenDialog1->InitialDir = StartUpDirectory;
}
