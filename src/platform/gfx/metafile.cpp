// Metafiles: recording, replay, and the EMF and WMF writers (libUEMF).
#include "platform/gfx/metafile.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <utility>

#include "platform/gfx/canvas_impl.h"
#include "platform/gfx/qt_private.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/textfile.h"

extern "C" {
#include <uemf.h>
#include <uemf_utf.h>
#include <uwmf.h>
}

// ---- TMetafile ----

TMetafile::TMetafile() : FData(std::make_unique<TMetafileData>()) {}
TMetafile::~TMetafile() = default;

// A picture that has a size but no records does not count as empty.
bool TMetafile::Empty() const { return FData->Records.empty() && FData->Width == 0 && FData->Height == 0; }
int TMetafile::Width() const { return FData->Width; }
int TMetafile::Height() const { return FData->Height; }
void TMetafile::SetWidth(int value) {
  if (value == FData->Width) return;
  FData->Width = std::max(0, value);
  Changed();
}
void TMetafile::SetHeight(int value) {
  if (value == FData->Height) return;
  FData->Height = std::max(0, value);
  Changed();
}
// The "MM" sizes are in hundredths of a millimetre: 2540 to the inch.
int TMetafile::MMWidth() const { return static_cast<int>(std::lround(FData->Width * 2540.0 / ScreenPixelsPerInch)); }
int TMetafile::MMHeight() const { return static_cast<int>(std::lround(FData->Height * 2540.0 / ScreenPixelsPerInch)); }
// The inverse of MMWidth, rounded to whole pixels. At 96 pixels per inch one pixel reads as 26,
// and setting 26 gives 0.98, so one pixel again.
void TMetafile::SetMMWidth(int value) { SetWidth(static_cast<int>(std::lround(value * ScreenPixelsPerInch / 2540.0))); }
void TMetafile::SetMMHeight(int value) {
  SetHeight(static_cast<int>(std::lround(value * ScreenPixelsPerInch / 2540.0)));
}
int TMetafile::RecordCount() const { return static_cast<int>(FData->Records.size()); }

// Drops all the forms a picture can be held in: the records, the EMF bytes and the drawing made
// from a file. FEnhanced stays, so the format used by SaveToStream does not change.
void TMetafile::Clear() {
  FData->Records.clear();
  FData->Emf.reset();
  FData->Svg.reset();
  FData->Width = FData->Height = 0;
  Changed();
}

void TMetafile::Assign(const TGraphic* source) {
  if (source == this) return;
  // Assigning null empties the metafile instead of raising an error, unlike Assign of pens,
  // brushes and fonts.
  if (!source) return Clear();
  auto* m = dynamic_cast<const TMetafile*>(source);
  if (!m) AssignError(source);
  *FData = *m->FData;
  FEnhanced = m->FEnhanced;
  Changed();
}

void TMetafile::LoadFromStream(TStream& stream) {
  // Reading goes into a separate object first, so if GfxReadEmf throws, the present picture is
  // left as it was.
  TMetafileData read;
  GfxReadEmf(stream, read);
  *FData = std::move(read);
  // What was read is an enhanced metafile, so a later SaveToStream has to take the EMF path.
  FEnhanced = true;
  Changed();
}

void TMetafile::Draw(TCanvas* canvas, const TRect& rect) {
  if (!canvas) return;
  // A picture that came from a file is drawn from its Svg form; one that was recorded is replayed
  // record by record.
  if (FData->Svg) GfxDrawReadMetafile(*FData, canvas, rect);
  else GfxReplay(*FData, canvas, rect);
}

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, TCanvas*) : FMetafile(metafile) {
  // The initializer above merely stores the pointer, so this check still comes before its first
  // use.
  if (!metafile) throw EInvalidGraphicOperation("A metafile canvas needs a metafile");
  // Recording starts afresh but keeps the size, which the recorder needs. The old Emf and Svg must
  // go too: SaveToEmfStream would otherwise write the old bytes, and Draw would show the old
  // picture, in place of the new records.
  metafile->Data()->Records.clear();
  metafile->Data()->Emf.reset();
  metafile->Data()->Svg.reset();
  GfxBindRecorder(this, metafile->Data(), metafile->Width(), metafile->Height());
}

// Ends the recording and reports the change, so the metafile counts as finished once its canvas is
// gone. The canvas holds a plain pointer, so the metafile must outlive it.
TMetafileCanvas::~TMetafileCanvas() {
  // Unbinding comes first, so that an OnChange handler meets a metafile that is no longer being
  // recorded.
  GfxUnbind(this);
  if (FMetafile) {
    FMetafile->SetModified(true);
    if (FMetafile->OnChange) FMetafile->OnChange(FMetafile);
  }
}

// ---- Writers ----

