// ADPCM coding of 8-bit sounds for PKN records: the inverse of the player's
// adpcm_decode (4-bit codes, low half of each byte first, the OKI step
// table, predictor and step index starting at 0).
#pragma once

#include <cstdint>
#include <vector>

// Codes `samples` (unsigned 8-bit, as the player stores them, 0x80 silence)
// into (n + 1) / 2 bytes. Each code is the one whose next predictor comes
// closest to the sample, looking one sample further ahead; an odd count is
// padded with one more code for the last sample.
std::vector<uint8_t> adpcm_encode(const std::vector<uint8_t>& samples);

// The samples that the player stores for `codes` (decoded, bit 7 inverted).
std::vector<uint8_t> adpcm_expand(const std::vector<uint8_t>& codes);
