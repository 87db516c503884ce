// The control makers of the program's windows.
#include "app/common/formbuilders.h"

#include "app/components/atomgrid.h"
#include "app/components/linklabel.h"
#include "chart/core/chart.h"
#include "chart/series/line_series.h"
#include "grid/plusgrid.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/lists/grids.h"
#include "platform/ui/lists/lists.h"
#include "toolbar/dock.h"
#include "toolbar/tool_window.h"
#include "toolbar/toolbar.h"

namespace {

// Owned by Owner, named when a name is given, on Parent, showing Caption
// and Hint when they are given.
template <class T>
T* Placed(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption = "",
          const std::string& Hint = "") {
  // Empty strings skip their setter, so the control keeps its own default. Parent is handed on as
  // given; the radial distribution window passes null to NewList and sets the parent once the list
  // has its size.
  T* c = new T(Owner);
  if (!Name.empty()) c->SetName(Name);
  c->SetParent(Parent);
  if (!Caption.empty()) c->SetCaption(Caption);
  if (!Hint.empty()) c->SetHint(Hint);
  return c;
}

// Hands back the same pointer with its type kept, so a call can wrap Placed and be returned as it
// stands.
template <class T>
T* Bounded(T* c, int Left, int Top, int Width, int Height) {
  c->SetBounds(Left, Top, Width, Height);
  return c;
}

}  // namespace

// Sets the position alone; width and height stay as the label has them. NewSizedLabel is the one
// that fixes both.
TLabel* NewLabel(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top,
                 const std::string& Name) {
  auto* l = Placed<TLabel>(Owner, Parent, Name, Caption);
  l->SetLeft(Left);
  l->SetTop(Top);
  return l;
}

TLabel* NewSizedLabel(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top, int Width,
                      int Height, const std::string& Name) {
  return Bounded(Placed<TLabel>(Owner, Parent, Name, Caption), Left, Top, Width, Height);
}

// Gets neither name nor caption here, so the caller supplies the text.
TLinkLabel* NewLinkLabel(TComponent* Owner, TWinControl* Parent, int Left, int Top, int Width, int Height) {
  return Bounded(Placed<TLinkLabel>(Owner, Parent, ""), Left, Top, Width, Height);
}

TEdit* NewEdit(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top, int Width,
               int Height) {
  return Bounded(Placed<TEdit>(Owner, Parent, Name), Left, Top, Width, Height);
}

// Size is both width and height, which makes a square box without a caption; NewCaptionedCheck
// takes a width for the words beside it.
TCheckBox* NewCheck(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top, int Size) {
  return Bounded(Placed<TCheckBox>(Owner, Parent, Name), Left, Top, Size, Size);
}

TCheckBox* NewCaptionedCheck(TComponent* Owner, TWinControl* Parent, const std::string& Name,
                             const std::string& Caption, int Left, int Top, int Width, const std::string& Hint,
                             int Height) {
  return Bounded(Placed<TCheckBox>(Owner, Parent, Name, Caption, Hint), Left, Top, Width, Height);
}

// The user can pick from this list but not type into it. No item is chosen here, so a caller that
// needs a selection sets the item index itself, as FillPhases does after filling an empty list.
TComboBox* NewList(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top, int Width,
                   std::initializer_list<const char*> Items, int Height) {
  auto* c = Placed<TComboBox>(Owner, Parent, Name);
  c->SetStyle(csDropDownList);
  c->SetBounds(Left, Top, Width, Height);
  for (const char* i : Items) c->Items()->Add(i);
  return c;
}

// Unlike NewList, the edit part accepts typed text, and the list starts without items from here.
TComboBox* NewTypingList(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top, int Width,
                         int Height) {
  auto* c = Bounded(Placed<TComboBox>(Owner, Parent, Name), Left, Top, Width, Height);
  c->SetStyle(csDropDown);
  return c;
}

TListBox* NewListBox(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top, int Width,
                     int Height) {
  return Bounded(Placed<TListBox>(Owner, Parent, Name), Left, Top, Width, Height);
}

// Only the limits are set; the starting value is left to the caller.
TSpinEdit* NewSpinEdit(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top, int Width,
                       int Height, int MinValue, int MaxValue) {
  auto* s = Bounded(Placed<TSpinEdit>(Owner, Parent, Name), Left, Top, Width, Height);
  s->SetMinValue(MinValue);
  s->SetMaxValue(MaxValue);
  return s;
}

TStringGrid* NewStringGrid(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top,
                           int Width, int Height) {
  return Bounded(Placed<TStringGrid>(Owner, Parent, Name), Left, Top, Width, Height);
}