namespace {

// A file in the process's private work folder for libUEMF, which writes to
// files only, reached through the folder held; removed afterwards.
class TTempFile {
public:
  TTempFile() : FMade(CreateUniqueFile(zv_sysinfo::WorkFolder(), "mf-", ".tmp")) {
    // An empty name means that no file was made. Throwing from the constructor also means the
    // destructor does not run, and there is nothing for it to remove.
    if (FMade.Name.empty()) throw EFCreateError("Cannot create a work file: " + FileProblem());
  }
  // The save methods keep this object as a local, so the file is removed as well when a writer
  // throws.
  ~TTempFile() { DeleteFile(FMade.Folder.PathOf(FMade.Name)); }
  const TReachedName& Made() const { return FMade; }
  // Reads the whole file into memory and passes it on in one piece. The writer must have finished
  // the file before this is called.
  void CopyTo(TStream& stream) const {
    const std::string bytes = ReadFileText(FMade.Folder.Through(FMade.Name));
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }

private:
  TReachedName FMade;
};

// A TColor may name a system colour, so ColorToRGB resolves it before the three channels are split
// for the library.
U_COLORREF Cref(TColor c) {
  TColorRef r = ColorToRGB(c);
  return colorref3_set(static_cast<uint8_t>(GetRValue(r)), static_cast<uint8_t>(GetGValue(r)),
                       static_cast<uint8_t>(GetBValue(r)));
}

uint32_t PenStyleOf(const TPenHandle& p) {
  // TPenHandle packs cap, join and pen type into the same number; the logical pens written here
  // take the line style alone.
  unsigned s = p.Style & PS_STYLE_MASK;
  // The logical pen of a metafile has no room for a dash pattern of its own: the nearest standard one is dots.
  if (s == PS_ALTERNATE || s == PS_USERSTYLE) return PS_DOT;
  return s;
}

// Gives the style as the result and the hatch through the reference. The hatch is always set, so
// callers may pass a variable without a value. A style not listed is written as solid.
uint32_t BrushStyleOf(const TMetaState& st, uint32_t& hatch) {
  hatch = 0;
  switch (st.BrushStyle) {
    case bsClear: return BS_NULL;
    case bsHorizontal: hatch = HS_HORIZONTAL; return BS_HATCHED;
    case bsVertical: hatch = HS_VERTICAL; return BS_HATCHED;
    case bsFDiagonal: hatch = HS_FDIAGONAL; return BS_HATCHED;
    case bsBDiagonal: hatch = HS_BDIAGONAL; return BS_HATCHED;
    case bsCross: hatch = HS_CROSS; return BS_HATCHED;
    case bsDiagCross: hatch = HS_DIAGCROSS; return BS_HATCHED;
    default: return BS_SOLID;
  }
}

// Bottom-up 32-bit rows of an image, for device-independent bitmaps.
std::vector<char> DibPixels(const QImage& img) {
  // Four bytes a pixel means that rows are multiples of four bytes already and need no padding,
  // unlike those of Dib24Pixels.
  QImage i = img.convertToFormat(QImage::Format_RGB32);
  std::vector<char> px(static_cast<size_t>(i.width()) * static_cast<size_t>(i.height()) * 4);
  // Row y lands at height - 1 - y: in an image of three rows, the top row 0 is stored last, as row
  // 2.
  for (int y = 0; y < i.height(); ++y)
    std::memcpy(px.data() + static_cast<size_t>(i.height() - 1 - y) * static_cast<size_t>(i.width()) * 4,
                i.constScanLine(y), static_cast<size_t>(i.width()) * 4);
  return px;
}

std::vector<char> Dib24Pixels(const QImage& img) {
  QImage i = img.convertToFormat(QImage::Format_RGB32);
  // Rows of a device-independent bitmap are padded to four bytes, stored
  // blue-green-red and bottom row first.
  int stride = ((i.width() * 3 + 3) / 4) * 4;
  // Zero-filled, so that the padding bytes have a defined value. A row of 5 pixels takes 15 bytes
  // and is padded to 16, and the loop below never touches the last one.
  std::vector<char> px(static_cast<size_t>(stride) * static_cast<size_t>(i.height()), 0);
  for (int y = 0; y < i.height(); ++y) {
    const QRgb* s = reinterpret_cast<const QRgb*>(i.constScanLine(y));
    char* d = px.data() + static_cast<size_t>(i.height() - 1 - y) * static_cast<size_t>(stride);
    for (int x = 0; x < i.width(); ++x) {
      d[x * 3] = static_cast<char>(qBlue(s[x]));
      d[x * 3 + 1] = static_cast<char>(qGreen(s[x]));
      d[x * 3 + 2] = static_cast<char>(qRed(s[x]));
    }
  }
  return px;
}

// The part of a picture of width x height that a record's logical units
// reach with the mapping of its state.
QRect FrameOf(const TMetaRecord& r, int width, int height) {
  // A scratch canvas with an empty recording lets the canvas code work out the mapping itself, so
  // the result cannot drift from how the state is applied elsewhere. Nothing recorded here is
  // kept.
  TMetafileData none;
  TCanvas canvas;
  GfxBindRecorder(&canvas, &none, width, height);
  // The state must be applied before the box is asked for, since the box is in the logical units
  // of that mapping.
  canvas.Impl()->ApplyMetaState(*r.State);
  const QRect box = canvas.Impl()->LogicalBox();
  GfxUnbind(&canvas);
  return box;
}

// Gradients are written as pictures, of the part within the metafile's
// frame (a gradient far larger than it costs no more than the frame).
QImage RenderGradient(const TMetaRecord& r, const TMetafileData& in, QRect& bounds) {
  const auto& a = r.A;
  // The limits start crossed over. If the record has no complete vertex they stay so, the cut
  // below gives an empty range, and a null image is returned.
  int l = INT32_MAX, t = INT32_MAX, rr = INT32_MIN, b = INT32_MIN;
  // The gradient record is the mode, then six numbers a vertex (x, y, red,
  // green, blue, alpha), as GradientFill recorded them.
  for (size_t i = 1; i + 5 < a.size(); i += 6) {
    l = std::min(l, a[i]);
    rr = std::max(rr, a[i]);
    t = std::min(t, a[i + 1]);
    b = std::max(b, a[i + 1]);
  }
  // QRect's right and bottom are the last pixel inside, hence the + 1 in the cut. With a frame
  // from 0 to 99 and vertices at -50 and 300, the cut gives 0 and 100. Vertices at the same place
  // still give a range of one.
  const QRect frame = FrameOf(r, in.Width, in.Height);
  // Cut while still wide: the corners may lie an int's whole range apart.
  const auto cut = [](long long from, long long to, int low, int high) {
    return std::pair<int, int>(static_cast<int>(std::max<long long>(from, low)),
                               static_cast<int>(std::min<long long>(std::max(to, from + 1), high + 1LL)));
  };
  const auto [x0, x1] = cut(l, rr, frame.left(), frame.right());
  const auto [y0, y1] = cut(t, b, frame.top(), frame.bottom());
  // A gradient wholly outside the frame leaves bounds untouched and returns a null image, which
  // Picture skips.
  if (x1 <= x0 || y1 <= y0) return QImage();
  bounds = QRect(x0, y0, x1 - x0, y1 - y0);
  // From here on l and t are the corner of the cut piece, by which the vertices are moved.
  l = x0;
  t = y0;
  TBitmap bmp(bounds.width(), bounds.height());
  TMetafileData one;
  one.Width = bounds.width();
  one.Height = bounds.height();
  // Works on a copy, so the recorded vertices keep their places for later replays. Vertices
  // outside the piece are moved too, not cut, which keeps the colour slope right.
  TMetaRecord c = r;
  const auto moved = [](int v, int by) {
    // The difference may leave the range of an int, for instance with the largest int moved by a
    // negative corner, so it is taken in 64 bits and clamped.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(v) - by, INT32_MIN, INT32_MAX));
  };
  for (size_t i = 1; i + 5 < c.A.size(); i += 6) {
    c.A[i] = moved(c.A[i], l);
    c.A[i + 1] = moved(c.A[i + 1], t);
  }
  // A fresh state replaces the recorded one because bounds is already in logical units: the bitmap
  // gets one pixel a unit, and the mapping and clip written to the file are applied when the
  // picture is placed.
  auto st = std::make_shared<TMetaState>();
  c.State = st;
  one.Records.push_back(c);
  GfxReplay(one, bmp.Canvas(), {0, 0, bounds.width(), bounds.height()});
  // The deep copy keeps the pixels valid after bmp is destroyed on return.
  return GfxBitmapImage(&bmp).copy();
}

// Gives one advance for each UTF-16 unit. Recorded advances are used if there are exactly as many
// as units; otherwise each unit is measured in the font of the state.
std::vector<uint32_t> TextAdvances(const TMetaState& st, const std::u16string& text, const std::vector<int>& given) {
  std::vector<uint32_t> dx(text.size(), 0);
  if (given.size() == text.size()) {
    // The file field is unsigned, so a negative advance would turn into a huge one; it becomes 0
    // instead.
    for (size_t i = 0; i < text.size(); ++i) dx[i] = static_cast<uint32_t>(std::max(0, given[i]));
    return dx;
  }
  TFont f;
  f.SetName(st.FontName);
  f.SetHeight(st.FontHeight);
  f.SetStyle(TFontStyles::FromBits(st.FontStyle));
  QFontMetrics fm(GfxMakeQFont(f));
  for (size_t i = 0; i < text.size(); ++i)
    dx[i] = static_cast<uint32_t>(fm.horizontalAdvance(QChar(static_cast<char16_t>(text[i]))) + st.CharExtra);
  return dx;
}

// The length of the result is in UTF-16 units, the count that TextAdvances and the text record
// work with: a character beyond the basic plane is four bytes of UTF-8 but two units here.
std::u16string Utf16(const std::string& s) {
  QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size()));
}

