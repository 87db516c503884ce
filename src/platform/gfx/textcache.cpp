// Text measured and shaped once per font and text. The grids and the charts
// draw the same labels in the same few fonts on every paint; shaping a text
// again costs far more than a look-up. The tables are bounded: fonts by
// count, texts by count and length, the least recently used going first.
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <list>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/gfx/canvas_impl.h"
#include "platform/gfx/qt_private.h"

namespace {

constexpr std::size_t MaxFaces = 256;
constexpr std::size_t MaxWidths = 4096;
constexpr std::size_t MaxLayouts = 2048;
constexpr std::size_t MaxBlocks = 512;
constexpr std::size_t MaxBlockColours = 3;
constexpr int MaxBlockPixels = 64 * 1024;

struct TFontHash {
  std::size_t operator()(const QFont& f) const { return qHash(f); }
};

// Values kept per face, device (a small number naming what else the value
// depends on) and text, most recently used first.
template <class TValue>
class TTextTable {
public:
  explicit TTextTable(std::size_t capacity) : FCapacity(capacity) {}

  TValue* Find(uint64_t face, int device, const std::string& text) {
    auto found = FIndex.find({face, device, text});
    if (found == FIndex.end()) return nullptr;
    FOrder.splice(FOrder.begin(), FOrder, found->second);
    return &found->second->Value;
  }

  TValue& Add(uint64_t face, int device, const std::string& text, TValue value) {
    if (FIndex.size() >= FCapacity) {
      const TEntry& last = FOrder.back();
      FIndex.erase({last.Face, last.Device, last.Text});
      FOrder.pop_back();
    }
    FOrder.push_front({face, device, text, std::move(value)});
    FIndex.emplace(TKey{face, device, FOrder.front().Text}, FOrder.begin());
    return FOrder.front().Value;
  }

private:
  struct TEntry {
    uint64_t Face;
    int Device;
    std::string Text;
    TValue Value;
  };
  // The text is a view of the entry's own string.
  struct TKey {
    uint64_t Face;
    int Device;
    std::string_view Text;
    bool operator==(const TKey&) const = default;
  };
  struct TKeyHash {
    std::size_t operator()(const TKey& k) const {
      const uint64_t where = k.Face * 0x9E3779B97F4A7C15ull + static_cast<unsigned>(k.Device);
      return std::hash<std::string_view>()(k.Text) ^ where;
    }
  };

  std::size_t FCapacity;
  std::list<TEntry> FOrder;
  std::unordered_map<TKey, typename std::list<TEntry>::iterator, TKeyHash> FIndex;
};

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

class TTextCache {
public:
  std::shared_ptr<const TFontFace> Face(const QFont& font) {
    std::lock_guard<std::mutex> lock(FLock);
    auto found = FFaces.find(font);
    if (found != FFaces.end()) return found->second;
    // Faces handed out stay valid; their ids are never given again, so
    // texts kept under a forgotten face are merely never asked for.
    if (FFaces.size() >= MaxFaces) FFaces.clear();
    auto face = std::make_shared<TFontFace>();
    face->Id = ++FLastId;
    face->Font = font;
    const QFontMetrics fm(font);
    face->Ascent = fm.ascent();
    face->Descent = fm.descent();
    face->Leading = fm.leading();
    FFaces.emplace(font, face);
    return face;
  }

  int Width(const TFontFace& face, const std::string& text) {
    if (text.size() > GfxMaxKeptTextBytes) return QFontMetrics(face.Font).horizontalAdvance(Q(text));
    std::lock_guard<std::mutex> lock(FLock);
    if (const int* width = FWidths.Find(face.Id, 0, text)) return *width;
    return FWidths.Add(face.Id, 0, text, QFontMetrics(face.Font).horizontalAdvance(Q(text)));
  }

  // Laid out as QPainter::drawText lays out a text on the device: the font
  // resolved for the device, the painter's direction, one line. A text is
  // laid out the second time it is drawn: most texts drawn once (a value
  // that changes) are never drawn again.
  bool Glyphs(const TFontFace& face, const std::string& text, QPaintDevice* device, Qt::LayoutDirection direction,
              TTextGlyphs& glyphs) {
    if (text.size() > GfxMaxKeptTextBytes) return false;
    const int key = device->logicalDpiY() * 2 + (direction == Qt::RightToLeft ? 1 : 0);
    std::lock_guard<std::mutex> lock(FLock);
    TKeptGlyphs* kept = FLayouts.Find(face.Id, key, text);
    if (!kept) {
      FLayouts.Add(face.Id, key, text, {});
      return false;
    }
    if (!kept->Laid) {
      QTextLayout layout(Q(text), face.Font, device);
      QTextOption option;
      option.setTextDirection(direction);
      layout.setTextOption(option);
      layout.beginLayout();
      const QTextLine line = layout.createLine();
      layout.endLayout();
      kept->Glyphs = {layout.glyphRuns(), line.isValid() ? line.ascent() : 0};
      kept->Laid = true;
    }
    glyphs = kept->Glyphs;
    return true;
  }

