// Mutation driver of the run-time layer's readers of text and settings.
//
// Targets and the rules each checks besides "only the layer's exceptions":
//   stringlist  SetText, CommaText and DelimitedText; what a list writes reads
//               back as the same list
//   stream      ReadShortString, ReadString and the typed reads at damaged
//               lengths, seeks and copies
//   datetime    StrToDate/StrToTime/StrToDateTime and the Try forms; formatting
//               of any date-time with any pattern; output stays bounded
//   format      Format with hostile format strings and any arguments,
//               FormatFloat with any pattern; output stays bounded
//   registry    the settings store file: everything read is written back
//               unchanged when a value is added
//   ini         INI text: reading what was written gives the same sections and
//               values, and adding a value keeps all others
// The settings targets work in a private folder (ZELVORA_CONFIG_HOME is set to
// a work folder), never in the user's configuration.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "fuzzdriver.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/textfile.h"

namespace {

using fuzzdriver::ExpectLayerErrors;
using fuzzdriver::Fault;

// Reads small numbers off the front of an input.
class TBytes {
public:
  // Keeps a reference, so the input must outlive the reader.
  explicit TBytes(const std::string& s) : S(s) {}
  // Past the end it yields 0 and stays put, so short inputs need no checks by the callers.
  uint8_t Byte() { return P < S.size() ? static_cast<uint8_t>(S[P++]) : 0; }
  // Low byte first and without sign extension: FF FF FF FF read as 4 bytes gives 4294967295, and
  // only an 8-byte read can be negative.
  int64_t Int(int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(Byte()) << (8 * i);
    return static_cast<int64_t>(v);
  }
  // Takes the bits as they are, so NaN, infinities and denormals all turn up.
  double Double() {
    const uint64_t bits = static_cast<uint64_t>(Int(8));
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // Does not consume anything: a later Byte continues at the first byte of the text returned here.
  std::string Rest() const { return P < S.size() ? S.substr(P) : std::string(); }
  bool AtEnd() const { return P >= S.size(); }

private:
  const std::string& S;
  std::size_t P = 0;
};

// ---- string lists

void RunStringList(const std::string& input) {
  TBytes b(input);
  const uint8_t mode = b.Byte();
  const std::string text = b.Rest();
  ExpectLayerErrors([&] {
    TStringList a, c;
    a.SetText(text);
    c.SetText(a.Text());
    // Compares the list with what its own output gives, not with the input, which may be written
    // in a form the list would not produce itself.
    if (!a.Equals(c)) Fault("SetText of Text gives another list");
    a.SetCommaText(text);
    c.SetCommaText(a.CommaText());
    if (!a.Equals(c)) Fault("CommaText does not read back");
    static const char delimiters[] = ",;|\t ";
    static const char quotes[] = "\"'`";
    // One byte chooses three settings. Mode 16 gives 16 % 5 = 1, a semicolon, 3 % 3 = 0, the
    // double quote, and 1 % 2 = 1, strict; mode 32 gives a bar, the double quote and not strict.
    const char d = delimiters[mode % 5], q = quotes[(mode / 5) % 3];
    const bool strict = (mode / 15) % 2 != 0;
    // Both lists need the same settings, or the second would read by other rules than the first
    // wrote by.
    for (TStringList* l : {&a, &c}) {
      l->SetDelimiter(d);
      l->SetQuoteChar(q);
      l->SetStrictDelimiter(strict);
    }
    a.SetDelimitedText(text);
    c.SetDelimitedText(a.DelimitedText());
    // A blank delimiter without StrictDelimiter drops empty strings by design.
    const bool blankDelimiter = d == ' ' || d == '\t';
    if ((strict || !blankDelimiter) && !a.Equals(c)) Fault("DelimitedText does not read back");
    TStringStream s(text);
    // The + 1 allows a start right at the end and keeps the divisor from being zero for an empty
    // text.
    s.SetPosition(mode % (text.size() + 1));
    a.LoadFromStream(s);
  });
}

// ---- streams

void RunStream(const std::string& input) {
  // The input serves twice: as the data in both streams and as the list of operations to run on
  // them. An operation byte of 14 gives 14 % 12 = 2, so the next eight bytes are a length for
  // ReadString.
  ExpectLayerErrors([&] {
    TBytes ops(input);
    TStringStream s(input);
    TMemoryStream m;
    // Not rewound: this stream starts at its end, so reads find nothing until an operation moves
    // the position.
    m.WriteBuffer(input.data(), static_cast<int64_t>(input.size()));
    for (int step = 0; step < 64 && !ops.AtEnd(); ++step) {
      // Even steps use the string stream and odd ones the memory stream.
      TStream& t = (step % 2) ? static_cast<TStream&>(m) : s;
      // Caught per step, so a refused read does not end the sequence and the next operation meets
      // the stream in the state the failure left.
      try {
        switch (ops.Byte() % 12) {
          case 0: t.ReadShortString(); break;
          case 1: t.ReadString(ops.Int(4)); break;
          case 2: t.ReadString(ops.Int(8)); break;
          case 3: t.Seek(ops.Int(8), static_cast<TSeekOrigin>(ops.Byte() % 3)); break;
          case 4: t.SetPosition(ops.Int(2)); break;
          case 5: t.ReadExtended(); break;
          case 6: t.ReadInteger(); break;
          case 7: {
            TMemoryStream copy;
            copy.CopyFrom(t, ops.Int(4));
            // The count may be anything up to 4294967295, far more than the source holds.
            break;
          }
          case 8: {
            std::vector<char> buffer(64);
            // The length byte can be 255, so it is capped at the buffer's 64.
            t.Read(buffer.data(), std::min<int64_t>(ops.Int(1), 64));
            break;
          }
          case 9: t.ReadDouble(); break;
          case 10: {
            TStringList l;
            l.LoadFromStream(t);
            break;
          }
          // Two bytes keep the new size at 65535 or less, so no step can ask for a huge stream.
          default: t.SetSize(ops.Int(2)); break;
        }
      } catch (const EStreamError&) {
      }
    }
  });
}

// ---- dates and times

void RunDateTime(const std::string& input) {
  // The input holds one mode byte, eight bytes of date-time value and then text, which serves both
  // as a date to parse and as a pattern to format with.
  TBytes b(input);
  const uint8_t mode = b.Byte();
  const double value = b.Double();
  const std::string text = b.Rest();
  TFormatSettings fs;
  static const char* const orders[] = {"dd/mm/yyyy", "m/d/yy", "yyyy-mm-dd", "d.m.y", ""};
  fs.ShortDateFormat = orders[mode % 5];
  // The fifth choice is a NUL separator. Mode 128 shows the arithmetic: 128 % 5 = 3 takes "d.m.y",
  // 25 % 5 = 0 takes the slash, 5 % 3 = 2 takes a NUL time separator, and the high bit empties the
  // AM string.
  fs.DateSeparator = "/-. \0"[(mode / 5) % 5];
  fs.TimeSeparator = ":.\0"[(mode / 25) % 3];
  if (mode & 0x80) fs.TimeAMString.clear();
  ExpectLayerErrors([&] {
    TDateTime d = 0;
    using TParse = bool (*)(const std::string&, TDateTime&, const TFormatSettings&);
    // Naming the function type picks the overload that takes format settings.
    for (TParse parse : {TParse(&TryStrToDate), TParse(&TryStrToTime), TParse(&TryStrToDateTime)}) {
      const bool ok = parse(text, d, fs);
      if (ok && !std::isfinite(d)) Fault("a parsed date-time is not finite");
    }
    // Unlike the Try forms this one throws on bad text, so it is caught here to let the formatting
    // below still run.
    try {
      StrToDateTime(text, fs);
    } catch (const EConvertError&) {
    }
    // Any value, any pattern.
    const std::string out = FormatDateTime(text, value, fs);
    // Allows 256 bytes for each pattern byte and 256 more: a pattern of 10 characters may give
    // 2816.
    if (out.size() > 256 * (text.size() + 1)) Fault("FormatDateTime output out of proportion");
    int y, m, dd, h, n, sec, ms;
    DecodeDate(value, y, m, dd);
    DecodeTime(value, h, n, sec, ms);
    try {
      // Read as a signed byte, the mode asks for -128 to 127 months, so dates move both ways.
      IncMonth(value, static_cast<int>(static_cast<int8_t>(mode)));
    } catch (const EConvertError&) {
    }
    try {
      DateTimeToUnix(value);
    } catch (const EConvertError&) {
    }
  });
}

// ---- Format

void RunFormat(const std::string& input) {
  // The input holds an argument count, then a type byte and its data for each argument, then the
  // value for FormatFloat; what remains is the format string.
  TBytes b(input);
  const uint8_t count = b.Byte() % 6;
  std::vector<TVarRec> args;
  std::size_t argText = 0;
  for (uint8_t i = 0; i < count; ++i) {
    switch (b.Byte() % 8) {
      case 0: args.emplace_back(static_cast<int>(b.Int(4))); break;
      case 1: args.emplace_back(static_cast<long long>(b.Int(8))); break;
      case 2: args.emplace_back(static_cast<unsigned long long>(b.Int(8))); break;
      case 3: args.emplace_back((b.Byte() & 1) != 0); break;
      case 4: args.emplace_back(static_cast<char>(b.Byte())); break;
      case 5: args.emplace_back(b.Double()); break;
      case 6: {
        std::string s(b.Byte() % 40, 'x');
        // Added before the string is moved away, after which its size can no longer be relied on.
        argText += s.size();
        args.emplace_back(std::move(s));
        break;
      }
      default: args.emplace_back(static_cast<const void*>(nullptr)); break;
    }
  }
  const double value = b.Double();
  const std::string fmt = b.Rest();
  ExpectLayerErrors([&] {
    try {
      const std::string out = Format(fmt, args);
      const std::size_t specs = static_cast<std::size_t>(std::count(fmt.begin(), fmt.end(), '%'));
      // Each percent sign may bring a million characters of width or precision, all argument text
      // and 400 more: "%d" without string arguments may reach 1000402. Counting "%%" as well only
      // loosens the limit.
      if (out.size() > fmt.size() + specs * (1000000 + argText + 400)) Fault("Format output out of proportion");
    } catch (const EConvertError&) {
    }
    const std::string f = FormatFloat(fmt, value);
    if (f.size() > 4 * fmt.size() + 400) Fault("FormatFloat output out of proportion");
    // Rest consumed nothing, so these three bytes are the first of the format string, or 0 when it
    // is shorter. The two signed bytes also give negative digit counts.
    FloatToStrF(value, static_cast<TFloatFormat>(b.Byte() % 5), static_cast<int>(static_cast<int8_t>(b.Byte())),
                static_cast<int>(static_cast<int8_t>(b.Byte())));
  });
}

// ---- the registry store

using TRegDump = std::map<std::tuple<std::string, std::string>, std::tuple<int, std::string>>;

// Changes ASCII letters only, independent of the locale; bytes of other characters stay as they
// are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// Records the values of one key and then descends into its subkeys. Paths and names are lowered,
// so spellings that differ only in case share one entry, and the map makes their order irrelevant.
void DumpKey(TRegistry& r, const std::string& path, TRegDump& out, int depth) {
  // Reports endless or overly deep nesting before the recursion uses up the stack.
  if (depth > 600) Fault("the store holds keys deeper than it reads");
  // The leading backslash makes the path start at the root, so it does not matter which key the
  // shared object had open before.
  if (!r.OpenKeyReadOnly("\\" + path)) Fault("a listed key does not open: " + path);
  for (const std::string& name : r.GetValueNames()) {
    std::string data;
    const TRegDataType type = r.GetDataType(name);
    switch (type) {
      case rdString:
      case rdExpandString: data = r.ReadString(name); break;
      case rdInteger: data = std::to_string(r.ReadInteger(name)); break;
      case rdBinary: {
        const int size = r.GetDataSize(name);
        // A negative size would turn into a huge one when made unsigned.
        data.resize(static_cast<std::size_t>(std::max(size, 0)));
        r.ReadBinaryData(name, data.data(), size);
        break;
      }
      default: Fault("a value of no type");
    }
    // The type is kept with the text, so the integer 5 and the string "5" count as different.
    out[{Lower(path), Lower(name)}] = {type, data};
  }
  // The names are asked for once, while this key is still open; the recursion then opens others.
  // At the root the child's path is just its name, without a separator.
  for (const std::string& key : r.GetKeyNames()) DumpKey(r, path.empty() ? key : path + "\\" + key, out, depth + 1);
}

void RunRegistry(const std::string& input) {
  const std::string file = TRegistry::StoreFileName(HKEY_CURRENT_USER);
  ExpectLayerErrors([&] {
    WriteFileAtomic(file, input);
    TRegDump before, after;
    {
      TRegistry r(KEY_READ);
      DumpKey(r, "", before, 0);
    }
    {
      TRegistry r;
      // The second argument asks for the key to be created when the input did not have it.
      if (!r.OpenKey("\\Fuzz", true)) Fault("a key cannot be made");
      r.WriteString("v", "x");
      r.CloseKey();
    }
    // Read what was written, as another program would.
    WriteFileAtomic(file, ReadFileText(file));
    {
      TRegistry r(KEY_READ);
      DumpKey(r, "", after, 0);
    }
    const auto added = after.find({"fuzz", "v"});
    // Tested before the erase below, which needs a valid position.
    if (added == after.end() || std::get<1>(added->second) != "x") Fault("the value written is not in the store");
    after.erase(added);
    // The input may already hold this value with other data, so it leaves both dumps. The new key
    // itself needs no such care, because the dumps list values only.
    before.erase({"fuzz", "v"});
    if (before != after) Fault("writing a value changed other values of the store");
  });
}

// ---- INI files

using TIniDump = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Keeps sections and values in file order, so a reordering counts as a difference. Only section
// names are lowered; value lines stay exact.
TIniDump DumpIni(TMemIniFile& ini) {
  TIniDump dump;
  for (const std::string& section : ini.SectionNames()) {
    TStringList values;
    ini.ReadSectionValues(section, values);
    dump.emplace_back(Lower(section), values.ToVector());
  }
  return dump;
}

std::string gIniFile;

void RunIni(const std::string& input) {
  ExpectLayerErrors([&] {
    // Opened under a name that is not written here, so the content comes from SetText alone.
    TMemIniFile ini(gIniFile + ".missing");
    ini.SetText(input);
    const TIniDump first = DumpIni(ini);
    // The first writing may tidy the damaged input, so its text is not compared with the input.
    // From then on nothing may change: reading this text must give the same values and writing it
    // again the same bytes.
    const std::string text = ini.Text();
    ini.SetText(text);
    if (DumpIni(ini) != first) Fault("INI text does not read back as the same values");
    if (ini.Text() != text) Fault("INI text changes when read and written again");
    // A file changed through TIniFile keeps every other value it was read
    // with (lines holding NUL bytes are dropped from a damaged file).
    WriteFileAtomic(gIniFile, input);
    // The expected values come from reading the file and not from the dump above, as the two ways
    // in may treat damaged input differently. This has to happen before the write.
    TMemIniFile before(gIniFile);
    TIniDump expected = DumpIni(before);
    TIniFile file(gIniFile);
    // When the file cannot be changed there is nothing to compare, so the return leaves the whole
    // check.
    try {
      file.WriteString("Fuzz", "Key", "Value");
    } catch (const EIniFileException&) {
      return;
    }
    TMemIniFile back(gIniFile);
    TIniDump got = DumpIni(back);
    // Drops the written key in any spelling and then the section if that leaves it empty. Without
    // a [Fuzz] section in the input, the written file has one holding only Key=Value, which
    // vanishes here so that both dumps match.
    auto dropFuzz = [](TIniDump& d) {
      for (auto& [section, values] : d)
        if (section == "fuzz")
          values.erase(std::remove_if(values.begin(), values.end(),
                                      [](const std::string& v) { return Lower(v.substr(0, 4)) == "key="; }),
                       values.end());
      d.erase(std::remove_if(d.begin(), d.end(), [](const auto& s) { return s.first == "fuzz" && s.second.empty(); }),
              d.end());
    };
    if (back.ReadString("Fuzz", "Key", "") != "Value") Fault("the INI value written is not in the file");
    dropFuzz(expected);
    dropFuzz(got);
    if (expected != got) Fault("writing an INI value changed other values");
  });
}

}  // namespace

int main(int argc, char** argv) {
  // Settings go to a private folder, never to the user's.
  const std::string home = zv_sysinfo::WorkFolder() + "config";
  ForceDirectories(home);
  // The final 1 replaces a value already in the environment. It must be set before the driver
  // runs, because the registry target asks for its store file on every input.
  setenv("ZELVORA_CONFIG_HOME", home.c_str(), 1);
  gIniFile = zv_sysinfo::WorkFolder() + "fuzz.ini";

  std::vector<fuzzdriver::TTarget> targets;
  targets.push_back({"stringlist",
                     {std::string(1, '\0') + "a,b, \"c d\" ,\"e\"\"f\",,\n",
                      std::string(1, '\x10') + "x;'y;z'; w\r\n\r", std::string(1, '\x20') + "one|two||\"three\"|"},
                     RunStringList,
                     {",", "\"", "'", "\"\"", " ", "\t", "\r\n", "\n", "\r", std::string(1, '\0'), "|", ";"}});
  // The lengths keep the zero bytes. The first literal is split before "abc" because a, b and c
  // are hex digits and would be taken into the escape.
  targets.push_back({"stream",
                     {std::string("\x00\x05hello\x01\x03\x00\x00\x00"
                                  "abc\x03\x10\x00\x00\x00\x00\x00\x00\x80\x01",
                                  25),
                      std::string("\x0A\x07\x02\x04\xFF\xFF\xFF\x7F\x0b\x00\x01", 11)},
                     RunStream,
                     {std::string("\xFF\xFF\xFF\x7F", 4), std::string("\x00\x00\x00\x80", 4),
                      std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 8)}});
  // A mode byte of 0, meaning day first, slash and colon, followed by the value 45000.75, whose
  // fraction is 18:00. Copied as memory, the value has the low-byte-first order that Double
  // expects on a little-endian machine.
  std::string dtSeed(9, '\0');
  const double origin = 45000.75;
  std::memcpy(&dtSeed[1], &origin, 8);
  targets.push_back({"datetime",
                     {dtSeed + "12/03/2024 13:45:10.250", dtSeed + "c dddd d mmmm yyyy hh:nn:ss.zzz am/pm",
                      dtSeed + " 1/2 ", dtSeed + "11:59 PM", dtSeed + "ddddddt tt \"lit\" 'x' ampm a/p aaaa"},
                     RunDateTime,
                     {"/", ":", ".", " ", "AM", "PM", "9999", "0", "00", "2147483647", "dddddd", "c", "t", "'", "\""}});
  // Read by RunFormat as four arguments: the integer 42, a string of five x, the double 1.5 and an
  // 8-byte integer. The eight bytes added last are the value 10.0 for FormatFloat.
  std::string fmtSeed(1, '\x04');
  fmtSeed += std::string("\x00\x2A\x00\x00\x00", 5) + std::string("\x06\x05", 2) + std::string("\x05", 1) +
             std::string("\x00\x00\x00\x00\x00\x00\xF8\x3F", 8) +
             std::string("\x01\x01\x02\x03\x04\x05\x06\x07\x08", 9);
  fmtSeed += std::string("\x00\x00\x00\x00\x00\x00\x24\x40", 8);
  targets.push_back({"format",
                     {fmtSeed + "%d|%-8s|%.3f|%x", fmtSeed + "%*d %1:s %0:.*e", fmtSeed + "#,##0.00;(#,##0.00);'zero'",
                      fmtSeed + "0.###E+000"},
                     RunFormat,
                     {"%", "%%", "*", "-", ".", ":", "999999999", "1000000", "d",  "s", "x",  "f", "n",
                      "e", "g",  "p", "u", "0", "#", ",",         "E+",      "e-", ";", "\"", "'"}});
  targets.push_back(
      {"registry",
       {"; Zelvora settings store, version 1\n[Software\\Vendor\\Configuration]\n\"IDSZ\"=int:10000\n"
        "\"Title\"=str:\"text %22quoted%22\"\n\"Path\"=exp:\"%25HOME%25/x\"\n\"Blob\"=bin:0a1bff\n"
        "[Software\\Vendor\\Recent]\n\"File1\"=str:\"/tmp/a.zv\"\n[]\n\"root\"=int:-5\n"},
       RunRegistry,
       {"[", "]", "\\", "\"", "=", "int:", "str:", "exp:", "bin:", "%", "%2", "\n", "\r\n", ";", "\\a\\b\\c\\d"}});
  // The first seed has one section twice in different case and a line without an equals sign; the
  // second has an entry with an empty key.
  targets.push_back({"ini",
                     {"; comment\n[General]\nTitle = A refinement \nCycles=30\n\n[Recent]\nFile1=/tmp/a.zv\n# x\n"
                      "[general]\nDup=1\nnot a key\n",
                      "\xEF\xBB\xBF"
                      "[A]\r\nk=v\r\n[B]\r\n=empty\r\n"},
                     RunIni,
                     {"[", "]", "=", ";", "#", "\n", "\r\n", "\r", " ", "\t", "\xEF\xBB\xBF"}});
  return fuzzdriver::Main(argc, argv, "fuzz-rtl", targets);
}
