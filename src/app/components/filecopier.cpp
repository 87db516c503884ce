// The file copy component: copies in blocks, asks before overwriting, reports progress and its own errors.
#include "app/components/filecopier.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sys/stat.h>

#include "platform/dialogs.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/textfile.h"
#include "platform/ui/application/sound.h"

namespace {

constexpr size_t kBlockSize = 16384;

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

ZV_CLASS_IMPL(TFileCopy, TComponent)

void TFileCopy::DeclareProperties(TClassInfo& c) {
  c.String<TFileCopy>("SourceFile", &TFileCopy::SourceFile, &TFileCopy::SetSourceFile, std::string());
  c.String<TFileCopy>("TargetFile", &TFileCopy::TargetFile, &TFileCopy::SetTargetFile, std::string());
  c.Boolean<TFileCopy>("ShowOverwrite", &TFileCopy::ShowOverwrite, &TFileCopy::SetShowOverwrite, true);
}

TFileCopy::TFileCopy(TComponent* AOwner) : TComponent(AOwner) {}

bool TFileCopy::Execute() {
  if (FSourceFile.empty()) {
    ShowMessage("I can't copy\rSource File name missing");
    return false;
  }
  if (FTargetFile.empty()) {
    ShowMessage("I can't copy\rTarget File name missing");
    return false;
  }
  if (CopyFile(FSourceFile, FTargetFile)) return true;
  ShowMessage("Execution failed");
  return false;
}

void TFileCopy::Progress(double readPercent, double writePercent) {
  auto* owner = dynamic_cast<TWinControl*>(Owner());
  if (!owner || !owner->HandleAllocated()) return;
  // Blocks past the size's estimate would count beyond 100.
  auto percent = [](double p) { return static_cast<WPARAM>(std::lround(std::min(p, 100.0))); };
  SendMessage(owner->Handle(), WM_FILECOPY_PROGRESS, percent(readPercent), static_cast<LPARAM>(percent(writePercent)));
}

void TFileCopy::Fail(const std::string& message) {
  MessageBeep(MB_OK);
  // The owner's busy cursor would otherwise stay over the message while the user reads it.
  const TCursor saved = ScreenCursor().Cursor();
  ScreenCursor().SetCursor(crDefault);
  ShowMessage(message);
  ScreenCursor().SetCursor(saved);
  if (auto* owner = dynamic_cast<TControl*>(Owner())) owner->Invalidate();
}

bool TFileCopy::CopyFile(const std::string& source, const std::string& target) {
  // "./a" and "a", or a link to the source, are the same file too; found before
  // anything is written, so the source is never truncated.
  if (source == target || SameFile(source, target)) {
    Fail("Error !!!\rCan't copy the file on itself");
    return false;
  }
  // A pipe or a device has no end to copy to (and a pipe would hold the open):
  // the one open for reading refuses either at once.
  std::unique_ptr<TReadFile> in;
  try {
    in = std::make_unique<TReadFile>(source);
  } catch (const EFileKind& e) {
    Fail(e.Message());
    return false;
  } catch (const Exception&) {
    Fail(source + " missing or damaged");
    return false;
  }
  const std::uint64_t size = in->Size();
  // The percentage per block; a source below one block is done in one step.
  const double step = size < kBlockSize ? 100.0 : 100.0 / (static_cast<double>(size) / kBlockSize);

  // A target the save will refuse (another user's link, a read-only file) is
  // refused now: asking whether to overwrite it would promise what cannot be.
  try {
    CheckSaveTarget(target);
  } catch (const EInOutError& e) {
    Fail("Error on creating " + target + "\r" + e.Message());
    return false;
  }
  if (FileExists(target) &&
      !AskBeforeRemoval("The file " + target + "\r" + " already exists. Overwrite ?", {mbYes, mbNo}, mtInformation))
    return false;

  // Block by block, each read and each write reported; the target appears
  // whole or not at all (the atomic save): a failure leaves the old one.
  struct EReadFailed {};
  double readProgress = 0, writeProgress = 0;
  bool atEnd = false;
  char buffer[kBlockSize];
  try {
    WriteFileAtomic(
        target,
        [&](std::string& piece) {
          if (atEnd) return false;
          size_t got = 0;
          try {
            // A block whole, unless the end comes first.
            for (size_t n = 1; got < kBlockSize && n > 0; got += n) n = in->Read(buffer + got, kBlockSize - got);
          } catch (const EInOutError&) {
            throw EReadFailed{};
          }
          readProgress += step;
          Progress(readProgress, writeProgress);
          atEnd = got < kBlockSize;
          if (got == 0) return false;
          piece.assign(buffer, static_cast<size_t>(got));
          return true;
        },
        [&](size_t) {
          writeProgress += step;
          Progress(readProgress, writeProgress);
        });
  } catch (const EReadFailed&) {
    Fail("Error reading \r" + source + "\r" + "Copy failed.");
    return false;
  } catch (const EInOutError& e) {
    // 101, the disk write error, comes once the target was made; any other code means it could not be made.
    if (e.ErrorCode == 101) Fail("Error writing \r" + target + "\r" + "Copy failed.");
    // Why it could not be made (a refused link, a missing folder) goes under the copier's own line.
    else Fail("Error on creating " + target + "\r" + e.Message());
    return false;
  }
  Progress(100, 100);
  return true;
}
