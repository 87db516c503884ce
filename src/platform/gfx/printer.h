// The printer: printer list and selection, page size in pixels, resolution,
// orientation, a canvas per document page, and document control.
// With no printer installed the printer prints to a PDF file (OutputFileName,
// by default "<Title>.pdf" in the user's documents folder, or a free name
// beside it); tests can set an output file, or force the "no printer" state,
// in which every operation that needs a printer raises EPrinter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/graphics.h"
#include "platform/rtl/exceptions.h"

// Raised by an operation the printer cannot do now (no printer, printing, not
// printing), with the reason.
ZV_DECLARE_EXCEPTION(EPrinter, Exception)

enum TPrinterOrientation : int { poPortrait, poLandscape };  // the page as it is printed

struct TPrinterImpl;

// The printer (see the top of this file); the program uses the one Printer()
// gives.
class TPrinter : public TObject {
public:
  // The default printer, portrait, one copy; its canvas draws nothing until a
  // document begins.
  TPrinter();
  ~TPrinter() override;
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;
  std::string ClassName() const override { return "TPrinter"; }

  // Printer names; with none installed the list holds the PDF printer.
  std::vector<std::string> Printers() const;
  int PrinterIndex() const;
  void SetPrinterIndex(int index);  // -1 selects the default printer
  std::string PrinterName() const;
  bool PrintsToPdf() const;

  // Orientation raises EPrinter while printing or with no printer; Copies are at
  // least 1; Title names the document (and the PDF file printed to).
  TPrinterOrientation Orientation() const;
  void SetOrientation(TPrinterOrientation value);
  int Copies() const;
  void SetCopies(int value);
  const std::string& Title() const;
  void SetTitle(const std::string& value);
  // The file printed to instead of a printer (empty: the printer itself, or,
  // when there is none, "<Title>.pdf" in the user's documents folder or a
  // free name beside it: a print never replaces an earlier file unasked).
  // A name the program sets is replaced by every document; a name the user
  // chose (in the print dialog, agreeing to replace the file) by the next
  // document only, later ones going to a free name beside it.
  const std::string& OutputFileName() const;
  void SetOutputFileName(const std::string& value);
  void ChooseOutputFile(const std::string& value);

  // Printable page size in printer pixels, and the printer's resolution.
  int PageWidth() const;
  int PageHeight() const;
  int XDPI() const;
  int YDPI() const;
  int PageNumber() const;

  // The page canvas of the document in progress (bound only while printing).
  TCanvas* Canvas();
  void BeginDoc();
  void EndDoc();
  void NewPage();
  void Abort();
  bool Printing() const;
  bool Aborted() const;
  // The PDF file the last finished document was written to; empty when it
  // went to a printer (or was aborted).
  const std::string& PrintedFile() const;

  // Test hook: a forced "no printer" state.
  static void SetForceNoPrinter(bool value);
  static bool ForceNoPrinter();

private:
  void CheckPrinter() const;
  std::unique_ptr<TPrinterImpl> FImpl;
  std::unique_ptr<TCanvas> FCanvas;
};

// The name (without ".pdf") a document with this title gets when it goes to a
// PDF file the user did not name: the title, but for a title that names a
// file (a window's caption "Zelvora: /home/u/run.inp") that file's name
// without folder and extension ("run"); "Zelvora" for an empty one.
std::string PdfFileStem(const std::string& Title);

// The program's one printer (created on first use).
TPrinter* Printer();
// Replaces the program's printer (nil frees it); returns the previous one.
TPrinter* SetPrinter(TPrinter* printer);
