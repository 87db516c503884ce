// The 3D point series editor's form: depth, colour and pens, with the pointer tab.
#include "chart/editor/series_editors/point_3d_series_editor.h"

#include "chart/editor/common/form_builders.h"
#include "platform/rtl/mathutils.h"

using namespace editorbuild;

// Edits the depth, per-point colouring and two pens of a 3D point series. The constructor only
// builds and wires the controls; FormShow takes the series from Tag, copies its values in under
// FLoading and adds the pointer tab. After that, depth and colour changes are written to the
// series at once, while the two pen buttons work on the pens linked to them.
ZV_CLASS_IMPL_NOPROPS(TPoint3DSeriesEditor, TForm)

TPoint3DSeriesEditor::TPoint3DSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(260);
  SetClientHeight(120);
  FTabs = new TEditorTabs(this);
  SEPointDepth = Make<TEdit>(this, this, "SEPointDepth", 60, 8, 40, 21);
  UDPointDepth = Make<TUpDown>(this, this, "UDPointDepth", 100, 8, 15, 21);
  UDPointDepth->SetMin(0);
  UDPointDepth->SetMax(100);
  UDPointDepth->SetAssociate(SEPointDepth);
  Label1 = MakeLabel(this, this, "Label1", 8, 12, "Depth:", SEPointDepth);
  GPLine = Make<TGroupBox>(this, this, "GPLine", 130, 4, 120, 110);
  CBColorEach = Make<TCheckBox>(this, GPLine, "CBColorEach", 8, 14, 100, 17, "Color &Each");
  BColor = Make<TButtonColor>(this, GPLine, "BColor", 8, 34, 100, 25, "&Color...");
  Button1 = Make<TButtonPen>(this, GPLine, "Button1", 8, 62, 100, 25, "&Line...");
  BBasePen = Make<TButtonPen>(this, this, "BBasePen", 8, 40, 100, 25, "&Base line...");
  SEPointDepth->OnChange = [this](TObject* s) { SEPointDepthChange(s); };
  CBColorEach->OnClick = [this](TObject* s) { CBColorEachClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  SetAlign(alClient);
}

// OnDestroy is fired here, while this class's members still exist, because FormDestroy uses FTabs
// and the kept tabs clear FPointerForm.
TPoint3DSeriesEditor::~TPoint3DSeriesEditor() { FireOnDestroy(this); }

void TPoint3DSeriesEditor::FormDestroy(TObject*) { FTabs->FreeAll(); }

void TPoint3DSeriesEditor::FormShow(TObject*) {
  Series = dynamic_cast<TPoint3DSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Series) return;
  FLoading = true;
  // The control holds whole numbers: a depth of 12.4 shows as 12. FLoading keeps that rounded
  // value from being written back, so merely showing the form leaves 12.4 in the series.
  UDPointDepth->SetPosition(static_cast<int>(Round(Series->DepthSize())));
  CBColorEach->SetChecked(Series->ColorEachPoint());
  BColor->SetEnabled(!Series->ColorEachPoint());
  LinkSeriesColorButton(BColor, Series);
  Button1->LinkPen(Series->LinePen());
  BBasePen->LinkPen(Series->BaseLine());
  FLoading = false;
  // Later shows reuse the tab. If the host page frees it, Keep's callback sets FPointerForm to nil
  // and the next show adds a new one.
  if (!FPointerForm) FTabs->Keep(FPointerForm, AddPointerEditorPage(Parent(), Series, "Point"));
}

void TPoint3DSeriesEditor::SEPointDepthChange(TObject*) {
  if (!FLoading && Series && FormShowing(this)) Series->SetDepthSize(UDPointDepth->Position());
}

void TPoint3DSeriesEditor::CBColorEachClick(TObject*) {
  if (FLoading || !Series) return;
  Series->SetColorEachPoint(CBColorEach->Checked());
  BColor->SetEnabled(!CBColorEach->Checked());
}

void RegisterPoint3DEditorClasses() { RegisterClasses({&TPoint3DSeriesEditor::StaticClass()}); }
