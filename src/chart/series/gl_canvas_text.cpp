// Text on the GL canvas: glyph display lists from the font's outlines.
#include <cmath>
#include <deque>

#include "chart/core/attributes.h"
#include "chart/series/gl_canvas.h"
#include "platform/gfx/glyphoutline.h"

namespace {

// Draws UTF-8 text on a GL canvas by calling precompiled glyph lists. TextOut3D turns the text
// into Latin-1 bytes, one for each list to call, and asks FontIndex for a cached font; on a miss
// BuildFontLists compiles that font's glyphs from their outlines. The lists hold shape and advance
// but no colour, so one set serves the shadow and the text alike. RotateLabel3D only wraps the
// normal text output in a rotated matrix.
constexpr GLenum GL_LINE_LOOP = 2, GL_QUAD_STRIP = 8, GL_COMPILE = 0x1300, GL_CULL_FACE = 0x0B44, GL_CCW = 0x0901,
                 GL_UNSIGNED_BYTE = 0x1401;
constexpr GLenum GLU_TESS_BEGIN = 100100, GLU_TESS_VERTEX = 100101, GLU_TESS_END = 100102, GLU_TESS_COMBINE = 100105;

// Vertices made by the tessellator where contours cross; live for one glyph.
std::deque<std::array<double, 3>>* gCombined = nullptr;

void TessBegin(GLenum mode) { GL.glBegin(mode); }
void TessEnd() { GL.glEnd(); }
void TessVertex(void* data) {
  const double* v = static_cast<const double*>(data);
  GL.glVertex3d(v[0], v[1], v[2]);
}
// Runs where contours cross and a new vertex is needed. The address handed back in out returns
// later in TessVertex, so the storage must not move: a deque keeps its elements in place on
// push_back, which a vector would not.
void TessCombine(const double coords[3], void* [4], const float[4], void** out) {
  gCombined->push_back({coords[0], coords[1], coords[2]});
  *out = gCombined->back().data();
}

// The glyph's face at depth z, filled through the tessellator.
void TessellatedFace(GLUtesselator* tess, const TGlyphOutline& glyph, double z, int normalZ) {
  // GLU holds pointers to these vertices until gluTessEndPolygon, so both deques must live at
  // least that long and keep their addresses.
  std::deque<std::array<double, 3>> points, combined;
  gCombined = &combined;
  GL.glNormal3i(0, 0, normalZ);
  // The normal also decides the winding of the triangles, so the face built with -1 is wound the
  // other way round and survives culling when seen from behind.
  GL.gluTessNormal(tess, 0, 0, normalZ);
  GL.gluTessBeginPolygon(tess, nullptr);
  for (const auto& contour : glyph.Contours) {
    GL.gluTessBeginContour(tess);
    for (const auto& p : contour) {
      points.push_back({p.X, p.Y, z});
      // The same pointer goes in twice: first as the position to tessellate, then as the data that
      // TessVertex receives.
      GL.gluTessVertex(tess, points.back().data(), points.back().data());
    }
    GL.gluTessEndContour(tess);
  }
  GL.gluTessEndPolygon(tess);
  gCombined = nullptr;
}

}  // namespace

// Gives one byte for each decoded character, with '?' for code points above 255. C3 A9 becomes (3
// << 6) | 0x29 = 0xE9, while E2 82 AC decodes to 0x20AC and so yields a single '?'.
std::string Utf8ToLatin1(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // A byte from 0x80 to 0xBF cannot start a sequence; it gets -1, which makes ok false and skips
    // the loop.
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    unsigned code = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
    bool ok = extra > 0;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + static_cast<size_t>(k) >= text.size()) {
        ok = false;
        break;
      }
      const unsigned char d = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((d & 0xC0) != 0x80) ok = false;
      else code = (code << 6) | (d & 0x3F);
    }
    out += ok && code < 256 ? static_cast<char>(code) : '?';
    // After a broken sequence only the lead byte is skipped, so the next byte is read afresh: C3
    // 41 gives '?' and then 'A'.
    i += ok ? static_cast<size_t>(extra) + 1 : 1;
  }
  return out;
}

int TGLCanvas::FontWeight() const { return FCanvasFont && FCanvasFont->Style().Contains(fsBold) ? 700 : 400; }