TPlusStringGrid* NewPlusGrid(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top,
                             int Width, int Height) {
  return Bounded(Placed<TPlusStringGrid>(Owner, Parent, Name), Left, Top, Width, Height);
}

// Cols and Rows count the fixed header column and row too: 5 and 10 leave 4 by 9 cells for data.
// The grid has no name and no bounds yet, so the caller places it.
TPlusStringGrid* NewEditorGrid(TComponent* Owner, TWinControl* Parent, int Cols, int Rows) {
  auto* g = Placed<TPlusStringGrid>(Owner, Parent, "");
  g->SetColCount(Cols);
  g->SetRowCount(Rows);
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  // The options are read into a copy, extended and written back, which keeps those already on;
  // changing the copy alone would not reach the grid.
  TGridOptions o = g->Options();
  o.Include(goEditing);
  g->SetOptions(o);
  return g;
}

TAtomGrid* NewAtomGrid(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top, int Width,
                       int Height) {
  return Bounded(Placed<TAtomGrid>(Owner, Parent, Name), Left, Top, Width, Height);
}

// A sheet joins its page control through SetPageControl instead of a plain parent, so Placed is
// not used, and no bounds are given.
TTabSheet* NewTabSheet(TComponent* Owner, TPageControl* PageControl, const std::string& Caption) {
  auto* page = new TTabSheet(Owner);
  page->SetPageControl(PageControl);
  page->SetText(Caption);
  return page;
}

// Makes a flat chart on white without setting bounds; the caller lays it out, for example with
// alClient.
TChart* NewChart(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Title) {
  auto* c = Placed<TChart>(Owner, Parent, Name);
  c->SetView3D(false);
  c->SetColor(clWhite);
  // Cleared in both cases, so a given Title becomes the only line and no earlier text stays behind
  // a hidden one.
  c->Title()->Text()->Clear();
  if (Title.empty()) c->Title()->SetVisible(false);
  else c->Title()->Text()->Add(Title);
  return c;
}

// Owner and Chart are separate roles: the first owns the series, the second draws it.
TFastLineSeries* NewFastLineSeries(TComponent* Owner, TChart* Chart, TColor Colour) {
  auto* s = new TFastLineSeries(Owner);
  s->SetSeriesColor(Colour);
  s->SetParentChart(Chart);
  return s;
}

// Built by hand because Placed would set the parent straight after the name, leaving no moment for
// Position in between.
TTBDock* NewDock(TComponent* Owner, TWinControl* Parent, const std::string& Name, TTBDockPosition Position) {
  auto* d = new TTBDock(Owner);
  d->SetName(Name);
  // Its edge before its parent lays it out.
  d->SetPosition(Position);
  d->SetParent(Parent);
  return d;
}

// A null Dock leaves the bar undocked, so the caller can put controls of a settled size on it and
// dock it afterwards, as the radial distribution window does with its phase list.
TTBToolbar* NewToolbar(TComponent* Owner, const std::string& Name, const std::string& Caption, TTBDock* Dock, int Row) {
  auto* bar = new TTBToolbar(Owner);
  bar->SetName(Name);
  bar->SetText(Caption);
  // Set ahead of docking, so the bar already has its row when it joins the dock.
  bar->SetDockRow(Row);
  if (Dock) bar->SetCurrentDock(Dock);
  return bar;
}

// Width and Height measure the client area, not the outer frame. Size, resizability and row are
// all settled before the window enters the dock, which comes last.
TTBToolWindow* NewToolWindow(TComponent* Owner, TTBDock* Dock, const std::string& Name, const std::string& Caption,
                             int Width, int Height, int Row, bool Resizable) {
  auto* w = new TTBToolWindow(Owner);
  w->SetName(Name);
  w->SetCaption(Caption);
  w->SetClientAreaSize(Width, Height);
  w->SetResizable(Resizable);
  w->SetDockRow(Row);
  w->SetCurrentDock(Dock);
  return w;
}

TGroupBox* NewGroup(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top, int Width,
                    int Height) {
  return Bounded(Placed<TGroupBox>(Owner, Parent, "", Caption), Left, Top, Width, Height);
}

// The button has no name and no click handler yet; the caller assigns OnClick, or
// TDeleteCommand::AddButton does.
TButton* NewButton(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top, int Width,
                   int Height, const std::string& Hint) {
  return Bounded(Placed<TButton>(Owner, Parent, "", Caption, Hint), Left, Top, Width, Height);
}
