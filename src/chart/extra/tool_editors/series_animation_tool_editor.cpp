// The series animation tool editor's form: steps, start, draw frequency, loop, and a run or stop button.
#include "chart/extra/tool_editors/series_animation_tool_editor.h"

#include "chart/editor/common/form_builders.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/series/tools.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/loophold.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

ZV_CLASS_IMPL_NOPROPS(TSeriesAnimToolEditor, TSeriesToolEditor)

TSeriesAnimToolEditor::TSeriesAnimToolEditor(TComponent* AOwner) : TSeriesToolEditor(AOwner) {
  SetClientWidth(300);
  SetClientHeight(180);
  SBSteps = Make<TScrollBar>(this, this, "SBSteps", 64, 38, 161, 16);
  SBSteps->SetParams(100, 1, 1000);
  Label2 = MakeLabel(this, this, "Label2", 8, 40, "S&teps:", SBSteps);
  Label3 = MakeLabel(this, this, "Label3", 236, 40, "100");
  CBStartMin = Make<TCheckBox>(this, this, "CBStartMin", 8, 64, 160, 17, "St&art at Min. value");
  EStart = Make<TEdit>(this, this, "EStart", 96, 88, 89, 21);
  Label4 = MakeLabel(this, this, "Label4", 8, 92, "Start &Value:", EStart);
  Edit1 = Make<TEdit>(this, this, "Edit1", 96, 116, 33, 21);
  Edit1->SetText("0");
  UpDown1 = Make<TUpDown>(this, this, "UpDown1", 129, 116, 15, 21);
  UpDown1->SetMin(0);
  UpDown1->SetMax(100);
  UpDown1->SetAssociate(Edit1);
  Label5 = MakeLabel(this, this, "Label5", 8, 120, "&Draw every:", Edit1);
  ComboFlat1 = Make<TComboFlat>(this, this, "ComboFlat1", 96, 144, 89, 21);
  ComboFlat1->SetStyle(csDropDownList);
  for (const char* s : {"No", "One way", "Circular"}) ComboFlat1->Items()->Add(s);
  Label6 = MakeLabel(this, this, "Label6", 8, 148, "&Loop:", ComboFlat1);
  Button1 = Make<TButton>(this, this, "Button1", 208, 140, 81, 25, "&Execute !");
  SetHelpTopics({{SBSteps, 1881}, {CBStartMin, 1879}, {EStart, 1880}, {Edit1, 1878}, {UpDown1, 1878}, {Button1, 1882}});

  SBSteps->OnChange = [this](TObject*) {
    Label3->SetCaption(IntToStr(SBSteps->Position()));
    if (Writing()) Anim()->SetSteps(SBSteps->Position());
  };
  CBStartMin->OnClick = [this](TObject*) {
    if (Writing()) Anim()->SetStartAtMin(CBStartMin->Checked());
    EStart->SetEnabled(!CBStartMin->Checked());
  };
  EStart->OnChange = [this](TObject*) {
    const TTypedNumber v = BoxNumber(EStart, TNumberRule::Double());
    if (Writing() && v.Ok) Anim()->SetStartValue(v.Value);
  };
  Edit1->OnChange = [this](TObject*) {
    if (Writing() && FormShowing(this)) Anim()->SetDrawEvery(UpDown1->Position());
  };
  ComboFlat1->OnChange = [this](TObject*) {
    if (Writing() && ComboFlat1->ItemIndex() >= 0)
      Anim()->SetLoop(static_cast<TSeriesAnimationLoop>(ComboFlat1->ItemIndex()));
  };
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  // Closing the editor stops the animation it runs; the run ends at its
  // next frame, which finds the editor gone if it went.
  OnClose = [this](TObject*, TCloseAction&) {
    if (TSeriesAnimationTool* a = Anim()) a->StopAnimation();
  };
}

TSeriesAnimToolEditor::~TSeriesAnimToolEditor() {
  // Freed while its animation runs (its tool deleted, the chart editor
  // closed): the run stops.
  if (TSeriesAnimationTool* a = Anim()) a->StopAnimation();
}

TSeriesAnimationTool* TSeriesAnimToolEditor::Anim() const { return dynamic_cast<TSeriesAnimationTool*>(FTool); }

void TSeriesAnimToolEditor::CBSeriesChange(TObject* Sender) {
  TSeriesToolEditor::CBSeriesChange(Sender);
  Button1->SetEnabled(Anim() && Anim()->Series());
}

void TSeriesAnimToolEditor::Button1Click(TObject*) {
  TSeriesAnimationTool* tool = Anim();
  if (!tool) return;
  if (Button1->Tag() != 1) {
    Button1->SetTag(1);
    Button1->SetCaption("Stop");
    // The run lets every event through: the tool or this editor may be
    // freed before it returns (deleted on the tools page, the chart editor
    // closed), and nothing of them is touched then. The window the editor
    // shows in ends the run when it closes: a modal one's close only sets its
    // result, which its loop sees once the run has returned.
    TCustomForm* window = GetParentForm();
    const TLoopHold held{this, tool, window};
    tool->ExecuteWhile([&] {
      return held.Kept() && window->Visible() &&
             (!window->FormState().Contains(fsModal) || window->ModalResult() == mrNone);
    });
    if (!held.Kept(this)) return;
    if (!held.Kept(tool)) {
      Button1->SetTag(0);
      Button1->SetCaption("&Execute !");
      return;
    }
  }
  tool->StopAnimation();
  Button1->SetTag(0);
  Button1->SetCaption("&Execute !");
}

void TSeriesAnimToolEditor::FormShow(TObject* Sender) {
  FLoading = true;
  TSeriesToolEditor::FormShow(Sender);
  if (TSeriesAnimationTool* a = Anim()) {
    SBSteps->SetPosition(a->Steps());
    Label3->SetCaption(IntToStr(a->Steps()));
    CBStartMin->SetChecked(a->StartAtMin());
    EStart->SetEnabled(!a->StartAtMin());
    EStart->ShowNumber(a->StartValue(), FloatToStr(a->StartValue()));
    UpDown1->SetPosition(a->DrawEvery());
    ComboFlat1->SetItemIndex(a->Loop());
    Button1->SetEnabled(a->Series() != nullptr);
    if (a->IsAnimating()) {
      Button1->SetCaption("Stop");
      Button1->SetTag(1);
    }
  }
  FLoading = false;
}
