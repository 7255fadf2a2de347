// The encoder chooses instructions by a shortest-path search over the write
// position of each band, with the cost of every instruction in half-bytes (a
// nibble operand costs one, since two share a byte); of equal sizes it takes
// fewer instructions, then fewer that read the pair just written (the decoder
// waits for that pair's store). Copies are tried for every distance with the
// longest run of each length class and every short length; pairs take the
// cheapest of all pair forms. The two colour tables are chosen from the
// colours the previous search had to spell out, and the search is repeated
// with them.
#include "authoring/cg_encode.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

#include "picture/cg.h"
#include "picture/cg_opcodes.h"
#include "picture/frame_buffer.h"

namespace {

constexpr int64_t PLANE = FB_BYTES;
constexpr int64_t BAND_BYTES = static_cast<int64_t>(CG_BAND_ROWS) * FB_PITCH;
constexpr uint32_t INF = std::numeric_limits<uint32_t>::max();

// Where one pixel of a pair comes from. The order matters: the first four index the neighbour
// array in best_pair, values up to P1 mean the pair just before, and values from TA on mean a
// spelled-out colour.
enum Src : uint8_t { P2, P1, U, UR, TA, TB, LIT };

// Each form has at most one table or literal side, so one operand is enough, and at least one side
// that reads a neighbour.
struct PairForm {
    uint8_t op;
    Src l, r;
};

// The pair forms with one source per pixel.
constexpr PairForm PAIR_FORMS[] = {
    {0xD0, P2, P2},  {0xD1, P1, P1},  {0xD2, P1, P2}, {0xD3, P2, TA},  {0xD4, P2, TB},
    {0xD5, P2, LIT}, {0xD6, P1, TA},  {0xD7, P1, TB}, {0xD8, P1, LIT}, {0xD9, TA, P1},
    {0xDA, TB, P1},  {0xDB, LIT, P1}, {0xDC, TA, P2}, {0xDD, TB, P2},  {0xDE, LIT, P2},
    {0xDF, U, U},    {0xE0, UR, UR},  {0xE1, UR, U},  {0xE2, U, TA},   {0xE3, U, TB},
    {0xE4, U, LIT},  {0xE5, UR, TA},  {0xE6, UR, TB}, {0xE7, UR, LIT}, {0xE8, TA, UR},
    {0xE9, TB, UR},  {0xEA, LIT, UR}, {0xEB, TA, U},  {0xEC, TB, U},   {0xED, LIT, U},
};

// The best known way to reach one position of a band. `from` is an offset from the band's start,
// and a cost of INF means that the position has not been reached.
struct Step {
    uint32_t cost = INF;
    uint32_t from = 0;
    uint16_t arg = 0;
    uint8_t op = 0;
};

// The 32 colours as the stream stores them, with reverse lookups from colour to table index, -1
// when absent. A fresh object finds no colour at all, so a search with it spells by literals.
struct Tables {
    std::array<uint8_t, 32> entries{};  // A then B
    std::array<int8_t, 256> in_a, in_b;
    Tables() {
        in_a.fill(-1);
        in_b.fill(-1);
    }
    // Only the first `used` entries can be looked up, though all 32 are written to the stream.
    // Index 18 becomes entry 2 of table B. Going downwards lets the lowest index win if a colour
    // occurs twice.
    void set(const std::array<uint8_t, 32>& e, int used) {
        entries = e;
        in_a.fill(-1);
        in_b.fill(-1);
        for (int i = used - 1; i >= 0; --i) {
            if (i < 16)
                in_a[e[i]] = static_cast<int8_t>(i);
            else
                in_b[e[i]] = static_cast<int8_t>(i - 16);
        }
    }
};

// Holds the picture laid out at frame buffer pitch and the copy runs, which do not depend on the
// tables, so one object serves several calls of encode.
class Encoder {
public:
    explicit Encoder(const IndexedImage& img) {
        // The few extra cells let code look at the pixel after the last one without leaving the
        // array; they count as transparent.
        value_.assign(PLANE + 4, 0);
        opaque_.assign(PLANE + 4, 0);
        for (uint32_t y = 0; y < img.height; ++y)
            for (uint32_t x = 0; x < img.width; ++x) {
                int64_t p = static_cast<int64_t>(y) * FB_PITCH + x;
                value_[p] = img.at(x, y);
                opaque_[p] = img.alpha[value_[p]] != 0;
            }
        for (int g = 0; g < 16; ++g) {
            const int64_t d = CG_COPY_DISTANCE[g];
            std::vector<uint32_t>& run = runs_[g];
            run.assign(PLANE + 1, 0);
            // run[p] is the number of pixels from p on that equal the opaque pixel d before them.
            // It builds on run[p + 1], hence the downward loop, and stopping at d keeps p - d from
            // going negative.
            for (int64_t p = PLANE - 1; p >= d; --p)
                if (opaque_[p] && opaque_[p - d] && value_[p] == value_[p - d])
                    run[p] = run[p + 1] + 1;
        }
    }

