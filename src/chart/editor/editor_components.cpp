// The chart editor and print previewer components and the options they open their windows with.
#include "chart/editor/editor_components.h"

#include <memory>

#include "chart/core/panel.h"
#include "chart/core/utilities.h"
#include "chart/editor/common/published_controls.h"
#include "chart/editor/export_print/print_preview_dialog.h"
#include "platform/ui/application/enumnames.h"

namespace {

// Publishes the properties of two components that open modal windows on a chart, and runs those
// windows. Setting the chart or the series moves free notifications along, so a freed object is
// forgotten and leaves no stale pointer, and the two setters call each other to keep a set chart
// and the series matched. Showing a window copies the properties into a new form, calls OnShow and
// waits in ShowModal. Cleanup is left to local guard objects, whose reverse order of destruction
// decides what OnClose still finds alive.
const TEnumInfo& ChartEditorTabEnumInfo() { return EnumNamesOf<TChartEditorTab>(); }

const TEnumInfo& ChartEditorOptionEnumInfo() { return EnumNamesOf<TChartEditorOption>(); }

const TEnumInfo& ChartPreviewOptionEnumInfo() { return EnumNamesOf<TChartPreviewOption>(); }

const TEnumInfo& EditorWindowStateEnumInfo() { return EnumNamesOf<TWindowState>(); }

}  // namespace

ZV_CLASS_IMPL(TCustomChartEditor, TComponent)
ZV_CLASS_IMPL(TChartEditor, TCustomChartEditor)
ZV_CLASS_IMPL(TChartPreviewer, TCustomChartEditor)

void TCustomChartEditor::DeclareProperties(TClassInfo& c) {
  using E = TCustomChartEditor;
  c.Object<E, TCustomChart>("Chart", &E::Chart, &E::SetChart);
  PublishMemberEvent<E>(c, "OnClose", &E::OnClose);
  PublishMemberEvent<E>(c, "OnShow", &E::OnShow);
}

// The defaults given here equal the member initialisers in the header, such as true for
// AutoRepaint and cetMain for DefaultTab. Change both together, or a new component starts with
// values other than its declared defaults.
void TChartEditor::DeclareProperties(TClassInfo& c) {
  using E = TChartEditor;
  PublishMemberBoolean<E>(c, "AutoRepaint", &E::AutoRepaint, true);
  c.Enum<E>(
      "DefaultTab", ChartEditorTabEnumInfo(), [](E* e) { return e->DefaultTab; },
      [](E* e, TChartEditorTab v) { e->DefaultTab = v; }, cetMain);
  c.Set<E>(
      "HideTabs", ChartEditorTabEnumInfo(), [](E* e) { return e->HideTabs.Bits(); },
      [](E* e, uint64_t v) { e->HideTabs = TChartEditorHiddenTabs::FromBits(v); }, 0);
  PublishMemberBoolean<E>(c, "HighLightTabs", &E::HighLightTabs, false);
  c.Set<E>(
      "Options", ChartEditorOptionEnumInfo(), [](E* e) { return e->Options.Bits(); },
      [](E* e, uint64_t v) { e->Options = TChartEditorOptions::FromBits(v); },
      static_cast<int64_t>(DefaultEditorOptions.Bits()));
  PublishMemberBoolean<E>(c, "RememberPosition", &E::RememberPosition, false);
  c.Object<E, TChartSeries>("Series", &E::Series, &E::SetSeries);
  c.String<E>("Title", &E::Title, &E::SetTitle, std::string());
  PublishMemberBoolean<E>(c, "TreeView", &E::TreeView, false);
  PublishMemberEvent<E>(c, "OnChangeSeriesOrder", &E::OnChangeSeriesOrder);
}

