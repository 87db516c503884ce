// A small form for looking at the window layer on a real display: run it
// under a window system (or Xvfb); with ZELVORA_DEMO_SHOT=<file.png> it saves
// a picture of the screen after a moment and quits.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>
#include <string>

#include "platform/ui/application/forms.h"
#include "platform/ui/controls/buttons.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/stdctrls.h"

namespace {

// Builds one form by hand, shows it through the application's loop and, when the environment asks
// for it, saves a picture of the screen and closes. Each control is made with the form as owner,
// then given a parent, the form or the top panel, that decides where it sits. TDemoSketch is the
// one control with drawing code of its own; its Paint runs whenever the window layer asks for it,
// not from main.
class TDemoSketch : public TCustomControl {
public:
  explicit TDemoSketch(TComponent* owner) : TCustomControl(owner) {}

protected:
  void Paint() override {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(ClientRect());
    c->Pen()->SetColor(clNavy);
    c->Brush()->SetColor(clAqua);
    c->Ellipse(10, 10, 90, 60);
    c->Brush()->SetStyle(bsDiagCross);
    c->Brush()->SetColor(clRed);
    c->Rectangle(100, 10, 190, 60);
    c->Pen()->SetStyle(psDot);
    c->MoveTo(10, 80);
    c->LineTo(190, 80);
    // Pen and brush keep their settings from one call to the next, so the dots and the hatching
    // are switched off before the text is drawn.
    c->Pen()->SetStyle(psSolid);
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetName("Arial");
    c->Font()->SetSize(10);
    c->TextOut(10, 90, "Rwp = 12.34 %");
  }
};

}  // namespace

int main() {
  Application->Initialize();
  TForm* form = nullptr;
  // The pointer is filled in by this call; the lines below use it at once.
  Application->CreateForm(form);
  form->SetCaption("Zelvora window layer");
  form->SetBounds(40, 40, 420, 260);
  auto* top = new TPanel(form);
  top->SetParent(form);
  top->SetAlign(alTop);
  top->SetHeight(44);
  top->SetBevelInner(bvLowered);
  auto* button = new TButton(form);
  button->SetParent(top);
  button->SetBounds(8, 9, 75, 25);
  button->SetCaption("Refine");
  auto* combo = new TComboBox(form);
  combo->SetParent(top);
  combo->SetBounds(92, 10, 120, 24);
  combo->SetStyle(csDropDownList);
  for (const char* s : {"Observed", "Calculated", "Difference"}) combo->Items()->Add(s);
  // Index 1 counts from zero and picks "Calculated", so the items have to be in the list first.
  combo->SetItemIndex(1);
  auto* speed = new TSpeedButton(form);
  speed->SetParent(top);
  speed->SetBounds(220, 9, 60, 25);
  speed->SetCaption("Zoom");
  speed->SetGroupIndex(1);
  speed->SetAllowAllUp(true);
  speed->SetDown(true);
  auto* check = new TCheckBox(form);
  check->SetParent(top);
  check->SetBounds(290, 12, 110, 20);
  check->SetCaption("Show marks");
  check->SetChecked(true);
  auto* label = new TLabel(form);
  label->SetParent(form);
  label->SetBounds(8, 52, 100, 16);
  label->SetCaption("Histogram 1:");
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(100, 50, 100, 22);
  edit->SetText("1.5406");
  auto* sketch = new TDemoSketch(form);
  sketch->SetParent(form);
  sketch->SetBounds(8, 80, 200, 120);
  auto* status = new TPanel(form);
  status->SetParent(form);
  status->SetAlign(alBottom);
  status->SetHeight(22);
  status->SetAlignment(taLeftJustify);
  status->SetCaption(" Ready");
  // Only the status text changes on a click; no work is started.
  button->OnClick = [status](TObject*) { status->SetCaption(" Refining..."); };

  const char* shot = std::getenv("ZELVORA_DEMO_SHOT");
  auto* timer = new TTimer(form);
  if (shot) {
    // The handler runs after this block has ended, so it captures its own copy of the name.
    std::string file = shot;
    timer->SetInterval(700);
    timer->SetOnTimer([file, form, timer](TObject*) {
      // Stopped first, so that a further tick cannot take a second picture while this one is saved
      // or the form is closing.
      timer->SetEnabled(false);
      // Window 0 means the whole screen, and Qt picks the image format from the file name's
      // suffix. Without a screen no picture is taken, but the form still closes.
      if (QScreen* screen = QGuiApplication::primaryScreen()) screen->grabWindow(0).save(QString::fromStdString(file));
      form->Close();
    });
  }
  Application->Run();
  return 0;
}