  bool Pixels(const TFontFace& face, const std::string& text, const TTextGlyphs& glyphs, const QImage& device,
              QPainter::RenderHints hints, Qt::LayoutDirection direction, QRgb colour,
              const std::function<bool(const QRect&, QRgb&)>& backgroundOf, TTextPixels& pixels) {
    std::lock_guard<std::mutex> lock(FLock);
    TKeptBlock* block = Block(face, text, glyphs, device, hints, direction);
    QRgb background = 0;
    if (!block || !backgroundOf(block->Touch, background)) return false;
    pixels.Touch = block->Touch;
    auto& kept = block->Colours;
    for (auto it = kept.begin(); it != kept.end(); ++it)
      if (it->Colour == colour && it->Background == background) {
        pixels.Pixels = it->Pixels;
        std::rotate(kept.begin(), it, it + 1);
        return true;
      }
    const QImage drawn = Draw(glyphs, device, hints, colour, background, block->Size, block->At);
    pixels.Pixels = GfxImagePart(drawn, block->Touch.translated(block->At));
    if (kept.size() >= MaxBlockColours) kept.pop_back();
    kept.insert(kept.begin(), {colour, background, pixels.Pixels});
    return true;
  }

private:
  struct TColouredBlock {
    QRgb Colour, Background;
    QImage Pixels;
  };
  struct TKeptBlock {
    bool Usable = false;
    QSize Size;                           // of the picture the text is drawn into
    QPoint At;                            // where in it
    QRect Touch;                          // the pixels the glyphs may change, relative to At
    std::vector<TColouredBlock> Colours;  // most recently used first
  };

  // The glyphs drawn as the canvas draws them, at `at` of a picture of the
  // device's format and resolution filled with the background.
  static QImage Draw(const TTextGlyphs& glyphs, const QImage& device, QPainter::RenderHints hints, QRgb colour,
                     QRgb background, QSize size, QPoint at) {
    QImage img = GfxNewImage(size, device.format());
    img.setDotsPerMeterX(device.dotsPerMeterX());
    img.setDotsPerMeterY(device.dotsPerMeterY());
    img.fill(background);
    QPainter p(&img);
    p.setRenderHints(p.renderHints(), false);
    p.setRenderHints(hints, true);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QColor(colour));
    for (const QGlyphRun& run : glyphs.Runs) p.drawGlyphRun(QPointF(at.x(), at.y() - glyphs.Ascent), run);
    return img;
  }

  // Where the glyphs may leave ink: where they change a picture in black
  // over white or white over black, and the glyphs' own bounds, a pixel
  // more all round. Not kept when that reaches the picture's edge.
  TKeptBlock* Block(const TFontFace& face, const std::string& text, const TTextGlyphs& glyphs, const QImage& device,
                    QPainter::RenderHints hints, Qt::LayoutDirection direction) {
    if (text.size() > GfxMaxKeptTextBytes || device.format() != QImage::Format_RGB32) return nullptr;
    const int key = (device.dotsPerMeterY() * 1024 + static_cast<int>(hints)) * 2 + (direction == Qt::RightToLeft);
    if (TKeptBlock* kept = FBlocks.Find(face.Id, key, text)) return kept->Usable ? kept : nullptr;
    TKeptBlock block;
    QRectF bounds;
    for (const QGlyphRun& run : glyphs.Runs) bounds |= run.boundingRect();
    bounds.translate(0, -glyphs.Ascent);
    const QRect ink = bounds.toAlignedRect();
    const int margin = 4 + (face.Ascent + face.Descent) / 2;
    block.At = QPoint(margin - ink.left(), margin - ink.top());
    block.Size = QSize(ink.width() + 2 * margin, ink.height() + 2 * margin);
    if (static_cast<long long>(block.Size.width()) * block.Size.height() <= 4LL * MaxBlockPixels) {
      QRect touched = ink.translated(block.At);
      for (const auto& [colour, background] :
           {std::pair<QRgb, QRgb>{0xFFFFFFFFu, 0xFF000000u}, {0xFF000000u, 0xFFFFFFFFu}}) {
        const QImage img = Draw(glyphs, device, hints, colour, background, block.Size, block.At);
        for (int y = 0; y < img.height(); ++y) {
          const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
          for (int x = 0; x < img.width(); ++x)
            if (row[x] != background) touched |= QRect(x, y, 1, 1);
        }
      }
      touched.adjust(-1, -1, 1, 1);
      if (touched.left() > 0 && touched.top() > 0 && touched.right() < block.Size.width() - 1 &&
          touched.bottom() < block.Size.height() - 1 &&
          static_cast<long long>(touched.width()) * touched.height() <= MaxBlockPixels) {
        block.Touch = touched.translated(-block.At);
        block.Usable = true;
      }
    }
    TKeptBlock& kept = FBlocks.Add(face.Id, key, text, std::move(block));
    return kept.Usable ? &kept : nullptr;
  }

  std::mutex FLock;
  uint64_t FLastId = 0;
  std::unordered_map<QFont, std::shared_ptr<const TFontFace>, TFontHash> FFaces;
  TTextTable<int> FWidths{MaxWidths};
  struct TKeptGlyphs {
    bool Laid = false;  // seen once only: not laid out yet
    TTextGlyphs Glyphs;
  };
  TTextTable<TKeptGlyphs> FLayouts{MaxLayouts};
  TTextTable<TKeptBlock> FBlocks{MaxBlocks};
};

TTextCache& Cache() {
  static TTextCache* cache = new TTextCache();  // used by canvases until the process ends
  return *cache;
}

}  // namespace

std::shared_ptr<const TFontFace> GfxFontFace(const QFont& font) { return Cache().Face(font); }

int GfxTextWidth(const TFontFace& face, const std::string& text) { return Cache().Width(face, text); }

bool GfxTextGlyphs(const TFontFace& face, const std::string& text, QPaintDevice* device, Qt::LayoutDirection direction,
                   TTextGlyphs& glyphs) {
  return Cache().Glyphs(face, text, device, direction, glyphs);
}

bool GfxTextPixels(const TFontFace& face, const std::string& text, const TTextGlyphs& glyphs, const QImage& device,
                   QPainter::RenderHints hints, Qt::LayoutDirection direction, QRgb colour,
                   const std::function<bool(const QRect& touch, QRgb& background)>& background, TTextPixels& pixels) {
  return Cache().Pixels(face, text, glyphs, device, hints, direction, colour, background, pixels);
}
