// The gantt series editor's form: bar height, connecting lines, colours and transparency, with the Gantt tab.
#include "chart/extra/series_editors/gantt_series_editor.h"

#include "chart/editor/common/form_builders.h"
#include "chart/extra/series/gantt_series.h"

using namespace editorbuild;

// Edits a gantt series: bar height, connecting pen, transparency and colours, with the bars'
// pointer editor on a tab. Showing the form takes the series from Tag, loads the controls under
// FLoading and adds the pointer tab if there is none yet. The handlers then write to the series at
// once, and the colour button follows the Color Each box.
ZV_CLASS_IMPL_NOPROPS(TGanttSeriesEditor, TForm)

TGanttSeriesEditor::TGanttSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(300);
  SetClientHeight(110);
  FTabs = new TEditorTabs(this);
  SEPointVertSize = Make<TEdit>(this, this, "SEPointVertSize", 80, 8, 41, 21);
  UDPointVertSize = Make<TUpDown>(this, this, "UDPointVertSize", 121, 8, 15, 21);
  UDPointVertSize->SetMin(1);
  UDPointVertSize->SetMax(1000);
  UDPointVertSize->SetAssociate(SEPointVertSize);
  UDPointVertSize->SetPosition(1);
  Label1 = MakeLabel(this, this, "Label1", 8, 12, "&Height:", SEPointVertSize);
  BConnLines = Make<TButtonPen>(this, this, "BConnLines", 8, 40, 128, 25, "Co&nnecting Lines...");
  Edit1 = Make<TEdit>(this, this, "Edit1", 80, 76, 33, 21);
  UpDown1 = Make<TUpDown>(this, this, "UpDown1", 113, 76, 15, 21);
  UpDown1->SetMin(0);
  UpDown1->SetMax(100);
  UpDown1->SetAssociate(Edit1);
  UpDown1->SetPosition(0);
  Label2 = MakeLabel(this, this, "Label2", 8, 80, "&Transparency:", Edit1);
  GPLine = Make<TGroupBox>(this, this, "GPLine", 160, 4, 130, 76);
  CBColorEach = Make<TCheckBox>(this, GPLine, "CBColorEach", 8, 16, 110, 17, "Color &Each");
  BColor = Make<TButtonColor>(this, GPLine, "BColor", 8, 40, 85, 25, "&Color...");

  SEPointVertSize->OnChange = [this](TObject* s) { SEPointVertSizeChange(s); };
  CBColorEach->OnClick = [this](TObject* s) { CBColorEachClick(s); };
  Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  // Called directly, after the controls are made, and not through an event as FormShow and
  // FormDestroy are.
  FormCreate(this);
}

// Fires OnDestroy while FTabs can still be read; the base destructor would be too late for
// FormDestroy.
TGanttSeriesEditor::~TGanttSeriesEditor() { FireOnDestroy(this); }

void TGanttSeriesEditor::FormCreate(TObject*) { SetBorderStyle(bsDialog); }

void TGanttSeriesEditor::FormDestroy(TObject*) { FTabs->FreeAll(); }

// One colour for the whole series has no use while each point has its own, so the button is
// enabled just when ColorEachPoint is off. With no series it is disabled.
void TGanttSeriesEditor::EnableColor() { BColor->SetEnabled(Gantt && !Gantt->ColorEachPoint()); }

void TGanttSeriesEditor::FormShow(TObject*) {
  Gantt = dynamic_cast<TGanttSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Gantt) return;
  FLoading = true;
  UDPointVertSize->SetPosition(Gantt->Pointer()->VertSize());
  CBColorEach->SetChecked(Gantt->ColorEachPoint());
  UpDown1->SetPosition(Gantt->Transparency());
  BConnLines->LinkPen(Gantt->ConnectingPen());
  LinkSeriesColorButton(BColor, Gantt);
  // Needed here although CBColorEachClick calls it too: that handler returns early while FLoading
  // is set, so ticking the box above does not update the button.
  EnableColor();
  FLoading = false;
  if (!FPointerForm) {
    // The bars' length comes from the dates and their height from this
    // form: the pointer tab shows neither size.
    FTabs->Keep(FPointerForm, AddPointerEditorPage(this, Gantt, "Gantt"));
    // Keep has set FPointerForm by now; the test covers the case where no pointer page was made.
    if (FPointerForm) FPointerForm->HideSizeControls();
  }
}

// The height belongs to the series' pointer, not to the series itself, and is taken from the
// up-down, which holds it within 1 to 1000.
void TGanttSeriesEditor::SEPointVertSizeChange(TObject*) {
  if (!FLoading && Gantt && FormShowing(this)) Gantt->Pointer()->SetVertSize(UDPointVertSize->Position());
}

void TGanttSeriesEditor::CBColorEachClick(TObject*) {
  if (FLoading || !Gantt) return;
  Gantt->SetColorEachPoint(CBColorEach->Checked());
  EnableColor();
}

void TGanttSeriesEditor::Edit1Change(TObject*) {
  if (!FLoading && Gantt && FormShowing(this)) Gantt->SetTransparency(UpDown1->Position());
}
