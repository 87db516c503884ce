// SHA-256 (FIPS 180-4).
#include "platform/rtl/sha256.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// The count must lie between 1 and 31, because shifting a 32-bit value by 32 is undefined; the
// calls in Block pass 2 to 25.
uint32_t Rotate(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

TSha256::TSha256()
    : FState{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

// Folds one block into FState and needs 64 readable bytes at p. The bytes become sixteen
// big-endian words, which are stretched to 64, one for each round.
void TSha256::Block(const unsigned char* p) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i)
    w[i] = (uint32_t(p[4 * i]) << 24) | (uint32_t(p[4 * i + 1]) << 16) | (uint32_t(p[4 * i + 2]) << 8) | p[4 * i + 3];
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = FState[0], b = FState[1], c = FState[2], d = FState[3], e = FState[4], f = FState[5], g = FState[6],
           h = FState[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t t1 =
        h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + RoundConstants[i] + w[i];
    const uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The shift runs from h down to a so that each variable is read before it is overwritten; e
    // must take the old d before d takes c.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding to the previous state, not replacing it, makes the result depend on every earlier
  // block.
  FState[0] += a;
  FState[1] += b;
  FState[2] += c;
  FState[3] += d;
  FState[4] += e;
  FState[5] += f;
  FState[6] += g;
  FState[7] += h;
}

void TSha256::Add(const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  FLength += size;
  while (size > 0) {
    // Takes only what still fits. With 60 bytes held and 10 given, 4 complete the block and the
    // other 6 start the next.
    const size_t take = std::min(size, sizeof FBuffer - FFill);
    std::memcpy(FBuffer + FFill, p, take);
    FFill += take;
    p += take;
    size -= take;
    if (FFill == sizeof FBuffer) {
      Block(FBuffer);
      FFill = 0;
    }
  }
}

std::string TSha256::HexDigest() {
  // Taken before the padding, since Add counts the padding bytes in FLength too. For 3 bytes this
  // is 24 bits, followed by 0x80, 52 zeros and the 8 length bytes, one full block. A 56-byte
  // message needs a second block.
  const uint64_t bits = FLength * 8;
  const unsigned char one = 0x80, zero = 0;
  Add(&one, 1);
  while (FFill != 56) Add(&zero, 1);
  unsigned char length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  // Fills positions 56 to 63, so Add runs the last Block and FState is final before it is read
  // below.
  Add(length, 8);
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (uint32_t v : FState)
    for (int shift = 28; shift >= 0; shift -= 4) hex += digits[(v >> shift) & 15];
  return hex;
}

std::string Sha256Hex(const std::string& bytes) {
  TSha256 sum;
  sum.Add(bytes.data(), bytes.size());
  return sum.HexDigest();
}
