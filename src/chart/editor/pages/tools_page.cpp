// The chart editor's Tools page: the tool list, adding, deleting and ordering, and the tool's own form.
#include "chart/editor/pages/tools_page.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "chart/core/utilities.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "chart/editor/gallery/tools_gallery.h"
#include "chart/editor/pages/series_page.h"
#include "platform/ui/application/classes.h"

using namespace editorbuild;

ZV_CLASS_IMPL_NOPROPS(TFormGrafTools, TForm)

// Builds the Tools page: a top row of buttons (add, delete, active, move up
// and down), the list of the chart's tools, and the panel where the chosen
// tool's own editor goes.
TFormGrafTools::TFormGrafTools(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(393);
  SetClientHeight(270);
  PTop = Make<TPanel>(this, this, "PTop", 0, 0, 393, 33);
  PTop->SetAlign(alTop);
  PTop->SetBevelOuter(bvNone);
  BAdd = Make<TButton>(this, PTop, "BAdd", 4, 4, 75, 25, "&Add...");
  BDelete = Make<TButton>(this, PTop, "BDelete", 84, 4, 75, 25, "&Delete");
  CBActive = Make<TCheckBox>(this, PTop, "CBActive", 170, 8, 70, 17, "A&ctive");
  CBShowInEditor = Make<TCheckBox>(this, PTop, "CBShowInEditor", 170, 20, 130, 17, "Show in this editor");
  CBShowInEditor->SetVisible(false);
  Panel2 = Make<TPanel>(this, PTop, "Panel2", 330, 2, 60, 29);
  Panel2->SetBevelOuter(bvNone);
  BMoveUp = Make<TSpeedButton>(this, Panel2, "BMoveUp", 2, 2, 26, 25);
  BMoveDown = Make<TSpeedButton>(this, Panel2, "BMoveDown", 30, 2, 26, 25);
  for (TSpeedButton* b : {BMoveUp, BMoveDown}) {
    b->SetFlat(true);
    b->SetNumGlyphs(2);
  }
  PBottom = Make<TPanel>(this, this, "PBottom", 0, 250, 393, 20);
  PBottom->SetAlign(alBottom);
  PBottom->SetVisible(false);
  LBTools = Make<TListBox>(this, this, "LBTools", 0, 33, 140, 217);
  LBTools->SetAlign(alLeft);
  LBTools->SetStyle(lbOwnerDrawFixed);
  LBTools->SetItemHeight(18);
  // Aligned before it is placed: placed first, a splitter is a bar across the top, as wide as its
  // parent, and would keep that width.
  Splitter1 = Make<TSplitter>(this, nullptr, "Splitter1", 140, 33, 3, 217);
  Splitter1->SetAlign(alLeft);
  Splitter1->SetParent(this);
  // Laid out across the top before it went to the side: a bar again.
  Splitter1->SetWidth(3);
  PanelToolEditor = Make<TPanel>(this, this, "PanelToolEditor", 143, 33, 250, 217);
  PanelToolEditor->SetAlign(alClient);
  PanelToolEditor->SetBevelOuter(bvLowered);

  LBTools->OnClick = [this](TObject* s) { LBToolsClick(s); };
  LBTools->OnDrawItem = [this](TWinControl* c, int i, const TRect& r, TOwnerDrawState st) {
    LBToolsDrawItem(c, i, r, st);
  };
  BAdd->OnClick = [this](TObject* s) { BAddClick(s); };
  BDelete->OnClick = [this](TObject* s) { BDeleteClick(s); };
  CBActive->OnClick = [this](TObject* s) { CBActiveClick(s); };
  CBShowInEditor->OnClick = [this](TObject* s) { CBShowInEditorClick(s); };
  BMoveUp->OnClick = [this](TObject* s) { BMoveUpClick(s); };
  BMoveDown->OnClick = [this](TObject* s) { BMoveDownClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  FormCreate(this);
}

TFormGrafTools::~TFormGrafTools() {
  if (FChart && !FChart->ComponentState().Contains(csDestroying)) FChart->RemoveFreeNotification(this);
}

void TFormGrafTools::FormCreate(TObject*) {
  TBitmap up, down;
  LoadArrowBitmaps(&up, &down);
  BMoveUp->SetGlyph(&up);
  BMoveDown->SetGlyph(&down);
}

void TFormGrafTools::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FChart) FChart = nullptr;
  if (AComponent == FToolEditor) FToolEditor = nullptr;
  if (ComponentState().Contains(csDestroying)) return;
  // A tool freed elsewhere (a handler, the chart's own code) leaves the
  // list, and its editor goes once its events are done.
  const int at = LBTools->Items()->IndexOfObject(AComponent);
  if (at < 0) return;
  const bool current = at == LBTools->ItemIndex();
  LBTools->Items()->Delete(at);
  if (current && FToolEditor) {
    FToolEditor->Release();
    FToolEditor = nullptr;
  }
  BDelete->SetEnabled(LBTools->ItemIndex() != -1);
  EnableMoveButtons();
}

