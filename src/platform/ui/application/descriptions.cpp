// Published properties of the classes below the component layer that stream
// as sub-objects of components: fonts, pens, brushes and string lists.
#include <cctype>

#include "platform/gfx/graphics.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application/classes.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/controls/uitypes.h"
#include "platform/ui/exchange/streaming.h"

namespace {

// Describes fonts, pens, brushes and string lists to the streaming layer, and supplies the tables
// that turn enum, colour, charset and cursor values into identifiers and back.
// RegisterStandardDescriptions registers the four classes with their Declare functions, and
// attaches DefineStrings to the string list as its hook for content that is no ordinary property.
// DescribeByBase picks one of the same descriptions for an instance by testing its base class. The
// identifier maps wrap pairs of conversion functions, which report an unknown value or name by
// returning false.
const TEnumInfo& kFontStyles = EnumNamesOf<TFontStyle>();
const TEnumInfo& kFontPitch = EnumNamesOf<TFontPitch>();
const TEnumInfo& kPenStyles = EnumNamesOf<TPenStyle>();
const TEnumInfo& kPenModes = EnumNamesOf<TPenMode>();
const TEnumInfo& kBrushStyles = EnumNamesOf<TBrushStyle>();

// The two directions cover different sets. Four charsets have a name when converting from a
// number, while ten names are accepted when converting to one: "RUSSIAN_CHARSET" gives 204, but
// 204 returns false and leaves s untouched.
const TIdentMap kCharsets{[](int64_t v, std::string& s) {
                            switch (v) {
                              case ANSI_CHARSET: s = "ANSI_CHARSET"; return true;
                              case DEFAULT_CHARSET: s = "DEFAULT_CHARSET"; return true;
                              case SYMBOL_CHARSET: s = "SYMBOL_CHARSET"; return true;
                              case OEM_CHARSET: s = "OEM_CHARSET"; return true;
                              default: return false;
                            }
                          },
                          [](const std::string& s, int64_t& v) {
                            static const std::pair<const char*, int> names[] = {{"ANSI_CHARSET", ANSI_CHARSET},
                                                                                {"DEFAULT_CHARSET", DEFAULT_CHARSET},
                                                                                {"SYMBOL_CHARSET", SYMBOL_CHARSET},
                                                                                {"OEM_CHARSET", OEM_CHARSET},
                                                                                {"EASTEUROPE_CHARSET", 238},
                                                                                {"RUSSIAN_CHARSET", 204},
                                                                                {"GREEK_CHARSET", 161},
                                                                                {"TURKISH_CHARSET", 162},
                                                                                {"BALTIC_CHARSET", 186},
                                                                                {"SHIFTJIS_CHARSET", 128}};
                            for (auto& [n, c] : names)
                              if (SameIdent(s, n)) {
                                v = c;
                                return true;
                              }
                            return false;
                          }};

void DeclareFont(TClassInfo& c) {
  // The lambda is needed because the property travels as an int while SetCharset takes a
  // TFontCharset. Charset and Height are declared without a default value, unlike Color, Pitch and
  // Style.
  c.Integer<TFont>("Charset", &TFont::Charset, [](TFont* f, int v) {
     f->SetCharset(static_cast<TFontCharset>(v));
   }).WithIdents(&kCharsets);
  c.Integer<TFont>("Color", &TFont::Color, &TFont::SetColor, clWindowText).WithIdents(&ColorIdents());
  c.Integer<TFont>("Height", &TFont::Height, &TFont::SetHeight);
  c.String<TFont>(
      "Name", [](TFont* f) { return f->Name(); }, &TFont::SetName);
  c.Enum<TFont>("Pitch", kFontPitch, &TFont::Pitch, &TFont::SetPitch, fpDefault);
  // The stored predicate is false for every font, so Size is left out on writing and Height alone
  // carries the dimension. The setter stays declared, so Size can still be assigned by name.
  c.Integer<TFont>("Size", &TFont::Size, &TFont::SetSize).WithStored([](TObject*) { return false; });
  // The set crosses as a bit mask: widened to 64 bits on the way out, cut to 32 on the way in. The
  // default 0 is the empty set, a font with no styles.
  c.Set<TFont>(
      "Style", kFontStyles, [](TFont* f) { return static_cast<uint64_t>(f->Style().Bits()); },
      [](TFont* f, uint64_t v) { f->SetStyle(TFontStyles::FromBits(static_cast<uint32_t>(v))); }, 0);
}

void DeclarePen(TClassInfo& c) {
  c.Integer<TPen>("Color", &TPen::Color, &TPen::SetColor, clBlack).WithIdents(&ColorIdents());
  c.Enum<TPen>("Mode", kPenModes, &TPen::Mode, &TPen::SetMode, pmCopy);
  c.Enum<TPen>("Style", kPenStyles, &TPen::Style, &TPen::SetStyle, psSolid);
  c.Integer<TPen>("Width", &TPen::Width, &TPen::SetWidth, 1);
}

void DeclareBrush(TClassInfo& c) {
  c.Integer<TBrush>("Color", &TBrush::Color, &TBrush::SetColor, clWhite).WithIdents(&ColorIdents());
  c.Enum<TBrush>("Style", kBrushStyles, &TBrush::Style, &TBrush::SetStyle, bsSolid);
}

// The cast is unchecked, so instance must really be a TStrings. Both lambdas capture the bare
// pointer, so the list has to outlive their use by the filer.
void DefineStrings(TObject* instance, TFiler* filer) {
  auto* strings = static_cast<TStrings*>(instance);
  filer->DefineProperty(
      "Strings",
      [strings](TReader* r) {
        r->ReadListBegin();
        // The update bracket spans Clear and all the Adds, so the reload counts as one change.
        // EndUpdate has to run on the failure path too, or the list would stay locked in its
        // updating state; strings added before the failure remain.
        strings->BeginUpdate();
        try {
          strings->Clear();
          while (!r->EndOfList()) strings->Add(r->ReadString());
        } catch (...) {
          strings->EndUpdate();
          throw;
        }
        // This stands outside the try block, as does ReadListEnd, so an exception from either
        // cannot reach the handler and call EndUpdate a second time.
        strings->EndUpdate();
        r->ReadListEnd();
      },
      [strings](TWriter* w) {
        w->WriteListBegin();
        for (int i = 0; i < strings->Count(); ++i) w->WriteString(strings->Strings(i));
        w->WriteListEnd();
      },
      strings->Count() > 0);
}

}  // namespace

