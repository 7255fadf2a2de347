/*
 * Hashes a byte range in one EVP_Digest call and spells each digest byte as two hex digits, high
 * half first: 0xAF becomes "af".
 */
#include "platform/headless/sha256.h"

#include <openssl/evp.h>

std::string sha256_hex(const uint8_t* data, size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}