TGrafCustomTool* TFormGrafTools::CurrentTool() const {
  const int i = LBTools->ItemIndex();
  return i < 0 ? nullptr : dynamic_cast<TGrafCustomTool*>(LBTools->Items()->Objects(i));
}

void TFormGrafTools::FormShow(TObject*) {
  auto* chart = reinterpret_cast<TCustomAxisPanel*>(Tag());
  if (chart != FChart) {
    if (FChart) FChart->RemoveFreeNotification(this);
    FChart = chart;
    if (FChart) FChart->FreeNotification(this);
  }
  if (FChart) {
    PBottom->SetVisible(Designing(FChart));
    FillTools();
    if (LBTools->Count() > 0) {
      LBTools->SetItemIndex(0);
      LBToolsClick(LBTools);
    } else {
      EnableMoveButtons();
    }
  }
  InvokeControlHook(this);
}

void TFormGrafTools::FillTools() {
  PBottom->SetCaption("");
  LBTools->Items()->Clear();
  if (FChart)
    for (TGrafCustomTool* t : *FChart->Tools())
      if (Designing(t) || t->ShowInEditor()) {
        LBTools->Items()->AddObject(t->ToolTypeName(), t);
        t->FreeNotification(this);
      }
  const bool any = LBTools->Count() > 0;
  CBActive->SetEnabled(any);
  BDelete->SetEnabled(any);
}

void TFormGrafTools::RefreshTools() {
  if (FChart && LBTools->Count() != FChart->Tools()->Count()) FillTools();
  if (LBTools->ItemIndex() != -1) LBToolsClick(LBTools);
}

void TFormGrafTools::EnableMoveButtons() {
  const int i = LBTools->ItemIndex();
  BMoveUp->SetEnabled(i > 0);
  BMoveDown->SetEnabled(i >= 0 && i < LBTools->Count() - 1);
}

void TFormGrafTools::LBToolsClick(TObject*) {
  TGrafCustomTool* tool = CurrentTool();
  if (!tool) return;
  // An editor that will not close keeps its tool current, also when its
  // own tool is clicked again.
  if (FToolEditor && !FToolEditor->CloseQuery()) {
    const int back = LBTools->Items()->IndexOfObject(reinterpret_cast<TObject*>(FToolEditor->Tag()));
    if (back >= 0) LBTools->SetItemIndex(back);
    return;
  }
  CBActive->SetChecked(tool->Active());
  if (FToolEditor) {
    delete FToolEditor;
    FToolEditor = nullptr;
  }
  if (TClass cls = FindEditorFormClass(tool)) {
    FToolEditor = dynamic_cast<TCustomForm*>(CreateComponentOfClass(cls, this));
    if (FToolEditor) {
      InvokeControlHook(FToolEditor);
      // The size it was made at, before it fills the panel.
      const int width = FToolEditor->ClientWidth(), height = FToolEditor->ClientHeight();
      FToolEditor->SetAlign(alClient);
      EmbedEditorForm(FToolEditor, PanelToolEditor, tool);
      MakeRoomForToolEditor(width, height);
    }
  }
  CBShowInEditor->SetVisible(Designing(tool));
  if (CBShowInEditor->Visible()) {
    CBShowInEditor->SetChecked(tool->ShowInEditor());
    CBActive->SetTop(3);
  }
  EnableMoveButtons();
  if (PBottom->Visible()) PBottom->SetCaption(tool->Name());
}

void TFormGrafTools::MakeRoomForToolEditor(int Width, int Height) {
  // The editor sits 4 pixels in from the panel's edge; as much again is left on the far side.
  constexpr int kInset = 8;
  const int wider = Width + kInset - PanelToolEditor->ClientWidth();
  const int taller = Height + kInset - PanelToolEditor->ClientHeight();
  if (wider <= 0 && taller <= 0) return;
  TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  auto* window = dynamic_cast<TCustomForm*>(top);
  // A page shown on its own has no window around it to grow.
  if (!window || window == this) return;
  int width = window->Width() + std::max(wider, 0), height = window->Height() + std::max(taller, 0);
  // Never beyond the screen: a settings page cut there is still better than a window out of reach.
  if (Screen) {
    const TRect area = Screen->WorkAreaRect();
    if (area.Width() > 0) width = std::min(width, std::max(window->Width(), area.Width()));
    if (area.Height() > 0) height = std::min(height, std::max(window->Height(), area.Height()));
  }
  window->SetBounds(window->Left(), window->Top(), width, height);
}

