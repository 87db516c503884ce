// The makers the program's windows build their controls with, in code at the
// sizes of the designed forms. Each control is owned by Owner, named when a
// name is given (so that the window's code and the tests find it) and put on
// Parent before its text and place are set; controls made one after another
// on one parent take the tab order they are made in.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/stdctrls.h"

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
                      int Height);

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
                             const std::string& Caption, int Left, int Top, int Width, const std::string& Hint = "");

// A drop-down list holding Items, of which none is chosen.
TComboBox* NewList(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top, int Width,
                   std::initializer_list<const char*> Items, int Height = kLineHeight);

TGroupBox* NewGroup(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top, int Width,
                    int Height);

// A button (with a hint when one is given).
TButton* NewButton(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top,
                   int Width = kButtonWidth, int Height = kButtonHeight, const std::string& Hint = "");
