// The scattering factors window: a histogram's user scattering entries, shown, plotted, added, deleted and stored.
#include "app/editors/scatteringwindow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/common/deletecommands.h"
#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/components/helpnotice.h"
#include "app/editors/gridcells.h"
#include "app/editors/pagefields.h"
#include "app/state/programstate.h"
#include "model/inputcolumns.h"
#include "model/rietclass.h"
#include "platform/dialogs.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/format.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

// Edits the scattering entries of one histogram, whose number is in Tag(), one entry at a time.
// FShown is the 1-based number of the entry on the page and FKind its kind, 0 for calculated and 1
// for a table. ShowEntry carries the model to the page and clears FDirty, with FLoading set so
// that filling the controls does not count as typing. SaveForm goes the other way: it reads and
// checks every number, asks about table points that would be lost, and only then writes. Changing
// the entry, adding one and pressing OK go through SaveForm before the page is left, unless the
// user gives up the changes.
ZV_CLASS_IMPL_NOPROPS(TFormScatter, TForm)

namespace {

std::string General(double v, int precision, int digits) { return FloatToStrF(v, ffGeneral, precision, digits); }

// The refinement of a deleted entry's f' and f'' goes with it, and the
// entries after it keep theirs under their new numbers.
void DropScatterParameters(TParameterList& P, THistogramNo h, TEntryNo n) {
  // This must come before the renumbering. Afterwards number n belongs to the entry that followed,
  // and these calls would unmark that one.
  P.SetRefined(ScatterParam(h, n, scFPrime), false);
  P.SetRefined(ScatterParam(h, n, scFDoublePrime), false);
  // Only addresses of this histogram with a higher entry number move. With entry 2 deleted, 3
  // becomes 2 and 4 becomes 3, while entry 1 and other histograms stay. An address that names no
  // scattering entry gives an empty optional and is passed over.
  auto shift = [h, n](TParameter& p) {
    const TParamAddress& w = p.Address;
    const std::optional<TEntryNo> entry = w.ScatterEntry();
    if (entry && w.Histogram() == h && *entry > n) p.Address = w.WithScatterEntry(entry->Previous());
  };
  for (auto& p : P.Refined) shift(*p);
  // A constraint holds two parameters with addresses of their own, so both ends are renumbered
  // too; otherwise it would tie the wrong entry.
  for (auto& c : P.Constraints) {
    shift(c->First);
    shift(c->Second);
  }
}

// "5", "5 and 7", "5 to 9": the places named for a question.
std::string PlacesText(const std::vector<int>& Places) {
  // The test for an unbroken run relies on ascending numbers without repeats. For 5, 6, 7 it finds
  // 7 - 5 + 1 = 3, the count, and gives "5 to 7"; for 5, 7, 8 it finds 4 against 3 and the places
  // are listed. Two places are always listed.
  if (Places.size() > 2 && Places.back() - Places.front() + 1 == static_cast<int>(Places.size()))
    return std::to_string(Places.front()) + " to " + std::to_string(Places.back());
  std::string text;
  // Nothing goes before the first place, " and " before the last and a comma before those between,
  // so 5, 7, 8 gives "5, 7 and 8".
  for (std::size_t i = 0; i < Places.size(); ++i)
    text += (i == 0 ? "" : i + 1 == Places.size() ? " and " : ", ") + std::to_string(Places[i]);
  return text;
}

}  // namespace

