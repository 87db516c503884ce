// The editor of annotation tools (and of the tools derived from them, the
// rectangle and page-number tools): text, alignment and cursor, the corner
// or custom position, the size, the callout, and the box's own pages.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/attribute_editors/shape_editor.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/richedit.h"

class TAnnotationTool;

// The form on the tools page of annotation tools and the tools derived from them; the tool comes in Tag and is read
// when the form shows.
class TAnnotationToolEdit : public TForm {
  ZV_CLASS(TAnnotationToolEdit)
public:
  explicit TAnnotationToolEdit(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TAnnotationTool* Tool() const { return FTool; }
  // The embedded editor of the annotation's box.
  TFormGrafShape* ShapeEditor() const { return FShapeEditor; }

  // The form's controls, made in the constructor, by tab.
  TPageControl* PageControl1;
  // Options
  TTabSheet* TabOptions;
  TLabel* Label1;
  TMemo* MemoText;
  TLabel* Label3;
  TComboFlat* CBTextAlign;
  TLabel* Label9;
  TComboFlat* CBCursor;
  // Position
  TTabSheet* TabPosition;
  TLabel* Label2;
  TComboFlat* CBPos;
  TCheckBox* CBCustPos;
  TLabel* Label4;
  TEdit* ECustLeft;
  TUpDown* UDLeft;
  TLabel* Label5;
  TEdit* ECustTop;
  TUpDown* UDTop;
  TLabel* Label13;
  TComboFlat* CBUnits;
  // Size
  TTabSheet* TabSize;
  TCheckBox* CBAutoSize;
  TLabel* Label14;
  TEdit* ECustWidth;
  TUpDown* UDWidth;
  TLabel* Label15;
  TEdit* ECustHeight;
  TUpDown* UDHeight;
  // Callout
  TTabSheet* TabCallout;
  TButtonPen* BCalloutPen;
  TButton* BCalloutPointer;
  TGroupBox* GroupBox1;
  TEdit* EX;
  TEdit* EY;
  TEdit* EZ;
  TLabel* Label10;
  TEdit* EArrowDist;
  TUpDown* UDArrowDist;
  TLabel* Label11;
  TComboFlat* CBHead;
  TLabel* Label12;
  TEdit* Edit1;
  TUpDown* UDHeadSize;

private:
  void FormCreate();
  void FormShow();
  void RefreshPosition();
  void RefreshSize();
  // Writes back only once loaded; the callout's boxes only while showing.
  bool Writing() const { return FTool && !FLoading; }
  bool CalloutWriting() const;

  TAnnotationTool* FTool = nullptr;
  TFormGrafShape* FShapeEditor = nullptr;
  bool FLoading = true;
};
