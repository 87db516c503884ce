// The bitmap export format and its options form (colour depth, monochrome).
#include "chart/editor/export_print/bitmap_format.h"

#include "chart/core/texts.h"
#include "chart/editor/export_print/file_filters.h"
#include "platform/ui/exchange/clipboard.h"

// Renders a chart panel to a bitmap for a file or the clipboard, in a pixel format picked on a
// small options form. The form is built in code when first asked for and kept by the format, so
// its controls can still be read after it closes; without a form the device format is used.
// Copying and writing both render afresh through the same method.
ZV_CLASS_IMPL_NOPROPS(TBMPOptions, TForm)
ZV_CLASS_IMPL_NOPROPS(TBMPExportFormat, TGrafExportFormat)

TBMPOptions::TBMPOptions(TComponent* AOwner) : TForm(AOwner) {
  SetName("BMPOptions");
  SetBorderIcons({biSystemMenu});
  SetClientWidth(187);
  SetClientHeight(92);
  Label1 = new TLabel(this);
  Label1->SetName("Label1");
  Label1->SetParent(this);
  Label1->SetCaption("&Colors:");
  Label1->SetBounds(8, 12, 40, 13);
  CBColors = new TComboFlat(this);
  CBColors->SetName("CBColors");
  CBColors->SetParent(this);
  CBColors->SetStyle(csDropDownList);
  CBColors->SetBounds(52, 8, 125, 21);
  for (const char* item : {"Default", "2 (1 bit)", "16 (4 bit)", "256 (8 bit)", "32768 (15 bit)", "65536 (16 bit)",
                           "16M (24 bit)", "16M (32 bit)"})
    CBColors->Items()->Add(item);
  CBColors->SetItemIndex(0);
  Label1->SetFocusControl(CBColors);
  CBMono = new TCheckBox(this);
  CBMono->SetName("CBMono");
  CBMono->SetParent(this);
  CBMono->SetCaption("&Monochrome");
  CBMono->SetBounds(52, 44, 125, 17);
  CBMono->OnClick = [this](TObject* s) { CBMonoClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

// Each showing puts the colours back to "Default", while the monochrome box keeps its state.
void TBMPOptions::FormShow(TObject*) { CBColors->SetItemIndex(0); }

// The list is disabled because Bitmap ignores it while monochrome is checked.
void TBMPOptions::CBMonoClick(TObject*) { CBColors->SetEnabled(!CBMono->Checked()); }

// ---- TBMPExportFormat ---------------------------------------------------------------------------

std::string TBMPExportFormat::DescriptionText() { return GrafMsgAsBitmap; }
TFileFilter TBMPExportFormat::FilterText() { return TGrafFileFilters::Bitmaps(); }
TGraphicFactory TBMPExportFormat::GraphicClass() {
  return [] { return std::unique_ptr<TGraphic>(new TBitmap()); };
}

// With Create false this only looks: it returns null until a form has been made. The form has no
// owner component, so FOptions alone frees it.
TForm* TBMPExportFormat::OptionsForm(bool Create) {
  if (!FOptions && Create) FOptions = std::make_unique<TBMPOptions>(nullptr);
  return FOptions.get();
}

std::unique_ptr<TBitmap> TBMPExportFormat::Bitmap() {
  TPixelFormat format = pfDevice;
  if (TBMPOptions* o = Options()) {
    // The list index is cast straight to the pixel format, so the items must stay in the order of
    // TPixelFormat: picking "256 (8 bit)", item 3, gives the format with value 3. Index 0, or no
    // selection, leaves pfDevice.
    if (o->CBMono->Checked()) format = pf1bit;
    else if (o->CBColors->ItemIndex() > 0) format = static_cast<TPixelFormat>(o->CBColors->ItemIndex());
  }
  // The panel draws itself unbuffered over its own colour (24 bits when its
  // canvas draws without the device interface).
  const bool buffered = Panel->BufferedDisplay();
  Panel->SetBufferedDisplay(false);
  std::unique_ptr<TBitmap> bitmap;
  try {
    bitmap = Panel->RenderBitmap(Panel->Color(), Rect(0, 0, Width, Height), format);
  } catch (...) {
    // The panel is live, so its buffering has to be put back on failure too, before the exception
    // goes on.
    Panel->SetBufferedDisplay(buffered);
    throw;
  }
  Panel->SetBufferedDisplay(buffered);
  return bitmap;
}

// The rendered bitmap is a temporary, freed when this statement ends.
void TBMPExportFormat::CopyPicture() { Clipboard()->Assign(Bitmap().get()); }

void TBMPExportFormat::WritePicture(TStream& Stream) { Bitmap()->SaveToStream(Stream); }

void RegisterBitmapExportFormat() { RegisterExportFormat(&TBMPExportFormat::StaticClass()); }
void UnregisterBitmapExportFormat() { UnregisterExportFormat(&TBMPExportFormat::StaticClass()); }