// Turns the recorded list into an EMF file: for each record, ApplyState writes whatever settings
// differ from the last ones, and Emit writes the drawing itself. The tracking fields are not
// reset, so one object serves for one Write. The data is held by reference and must outlive the
// writer.
class TEmfWriter {
public:
  TEmfWriter(const TMetafileData& d) : D(d) {}

  void Write(const TReachedName& file) {
    // 64 KiB initial buffer and growth step, and room for 128 handle slots.
    if (emf_start(file.Folder.Through(file.Name).c_str(), 1 << 16, 1 << 16, &Et))
      throw EFCreateError("Cannot write the metafile");
    emf_htable_create(128, 128, &Eht);
    // At least one pixel each way, or the inclusive bounds, which end at w - 1 and h - 1, would be
    // negative for an empty picture.
    int w = std::max(1, D.Width), h = std::max(1, D.Height);
    U_RECTL bounds = rectl_set(point32_set(0, 0), point32_set(w - 1, h - 1));
    // The frame in hundredths of a millimetre, and a reference device of 3840 pixels in 1016 mm each way: 96
    // pixels per inch, as the picture was drawn.
    U_RECTL frame = rectl_set(point32_set(0, 0), point32_set(w * 2540 / 96, h * 2540 / 96));
    // Drawing records that carry a bounding box are given that of the whole picture instead of one
    // computed for each.
    Bounds = bounds;
    Add(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, sizel_set(3840, 3840), sizel_set(1016, 1016), 0));
    Add(U_EMRSETTEXTALIGN_set(0));
    for (const TMetaRecord& r : D.Records) {
      // The settings must come before the drawing, since a player uses whatever is in force when
      // it meets a record.
      ApplyState(*r.State);
      Emit(r);
    }
    Add(U_EMREOF_set(0, nullptr, Et));
    // Finishing completes the header from the totals and the handle table and writes the file out,
    // so it must come before both frees and before the caller copies the file.
    emf_finish(Et, Eht);
    emf_free(&Et);
    emf_htable_free(&Eht);
  }