// Builds the scattering-factor window: the entry chooser, the form-factor
// kind, the coefficient edits with their vary boxes, a chart of the factor
// against sin(theta)/wavelength, and the buttons.
TFormScatter::TFormScatter(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormScatter");
  SetCaption("Scattering Factors");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  SetClientWidth(600);
  SetClientHeight(400);
  // The chart and the table take what the window grows by; the buttons keep
  // to the bottom.
  SetMinWidth(600);
  SetMinHeight(400);
  SetKeyPreview(true);
  NewLabel(this, this, "Scatter Name:", 8, 11);
  ComboBoxSName = NewList(this, this, "ComboBoxSName", 90, 8, 90, {});
  GroupBoxType = NewGroup(this, this, "Form Factor Type", 8, 36, 172, 62);
  RadioButtonCalc = new TRadioButton(GroupBoxType);
  RadioButtonCalc->SetName("RadioButtonCalc");
  RadioButtonCalc->SetParent(GroupBoxType);
  RadioButtonCalc->SetCaption("Calculated");
  RadioButtonCalc->SetBounds(8, 18, 150, 17);
  RadioButtonInt = new TRadioButton(GroupBoxType);
  RadioButtonInt->SetName("RadioButtonInt");
  RadioButtonInt->SetParent(GroupBoxType);
  RadioButtonInt->SetCaption("Interpolated");
  RadioButtonInt->SetBounds(8, 38, 150, 17);
  Labelfp = NewLabel(this, this, "f':", 8, 111);
  Editfp = NewEdit(this, this, "Editfp", 60, 108);
  CheckBoxfp = NewCheck(this, this, "CheckBoxfp", 146, 110);
  Labelfpp = NewLabel(this, this, "f'':", 8, 137);
  Editfpp = NewEdit(this, this, "Editfpp", 60, 134);
  CheckBoxfpp = NewCheck(this, this, "CheckBoxfpp", 146, 136);
  NewLabel(this, this, "Mol. Weight:", 8, 163);
  EditMW = NewEdit(this, this, "EditMW", 80, 160);
  // These handlers also run when the code fills the controls, which is why MarkDirty looks at
  // FLoading.
  for (TEdit* e : {Editfp, Editfpp, EditMW}) e->OnChange = [this](TObject* s) { MarkDirty(s); };
  for (TCheckBox* c : {CheckBoxfp, CheckBoxfpp}) c->OnClick = [this](TObject* s) { MarkDirty(s); };
  StringGridScatter = NewEditorGrid(this, this, 2, 10);
  GridControl(StringGridScatter)->SetBounds(8, 190, 172, 170);
  GridControl(StringGridScatter)->SetAnchors({akLeft, akTop, akBottom});
  SetGridColWidth(StringGridScatter, 0, 70);
  SetGridColWidth(StringGridScatter, 1, 80);
  SetGridRowMoving(StringGridScatter, true);
  SetGridOnUserChange(StringGridScatter, [this] { MarkDirty(this); });
  Chart1 = NewChart(this, this, "Chart1", "Form Factors");
  Chart1->SetBounds(190, 8, 402, 352);
  Chart1->SetAnchors({akLeft, akTop, akRight, akBottom});
  Chart1->Legend()->SetVisible(false);
  Chart1->BottomAxis()->Title()->SetCaption("sin(theta)/wavelength");
  Chart1->LeftAxis()->Title()->SetCaption("Z");
  // The curve is made again should it ever be freed under the window.
  auto makeCurve = [this] {
    auto* s = new TLineSeries(this);
    s->SetParentChart(Chart1);
    return static_cast<TChartSeries*>(s);
  };
  Series1.Set(makeCurve(), this, makeCurve);
  ButtonOK = NewButton(this, this, "OK", 190, 368);
  ButtonCancel = NewButton(this, this, "Cancel", 270, 368);
  ButtonAdd = NewButton(this, this, "Add", 350, 368);
  ButtonDelete = NewButton(this, this, "Delete", 430, 368);
  ButtonHelp = NewButton(this, this, "Help", 510, 368);
  for (TButton* b : {ButtonOK, ButtonCancel, ButtonAdd, ButtonDelete, ButtonHelp}) b->SetAnchors({akLeft, akBottom});
  ButtonCancel->SetModalResult(mrCancel);
  ButtonCancel->SetCancel(true);
  // OK gets no modal result here, unlike Cancel: ButtonOKClick sets it once the page is stored, so
  // a refused value keeps the window open.
  ButtonOK->OnClick = [this](TObject* s) { ButtonOKClick(s); };
  ButtonHelp->OnClick = [this](TObject*) { ShowNoHelp(this); };
  ButtonAdd->OnClick = [this](TObject* s) { ButtonAddClick(s); };
  (new TDeleteCommand(
       this,
       [this]() -> TDoomed {
         // The entry is looked up when the command runs, so the question names the one on the page
         // at that moment. With no entry the list is empty.
         const THistogram* h = Histogram();
         const TScatterFactor* e = h ? h->ScatterFactors.Entry(TEntryNo::Of(FShown)) : nullptr;
         if (!e) return {};
         return {TrimText(e->Symbol)};
       },
       [this](const TRemovalConsent& Asked) { DeleteShown(Asked); }, [] { return !RefuseModelEditDuringRun(); }))
      ->AddButton(ButtonDelete);
  // Asked by the save of an entry: the table points its page no longer holds.
  FTableRows = new TDeleteCommand(
      this,
      [this]() -> TDoomed {
        const THistogram* h = Histogram();
        const TScatterFactor* e = h ? h->ScatterFactors.Entry(TEntryNo::Of(FShown)) : nullptr;
        // SaveForm fills FEmptiedPoints just before it runs this command and clears it afterwards,
        // so at other times there is nothing to ask about.
        if (!e || FEmptiedPoints.empty()) return {};
        const std::string entry = " of the table of " + TrimText(e->Symbol);
        if (FKind == 0)
          return {"the " + std::to_string(FEmptiedPoints.size()) + " point" + (FEmptiedPoints.size() == 1 ? "" : "s") +
                  entry + ", which a calculated entry does not keep"};
        return {std::string(FEmptiedPoints.size() == 1 ? "point " : "points ") + PlacesText(FEmptiedPoints) + entry +
                ", which the page no longer holds (the table ends at its first empty row)"};
      },
      [this](const TRemovalConsent& Asked) {
        // The consent is only noted in FTableOnPage here. The entry's table stays whole until
        // SaveForm deletes the points.
        for (const int k : FEmptiedPoints) FTableOnPage.Remove(k, Asked);
      });
  ComboBoxSName->OnChange = [this](TObject* s) { ComboBoxSNameChange(s); };
  RadioButtonCalc->OnClick = [this](TObject*) { RadioButtonClick(0); };
  RadioButtonInt->OnClick = [this](TObject*) { RadioButtonClick(1); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDeactivate = [this](TObject*) { LastActiveControl = ActiveControl(); };
  // The remembered control belongs to this window, so it is forgotten when the window closes.
  OnClose = [](TObject*, TCloseAction&) { LastActiveControl = nullptr; };
  // Laid out for 96 pixels per inch.
  ScaleToScreen();
}

// The histogram is found again by its number on each call and no pointer is kept between calls.
// The result is null without a model or for a number that has no histogram, and callers have to
// test for it.
THistogram* TFormScatter::Histogram() const {
  return Model ? Model->Histogram(THistogramNo::Of(static_cast<int>(Tag()))) : nullptr;
}

// Decides what an entry holds on the page: for X-rays f', f'' and the constants or table,
// otherwise a single value labelled "b:". It is false as well when there is no histogram.
bool TFormScatter::IsXray() const {
  THistogram* h = Histogram();
  return h && h->IsXrayCW();
}

void TFormScatter::MarkDirty(TObject*) {
  if (!FLoading) FDirty = true;
}

void TFormScatter::FormShow(TObject*) { UpdateForm(1); }

// Takes the 1-based entry number and the kind from the model. An entry that does not exist passes
// kind 0, and ShowEntry then leaves the page without one.
void TFormScatter::UpdateForm(int n) {
  THistogram* h = Histogram();
  if (!h) return;
  TScatterFactor* e = h->ScatterFactors.Entry(TEntryNo::Of(n));
  ShowEntry(n, e ? e->TableKind : 0);
}

// The kind is passed apart from the entry so that RadioButtonClick can rebuild the page for the
// kind just chosen. The histogram must exist, as both callers make sure.
void TFormScatter::ShowEntry(int n, int Kind) {
  THistogram* h = Histogram();
  // Has to be cleared again on both ways out, the early return included, or later typing would
  // never mark the page as changed.
  FLoading = true;
  FShown = n;
  FKind = Kind;
  FDirty = false;
  ComboBoxSName->Items()->Clear();
  for (const TEntryNo i : h->ScatterFactors.Numbers()) ComboBoxSName->Items()->Add(h->ScatterFactors.Entry(i)->Symbol);
  Series1->RemoveAllPoints();
  const std::optional<TEntryNo> entry = TEntryNo::Of(n);
  TScatterFactor* e = h->ScatterFactors.Entry(entry);
  // Notes which table points the page starts from; SaveForm compares its rows with this to tell
  // points kept from points lost.
  FTableOnPage.Fill(e ? PagePlaces(e->PointCount()) : std::vector<int>());
  if (!e) {
    SetGridRowCount(StringGridScatter, 1);
    FLoading = false;
    return;
  }
  // The list counts from 0 and the entries from 1.
  ComboBoxSName->SetItemIndex(n - 1);
  const bool xray = IsXray();
  const std::optional<THistogramNo> hist = THistogramNo::Of(static_cast<int>(Tag()));
  if (Kind == 0) {
    RadioButtonCalc->SetChecked(true);
    for (TControl* c : std::initializer_list<TControl*>{Editfp, Editfpp, CheckBoxfp, CheckBoxfpp}) c->SetEnabled(true);
    Editfp->ShowNumber(e->FPrime, General(e->FPrime, 7, 3));
    Editfpp->ShowNumber(e->FDoublePrime, General(e->FDoublePrime, 7, 3));
    CheckBoxfp->SetChecked(Model->IsRefined(ScatterParam(*hist, *entry, scFPrime)));
    CheckBoxfpp->SetChecked(Model->IsRefined(ScatterParam(*hist, *entry, scFDoublePrime)));
    // One heading row and nine constants.
    SetGridRowCount(StringGridScatter, 10);
    // Without X-rays only the first value can be edited, and it is the only number SaveForm then
    // stores.
    if (!xray) {
      Labelfp->SetCaption("b:");
      Editfpp->SetEnabled(false);
      CheckBoxfpp->SetEnabled(false);
      GridControl(StringGridScatter)->SetVisible(false);
    } else {
      GridControl(StringGridScatter)->SetVisible(true);
      SetGridFixed(StringGridScatter, 1, 1);
      SetGridCell(StringGridScatter, 0, 0, "Constant");
      SetGridCell(StringGridScatter, 1, 0, "Value");
      // Row r shows coefficient r - 1, so A1 is a[0] and A9 is a[8], the constant term of the
      // curve in PlotSCatter.
      for (int r = 1; r <= 9; ++r) {
        SetGridCell(StringGridScatter, 0, r, "A" + std::to_string(r));
        ShowGridNumber(StringGridScatter, 1, r, At(e->Coefficients, r - 1), General(At(e->Coefficients, r - 1), 8, 5));
      }
      Labelfp->SetCaption("f':");
    }
  } else {
    Editfp->SetEnabled(true);
    Editfp->ShowNumber(e->FPrime, General(e->FPrime, 8, 3));
    if (xray) {
      Chart1->SetEnabled(true);
      RadioButtonInt->SetChecked(true);
      for (TControl* c : std::initializer_list<TControl*>{Editfp, Editfpp, CheckBoxfp, CheckBoxfpp})
        c->SetEnabled(false);
      GridControl(StringGridScatter)->SetVisible(true);
      SetGridRowCount(StringGridScatter, 50);
      SetGridFixed(StringGridScatter, 1, 0);
      SetGridCell(StringGridScatter, 0, 0, "sin(th)/lam");
      SetGridCell(StringGridScatter, 1, 0, "Value");
      // Row r shows point r - 1 under the heading row. Rows past the last point are blanked
      // because the grid may still hold the text of the entry shown before.
      for (int r = 1; r < 50; ++r) {
        if (r > e->PointCount()) {
          SetGridCell(StringGridScatter, 0, r, "");
          SetGridCell(StringGridScatter, 1, r, "");
          continue;
        }
        const double x = e->Table.GetX(r - 1), y = e->Table.GetY(r - 1);
        ShowGridNumber(StringGridScatter, 0, r, x, General(x, 5, 2));
        ShowGridNumber(StringGridScatter, 1, r, y, General(y, 5, 2));
      }
    } else {
      RadioButtonInt->SetChecked(true);
    }
  }
  FLoading = false;
  PlotSCatter(n);
}

// Draws the values stored in the entry, not those typed on the page; only the kind comes from the
// page.
void TFormScatter::PlotSCatter(int n) {
  Series1->RemoveAllPoints();
  THistogram* h = Histogram();
  TScatterFactor* e = h ? h->ScatterFactors.Entry(TEntryNo::Of(n)) : nullptr;
  if (!e) return;
  if (FKind == 1) {
    Chart1->SetEnabled(IsXray());
    if (!IsXray()) return;
    const TValueListGrowStepFor growStep(e->PointCount());
    for (int i = 0; i < e->PointCount(); ++i) Series1->AddXYPoint(e->Table.GetX(i), e->Table.GetY(i));
    return;
  }
  const double lambda = h->Wavelength1;
  const auto& a = e->Coefficients;
  const TValueListGrowStepFor growStep(91);
  // Steps through angles of 0 to 90 degrees. With a wavelength of 1.5, step 30 gives s = 0.5 / 1.5
  // = 0.333 and s2 = 0.111. At step 0 every exponential is 1, so f is f' plus a[8], a[0], a[2],
  // a[4] and a[6].
  for (int i = 0; i <= 90; ++i) {
    const double s = std::sin(i * M_PI / 180) / lambda;
    const double s2 = s * s;
    const double f = e->FPrime + a[8] + a[0] * std::exp(-a[1] * s2) + a[2] * std::exp(-a[3] * s2) +
                     a[4] * std::exp(-a[5] * s2) + a[6] * std::exp(-a[7] * s2);
    // A wavelength of 0 makes s not a number at step 0 and infinite after it; such points are left
    // out and the chart stays empty.
    if (std::isfinite(s) && std::isfinite(f)) Series1->AddXYPoint(s, f);
  }
}

// Returns true when the entry is stored or there is none to store, and false when a run is going
// on, a number is refused or the question about lost points is declined. In those cases the model
// is unchanged, because everything is read into locals first.
bool TFormScatter::SaveForm(int hist, int n) {
  const std::optional<THistogramNo> number = THistogramNo::Of(hist);
  const std::optional<TEntryNo> entry = TEntryNo::Of(n);
  THistogram* h = Model ? Model->Histogram(number) : nullptr;
  TScatterFactor* e = h ? h->ScatterFactors.Entry(entry) : nullptr;
  if (!e) return true;
  if (RefuseModelEditDuringRun()) return false;
  const bool xray = h->IsXrayCW();
  // Each number as the input file keeps it.
  TTypedNumbers f;
  const TInputFileColumns file(*Model);
  const auto kept = [&file](const float& field) { return TNumberRule::Single().KeptAs(file.Of(field)); };
  // For an X-ray table the f' box is disabled, so the stored value is carried over instead of
  // being read.
  const float fp = FKind == 0 || !xray ? f.Real(Editfp, Labelfp->Caption(), kept(e->FPrime)) : e->FPrime;
  float fpp = e->FDoublePrime;
  std::array<float, 9> a = e->Coefficients;
  TPairList table;
  std::vector<int> tableRows;
  if (xray && FKind == 0) {
    fpp = f.Real(Editfpp, "f''", kept(e->FDoublePrime));
    for (int r = 1; r <= 9; ++r)
      At(a, r - 1) = f.Real(GridCell(StringGridScatter, 1, r), "A" + std::to_string(r),
                            {GridControl(StringGridScatter), 1, r}, kept(At(e->Coefficients, r - 1)));
  } else if (xray) {
    // The rows show the table's points in order.
    const auto listed = [&](int column, int r) {
      // A row past the stored points has no current value, which is passed on as not a number.
      const double current = r > e->Table.Count() ? std::numeric_limits<double>::quiet_NaN()
                             : column == 0        ? e->Table.GetX(r - 1)
                                                  : e->Table.GetY(r - 1);
      return TNumberRule::Single().KeptAs(file.OfList(&e->Table, column, current));
    };
    // Reading stops at the first row with either cell blank, or when the table is full. With rows
    // 1 to 4 filled, 5 blank and 6 filled, four points are read and row 6 is left out.
    for (int r = 1; r < GridRowCount(StringGridScatter) && table.Count() < MaxScatterTablePoints; ++r) {
      const std::string x = GridCell(StringGridScatter, 0, r), y = GridCell(StringGridScatter, 1, r);
      if (TrimText(x).empty() || TrimText(y).empty()) break;
      const std::string row = "Row " + std::to_string(r);
      const float fx = f.Real(x, row + " sin(th)/lam", {GridControl(StringGridScatter), 0, r}, listed(0, r));
      table.Add(fx, f.Real(y, row + " Value", {GridControl(StringGridScatter), 1, r}, listed(1, r)));
      // Runs parallel to table: entry i is the grid row that point i came from.
      tableRows.push_back(r);
    }
  }
  if (!f.Check()) return false;
  // The table is written back by difference: a point of the model the page
  // no longer holds (a row emptied, the rows after the first empty one, or
  // the whole table of an entry made calculated) goes only after its
  // question, answered here.
  FEmptiedPoints = xray ? FTableOnPage.Unasked(PagePlaces(e->PointCount()), tableRows) : std::vector<int>();
  const bool asked = FEmptiedPoints.empty() || FTableRows->Execute();
  FEmptiedPoints.clear();
  if (!asked) return false;
  // The first write to the model; every way to refuse lies above this line.
  e->TableKind = FKind;
  e->FPrime = fp;
  TParameterList& P = Model->Parameters;
  if (!xray) {
    P.SetRefined(ScatterParam(*number, *entry, scFPrime), CheckBoxfp->Checked());
  } else {
    std::vector<int> leaving = FTableOnPage.Leaving(tableRows);
    // The highest place goes first, since each deletion moves the later points down. Deleting 3
    // before 5 would make the second deletion hit the former point 6.
    std::sort(leaving.rbegin(), leaving.rend());
    // Taken before the deletions, because the rows are numbered by the places the points had then.
    const int had = e->PointCount();
    for (const int k : leaving)
      if (k <= e->PointCount())
        FTableOnPage.WriteRemoval(k, [&](const TRemovalConsent& asked) { e->Table.Delete(k - 1, asked); });
    // Counts the surviving points already written, and hides the lambda of the same name. If the
    // table had 3 points, all on the page, and 5 rows were read, rows 1 to 3 overwrite points 0 to
    // 2 and rows 4 and 5 are added.
    int kept = 0;
    for (int i = 0; i < table.Count(); ++i) {
      const int r = At(tableRows, i);
      if (r <= had && FTableOnPage.Shows(r)) e->Table.SetPair(kept++, table.GetX(i), table.GetY(i));
      else e->AddPoint(table.GetX(i), table.GetY(i));
    }
    // A table entry leaves f'', the constants and the refinement marks as they were, since its
    // page does not offer them for editing.
    if (FKind == 0) {
      e->FDoublePrime = fpp;
      e->Coefficients = a;
      P.SetRefined(ScatterParam(*number, *entry, scFPrime), CheckBoxfp->Checked());
      P.SetRefined(ScatterParam(*number, *entry, scFDoublePrime), CheckBoxfpp->Checked());
    }
  }
  // The page and the table agree again, so a further save compares with the table as now stored.
  FTableOnPage.Fill(PagePlaces(e->PointCount()));
  FDirty = false;
  return true;
}

void TFormScatter::ComboBoxSNameChange(TObject*) {
  if (FLoading) return;
  const int chosen = ComboBoxSName->ItemIndex() + 1;
  if (FDirty) {
    const int answer = AskKeepChanges();
    // Cancel, or a refused value, keeps the entry on the page.
    if (answer == mrCancel || (answer == mrYes && !SaveForm(static_cast<int>(Tag()), FShown))) {
      // Setting the list back must not run this handler again as if the user had chosen an entry.
      FLoading = true;
      ComboBoxSName->SetItemIndex(FShown - 1);
      FLoading = false;
      return;
    }
  }
  UpdateForm(chosen);
}

void TFormScatter::RadioButtonClick(int Kind) {
  if (FLoading || FShown == 0 || Kind == FKind) return;
  if (RefuseModelEditDuringRun()) {
    // The click has already moved the mark, so it is put back to the kind still in force.
    FLoading = true;
    (FKind == 0 ? RadioButtonCalc : RadioButtonInt)->SetChecked(true);
    FLoading = false;
    return;
  }
  // The kind is the entry's at once; the page is rebuilt for it.
  if (THistogram* h = Histogram())
    if (TScatterFactor* e = h->ScatterFactors.Entry(TEntryNo::Of(FShown))) e->TableKind = Kind;
  ShowEntry(FShown, Kind);
  // Must follow ShowEntry, which clears the flag; a change of kind then counts as unsaved and is
  // asked about when another entry is chosen.
  FDirty = true;
}

void TFormScatter::ButtonAddClick(TObject*) {
  THistogram* h = Histogram();
  if (!h || RefuseModelEditDuringRun()) return;
  // The page is about to be refilled with the new entry, so changes to the shown one are settled
  // first.
  if (FDirty && FShown > 0) {
    const int answer = AskKeepChanges();
    if (answer == mrCancel) return;
    if (answer == mrYes && !SaveForm(static_cast<int>(Tag()), FShown)) return;
  }
  std::string name;
  if (!InputQuery("New Scatter", "Enter new scatter name:", name)) return;
  name = TrimText(name);
  if (name.empty()) return;
  TScatterFactor* e = h->ScatterFactors.AddNew();
  e->Symbol = ToSymbol4(name);
  // The new entry is shown by taking the count as its number, which relies on AddNew placing it
  // last.
  UpdateForm(h->ScatterFactors.Count());
}

void TFormScatter::DeleteShown(const TRemovalConsent& Asked) {
  THistogram* h = Histogram();
  if (!h || !h->ScatterFactors.Entry(TEntryNo::Of(FShown))) return;
  // The 0-based list index equals the number of the entry before. Deleting entry 3 reads 2 and
  // shows entry 2 next; deleting the first reads 0, raised to 1, which is the entry that moved up.
  const int index = ComboBoxSName->ItemIndex();
  const std::optional<THistogramNo> number = THistogramNo::Of(static_cast<int>(Tag()));
  const TEntryNo shown = *TEntryNo::Of(FShown);  // its entry exists
  h->ScatterFactors.Delete(shown, Asked);
  if (number) DropScatterParameters(Model->Parameters, *number, shown);
  UpdateForm(std::max(1, index));
}

void TFormScatter::ButtonOKClick(TObject*) {
  if (FShown > 0 && !SaveForm(static_cast<int>(Tag()), FShown)) return;
  SetModalResult(mrOk);
}
