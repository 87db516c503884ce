// The form most grid tests put their grid on, freed (with the events it left
// queued) after each test: a grid for input, at the form's corner and shown
// with the focus when asked, or a grid in the plain look without scroll bars
// whose pixels the painting tests read.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "grid/plusgrid.h"
#include "platform/ui/application/forms.h"
#include "support/gui/guitest.h"

template <class TGrid = TPlusStringGrid>
class TGridFormTest : public ::testing::Test {
protected:
  void TearDown() override {
    delete Form;
    guitest::ProcessEvents();
  }

  // A FormWidth x FormHeight form with a GridWidth x GridHeight grid of
  // Cols x Rows cells at its corner.
  void MakeGrid(int FormWidth, int FormHeight, int GridWidth, int GridHeight, int Cols, int Rows) {
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, FormWidth, FormHeight);
    Grid = new TGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, GridWidth, GridHeight);
    Grid->SetColCount(Cols);
    Grid->SetRowCount(Rows);
  }
  // The form shown with the grid focused, as input finds them.
  void ShowFocused() {
    Form->Show();
    Grid->SetFocus();
    guitest::ProcessEvents();
  }
  // A 400 x 200 grid of Cols x Rows cells without scroll bars on a 500 x 300
  // form, white in the standard look; its fixed cells silver unless told.
  void MakePaintedGrid(int Cols, int Rows, TColor FixedColor = clSilver) {
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 500, 300);
    Grid = new TGrid(Form);
    Grid->SetParent(Form);
    Grid->SetScrollBars(ssNone);
    Grid->SetColCount(Cols);
    Grid->SetRowCount(Rows);
    Grid->SetBounds(0, 0, 400, 200);
    Grid->SetColor(clWhite);
    if (FixedColor != clNone) Grid->SetFixedColor(FixedColor);
    Grid->SetLook(glStandard);
  }

  void Option(TGridOption o, bool on = true) {
    TGridOptions v = Grid->Options();
    Grid->SetOptions(on ? v.Include(o) : v.Exclude(o));
  }
  std::pair<int, int> Cell() const { return {Grid->Col(), Grid->Row()}; }

  void Paint() { Grid->Repaint(); }
  TColor PixelAt(int x, int y) { return Grid->Canvas()->Pixels(x, y); }
  static TColor RGB(TColor c) { return static_cast<TColor>(ColorToRGB(c)); }

  TForm* Form = nullptr;
  TGrid* Grid = nullptr;
};