private:
  const TMetafileData& D;
  EMFTRACK* Et = nullptr;
  EMFHANDLES* Eht = nullptr;
  U_RECTL Bounds{};
  // Handles of the objects now selected, in the library's numbering; 0 means that none has been
  // made yet, so there is no old one to delete.
  uint32_t Pen = 0, Brush = 0, Font = 0;
  // Neighbouring records may share one state object, and then comparing the address saves
  // comparing all the fields. The records keep their states alive while Write runs.
  const TMetaState* Last = nullptr;
  // The settings as last written to the file; they mean nothing while First is true.
  TMetaState Cur;
  bool First = true;

  // The library hands back null when it cannot build a record, and that record is left out.
  // Otherwise emf_append frees it, so rec must not be used afterwards.
  void Add(char* rec) {
    if (rec) emf_append(reinterpret_cast<U_ENHMETARECORD*>(rec), Et, U_REC_FREE);
  }
  static U_POINTL P(TPoint p) { return point32_set(p.X, p.Y); }
  static U_RECTL R(int l, int t, int r, int b) { return rectl_set(point32_set(l, t), point32_set(r, b)); }

  // Writes the difference between s and the last state written. The first call writes everything,
  // so the picture does not depend on a player's defaults.
  void ApplyState(const TMetaState& s) {
    if (&s == Last) return;
    Last = &s;
    if (First || !(s.Pen == Cur.Pen)) {
      // The old handle is saved because creating the new pen overwrites Pen. The new pen is
      // selected before the old one is deleted, as an object must not be deleted while it is
      // selected. Brush and font follow the same order.
      uint32_t old = Pen;
      U_LOGPEN lp = logpen_set(PenStyleOf(s.Pen), point32_set(std::max(0, s.Pen.Width), 0), Cref(s.Pen.Color));
      Add(createpen_set(&Pen, Eht, lp));
      Add(selectobject_set(Pen, Eht));
      if (old) Add(deleteobject_set(&old, Eht));
    }
    if (First || s.BrushStyle != Cur.BrushStyle || s.BrushColor != Cur.BrushColor) {
      // BrushStyleOf fills in hatch, which is why it is called in a statement of its own before
      // the brush is built.
      uint32_t old = Brush, hatch;
      uint32_t style = BrushStyleOf(s, hatch);
      Add(createbrushindirect_set(&Brush, Eht, logbrush_set(style, Cref(s.BrushColor), static_cast<int32_t>(hatch))));
      Add(selectobject_set(Brush, Eht));
      if (old) Add(deleteobject_set(&old, Eht));
    }
    if (First || s.FontName != Cur.FontName || s.FontHeight != Cur.FontHeight || s.FontStyle != Cur.FontStyle ||
        s.FontCharset != Cur.FontCharset || s.FontOrientation != Cur.FontOrientation) {
      uint32_t old = Font;
      size_t len = 0;
      // A logical font's face name holds 32 UTF-16 units with the terminator.
      uint16_t* face = U_Utf8ToUtf16le(s.FontName.substr(0, 31).c_str(), 0, &len);
      TFontStyles st = TFontStyles::FromBits(s.FontStyle);
      // The one recorded angle serves as both escapement and orientation, so the line of text and
      // its characters turn together. The weights 700 and 400 are the usual bold and normal.
      U_LOGFONT lf = logfont_set(s.FontHeight, 0, s.FontOrientation, s.FontOrientation, st.Contains(fsBold) ? 700 : 400,
                                 st.Contains(fsItalic), st.Contains(fsUnderline), st.Contains(fsStrikeOut),
                                 s.FontCharset, 0, 0, 0, 0, face);
      // The font structure holds its own copy of the face name, so the converted string can go
      // now.
      free(face);
      Add(extcreatefontindirectw_set(&Font, Eht, reinterpret_cast<const char*>(&lf), nullptr));
      Add(selectobject_set(Font, Eht));
      if (old) Add(deleteobject_set(&old, Eht));
    }
    if (First || s.BkColor != Cur.BkColor) Add(U_EMRSETBKCOLOR_set(Cref(s.BkColor)));
    if (First || s.BkMode != Cur.BkMode) Add(U_EMRSETBKMODE_set(static_cast<uint32_t>(s.BkMode)));
    if (First || s.TextColor != Cur.TextColor) Add(U_EMRSETTEXTCOLOR_set(Cref(s.TextColor)));
    if (First || s.TextAlign != Cur.TextAlign) Add(U_EMRSETTEXTALIGN_set(s.TextAlign));
    if (First || s.Rop2 != Cur.Rop2) Add(U_EMRSETROP2_set(static_cast<uint32_t>(s.Rop2)));
    if (First || s.PolyFill != Cur.PolyFill) Add(U_EMRSETPOLYFILLMODE_set(static_cast<uint32_t>(s.PolyFill)));
    if (First || s.ArcDir != Cur.ArcDir) Add(U_EMRSETARCDIRECTION_set(static_cast<uint32_t>(s.ArcDir)));
    // The mode goes before the extents, because extents set under a fixed mapping mode are
    // ignored. The window extent then goes before the viewport extent, as isotropic mapping
    // requires.
    if (First || s.MapMode != Cur.MapMode) Add(U_EMRSETMAPMODE_set(static_cast<uint32_t>(s.MapMode)));
    if (First || !(s.WinExt == Cur.WinExt)) Add(U_EMRSETWINDOWEXTEX_set(sizel_set(s.WinExt.cx, s.WinExt.cy)));
    if (First || !(s.VpExt == Cur.VpExt)) Add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(s.VpExt.cx, s.VpExt.cy)));
    if (First || !(s.WinOrg == Cur.WinOrg)) Add(U_EMRSETWINDOWORGEX_set(P(s.WinOrg)));
    if (First || !(s.VpOrg == Cur.VpOrg)) Add(U_EMRSETVIEWPORTORGEX_set(P(s.VpOrg)));
    if (First || s.HasClip != Cur.HasClip || s.Clip != Cur.Clip) {
      // Without a clip the whole picture is written as the region, which lifts a clip set by an
      // earlier state.
      QRegion clip = s.HasClip ? s.Clip : QRegion(0, 0, std::max(1, D.Width), std::max(1, D.Height));
      std::vector<U_RECTL> rects;
      // QRect's right and bottom lie inside the rectangle while the file wants the edge after
      // them: ten pixels from 0 have right() 9 and are written as 10.
      for (const QRect& q : clip) rects.push_back(R(q.left(), q.top(), q.right() + 1, q.bottom() + 1));
      // A clip that shuts out everything has no rectangles; one empty rectangle stands for it.
      if (rects.empty()) rects.push_back(R(0, 0, 0, 0));
      QRect b = clip.boundingRect();
      U_RGNDATAHEADER hdr = rgndataheader_set(static_cast<U_NUM_RECTL>(rects.size()),
                                              R(b.left(), b.top(), b.right() + 1, b.bottom() + 1));
      PU_RGNDATA rd = rgndata_set(hdr, rects.data());
      Add(U_EMREXTSELECTCLIPRGN_set(U_RGN_COPY, rd));
      free(rd);
    }
    // Cur is updated after all the comparisons, each of which needs the earlier values.
    Cur = s;
    First = false;
  }

  // Kind 0 is an open line, 1 a closed polygon, and anything else Bezier curves.
  void Polys(uint32_t kind, const std::vector<TPoint>& pts) {
    std::vector<U_POINTL> p;
    for (const TPoint& q : pts) p.push_back(P(q));
    uint32_t n = static_cast<uint32_t>(p.size());
    if (kind == 0) Add(U_EMRPOLYLINE_set(Bounds, n, p.data()));
    else if (kind == 1) Add(U_EMRPOLYGON_set(Bounds, n, p.data()));
    else Add(U_EMRPOLYBEZIER_set(Bounds, n, p.data()));
  }

  // A rectangle drawn without an outline ends one pixel short on the right and at the bottom,
  // hence the + 1 on both. The current brush fills it.
  void FillRectNoPen(int l, int t, int r, int b) {
    Add(U_EMRSELECTOBJECT_set(U_NULL_PEN));
    Add(U_EMRRECTANGLE_set(R(l, t, r + 1, b + 1)));
    // The pen has to be put back here: Cur.Pen has not changed, so ApplyState would not notice
    // that the null pen is still selected.
    Add(selectobject_set(Pen, Eht));
  }

  // Takes the target as edges and writes it as a corner and a size, so the image is stretched from
  // its own size to r - l by b - t.
  void Picture(const QImage& img, int l, int t, int r, int b, uint32_t rop) {
    if (img.isNull()) return;
    std::vector<char> px = DibPixels(img);
    // 3780 pixels a metre is 96 dpi.
    U_BITMAPINFOHEADER bh = bitmapinfoheader_set(img.width(), img.height(), 1, 32, U_BI_RGB,
                                                 static_cast<uint32_t>(px.size()), 3780, 3780, 0, 0);
    PU_BITMAPINFO bmi = bitmapinfo_set(bh, nullptr);
    Add(U_EMRSTRETCHDIBITS_set(Bounds, point32_set(l, t), point32_set(r - l, b - t), point32_set(0, 0),
                               point32_set(img.width(), img.height()), U_DIB_RGB_COLORS, rop, bmi,
                               static_cast<uint32_t>(px.size()), px.data()));
    free(bmi);
  }

  // Translates one record. For the box shapes the first four numbers are left, top, right and
  // bottom, and the numbers after them give the corner size or the two end points of an arc.
  void Emit(const TMetaRecord& r) {
    const auto& a = r.A;
    switch (r.Op) {
      case moLineTo:
        // The starting point is written with each line, so no line depends on where the previous
        // record left the pen position.
        Add(U_EMRMOVETOEX_set(P(r.Pts[0])));
        Add(U_EMRLINETO_set(point32_set(a[0], a[1])));
        break;
      case moRectangle: Add(U_EMRRECTANGLE_set(R(a[0], a[1], a[2], a[3]))); break;
      case moEllipse: Add(U_EMRELLIPSE_set(R(a[0], a[1], a[2], a[3]))); break;
      case moRoundRect: Add(U_EMRROUNDRECT_set(R(a[0], a[1], a[2], a[3]), sizel_set(a[4], a[5]))); break;
      case moArc: Add(U_EMRARC_set(R(a[0], a[1], a[2], a[3]), point32_set(a[4], a[5]), point32_set(a[6], a[7]))); break;
      case moChord:
        Add(U_EMRCHORD_set(R(a[0], a[1], a[2], a[3]), point32_set(a[4], a[5]), point32_set(a[6], a[7])));
        break;
      case moPie: Add(U_EMRPIE_set(R(a[0], a[1], a[2], a[3]), point32_set(a[4], a[5]), point32_set(a[6], a[7]))); break;
      case moPolyline: Polys(0, r.Pts); break;
      case moPolygon: Polys(1, r.Pts); break;
      case moPolyBezier: Polys(2, r.Pts); break;
      case moPolyPolygon: {
        std::vector<U_POINTL> p;
        for (const TPoint& q : r.Pts) p.push_back(P(q));
        // The points of all the polygons lie in one list; the counts tell how many belong to each
        // in turn.
        std::vector<uint32_t> c(r.Counts.begin(), r.Counts.end());
        Add(U_EMRPOLYPOLYGON_set(Bounds, static_cast<uint32_t>(c.size()), c.data(), static_cast<uint32_t>(p.size()),
                                 p.data()));
        break;
      }
      case moFillRect: FillRectNoPen(a[0], a[1], a[2], a[3]); break;
      // The frame is four filled strips one unit thick, so it takes the brush and not the pen. For
      // 0, 0, 10, 5 they are the rows 0 and 4 and the columns 0 and 9.
      case moFrameRect:
        FillRectNoPen(a[0], a[1], a[2], a[1] + 1);
        FillRectNoPen(a[0], a[3] - 1, a[2], a[3]);
        FillRectNoPen(a[0], a[1], a[0] + 1, a[3]);
        FillRectNoPen(a[2] - 1, a[1], a[2], a[3]);
        break;
      case moFocusRect: break;  // an on-screen xor mark has no place in a picture
      case moPixel: Add(U_EMRSETPIXELV_set(point32_set(a[0], a[1]), Cref(a[2]))); break;
      case moText: {
        std::u16string t = Utf16(r.Text);
        if (t.empty()) break;
        // For a text record, Counts holds the advances given when it was recorded, if there were
        // any.
        std::vector<uint32_t> dx = TextAdvances(*r.State, t, r.Counts);
        // Without a clip rectangle the record carries an empty one and no options,
        // which readers take as "no rectangle".
        U_RECTL rc = a[3] ? R(a[4], a[5], a[6], a[7]) : R(0, 0, -1, -1);
        uint32_t opts = a[3] ? static_cast<uint32_t>(a[2]) : 0;
        char* et = emrtext_set(point32_set(a[0], a[1]), static_cast<U_NUM_STR>(t.size()), 2,
                               const_cast<char16_t*>(t.data()), opts, rc, dx.data());
        Add(U_EMREXTTEXTOUTW_set(Bounds, U_GM_COMPATIBLE, 1.0f, 1.0f, reinterpret_cast<PU_EMRTEXT>(et)));
        free(et);
        break;
      }
      case moImage:
      case moAlphaImage: Picture(*r.Image, a[0], a[1], a[2], a[3], static_cast<uint32_t>(a[4])); break;
      case moKinds: break;
      case moGradient: {
        QRect b;
        QImage img = RenderGradient(r, D, b);
        // The + 1 turns QRect's inclusive edges back into the exclusive ones that Picture expects.
        Picture(img, b.left(), b.top(), b.right() + 1, b.bottom() + 1, SRCCOPY);
        break;
      }
      case moPath: {
        Add(U_EMRBEGINPATH_set());
        size_t k = 0;
        // Each count is the number of points of one figure, negative if the figure is closed.
        // Counts of 3 and -4 mean an open figure from points 0 to 2 and a closed one from 3 to 6,
        // with k going from 0 to 3 to 7.
        for (int c : r.Counts) {
          const size_t n = static_cast<size_t>(std::abs(c));
          if (n > 0) {
            Add(U_EMRMOVETOEX_set(P(r.Pts[k])));
            std::vector<U_POINTL> p;
            for (size_t i = 1; i < n; ++i) p.push_back(P(r.Pts[k + i]));
            // The first point was the move, so a figure of a single point has nothing left to draw
            // here.
            if (!p.empty()) Add(U_EMRPOLYLINETO_set(Bounds, static_cast<uint32_t>(p.size()), p.data()));
            if (c < 0) Add(U_EMRCLOSEFIGURE_set());
          }
          k += n;
        }
        Add(U_EMRENDPATH_set());
        // The path record's first number says what was done with it: 1 stroke,
        // 2 fill, 3 both (see StrokePath, FillPath, StrokeAndFillPath).
        if (a[0] == 1) Add(U_EMRSTROKEPATH_set(Bounds));
        else if (a[0] == 2) Add(U_EMRFILLPATH_set(Bounds));
        else Add(U_EMRSTROKEANDFILLPATH_set(Bounds));
        break;
      }
    }
  }
};