void TFormGrafTools::LBToolsDrawItem(TWinControl*, int Index, const TRect& Rect, TOwnerDrawState State) {
  DrawToolItem(LBTools, Index, Rect, State, dynamic_cast<TGrafCustomTool*>(LBTools->Items()->Objects(Index)));
}

void TFormGrafTools::BAddClick(TObject*) {
  if (!FChart) return;
  auto* gallery = new TGrafToolsGallery(Owner());
  std::unique_ptr<TGrafToolsGallery> hold(gallery);
  if (Owner()) gallery->SetPosition(poOwnerFormCenter);
  if (gallery->ShowModal() != mrOk) return;
  TClass cls = gallery->SelectedToolClass();
  if (!cls) return;
  TComponent* owner = FChart->Owner();
  for (TGrafCustomTool* t : *FChart->Tools())
    if (t->Owner() == FChart) owner = FChart;
  auto* tool = dynamic_cast<TGrafCustomTool*>(CreateComponentOfClass(cls, owner));
  if (!tool) return;
  tool->SetParentChart(FChart);
  tool->SetName(UniqueComponentName(owner, "ChartTool"));
  if (OnAddTool) OnAddTool(tool);
  FillTools();
  const int last = LBTools->Items()->IndexOfObject(tool);
  LBTools->SetItemIndex(last >= 0 ? last : LBTools->Count() - 1);
  if (LBTools->CanFocus()) LBTools->SetFocus();
  LBToolsClick(LBTools);
}

void TFormGrafTools::BDeleteClick(TObject*) {
  TGrafCustomTool* tool = CurrentTool();
  if (!tool) return;
  if (!AskDeleteConfirmation(tool->ToolTypeName(), this)) return;
  const int was = LBTools->ItemIndex();
  if (OnDeleteTool) OnDeleteTool(tool);
  if (FToolEditor) {
    delete FToolEditor;
    FToolEditor = nullptr;
  }
  delete tool;
  FillTools();
  const int n = LBTools->Count();
  if (n > 0) LBTools->SetItemIndex(was <= 1 ? n - 1 : was - 1);
  BDelete->SetEnabled(LBTools->ItemIndex() != -1);
  if (LBTools->ItemIndex() != -1) LBToolsClick(LBTools);
  else EnableMoveButtons();
}

void TFormGrafTools::CBActiveClick(TObject*) {
  if (TGrafCustomTool* tool = CurrentTool()) tool->SetActive(CBActive->Checked());
}

void TFormGrafTools::CBShowInEditorClick(TObject*) {
  if (TGrafCustomTool* tool = CurrentTool()) tool->SetShowInEditor(CBShowInEditor->Checked());
}

void TFormGrafTools::MoveCurrent(int Delta) {
  const int a = LBTools->ItemIndex();
  const int b = a + Delta;
  if (a < 0 || b < 0 || b >= LBTools->Count() || !FChart) return;
  auto* ta = dynamic_cast<TGrafCustomTool*>(LBTools->Items()->Objects(a));
  auto* tb = dynamic_cast<TGrafCustomTool*>(LBTools->Items()->Objects(b));
  LBTools->Items()->Exchange(a, b);
  // The chart's list in its new order (it offers no exchange of its own).
  TChartTools* tools = FChart->Tools();
  std::vector<TGrafCustomTool*> order(tools->begin(), tools->end());
  const int ia = tools->IndexOf(ta), ib = tools->IndexOf(tb);
  if (ia >= 0 && ib >= 0) {
    std::swap(order[static_cast<size_t>(ia)], order[static_cast<size_t>(ib)]);
    for (TGrafCustomTool* t : order) tools->Remove(t);
    for (TGrafCustomTool* t : order) tools->Append(t);
  }
  if (ta->Owner() && ta->Owner() == tb->Owner()) {
    const int ca = ta->ComponentIndex(), cb = tb->ComponentIndex();
    ta->SetComponentIndex(cb);
    tb->SetComponentIndex(ca);
  }
  LBTools->SetItemIndex(b);
  FChart->Invalidate();
  EnableMoveButtons();
}

void TFormGrafTools::BMoveUpClick(TObject*) { MoveCurrent(-1); }
void TFormGrafTools::BMoveDownClick(TObject*) { MoveCurrent(1); }

void RegisterToolsPageClasses() { RegisterClasses({&TFormGrafTools::StaticClass()}); }
