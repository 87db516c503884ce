// The marks-tip tool's editor: the series ("(all)" for every one), what
// the tip shows, whether moving or clicking shows it, and the delay.
#pragma once

#include "chart/editor/tool_editors/series_tool_editor.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/ranges.h"

class TMarksTipTool;
class TFormGrafSeries;

// The marks-tip tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TMarksTipToolEdit : public TSeriesToolEditor {
  ZV_CLASS(TMarksTipToolEdit)
public:
  explicit TMarksTipToolEdit(TComponent* AOwner);
  ~TMarksTipToolEdit() override;
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TMarksTipTool* Tip() const;

  // The form's controls, made in the constructor: list "Style"; choice "Mouse action"; box "Delay".
  TLabel* Label2;
  TComboFlat* CBMarkStyle;
  TRadioGroup* RGMouseAction;
  TLabel* Label3;
  TEdit* EDelay;
  TUpDown* UDDelay;
  TLabel* Label4;

protected:
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;

private:
  bool Writing() const { return Tip() && !FLoading; }
  // The series page, hidden, only lent its list of marks styles.
  TFormGrafSeries* FSeriesPage = nullptr;
  bool FLoading = true;
};
