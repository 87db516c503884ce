// The recording of a metafile canvas and its replay.
#include "platform/gfx/canvas_records.h"

#include <cstddef>
#include <utility>

#include "platform/gfx/qt_private.h"

// Turns the drawing calls of a metafile canvas into records and plays them back on another canvas.
// Record keeps a call's arguments with a snapshot of the pen, brush, font and drawing state, and
// Snapshot hands out the previous object again while the new one compares equal. GfxReplay relies
// on that sharing: it applies a state only when the pointer changes, then plays the record through
// the row of its kind.
bool TMetaState::operator==(const TMetaState& o) const {
  return Pen == o.Pen && PenMode == o.PenMode && BrushColor == o.BrushColor && BrushStyle == o.BrushStyle &&
         BrushPattern == o.BrushPattern && FontName == o.FontName && FontHeight == o.FontHeight &&
         FontStyle == o.FontStyle && FontCharset == o.FontCharset && FontOrientation == o.FontOrientation &&
         FontQuality == o.FontQuality && FontPitch == o.FontPitch && BkColor == o.BkColor && BkMode == o.BkMode &&
         TextColor == o.TextColor && TextAlign == o.TextAlign && Rop2 == o.Rop2 && PolyFill == o.PolyFill &&
         CharExtra == o.CharExtra && ArcDir == o.ArcDir && MapMode == o.MapMode && WinOrg == o.WinOrg &&
         VpOrg == o.VpOrg && WinExt == o.WinExt && VpExt == o.VpExt && HasClip == o.HasClip && Clip == o.Clip;
}

std::shared_ptr<const TMetaState> TCanvasImpl::Snapshot() {
  auto st = std::make_shared<TMetaState>();
  const TPen& pen = *Owner->Pen();
  const TBrush& br = *Owner->Brush();
  const TFont& f = *Owner->Font();
  st->Pen = pen.Handle();
  st->PenMode = pen.Mode();
  st->BrushColor = S.DCBrushColor ? *S.DCBrushColor : br.Color();
  st->BrushStyle = br.Style();
  if (br.Bitmap()) {
    // The pattern is compared by pointer in operator==, so an unchanged image must keep its old
    // pointer or no two pattern states would be equal. A new one is copied deeply, since later
    // painting on the brush's bitmap must not alter records already made.
    if (LastState && LastState->BrushPattern && *LastState->BrushPattern == GfxBitmapImage(br.Bitmap()))
      st->BrushPattern = LastState->BrushPattern;
    else st->BrushPattern = std::make_shared<QImage>(GfxBitmapImage(br.Bitmap()).copy());
    st->BrushPatternMono = br.Bitmap()->PixelFormat() == pf1bit;
  }
  st->FontName = f.Name();
  st->FontHeight = f.Height();
  st->FontStyle = f.Style().Bits();
  st->FontCharset = f.Charset();
  st->FontOrientation = f.Orientation();
  st->FontQuality = f.Quality();
  st->FontPitch = f.Pitch();
  st->BkColor = S.BkColor;
  st->BkMode = S.BkMode;
  st->TextColor = S.TextColor;
  st->TextAlign = S.TextAlign;
  st->Rop2 = S.Rop2;
  st->PolyFill = S.PolyFill;
  st->CharExtra = S.CharExtra;
  st->ArcDir = S.ArcDir;
  st->MapMode = S.MapMode;
  st->WinOrg = S.WinOrg;
  st->VpOrg = S.VpOrg;
  st->WinExt = S.WinExt;
  st->VpExt = S.VpExt;
  st->HasClip = S.HasClip;
  st->Clip = S.Clip;
  if (LastState && *LastState == *st) return LastState;
  LastState = st;
  return st;
}

void TCanvasImpl::Record(TMetaOp op, std::vector<int> a, std::vector<TPoint> pts, std::vector<int> counts,
                         std::string text, std::shared_ptr<QImage> image) {
  if (!Recorder) return;
  TMetaRecord r;
  r.Op = op;
  r.A = std::move(a);
  r.Pts = std::move(pts);
  r.Counts = std::move(counts);
  r.Text = std::move(text);
  r.Image = std::move(image);
  r.State = Snapshot();
  // The position is kept per record and not in the state: it can move from call to call, and would
  // then keep records from sharing a state.
  r.Pos = S.Pos;
  Recorder->Records.push_back(std::move(r));
}

