// The lighting tool editor's form: light point, style, factor and mouse following.
#include "chart/extra/tool_editors/lighting_tool_editor.h"

#include "chart/editor/common/form_builders.h"
#include "chart/extra/tools/lighting_tool.h"

using namespace editorbuild;

// Moves a lighting tool's light point and sets its style, factor and mouse following. FormShow
// reads the tool from Tag, fits the two position sliders to the chart's size and loads the current
// values. From then on each slider, list or check box change goes directly to the tool. FLoading
// keeps the loading itself from being taken for user input.
ZV_CLASS_IMPL_NOPROPS(TLightToolEditor, TForm)

TLightToolEditor::TLightToolEditor(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("GrafChart Lighting");
  SetPosition(poScreenCenter);
  SetClientWidth(300);
  SetClientHeight(180);
  TBLeft = Make<TTrackBar>(this, this, "TBLeft", 64, 8, 220, 29);
  TBLeft->SetMax(1000);
  TBLeft->SetLineSize(10);
  TBLeft->SetFrequency(40);
  Label1 = MakeLabel(this, this, "Label1", 8, 12, "&Left:", TBLeft);
  TBTop = Make<TTrackBar>(this, this, "TBTop", 64, 40, 220, 29);
  TBTop->SetMax(1000);
  Label2 = MakeLabel(this, this, "Label2", 8, 44, "&Top:", TBTop);
  CBStyle = Make<TComboFlat>(this, this, "CBStyle", 64, 76, 120, 21);
  CBStyle->SetStyle(csDropDownList);
  for (const char* s : {"Linear", "Spotlight"}) CBStyle->Items()->Add(s);
  Label3 = MakeLabel(this, this, "Label3", 8, 80, "&Style:", CBStyle);
  TBFactor = Make<TTrackBar>(this, this, "TBFactor", 64, 104, 220, 29);
  TBFactor->SetMax(100);
  TBFactor->SetLineSize(10);
  TBFactor->SetFrequency(20);
  TBFactor->SetPosition(10);
  Label4 = MakeLabel(this, this, "Label4", 8, 108, "F&actor:", TBFactor);
  CheckBox2 = Make<TCheckBox>(this, this, "CheckBox2", 64, 144, 150, 17, "&Follow mouse");

  TBLeft->OnChange = [this](TObject*) {
    if (FTool && !FLoading) FTool->SetLeft(TBLeft->Position());
  };
  TBTop->OnChange = [this](TObject*) {
    if (FTool && !FLoading) FTool->SetTop(TBTop->Position());
  };
  CBStyle->OnChange = [this](TObject*) {
    // Any selection other than the first entry gives the spotlight, matching the 0 or 1 chosen
    // when the form loads.
    if (FTool && !FLoading) FTool->SetStyle(CBStyle->ItemIndex() == 0 ? lsLinear : lsSpotLight);
  };
  TBFactor->OnChange = [this](TObject*) {
    if (FTool && !FLoading) FTool->SetFactor(TBFactor->Position());
  };
  CheckBox2->OnClick = [this](TObject*) {
    if (FTool && !FLoading) FTool->SetFollowMouse(CheckBox2->Checked());
  };
  OnShow = [this](TObject*) { FormShow(); };
  SetAlign(alClient);
}

void TLightToolEditor::FormShow() {
  FTool = dynamic_cast<TLightTool*>(reinterpret_cast<TObject*>(Tag()));
  if (FTool) {
    // Raised before the ranges change, since a new maximum can move a slider and fire its handler.
    FLoading = true;
    if (TCustomAxisPanel* chart = FTool->ParentChart()) {
      // The ranges are set before the positions because a slider limits its position to its
      // maximum. With a chart 1200 wide and the light at 1100, the initial maximum of 1000 would
      // put the slider at 1000.
      TBLeft->SetMax(chart->Width());
      TBTop->SetMax(chart->Height());
    }
    // Both coordinates are read once, before either slider moves.
    const TPoint light = FTool->LightPoint();
    TBLeft->SetPosition(light.X);
    TBTop->SetPosition(light.Y);
    TBFactor->SetPosition(FTool->Factor());
    CBStyle->SetItemIndex(FTool->Style() == lsLinear ? 0 : 1);
    CheckBox2->SetChecked(FTool->FollowMouse());
  }
  FLoading = false;
}
