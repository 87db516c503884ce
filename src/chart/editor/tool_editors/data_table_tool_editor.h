// The data-table tool editor: row and column pens, inversion, position,
// the legend column's options, symbol and font, and the table's font.
#pragma once

#include "chart/editor/attribute_editors/font_editor.h"
#include "chart/editor/attribute_editors/legend_symbol_editor.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/series/data_table_tool.h"
#include "platform/ui/controls/pages.h"

// Shown by the tools page for a TDataTableTool (its EditorFormClassName names this form); the tool comes in Tag and is
// read when the form shows.
class TDataTableEditor : public TForm {
  ZV_CLASS(TDataTableEditor)
public:
  explicit TDataTableEditor(TComponent* AOwner);

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void CBInvertedClick(TObject* Sender);
  virtual void CBAutoPosClick(TObject* Sender);
  virtual void Edit1Change(TObject* Sender);
  virtual void Edit2Change(TObject* Sender);
  virtual void CBLegVisibleClick(TObject* Sender);
  virtual void CBFontColorClick(TObject* Sender);
  virtual void CBOtherSideClick(TObject* Sender);

  // The form's controls, made in the constructor: on "Format", buttons "Rows", "Columns"; check boxes "Inverted",
  // "Automatic"; group box "Position"; boxes "Left", "Top"; on "Legend", its own "Format" tab with check boxes
  // "Visible", "Font Series Color", "Other Side"; the "Text" tabs hold font editors.
  TPageControl* PageControl1;
  TTabSheet* TabFormat;
  TTabSheet* TabLegend;
  TTabSheet* TabText;
  TPageControl* PageControl2;
  TTabSheet* TabLegendFormat;
  TTabSheet* TabSymbol;
  TTabSheet* TabLegendText;
  TButtonPen* ButtonPen1;
  TButtonPen* ButtonPen2;
  TCheckBox* CBInverted;
  TGroupBox* GroupBox1;
  TCheckBox* CBAutoPos;
  TLabel* Label1;
  TEdit* Edit1;
  TUpDown* UDLeft;
  TLabel* Label2;
  TEdit* Edit2;
  TUpDown* UDTop;
  TCheckBox* CBLegVisible;
  TCheckBox* CBFontColor;
  TCheckBox* CBOtherSide;

  // The tool edited, from Tag (nil before the form shows); the embedded symbol and font editors; FLoading
  // while the controls are filled.
  TDataTableTool* Tool = nullptr;
  TSymbolEditor* FSymbolEditor = nullptr;
  TGrafFontEditor* FTextEditor = nullptr;
  TGrafFontEditor* FLegendTextEditor = nullptr;
  bool FLoading = false;
};

void RegisterDataTableEditorClasses();