// Looks the canvas font up by name, weight and style, and builds it on a miss. Size and colour are
// not part of the key because TextOut3D applies them at drawing time.
int TGLCanvas::FontIndex() {
  const std::string name = FCanvasFont ? FCanvasFont->Name() : std::string();
  const TFontStyles style = FCanvasFont ? FCanvasFont->Style() : TFontStyles();
  const int weight = FontWeight();
  for (size_t i = 0; i < FFonts.size(); ++i)
    if (FFonts[i].Name == name && FFonts[i].Weight == weight && FFonts[i].Style == style) {
      // Each use takes a higher clock value, so the smallest LastUse marks the font to evict.
      FFonts[i].LastUse = ++FFontClock;
      return static_cast<int>(i);
    }
  int index = static_cast<int>(FFonts.size());
  if (index < MaxGLFonts) {
    FFonts.push_back({});
    // The first font gets lists 1000 to 1223 and the second 2000 to 2223, since the 224 codes from
    // 32 to 255 need one list each.
    FFonts.back().Base = static_cast<GLuint>((index + 1) * 1000);
  } else {
    // Full: the least recently used font gives its lists up.
    index = 0;
    for (int i = 1; i < MaxGLFonts; ++i)
      if (FFonts[static_cast<size_t>(i)].LastUse < FFonts[static_cast<size_t>(index)].LastUse) index = i;
    // The entry keeps its Base, so the new font's lists take over the numbers freed here.
    if (GL.glIsList(FFonts[static_cast<size_t>(index)].Base))
      GL.glDeleteLists(FFonts[static_cast<size_t>(index)].Base, GlyphListCount);
  }
  TFontEntry& e = FFonts[static_cast<size_t>(index)];
  e.Name = name;
  e.Weight = weight;
  e.Style = style;
  e.LastUse = ++FFontClock;
  try {
    BuildFontLists(index);
  } catch (...) {
    // Not counted: the next text tries the font again.
    if (GL.glIsList(e.Base)) GL.glDeleteLists(e.Base, GlyphListCount);
    FFonts.erase(FFonts.begin() + index);
    throw;
  }
  return index;
}

// Compiles one list for each code from 32 to 255, as outlines when FontMode is 1 and as filled
// faces otherwise. If GLU supplies no tessellator, the outline form is used as well.
void TGLCanvas::BuildFontLists(int index) {
  const GLuint base = FFonts.at(static_cast<size_t>(index)).Base;
  TFont font;
  if (FCanvasFont) font.Assign(FCanvasFont);
  GLUtesselator* tess = FontMode == 1 ? nullptr : GL.gluNewTess();
  if (tess) {
    GL.gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<GLUcallback>(&TessBegin));
    GL.gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<GLUcallback>(&TessVertex));
    GL.gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<GLUcallback>(&TessEnd));
    GL.gluTessCallback(tess, GLU_TESS_COMBINE, reinterpret_cast<GLUcallback>(&TessCombine));
  }
  const double depth = std::max(0, FontExtrusion);
  for (int code = 32; code < 256; ++code) {
    const TGlyphOutline glyph = GlyphOutline(font, static_cast<unsigned char>(code));
    GL.glNewList(base + static_cast<GLuint>(code - 32), GL_COMPILE);
    if (FontMode == 1 || !tess) {
      // Extruded outlines are drawn twice, at the front and at the back, with no lines joining
      // them.
      for (double z : depth > 0 ? std::vector<double>{0, -depth} : std::vector<double>{0}) {
        for (const auto& contour : glyph.Contours) {
          GL.glBegin(GL_LINE_LOOP);
          for (const auto& p : contour) GL.glVertex3d(p.X, p.Y, z);
          GL.glEnd();
        }
      }
    } else {
      TessellatedFace(tess, glyph, 0, 1);
      if (depth > 0) {
        TessellatedFace(tess, glyph, -depth, -1);
        for (const auto& contour : glyph.Contours) {
          GL.glBegin(GL_QUAD_STRIP);
          // The index runs one past the last point and wraps, which closes the wall: 4 points give
          // 5 vertex pairs and so 4 quads.
          for (size_t k = 0; k <= contour.size(); ++k) {
            const auto& p = contour[k % contour.size()];
            const auto& q = contour[(k + 1) % contour.size()];
            // This is the edge turned a quarter clockwise: from (0, 0) to (1, 0) it gives (0, -1),
            // to the right of the direction of travel.
            GL.glNormal3f(static_cast<float>(q.Y - p.Y), static_cast<float>(p.X - q.X), 0);
            GL.glVertex3d(p.X, p.Y, 0);
            GL.glVertex3d(p.X, p.Y, -depth);
          }
          GL.glEnd();
        }
      }
    }
    // Moves the matrix on by the glyph's width, so the next list called draws beside this one.
    // Callers have to save and restore the matrix around a string.
    GL.glTranslated(glyph.Advance, 0, 0);
    GL.glEndList();
  }
  // Freed before the error check, so that leaving through Fail cannot leak it.
  if (tess) GL.gluDeleteTess(tess);
  if (!CheckGLError()) Fail("UseFontOutlines: " + std::to_string(LastError));
}

