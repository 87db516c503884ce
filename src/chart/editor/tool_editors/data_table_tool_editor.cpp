// The data-table tool editor's form: pens, inversion, position, legend column and fonts.
#include "chart/editor/tool_editors/data_table_tool_editor.h"

#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

// Edits one data table tool: its pens and position, its legend column and its fonts, on tabs with
// a second set of tabs inside the legend page. FormShow takes the tool from Tag, fills the
// controls with FLoading set, creates the embedded symbol and font editors on the first show and
// binds them to the tool on every show. Handlers write to the tool at once. CBAutoPosClick also
// serves FormShow, so it alone among them runs while loading.
ZV_CLASS_IMPL_NOPROPS(TDataTableEditor, TForm)

namespace {
// The form owns the sheet, while SetPageControl puts it among the tabs, so the order of the calls
// to this function is the order of the tabs.
TTabSheet* DatatableeditorMakeSheet(TComponent* Owner, TPageControl* Pages, const char* Name, const char* Caption) {
  auto* t = new TTabSheet(Owner);
  t->SetName(Name);
  t->SetCaption(Caption);
  t->SetPageControl(Pages);
  return t;
}
// Places the up-down against the right edge of its box, which must be placed first: Edit1 at left
// 50 and 50 wide gives 100. The range lets positions be negative, and with thousands off, 1000 is
// shown without a separator.
TUpDown* DatatableeditorMakeUpDown(TComponent* Owner, TWinControl* Parent, const char* Name, TEdit* Edit) {
  auto* ud = Make<TUpDown>(Owner, Parent, Name, Edit->Left() + Edit->Width(), Edit->Top(), 15, Edit->Height());
  ud->SetMin(-1000);
  ud->SetMax(1000);
  ud->SetThousands(false);
  ud->SetAssociate(Edit);
  return ud;
}
}  // namespace

TDataTableEditor::TDataTableEditor(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("DataTable editor");
  SetClientWidth(330);
  SetClientHeight(230);
  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 0, 0, 330, 230);
  PageControl1->SetAlign(alClient);
  TabFormat = DatatableeditorMakeSheet(this, PageControl1, "TabFormat", "Format");
  TabLegend = DatatableeditorMakeSheet(this, PageControl1, "TabLegend", "Legend");
  TabText = DatatableeditorMakeSheet(this, PageControl1, "TabText", "Text");
  ButtonPen1 = Make<TButtonPen>(this, TabFormat, "ButtonPen1", 8, 8, 90, 25, "&Rows...");
  ButtonPen2 = Make<TButtonPen>(this, TabFormat, "ButtonPen2", 8, 38, 90, 25, "&Columns...");
  CBInverted = Make<TCheckBox>(this, TabFormat, "CBInverted", 8, 70, 90, 17, "&Inverted");
  GroupBox1 = Make<TGroupBox>(this, TabFormat, "GroupBox1", 120, 4, 150, 100);
  GroupBox1->SetCaption("Position:");
  CBAutoPos = Make<TCheckBox>(this, GroupBox1, "CBAutoPos", 8, 16, 100, 17, "&Automatic");
  Edit1 = Make<TEdit>(this, GroupBox1, "Edit1", 50, 40, 50, 21);
  UDLeft = DatatableeditorMakeUpDown(this, GroupBox1, "UDLeft", Edit1);
  Label1 = MakeLabel(this, GroupBox1, "Label1", 8, 44, "&Left:", Edit1);
  Edit2 = Make<TEdit>(this, GroupBox1, "Edit2", 50, 68, 50, 21);
  UDTop = DatatableeditorMakeUpDown(this, GroupBox1, "UDTop", Edit2);
  Label2 = MakeLabel(this, GroupBox1, "Label2", 8, 72, "&Top:", Edit2);

  PageControl2 = Make<TPageControl>(this, TabLegend, "PageControl2", 0, 0, 320, 200);
  PageControl2->SetAlign(alClient);
  TabLegendFormat = DatatableeditorMakeSheet(this, PageControl2, "TabLegendFormat", "Format");
  TabSymbol = DatatableeditorMakeSheet(this, PageControl2, "TabSymbol", "Symbol");
  TabLegendText = DatatableeditorMakeSheet(this, PageControl2, "TabLegendText", "Text");
  CBLegVisible = Make<TCheckBox>(this, TabLegendFormat, "CBLegVisible", 8, 8, 120, 17, "&Visible");
  CBFontColor = Make<TCheckBox>(this, TabLegendFormat, "CBFontColor", 8, 30, 140, 17, "Font Series &Color");
  CBOtherSide = Make<TCheckBox>(this, TabLegendFormat, "CBOtherSide", 8, 52, 120, 17, "&Other Side");

  CBInverted->OnClick = [this](TObject* s) { CBInvertedClick(s); };
  CBAutoPos->OnClick = [this](TObject* s) { CBAutoPosClick(s); };
  Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
  Edit2->OnChange = [this](TObject* s) { Edit2Change(s); };
  CBLegVisible->OnClick = [this](TObject* s) { CBLegVisibleClick(s); };
  CBFontColor->OnClick = [this](TObject* s) { CBFontColorClick(s); };
  CBOtherSide->OnClick = [this](TObject* s) { CBOtherSideClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  // Called directly as the last step, so FLoading is already set when the constructor ends and
  // stays set until a first FormShow with a tool has finished.
  FormCreate(this);
}

