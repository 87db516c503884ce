// The printer on Qt's print support; a PDF file when there is no printer.
#include "platform/gfx/printer.h"

#include <QBuffer>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <cstdio>

#include "platform/gfx/canvas_impl.h"
#include "platform/gfx/qt_private.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"

namespace {
// Runs one print document at a time and answers questions about the page before and during it.
// BeginDoc picks its device, a PDF writer over a memory buffer or a Qt printer, opens a painter on
// it and binds the canvas; NewPage moves on, and EndDoc or Abort unbinds the canvas and takes the
// painter down before its device. The shared state is TPrinterImpl: while Printing is true exactly
// one of Pdf and Qp is set, and NewPage and EndDoc go by which one.
bool GForceNoPrinter = false;
constexpr int kPdfDpi = 600;
const char* kPdfPrinterName = "PDF file";
}  // namespace

// Members are destroyed in reverse order, so Painter goes before the devices it paints on, and Pdf
// before the PdfBytes it writes into. Keep that order when adding fields.
struct TPrinterImpl {
  // -1 follows the system's default printer, which PrinterIndex looks up anew at each call.
  int Index = -1;
  TPrinterOrientation Orientation = poPortrait;
  int Copies = 1;
  std::string Title;
  std::string OutputFileName;
  // How the output file was named: by the program (it is replaced, every
  // document), or by the user for one print (replaced by the next document
  // only; later ones go to a free name beside it).
  bool ReplaceAlways = true, ReplaceOnce = false;
  QBuffer PdfBytes;
  bool Printing = false;
  bool Aborted = false;
  int PageNumber = 0;
  std::unique_ptr<QPdfWriter> Pdf;
  std::unique_ptr<QPrinter> Qp;
  std::unique_ptr<QPainter> Painter;
  // PdfFile is the target settled by BeginDoc; PrintedFile takes its value only once EndDoc has
  // written the file.
  std::string PdfFile;
  std::string PrintedFile;
};

TPrinter::TPrinter() : FImpl(std::make_unique<TPrinterImpl>()), FCanvas(std::make_unique<TCanvas>()) {}

// An unfinished document is aborted, not finished. An exception may not leave a destructor, so
// whatever Abort raises is swallowed.
TPrinter::~TPrinter() {
  if (FImpl->Printing) {
    try {
      Abort();
    } catch (...) {
    }
  }
}

void TPrinter::SetForceNoPrinter(bool value) { GForceNoPrinter = value; }
bool TPrinter::ForceNoPrinter() { return GForceNoPrinter; }

std::vector<std::string> TPrinter::Printers() const {
  if (GForceNoPrinter) return {};
  EnsureQtApplication();
  std::vector<std::string> out;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) out.push_back(n.toStdString());
  if (out.empty()) out.push_back(kPdfPrinterName);
  return out;
}

void TPrinter::CheckPrinter() const {
  if (GForceNoPrinter) throw EPrinter("There is no default printer currently selected");
}

// An explicit choice wins, then the default printer found by name, then the first entry. With the
// list A, B and the default B this gives 1; with only the PDF entry no name matches and it gives
// 0.
int TPrinter::PrinterIndex() const {
  if (GForceNoPrinter) return -1;
  if (FImpl->Index >= 0) return FImpl->Index;
  auto list = Printers();
  QString def = QPrinterInfo::defaultPrinterName();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == def.toStdString()) return static_cast<int>(i);
  return list.empty() ? -1 : 0;
}

void TPrinter::SetPrinterIndex(int index) {
  CheckPrinter();
  if (FImpl->Printing) throw EPrinter("Cannot change the printer while printing");
  int n = static_cast<int>(Printers().size());
  if (index < -1 || index >= n) throw EPrinter("Printer index out of range");
  FImpl->Index = index;
}

std::string TPrinter::PrinterName() const {
  CheckPrinter();
  auto list = Printers();
  int i = PrinterIndex();
  return i >= 0 && i < static_cast<int>(list.size()) ? At(list, i) : std::string();
}

// A named output file sends the document to PDF even when real printers are installed.
bool TPrinter::PrintsToPdf() const {
  if (!FImpl->OutputFileName.empty()) return true;
  EnsureQtApplication();
  return QPrinterInfo::availablePrinterNames().isEmpty();
}

TPrinterOrientation TPrinter::Orientation() const { return FImpl->Orientation; }
void TPrinter::SetOrientation(TPrinterOrientation value) {
  CheckPrinter();
  if (FImpl->Printing) throw EPrinter("Cannot change the orientation while printing");
  FImpl->Orientation = value;
}
int TPrinter::Copies() const { return FImpl->Copies; }
void TPrinter::SetCopies(int value) { FImpl->Copies = std::max(1, value); }
const std::string& TPrinter::Title() const { return FImpl->Title; }
void TPrinter::SetTitle(const std::string& value) { FImpl->Title = value; }
const std::string& TPrinter::OutputFileName() const { return FImpl->OutputFileName; }
void TPrinter::SetOutputFileName(const std::string& value) {
  FImpl->OutputFileName = value;
  FImpl->ReplaceAlways = true;
  FImpl->ReplaceOnce = false;
}
void TPrinter::ChooseOutputFile(const std::string& value) {
  FImpl->OutputFileName = value;
  FImpl->ReplaceAlways = false;
  FImpl->ReplaceOnce = true;
}

