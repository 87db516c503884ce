// The web update's modal dialogs: the what's-new text, the licence agreement and the HTML message.
#include "webupdate/dialogs.h"

#include "platform/ui/application/forms.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/richedit.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/controls/textbrowser.h"

namespace {

// The dialog both texts share: 400 by 400, centred, a read-only memo with
// the text and buttons 10 pixels below it.
struct TTextDialog {
  // Form is deleted by the destructor. The memo and the buttons are created with Form as their
  // owner and never deleted separately, so that one delete is the whole cleanup.
  TForm* Form;
  TMemo* Memo;
  explicit TTextDialog(const std::string& caption, const TStrings& text) {
    Form = new TForm(nullptr);
    Form->SetCaption(caption);
    Form->SetBorderStyle(bsDialog);
    Form->SetBorderIcons({biSystemMenu});
    Form->SetPosition(poScreenCenter);
    Form->SetWidth(400);
    Form->SetHeight(400);
    Memo = new TMemo(Form);
    Memo->SetName("Lines");
    Memo->SetParent(Form);
    // The 60 pixels kept free are 10 above the memo and 50 below it: a gap of 10, the button's 25
    // and a margin of 15.
    Memo->SetBounds(10, 10, Form->ClientWidth() - 20, Form->ClientHeight() - 60);
    Memo->SetReadOnly(true);
    Memo->SetWordWrap(true);
    Memo->SetScrollBars(ssVertical);
    std::vector<std::string> lines;
    for (int i = 0; i < text.Count(); ++i) lines.push_back(text.Strings(i));
    Memo->AddLines(lines);
  }
  ~TTextDialog() { delete Form; }
  TButton* AddButton(const std::string& caption, int result, int left) {
    auto* b = new TButton(Form);
    b->SetParent(Form);
    b->SetCaption(caption);
    b->SetModalResult(result);
    // The row is derived from the memo's bounds, so the memo must be laid out before any button is
    // added.
    b->SetBounds(left, Memo->Top() + Memo->Height() + 10, 75, 25);
    return b;
  }
  // The memo's right edge, 10 pixels inside the client area; callers align their rightmost button
  // with it.
  int Right() const { return Memo->Left() + Memo->Width(); }
};

}  // namespace

int ShowWhatsNewDialog(const std::string& Caption, const std::string& OkText, const std::string& CancelText,
                       const TStrings& Text) {
  TTextDialog d(Caption, Text);
  d.Form->SetName("WhatsNewForm");
  // Cancel comes first because the left edge of OK is computed from it: with a right edge of R
  // they start at R - 75 and R - 160. The tab order is therefore set by hand, to put OK ahead.
  TButton* cancel = d.AddButton(CancelText, mrCancel, d.Right() - 75);
  TButton* ok = d.AddButton(OkText, mrOk, cancel->Left() - 75 - 10);
  ok->SetTabOrder(0);
  cancel->SetTabOrder(1);
  cancel->SetCancel(true);
  return d.Form->ShowModal();
}

void ShowLinesDialog(const std::string& Caption, const TStrings& Text) {
  TTextDialog d(Caption, Text);
  d.Form->SetName("LinesForm");
  TButton* ok = d.AddButton("OK", mrOk, d.Right() - 75);
  ok->SetDefault(true);
  ok->SetCancel(true);
  d.Form->ShowModal();
}

bool ShowLicenceDialog(const std::string& Caption, const std::string& OkText, const std::string& AcceptText,
                       const std::string& NotAcceptText, const TStrings& Text) {
  TTextDialog d(Caption, Text);
  d.Form->SetName("LicenceForm");
  TButton* ok = d.AddButton(OkText, mrOk, d.Right() - 75);
  const int top = ok->Top();
  // Two radio buttons of one group; "not accept" is on at first.
  auto* accept = new TRadioButton(d.Form);
  accept->SetName("rbAccept");
  accept->SetParent(d.Form);
  accept->SetCaption(AcceptText);
  // The choices share the button's row: this one spans 10 to 130, the next starts at 120 + 20 =
  // 140.
  accept->SetBounds(10, top, 120, 25);
  auto* notAccept = new TRadioButton(d.Form);
  notAccept->SetName("rbNotAccept");
  notAccept->SetParent(d.Form);
  notAccept->SetCaption(NotAcceptText);
  notAccept->SetBounds(accept->Width() + 20, top, 140, 25);
  // Starting on refusal means that pressing OK without choosing returns false.
  notAccept->SetChecked(true);
  ok->SetTabOrder(0);
  accept->SetTabOrder(1);
  notAccept->SetTabOrder(2);
  // Both conditions count: leaving in any way but OK refuses, even with accept checked. The radio
  // button is read while d still keeps the form alive.
  return d.Form->ShowModal() == mrOk && accept->Checked();
}

