// The read-only HTML view: a page shown in a rich edit, its links not followed.
#include "platform/ui/controls/textbrowser.h"

#include "platform/ui/qt/qt_memo.h"

// Keeps the page's HTML in FHTML and hands it to the Qt rich edit whenever the page or the window
// is new.
ZV_CLASS_IMPL_NOPROPS(TTextBrowser, TRichEdit)

TTextBrowser::TTextBrowser(TComponent* AOwner) : TRichEdit(AOwner) { SetReadOnly(true); }

void TTextBrowser::SetHTML(const std::string& html) {
  FHTML = html;
  Apply();
}

void TTextBrowser::CreateWnd() {
  TRichEdit::CreateWnd();
  Apply();
}

// Does nothing while there is no window; CreateWnd calls it again, so a page set early still
// appears.
void TTextBrowser::Apply() {
  if (!HandleAllocated()) return;
  const TMemoWidget w(this);
  if (QTextEdit* rich = w.Rich()) rich->setHtml(QString::fromUtf8(FHTML.data(), static_cast<int>(FHTML.size())));
}

std::string TTextBrowser::ShownText() const {
  if (!HandleAllocated()) {
    // With no widget to ask, a temporary document lays out FHTML and drops the markup.
    QTextDocument d;
    d.setHtml(QString::fromUtf8(FHTML.data(), static_cast<int>(FHTML.size())));
    return d.toPlainText().toStdString();
  }
  return TMemoWidget(this).ToPlainText().toStdString();
}