// The extension is cut only from a title with a slash, so "Run 1.5" stays whole, and a leading dot
// is no extension: "/x/.cfg" gives ".cfg". A title ending in a slash leaves nothing and gets the
// fallback name. The cast to unsigned char keeps UTF-8 bytes above 127 from counting as control
// characters where char is signed.
std::string PdfFileStem(const std::string& Title) {
  std::string name = Title;
  // A caption that names a file (a path, after a word or two of its own): the file's base name.
  if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos) {
    name.erase(0, slash + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  }
  // What is left may not hold what no file name can.
  for (char& c : name)
    if (c == ':' || static_cast<unsigned char>(c) < 32) c = '_';
  name = Trim(name);
  return name.empty() ? std::string("Zelvora") : name;
}

namespace {
// The name itself when no such file is there, else "<name> (2).pdf", "(3)", ...
std::string FreeFileName(const std::string& name) {
  // A folder of that name counts as taken too. With "run.pdf" and "run (2).pdf" there, the result
  // is "run (3).pdf".
  if (!FileExists(name) && !DirectoryExists(name)) return name;
  const std::string ext = ExtractFileExt(name), stem = name.substr(0, name.size() - ext.size());
  for (int n = 2;; ++n) {
    const std::string candidate = stem + " (" + std::to_string(n) + ")" + ext;
    if (!FileExists(candidate) && !DirectoryExists(candidate)) return candidate;
  }
}
}  // namespace

namespace {
// Shared by the page size queries and BeginDoc, so a size asked beforehand matches the page drawn
// on. With no margins the paint area is the whole sheet.
QPageLayout PdfLayout(TPrinterOrientation o) {
  return QPageLayout(QPageSize(QPageSize::A4), o == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0));
}
}  // namespace

