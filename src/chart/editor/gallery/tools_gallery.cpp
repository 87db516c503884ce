// The tools gallery's form listing one family of tool types, and the drawing of a tool list item.
#include "chart/editor/gallery/tools_gallery.h"

#include <memory>

#include "chart/core/utilities.h"
#include "chart/editor/common/form_builders.h"
#include "platform/ui/application/classes.h"

using namespace editorbuild;

// Fills the row before testing for a tool, so a nil tool still leaves a clean background in the
// highlight or list colour. The index is not needed, since the caller has already resolved the row
// to a tool.
void DrawToolItem(TCustomListBox* ListBox, int, const TRect& Rect, TOwnerDrawState State, TGrafCustomTool* Tool) {
  TCanvas* canvas = ListBox->Canvas();
  const bool selected = State.Contains(odSelected);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(selected ? clHighlight : ListBox->Color());
  canvas->FillRect(Rect);
  if (!Tool) return;
  DrawClassBitmap(canvas, Tool, Rect.Left + 2, Rect.Top + 1);
  // A clear brush keeps TextOut from painting a box behind the type name.
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetColor(selected ? clHighlightText : ListBox->Font()->Color());
  canvas->TextOut(Rect.Left + 22, Rect.Top + 2, Tool->ToolTypeName());
}

namespace {
// A temporary tool of a class, to ask what only an instance answers.
std::unique_ptr<TGrafCustomTool> ProbeTool(TClass ToolClass) {
  // The tool is created without an owner, so the returned pointer alone decides when it is freed.
  // Both callers allow for an empty result: FillTools skips the class, and the row painter draws
  // only the background.
  return std::unique_ptr<TGrafCustomTool>(dynamic_cast<TGrafCustomTool*>(CreateComponentOfClass(ToolClass, nullptr)));
}
}  // namespace

ZV_CLASS_IMPL_NOPROPS(TGrafToolsGallery, TForm)

TGrafToolsGallery::TGrafToolsGallery(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Chart Tools Gallery");
  SetClientWidth(256);
  SetClientHeight(328);
  SetPosition(poScreenCenter);
  SetBorderStyle(bsDialog);
  TabControl1 = Make<TTabControl>(this, this, "TabControl1", 0, 0, 256, 290);
  LBTool = Make<TListBox>(this, TabControl1, "LBTool", 4, 4, 240, 250);
  LBTool->SetAlign(alClient);
  LBTool->SetStyle(lbOwnerDrawFixed);
  LBTool->SetItemHeight(18);
  // Sorting breaks any link between an item's row and its place in the registry, so each item
  // carries its class as its object.
  LBTool->SetSorted(true);
  BOk = Make<TButton>(this, this, "BOk", 90, 298, 75, 25, "&Add");
  BOk->SetDefault(true);
  // Stays off until LBToolClick sees a selected item.
  BOk->SetEnabled(false);
  BOk->SetModalResult(mrOk);
  BCan = MakeCancelButton(this, this, "BCan", 172, 298);
  TabControl1->OnChange = [this](TObject* s) { TabControl1Change(s); };
  LBTool->OnClick = [this](TObject* s) { LBToolClick(s); };
  LBTool->OnDblClick = [this](TObject* s) { LBToolDblClick(s); };
  LBTool->OnDrawItem = [this](TWinControl* c, int i, const TRect& r, TOwnerDrawState st) {
    LBToolDrawItem(c, i, r, st);
  };
  OnShow = [this](TObject* s) { FormShow(s); };
}

// Rebuilds the tabs on each showing, clearing first so that they never double up. Their order must
// match the family numbers in FillTools, and one must be selected before FillTools reads the tab
// index.
void TGrafToolsGallery::FormShow(TObject*) {
  TabControl1->Tabs()->Clear();
  for (const char* t : {"Series", "Axis", "Other"}) TabControl1->Tabs()->Add(t);
  TabControl1->SetTabIndex(0);
  FillTools();
  InvokeControlHook(this);
}

void TGrafToolsGallery::FillTools() {
  LBTool->Items()->Clear();
  const int family = TabControl1->TabIndex();
  TGrafToolTypes* types = ToolTypeRegistry();
  for (int i = 0; i < types->Count(); ++i) {
    TClass cls = types->ToolClassAt(i);
    std::unique_ptr<TGrafCustomTool> tool = ProbeTool(cls);
    if (!tool) continue;
    const bool series = dynamic_cast<TGrafCustomToolSeries*>(tool.get()) != nullptr;
    const bool axis = dynamic_cast<TGrafCustomToolAxis*>(tool.get()) != nullptr;
    // The number equals the tab's index: an axis tool gives 1 and is listed only under "Axis"; a
    // tool of neither base class gives 2, "Other".
    const int of = series ? 0 : axis ? 1 : 2;
    if (of != family) continue;
    // The item's object stands for the class (the class information is
    // a static object, never freed).
    LBTool->Items()->AddObject(tool->ToolTypeName(), reinterpret_cast<TObject*>(const_cast<TClassInfo*>(cls)));
  }
  // Refilling drops the selection, so there is nothing to add yet.
  BOk->SetEnabled(false);
}

// Undoes the cast made in FillTools; the object is class information and must not be used or freed
// as a TObject.
TClass TGrafToolsGallery::SelectedToolClass() const {
  const int i = LBTool->ItemIndex();
  if (i < 0) return nullptr;
  return reinterpret_cast<TClass>(LBTool->Items()->Objects(i));
}

void TGrafToolsGallery::TabControl1Change(TObject*) { FillTools(); }

void TGrafToolsGallery::LBToolClick(TObject*) { BOk->SetEnabled(LBTool->ItemIndex() != -1); }

// A double click on the empty part of the list selects nothing and must not close the form.
void TGrafToolsGallery::LBToolDblClick(TObject*) {
  if (LBTool->ItemIndex() != -1) SetModalResult(mrOk);
}

// Makes a tool for the one row being painted and frees it on return.
void TGrafToolsGallery::LBToolDrawItem(TWinControl*, int Index, const TRect& Rect, TOwnerDrawState State) {
  const TClass cls = reinterpret_cast<TClass>(LBTool->Items()->Objects(Index));
  std::unique_ptr<TGrafCustomTool> tool = cls ? ProbeTool(cls) : nullptr;
  DrawToolItem(LBTool, Index, Rect, State, tool.get());
}

void RegisterToolsGalleryClasses() { RegisterClasses({&TGrafToolsGallery::StaticClass()}); }