// Sets everything in the state but the clip, which GfxReplay works out because it depends on the
// target's own clip and scale.
void TCanvasImpl::ApplyMetaState(const TMetaState& st) {
  TCanvas& c = *Owner;
  c.Pen()->SetHandle(st.Pen);
  c.Pen()->SetMode(static_cast<TPenMode>(st.PenMode));
  if (st.BrushPattern) {
    TBitmap bmp;
    GfxSetBitmapImage(&bmp, *st.BrushPattern);
    if (st.BrushPatternMono) bmp.SetPixelFormat(pf1bit);
    c.Brush()->SetBitmap(&bmp);
  } else {
    c.Brush()->SetBitmap(nullptr);
    c.Brush()->SetColor(st.BrushColor);
    c.Brush()->SetStyle(st.BrushStyle);
  }
  TFont& f = *c.Font();
  f.SetName(st.FontName);
  f.SetHeight(st.FontHeight);
  f.SetStyle(TFontStyles::FromBits(st.FontStyle));
  f.SetCharset(st.FontCharset);
  f.SetOrientation(st.FontOrientation);
  f.SetQuality(st.FontQuality);
  f.SetPitch(st.FontPitch);
  S.BkColor = st.BkColor;
  S.BkMode = st.BkMode;
  S.TextColor = st.TextColor;
  S.TextAlign = st.TextAlign;
  S.Rop2 = st.Rop2;
  S.PolyFill = st.PolyFill;
  S.CharExtra = st.CharExtra;
  S.ArcDir = st.ArcDir;
  S.MapMode = st.MapMode;
  S.WinOrg = st.WinOrg;
  S.VpOrg = st.VpOrg;
  S.WinExt = st.WinExt;
  S.VpExt = st.VpExt;
  // The fields of S were written directly, so the realised pen, brush and font and the transform
  // no longer match them.
  PenValid = BrushValid = FontValid = false;
  UpdateTransform();
}

namespace {

// Plays a record by its kind's row; only a row with both ends is taken.
template <CMetaKindRow Row>
void PlayRow(const TMetaRecord& r, TCanvas& target, TCanvasImpl& I) {
  Row::Play(r, target, I);
}

// Built over every kind: one without its row, or a row without both ends,
// does not compile.
template <std::size_t... Kinds>
void PlayRecord(const TMetaRecord& r, TCanvas& target, TCanvasImpl& I, std::index_sequence<Kinds...>) {
  (void)((r.Op == static_cast<TMetaOp>(Kinds) &&
          (PlayRow<TMetaKind<static_cast<TMetaOp>(Kinds)>>(r, target, I), true)) ||
         ...);
}

}  // namespace

void GfxReplay(const TMetafileData& data, TCanvas* target, const TRect& rect) {
  if (!target || data.Records.empty()) return;
  TCanvasImpl& I = *target->Impl();
  int saved = target->SaveDC();
  QTransform oldOuter = I.Outer;
  bool baseHas = I.S.HasClip;
  QRegion base = I.S.Clip;
  // The corners are mapped before a record's state replaces the target's own mapping.
  QPointF d0 = I.Map(rect.Left, rect.Top), d1 = I.Map(rect.Right, rect.Bottom);
  // A picture 200 wide between device x 100 and 500 gets sx = 2, so its x 50 lands on 200. Corners
  // in reverse order give a negative scale and mirror it; a size of zero leaves the scale at 1.
  double sx = data.Width > 0 ? (d1.x() - d0.x()) / data.Width : 1.0;
  double sy = data.Height > 0 ? (d1.y() - d0.y()) / data.Height : 1.0;
  I.Outer = QTransform(sx, 0, 0, sy, d0.x(), d0.y());
  const TMetaState* applied = nullptr;
  for (const TMetaRecord& r : data.Records) {
    if (r.State.get() != applied) {
      I.ApplyMetaState(*r.State);
      QRegion clip = r.State->HasClip ? I.Outer.map(r.State->Clip) : QRegion();
      // Each state starts from the target's clip as it was before the replay, so clips do not pile
      // up from state to state. With both clips the intersection holds, with one that one, with
      // neither HasClip stays false.
      if (r.State->HasClip && baseHas) clip = clip.intersected(base);
      else if (!r.State->HasClip) clip = base;
      I.S.HasClip = r.State->HasClip || baseHas;
      I.S.Clip = clip;
      I.PainterStateValid = false;
      applied = r.State.get();
    }
    PlayRecord(r, *target, I, std::make_index_sequence<moKinds>());
  }
  I.Outer = oldOuter;
  target->RestoreDC(saved);
  // Comes last, as the transform has to be rebuilt from both the old Outer and the restored
  // mapping.
  I.UpdateTransform();
}