void TDataTableEditor::FormCreate(TObject*) { FLoading = true; }

void TDataTableEditor::FormShow(TObject*) {
  Tool = dynamic_cast<TDataTableTool*>(reinterpret_cast<TObject*>(Tag()));
  if (!Tool) return;
  FLoading = true;
  CBAutoPos->SetChecked(Tool->AutoPosition());
  // Called by hand because setting the check box to the state it already has raises no click, and
  // the position boxes would then keep a stale enabled state.
  CBAutoPosClick(CBAutoPos);
  ButtonPen1->LinkPen(Tool->RowPen());
  ButtonPen2->LinkPen(Tool->ColumnPen());
  CBInverted->SetChecked(Tool->Inverted());
  UDLeft->SetPosition(Tool->Left());
  UDTop->SetPosition(Tool->Top());
  CBLegVisible->SetChecked(Tool->Legend()->Visible());
  CBFontColor->SetChecked(Tool->Legend()->FontSeriesColor());
  CBOtherSide->SetChecked(Tool->Legend()->OtherSide());
  // The editor is created once and owned by this form. The bind below is outside the test so that
  // a later show with another tool moves it to that tool's symbol.
  if (!FSymbolEditor) {
    FSymbolEditor = new TSymbolEditor(this);
    EmbedEditorForm(FSymbolEditor, TabSymbol, Tool->Legend()->Symbol());
  }
  FSymbolEditor->BindSymbol(Tool->Legend()->Symbol());
  if (!FTextEditor) FTextEditor = EmbedFontEditor(TabText);
  FTextEditor->BindFont(Tool->Font());
  if (!FLegendTextEditor) FLegendTextEditor = EmbedFontEditor(TabLegendText);
  FLegendTextEditor->BindFont(Tool->Legend()->Font());
  PageControl1->SetActivePage(TabFormat);
  PageControl2->SetActivePage(TabLegendFormat);
  FLoading = false;
}

void TDataTableEditor::CBInvertedClick(TObject*) {
  if (!FLoading && Tool) Tool->SetInverted(CBInverted->Checked());
}

// Does not test FLoading, since FormShow needs it to run during loading; the value it writes then
// is the one just read from the tool.
void TDataTableEditor::CBAutoPosClick(TObject*) {
  if (!Tool) return;
  Tool->SetAutoPosition(CBAutoPos->Checked());
  if (!Tool->AutoPosition()) {
    // The earlier value is restored instead of plain false. When FormShow is the caller, the flag
    // must stay true, or the controls it fills next would write to the tool.
    const bool was = FLoading;
    FLoading = true;
    // When automatic placing is turned off, the boxes start from where the tool now is, so manual
    // editing goes on from there.
    UDLeft->SetPosition(Tool->Left());
    UDTop->SetPosition(Tool->Top());
    FLoading = was;
  }
  const bool manual = !Tool->AutoPosition();
  // The list type is spelled out because the four pointers are of two classes, and a bare braced
  // list could not be given a common type.
  for (TControl* c : std::initializer_list<TControl*>{Edit1, Edit2, UDLeft, UDTop}) c->SetEnabled(manual);
}

void TDataTableEditor::Edit1Change(TObject*) {
  // While the tool places itself, a change in the box is ignored, so it cannot overwrite the
  // automatic position.
  if (!FLoading && Tool && !Tool->AutoPosition()) Tool->SetLeft(UDLeft->Position());
}

void TDataTableEditor::Edit2Change(TObject*) {
  if (!FLoading && Tool && !Tool->AutoPosition()) Tool->SetTop(UDTop->Position());
}

void TDataTableEditor::CBLegVisibleClick(TObject*) {
  if (!FLoading && Tool) Tool->Legend()->SetVisible(CBLegVisible->Checked());
}

void TDataTableEditor::CBFontColorClick(TObject*) {
  if (!FLoading && Tool) Tool->Legend()->SetFontSeriesColor(CBFontColor->Checked());
}

void TDataTableEditor::CBOtherSideClick(TObject*) {
  if (!FLoading && Tool) Tool->Legend()->SetOtherSide(CBOtherSide->Checked());
}

// Makes the form class known by name, so it must run before the form is looked up that way.
void RegisterDataTableEditorClasses() { RegisterClasses({&TDataTableEditor::StaticClass()}); }