    // One full encoding with the given tables; counts the colours that had
    // to come from a table or a literal.
    std::vector<uint8_t> encode(const Tables& t, uint16_t param,
                                std::array<uint32_t, 256>& spelled) {
        // Only the address is kept, so the tables must outlive the call. The output is the 32
        // table entries, the bands in order, each closed by its end code, and `param` with the low
        // byte first.
        tables_ = &t;
        spelled.fill(0);
        std::vector<uint8_t> out(t.entries.begin(), t.entries.end());
        for (int band = 0; band < CG_BANDS; ++band) {
            int64_t start = band * BAND_BYTES;
            // The last band runs to the end of the plane, whatever the band size leaves over.
            int64_t end = band + 1 < CG_BANDS ? start + BAND_BYTES : PLANE;
            int64_t last = -1;
            for (int64_t p = end - 1; p >= start; --p)
                if (opaque_[p]) {
                    last = p;
                    break;
                }
            // Nothing is needed after the last opaque pixel, and a wholly transparent band is its
            // end code alone.
            if (last >= 0) emit_band(start, end, last, out, spelled);
            out.push_back(CG_OP_BAND_END);
        }
        out.push_back(static_cast<uint8_t>(param));
        out.push_back(static_cast<uint8_t>(param >> 8));
        return out;
    }

private:
    bool known(int64_t p) const { return p >= 0 && opaque_[p]; }

    void relax(int64_t base, int64_t from, int64_t to, uint32_t cost, uint8_t op, uint16_t arg,
               uint32_t chain = 0) {
        // One half-byte weighs 1024 and one instruction 4. A single instruction of 4 half-bytes
        // that reads the last pair costs 4096 + 4 + 2 = 4102, two plain ones of 2 half-bytes cost
        // 2 * 2052 = 4104, so the single one wins. On a full tie the step found first stays.
        Step& s = steps_[to - base];
        // Size first (in half-bytes); of equal sizes, fewer instructions, and
        // of those, fewer that read the pair just written (the decoder waits
        // for that pair's store).
        uint32_t c = steps_[from - base].cost + cost * 1024 + 4 + chain;
        if (c < s.cost) {
            s.cost = c;
            s.from = static_cast<uint32_t>(from - base);
            s.op = op;
            s.arg = arg;
        }
    }