// The counterpart of TEmfWriter for the old format, with the same split between ApplyState and
// Emit and the same single use. Coordinates have 16 bits here, and what the format lacks, such as
// curves, paths and stock pens, is built from simpler records.
class TWmfWriter {
public:
  TWmfWriter(const TMetafileData& d) : D(d) {}

  void Write(const TReachedName& file) {
    if (wmf_start(file.Folder.Through(file.Name).c_str(), 1 << 16, 1 << 16, &Wt))
      throw EFCreateError("Cannot write the metafile");
    wmf_htable_create(128, 128, &Wht);
    int w = std::max(1, D.Width), h = std::max(1, D.Height);
    // The placeable header gives the size in inches at 96 units an inch.
    U_PAIRF* size = U_PAIRF_set(static_cast<float>(w) / 96.0f, static_cast<float>(h) / 96.0f);
    wmf_header_append(reinterpret_cast<U_METARECORD*>(U_WMRHEADER_set(size, 96)), Wt, 1);
    free(size);
    // Origin and extent tell a player which logical area the picture covers, so that it can be
    // scaled to any target.
    Add(U_WMRSETWINDOWORG_set(P16(0, 0)));
    Add(U_WMRSETWINDOWEXT_set(P16(w, h)));
    for (const TMetaRecord& r : D.Records) {
      ApplyState(*r.State);
      Emit(r);
    }
    Add(U_WMREOF_set());
    // As with the EMF writer, finishing writes the file and must come before the frees.
    wmf_finish(Wt);
    wmf_free(&Wt);
    wmf_htable_free(&Wht);
  }

private:
  const TMetafileData& D;
  WMFTRACK* Wt = nullptr;
  WMFHANDLES* Wht = nullptr;
  uint32_t Pen = 0, Brush = 0, Font = 0;
  const TMetaState* Last = nullptr;
  TMetaState Cur;
  bool First = true;

