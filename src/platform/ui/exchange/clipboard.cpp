// The clipboard: text, bitmaps, metafiles and named private formats, grouped by Open and Close.
#include "platform/ui/exchange/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <map>

#include "platform/gfx/bitmap.h"
#include "platform/rtl/streams.h"
#include "platform/ui/qt/qt_ui.h"

namespace {

std::map<std::string, TClipboardFormat>& FormatNames() {
  static std::map<std::string, TClipboardFormat> m;
  return m;
}

std::map<TClipboardFormat, QString>& FormatMimes() {
  static std::map<TClipboardFormat, QString> m;
  return m;
}

// Standard numbers come first, then the type given at registration, then one made from the
// registered name. A number nobody registered still gets a type of its own: 5 becomes
// "application/x-zelvora-format-5".
QString MimeOf(TClipboardFormat f) {
  switch (f) {
    case CF_TEXT:
    case CF_UNICODETEXT: return "text/plain";
    case CF_BITMAP:
    case CF_DIB: return "application/x-qt-image";
    case CF_ENHMETAFILE:
    case CF_METAFILEPICT: return "image/x-emf";
    default: break;
  }
  if (auto it = FormatMimes().find(f); it != FormatMimes().end()) return it->second;
  for (auto& [name, id] : FormatNames())
    if (id == f) return "application/x-zelvora-" + ToQString(name);
  return "application/x-zelvora-format-" + QString::number(f);
}

QClipboard* Board() {
  // The clipboard belongs to the Qt application object, which therefore has to exist first.
  EnsureQtApplication();
  return QGuiApplication::clipboard();
}

}  // namespace

TClipboardFormat RegisterClipboardFormat(const std::string& Name, const std::string& Mime) {
  auto& m = FormatNames();
  // Names are compared with SameIdent, not by map key, so the search walks all entries. A name
  // already known returns here and its Mime argument is ignored.
  for (auto& [n, id] : m)
    if (SameIdent(n, Name)) return id;
  // Entries are never removed, so the map's size gives an unused number: 0xC000 for the first
  // name, 0xC001 for the second.
  const TClipboardFormat id = 0xC000 + static_cast<TClipboardFormat>(m.size());
  m[Name] = id;
  if (!Mime.empty()) FormatMimes()[id] = ToQString(Mime);
  else if (SameIdent(Name, "Rich Text Format")) FormatMimes()[id] = "text/rtf";
  return id;
}

TClipboard* Clipboard() {
  static TClipboard c;
  return &c;
}

// Returns the content being assembled, creating it on first use. FPending owns it until Commit
// hands it to Qt or Clear deletes it.
void* TClipboard::Pending() {
  if (FPending) return FPending;
  auto* data = new QMimeData();
  // A format set without emptying the clipboard joins what is there.
  if (const QMimeData* now = Board()->mimeData()) {
    for (const QString& f : now->formats()) data->setData(f, now->data(f));
    // The image is carried over as an object too, so that hasImage and imageData work on the copy.
    if (now->hasImage()) data->setImageData(now->imageData());
  }
  FPending = data;
  return FPending;
}

void TClipboard::Open() { ++FOpenCount; }

void TClipboard::Close() {
  // A Close without an Open is ignored, which keeps the count from going below zero.
  if (FOpenCount == 0) return;
  if (--FOpenCount == 0) Commit();
}

void TClipboard::Commit() {
  if (!FPending) return;
  auto* data = static_cast<QMimeData*>(FPending);
  // Forgotten before the handover: Qt owns the object from then on, and a later Clear must not
  // delete it again.
  FPending = nullptr;
  Board()->setMimeData(data);  // the clipboard takes ownership
}

void TClipboard::Clear() {
  if (FPending) {
    delete static_cast<QMimeData*>(FPending);
    FPending = nullptr;
  }
  Board()->clear();
  // Inside a group a fresh content is started at once, after the board is emptied so that no old
  // formats are copied in. The last Close then commits it.
  if (FOpenCount > 0) Pending();
}

bool TClipboard::HasFormat(TClipboardFormat Format) const {
  // Within a group the pending content answers, so formats just set are seen before they are
  // committed.
  const QMimeData* d = FPending ? static_cast<QMimeData*>(FPending) : Board()->mimeData();
  if (!d) return false;
  if (Format == CF_TEXT || Format == CF_UNICODETEXT) return d->hasText();
  if (Format == CF_BITMAP || Format == CF_DIB) return d->hasImage();
  return d->hasFormat(MimeOf(Format));
}

std::string TClipboard::AsText() const {
  const QMimeData* d = FPending ? static_cast<QMimeData*>(FPending) : Board()->mimeData();
  return d && d->hasText() ? FromQString(d->text()) : std::string();
}

void TClipboard::SetAsText(const std::string& Text) {
  // Holding the group open keeps Clear's new content pending until the text is in it. Inside a
  // caller's group this Close commits nothing, and formats set earlier in that group are dropped.
  Open();
  Clear();
  static_cast<QMimeData*>(Pending())->setText(ToQString(Text));
  Close();
}

