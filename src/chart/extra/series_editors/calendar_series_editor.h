// The editor of the calendar series: grid lines, which header rows, days
// and buttons show, and one shape editor for each kind of cell.
#pragma once

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/attribute_editors/shape_editor.h"
#include "platform/ui/controls/pages.h"

class TCalendarSeries;

// Shown by the series editor for a TCalendarSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class TCalendarSeriesEditor : public TForm {
  ZV_CLASS(TCalendarSeriesEditor)
public:
  explicit TCalendarSeriesEditor(TComponent* AOwner);

  // The shape editor of a cell's sheet (0 Days ... 5 Months; nil before
  // the first showing).
  TFormGrafShape* CellEditor(int Index) const { return FCellEditors[Index]; }

protected:
  virtual void FormShow(TObject* Sender);
  virtual void CBWeekDaysClick(TObject* Sender);
  virtual void CBWeekUpperClick(TObject* Sender);
  virtual void CBTrailingClick(TObject* Sender);
  virtual void CBTodayClick(TObject* Sender);
  virtual void CBMonthsClick(TObject* Sender);
  virtual void CBMonthUpperClick(TObject* Sender);
  virtual void CBPreviousClick(TObject* Sender);
  virtual void CBNextClick(TObject* Sender);

  // The form's controls, made in the constructor: tab "Options"; button "Lines"; check boxes "Show Weekdays",
  // "Uppercase", "Trailing days", "Show Today", "Show Months", "Show Previous Button", "Show Next Button".
  TPageControl* PageControl1;
  TTabSheet* TabOptions;
  TButtonPen* ButtonPen1;
  TCheckBox* CBWeekDays;
  TCheckBox* CBWeekUpper;
  TCheckBox* CBTrailing;
  TCheckBox* CBToday;
  TCheckBox* CBMonths;
  TCheckBox* CBMonthUpper;
  TCheckBox* CBPrevious;
  TCheckBox* CBNext;
  // PageControl2 .. PageControl7, one on each cell's sheet.
  TPageControl* FCellPages[6];
  TFormGrafShape* FCellEditors[6] = {};

  // The series edited, from Tag (nil before the form shows); FLoading while the controls are filled (their handlers
  // then write nothing).
  TCalendarSeries* Series = nullptr;
  bool FLoading = false;
};
