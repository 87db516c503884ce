// .xls workbooks written record by record, for the tests and the mutation
// driver of the workbook reader: BIFF8 and BIFF5 records and a compound file
// of 512-byte sectors holding one stream.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

inline void XlsPut16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void XlsPut32(std::string& s, uint32_t v) {
  XlsPut16(s, v & 0xFFFF);
  XlsPut16(s, v >> 16);
}
inline std::string XlsRecord(unsigned Type, const std::string& Body) {
  std::string s;
  XlsPut16(s, Type);
  XlsPut16(s, static_cast<unsigned>(Body.size()));
  return s + Body;
}
inline std::string XlsBof(unsigned Kind, unsigned Version = 0x0600) {
  std::string b;
  XlsPut16(b, Version);
  XlsPut16(b, Kind);
  XlsPut16(b, 0x0DBB);
  XlsPut16(b, 0x07CC);
  if (Version == 0x0600) {
    XlsPut32(b, 0);
    XlsPut32(b, 0x06);
  }
  return XlsRecord(0x0809, b);
}
inline std::string XlsEof() { return XlsRecord(0x000A, ""); }
// A text of BIFF8: its count, a flags byte, then the characters in one byte
// each (when all fit) or two.
inline std::string XlsText(const std::u16string& Text, unsigned CountBytes = 2) {
  bool wide = false;
  for (char16_t c : Text) wide = wide || c > 0xFF;
  std::string s;
  if (CountBytes == 1) s += static_cast<char>(Text.size());
  else XlsPut16(s, static_cast<unsigned>(Text.size()));
  s += static_cast<char>(wide ? 1 : 0);
  for (char16_t c : Text) {
    if (wide) XlsPut16(s, c);
    else s += static_cast<char>(c);
  }
  return s;
}
inline std::string XlsCellHead(unsigned Row, unsigned Col, unsigned Xf = 15) {
  std::string s;
  XlsPut16(s, Row);
  XlsPut16(s, Col);
  XlsPut16(s, Xf);
  return s;
}
inline std::string XlsDouble(double V) {
  uint64_t bits;
  std::memcpy(&bits, &V, sizeof bits);
  std::string s;
  XlsPut32(s, static_cast<uint32_t>(bits));
  XlsPut32(s, static_cast<uint32_t>(bits >> 32));
  return s;
}
inline std::string XlsNumber(unsigned Row, unsigned Col, double V, unsigned Xf = 15) {
  return XlsRecord(0x0203, XlsCellHead(Row, Col, Xf) + XlsDouble(V));
}
inline std::string XlsRk(unsigned Row, unsigned Col, uint32_t Rk, unsigned Xf = 15) {
  std::string b = XlsCellHead(Row, Col, Xf);
  XlsPut32(b, Rk);
  return XlsRecord(0x027E, b);
}
inline std::string XlsLabelSst(unsigned Row, unsigned Col, uint32_t Index) {
  std::string b = XlsCellHead(Row, Col);
  XlsPut32(b, Index);
  return XlsRecord(0x00FD, b);
}
// A formula cell with its stored result (8 bytes), no matter its tokens.
inline std::string XlsFormula(unsigned Row, unsigned Col, const std::string& Result, unsigned Xf = 15) {
  std::string b = XlsCellHead(Row, Col, Xf) + Result;
  XlsPut16(b, 0);
  XlsPut32(b, 0);
  b += std::string("\x03\x00\x1E\x01\x00", 5);  // the tokens: the number 1
  return XlsRecord(0x0006, b);
}
inline std::string XlsSpecialResult(unsigned Kind, unsigned Value = 0) {
  std::string r;
  r += static_cast<char>(Kind);
  r += '\0';
  r += static_cast<char>(Value);
  r += std::string(3, '\0');
  XlsPut16(r, 0xFFFF);
  return r;
}
inline std::string XlsSst(const std::vector<std::u16string>& Strings) {
  std::string b;
  XlsPut32(b, static_cast<uint32_t>(Strings.size()));
  XlsPut32(b, static_cast<uint32_t>(Strings.size()));
  for (const std::u16string& s : Strings) b += XlsText(s);
  return XlsRecord(0x00FC, b);
}
inline std::string XlsDimensions(uint32_t Rows, unsigned Cols) {
  std::string b;
  XlsPut32(b, 0);
  XlsPut32(b, Rows);
  XlsPut16(b, 0);
  XlsPut16(b, Cols);
  XlsPut16(b, 0);
  return XlsRecord(0x0200, b);
}