int TPrinter::PageWidth() const {
  CheckPrinter();
  // During a document the bound device answers, since the output file name may be changed
  // meanwhile and PrintsToPdf would then judge by the new name.
  if (FImpl->Printing) return FCanvas->DeviceWidth();
  if (PrintsToPdf()) return PdfLayout(FImpl->Orientation).paintRectPixels(kPdfDpi).width();
  // A temporary printer set up as BeginDoc sets up the real one, with the same resolution mode and
  // orientation.
  QPrinter p(QPrinterInfo::printerInfo(QString::fromStdString(PrinterName())), QPrinter::HighResolution);
  p.setPageOrientation(FImpl->Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  return p.pageLayout().paintRectPixels(p.resolution()).width();
}

int TPrinter::PageHeight() const {
  CheckPrinter();
  if (FImpl->Printing) return FCanvas->DeviceHeight();
  if (PrintsToPdf()) return PdfLayout(FImpl->Orientation).paintRectPixels(kPdfDpi).height();
  QPrinter p(QPrinterInfo::printerInfo(QString::fromStdString(PrinterName())), QPrinter::HighResolution);
  p.setPageOrientation(FImpl->Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  return p.pageLayout().paintRectPixels(p.resolution()).height();
}

int TPrinter::XDPI() const {
  CheckPrinter();
  if (PrintsToPdf()) return kPdfDpi;
  QPrinter p(QPrinterInfo::printerInfo(QString::fromStdString(PrinterName())), QPrinter::HighResolution);
  return p.resolution();
}
int TPrinter::YDPI() const { return XDPI(); }
int TPrinter::PageNumber() const { return FImpl->PageNumber; }
TCanvas* TPrinter::Canvas() { return FCanvas.get(); }
bool TPrinter::Printing() const { return FImpl->Printing; }
bool TPrinter::Aborted() const { return FImpl->Aborted; }

void TPrinter::BeginDoc() {
  CheckPrinter();
  if (FImpl->Printing) throw EPrinter("Printing in progress");
  EnsureQtApplication();
  auto& I = *FImpl;
  I.Aborted = false;
  I.PrintedFile.clear();
  QPaintDevice* dev = nullptr;
  int dpi = kPdfDpi;
  if (PrintsToPdf()) {
    // A print never replaces an earlier file unasked: only the file the
    // program named, or the one the user named for this print, is replaced;
    // else the document goes to a free name, which PrintedFile tells.
    std::string file = I.OutputFileName;
    if (file.empty()) {
      QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
      if (dir.isEmpty()) dir = QDir::homePath();
      ForceDirectories(dir.toStdString());
      file = FreeFileName((dir + "/").toStdString() + PdfFileStem(I.Title) + ".pdf");
    } else if (!I.ReplaceAlways && !I.ReplaceOnce) {
      // The user's consent to replace this file was used up by an earlier document.
      file = FreeFileName(file);
    }
    // Spent as soon as a document begins, even if that document is aborted later.
    I.ReplaceOnce = false;
    I.PdfFile = file;
    // Written whole through the atomic save at EndDoc: an aborted print
    // leaves the file as it was.
    I.PdfBytes.close();
    // QBuffer takes new data only while closed, hence the close before this and the open after it.
    I.PdfBytes.setData(QByteArray());
    I.PdfBytes.open(QIODevice::WriteOnly);
    I.Pdf = std::make_unique<QPdfWriter>(&I.PdfBytes);
    I.Pdf->setResolution(kPdfDpi);
    I.Pdf->setPageLayout(PdfLayout(I.Orientation));
    I.Pdf->setTitle(QString::fromStdString(I.Title));
    I.Pdf->setCreator("Zelvora");
    dev = I.Pdf.get();
  } else {
    I.Qp = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(QString::fromStdString(PrinterName())),
                                      QPrinter::HighResolution);
    I.Qp->setDocName(QString::fromStdString(I.Title));
    I.Qp->setCopyCount(I.Copies);
    I.Qp->setPageOrientation(I.Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Puts the origin at the corner of the printable area, the same area PageWidth and PageHeight
    // measure.
    I.Qp->setFullPage(false);
    dpi = I.Qp->resolution();
    dev = I.Qp.get();
  }
  I.Painter = std::make_unique<QPainter>();
  // On failure the painter and device are dropped while Printing is still false, so BeginDoc can
  // be tried again.
  if (!I.Painter->begin(dev)) {
    I.Painter.reset();
    I.Pdf.reset();
    I.Qp.reset();
    throw EPrinter("Printer selected is not valid");
  }
  GfxBindDevice(FCanvas.get(), dev, I.Painter.get(), dpi);
  I.Printing = true;
  I.PageNumber = 1;
}

void TPrinter::NewPage() {
  auto& I = *FImpl;
  if (!I.Printing) throw EPrinter("Printing not in progress");
  bool ok = I.Pdf ? I.Pdf->newPage() : I.Qp->newPage();
  // A failed page change leaves the document open and PageNumber unchanged; the caller can still
  // end or abort it.
  if (!ok) throw EPrinter("Cannot start a new page");
  FCanvas->Impl()->Invalidate();
  ++I.PageNumber;
}

void TPrinter::EndDoc() {
  auto& I = *FImpl;
  if (!I.Printing) throw EPrinter("Printing not in progress");
  // The canvas was given the raw painter and device pointers, so it must let go of them before
  // they are destroyed.
  GfxUnbind(FCanvas.get());
  I.Painter->end();
  I.Painter.reset();
  // Read before the reset below, which would lose the answer.
  const bool pdf = I.Pdf != nullptr;
  I.Pdf.reset();
  I.Qp.reset();
  // Cleared before the file is written, so a failed write still leaves the printer ready for
  // another document.
  I.Printing = false;
  if (pdf) {
    I.PdfBytes.close();
    // This copy keeps the bytes alive while the buffer is emptied.
    const QByteArray bytes = I.PdfBytes.data();
    I.PdfBytes.setData(QByteArray());
    try {
      WriteFileAtomic(I.PdfFile, bytes.constData(), static_cast<size_t>(bytes.size()));
    } catch (const Exception& e) {
      // Callers get the write error as EPrinter with its message; PrintedFile then stays empty as
      // BeginDoc left it.
      throw EPrinter(e.Message());
    }
    I.PrintedFile = I.PdfFile;
  }
}

const std::string& TPrinter::PrintedFile() const { return FImpl->PrintedFile; }

void TPrinter::Abort() {
  auto& I = *FImpl;
  // Unlike EndDoc, a call with no document in progress does nothing and leaves Aborted as it was.
  if (!I.Printing) return;
  GfxUnbind(FCanvas.get());
  // Cancels the job while the painter is still active; ending the painter first would complete it.
  if (I.Qp) I.Qp->abort();
  if (I.Painter->isActive()) I.Painter->end();
  I.Painter.reset();
  I.Pdf.reset();
  I.Qp.reset();
  I.PdfBytes.close();
  // Discards the PDF held in memory; the target file has not been touched.
  I.PdfBytes.setData(QByteArray());
  I.Printing = false;
  I.Aborted = true;
}

namespace {
std::unique_ptr<TPrinter>& ThePrinter() {
  // A local static is made at the first call, so code running during static initialisation can use
  // it too.
  static std::unique_ptr<TPrinter> p;
  return p;
}
}  // namespace

TPrinter* Printer() {
  if (!ThePrinter()) ThePrinter() = std::make_unique<TPrinter>();
  return ThePrinter().get();
}

TPrinter* SetPrinter(TPrinter* printer) {
  // Released, not deleted: the old printer now belongs to the caller, and the new one to this
  // slot. After a null the next Printer() call creates a fresh one.
  TPrinter* old = ThePrinter().release();
  ThePrinter().reset(printer);
  return old;
}