    // The cheapest instruction writing the pair at t (both pixels opaque).
    void best_pair(int64_t t, uint32_t& cost, uint8_t& op, uint16_t& arg, bool& chain) const {
        const Tables& tb = *tables_;
        chain = false;
        const uint8_t l = value_[t], r = value_[t + 1];
        // The fallback fits any pair: opcode and two literal bytes, 6 half-bytes. The left colour
        // is the low byte, so 0x12 and 0x34 give 0x3412 and are written in pixel order.
        cost = 6;
        op = 0xF2;
        arg = static_cast<uint16_t>(l | (r << 8));
        const int al = tb.in_a[l], bl = tb.in_b[l], ar = tb.in_a[r], br = tb.in_b[r];
        if (l == r) {
            if (al >= 0 || bl >= 0) {
                cost = 3;
                op = al >= 0 ? 0xFB : 0xFC;
                arg = static_cast<uint16_t>(al >= 0 ? al : bl);
            } else {
                cost = 4;
                op = 0xFD;
                arg = l;
            }
        } else if ((al >= 0 || bl >= 0) && (ar >= 0 || br >= 0)) {
            // Both indices share one byte, left in the low half. Left at 3 in table A and right at
            // 5 in table B give opcode 0xF0 with operand 0x53.
            int lo = al >= 0 ? al : bl, hi = ar >= 0 ? ar : br;
            cost = 4;
            op = al >= 0 ? (ar >= 0 ? 0xEE : 0xF0) : (ar >= 0 ? 0xEF : 0xF1);
            arg = static_cast<uint16_t>(lo | (hi << 4));
        }
        const bool k2 = known(t - 2), k1 = known(t - 1), ku = known(t - FB_PITCH),
                   kur = known(t + 1 - FB_PITCH);
        // -1 marks a neighbour outside the plane or transparent. It equals no colour, so forms
        // that would read such a pixel fail by themselves.
        const int v[4] = {k2 ? value_[t - 2] : -1, k1 ? value_[t - 1] : -1,
                          ku ? value_[t - FB_PITCH] : -1, kur ? value_[t + 1 - FB_PITCH] : -1};
        // Each entry of PAIR_FORMS reads a neighbour, so with none known the choice made above
        // stands.
        if (v[0] < 0 && v[1] < 0 && v[2] < 0 && v[3] < 0) return;
        for (const PairForm& f : PAIR_FORMS) {
            uint32_t c = 2;
            int a = 0;
            // Tests whether source `s` can supply the colour `want`, adding the operand's
            // half-bytes to `c` and leaving the operand in `a`.
            auto side = [&](Src s, uint8_t want) {
                switch (s) {
                    case TA:
                        if (tb.in_a[want] < 0) return false;
                        c += 1;
                        a = tb.in_a[want];
                        return true;
                    case TB:
                        if (tb.in_b[want] < 0) return false;
                        c += 1;
                        a = tb.in_b[want];
                        return true;
                    case LIT:
                        c += 2;
                        a = want;
                        return true;
                    default:
                        return v[s] == want;
                }
            };
            const bool reads_last = f.l <= P1 || f.r <= P1;
            // At equal cost a form replaces the current choice only if it drops the dependence on
            // the pair just written.
            if (side(f.l, l) && side(f.r, r) && (c < cost || (c == cost && chain && !reads_last))) {
                cost = c;
                op = f.op;
                arg = static_cast<uint16_t>(a);
                chain = reads_last;
                // 2 half-bytes is the bare opcode, so nothing later in the list can do better.
                if (cost == 2 && !chain) return;
            }
        }
    }

