// Many rows of one stepped copy in one call, as zoom draws them: every row
// has the same count and step, destination rows lie a fixed pitch apart and
// each reads from a source row of its own. The result is that of scale_row
// (or scale_row_keyed) called for row 0, then row 1, and so on; the step's
// form, its gather plan and the overlap test are settled once for all rows.
#pragma once

#include <cstdint>

struct ScaleRows {
    const uint8_t* src;       // source row 0's first byte
    intptr_t src_pitch;       // bytes from one source row to the next
    const int32_t* src_rows;  // per destination row, the source row it reads
    uint8_t* dst;             // destination row 0's first byte
    intptr_t dst_pitch;       // bytes from one destination row to the next
    uint32_t rows;            // destination rows; 0 does nothing
    uint32_t count;           // bytes per destination row; 0 does nothing
    uint32_t step_frac;       // as for scale_row: only the low 16 bits count
    int32_t step_int;
};

// Destination row i is job.dst + i * dst_pitch, read from
// job.src + src_rows[i] * src_pitch with the step.
void scale_rows(const ScaleRows& job);
void scale_rows_keyed(const ScaleRows& job, uint32_t key);
