// The makers the program's windows build their controls with, in code at the
// sizes of the designed forms. Each control is owned by Owner, named when a
// name is given (so that the window's code and the tests find it) and put on
// Parent before its text and place are set; controls made one after another
// on one parent take the tab order they are made in.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/gfx/colors.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/stdctrls.h"
#include "toolbar/dock_layout.h"

// Made here, known to most windows only by name.
class TAtomGrid;
class TChart;
class TFastLineSeries;
class TLinkLabel;
class TListBox;
class TPageControl;
class TPlusStringGrid;
class TSpinEdit;
class TStringGrid;
class TTabSheet;
class TTBDock;
class TTBToolbar;
class TTBToolWindow;

// The height of an edit box or a drop-down list of one line.
constexpr int kLineHeight = 21;
// The size of a button of the designed forms.
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
// The height of a check box; one without a caption (the refine box beside a
// value) is as wide.
constexpr int kCheckSize = 17;
// On a row of edit boxes of one line whose top is RowTop, a label's text
// stands on the edits' text line 3 lower, and a check box is centred 2 lower.
constexpr int kRowLabelDrop = 3;
constexpr int kRowCheckDrop = 2;

// A label at (Left, Top), as large as its caption.
TLabel* NewLabel(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top,
                 const std::string& Name = "");
// A label on a row of edit boxes at RowTop.
inline TLabel* NewRowLabel(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int RowTop) {
  return NewLabel(Owner, Parent, Caption, Left, RowTop + kRowLabelDrop);
}
// A label given its place and size after its caption: it keeps that size
// until its caption or font changes.
TLabel* NewSizedLabel(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top, int Width,
                      int Height, const std::string& Name = "");
// A link label at the given place and size; the window gives it its link.
TLinkLabel* NewLinkLabel(TComponent* Owner, TWinControl* Parent, int Left, int Top, int Width, int Height);

// An edit box at the given place and size.
TEdit* NewEdit(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top, int Width = 80,
               int Height = kLineHeight);

// A check box without a caption, Size square.
TCheckBox* NewCheck(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top,
                    int Size = kCheckSize);
// The same on a row of edit boxes at RowTop.
inline TCheckBox* NewRowCheck(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int RowTop) {
  return NewCheck(Owner, Parent, Name, Left, RowTop + kRowCheckDrop);
}
// A check box with a caption (and a hint when one is given).
TCheckBox* NewCaptionedCheck(TComponent* Owner, TWinControl* Parent, const std::string& Name,
                             const std::string& Caption, int Left, int Top, int Width, const std::string& Hint = "",
                             int Height = kCheckSize);

// A drop-down list holding Items, of which none is chosen.
TComboBox* NewList(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top, int Width,
                   std::initializer_list<const char*> Items, int Height = kLineHeight);

// A drop-down list whose text may also be typed.
TComboBox* NewTypingList(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top, int Width,
                         int Height = kLineHeight);

// A list box (all its items shown, as opposed to the drop-down NewList).
TListBox* NewListBox(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top, int Width,
                     int Height);

// A spin edit taking whole numbers from MinValue to MaxValue.
TSpinEdit* NewSpinEdit(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top, int Width,
                       int Height, int MinValue, int MaxValue);

// A plain string grid; the window gives it its columns and rows.
TStringGrid* NewStringGrid(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top,
                           int Width, int Height);

// A grid of the richer kind, plain; the window gives it its shape and look.
TPlusStringGrid* NewPlusGrid(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top,
                             int Width, int Height);

// The model editors' grid: the given columns and rows, one fixed row and
// column, editing on (placed by the window).
TPlusStringGrid* NewEditorGrid(TComponent* Owner, TWinControl* Parent, int Cols, int Rows);

// The phases window's atom grid, plain; the window gives it its shape and look.
TAtomGrid* NewAtomGrid(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top, int Width,
                       int Height);

// A page of PageControl, owned by Owner.
TTabSheet* NewTabSheet(TComponent* Owner, TPageControl* PageControl, const std::string& Caption);

// A line of Colour on Chart.
TFastLineSeries* NewFastLineSeries(TComponent* Owner, TChart* Chart, TColor Colour);

// A dock for toolbars along Position's edge of Parent.
TTBDock* NewDock(TComponent* Owner, TWinControl* Parent, const std::string& Name, TTBDockPosition Position = dpTop);

// A flat white chart with one line of title, placed by the window; with no
// title, none is shown.
TChart* NewChart(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Title);

// A toolbar on Dock at Row. A toolbar that holds controls is docked by the
// window once they are on it (Dock null), so that the dock takes their height.
TTBToolbar* NewToolbar(TComponent* Owner, const std::string& Name, const std::string& Caption, TTBDock* Dock, int Row);

// A tool window on Dock at Row, with a client area of Width x Height.
TTBToolWindow* NewToolWindow(TComponent* Owner, TTBDock* Dock, const std::string& Name, const std::string& Caption,
                             int Width, int Height, int Row, bool Resizable);

// A group box with its caption at the given place and size.
TGroupBox* NewGroup(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top, int Width,
                    int Height);

// A button (with a hint when one is given).
TButton* NewButton(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top,
                   int Width = kButtonWidth, int Height = kButtonHeight, const std::string& Hint = "");
