// Reading .xlsx workbooks: the parts of the zip container, their relationships, the shared strings and the sheets.
#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>

#include "platform/ui/exchange/workbook_parts.h"

namespace workbook_parts {

namespace {

// Has to run after each read loop: QXmlStreamReader ends its loop on malformed XML as it does at
// the end of a good part, so without this a broken part would pass as a short one.
void CheckXml(const QXmlStreamReader& X, const std::string& Part) {
  if (X.hasError()) throw EWorkbookError("the part " + Part + " is no valid XML");
}

// A missing attribute comes back as an empty string, so callers can't tell it from an empty one.
std::string Attr(const QXmlStreamReader& X, const char* Name) {
  return X.attributes().value(QLatin1String(Name)).toString().toStdString();
}

}  // namespace

// Folder is empty or ends in a slash, as Folder() returns it. With "xl/worksheets/", the target
// "../media/a.xml" becomes "xl/media/a.xml"; "/xl/a.xml" counts from the root and only loses its
// slash. More "../" than there are folders stays at the root.
std::string ResolveTarget(const std::string& Folder, std::string Target) {
  if (!Target.empty() && Target[0] == '/') return Target.substr(1);
  std::string base = Folder;
  while (Target.rfind("../", 0) == 0) {
    Target.erase(0, 3);
    // The closing slash goes first, or rfind would find it again and no folder would be left
    // behind.
    if (!base.empty()) base.pop_back();
    size_t p = base.rfind('/');
    base = p == std::string::npos ? std::string() : base.substr(0, p + 1);
  }
  return base + Target;
}

// A part without relationships is normal and gives an empty map. Targets are kept as written, so
// callers resolve them against the folder of the owning part. Of two entries with one Id the later
// wins.
std::map<std::string, std::pair<std::string, std::string>> ReadRels(TZipReader& Zip, const std::string& Part) {
  std::map<std::string, std::pair<std::string, std::string>> rels;  // id -> (type, target)
  if (!Zip.Has(Part)) return rels;
  const std::string data = Zip.Read(Part);
  // fromRawData doesn't copy, so data must outlive the reader.
  QXmlStreamReader x(QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size())));
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement() && x.name() == QLatin1String("Relationship"))
      rels[Attr(x, "Id")] = {Attr(x, "Type"), Attr(x, "Target")};
  }
  CheckXml(x, Part);
  return rels;
}

// Keeps the closing slash, so a name can be appended directly; a part at the root gives an empty
// string.
std::string Folder(const std::string& Part) {
  size_t p = Part.rfind('/');
  return p == std::string::npos ? std::string() : Part.substr(0, p + 1);
}

// For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels".
std::string RelsOf(const std::string& Part) {
  return Folder(Part) + "_rels/" + Part.substr(Folder(Part).size()) + ".rels";
}

// The size test comes first, as the subtraction would wrap around for an s shorter than e.
bool EndsWith(const std::string& s, const std::string& e) {
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

namespace {

// Cells name these strings by position, so each si element adds exactly one entry, even an empty
// one. The text runs of a rich string are joined; phonetic hints (rPh) are left out, as they
// aren't part of the cell's text.
std::vector<std::string> ReadSharedStrings(TZipReader& Zip, const std::string& Part) {
  std::vector<std::string> list;
  const std::string data = Zip.Read(Part);
  QXmlStreamReader x(QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size())));
  std::string current;
  int phonetic = 0;
  bool inItem = false;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement()) {
      if (x.name() == QLatin1String("si")) {
        inItem = true;
        current.clear();
      } else if (x.name() == QLatin1String("rPh")) {
        ++phonetic;
      } else if (x.name() == QLatin1String("t") && inItem && phonetic == 0) {
        // readElementText also consumes the closing tag, so the loop doesn't see the end of a t
        // element.
        current += CellTextOfXml(x.readElementText().toStdString());
      }
    } else if (x.isEndElement()) {
      if (x.name() == QLatin1String("si")) {
        list.push_back(current);
        inItem = false;
      } else if (x.name() == QLatin1String("rPh")) {
        --phonetic;
      }
    }
  }
  CheckXml(x, Part);
  return list;
}