    // Shortest path over the positions of one band. Every instruction moves forward, so by the
    // time the loop reaches a position its cost is final. The chosen steps are then traced back
    // and written out in order.
    void emit_band(int64_t start, int64_t end, int64_t last, std::vector<uint8_t>& out,
                   std::array<uint32_t, 256>& spelled) {
        const Tables& tb = *tables_;
        // Offsets run from 0 to last + 2 - start, since a pair that begins on the last opaque
        // pixel ends one past it.
        const int64_t n = last + 3 - start;
        steps_.assign(n, Step{});
        steps_[0].cost = 0;
        auto opq = [&](int64_t p) { return p < end && opaque_[p]; };
        // A pair with one opaque pixel of `colour`: spelled from table A (`op`),
        // table B (`op` + 1) or literally (`op` + 2).
        auto relax_one_colour = [&](int64_t t, uint8_t colour, uint8_t op) {
            if (tb.in_a[colour] >= 0)
                relax(start, t, t + 2, 3, op, static_cast<uint16_t>(tb.in_a[colour]));
            else if (tb.in_b[colour] >= 0)
                relax(start, t, t + 2, 3, static_cast<uint8_t>(op + 1),
                      static_cast<uint16_t>(tb.in_b[colour]));
            else
                relax(start, t, t + 2, 4, static_cast<uint8_t>(op + 2), colour);
        };
        int64_t next_opaque = -1;  // first opaque position >= t, for skips
        for (int64_t t = start; t <= last; ++t) {
            if (steps_[t - start].cost == INF) continue;
            const bool o0 = opq(t), o1 = opq(t + 1);
            if (!o0) {
                // The scan stops at `last` at the latest, which is opaque. The result is kept
                // until t passes it, so a long gap is scanned once.
                if (next_opaque < t) {
                    next_opaque = t;
                    while (!opq(next_opaque)) ++next_opaque;
                }
                // Stopping one short lets a pair with only its right pixel opaque take over. Over
                // a gap of 7, the full skip is odd and costs 6; a skip of 6 costs 4, with operand
                // 3. The other two targets are the furthest that each operand size reaches.
                const int64_t cands[] = {next_opaque, next_opaque - 1, t + 510, t + 65535};
                for (int64_t s : cands) {
                    int64_t k = s - t;
                    if (k <= 0 || s > next_opaque) continue;
                    if (k % 2 == 0 && k <= 510)
                        relax(start, t, s, 4, CG_OP_SKIP_PAIRS, static_cast<uint16_t>(k / 2));
                    else if (k <= 65535)
                        relax(start, t, s, 6, CG_OP_SKIP, static_cast<uint16_t>(k));
                }
                if (o1) relax_one_colour(t, value_[t + 1], 0xF8);
                continue;
            }
            // A copy needs both pixels opaque, so this one-colour pair is the only choice here.
            if (!o1) {
                relax_one_colour(t, value_[t], 0xF5);
                continue;
            }
            uint32_t pc;
            uint8_t pop;
            uint16_t parg;
            bool pchain;
            best_pair(t, pc, pop, parg, pchain);
            relax(start, t, t + 2, pc, pop, parg, pchain ? 2 : 0);
            const int64_t room = (end - t) / 2;
            for (int g = 0; g < 16; ++g) {
                // Runs are counted in pixels, copies in pairs, so a run of 5 allows 2. `room`
                // keeps a copy inside its band.
                int64_t most = runs_[g][t] / 2;
                if (most > room) most = room;
                if (most > 65535) most = 65535;
                if (most == 0) continue;
                // Each distance owns 13 opcodes: eight for short lengths, two with a nibble, two
                // with a byte and one with a word. Sixteen distances fill 0 to 207, right below
                // the pair forms at 0xD0.
                const uint8_t base = static_cast<uint8_t>(g * 13);
                // Copies from the last pair wait on its store, from the one
                // before less so.
                const uint32_t chain = g == 0 ? 2 : g == 1 ? 1 : 0;
                for (int64_t k = 1; k <= most && k <= 8; ++k)
                    relax(start, t, t + 2 * k, 2, static_cast<uint8_t>(base + k - 1), 0, chain);
                if (most > 8) {
                    int64_t k = most < 40 ? most : 40;
                    // Parity picks the opcode and the nibble holds the rest: 20 pairs give base +
                    // 9 with operand (20 - 10) / 2 = 5. The top lengths, 39 and 40, both give 15.
                    relax(start, t, t + 2 * k, 3, static_cast<uint8_t>(base + 8 + (k + 1) % 2),
                          static_cast<uint16_t>((k - 9 - (k + 1) % 2) / 2), chain);
                }
                if (most > 40) {
                    int64_t k = most < 552 ? most : 552;
                    // The same split with a byte: 100 pairs give base + 11 with operand 29, and
                    // 551 and 552 both give 255.
                    relax(start, t, t + 2 * k, 4, static_cast<uint8_t>(base + 10 + (k + 1) % 2),
                          static_cast<uint16_t>((k - 41 - (k + 1) % 2) / 2), chain);
                }
                if (most > 552)
                    relax(start, t, t + 2 * most, 6, static_cast<uint8_t>(base + 12),
                          static_cast<uint16_t>(most), chain);
            }
        }
        // The path may end right after the last opaque pixel or one further, when a pair covers a
        // transparent pixel there.
        int64_t final_at = steps_[last + 1 - start].cost <= steps_[last + 2 - start].cost
                               ? last + 1 - start
                               : last + 2 - start;
        if (steps_[final_at].cost == INF) throw CgEncodeError("no encoding found for a band");
        std::vector<uint32_t> path;
        for (int64_t i = final_at; i != 0; i = steps_[i].from)
            path.push_back(static_cast<uint32_t>(i));
        std::reverse(path.begin(), path.end());

        // The first nibble operand opens a byte and the next one fills its high half, even with
        // other instructions between them. Operands 5 and then 3 make 0x35, and the second
        // instruction adds only its opcode. Sharing starts afresh in each band.
        int64_t pending = -1;  // index in `out` of a byte whose high nibble is free
        for (uint32_t i : path) {
            const Step& s = steps_[i];
            out.push_back(s.op);
            switch (cg_operand(s.op)) {
                case CG_NONE:
                    break;
                case CG_NIBBLE:
                    if (pending < 0) {
                        pending = static_cast<int64_t>(out.size());
                        out.push_back(static_cast<uint8_t>(s.arg));
                    } else {
                        out[pending] = static_cast<uint8_t>(out[pending] | (s.arg << 4));
                        pending = -1;
                    }
                    break;
                case CG_BYTE:
                    out.push_back(static_cast<uint8_t>(s.arg));
                    break;
                case CG_WORD:
                    out.push_back(static_cast<uint8_t>(s.arg));
                    out.push_back(static_cast<uint8_t>(s.arg >> 8));
                    break;
            }
            // s.from is where the instruction began writing; the step itself is stored at the
            // position it leads to.
            count_spelled(start + s.from, s.op, spelled);
        }
    }

