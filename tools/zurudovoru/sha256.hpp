// SPDX-License-Identifier: MIT
// SHA-256 (FIPS 180-4), for the hashes of the report page's own style and
// script that its Content-Security-Policy allows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace inspector {

std::array<uint8_t, 32> sha256(std::string_view data);
// Bytes in base64 (RFC 4648, with padding).
std::string base64(std::string_view bytes);
// The digest in base64, as a policy's 'sha256-...' source names it.
std::string sha256_base64(std::string_view data);

} // namespace inspector
