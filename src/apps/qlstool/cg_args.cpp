/*
 * Lends a caller's vector to the CG decoder by pointing the global frame buffer at it for one
 * call, then puts the old buffer back.
 */
#include "apps/qlstool/cg_args.h"

#include "picture/cg.h"
#include "picture/frame_buffer.h"

int decode_into(std::vector<uint8_t>& buffer, int32_t x, int32_t y,
                const std::vector<uint8_t>& stream) {
    uint8_t* saved = frame_buffer;
    uint32_t saved_bytes = frame_buffer_bytes;
    frame_buffer = buffer.data();
    frame_buffer_bytes = FB_BYTES;
    int result = cg_decode(x, y, stream.data(), stream.size());
    frame_buffer = saved;
    frame_buffer_bytes = saved_bytes;
    return result;
}