  // The last argument makes wmf_append free the record, so it must not be used again.
  void Add(char* rec) {
    if (rec) wmf_append(reinterpret_cast<U_METARECORD*>(rec), Wt, 1);
  }
  // Clamping keeps a distant point on its own side: 40000 becomes 32767, where a plain cast would
  // wrap it round to -25536.
  static U_POINT16 P16(int x, int y) {
    U_POINT16 p;
    p.x = static_cast<int16_t>(std::clamp(x, -32768, 32767));
    p.y = static_cast<int16_t>(std::clamp(y, -32768, 32767));
    return p;
  }
  static U_RECT16 R16(int l, int t, int r, int b) { return U_RECT16_set(P16(l, t), P16(r, b)); }

  void ApplyState(const TMetaState& s) {
    if (&s == Last) return;
    Last = &s;
    if (First || !(s.Pen == Cur.Pen)) {
      // Same order as in TEmfWriter: create, select, then delete the old one.
      uint32_t old = Pen;
      Add(wcreatepenindirect_set(&Pen, Wht,
                                 U_PEN_set(static_cast<uint16_t>(PenStyleOf(s.Pen)),
                                           static_cast<uint16_t>(std::max(0, s.Pen.Width)), Cref(s.Pen.Color))));
      Add(wselectobject_set(Pen, Wht));
      if (old) Add(wdeleteobject_set(&old, Wht));
    }
    if (First || s.BrushStyle != Cur.BrushStyle || s.BrushColor != Cur.BrushColor) {
      uint32_t old = Brush, hatch;
      uint32_t style = BrushStyleOf(s, hatch);
      Add(wcreatebrushindirect_set(
          &Brush, Wht,
          U_WLOGBRUSH_set(static_cast<uint16_t>(style), Cref(s.BrushColor), static_cast<uint16_t>(hatch))));
      Add(wselectobject_set(Brush, Wht));
      if (old) Add(wdeleteobject_set(&old, Wht));
    }
    if (First || s.FontName != Cur.FontName || s.FontHeight != Cur.FontHeight || s.FontStyle != Cur.FontStyle ||
        s.FontCharset != Cur.FontCharset || s.FontOrientation != Cur.FontOrientation) {
      uint32_t old = Font;
      TFontStyles st = TFontStyles::FromBits(s.FontStyle);
      // The name is cut to 31 bytes, since the face name field has 32 with the terminator. It is
      // passed on as bytes, not as UTF-16.
      std::string face = s.FontName.substr(0, 31);
      U_FONT* f =
          U_FONT_set(static_cast<int16_t>(s.FontHeight), 0, static_cast<int16_t>(s.FontOrientation),
                     static_cast<int16_t>(s.FontOrientation), st.Contains(fsBold) ? 700 : 400, st.Contains(fsItalic),
                     st.Contains(fsUnderline), st.Contains(fsStrikeOut), s.FontCharset, 0, 0, 0, 0, face.data());
      Add(wcreatefontindirect_set(&Font, Wht, f));
      free(f);
      Add(wselectobject_set(Font, Wht));
      if (old) Add(wdeleteobject_set(&old, Wht));
    }
    if (First || s.BkColor != Cur.BkColor) Add(U_WMRSETBKCOLOR_set(Cref(s.BkColor)));
    if (First || s.BkMode != Cur.BkMode) Add(U_WMRSETBKMODE_set(static_cast<uint16_t>(s.BkMode)));
    if (First || s.TextColor != Cur.TextColor) Add(U_WMRSETTEXTCOLOR_set(Cref(s.TextColor)));
    if (First || s.TextAlign != Cur.TextAlign) Add(U_WMRSETTEXTALIGN_set(static_cast<uint16_t>(s.TextAlign)));
    if (First || s.Rop2 != Cur.Rop2) Add(U_WMRSETROP2_set(static_cast<uint16_t>(s.Rop2)));
    if (First || s.PolyFill != Cur.PolyFill) Add(U_WMRSETPOLYFILLMODE_set(static_cast<uint16_t>(s.PolyFill)));
    Cur = s;
    First = false;
  }

