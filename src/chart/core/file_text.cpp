// Texts into the Windows-1252 bytes of the library's files and back, and the
// report of what a save could not keep.
#include "chart/core/file_text.h"

#include <cstdint>

#include "platform/rtl/codepages.h"
#include "platform/rtl/strutils.h"

namespace {

thread_local TFileTextReport* GFileTextReport = nullptr;

constexpr uint32_t kAmpersand = '&';
// The most texts a message names; the rest are counted.
constexpr std::size_t kNamedTexts = 10;

// The code page's byte of a character; false when it has none.
bool CodePageByte(uint32_t Cp, std::string& Byte) {
  std::string one;
  AppendUtf8(one, Cp);
  Byte.clear();
  return Utf8ToCp1252(one, Byte);
}

std::string Reference(uint32_t Cp) { return "&#" + std::to_string(Cp) + ";"; }

// The code point of a reference "&#N;" at Pos of the text, and its length.
bool ReferenceAt(const std::string& Text, std::size_t Pos, uint32_t& Cp, std::size_t& Length) {
  if (Text.compare(Pos, 2, "&#") != 0) return false;
  std::size_t i = Pos + 2;
  uint32_t value = 0;
  // Seven digits hold every code point.
  while (i < Text.size() && i - Pos - 2 < 7 && Text[i] >= '0' && Text[i] <= '9')
    value = value * 10 + static_cast<uint32_t>(Text[i++] - '0');
  if (i == Pos + 2 || i >= Text.size() || Text[i] != ';') return false;
  Cp = value;
  Length = i + 1 - Pos;
  return true;
}

// Whether the reference is one this library writes: a character the code page
// lacks, or an "&" in front of "#".
bool WrittenReference(const std::string& Text, std::size_t Pos, uint32_t Cp, std::size_t Length) {
  if (Cp == kAmpersand) return Pos + Length < Text.size() && Text[Pos + Length] == '#';
  if (Cp == 0 || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) return false;
  std::string byte;
  return !CodePageByte(Cp, byte);
}

std::size_t CharacterCount(const std::string& Text) { return Utf8CodePoints(Text).size(); }

}  // namespace

std::string FileTextBytes(const std::string& Text, const TFileTextRoom& Room) {
  std::string bytes;
  bool referenced = false, cut = false;
  std::size_t kept = 0;
  const std::vector<uint32_t> cps = Utf8CodePoints(Text);
  for (std::size_t k = 0; k < cps.size(); ++k) {
    const uint32_t cp = cps[k];
    std::string piece;
    if (cp == kAmpersand && Room.ReadsReferences && k + 1 < cps.size() && cps[k + 1] == '#') {
      piece = Reference(cp);
    } else if (!CodePageByte(cp, piece)) {
      piece = Reference(cp);
      referenced = true;
    }
    if (bytes.size() + piece.size() > Room.MaxBytes) {
      cut = true;
      break;
    }
    bytes += piece;
    ++kept;
  }
  // Each text once, however many points carry it.
  if (GFileTextReport && (cut || (referenced && !Room.ReadsReferences)) && GFileTextReport->FSeen.insert(Text).second) {
    // As a reader of the file finds it.
    const std::string written = Room.ReadsReferences ? FileTextOfBytes(bytes) : Cp1252ToUtf8(bytes);
    GFileTextReport->FChanges.push_back({Text, written, kept, cut});
  }
  return bytes;
}

std::string FileTextOfBytes(const std::string& Bytes) {
  const std::string text = Cp1252ToUtf8(Bytes);
  if (text.find("&#") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    std::size_t length = 0;
    if (text[i] == '&' && ReferenceAt(text, i, cp, length) && WrittenReference(text, i, cp, length)) {
      AppendUtf8(out, cp);
      i += length;
    } else {
      out += text[i++];
    }
  }
  return out;
}

TFileTextReport::TFileTextReport() : FOuter(GFileTextReport) { GFileTextReport = this; }

TFileTextReport::~TFileTextReport() { GFileTextReport = FOuter; }

std::string TFileTextReport::Message() const {
  if (FChanges.empty()) return {};
  std::string m = "The file keeps Windows-1252 text: ";
  m += FChanges.size() == 1 ? "a text is not kept as it is:" : "these texts are not kept as they are:";
  for (std::size_t i = 0; i < FChanges.size() && i < kNamedTexts; ++i) {
    const TChangedFileText& c = FChanges[i];
    m += "\n" + MessageQuote(c.Text);
    const bool referenced = c.Written != c.Text.substr(0, c.Written.size());
    if (referenced) m += " is written " + MessageQuote(c.Written);
    if (c.Cut)
      m += std::string(referenced ? "," : "") + " keeps its first " + std::to_string(c.KeptCharacters) + " of " +
           std::to_string(CharacterCount(c.Text)) + " characters";
    m += ".";
  }
  if (FChanges.size() > kNamedTexts) m += "\nand " + std::to_string(FChanges.size() - kNamedTexts) + " more.";
  return m;
}
