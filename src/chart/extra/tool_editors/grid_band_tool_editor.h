// The grid band tool's editor: the two alternating bands, each with its
// pattern, colours, transparency and gradient, shown in a small preview.
#pragma once

#include "chart/editor/attribute_editors/gradient_editor.h"
#include "chart/editor/draw_3d_panel.h"
#include "chart/extra/tool_editors/axis_tool_editor.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/ranges.h"

class TGridBandTool;
class TGridBandBrush;

// The grid band tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TGridBandToolEdit : public TAxisToolEditor {
  ZV_CLASS(TGridBandToolEdit)
public:
  explicit TGridBandToolEdit(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TGridBandTool* Band() const;
  // Band1 on the first tab, Band2 on the second.
  TGridBandBrush* CurrentBand() const;

  // The form's controls, made in the constructor: buttons "Pattern", "Back", "Gradient"; box "Transparency".
  TTabControl* TabControl1;
  TButton* BBand1;
  TDraw3D* Draw3D1;
  TButtonColor* ButtonColor1;
  TLabel* Label2;
  TEdit* Edit1;
  TUpDown* UpDown1;
  TButtonGradient* ButtonGradient1;

protected:
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  // Shows the band of the chosen tab in the controls above.
  void TabControl1Change(TObject* Sender);

private:
  void PreviewPaint(const TRect& Rect);
  bool FLoading = true;
};