void ShowHTMLDialog(const std::string& Html) {
  TForm form(nullptr);
  form.SetName("HTMLForm");
  form.SetCaption("Zelvora Update");
  form.SetBorderStyle(bsDialog);
  form.SetPosition(poScreenCenter);
  form.SetWidth(520);
  form.SetHeight(420);
  auto* browser = new TTextBrowser(&form);
  browser->SetName("Browser");
  browser->SetParent(&form);
  // The browser ends 45 pixels above the client bottom, which leaves a gap of 10, the button's 25
  // and a margin of 10.
  browser->SetBounds(10, 10, form.ClientWidth() - 20, form.ClientHeight() - 55);
  browser->SetHTML(Html);
  auto* ok = new TButton(&form);
  ok->SetParent(&form);
  ok->SetCaption("OK");
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  ok->SetCancel(true);
  ok->SetBounds(form.ClientWidth() - 85, form.ClientHeight() - 35, 75, 25);
  form.ShowModal();
}

ZV_CLASS_IMPL_NOPROPS(TCopyFilesAnimation, TPaintBox)

TCopyFilesAnimation::TCopyFilesAnimation(TComponent* AOwner) : TPaintBox(AOwner) {
  SetWidth(272);
  SetHeight(60);
  FTimer = new TTimer(this);
  // The timer stays off until Play, so a new animation rests on frame 0.
  FTimer->SetEnabled(false);
  FTimer->SetInterval(80);
  FTimer->SetOnTimer([this](TObject*) { Step(); });
  OnPaint = [this](TObject*) { Draw(); };
}

void TCopyFilesAnimation::Play() { FTimer->SetEnabled(true); }

bool TCopyFilesAnimation::Playing() const { return FTimer->Enabled(); }

void TCopyFilesAnimation::Step() {
  // After frame 11 comes 0, so the page jumps back to the left folder; at 80 ms a step one pass
  // takes 960 ms.
  FFrame = (FFrame + 1) % Frames;
  Invalidate();
}

void TCopyFilesAnimation::Draw() {
  TCanvas* c = Canvas();
  const int w = Width(), h = Height();
  c->Brush()->SetColor(clBtnFace);
  // The whole box is cleared first, as the page has moved since the last frame; the page is drawn
  // last and so lies over the folders.
  c->FillRect(TRect(0, 0, w, h));
  // Two folders, the page on its arc between them.
  const auto folder = [&](int x) {
    c->Pen()->SetColor(clOlive);
    c->Brush()->SetColor(clYellow);
    c->Polygon(
        {TPoint(x, 22), TPoint(x + 12, 22), TPoint(x + 16, 26), TPoint(x + 40, 26), TPoint(x + 40, 54), TPoint(x, 54)});
  };
  folder(8);
  folder(w - 48);
  const int from = 28, to = w - 28 - 16;
  // Dividing by Frames - 1 lets the last frame land exactly on the end: at width 272, x runs from
  // 28 to 228, with frame 5 at 28 + 1000 / 11 = 118.
  const int x = from + (to - from) * FFrame / (Frames - 1);
  const int mid = (from + to) / 2, reach = (to - from) / 2;
  // A parabola with its top at mid: y is 28 at both ends and 6 in the middle. The division needs a
  // non-zero reach, which is 100 at the constructor's width.
  const int y = 6 + 22 * (x - mid) * (x - mid) / (reach * reach);
  c->Pen()->SetColor(clGray);
  c->Brush()->SetColor(clWhite);
  c->Rectangle(x, y, x + 16, y + 20);
  c->Pen()->SetColor(clNavy);
  for (int line = 0; line < 3; ++line) {
    c->MoveTo(x + 3, y + 5 + 4 * line);
    c->LineTo(x + 13, y + 5 + 4 * line);
  }
}

// The window is not modal: the call returns while it is showing, and it lasts as long as the
// caller keeps the pointer.
std::unique_ptr<TForm> ShowRunWindow(const std::string& Caption, const std::string& Message) {
  auto window = std::make_unique<TForm>(nullptr);
  window->SetName("RunWindow");
  window->SetCaption(Caption);
  window->SetBorderStyle(bsDialog);
  window->SetBorderIcons({});
  window->SetPosition(poScreenCenter);
  window->SetWidth(300);
  window->SetHeight(170);
  auto* animation = new TCopyFilesAnimation(window.get());
  animation->SetName("Animation");
  animation->SetParent(window.get());
  animation->SetLeft(10);
  animation->SetTop(10);
  auto* text = new TLabel(window.get());
  text->SetName("Message");
  text->SetParent(window.get());
  text->SetCaption(Message);
  text->SetLeft(10);
  // The height comes from the animation's constructor, which puts the text at 10 + 60 + 8 = 78.
  text->SetTop(animation->Top() + animation->Height() + 8);
  window->Show();
  window->Repaint();
  animation->Play();
  return window;
}