// Fills Sheet in one pass. A cell's parts are gathered between its opening and closing tags and
// turned into text at the closing one, since only then are both type and value known.
void ReadSheetXml(const std::string& Data, const std::string& Part, const std::vector<std::string>& Shared,
                  TWorkbookSheet& Sheet, TBookBudget& Budget) {
  QXmlStreamReader x(QByteArray::fromRawData(Data.data(), static_cast<qsizetype>(Data.size())));
  // The zero-based row that the current row element stands for; it moves on when that element
  // closes.
  int nextRow = 0;
  std::string ref, type, value, inlineText;
  bool inCell = false, hasValue = false, hasInline = false;
  int cellRow = 0, cellCol = 0, nextCol = 0;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement()) {
      const auto n = x.name();
      if (n == QLatin1String("dimension") || n == QLatin1String("mergeCell")) {
        // The sheet's own used range, and each merged area, blank cells and all.
        const std::string d = Attr(x, "ref");
        const size_t colon = d.find(':');
        int r1, c1, r2, c2;
        if (colon == std::string::npos) {
          // A reference that can't be parsed is skipped here without an error, unlike a cell's
          // own: it only widens the used range.
          if (ParseCellRef(d, r1, c1)) Include(Sheet, r1, c1);
        } else if (ParseCellRef(d.substr(0, colon), r1, c1) && ParseCellRef(d.substr(colon + 1), r2, c2)) {
          Include(Sheet, r1, c1);
          Include(Sheet, r2, c2);
        }
      } else if (n == QLatin1String("row")) {
        const std::string r = Attr(x, "r");
        int v = 0;
        auto [p, ec] = std::from_chars(r.data(), r.data() + r.size(), v);
        // r="5" gives 4. A missing, malformed or out-of-range number leaves the count from the
        // previous row standing.
        nextRow = ec == std::errc() && p == r.data() + r.size() && v >= 1 && v <= kMaxRows ? v - 1 : nextRow;
        nextCol = 0;
      } else if (n == QLatin1String("c")) {
        // Charged for each c element, including blank ones that will store nothing.
        Budget.Cells(1);
        ref = Attr(x, "r");
        type = Attr(x, "t");
        // Rows without numbers count on from the last; not past the last row.
        if (nextRow >= kMaxRows && ref.empty())
          throw EWorkbookError("the part " + Part + " has rows beyond row " + Thousands(kMaxRows));
        // The counted position is the default; a reference on the cell replaces both row and
        // column.
        cellRow = nextRow;
        cellCol = nextCol;
        if (!ref.empty() && !ParseCellRef(ref, cellRow, cellCol))
          throw EWorkbookError("the part " + Part + " names a cell " + ref + " outside any sheet");
        if (cellCol >= kMaxCols) throw EWorkbookError("the part " + Part + " has a row beyond the last column");
        nextCol = cellCol + 1;
        inCell = true;
        // These live outside the loop, so without the reset a cell would inherit the value of the
        // one before.
        hasValue = hasInline = false;
        value.clear();
        inlineText.clear();
      } else if (inCell && n == QLatin1String("v")) {
        value = x.readElementText().toStdString();
        hasValue = true;
      } else if (inCell && n == QLatin1String("t")) {
        // Appended, not assigned: rich inline text comes as several t elements.
        inlineText += CellTextOfXml(x.readElementText().toStdString());
        hasInline = true;
      }
    } else if (x.isEndElement()) {
      if (x.name() == QLatin1String("row")) {
        // Stops at kMaxRows, the value that the check on cells without a reference looks for.
        if (nextRow < kMaxRows) ++nextRow;
      } else if (x.name() == QLatin1String("c") && inCell) {
        inCell = false;
        std::string text;
        bool present = true;
        if (type == "e") {
          present = false;
        } else if (type == "s") {
          // Shared strings count from zero, so "2" takes the third entry. A blank value fails to
          // parse and is refused with the negative and too large ones.
          int idx = -1;
          auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), idx);
          if (!hasValue || ec != std::errc() || idx < 0 || idx >= static_cast<int>(Shared.size()))
            throw EWorkbookError("the part " + Part + " refers to a shared string that does not exist");
          text = Shared[static_cast<size_t>(idx)];
        } else if (type == "inlineStr") {
          text = inlineText;
        } else if (type == "b") {
          // Values other than 1 and 0 are kept as they stand.
          text = value == "1" ? "TRUE" : value == "0" ? "FALSE" : value;
        } else if (type == "str") {
          text = CellTextOfXml(value);
        } else {
          double d = 0;
          // The whole value must parse as a number. A date such as "2024-01-05" stops after 2024
          // and is kept as written; an empty value stays empty and is dropped below.
          auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), d);
          text = ec == std::errc() && p == value.data() + value.size() ? NumberText(d) : value;
        }
        // Error cells and empty texts store nothing and don't widen the used range, though the
        // dimension element may already cover them.
        if (present && !text.empty()) {
          Budget.Bytes(text.size());
          Include(Sheet, cellRow, cellCol);
          Sheet.Cells.push_back({cellRow, cellCol, text});
        }
      }
    }
  }
  CheckXml(x, Part);
}

}  // namespace

