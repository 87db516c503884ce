// The web update's additive CRC-32 of a buffer or a file.
#include "webupdate/crc32.h"

#include <array>
#include <cstdio>

#include "platform/rtl/textfile.h"

namespace {

const std::array<uint32_t, 256>& Table() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i;
      // 0xEDB88320 is the reflected CRC-32 polynomial (the one zip uses).
      for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
      t[i] = r;
    }
    return t;
  }();
  return table;
}

}  // namespace

void TAdditiveCRC32::Add(const void* data, size_t size) {
  const auto& t = Table();
  const auto* p = static_cast<const unsigned char*>(data);
  uint32_t r = FRegister;
  // "+=" where the usual CRC has "=": the sums in the update control files
  // were made so, and a correct CRC would reject every file.
  for (size_t i = 0; i < size; ++i) r += t[(r ^ p[i]) & 255] ^ (r >> 8);
  FRegister = r;
}

int32_t BufferCRC32(const void* data, size_t size) {
  TAdditiveCRC32 crc;
  crc.Add(data, size);
  return crc.Value();
}

int32_t FileCRC32(const std::string& fileName) {
  try {
    TReadFile f(fileName);
    TAdditiveCRC32 crc;
    unsigned char block[65536];
    for (size_t n; (n = f.Read(block, sizeof block)) > 0;) crc.Add(block, n);
    return crc.Value();
  } catch (const Exception&) {
    return 0;
  }
}
