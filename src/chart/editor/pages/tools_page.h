// The chart editor's "Tools" page: the chart's tools in a list, adding one
// of a registered type through the tools gallery, deleting, activating and
// reordering them, and the current tool's own editor form (found by the
// class name the tool gives) beside the list.
#pragma once

#include <functional>

#include "chart/core/chart.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/buttons.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/splitter.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/lists/lists.h"

using TToolNotifyEvent = std::function<void(TGrafCustomTool* Tool)>;

// The "Tools" page's form (see the top of this file); the chart comes in Tag.
class TFormGrafTools : public TForm {
  ZV_CLASS(TFormGrafTools)
public:
  explicit TFormGrafTools(TComponent* AOwner);
  ~TFormGrafTools() override;

  TCustomAxisPanel* Chart() const { return FChart; }
  // After a tool was made, and before one is freed.
  TToolNotifyEvent OnAddTool;
  TToolNotifyEvent OnDeleteTool;
  // The page shows again: the list follows the chart's tools.
  void RefreshTools();
  // The current tool's editor, nil when none.
  TCustomForm* ToolEditor() const { return FToolEditor; }
  TGrafCustomTool* CurrentTool() const;

  // Event handlers, wired in the constructor: FormShow takes the chart from Tag and lists its tools; the others act
  // on the chosen tool.
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void LBToolsClick(TObject* Sender);
  virtual void LBToolsDrawItem(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State);
  virtual void BAddClick(TObject* Sender);
  virtual void BDeleteClick(TObject* Sender);
  virtual void CBActiveClick(TObject* Sender);
  virtual void CBShowInEditorClick(TObject* Sender);
  virtual void BMoveUpClick(TObject* Sender);
  virtual void BMoveDownClick(TObject* Sender);

  // The form's controls, made in the constructor: buttons "Add", "Delete"; check boxes "Active", "Show in this editor".
  TListBox* LBTools;
  TSplitter* Splitter1;
  TPanel* PanelToolEditor;
  TPanel* PTop;
  TButton* BAdd;
  TButton* BDelete;
  TCheckBox* CBActive;
  TCheckBox* CBShowInEditor;
  TPanel* Panel2;
  TSpeedButton* BMoveUp;
  TSpeedButton* BMoveDown;
  TPanel* PBottom;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Steps of the list: fill it from the chart, enable the move buttons, move the current tool by Delta.
  void FillTools();
  void EnableMoveButtons();
  void MoveCurrent(int Delta);
  // Grows the window that holds the page where the chosen tool's editor,
  // made Width x Height, has less room than that.
  void MakeRoomForToolEditor(int Width, int Height);
  static bool Designing(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }

  // The chart (from Tag) and the current tool's editor form (owned by the page).
  TCustomAxisPanel* FChart = nullptr;
  TCustomForm* FToolEditor = nullptr;
};

void RegisterToolsPageClasses();
