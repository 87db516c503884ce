// The list of picture export formats, and copying, saving and mailing a chart picture.
#include "chart/editor/export_print/export_formats.h"

#include <algorithm>
#include <cctype>

#include "chart/core/html_text.h"
#include "chart/core/texts.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mailto.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/forms.h"

// ---- TGrafExportFormat ---------------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TGrafExportFormat, TPersistent)

TGrafExportFormat::~TGrafExportFormat() = default;

// Counter holds the number of the last entry handed out, so the increment comes first: with 1 on
// entry, both Counter and FFilterIndex become 2. A format with more entries overrides this.
void TGrafExportFormat::CountFilters(int& Counter) {
  ++Counter;
  FFilterIndex = Counter;
}

// The base makes no form, whatever the argument says; a format with options overrides this and
// fills FOptions.
TForm* TGrafExportFormat::OptionsForm(bool) { return FOptions.get(); }

// ---- The list of formats ----------------------------------------------------------------------

namespace {
// A local static is built at the first call, so a unit may register its format during start-up
// whatever the order in which units are initialised.
std::vector<TClass>& Formats() {
  static std::vector<TClass> formats;
  return formats;
}

std::string WithoutAmpersand(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
  return text;
}
}  // namespace

void RegisterExportFormat(TClass FormatClass) { Formats().push_back(FormatClass); }

// Drops each occurrence of the class and keeps the order of the rest; a class that is not in the
// list changes nothing.
void UnregisterExportFormat(TClass FormatClass) {
  auto& f = Formats();
  f.erase(std::remove(f.begin(), f.end(), FormatClass), f.end());
}

const std::vector<TClass>& ExportFormatClasses() { return Formats(); }

// Gives nil for a null class, a class without a creator, or an object of another kind.
std::unique_ptr<TGrafExportFormat> CreateExportFormat(TClass FormatClass) {
  if (!FormatClass || !FormatClass->CreateInstance) return nullptr;
  std::unique_ptr<TPersistent> made(FormatClass->CreateInstance());
  auto* format = dynamic_cast<TGrafExportFormat*>(made.get());
  if (!format) return nullptr;
  // Ownership moves after the cast has succeeded; until then made frees the object on the early
  // return.
  made.release();
  return std::unique_ptr<TGrafExportFormat>(format);
}

// ---- Copy, save, fill ---------------------------------------------------------------------------

namespace {
// The sizes filled in are stored in the format, so using the same object again keeps them even if
// the panel has been resized. Width and height are handled apart: width 0 with height 300 gives
// the panel's width and 300.
void PrepareFormat(TGrafExportFormat* Format) {
  if (!Format || !Format->Panel) throw Exception(GrafMsgPanelPropertyIsNotSetInExportFormat);
  Format->OptionsForm(true);
  if (Format->Width == 0) Format->Width = Format->Panel->Width();
  if (Format->Height == 0) Format->Height = Format->Panel->Height();
}
}  // namespace

void CopyPictureOf(TGrafExportFormat* Format) {
  PrepareFormat(Format);
  Format->CopyPicture();
}

void SavePictureFile(TGrafExportFormat* Format, const std::string& FileName) {
  PrepareFormat(Format);
  // The picture is completed in memory first, so an exception while drawing leaves an existing
  // file as it was.
  TMemoryStream stream;
  Format->WritePicture(stream);
  stream.SaveToFile(FileName);
}

void FillPictureFormats(TOpenDialog* Dialog, TCustomGrafPanel* Panel, TStrings* List) {
  // Filter entries are numbered from 1, and a filter already set counts as one entry: the first
  // format then starts at 2, otherwise at 1.
  int counter = Dialog->Filter.Empty() ? 0 : 1;
  for (TClass c : Formats()) {
    std::unique_ptr<TGrafExportFormat> format = CreateExportFormat(c);
    if (!format) continue;
    format->Panel = Panel;
    // Counting and appending happen in the same pass, which keeps each format's number in step
    // with its place in the filter.
    format->CountFilters(counter);
    Dialog->Filter |= format->FilterText();
    if (List) {
      // The description is read before release(), since afterwards the pointer is empty. Without a
      // list the format is freed at the end of the pass.
      const std::string description = WithoutAmpersand(format->DescriptionText());
      List->AddObject(description, format.release());
    }
  }
}

std::unique_ptr<TGraphic> GraphicForExtension(const std::string& Extension) {
  for (TClass c : Formats()) {
    std::unique_ptr<TGrafExportFormat> format = CreateExportFormat(c);
    if (format && SameText("." + format->FileExtension(), Extension)) {
      // The first match ends the search, even when that format has no graphic to make.
      TGraphicFactory make = format->GraphicClass();
      return make ? make() : nullptr;
    }
  }
  return nullptr;
}

// ---- Mail and help ----------------------------------------------------------------------------

bool MailFile(const std::string& FileName, const std::string& Subject, const TLoopHold& Held) {
  bool kept = true;
  const int result = MailAttachment(Subject, FileName, [&] {
    // Once the message loop has reported the loss of what is held, kept stays false and no more
    // messages are served.
    if (kept && Application) kept = Application->ProcessMessages(Held);
  });
  // Tested before the result, so that no exception reaches a caller whose window is gone.
  if (!kept) return false;
  if (result != 0) throw Exception(Format(GrafMsgCanNotEmailGrafChartMapiErrorD, {result}));
  return true;
}

bool MapiAvailable() { return MailAvailable(); }

std::string HelpFilePath(const std::string& FileName) {
  TRegistry reg(KEY_READ);
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!reg.OpenKeyReadOnly("SOFTWARE\\Microsoft\\Windows\\Help")) return "";
  // The value's name is the file name and its data the folder: "a.hlp" with "C:\Help" gives
  // "C:\Help\a.hlp". Whether the file exists is not checked.
  if (!reg.ValueExists(FileName)) return "";
  return IncludeTrailingPathDelimiter(reg.ReadString(FileName)) + FileName;
}

// ---- Start-up -----------------------------------------------------------------------------------

void RegisterGrafExportUnit() {
  // The list is read at each call, so formats registered after this hook was set are found too.
  HtmlGraphicFactory = [](const std::string& extension) { return GraphicForExtension(extension); };
}

void UnregisterGrafExportUnit() { HtmlGraphicFactory = nullptr; }