  void Poly(bool polygon, const std::vector<TPoint>& pts) {
    std::vector<U_POINT16> p;
    for (const TPoint& q : pts) p.push_back(P16(q.X, q.Y));
    if (polygon) Add(U_WMRPOLYGON_set(static_cast<uint16_t>(p.size()), p.data()));
    else Add(U_WMRPOLYLINE_set(static_cast<uint16_t>(p.size()), p.data()));
  }

  void Picture(const QImage& img, int l, int t, int r, int b, uint32_t rop) {
    if (img.isNull()) return;
    // Uses three bytes a pixel with padded rows, so px.size() counts the padding too, as the size
    // in the header must.
    std::vector<char> px = Dib24Pixels(img);
    U_BITMAPINFOHEADER bh = bitmapinfoheader_set(img.width(), img.height(), 1, 24, U_BI_RGB,
                                                 static_cast<uint32_t>(px.size()), 3780, 3780, 0, 0);
    PU_BITMAPINFO bmi = bitmapinfo_set(bh, nullptr);
    Add(U_WMRSTRETCHDIB_set(P16(l, t), P16(r - l, b - t), P16(0, 0), P16(img.width(), img.height()), U_DIB_RGB_COLORS,
                            rop, bmi, static_cast<uint32_t>(px.size()), px.data()));
    free(bmi);
  }

  // The format has no stock objects, so a null pen is made for each fill and deleted again.
  void FillRectNoPen(int l, int t, int r, int b) {
    uint32_t nullPen = 0;
    Add(wcreatepenindirect_set(&nullPen, Wht, U_PEN_set(PS_NULL, 0, Cref(clBlack))));
    Add(wselectobject_set(nullPen, Wht));
    Add(U_WMRRECTANGLE_set(R16(l, t, r + 1, b + 1)));
    // The real pen is selected again before the null pen is deleted, both to free the null pen for
    // deletion and because ApplyState does not know of the switch.
    Add(wselectobject_set(Pen, Wht));
    Add(wdeleteobject_set(&nullPen, Wht));
  }

