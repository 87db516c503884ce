// The colour band tool's editor: the band's two values, whether its edges
// may be dragged and their pens, and its fill (pattern, gradient, colour,
// transparency), drawing order and cursor.
#pragma once

#include "chart/editor/attribute_editors/gradient_editor.h"
#include "chart/extra/tool_editors/axis_tool_editor.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/ranges.h"

class TColorBandTool;

// The colour band tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TColorBandToolEditor : public TAxisToolEditor {
  ZV_CLASS(TColorBandToolEditor)
public:
  explicit TColorBandToolEditor(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TColorBandTool* Band() const;

  // The form's controls, made in the constructor: on the form, button "Pattern"; on "Values", boxes "Start value", "End
  // value"; check box "Allow drag"; button "Border"; on "Options", buttons "Gradient", "Color"; box "Transparency";
  // check boxes "Draw Behind", "Draw Behind Axes"; list "Cursor".
  TButton* BPattern;
  TPageControl* PageControl1;
  TTabSheet* TabValues;
  TLabel* Label2;
  TEdit* EStart;
  TLabel* Label3;
  TEdit* EEnd;
  TCheckBox* CBStart;
  TCheckBox* CBEnd;
  TButtonPen* BStart;
  TButtonPen* BEnd;
  TTabSheet* TabOptions;
  TButtonGradient* BGradient;
  TButtonColor* ButtonColor1;
  TLabel* Label4;
  TEdit* ETrans;
  TUpDown* UDTrans;
  TCheckBox* CBDrawBehind;
  TCheckBox* CBBeforeAxes;
  TLabel* Label5;
  TComboFlat* CBCursor;

protected:
  void FormShow(TObject* Sender) override;

private:
  bool Writing() const { return Band() && !FLoading; }
  bool FLoading = true;
};