void TChartPreviewer::DeclareProperties(TClassInfo& c) {
  using E = TChartPreviewer;
  // The default set is 255, bits 0 to 7, which covers cpoChangePrinter to cpoProportional. The
  // options from bit 8 on, cpoDragChart, cpoPrintPanel and cpoAsBitmap, start switched off.
  c.Set<E>(
      "Options", ChartPreviewOptionEnumInfo(), [](E* e) { return e->Options.Bits(); },
      [](E* e, uint64_t v) { e->Options = TChartPreviewOptions::FromBits(v); },
      static_cast<int64_t>(DefaultPreviewOptions.Bits()));
  c.Integer<E>(
       "PaperColor", [](E* e) { return e->PaperColor; }, [](E* e, int v) { e->PaperColor = static_cast<TColor>(v); },
       clWhite)
      .WithIdents(&ColorIdents());
  c.String<E>("Title", &E::Title, &E::SetTitle, std::string());
  c.Enum<E>(
      "WindowState", EditorWindowStateEnumInfo(), [](E* e) { return e->WindowState; },
      [](E* e, TWindowState v) { e->WindowState = v; }, wsNormal);
  PublishMemberEvent<E>(c, "OnAfterDraw", &E::OnAfterDraw);
}

// ---- TCustomChartEditor -----------------------------------------------------------------

TCustomChartEditor::~TCustomChartEditor() {
  // Without this the chart would keep a registration for a component that no longer exists.
  if (FChart) FChart->RemoveFreeNotification(this);
}

void TCustomChartEditor::AssignChart(TCustomChart* Value) {
  if (Value == FChart) return;
  if (FChart) FChart->RemoveFreeNotification(this);
  FChart = Value;
  if (FChart) FChart->FreeNotification(this);
}

void TCustomChartEditor::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The call is virtual, so in a TChartEditor a freed chart also drops a series that still names
  // it as its parent.
  if (Operation == opRemove && AComponent == FChart) AssignChart(nullptr);
}

// ---- TChartEditor ------------------------------------------------------------------------

TChartEditor::~TChartEditor() {
  if (FSeries) FSeries->RemoveFreeNotification(this);
}

void TChartEditor::AssignChart(TCustomChart* Value) {
  TCustomChartEditor::AssignChart(Value);
  // A series of another chart cannot stay. When SetSeries made this call, FChart is already the
  // series' parent, so the test fails and the two setters do not loop.
  if (FSeries && FSeries->ParentChart() != FChart) SetSeries(nullptr);
}

void TChartEditor::SetSeries(TChartSeries* Value) {
  if (Value == FSeries) return;
  if (FSeries) FSeries->RemoveFreeNotification(this);
  FSeries = Value;
  if (!FSeries) return;
  FSeries->FreeNotification(this);
  // Only a chart already set follows the series; a component without one
  // stays without.
  auto* parent = dynamic_cast<TCustomChart*>(FSeries->ParentChart());
  // With chart A set, a series of chart B switches the component to B. A series without a parent
  // chart gives null here and clears the chart, after which ShowEditor does nothing.
  if (FChart && FChart != parent) AssignChart(parent);
}

void TChartEditor::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomChartEditor::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FSeries) {
    // Only the series is forgotten; the chart stays, so the editor can still open on it.
    FSeries = nullptr;
  }
}

void TChartEditor::ShowEditor() {
  if (!FChart) return;
  // Kept in a local, so the repaint setting goes back to this chart even if a handler assigns
  // another one to the component meanwhile.
  TCustomChart* chart = FChart;
  std::unique_ptr<TChartEditForm> form(new TChartEditForm(nullptr));
  // Declared after the form and before the restore guard, so on leaving, also by an exception, the
  // chart's repainting comes back first, then OnClose gets a form that still exists, and the form
  // is freed last.
  struct TClosed {
    TChartEditor* Editor;
    TChartEditForm* Form;
    ~TClosed() {
      if (Editor->OnClose) Editor->OnClose(Form);
    }
  } closed{this, form.get()};
  form->Tree->SetVisible(TreeView);
  form->RememberPosition = RememberPosition;
  form->SetCaption(FTitle);
  form->EditorOptions = Options;
  form->SetEditedChart(chart);
  form->HighLightTabs = HighLightTabs;
  form->SeriesToOpen = FSeries;
  form->ApplyHelpSettings();
  form->StartPage = DefaultTab;
  form->HiddenTabs = HideTabs;
  form->LBSeries->OnChangeOrder = [this](TChartListBox* Sender, TCustomChartSeries* A, TCustomChartSeries* B) {
    if (OnChangeSeriesOrder) OnChangeSeriesOrder(Sender, A, B);
  };
  // Called after all settings are in place, so a handler can override them on the form. The
  // chart's repaint flag is read only afterwards, so a value the handler gives it is the one
  // restored.
  if (OnShow) OnShow(form.get());
  const bool repaint = chart->RepaintOnChange;
  if (!AutoRepaint) chart->RepaintOnChange = false;
  // Acts only when AutoRepaint is false: the changes made in the window are then drawn by one
  // Invalidate at the end.
  struct TRestore {
    TCustomChart* Chart;
    bool Active;
    bool Old;
    ~TRestore() {
      if (!Active) return;
      Chart->RepaintOnChange = Old;
      Chart->Invalidate();
    }
  } restore{chart, !AutoRepaint, repaint};
  form->ShowModal();
  chart->MouseCancelled = true;
}

