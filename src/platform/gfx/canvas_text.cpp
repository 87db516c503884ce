// The canvas's text: drawing runs of text (from kept glyphs or pixels where
// it can), measuring them, and laying out DrawText's formatted text.
#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/canvas_records.h"
#include "platform/gfx/pixelstores.h"

namespace {

QString CanvasQ(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

void TCanvasImpl::DrawTextRun(int x, int y, unsigned options, const TRect* rect, const std::string& text,
                              const int* dx) {
  RealizeFont();
  const TFontFace& face = *Face;
  const QString qs = dx ? CanvasQ(text) : QString();
  int w = 0;
  if (dx) {
    for (qsizetype i = 0; i < qs.size(); ++i) w += dx[i];
  } else {
    w = TextWidth(text);
    LastRunWidth = w;
  }
  TPoint ref{x, y};
  if (S.TextAlign & TA_UPDATECP) ref = S.Pos;
  unsigned h = S.TextAlign & TA_CENTER;
  double x0 = h == TA_CENTER ? -w / 2 : h == TA_RIGHT ? -w : 0;
  unsigned v = S.TextAlign & TA_BASELINE;
  double base = v == TA_BASELINE ? 0 : v == TA_BOTTOM ? -face.Descent : face.Ascent;
  if (S.TextAlign & TA_UPDATECP) {
    if (h == TA_LEFT) S.Pos.X += w;
    else if (h == TA_RIGHT) S.Pos.X -= w;
  }
  QPainter* p = Painter();
  if (!p) return;
  // A plain text over one colour needs no painter state of its own
  // (right-to-left reading sets the painter's direction, so it takes the long way).
  if (TTextGlyphs glyphs; !dx && !(rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) && S.BkMode != OPAQUE &&
                          !(S.TextAlign & TA_RTLREADING) && !Owner->Font()->Orientation() && TextXScale() == 1 &&
                          KeepsGlyphs(p, text) &&
                          GfxTextGlyphs(face, text, p->device(), p->layoutDirection(), glyphs) &&
                          StoreKeptText(p, text, glyphs, p->transform().map(QPointF(ref.X + x0, ref.Y + base)),
                                        GfxRgb(S.TextColor), nullptr))
    return;
  p->save();
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Right-to-left reading orders the runs of mixed text from the right.
  if (S.TextAlign & TA_RTLREADING) p->setLayoutDirection(Qt::RightToLeft);
  std::optional<QRect> clipped;  // in device pixels
  if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
    QRectF rr(rect->Left, rect->Top, rect->Width(), rect->Height());
    if (options & ETO_OPAQUE) p->fillRect(rr, QColor(GfxRgb(S.BkColor)));
    if (options & ETO_CLIPPED) {
      p->setClipRect(rr, Qt::IntersectClip);
      clipped = p->transform().mapRect(rr).toAlignedRect();
    }
  }
  // Scaled apart in x and y, the text is drawn at the vertical scale in both
  // (widths and offsets along the line go into its own units).
  const double k = TextXScale();
  if (k != 1) {
    const QPointF at = p->transform().map(QPointF(ref.X, ref.Y));
    const QTransform t = p->transform();
    p->setTransform(QTransform(t.m11() / k, 0, 0, t.m22(), at.x(), at.y()));
    x0 *= k;
    w = static_cast<int>(std::lround(w * k));
  } else {
    p->translate(ref.X, ref.Y);
  }
  int esc = Owner->Font()->Orientation();
  if (esc) p->rotate(-esc / 10.0);
  if (S.BkMode == OPAQUE && !text.empty())
    p->fillRect(QRectF(x0, base - face.Ascent, w, face.Ascent + face.Descent), QColor(GfxRgb(S.BkColor)));
  p->setFont(QtFont);
  p->setPen(QColor(GfxRgb(S.TextColor)));
  p->setBackgroundMode(Qt::TransparentMode);
  if (dx) {
    double cx = x0;
    for (qsizetype i = 0; i < qs.size(); ++i) {
      p->drawText(QPointF(cx, base), QString(qs[i]));
      cx += dx[i] * k;
    }
  } else if (TTextGlyphs glyphs;
             KeepsGlyphs(p, text) && GfxTextGlyphs(face, text, p->device(), p->layoutDirection(), glyphs)) {
    if (k != 1 || esc ||
        !StoreKeptText(p, text, glyphs, p->transform().map(QPointF(x0, base)), p->pen().color().rgb(),
                       clipped ? &*clipped : nullptr))
      for (const QGlyphRun& run : glyphs.Runs) p->drawGlyphRun(QPointF(x0, base - glyphs.Ascent), run);
  } else {
    p->drawText(QPointF(x0, base), CanvasQ(text));
  }
  p->restore();
  PainterStateValid = false;
  ApplyPainterState(p);
  PainterStateValid = true;
}

namespace {
bool TextPixelsKept = true;
}

void GfxKeepTextPixels(bool on) { TextPixelsKept = on; }

// A text over one colour stored from its kept pixels, its glyphs drawn at
// origin (device pixels) in colour, inside clipRect (device pixels) when
// given; the painter is moved only. False, with nothing drawn, when that cannot give the painter's
// pixels: another pixel format, a moved origin off whole pixels, a part
// clipped away or anything but the one colour under the glyphs.
bool TCanvasImpl::StoreKeptText(QPainter* p, const std::string& text, const TTextGlyphs& glyphs, QPointF origin,
                                QRgb colour, const QRect* clipRect) {
  if (!TextPixelsKept || !IsRaster() || p->transform().type() > QTransform::TxTranslate) return false;
  QImage* img = Image();
  if (!img || img->format() != QImage::Format_RGB32 || p->device() != img) return false;
  if (origin.x() != std::floor(origin.x()) || origin.y() != std::floor(origin.y()) || std::fabs(origin.x()) > 1e6 ||
      std::fabs(origin.y()) > 1e6)
    return false;
  // The pixels under the text's touch must be visible and of one colour;
  // looked at while the cache finds the text's pixels, in one look-up.
  const int ox = static_cast<int>(origin.x()), oy = static_cast<int>(origin.y());
  const TPixelClip clip(*this, img);
  const uchar* from = img->constBits();
  const qsizetype bpl = img->bytesPerLine();
  QRect d;
  auto background = [&](const QRect& touch, QRgb& colourUnder) {
    d = touch.translated(ox, oy);
    if (!clip.Holds(d.left(), d.top(), d.right(), d.bottom())) return false;
    if (clipRect && !clipRect->contains(d)) return false;
    colourUnder = img->pixel(d.left(), d.top());
    for (int y = d.top(); y <= d.bottom(); ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(from + y * bpl) + d.left();
      if (std::any_of(row, row + d.width(), [colourUnder](QRgb v) { return v != colourUnder; })) return false;
    }
    return true;
  };
  TTextPixels pixels;
  if (!GfxTextPixels(*Face, text, glyphs, *img, p->renderHints(), p->layoutDirection(), colour | 0xFF000000u,
                     background, pixels) ||
      pixels.Pixels.size() != d.size())
    return false;
  uchar* bits = img->bits();
  const size_t rowBytes = static_cast<size_t>(d.width()) * 4;
  for (int y = 0; y < d.height(); ++y)
    std::memcpy(bits + (d.top() + y) * bpl + static_cast<qsizetype>(d.left()) * 4, pixels.Pixels.constScanLine(y),
                rowBytes);
  return true;
}

bool TCanvasImpl::KeepsGlyphs(const QPainter* p, const std::string& text) const {
  if (p->device()->devType() != QInternal::Image || p->transform().type() > QTransform::TxTranslate) return false;
  if (QtFont.underline() || QtFont.strikeOut() || QtFont.overline()) return false;
  // Line and paragraph breaks are drawText's own business.
  return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool TCanvas::ExtTextOut(int x, int y, unsigned options, const TRect* rect, const std::string& text, const int* dx) {
  auto& I = *FImpl;
  I.LastRunWidth = -1;
  I.Route(
      [&] {
        const int w = I.TextWidth(text);
        const TFontFace& face = *I.Face;
        unsigned h = I.S.TextAlign & TA_CENTER, v = I.S.TextAlign & TA_BASELINE;
        double x0 = x + (h == TA_CENTER ? -w / 2 : h == TA_RIGHT ? -w : 0);
        double b = y + (v == TA_BASELINE ? 0 : v == TA_BOTTOM ? -face.Descent : face.Ascent);
        I.Path.addText(QPointF(x0, b), I.QtFont, CanvasQ(text));
      },
      [&] {
        TMetaKind<moText>::Write(I, x, y, options, rect, text, dx);
        if (I.S.TextAlign & TA_UPDATECP) I.S.Pos.X += TextExtent(text).cx;
      },
      [&] { I.DrawTextRun(x, y, options, rect, text, dx); });
  return true;
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  ExtTextOut(x, y, 0, nullptr, text);
  // The width the drawing measured, not looked up again.
  const int w = FImpl->LastRunWidth;
  if (!(FImpl->S.TextAlign & TA_UPDATECP)) FImpl->S.Pos = {x + (w >= 0 ? w : TextWidth(text)), y};
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
  ExtTextOut(x, y, FImpl->S.BkMode == OPAQUE ? (ETO_CLIPPED | ETO_OPAQUE) : ETO_CLIPPED, &r, text);
}

TSize TCanvas::GetTextExtentPoint(const std::string& text) {
  auto& I = *FImpl;
  const int width = I.TextWidth(text);
  return {width, I.Face->Ascent + I.Face->Descent};
}

TSize TCanvas::TextExtent(const std::string& text) { return GetTextExtentPoint(text); }

bool TCanvas::GetTextMetrics(TTextMetric& tm) {
  auto& I = *FImpl;
  I.RealizeFont();
  QFontMetrics fm(I.QtFont);
  tm = TTextMetric();
  tm.tmAscent = fm.ascent();
  tm.tmDescent = fm.descent();
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  // Internal leading is the part of the cell above the em square (accents);
  // callers that asked for a character height subtract it.
  int em = I.QtFont.pixelSize() > 0 ? I.QtFont.pixelSize() : tm.tmHeight;
  tm.tmInternalLeading = std::max(0, tm.tmHeight - em);
  tm.tmExternalLeading = std::max(0, fm.leading());
  tm.tmAveCharWidth = fm.averageCharWidth();
  tm.tmMaxCharWidth = fm.maxWidth();
  TFontStyles st = Font()->Style();
  // The device's weight scale: 400 normal, 700 bold.
  tm.tmWeight = st.Contains(fsBold) ? 700 : 400;
  tm.tmItalic = st.Contains(fsItalic);
  tm.tmUnderlined = st.Contains(fsUnderline);
  tm.tmStruckOut = st.Contains(fsStrikeOut);
  tm.tmCharSet = Font()->Charset();
  return true;
}

namespace {

// Removes '&' prefixes ("&&" stays one '&').
std::string StripPrefix(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

std::string ExpandTabs(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\t') {
      do out += ' ';
      // Tab stops every eight characters, as the device expands them.
      while (out.size() % 8);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

int TCanvas::DrawText(const std::string& text, TRect& rect, unsigned format) {
  auto& I = *FImpl;
  I.RealizeFont();
  const std::shared_ptr<const TFontFace> face = I.Face;
  auto width = [&](const std::string& s) { return GfxTextWidth(*face, s); };
  std::string t = format & DT_NOPREFIX ? text : StripPrefix(text);
  if (format & DT_EXPANDTABS) t = ExpandTabs(t);
  std::vector<std::string> lines;
  if (format & DT_SINGLELINE) {
    for (char& c : t)
      if (c == '\r' || c == '\n') c = ' ';
    lines.push_back(t);
  } else {
    std::string cur;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\r' || t[i] == '\n') {
        lines.push_back(cur);
        cur.clear();
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
      } else {
        cur += t[i];
      }
    }
    lines.push_back(cur);
  }
  const int maxW = rect.Width();
  if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
    std::vector<std::string> wrapped;
    for (const std::string& line : lines) {
      std::string cur;
      size_t i = 0;
      while (i <= line.size()) {
        size_t j = line.find(' ', i);
        if (j == std::string::npos) j = line.size();
        std::string word = line.substr(i, j - i);
        std::string trial = cur.empty() ? word : cur + " " + word;
        // A single word wider than the box stays whole on its own line rather
        // than being split.
        if (!cur.empty() && width(trial) > maxW) {
          wrapped.push_back(cur);
          cur = word;
        } else {
          cur = trial;
        }
        i = j + 1;
      }
      wrapped.push_back(cur);
    }
    lines = wrapped;
  }
  // All three ellipsis styles shorten the end of the line: the path and word
  // forms are not told apart here.
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
    for (std::string& line : lines) {
      if (width(line) <= maxW) continue;
      std::string s = line;
      while (!s.empty() && width(s + "...") > maxW) {
        size_t k = s.size() - 1;
        while (k > 0 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;  // keep UTF-8 characters whole
        s.erase(k);
      }
      line = s + "...";
    }
  }
  int lh = face->Ascent + face->Descent + ((format & DT_EXTERNALLEADING) ? std::max(0, face->Leading) : 0);
  int total = lh * static_cast<int>(lines.size());
  int maxLine = 0;
  for (const std::string& l : lines) maxLine = std::max(maxLine, width(l));
  if (format & DT_CALCRECT) {
    rect.Right = rect.Left + maxLine;
    rect.Bottom = rect.Top + total;
    return total;
  }
  int top = rect.Top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = rect.Top + (rect.Height() - lh) / 2;
    else if (format & DT_BOTTOM) top = rect.Bottom - lh;
  }
  unsigned savedAlign = SetTextAlign(TA_LEFT | TA_TOP | ((format & DT_RTLREADING) ? TA_RTLREADING : 0u));
  for (size_t k = 0; k < lines.size(); ++k) {
    int w = width(lines[k]);
    int x = rect.Left;
    if (format & DT_CENTER) x = rect.Left + (rect.Width() - w) / 2;
    else if (format & DT_RIGHT) x = rect.Right - w;
    int y = top + static_cast<int>(k) * lh;
    if (format & DT_NOCLIP) ExtTextOut(x, y, 0, nullptr, lines[k]);
    else ExtTextOut(x, y, ETO_CLIPPED, &rect, lines[k]);
  }
  SetTextAlign(savedAlign);
  // The height drawn, measured from the box's top, as callers that stack
  // centred labels expect.
  if (format & DT_VCENTER && format & DT_SINGLELINE) return top - rect.Top + lh;
  return total;
}