// Count RK numbers (each the value Rk) in one row from column FirstCol.
inline std::string XlsMulRk(unsigned Row, unsigned FirstCol, unsigned Count, uint32_t Rk = (1u << 2) | 2u) {
  std::string b;
  XlsPut16(b, Row);
  XlsPut16(b, FirstCol);
  for (unsigned c = 0; c < Count; ++c) {
    XlsPut16(b, 15);
    XlsPut32(b, Rk);
  }
  XlsPut16(b, FirstCol + Count - 1);
  return XlsRecord(0x00BD, b);
}
// A MERGEDCELLS record of areas (first row, last row, first column, last column).
inline std::string XlsMergedCells(const std::vector<std::array<unsigned, 4>>& Areas) {
  std::string b;
  XlsPut16(b, static_cast<unsigned>(Areas.size()));
  for (const auto& a : Areas)
    for (unsigned v : a) XlsPut16(b, v);
  return XlsRecord(0x00E5, b);
}

// The book's window: its place and size, flags, then the selected tab (by
// the order of the sheet records, chart sheets counted), the first tab shown,
// the tabs selected and the tab bar's share.
inline std::string XlsWindow1(unsigned ActiveTab) {
  std::string b;
  for (unsigned v : {0x0168u, 0x001Eu, 0x3A98u, 0x2328u, 0x0038u, ActiveTab, 0u, 1u, 0x0258u}) XlsPut16(b, v);
  return XlsRecord(0x003D, b);
}

struct TXlsSheetSpec {
  std::string Name;     // as its bytes in BIFF5
  std::string Records;  // between its BOF and EOF
  unsigned Type = 0;    // 0 a worksheet, 2 a chart sheet
};

// A workbook stream: the book's records, a BOUNDSHEET for each sheet, then
// the sheets in the order Order gives (workbook order when empty).
inline std::string XlsStream(const std::string& Globals, const std::vector<TXlsSheetSpec>& Sheets, bool Biff8 = true,
                             std::vector<size_t> Order = {}) {
  const unsigned version = Biff8 ? 0x0600 : 0x0500;
  std::string stream = XlsBof(0x0005, version) + Globals;
  std::vector<size_t> patch;
  for (const TXlsSheetSpec& s : Sheets) {
    std::string b;
    XlsPut32(b, 0);
    b += '\0';
    b += static_cast<char>(s.Type);
    if (Biff8) {
      b += XlsText(std::u16string(s.Name.begin(), s.Name.end()), 1);
    } else {
      b += static_cast<char>(s.Name.size());
      b += s.Name;
    }
    patch.push_back(stream.size() + 4);
    stream += XlsRecord(0x0085, b);
  }
  stream += XlsEof();
  if (Order.empty())
    for (size_t k = 0; k < Sheets.size(); ++k) Order.push_back(k);
  for (size_t k : Order) {
    const uint32_t at = static_cast<uint32_t>(stream.size());
    for (int i = 0; i < 4; ++i) stream[patch[k] + i] = static_cast<char>((at >> (8 * i)) & 0xFF);
    stream += XlsBof(Sheets[k].Type == 2 ? 0x0020 : 0x0010, version) + Sheets[k].Records + XlsEof();
  }
  return stream;
}