    // Counts the pixels of one pair instruction at t that came from a table
    // or a literal, by their colour.
    void count_spelled(int64_t t, uint8_t op, std::array<uint32_t, 256>& spelled) const {
        if (op < CG_OP_PAIRS || op == CG_OP_SKIP_PAIRS || op == CG_OP_SKIP) return;
        bool left = false, right = false;
        if (op >= 0xEE && op <= 0xF2) {
            left = right = true;
        } else if (op >= 0xF5 && op <= 0xF7) {
            left = true;
        } else if (op >= 0xF8 && op <= 0xFA) {
            right = true;
        } else if (op >= 0xFB && op <= 0xFD) {
            left = right = true;
        } else {
            // What remains are the mixed forms, where only a table or literal side counts as
            // spelled.
            for (const PairForm& f : PAIR_FORMS)
                if (f.op == op) {
                    left = f.l >= TA;
                    right = f.r >= TA;
                }
        }
        if (left) ++spelled[value_[t]];
        if (right) ++spelled[value_[t + 1]];
    }

    std::vector<uint8_t> value_, opaque_;
    // One array per copy distance, each indexed by plane position.
    std::array<std::vector<uint32_t>, 16> runs_;
    std::vector<Step> steps_;
    const Tables* tables_ = nullptr;
};

// The 32 most spelled-out colours, most frequent first.
Tables tables_from(const std::array<uint32_t, 256>& spelled) {
    std::array<int, 256> order;
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps equal counts in colour order, so the same picture gives the same
    // tables.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return spelled[a] > spelled[b]; });
    std::array<uint8_t, 32> e{};
    int used = 0;
    for (int i = 0; i < 32; ++i) {
        e[i] = static_cast<uint8_t>(order[i]);
        // Counts fall along the list, so `used` ends as the number of entries that were needed at
        // all.
        if (spelled[order[i]] > 0) used = i + 1;
    }
    Tables t;
    t.set(e, used);
    return t;
}

}  // namespace

// Encodes once without tables, then up to three times with tables built from the latest search's
// counts, and returns the shortest stream seen.
std::vector<uint8_t> cg_encode(const IndexedImage& image, uint16_t param) {
    if (image.width == 0 || image.height == 0 || image.width > static_cast<uint32_t>(FB_PITCH) ||
        image.height > static_cast<uint32_t>(FB_ROWS))
        throw CgEncodeError("a picture must be 1 to 640 pixels wide and 1 to 600 high");
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        throw CgEncodeError("picture data does not match its size");
    Encoder enc(image);
    std::array<uint32_t, 256> spelled;
    Tables tables;
    std::vector<uint8_t> best = enc.encode(tables, param, spelled);
    for (int round = 0; round < 3; ++round) {
        tables = tables_from(spelled);
        std::vector<uint8_t> next = enc.encode(tables, param, spelled);
        if (next.size() < best.size())
            best.swap(next);
        else if (round > 0)
            break;
    }
    return best;
}
