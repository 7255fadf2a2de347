// SHA-256 digests as lowercase hex, for the tools' JSON reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string sha256_hex(const uint8_t* data, size_t size);