// The order matters: the root relationships name the book part, its own relationships name the
// shared strings and sheets, and the strings must be loaded before any cell refers to them. One
// budget covers the container and all sheets.
std::vector<TWorkbookSheet> ReadXlsx(const TReadFile& File) {
  TBookBudget budget;
  TZipReader zip(File, budget);
  // Stays in force when the root relationships are missing or name no book.
  std::string book = "xl/workbook.xml";
  for (auto& [id, rel] : ReadRels(zip, "_rels/.rels"))
    if (EndsWith(rel.first, "/officeDocument")) book = ResolveTarget("", rel.second);
  const auto rels = ReadRels(zip, RelsOf(book));
  std::vector<std::string> shared;
  for (auto& [id, rel] : rels)
    if (EndsWith(rel.first, "/sharedStrings")) shared = ReadSharedStrings(zip, ResolveTarget(Folder(book), rel.second));

  std::vector<TWorkbookSheet> sheets;
  std::vector<std::string> parts;
  // Stays -1 when the book has no workbookView; then no sheet is marked active.
  long long activeTab = -1;
  {
    const std::string data = zip.Read(book);
    QXmlStreamReader x(QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size())));
    while (!x.atEnd()) {
      x.readNext();
      if (!x.isStartElement()) continue;
      if (x.name() == QLatin1String("workbookView")) {
        // The first view is the one the book opens in; no activeTab: the first sheet.
        if (activeTab < 0) {
          bool ok = false;
          const auto text = x.attributes().value(QLatin1String("activeTab"));
          const long long tab = text.isEmpty() ? 0 : text.toLongLong(&ok);
          // A negative or unreadable number falls back to the first sheet.
          activeTab = text.isEmpty() || (ok && tab >= 0) ? tab : 0;
        }
        continue;
      }
      if (x.name() != QLatin1String("sheet")) continue;
      const std::string id =
          x.attributes()
              .value(QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                     QLatin1String("id"))
              .toString()
              .toStdString();
      // The lookup by namespace works for whatever prefix the book uses; the literal "r:id"
      // catches books that bind r to another namespace.
      std::string rid = id.empty() ? Attr(x, "r:id") : id;
      auto it = rels.find(rid);
      if (it == rels.end()) throw EWorkbookError("the sheet " + Attr(x, "name") + " has no part");
      TWorkbookSheet s;
      s.Name = Attr(x, "name");
      sheets.push_back(s);
      // Pushed together with the sheet, so parts[i] is the part of sheets[i].
      parts.push_back(ResolveTarget(Folder(book), it->second.second));
    }
    CheckXml(x, book);
  }
  // Many sheets may name one large part: what they claim together is
  // weighed before any is unpacked, so such a book is refused at once.
  uint64_t claimed = 0;
  std::map<std::string, uint64_t> sizes;
  for (const std::string& part : parts) {
    auto [it, added] = sizes.try_emplace(part, 0);
    // The size is looked up once for each distinct part but counted for each sheet naming it.
    if (added) it->second = zip.ClaimedSize(part);
    // Each share is capped just above what is left, so the sum can't wrap around on huge claims.
    // With 100 bytes left, two sheets naming one part of 60 reach 120 and go over.
    claimed += std::min(it->second, budget.BytesLeft() + 1);
    if (claimed > budget.BytesLeft()) budget.Bytes(claimed);
  }
  for (size_t i = 0; i < sheets.size(); ++i) ReadSheetXml(zip.Read(parts[i]), parts[i], shared, sheets[i], budget);
  // An index past the last sheet marks none.
  if (activeTab >= 0 && static_cast<unsigned long long>(activeTab) < sheets.size())
    sheets[static_cast<size_t>(activeTab)].Active = true;
  return sheets;
}

}  // namespace workbook_parts
