// A form with the standard controls (pages, tabs, radio group, group box,
// list boxes, tree view) for looking at them on a real display; with
// ZELVORA_DEMO_SHOT=<file.png> it saves a picture of the screen after a
// moment and quits.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>
#include <string>

#include "platform/ui/application/forms.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/lists/lists.h"
#include "platform/ui/lists/treeview.h"

// Builds one form in code, hands control to the application loop and returns 0 once that loop
// ends. A tree goes on the left and a page control beside it, and the first page carries the
// radio, group and list controls, filled with fixed sample entries and preset selections. The
// controls are created with the form as constructor argument and placed separately through
// SetParent or SetPageControl. Everything, including the optional screenshot timer, is set up
// before Run.
int main() {
  Application->Initialize();
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetCaption("Zelvora standard controls");
  form->SetBounds(40, 40, 560, 360);
  auto* tree = new TTreeView(form);
  tree->SetParent(form);
  tree->SetAlign(alLeft);
  tree->SetWidth(140);
  TTreeNode* series = tree->Items()->Add(nullptr, "Series");
  tree->Items()->AddChild(series, "Series1");
  tree->Items()->AddChild(series, "Series2");
  TTreeNode* chart = tree->Items()->Add(nullptr, "Chart");
  for (const char* s : {"General", "Axis", "Titles", "Legend"}) tree->Items()->AddChild(chart, s);
  tree->Items()->Add(nullptr, "Data");
  chart->Expand(false);
  series->Expand(false);
  tree->SetSelected(chart->Item(1));

  auto* pages = new TPageControl(form);
  pages->SetParent(form);
  pages->SetAlign(alClient);
  pages->SetMultiLine(true);
  for (const char* s : {"Instrument", "Histogram", "Macros", "Display", "Folders", "Refinement"}) {
    auto* sheet = new TTabSheet(form);
    sheet->SetCaption(s);
    sheet->SetPageControl(pages);
  }
  // The loop above must have attached the sheets before this lookup. Only this page gets controls;
  // the other five stay empty.
  TTabSheet* first = pages->Pages(0);
  auto* group = new TRadioGroup(form);
  group->SetParent(first);
  group->SetBounds(8, 8, 180, 100);
  group->SetCaption("&Format");
  group->SetColumns(2);
  for (const char* s : {"Value", "Percent", "Label", "Label and Value", "Legend"}) group->Items()->Add(s);
  group->SetItemIndex(3);
  auto* box = new TGroupBox(form);
  box->SetParent(first);
  // The layout is fixed by hand: the radio group ends at 8 + 180 = 188, so this column starts at
  // 200, and the lists start at 120, below the boxes that end at 8 + 100 = 108.
  box->SetBounds(200, 8, 180, 100);
  box->SetCaption("Form Factor Type");
  auto* calc = new TRadioButton(form);
  calc->SetParent(box);
  calc->SetBounds(10, 22, 150, 20);
  calc->SetCaption("Calculated");
  calc->SetChecked(true);
  auto* interp = new TRadioButton(form);
  interp->SetParent(box);
  interp->SetBounds(10, 46, 150, 20);
  interp->SetCaption("Interpolated");
  auto* list = new TListBox(form);
  list->SetParent(first);
  list->SetBounds(8, 120, 180, 120);
  list->SetMultiSelect(true);
  for (int i = 1; i <= 12; ++i) list->Items()->Add("Parameter " + std::to_string(i));
  list->SetSelected(1, true);
  list->SetSelected(2, true);
  auto* checks = new TCheckListBox(form);
  checks->SetParent(first);
  checks->SetBounds(200, 120, 180, 120);
  checks->SetAllowGrayed(true);
  for (const char* s : {"(all)", "Group 1", "Group 2"}) checks->Items()->Add(s);
  checks->SetState(0, cbGrayed);
  checks->SetChecked(1, true);
  checks->SetItemIndex(1);

  const char* shot = std::getenv("ZELVORA_DEMO_SHOT");
  auto* timer = new TTimer(form);
  // Without the variable the timer gets no handler, and the form stays until the user closes it.
  if (shot) {
    std::string file = shot;
    timer->SetInterval(700);
    // The captures are copies because file goes out of scope before Run starts, while the handler
    // runs later.
    timer->SetOnTimer([file, form, timer](TObject*) {
      // Stopped first, so that a further tick cannot repeat the picture and the close.
      timer->SetEnabled(false);
      // With no primary screen the picture is skipped, but the form still closes. Window 0 means
      // the whole screen, and Qt picks the image format from the file's suffix.
      if (QScreen* screen = QGuiApplication::primaryScreen()) screen->grabWindow(0).save(QString::fromStdString(file));
      form->Close();
    });
  }
  Application->Run();
  return 0;
}
