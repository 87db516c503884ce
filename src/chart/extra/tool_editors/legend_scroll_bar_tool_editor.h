// The scroll bar tool's editor: border, thumb, back and arrow fills, bevel,
// auto-repeat, size, initial delay, back colour and gradient.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/attribute_editors/gradient_editor.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

class TGrafScrollBar;

// The scroll bar tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TScrollbarEditor : public TForm {
  ZV_CLASS(TScrollbarEditor)
public:
  explicit TScrollbarEditor(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TGrafScrollBar* Tool() const { return FTool; }

  // The form's controls, made in the constructor: buttons "Border", "Thumb", "Back", "Arrows", "Back Color",
  // "Gradient"; list "Bevel"; check box "Auto-repeat"; boxes "Size", "Initial delay".
  TButtonPen* ButtonPen1;
  TButton* Button1;
  TButton* Button2;
  TButton* Button3;
  TLabel* Label1;
  TComboFlat* ComboBox1;
  TCheckBox* CBAuto;
  TLabel* Label2;
  TEdit* Edit1;
  TUpDown* UpDown1;
  TLabel* Label3;
  TEdit* Edit2;
  TUpDown* UpDown2;
  TButtonColor* ButtonColor1;
  TButtonGradient* BGradient;

private:
  void FormShow();
  TGrafScrollBar* FTool = nullptr;
  bool FLoading = false;
};
