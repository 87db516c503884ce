// The image tool editor's form: the series, and the picture browsed for, cleared or saved.
#include "chart/extra/tool_editors/image_tool_editor.h"

#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "chart/editor/export_print/file_filters.h"
#include "chart/series/tools.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/dialogs/commondialogs.h"

using namespace editorbuild;

// Loads, clears and saves the picture of a chart image tool, beside the series choice it inherits.
// Button1 has two roles, browse and clear, and its Tag says which one is current. RefreshButtons
// derives that role, the preview and the Save button from the tool's picture, so it must run after
// each change to the picture and when the form shows.
ZV_CLASS_IMPL_NOPROPS(TChartImageToolEditor, TSeriesToolEditor)

namespace {

// A picture may hold no graphic or an empty one; both count as having none, as does a null
// picture.
bool HasGraphic(const TPicture* P) { return P && P->Graphic() && !P->Graphic()->Empty(); }

}  // namespace

TChartImageToolEditor::TChartImageToolEditor(TComponent* AOwner) : TSeriesToolEditor(AOwner) {
  SetClientWidth(260);
  SetClientHeight(172);
  GroupBox2 = Make<TGroupBox>(this, this, "GroupBox2", 8, 36, 233, 125, "Image:");
  Image1 = Make<TImage>(this, GroupBox2, "Image1", 8, 20, 121, 97);
  Image1->SetStretch(true);
  Button1 = Make<TButton>(this, GroupBox2, "Button1", 140, 20, 81, 25, "&Image...");
  BSave = Make<TButton>(this, GroupBox2, "BSave", 140, 52, 81, 25, "&Save...");
  BSave->SetEnabled(false);
  SetHelpTopics({{GroupBox2, 1548}});

  Button1->OnClick = [this](TObject*) {
    TChartImageTool* tool = ImageTool();
    if (!tool) return;
    // Tag 1 is set by RefreshButtons while the tool holds a graphic, so this click clears it; with
    // 0 the click browses.
    if (Button1->Tag() == 1) {
      tool->Picture()->SetGraphic(nullptr);
      tool->RequestRedraw();
    } else {
      const std::string file = AskPictureFileName(this);
      // An empty name means no file was chosen, and the tool keeps what it had.
      if (!file.empty()) {
        tool->Picture()->LoadFromFile(file);
        tool->RequestRedraw();
      }
    }
    RefreshButtons();
  };
  BSave->OnClick = [this](TObject*) {
    TChartImageTool* tool = ImageTool();
    if (!tool || !HasGraphic(tool->Picture())) return;
    TGraphic* graphic = tool->Picture()->Graphic();
    TSaveDialog dialog(this);
    // The filter follows the class of the graphic held, since SaveToFile is called on that graphic
    // without converting it.
    dialog.Filter = TGrafFileFilters::PicturesOfClass(graphic->ClassName());
    if (dialog.Execute()) graphic->SaveToFile(dialog.FileName);
  };
}

TChartImageTool* TChartImageToolEditor::ImageTool() const { return dynamic_cast<TChartImageTool*>(FTool); }

void TChartImageToolEditor::RefreshButtons() {
  TChartImageTool* tool = ImageTool();
  if (tool && HasGraphic(tool->Picture())) {
    Button1->SetCaption("Clea&r");
    Button1->SetTag(1);
    Image1->SetPicture(tool->Picture());
    BSave->SetEnabled(true);
  } else {
    Button1->SetCaption("B&rowse...");
    Button1->SetTag(0);
    Image1->Picture()->SetGraphic(nullptr);
    BSave->SetEnabled(false);
  }
}

void TChartImageToolEditor::FormShow(TObject* Sender) {
  TSeriesToolEditor::FormShow(Sender);
  if (ImageTool()) RefreshButtons();
}
