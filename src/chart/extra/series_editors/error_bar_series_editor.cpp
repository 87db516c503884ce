// The error and error bar series editor's form: whisker width, units, direction and pen, and the Bar tab.
#include "chart/extra/series_editors/error_bar_series_editor.h"

#include "chart/editor/common/form_builders.h"
#include "chart/extra/series/error_bar_series.h"

using namespace editorbuild;

// Edits the whiskers of an error series, with or without bars, and writes changes to the series as
// they are made, with no apply step. Showing the form takes the series from Tag and fills the
// controls under FLoading, so that filling them does not count as editing. A series that draws
// bars also gets the bar editor's tab.
ZV_CLASS_IMPL_NOPROPS(TErrorSeriesEditor, TForm)

TErrorSeriesEditor::TErrorSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(370);
  SetClientHeight(170);
  SetPosition(poScreenCenter);
  SetBorderStyle(bsDialog);
  FTabs = new TEditorTabs(this);
  SEBarwidth = Make<TEdit>(this, this, "SEBarwidth", 84, 8, 40, 21);
  SEBarwidth->SetText("0");
  UDBarWidth = Make<TUpDown>(this, this, "UDBarWidth", 124, 8, 15, 21);
  UDBarWidth->SetMin(0);
  UDBarWidth->SetMax(100);
  UDBarWidth->SetPosition(0);
  UDBarWidth->SetAssociate(SEBarwidth);
  Label1 = MakeLabel(this, this, "Label1", 8, 12, "Error &Width:", SEBarwidth);
  RGWidthUnit = Make<TRadioGroup>(this, this, "RGWidthUnit", 8, 36, 131, 58, "Width Units:");
  RGWidthUnit->Items()->Add("P&ercent");
  RGWidthUnit->Items()->Add("P&ixels");
  RGStyle = Make<TRadioGroup>(this, this, "RGStyle", 146, 4, 220, 90, "Style:");
  RGStyle->SetColumns(2);
  // The order is part of the logic: the item index is cast to TErrorSeriesStyle, so item 2, Left
  // and Right, has to match the style whose value is 2.
  for (const char* s : {"&Left", "&Right", "Left &and Right", "&Top", "&Bottom", "T&op and Bottom"})
    RGStyle->Items()->Add(s);
  CBColorEach = Make<TCheckBox>(this, this, "CBColorEach", 8, 104, 110, 17, "&Color Each");
  BPen = Make<TButtonPen>(this, this, "BPen", 146, 100, 89, 25, "&Border...");
  SetHelpTopics(
      {{SEBarwidth, 201}, {UDBarWidth, 201}, {RGWidthUnit, 202}, {RGStyle, 868}, {CBColorEach, 164}, {BPen, 199}});

  SEBarwidth->OnChange = [this](TObject* s) { SEBarwidthChange(s); };
  RGWidthUnit->OnClick = [this](TObject* s) { RGWidthUnitClick(s); };
  RGStyle->OnClick = [this](TObject* s) { RGStyleClick(s); };
  CBColorEach->OnClick = [this](TObject* s) { CBColorEachClick(s); };
  BPen->OnClick = [this](TObject* s) { BPenClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

// FormDestroy reads FTabs, so it has to be fired while this class's part of the object still
// exists.
TErrorSeriesEditor::~TErrorSeriesEditor() { FireOnDestroy(this); }

void TErrorSeriesEditor::FormDestroy(TObject*) { FTabs->FreeAll(); }

void TErrorSeriesEditor::FormShow(TObject*) {
  Series = dynamic_cast<TCustomErrorSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Series) return;
  FLoading = true;
  UDBarWidth->SetPosition(Series->ErrorWidth());
  RGWidthUnit->SetItemIndex(Series->ErrorWidthUnits());
  // Only the whiskers-alone series publishes a direction.
  RGStyle->SetVisible(!Series->DrawBars());
  RGStyle->SetItemIndex(Series->ErrorStyle());
  CBColorEach->SetChecked(Series->ColorEachPoint());
  BPen->LinkPen(Series->ErrorPen());
  FLoading = false;
  // The test of FBarForm keeps a later show from adding a second Bar tab.
  if (Series->DrawBars() && !FBarForm)
    FTabs->Keep(FBarForm, dynamic_cast<TBarSeriesEditor*>(
                              CreateSeriesEditorTab(Parent(), &TBarSeriesEditor::StaticClass(), 1, "Bar", Series)));
}

// The number is read from the up-down, not parsed from the text, so it keeps to the up-down's
// range of 0 to 100 in either unit.
void TErrorSeriesEditor::SEBarwidthChange(TObject*) {
  if (!FLoading && Series && FormShowing(this)) Series->SetErrorWidth(UDBarWidth->Position());
}

// An index of -1 means that no unit is chosen and must not reach the cast; 0 and 1 become the enum
// values of the same number.
void TErrorSeriesEditor::RGWidthUnitClick(TObject*) {
  if (!FLoading && Series && RGWidthUnit->ItemIndex() >= 0)
    Series->SetErrorWidthUnits(static_cast<TErrorWidthUnits>(RGWidthUnit->ItemIndex()));
}

void TErrorSeriesEditor::RGStyleClick(TObject*) {
  if (!FLoading && Series && FormShowing(this) && RGStyle->ItemIndex() >= 0)
    Series->SetErrorStyle(static_cast<TErrorSeriesStyle>(RGStyle->ItemIndex()));
}

void TErrorSeriesEditor::CBColorEachClick(TObject*) {
  if (!FLoading && Series) Series->SetColorEachPoint(CBColorEach->Checked());
}

// For a series that draws bars the series colour is left alone, so the whisker pen does not change
// it.
void TErrorSeriesEditor::BPenClick(TObject*) {
  // The whiskers of the error series are drawn in the series colour.
  if (Series && !Series->DrawBars()) Series->SetSeriesColor(Series->ErrorPen()->Color());
}