// These four return references bound during this unit's static initialisation, so call them only
// after that has run.
const TEnumInfo& FontStylesEnumInfo() { return kFontStyles; }
const TEnumInfo& PenStyleEnumInfo() { return kPenStyles; }
const TEnumInfo& PenModeEnumInfo() { return kPenModes; }
const TEnumInfo& BrushStyleEnumInfo() { return kBrushStyles; }

// The map is built on first call and lives until program exit, which lets property declarations
// keep its address. The local c is copied to v only after a successful conversion, so a failed
// lookup leaves v as it was.
const TIdentMap& ColorIdents() {
  static const TIdentMap m{[](int64_t v, std::string& s) { return ColorToIdent(static_cast<TColor>(v), s); },
                           [](const std::string& s, int64_t& v) {
                             TColor c;
                             if (!IdentToColor(s, c)) return false;
                             v = c;
                             return true;
                           }};
  return m;
}

void RegisterStandardDescriptions() {
  TClassInfo& font = RegisterForeignClass<TFont>("TFont", nullptr, &DeclareFont);
  (void)font;
  RegisterForeignClass<TPen>("TPen", nullptr, &DeclarePen);
  RegisterForeignClass<TBrush>("TBrush", nullptr, &DeclareBrush);
  TClassInfo& strings = RegisterForeignClass<TStringList>("TStringList", nullptr, nullptr);
  // TStringList has no Declare function; its lines reach the stream only through this hook.
  strings.DefineProperties = &DefineStrings;
}

// Matches descendants as well, since dynamic_cast accepts any derived class: every TStrings is
// described as a TStringList. A null or unrelated instance fails all four casts and yields
// nullptr.
const TClassInfo* DescribeByBase(const TObject* instance) {
  if (dynamic_cast<const TStrings*>(instance))
    return &RegisterForeignClass<TStringList>("TStringList", nullptr, nullptr);
  if (dynamic_cast<const TFont*>(instance)) return &RegisterForeignClass<TFont>("TFont", nullptr, &DeclareFont);
  if (dynamic_cast<const TPen*>(instance)) return &RegisterForeignClass<TPen>("TPen", nullptr, &DeclarePen);
  if (dynamic_cast<const TBrush*>(instance)) return &RegisterForeignClass<TBrush>("TBrush", nullptr, &DeclareBrush);
  return nullptr;
}

// Compares byte by byte without regard to case, so "crhelp" equals "crHelp". The casts to unsigned
// char matter because toupper is undefined for negative values other than EOF.
bool SameIdent(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

namespace {
// Both cursor conversions search this one table, so a new entry works in either direction at once.
const std::pair<TCursor, const char*> kCursorNames[] = {
    {crDefault, "crDefault"},     {crNone, "crNone"},           {crArrow, "crArrow"},
    {crCross, "crCross"},         {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"}};
}  // namespace

// A number without an entry returns false and leaves ident unchanged, which GetCursorValues relies
// on to skip gaps.
bool CursorToIdent(TCursor cursor, std::string& ident) {
  for (auto& [c, n] : kCursorNames)
    if (c == cursor) {
      ident = n;
      return true;
    }
  return false;
}

// Case is ignored, and cursor is written only on a match.
bool IdentToCursor(const std::string& ident, TCursor& cursor) {
  for (auto& [c, n] : kCursorNames)
    if (SameIdent(ident, n)) {
      cursor = c;
      return true;
    }
  return false;
}

const TIdentMap& CursorIdents() {
  static const TIdentMap m{[](int64_t v, std::string& s) { return CursorToIdent(static_cast<TCursor>(v), s); },
                           [](const std::string& s, int64_t& v) {
                             TCursor c;
                             if (!IdentToCursor(s, c)) return false;
                             v = c;
                             return true;
                           }};
  return m;
}

// Unlike the font, pen and brush accessors above, these look up the names at each call and hold no
// reference of their own.
const TEnumInfo& AlignEnumInfo() { return EnumNamesOf<TAlign>(); }
const TEnumInfo& AnchorsEnumInfo() { return EnumNamesOf<TAnchorKind>(); }
const TEnumInfo& BevelCutEnumInfo() { return EnumNamesOf<TBevelCut>(); }
const TEnumInfo& AlignmentEnumInfo() { return EnumNamesOf<TAlignment>(); }
const TEnumInfo& BorderStyleEnumInfo() { return EnumNamesOf<TFormBorderStyle>(); }
const TEnumInfo& BiDiModeEnumInfo() { return EnumNamesOf<TBiDiMode>(); }
const TEnumInfo& DragModeEnumInfo() { return EnumNamesOf<TDragMode>(); }
const TEnumInfo& MouseButtonEnumInfo() { return EnumNamesOf<TMouseButton>(); }
const TEnumInfo& ShiftStateEnumInfo() { return EnumNamesOf<TShiftStateItem>(); }