// ---- TChartPreviewer -------------------------------------------------------------------

void TChartPreviewer::ShowEditor() {
  if (!FChart) return;
  TCustomChart* chart = FChart;
  // Set up before the form is made, so PreviewForm is reset on every way out. OnClose runs before
  // the delete because its sender is the form.
  struct TFreed {
    TChartPreviewer* Previewer;
    TCustomChart* Chart;
    ~TFreed() {
      if (Previewer->OnClose) Previewer->OnClose(Previewer->PreviewForm);
      delete Previewer->PreviewForm;
      Previewer->PreviewForm = nullptr;
      Chart->Invalidate();
    }
  } freed{this, chart};
  PreviewForm = new TChartPreview(nullptr);
  if (!FTitle.empty()) PreviewForm->SetCaption(FTitle);
  TGrafPreviewPanel* panel = PreviewForm->GrafPreviewPanel1;
  panel->SetPanel(chart);
  panel->OnAfterDraw = OnAfterDraw;
  PreviewForm->SetWindowState(WindowState);
  if (!Options.Contains(cpoChangePrinter)) PreviewForm->CBPrinters->SetEnabled(false);
  if (!Options.Contains(cpoSetupPrinter)) PreviewForm->BSetupPrinter->SetEnabled(false);
  panel->SetAllowResize(Options.Contains(cpoResizeChart));
  panel->SetAllowMove(Options.Contains(cpoMoveChart));
  if (!Options.Contains(cpoChangeDetail)) PreviewForm->ChangeDetailGroup->SetEnabled(false);
  if (!Options.Contains(cpoChangePaperOrientation)) PreviewForm->Orientation->SetEnabled(false);
  if (!Options.Contains(cpoChangeMargins)) {
    PreviewForm->GBMargins->SetEnabled(false);
    PreviewForm->BReset->SetEnabled(false);
  }
  // The option can only switch proportional printing off: a chart that has it off keeps it off
  // even when cpoProportional is set.
  if (chart->PrintProportional()) chart->SetPrintProportional(Options.Contains(cpoProportional));
  panel->SetPaperColor(PaperColor);
  panel->SetDragImage(Options.Contains(cpoDragChart));
  panel->SetAsBitmap(Options.Contains(cpoAsBitmap));
  // PrintPanelBackground is a global, not a property of this chart, so the old value must come
  // back even after an exception. The guard for it is destroyed first, so OnClose already sees the
  // old value.
  const bool background = PrintPanelBackground;
  PrintPanelBackground = Options.Contains(cpoPrintPanel);
  struct TBackground {
    bool Old;
    ~TBackground() { PrintPanelBackground = Old; }
  } keep{background};
  if (OnShow) OnShow(PreviewForm);
  PreviewForm->ShowModal();
  chart->MouseCancelled = true;
}

// The common base is left out, as its own ShowEditor is empty.
void RegisterChartEditorComponentClasses() {
  RegisterClasses({&TChartEditor::StaticClass(), &TChartPreviewer::StaticClass()});
}
