// Unpacking update files from cabinet archives and LZ (SZDD) files, only where the update may write.
#include "webupdate/cabinet_files.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mspack.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/filetimes.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/textfile.h"
#include "webupdate/local_files.h"
#include "webupdate/update_writes.h"

namespace {

struct TCabDecompressor {
  mscab_decompressor* D = mspack_create_cab_decompressor(nullptr);
  ~TCabDecompressor() {
    if (D) mspack_destroy_cab_decompressor(D);
  }
};

}  // namespace

int ExtractCabinet(const std::string& cabinetFile, const std::string& targetFolder, const TUpdatePlaces& places,
                   std::string* why) {
  const auto fail = [&](const std::string& reason, int result = -1) {
    if (why) *why = reason;
    return result;
  };
  const std::string shown = ShownPath(cabinetFile);
  std::optional<TReadFile> file;
  try {
    file.emplace(cabinetFile);
  } catch (const EFileKind& e) {
    return fail(e.Message());
  } catch (const Exception&) {
    return fail(shown + " cannot be read");
  }
  TCabDecompressor cabd;
  if (!cabd.D) return fail(shown + " cannot be read: no memory for its decompressor");
  // The library opens by name, again for each entry it extracts, and keeps
  // the name it was given: the name of the very file judged, held as long.
  const std::string judged = file->Reopened();
  mscabd_cabinet* cab = cabd.D->open(cabd.D, const_cast<char*>(judged.c_str()));
  if (!cab) return fail(shown + " is no cabinet");
  struct TClose {
    TCabDecompressor& C;
    mscabd_cabinet* Cab;
    ~TClose() { C.D->close(C.D, Cab); }
  } closer{cabd, cab};
  const TTargetJudgement folder = places.Judge(targetFolder, TTargetKind::Folder);
  if (!folder) return fail(shown + " is to be extracted where " + folder.Refusal, CabinetRefused);
  // Every entry is judged where it would land before the first byte is written.
  std::vector<std::pair<mscabd_file*, TUpdateTarget>> entries;
  for (mscabd_file* f = cab->files; f; f = f->next) {
    const std::string entry = f->filename ? LocalPath(f->filename) : std::string();
    if (entry.empty() || entry.back() == '/')
      return fail(shown + " holds an entry without a file name", CabinetRefused);
    const TTargetJudgement judged = places.Judge(folder.Target->Path() + "/" + entry);
    if (!judged) return fail(shown + " holds " + entry + ": " + judged.Refusal, CabinetRefused);
    entries.push_back({f, *judged.Target});
  }
  for (const auto& [f, out] : entries) {
    const TTargetJudgement made = places.Judge(out.Folder(), TTargetKind::Folder);
    if (!made || !MakeFolders(*made.Target)) return fail(shown + ": the folder " + out.Folder() + " cannot be made");
    // Each file appears whole or not at all; the library writes it through the folder held.
    mscab_decompressor* d = cabd.D;
    mscabd_file* file = f;
    if (!FillAndPut(out, [d, file](const TReachedName& scratch) {
          return d->extract(d, file, const_cast<char*>(scratch.Folder.Through(scratch.Name).c_str())) == MSPACK_ERR_OK;
        }))
      return fail(shown + ": its entry " + LocalPath(f->filename) + " cannot be extracted");
    TDateTime when;
    // Cabinets keep DOS dates (years from 1980, seconds in twos): packed back
    // into that form so the one converter reads them; earlier years have no
    // DOS date and leave the file's time as extracted.
    const uint16_t dosDate = static_cast<uint16_t>(((f->date_y - 1980) << 9) | (f->date_m << 5) | f->date_d);
    const uint16_t dosTime = static_cast<uint16_t>((f->time_h << 11) | (f->time_m << 5) | (f->time_s / 2));
    if (f->date_y >= 1980 && DosDateTimeToDateTime(dosDate, dosTime, when)) SetFileDate(out, when);
  }
  return 0;
}

namespace {

struct TSzddDecompressor {
  msszdd_decompressor* D = mspack_create_szdd_decompressor(nullptr);
  ~TSzddDecompressor() {
    if (D) mspack_destroy_szdd_decompressor(D);
  }
};

// The header's missing character; false when the file is not SZDD.
bool ReadSzddHeader(TReadFile& file, char& missing) {
  unsigned char header[14];
  size_t n = 0;
  try {
    for (size_t got = 1; got > 0 && n < sizeof header; n += got) got = file.Read(header + n, sizeof header - n);
  } catch (const EInOutError&) {
    return false;
  }
  // The SZDD header: 8 signature bytes, the method ('A', the only one), the
  // character the compressor replaced by '_' at the end of the name, and the
  // expanded size.
  static const unsigned char signature[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
  if (n < sizeof header || std::memcmp(header, signature, 8) != 0 || header[8] != 'A') return false;
  missing = static_cast<char>(header[9]);
  return true;
}

}  // namespace

// An LZ file is named with the last character of its name replaced by "_" ("setup.ex_"); the header keeps that
// character.
std::string LZExpandedName(const std::string& fileName) {
  char missing;
  try {
    TReadFile file(fileName);
    if (!ReadSzddHeader(file, missing)) return std::string();
  } catch (const Exception&) {
    return std::string();
  }
  const std::string name = ExtractFileName(fileName);
  if (name.empty() || name.back() != '_') return std::string();  // would expand onto itself
  std::string expanded = name.substr(0, name.size() - 1);
  // The kept character must not turn the name into a path.
  if (missing != 0) {
    if (missing == '/' || missing == '\\' || static_cast<unsigned char>(missing) < 32) return std::string();
    expanded += missing;
  }
  if (expanded.empty() || expanded == "." || expanded == "..") return std::string();
  return ExtractFilePath(fileName) + expanded;
}

bool ExpandLZFileTo(const std::string& fileName, const TUpdateTarget& target) {
  if (target.Path() == fileName) return false;
  std::optional<TReadFile> file;
  try {
    file.emplace(fileName);
  } catch (const Exception&) {
    return false;
  }
  char missing;
  if (!ReadSzddHeader(*file, missing)) return false;
  TSzddDecompressor d;
  if (!d.D) return false;
  msszdd_decompressor* z = d.D;
  // The library opens by name: it gets the name of the very file judged.
  return FillAndPut(target, [z, &file](const TReachedName& scratch) {
    return z->decompress(z, const_cast<char*>(file->Reopened().c_str()),
                         const_cast<char*>(scratch.Folder.Through(scratch.Name).c_str())) == MSPACK_ERR_OK;
  });
}

bool ExpandLZFile(const std::string& fileName, const TUpdatePlaces& places, std::string* why) {
  const std::string expanded = LZExpandedName(fileName);
  if (expanded.empty()) return false;
  const TTargetJudgement target = places.Judge(expanded);
  const TTargetJudgement packed = places.Judge(fileName, TTargetKind::Delivered);
  if (!target || !packed) {
    if (why) *why = target ? packed.Refusal : ShownPath(fileName) + " expands to " + target.Refusal;
    return false;
  }
  if (!ExpandLZFileTo(fileName, *target.Target)) {
    if (why) *why = ShownPath(fileName) + " cannot be expanded";
    return false;
  }
  RemoveFile(*packed.Target);
  return true;
}