  void Emit(const TMetaRecord& r) {
    const auto& a = r.A;
    switch (r.Op) {
      case moLineTo:
        Add(U_WMRMOVETO_set(P16(r.Pts[0].X, r.Pts[0].Y)));
        Add(U_WMRLINETO_set(P16(a[0], a[1])));
        break;
      case moRectangle: Add(U_WMRRECTANGLE_set(R16(a[0], a[1], a[2], a[3]))); break;
      case moEllipse: Add(U_WMRELLIPSE_set(R16(a[0], a[1], a[2], a[3]))); break;
      case moRoundRect:
        Add(U_WMRROUNDRECT_set(static_cast<int16_t>(a[4]), static_cast<int16_t>(a[5]), R16(a[0], a[1], a[2], a[3])));
        break;
      // The library takes the two end points before the box here, the other way round from its EMF
      // calls.
      case moArc: Add(U_WMRARC_set(P16(a[4], a[5]), P16(a[6], a[7]), R16(a[0], a[1], a[2], a[3]))); break;
      case moChord: Add(U_WMRCHORD_set(P16(a[4], a[5]), P16(a[6], a[7]), R16(a[0], a[1], a[2], a[3]))); break;
      case moPie: Add(U_WMRPIE_set(P16(a[4], a[5]), P16(a[6], a[7]), R16(a[0], a[1], a[2], a[3]))); break;
      case moPolyline: Poly(false, r.Pts); break;
      case moPolygon: Poly(true, r.Pts); break;
      case moPolyBezier: {
        // old-format metafiles have no curves: a flattened polyline
        QPainterPath p;
        p.moveTo(r.Pts[0].X, r.Pts[0].Y);
        // After the starting point, every three points make one curve: seven points give curves at
        // i = 1 and i = 4. Points left over that do not fill a curve are ignored.
        for (size_t i = 1; i + 2 < r.Pts.size(); i += 3)
          p.cubicTo(r.Pts[i].X, r.Pts[i].Y, r.Pts[i + 1].X, r.Pts[i + 1].Y, r.Pts[i + 2].X, r.Pts[i + 2].Y);
        std::vector<TPoint> flat;
        // Qt breaks the curves into short straight pieces here; their ends are then rounded to
        // whole units.
        for (const QPolygonF& poly : p.toSubpathPolygons())
          for (const QPointF& q : poly)
            flat.push_back({static_cast<int>(std::lround(q.x())), static_cast<int>(std::lround(q.y()))});
        Poly(false, flat);
        break;
      }
      case moPolyPolygon: {
        std::vector<U_POINT16> p;
        for (const TPoint& q : r.Pts) p.push_back(P16(q.X, q.Y));
        std::vector<uint16_t> c;
        for (int n : r.Counts) c.push_back(static_cast<uint16_t>(n));
        Add(U_WMRPOLYPOLYGON_set(static_cast<uint16_t>(c.size()), c.data(), p.data()));
        break;
      }
      case moFillRect: FillRectNoPen(a[0], a[1], a[2], a[3]); break;
      case moFrameRect:
        FillRectNoPen(a[0], a[1], a[2], a[1] + 1);
        FillRectNoPen(a[0], a[3] - 1, a[2], a[3]);
        FillRectNoPen(a[0], a[1], a[0] + 1, a[3]);
        FillRectNoPen(a[2] - 1, a[1], a[2], a[3]);
        break;
      case moFocusRect: break;
      case moPixel: Add(U_WMRSETPIXEL_set(Cref(a[2]), P16(a[0], a[1]))); break;
      case moText: {
        size_t len = 0;
        // Text in this format is bytes in a character set, so it is converted to Latin-1. If the
        // conversion gives nothing, the record is left out.
        char* latin = U_Utf8ToLatin1(r.Text.c_str(), 0, &len);
        if (!latin) break;
        if (len > 0) {
          U_RECT16 rc = a[3] ? R16(a[4], a[5], a[6], a[7]) : R16(0, 0, 0, 0);
          // No advances are passed, so the spacing is left to the player's font. Without a
          // rectangle the options are 0 as well, and the empty rectangle has no effect.
          Add(U_WMREXTTEXTOUT_set(P16(a[0], a[1]), static_cast<int16_t>(len), a[3] ? static_cast<uint16_t>(a[2]) : 0,
                                  latin, nullptr, rc));
        }
        free(latin);
        break;
      }
      case moImage:
      case moAlphaImage: Picture(*r.Image, a[0], a[1], a[2], a[3], static_cast<uint32_t>(a[4])); break;
      case moKinds: break;
      case moGradient: {
        QRect b;
        QImage img = RenderGradient(r, D, b);
        Picture(img, b.left(), b.top(), b.right() + 1, b.bottom() + 1, SRCCOPY);
        break;
      }
      case moPath: {
        // There are no path records in this format, so figures are written directly: stroked ones
        // as separate polylines, filled ones gathered into a single polypolygon, so that
        // overlapping figures can still cut holes in each other.
        size_t k = 0;
        std::vector<TPoint> all;
        std::vector<int> counts;
        for (int c : r.Counts) {
          int n = std::abs(c);
          std::vector<TPoint> fig(r.Pts.begin() + static_cast<long>(k),
                                  r.Pts.begin() + static_cast<long>(k + static_cast<size_t>(n)));
          // Bit 2 is set for both fill and stroke with fill, the operations that need the gathered
          // polygon.
          if (a[0] & 2) {
            all.insert(all.end(), fig.begin(), fig.end());
            counts.push_back(n);
          }
          if (a[0] == 1) {
            // A polyline does not close itself, so the first point is repeated: a closed figure of
            // four points is written as five.
            if (c < 0 && !fig.empty()) fig.push_back(fig.front());
            Poly(false, fig);
          }
          k += static_cast<size_t>(n);
        }
        if (!counts.empty()) {
          std::vector<U_POINT16> p;
          for (const TPoint& q : all) p.push_back(P16(q.X, q.Y));
          std::vector<uint16_t> c(counts.begin(), counts.end());
          // A fill alone must show no outline, so a null pen is selected around it. For stroke
          // with fill, the current pen outlines the same polygons in one record.
          if (a[0] == 2) {
            uint32_t nullPen = 0;
            Add(wcreatepenindirect_set(&nullPen, Wht, U_PEN_set(PS_NULL, 0, Cref(clBlack))));
            Add(wselectobject_set(nullPen, Wht));
            Add(U_WMRPOLYPOLYGON_set(static_cast<uint16_t>(c.size()), c.data(), p.data()));
            Add(wselectobject_set(Pen, Wht));
            Add(wdeleteobject_set(&nullPen, Wht));
          } else {
            Add(U_WMRPOLYPOLYGON_set(static_cast<uint16_t>(c.size()), c.data(), p.data()));
          }
        }
        break;
      }
    }
  }
};

}  // namespace

void TMetafile::SaveToEmfStream(TStream& stream) const {
  // Bytes kept in EMF form are written out unchanged, without going through the writer again.
  if (FData->Emf) {
    stream.WriteBuffer(FData->Emf->data(), static_cast<int64_t>(FData->Emf->size()));
    return;
  }
  // The writer measures text and draws gradients with Qt, which needs an application object first.
  EnsureQtApplication();
  TTempFile tmp;
  TEmfWriter(*FData).Write(tmp.Made());
  tmp.CopyTo(stream);
}

void TMetafile::SaveToWmfStream(TStream& stream) const {
  if (FData->Svg) {
    // A metafile that was read is written in the old format as its picture.
    TMetafile drawn;
    // The drawn copy needs at least one pixel each way to have something to record into.
    drawn.SetWidth(std::max(Width(), 1));
    drawn.SetHeight(std::max(Height(), 1));
    {
      // The inner block ends the canvas, and with it the recording, before drawn is saved.
      TMetafileCanvas canvas(&drawn);
      GfxDrawReadMetafile(*FData, &canvas, Rect(0, 0, drawn.Width(), drawn.Height()));
    }
    // This goes one level deep: the new canvas cleared drawn's Svg, so the second call goes
    // straight to the writer.
    drawn.SaveToWmfStream(stream);
    return;
  }
  EnsureQtApplication();
  TTempFile tmp;
  TWmfWriter(*FData).Write(tmp.Made());
  tmp.CopyTo(stream);
}

void TMetafile::SaveToStream(TStream& stream) const {
  // FEnhanced alone chooses the format, so a metafile loaded from a stream is saved as EMF by
  // default.
  if (FEnhanced) SaveToEmfStream(stream);
  else SaveToWmfStream(stream);
}