void TClipboard::Assign(const TGraphic* Source) {
  if (!Source) return;
  Open();
  Clear();
  auto* data = static_cast<QMimeData*>(Pending());
  if (auto* mf = dynamic_cast<const TMetafile*>(Source)) {
    FMetafile = std::make_unique<TMetafile>();
    FMetafile->Assign(mf);
    // A new number for each metafile: after a second one the token is 2, and content still marked
    // 1 no longer matches the kept copy.
    ++FMetafileToken;
    data->setData("application/x-zelvora-metafile-token", QByteArray::number(static_cast<qulonglong>(FMetafileToken)));
    TMemoryStream s;
    mf->SaveToEmfStream(s);
    data->setData(MimeOf(CF_ENHMETAFILE),
                  QByteArray(reinterpret_cast<const char*>(s.Memory()), static_cast<qsizetype>(s.Size())));
    // Programs that take no metafile get the picture as an image.
    TBitmap bmp(std::max(mf->Width(), 1), std::max(mf->Height(), 1));
    bmp.Canvas()->StretchDraw(Rect(0, 0, bmp.Width(), bmp.Height()), const_cast<TMetafile*>(mf));
    // The deep copy keeps the clipboard's image independent of bmp, which is destroyed at the end
    // of this block.
    data->setImageData(GfxBitmapImage(&bmp).copy());
  } else if (auto* bm = dynamic_cast<const TBitmap*>(Source)) {
    data->setImageData(GfxBitmapImage(const_cast<TBitmap*>(bm)).copy());
  } else {
    // At least one pixel each way, so an empty graphic still gives a valid bitmap.
    TBitmap bmp(std::max(Source->Width(), 1), std::max(Source->Height(), 1));
    bmp.Canvas()->Draw(0, 0, const_cast<TGraphic*>(Source));
    data->setImageData(GfxBitmapImage(&bmp).copy());
  }
  Close();
}

bool TClipboard::GetBitmap(TBitmap* Dest) const {
  const QMimeData* d = Board()->mimeData();
  if (!d || !d->hasImage()) return false;
  const QImage img = qvariant_cast<QImage>(d->imageData());
  if (img.isNull()) return false;
  // Another program's picture: no larger than a picture file may decode to.
  try {
    // A picture over the budget makes Spend throw, and the answer is false with Dest untouched.
    TPictureBudget load(kLoadPixelBudget, kLoadBudgetName);
    TPictureBudget::Spend(img.width(), img.height(), static_cast<long long>(img.sizeInBytes()));
  } catch (const EReadError&) {
    return false;
  }
  GfxSetBitmapImage(Dest, img.convertToFormat(QImage::Format_RGB32));
  return true;
}

bool TClipboard::GetMetafile(TMetafile* Dest) const {
  const QMimeData* d = Board()->mimeData();
  if (!d || !d->hasFormat(MimeOf(CF_ENHMETAFILE))) return false;
  // Content without a token reads as 0, which never matches, since a kept metafile has a token of
  // 1 or more. On a match the copy is assigned directly and no bytes are parsed.
  if (FMetafile && d->data("application/x-zelvora-metafile-token").toULongLong() == FMetafileToken) {
    Dest->Assign(FMetafile.get());
    return true;
  }
  // Another program's metafile: only the enhanced bytes are there.
  const QByteArray bytes = d->data(MimeOf(CF_ENHMETAFILE));
  TMemoryStream s;
  s.WriteBuffer(bytes.constData(), bytes.size());
  // Writing left the position at the end; loading has to start at the first byte.
  s.SetPosition(0);
  try {
    Dest->LoadFromStream(s);
  } catch (const EInvalidGraphic&) {
    return false;
  }
  return true;
}

void TClipboard::SetBuffer(TClipboardFormat Format, const std::vector<uint8_t>& Data) {
  Open();
  // No Clear here, so Pending brings along what the clipboard already holds and this format is
  // added or replaced.
  auto* data = static_cast<QMimeData*>(Pending());
  const QByteArray bytes(reinterpret_cast<const char*>(Data.data()), static_cast<qsizetype>(Data.size()));
  if (Format == CF_TEXT || Format == CF_UNICODETEXT) data->setText(QString::fromUtf8(bytes));
  else data->setData(MimeOf(Format), bytes);
  Close();
}

std::vector<uint8_t> TClipboard::GetBuffer(TClipboardFormat Format) const {
  const QMimeData* d = FPending ? static_cast<QMimeData*>(FPending) : Board()->mimeData();
  if (!d) return {};
  QByteArray bytes;
  // Text goes through text(), mirroring SetBuffer, and comes out as UTF-8. A format that is not
  // there gives an empty vector, the same as one holding no bytes.
  if (Format == CF_TEXT || Format == CF_UNICODETEXT) bytes = d->text().toUtf8();
  else bytes = d->data(MimeOf(Format));
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