// A compound file of 512-byte sectors holding one stream: a stream under
// 4,096 bytes lies in 64-byte sectors of the mini stream, as the layout asks.
inline std::string XlsCompoundFile(const std::string& Stream, const std::string& Name = "Workbook") {
  const bool mini = Stream.size() < 4096;
  std::vector<std::string> chains;  // after the allocation table and the directory
  if (mini) {
    std::string container = Stream;
    container.resize((Stream.size() + 63) / 64 * 64, '\0');
    std::string miniFat;
    const uint32_t n = static_cast<uint32_t>(container.size() / 64);
    for (uint32_t i = 0; i < n; ++i) XlsPut32(miniFat, i + 1 < n ? i + 1 : 0xFFFFFFFE);
    chains = {miniFat, container};
  } else {
    chains = {Stream};
  }
  auto sectorsOf = [](const std::string& s) {
    return static_cast<uint32_t>(std::max<size_t>(1, (s.size() + 511) / 512));
  };
  uint32_t data = 1;  // the directory
  for (const std::string& c : chains) data += sectorsOf(c);
  uint32_t fatSectors = 1;
  while (fatSectors * 128 < fatSectors + data) ++fatSectors;
  std::vector<uint32_t> fat(fatSectors, 0xFFFFFFFD);
  fat.push_back(0xFFFFFFFE);  // the directory
  std::vector<uint32_t> starts;
  for (const std::string& c : chains) {
    const uint32_t first = static_cast<uint32_t>(fat.size()), n = sectorsOf(c);
    starts.push_back(first);
    for (uint32_t i = 0; i < n; ++i) fat.push_back(i + 1 < n ? first + i + 1 : 0xFFFFFFFE);
  }
  std::string header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  header += std::string(16, '\0');
  XlsPut16(header, 0x003E);
  XlsPut16(header, 0x0003);
  XlsPut16(header, 0xFFFE);
  XlsPut16(header, 9);
  XlsPut16(header, 6);
  header += std::string(6, '\0');
  XlsPut32(header, 0);
  XlsPut32(header, fatSectors);
  XlsPut32(header, fatSectors);  // the directory follows the allocation table
  XlsPut32(header, 0);
  XlsPut32(header, 4096);
  XlsPut32(header, mini ? starts[0] : 0xFFFFFFFE);
  XlsPut32(header, mini ? 1 : 0);
  XlsPut32(header, 0xFFFFFFFE);
  XlsPut32(header, 0);
  for (uint32_t i = 0; i < 109; ++i) XlsPut32(header, i < fatSectors ? i : 0xFFFFFFFF);

  auto entry = [](const std::string& EntryName, int Type, uint32_t Child, uint32_t Start, uint32_t Size) {
    std::string e;
    for (char c : EntryName) XlsPut16(e, static_cast<unsigned char>(c));
    e.resize(64, '\0');
    XlsPut16(e, EntryName.empty() ? 0 : static_cast<unsigned>((EntryName.size() + 1) * 2));
    e += static_cast<char>(Type);
    e += static_cast<char>(1);
    XlsPut32(e, 0xFFFFFFFF);
    XlsPut32(e, 0xFFFFFFFF);
    XlsPut32(e, Child);
    e += std::string(36, '\0');
    XlsPut32(e, Start);
    XlsPut32(e, Size);
    XlsPut32(e, 0);
    return e;
  };
  std::string body;
  for (uint32_t v : fat) XlsPut32(body, v);
  while (body.size() < fatSectors * 512u) XlsPut32(body, 0xFFFFFFFF);
  body += entry("Root Entry", 5, 1, mini ? starts[1] : 0xFFFFFFFE, mini ? static_cast<uint32_t>(chains[1].size()) : 0);
  body += entry(Name, 2, 0xFFFFFFFF, mini ? 0 : starts[0], static_cast<uint32_t>(Stream.size()));
  body += entry("", 0, 0xFFFFFFFF, 0, 0) + entry("", 0, 0xFFFFFFFF, 0, 0);
  for (std::string c : chains) {
    c.resize(sectorsOf(c) * 512u, '\0');
    body += c;
  }
  return header + body;
}

// The globals most books here have: the UTF-16 code page, 16 cell formats of
// the General format and then one for each of these number formats.
inline std::string XlsGlobals(const std::vector<unsigned>& Formats = {}, const std::string& More = "") {
  std::string g;
  std::string cp;
  XlsPut16(cp, 1200);
  g += XlsRecord(0x0042, cp);
  g += More;
  for (int i = 0; i < 16; ++i) g += XlsRecord(0x00E0, std::string(20, '\0'));
  for (unsigned f : Formats) {
    std::string xf(20, '\0');
    xf[2] = static_cast<char>(f & 0xFF);
    xf[3] = static_cast<char>(f >> 8);
    g += XlsRecord(0x00E0, xf);
  }
  return g;
}
// A FORMAT record: its index, then the code as a text of BIFF8 or, in BIFF5,
// a one-byte count and the bytes.
inline std::string XlsFormat(unsigned Index, const std::string& Code, bool Biff8 = true) {
  std::string b;
  XlsPut16(b, Index);
  if (!Biff8) return XlsRecord(0x041E, b + static_cast<char>(Code.size()) + Code);
  return XlsRecord(0x041E, b + XlsText(std::u16string(Code.begin(), Code.end())));
}