// Lists are deleted only while FLive is set, but the entries are dropped in either case, so the
// next text builds its font again.
void TGLCanvas::DeleteFont() {
  if (FLive)
    for (const TFontEntry& e : FFonts)
      if (GL.glIsList(e.Base)) {
        GL.glDeleteLists(e.Base, GlyphListCount);
        if (!CheckGLError()) Fail("DeleteFont " + std::to_string(LastError));
      }
  FFonts.clear();
}

void TGLCanvas::TextOut3D(int x, int y, int z, const std::string& text) {
  if (!FLive || !FBoundCanvas) return;
  const std::string bytes = Utf8ToLatin1(text);
  if (bytes.empty()) return;
  const int index = FontIndex();
  const TSize extent = FBoundCanvas->TextExtent(text);
  const int length = static_cast<int>(bytes.size());
  unsigned align = FTextAlign;
  // From 8 upwards y is used as given; below that the text moves down by 0.7 of its height. A
  // value of 14 becomes 6 here and is then centred.
  if (align >= 8) align -= 8;
  else y += Nearest(0.7 * extent.cy);
  if (align == 6) x -= Nearest(0.55 * extent.cx);
  else if (align == 2) x -= extent.cx + length / 2;
  if (FontExtrusion > 0) GL.glEnable(GL_CULL_FACE);
  const double size = FCanvasFont ? FCanvasFont->Size() : 8;
  GL.glPushMatrix();
  // Canvas y grows downwards and GL y upwards, hence the negated y.
  GL.glTranslatef(static_cast<float>(x + 1), static_cast<float>(-y - 2), static_cast<float>(2 - z));
  GL.glScalef(static_cast<float>(1.57 * size), static_cast<float>(1.75 * size), 1);
  GL.glNormal3i(0, 0, -1);
  // The bytes are character codes but the lists start at code 32: 'A' (65) must reach the font's
  // list 33.
  GL.glListBase(FontBase(index) - 32);
  if (FCurrentFont && FCurrentFont->HasShadow()) {
    TGrafShadow* shadow = FCurrentFont->Shadow();
    if (shadow->HorizSize() != 0 || shadow->VertSize() != 0) {
      // The shadow's glyphs advance the matrix too, so without this pair the text would start
      // where its shadow ended. The offset is in scaled units: a HorizSize of 3 at size 10 moves
      // it 0.09 * 15.7, about 1.4.
      GL.glPushMatrix();
      GL.glTranslatef(static_cast<float>(0.03 * shadow->HorizSize()), static_cast<float>(-0.03 * shadow->VertSize()),
                      -0.1f);
      SetColor(shadow->Color());
      GL.glCallLists(length, GL_UNSIGNED_BYTE, bytes.data());
      GL.glPopMatrix();
    }
  }
  SetColor(FCanvasFont ? FCanvasFont->Color() : clBlack);
  GL.glCallLists(length, GL_UNSIGNED_BYTE, bytes.data());
  GL.glPopMatrix();
  Check("TextOut3D");
  if (FontExtrusion > 0) {
    GL.glDisable(GL_CULL_FACE);
    GL.glFrontFace(GL_CCW);
    Check("FrontFace");
  }
}

// Moves the origin to the label's anchor, rotates, and moves back, so that TextOut can use its
// usual coordinates while the text turns about (x, y).
void TGLCanvas::RotateLabel3D(int x, int y, int z, const std::string& text, double angle) {
  if (!FLive) return;
  GL.glPushMatrix();
  GL.glTranslatef(static_cast<float>(x), static_cast<float>(-y), 0);
  GL.glRotatef(static_cast<float>(angle), 0, 0, 1);
  GL.glTranslatef(static_cast<float>(-x), static_cast<float>(y), static_cast<float>(-z));
  TextOut(x, y, text);
  GL.glPopMatrix();
  Check("RotateLabel3D");
}
