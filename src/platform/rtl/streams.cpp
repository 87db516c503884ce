// Byte streams: the little-endian typed helpers, and the memory, file and string streams.
#include "platform/rtl/streams.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/textfile.h"

namespace {

// Little-endian encoding independent of the host's byte order.
template <typename U>
void PutLE(uint8_t* out, U v) {
  // The lowest byte goes first: 0x1234 is stored as 34 12.
  for (size_t i = 0; i < sizeof(U); ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

template <typename U>
U GetLE(const uint8_t* in) {
  U v = 0;
  // Each byte is widened to U before the shift; a plain int could not hold the upper bytes of a
  // 64-bit value.
  for (size_t i = 0; i < sizeof(U); ++i) v = static_cast<U>(v | (static_cast<U>(in[i]) << (8 * i)));
  return v;
}

template <typename U>
U ReadLE(TStream& s) {
  uint8_t buf[sizeof(U)];
  // Raises on a short read, so GetLE never sees a partly filled buffer.
  s.ReadBuffer(buf, sizeof(U));
  return GetLE<U>(buf);
}

template <typename U>
void WriteLE(TStream& s, U v) {
  uint8_t buf[sizeof(U)];
  PutLE<U>(buf, v);
  s.WriteBuffer(buf, sizeof(U));
}

std::string SysReason(int err) { return std::strerror(err); }

// A reason as a sentence of its own: "It is a folder."
std::string Sentence(std::string why) {
  if (!why.empty() && why[0] >= 'a' && why[0] <= 'z') why[0] = static_cast<char>(why[0] - 'a' + 'A');
  return why + ".";
}

// Why a file could not be opened: a path past the system's limit says so
// with the limit, one that is no stored file what it is, one not written in
// place for another name it has that it has one, any other failure in the
// system's words.
std::string OpenReason(const std::string& fileName, int err) {
  // Each helper's empty answer means its reason does not apply, and the next is tried. The path
  // length and the other name are asked about only for their own error codes, the kind of file for
  // any error.
  if (const std::string why = err == ENAMETOOLONG ? PathTooLong(fileName) : std::string(); !why.empty())
    return Sentence(why);
  if (const std::string why = SpecialFileAt(fileName); !why.empty()) return Sentence(why);
  if (const std::string why = err == EMLINK ? OtherNameAt(fileName) : std::string(); !why.empty()) return Sentence(why);
  return SysReason(err);
}

// New position for a stream whose data ends at size; raises on a negative
// one (or one beyond the 64-bit range).
int64_t SeekTarget(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size) {
  int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position : size;
  int64_t target;
  // The overflow test comes first because target is meaningful only without one. With size 10, an
  // offset of -4 from the end gives 6, while -11 gives -1 and raises. There is no upper check
  // against size.
  if (__builtin_add_overflow(base, offset, &target) || target < 0) throw EStreamError("Stream seek error");
  return target;
}

// The data grown to end bytes: a memory failure is a stream error, as in
// the class library, not a crash of the caller.
template <class Buffer>
void Grow(Buffer& data, int64_t end) {
  try {
    // Serves both the vector and the string, and shrinks as well as grows. Added bytes are zero,
    // which fills any gap left by a seek past the end. A size above the container's maximum raises
    // length_error, a failed allocation bad_alloc, hence the two handlers.
    data.resize(static_cast<size_t>(end));
  } catch (const std::bad_alloc&) {
    throw EStreamError("Out of memory while expanding memory stream");
  } catch (const std::length_error&) {
    throw EStreamError("Out of memory while expanding memory stream");
  }
}

}  // namespace

// --- TStream

int64_t TStream::Position() { return Seek(0, soCurrent); }

// Measures by seeking to the end, so the old position must be noted first and restored last;
// otherwise asking for the size would move the next read or write.
int64_t TStream::Size() {
  int64_t pos = Seek(0, soCurrent);
  int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(int64_t) { throw EStreamError(ClassName() + " does not support changing its size"); }

void TStream::ReadBuffer(void* buffer, int64_t count) {
  // A zero or negative count does nothing and never reaches Read. After a short read the bytes
  // that did arrive are already consumed, and the position is not put back.
  if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  // Covers an empty source as well as a negative count.
  if (count <= 0) return 0;
  const int64_t total = count;
  // The buffer holds at most 1 MiB, whatever the count. Copying 2.5 MiB takes two full pieces and
  // one half piece.
  std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(count, 1 << 20)));
  while (count > 0) {
    int64_t n = std::min<int64_t>(count, static_cast<int64_t>(buf.size()));
    // If the source runs short here, the pieces already written stay in this stream.
    source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    count -= n;
  }
  return total;
}

uint8_t TStream::ReadByte() { return ReadLE<uint8_t>(*this); }
uint16_t TStream::ReadWord() { return ReadLE<uint16_t>(*this); }
// Signed values travel as their unsigned bit pattern: bytes FE FF read as 0xFFFE, which becomes
// -2.
int16_t TStream::ReadSmallInt() { return static_cast<int16_t>(ReadLE<uint16_t>(*this)); }
int32_t TStream::ReadInteger() { return static_cast<int32_t>(ReadLE<uint32_t>(*this)); }
uint32_t TStream::ReadCardinal() { return ReadLE<uint32_t>(*this); }
int64_t TStream::ReadInt64() { return static_cast<int64_t>(ReadLE<uint64_t>(*this)); }
bool TStream::ReadBoolean() { return ReadByte() != 0; }

float TStream::ReadSingle() {
  uint32_t bits = ReadLE<uint32_t>(*this);
  float v;
  // Copies the bits and converts nothing: 0x3F800000 becomes 1.0, where a cast would give the
  // number 1065353216.
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

double TStream::ReadDouble() {
  uint64_t bits = ReadLE<uint64_t>(*this);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

long double TStream::ReadExtended() {
  uint8_t buf[10];
  ReadBuffer(buf, 10);
  return BytesToExtended(buf);
}

std::string TStream::ReadShortString() {
  uint8_t len = ReadByte();
  return ReadString(len);
}

std::string TStream::ReadString(int64_t length) {
  // A zero length returns before anything is read, so an empty short string consumes only its
  // length byte.
  if (length <= 0) return std::string();
  // A damaged length must not allocate more than the stream can hold.
  if (length > Size() - Position()) throw EReadError("Stream read error");
  std::string s(static_cast<size_t>(length), '\0');
  ReadBuffer(s.data(), length);
  return s;
}

void TStream::WriteByte(uint8_t v) { WriteLE<uint8_t>(*this, v); }
void TStream::WriteWord(uint16_t v) { WriteLE<uint16_t>(*this, v); }
void TStream::WriteSmallInt(int16_t v) { WriteLE<uint16_t>(*this, static_cast<uint16_t>(v)); }
void TStream::WriteInteger(int32_t v) { WriteLE<uint32_t>(*this, static_cast<uint32_t>(v)); }
void TStream::WriteCardinal(uint32_t v) { WriteLE<uint32_t>(*this, v); }
void TStream::WriteInt64(int64_t v) { WriteLE<uint64_t>(*this, static_cast<uint64_t>(v)); }
void TStream::WriteBoolean(bool v) { WriteByte(v ? 1 : 0); }

void TStream::WriteSingle(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  WriteLE<uint32_t>(*this, bits);
}

void TStream::WriteDouble(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  WriteLE<uint64_t>(*this, bits);
}

void TStream::WriteExtended(long double v) {
  uint8_t buf[10];
  ExtendedToBytes(v, buf);
  WriteBuffer(buf, 10);
}

int TStream::WriteShortString(const std::string& s) {
  size_t len = s.size();
  if (len > 255) {
    len = 255;
    // Back off continuation bytes so a character is never split.
    while (len > 0 && (static_cast<uint8_t>(s[len]) & 0xC0) == 0x80) --len;
  }
  WriteByte(static_cast<uint8_t>(len));
  WriteBuffer(s.data(), static_cast<int64_t>(len));
  return static_cast<int>(len);
}

void TStream::WriteString(const std::string& s) { WriteBuffer(s.data(), static_cast<int64_t>(s.size())); }

// Builds the significand and the exponent apart and joins the sign at the end. Zero passes through
// all the branches with both at 0, and signbit still keeps the sign of a negative zero.
void TStream::ExtendedToBytes(long double v, uint8_t out[10]) {
  uint64_t mant = 0;
  int exp = 0;
  const bool negative = std::signbit(v);
  if (std::isnan(v)) {
    exp = 0x7FFF;
    mant = 0xC000000000000000ull;  // quiet NaN
  } else if (std::isinf(v)) {
    exp = 0x7FFF;
    mant = 0x8000000000000000ull;
  } else if (v != 0) {
    int e = 0;
    long double m = std::frexp(std::fabs(v), &e);  // m in [0.5, 1)
    // 64 significant bits; anything beyond (long double wider than x87) is cut.
    mant = static_cast<uint64_t>(std::ldexp(m, 64));
    // frexp gives a fraction from 0.5 up to 1, while the format counts from 1 up to 2, so the
    // exponent is one lower and the bias 16383 becomes 16382. For 1.0, m is 0.5 and e is 1, giving
    // the significand 0x8000000000000000 and the exponent 16383.
    int biased = e + 16382;
    // An exponent too large for the format is stored as infinity.
    if (biased >= 0x7FFF) {
      exp = 0x7FFF;
      mant = 0x8000000000000000ull;
    } else if (biased <= 0) {
      // Too small for a normal exponent, so the significand moves right and the exponent field
      // stays 0. A biased value of 0 shifts by 1. Shifts of 64 or more are undefined in C++, so
      // they give 0 explicitly.
      int shift = 1 - biased;
      mant = shift >= 64 ? 0 : mant >> shift;
      exp = 0;
    } else {
      exp = biased;
    }
  }
  PutLE<uint64_t>(out, mant);
  PutLE<uint16_t>(out + 8, static_cast<uint16_t>(exp | (negative ? 0x8000 : 0)));
}

long double TStream::BytesToExtended(const uint8_t in[10]) {
  uint64_t mant = GetLE<uint64_t>(in);
  uint16_t se = GetLE<uint16_t>(in + 8);
  int exp = se & 0x7FFF;
  long double v;
  if (exp == 0x7FFF) {
    // The shift drops the explicit integer bit; if no fraction bits remain the value is infinity,
    // otherwise NaN.
    v = (mant << 1) == 0 ? HUGE_VALL : std::nanl("");
  } else if (exp == 0) {
    // An exponent field of 0 scales like a field of 1: 1 - 16383 - 63 is -16445. Zero also comes
    // through here.
    v = std::ldexp(static_cast<long double>(mant), -16445);
  } else {
    // The significand is taken as a whole number, so 63 comes off besides the bias. For 1.0, 2^63
    // is scaled by 2^-63.
    v = std::ldexp(static_cast<long double>(mant), exp - 16383 - 63);
  }
  return (se & 0x8000) ? -v : v;
}

// --- TMemoryStream

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  int64_t size = Size();
  // A position past the end is legal after a seek and reads nothing; the test also keeps the
  // subtraction below positive.
  if (count <= 0 || FPosition >= size) return 0;
  int64_t n = std::min(count, size - FPosition);
  std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int64_t end;
  // Returning 0 on overflow lets WriteBuffer report it as a write error.
  if (__builtin_add_overflow(FPosition, count, &end)) return 0;
  // Grows only when the write passes the end, so overwriting in the middle keeps the size. With 4
  // bytes held and the position at 10, writing 2 gives 12 bytes, with 4 to 9 zero. FPosition moves
  // last, so a failed growth leaves it unchanged.
  if (end > Size()) Grow(FData, end);
  std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  FPosition = SeekTarget(offset, origin, FPosition, Size());
  return FPosition;
}

void TMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0) throw EStreamError("Stream size error");
  Grow(FData, newSize);
  if (FPosition > newSize) FPosition = newSize;
}

