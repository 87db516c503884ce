// SHA-256 (FIPS 180-4): the digest the build writes for each file it
// installs beside the program, so an update can tell an installed file from
// one changed since, and the one a save keeps of the file it replaces, so
// that a file changed in place meanwhile is told from the one read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A running SHA-256: bytes added as they pass by, the digest read once at the end.
class TSha256 {
public:
  // The empty sum.
  TSha256();
  // Adds the bytes, in the order they come.
  void Add(const void* data, size_t size);
  // The digest as 64 lower-case hexadecimal digits; ends the running sum.
  std::string HexDigest();

private:
  void Block(const unsigned char* p);
  uint32_t FState[8];
  unsigned char FBuffer[64];
  size_t FFill = 0;
  uint64_t FLength = 0;
};

// The digest of the bytes, as HexDigest gives it.
std::string Sha256Hex(const std::string& bytes);
