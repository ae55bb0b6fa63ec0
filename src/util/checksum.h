// CRC-32 as zip, PNG and Ethernet compute it (reflected polynomial 0xEDB88320, initial value and
// final XOR 0xFFFFFFFF), so a checksum made here can be compared with any other tool's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvana {

// Continues a running CRC: Crc32(Crc32(0, a), b) == Crc32(0, a + b).
uint32_t Crc32(uint32_t crc, const void* data, size_t size);

// The CRC-32 of the text's bytes as eight upper-case hexadecimal digits ("CBF43926").
std::string CRC32FromString(std::string_view sValue);

}  // namespace corvana