void TMemoryStream::Clear() {
  FData.clear();
  // clear alone keeps the capacity; this asks for the memory to be given back.
  FData.shrink_to_fit();
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  int64_t count = source.Size();
  // Reads into a separate buffer and swaps only when all of it has arrived, so a failed read
  // leaves the old contents and position.
  std::vector<uint8_t> data(static_cast<size_t>(count));
  source.ReadBuffer(data.data(), count);
  FData.swap(data);
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& dest) { dest.WriteBuffer(FData.data(), Size()); }

void TMemoryStream::SaveToFile(const std::string& fileName) { SaveBytesToFile(fileName, FData.data(), Size()); }

void SaveBytesToFile(const std::string& fileName, const void* data, int64_t size) {
  try {
    // A negative size counts as 0; cast to size_t it would turn into a huge length.
    WriteFileAtomic(fileName, data, static_cast<size_t>(std::max<int64_t>(size, 0)));
  } catch (const EInOutError& e) {
    throw EFCreateError("Cannot create file \"" + fileName + "\". " +
                        (e.SysError != 0 ? SysReason(e.SysError) + "." : e.Message()));
  }
}

// --- TFileStream

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : FFileName(fileName) {
  // All the fmCreate bits must be set. Share flags lie in the low byte and do not disturb the
  // test: 0xFF20 still creates.
  if ((mode & fmCreate) == fmCreate) {
    FHandle = OpenFileForWriting(fileName, O_RDWR | O_CREAT | O_TRUNC, 0666);
    if (FHandle < 0) throw EFCreateError("Cannot create file \"" + fileName + "\". " + OpenReason(fileName, errno));
    return;
  }
  // The low two bits hold the access, which strips the share flags. Anything other than the two
  // writing modes opens for reading.
  const uint16_t access = mode & 0x3;
  if (access != fmOpenWrite && access != fmOpenReadWrite) {
    // Through the one open for reading: a pipe, a device or a folder is
    // refused at once, without waiting.
    try {
      // The descriptor must outlive this temporary reader; from here on the stream owns it and its
      // destructor closes it.
      FHandle = TReadFile(fileName).Release();
    } catch (const EFileKind& e) {
      throw EFOpenError("Cannot open file \"" + fileName + "\". " + Sentence(e.Reason));
    } catch (const EInOutError& e) {
      throw EFOpenError("Cannot open file \"" + fileName + "\". " + OpenReason(fileName, e.SysError));
    }
    return;
  }
  // A stored regular file only, opened without waiting (OpenFileForWriting).
  FHandle = OpenFileForWriting(fileName, access == fmOpenWrite ? O_WRONLY : O_RDWR, 0);
  if (FHandle < 0) throw EFOpenError("Cannot open file \"" + fileName + "\". " + OpenReason(fileName, errno));
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  while (done < count) {
    // One call may return less than asked, so the loop continues until count is reached. An
    // interrupted call is repeated; end of file or any other error stops it, and the caller sees
    // only a short count. Each request is capped at 1 GiB.
    ssize_t n = ::read(FHandle, p + done, static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  auto* p = static_cast<const uint8_t*>(buffer);
  while (done < count) {
    // Works as Read does: partial writes continue from where they stopped, and a failure shows as
    // a short count, which WriteBuffer turns into an exception.
    ssize_t n = ::write(FHandle, p + done, static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  // The system keeps the position with the descriptor, so there is no position field to hold in
  // step. A negative target is refused by lseek itself.
  off_t pos = ::lseek(FHandle, static_cast<off_t>(offset), whence);
  if (pos < 0) throw EStreamError("Stream seek error: " + SysReason(errno));
  return pos;
}

void TFileStream::SetSize(int64_t newSize) {
  int64_t pos = Seek(0, soCurrent);
  if (newSize < 0 || ::ftruncate(FHandle, static_cast<off_t>(newSize)) != 0)
    throw EStreamError("Cannot change the size of \"" + FFileName + "\". " + SysReason(errno));
  // ftruncate does not move the file offset, so a position past the new end has to be pulled back
  // here.
  if (pos > newSize) Seek(newSize, soBeginning);
}

// --- TStringStream

int64_t TStringStream::Read(void* buffer, int64_t count) {
  int64_t size = Size();
  if (count <= 0 || FPosition >= size) return 0;
  int64_t n = std::min(count, size - FPosition);
  std::memcpy(buffer, FDataString.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

// Follows the same rules as the memory stream's Write: it overwrites in place, extends the string
// only past its end, and returns 0 if the end would overflow.
int64_t TStringStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int64_t end;
  if (__builtin_add_overflow(FPosition, count, &end)) return 0;
  if (end > Size()) Grow(FDataString, end);
  std::memcpy(FDataString.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

int64_t TStringStream::Seek(int64_t offset, TSeekOrigin origin) {
  FPosition = SeekTarget(offset, origin, FPosition, Size());
  return FPosition;
}

void TStringStream::SetSize(int64_t newSize) {
  if (newSize < 0) throw EStreamError("Stream size error");
  Grow(FDataString, newSize);
  // Only a cut can move the position: at 8, a new size of 5 moves it to 5, while growing leaves it
  // at 8.
  if (FPosition > newSize) FPosition = newSize;
}
