// The disassembler's source compiles to the same words, labels and title:
// for every script in the repository and for generated scripts that use
// every keyword and operand form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "authoring/package_reader.h"
#include "compiler/keyword_table.h"
#include "round_trip.h"
#include "text/cp932.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF pairs and CP932 bytes as they are in the file. A file that can't be
// opened gives an empty string.
std::string file_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `must_compile` is false for sources that may be broken on purpose, such as fuzz seeds. The
// round-trip test skips those when they don't compile, while any other script goes on to the check
// regardless.
struct Script {
    std::string name;
    std::string source;
    bool must_compile;
};

// The scripts of the repository: the fixture scripts, the fuzz seeds, the
// scripts of every package and of every manifest.
std::vector<Script> repository_scripts() {
    const fs::path root = TAVRO_SOURCE_DIR;
    std::vector<Script> out;
    for (const auto& e : fs::directory_iterator(root / "tests/fixtures/scripts"))
        out.push_back({e.path().string(), file_text(e.path()), true});
    for (const auto& e : fs::directory_iterator(root / "fuzz/corpus/fuzz_compiler"))
        out.push_back({e.path().string(), file_text(e.path()), false});
    // The loop holds the iterator itself because skipping a directory needs
    // disable_recursion_pending() on it, which a range-based for doesn't give access to.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename().string();
        // Hidden directories, build trees and fuzzer output may hold copies or generated files,
        // which would make the set of scripts depend on the state of the working tree.
        if (it->is_directory() &&
            (name.starts_with(".") || name.starts_with("build") || name == "fuzz-out")) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext == ".qls" || ext == ".qlx") {
            // A package, or (as the interpreter's fuzz seeds) a bare script.
            const std::string text = file_text(it->path());
            const bool package = text.starts_with("QLS") || text.starts_with("QLORN");
            out.push_back({it->path().string(),
                           package ? read_package_file(it->path().string()).script : text,
                           package});
        } else if (name == "manifest.json") {
            const nlohmann::json m = nlohmann::json::parse(file_text(it->path()));
            // The script path in a manifest is relative to the manifest's own directory.
            std::string script =
                file_text(it->path().parent_path() / m.at("script").get<std::string>());
            // The compiler is given CP932 bytes, as in the packages. A manifest that names no
            // encoding counts as UTF-8 and is converted, and with any other encoding the bytes are
            // used as they stand.
            if (m.value("script_encoding", "utf-8") == "utf-8") script = utf8_to_cp932(script);
            out.push_back({it->path().string(), script, true});
        }
    }
    return out;
}

TEST(Disassembly, EveryScriptOfTheRepositoryRoundTrips) {
    int tried = 0;
    for (const Script& s : repository_scripts()) {
        if (!s.must_compile && !compile_text(s.source).ok) continue;
        EXPECT_TRUE(round_trips(s.source)) << s.name;
        ++tried;
    }
    // The count guards against passing without testing anything, as would happen if the walk found
    // no scripts or every seed failed to compile.
    EXPECT_GE(tried, 7);  // two fixture scripts and five fuzz seeds at least
}

// Random scripts from the keyword table: every real keyword with a random
// number of operands of random forms, nested loops and blocks with their
// closers, `else` chains, labels, jumps to them, comments and a title.
class ScriptGenerator {
public:
    // A seed fixes the whole script, so a failure can be repeated from its number. The standard
    // leaves the algorithm of uniform_int_distribution open, so another standard library may build
    // a different script from the same seed.
    explicit ScriptGenerator(uint32_t seed) : rng_(seed) {}

    std::string script() {
        std::string s;
        if (pick(3) == 0) s += "; title=" + title() + "\n";
        body(s, 0);
        return s + "\\\n";
    }

private:
    std::mt19937 rng_;
    std::vector<int32_t> labels_;

    // Returns 0 to n - 1. `n` must be at least 1, since the distribution has no valid range
    // otherwise.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    std::string title() {
        static const char CHARS[] = "ab, >()xyz\t";
        std::string t;
        // The - 1 leaves out the terminating zero of the array, which would otherwise end up in
        // the title. The length is 0 to 11, so empty titles and titles with blanks at either end
        // occur too.
        for (int n = pick(12); n > 0; --n) t += CHARS[pick(sizeof CHARS - 1)];
        return t;
    }

    // Never returns an empty string, so two neighbouring statements can't run together. The
    // comment form carries its own line end, without which it would swallow the statement after
    // it.
    std::string separator() {
        static const char* const SEPARATORS[] = {" ", "\n", ":", "\t", "\r\n", " ; note\n", "  "};
        return SEPARATORS[pick(7)];
    }

    // Small numbers are mixed with the full 32-bit range and both of its ends, where sign handling
    // and printing are most likely to go wrong.
    std::string number() {
        switch (pick(6)) {
            case 0:
                return std::to_string(pick(100));
            case 1:
                return std::to_string(-1 - pick(100));
            case 2:
                return std::to_string(static_cast<int32_t>(rng_()));
            case 3:
                return pick(2) ? "-2147483648" : "2147483647";
            case 4:
                return "0";
            default:
                return std::to_string(pick(1024));
        }
    }

    // Builds forms such as @@7*-3+12. The factor and the offset are each present about one time in
    // three, and the number after a plus may itself be negative, as in @5+-20.
    std::string variable(bool single_word) {
        std::string v = pick(3) ? "@" : "@@";
        v += std::to_string(pick(1024));
        if (single_word) return v;
        if (pick(3) == 0) v += "*" + number();
        if (pick(3) == 0) v += pick(2) ? "+" + number() : "-" + std::to_string(pick(100000));
        return v;
    }

    std::string letter() { return std::string(1, static_cast<char>('a' + pick(26))); }

    std::string operand() {
        static const char KEYS[] = "abcxyz0189RSBTA";
        switch (pick(10)) {
            case 0:
            case 1:
            case 2:
                return number();
            case 3:
            case 4:
                return variable(false);
            case 5: {
                // Takes 0 to 3 keys, so a bare K occurs as well.
                std::string k = "K";
                for (int n = pick(4); n > 0; --n)
                    k += pick(5) ? std::string(1, KEYS[pick(sizeof KEYS - 1)])
                                 : "F" + std::to_string(pick(10));
                return k;
            }
            case 6:
                return pick(3) == 0 ? "O2" + letter()
                       : pick(2)    ? "O" + letter()
                                    : "O" + letter() + letter();
            case 7:
                return pick(2) ? "T" : "P";
            case 8:
                return "R" + std::to_string(pick(1000));
            default:
                return "F" + std::to_string(pick(8));
        }
    }

    // Keyword number n with between its least and most operands.
    std::string statement(int n, bool plain_only = false) {
        // Opcodes run three behind keyword numbers, so `n` must be at least 3. Keyword 17, the
        // plain loop closer, is opcode 14.
        const uint32_t op = static_cast<uint32_t>(n - 3);
        const int min = min_operands_of_opcode(op), max = max_operands_of_opcode(op);
        // Both ends are possible: with 1 to 4 operands allowed, pick(4) adds 0 to 3. When the
        // limits are equal, pick(1) adds nothing.
        const int count = min + pick(max - min + 1);
        std::string s(KEYWORD_TEXTS[n]);
        for (int i = 0; i < count; ++i) {
            if (i > 0) s += ',';
            // `labels_` holds only labels already written, so this makes jumps that surely have a
            // target. The other half of the time the operand is arbitrary and may name a later
            // label or none.
            if (is_jump_opcode(op) && i == count - 1 && !labels_.empty() && pick(2))
                s += std::to_string(labels_[pick(static_cast<int>(labels_.size()))]);
            else
                s += plain_only ? number() : operand();
        }
        return s;
    }

    std::string keyword_statement() {
        for (;;) {
            const int n = 29 + pick(KEYWORD_COUNT - 29);  // past the block keywords
            // The colon has an entry in the keyword table but serves here as a separator, so it is
            // drawn again.
            if (KEYWORD_TEXTS[n] != ":") return statement(n);
        }
    }

    // A brace opener, conditional or not (keyword numbers 19..25).
    std::string brace_opener() { return statement(19 + pick(7)); }

    void body(std::string& s, int depth) {
        for (int n = pick(depth == 0 ? 24 : 6); n > 0; --n) {
            // From depth 4 on, the kinds that open a loop or block can't be drawn, which bounds
            // the recursion. Nested bodies also get at most 5 items, against 23 at the top.
            const int kind = pick(depth < 4 ? 12 : 8);
            if (kind < 5) {
                s += keyword_statement();
            } else if (kind == 5) {
                // Three in four labels fall between -5 and 14, so duplicates are common. The rest
                // can be any 32-bit value.
                const int32_t label = pick(4) ? pick(20) - 5 : static_cast<int32_t>(rng_());
                labels_.push_back(label);
                s += "#" + std::to_string(label);
            } else if (kind == 6) {
                s += "; comment, with \\ and [ ] { }\n";
            } else if (kind == 7) {
                // Covers an `else` that doesn't directly follow its closing brace: one has a label
                // between them, the other has no brace before it. At the top level the leading
                // brace closes nothing, and the script must still compile.
                s += pick(2) ? "} #" + std::to_string(pick(9)) + " else {" : "else { t1";
                s += separator() + "}";
            } else if (kind < 10) {
                loop(s, depth);
            } else {
                block(s, depth);
            }
            s += separator();
        }
    }

    void loop(std::string& s, int depth) {
        const int opener = 3 + pick(8);  // [= .. [>, [l, [
        if (opener == 9) {
            static const char* const COUNTS[] = {"@", "@@", "T", "P"};
            // Of six forms, two are variables, two are the letters T and P, and two are plain
            // numbers, as in [l2.
            const int form = pick(6);
            s += "[l" + (form < 4 ? std::string(COUNTS[form]) +
                                        (form < 2 ? std::to_string(pick(1024)) : "")
                                  : number());
        } else {
            s += statement(opener);
        }
        s += separator();
        body(s, depth + 1);
        // `[` closes with any closer, the others with `]` alone.
        s += opener == 10 && pick(2) ? statement(11 + pick(6)) : statement(17, true);
    }

    void block(std::string& s, int depth) {
        s += brace_opener() + separator();
        body(s, depth + 1);
        s += "}";
        // Adds up to two `else` parts. Each opener may be conditional, so chains of conditions
        // arise, and the separators can put a comment or line end between the brace and `else`.
        for (int n = pick(3); n > 0; --n) {
            s += separator() + "else" + separator() + brace_opener() + separator();
            body(s, depth + 1);
            s += "}";
        }
    }
};

TEST(Disassembly, GeneratedScriptsRoundTrip) {
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        const std::string source = ScriptGenerator(seed).script();
        // A script that doesn't compile means the generator broke the language rules, so the test
        // ends there. A failed round trip only gets noted, and the remaining seeds still run.
        ASSERT_TRUE(compile_text(source).ok) << "seed " << seed << ":\n" << source;
        EXPECT_TRUE(round_trips(source)) << "seed " << seed << ":\n" << source;
    }
}

TEST(Disassembly, LeavesOutOptionalZerosAndNamesLinksAndTargets) {
    ASSERT_TRUE(compile_text("#4 d5 pal1,0 jmp4 jmp9 [l2 ]\\").ok);
    // disassemble reads the words and labels that compile_text left in the globals, so no other
    // compile may come between the two calls.
    const std::string text =
        disassemble(word_code.data(), compiler.write_position, label_table, std::nullopt);
    // The number after each semicolon is the statement's word position. The label takes no words,
    // so jmp4 leads to 0. d5 fills words 0 to 3 although only one operand is written, and the zero
    // given to pal1 is dropped. The loop's two ends name each other's positions, 14 and 11.
    EXPECT_EQ(text,
              "#4\n"
              "d5                              ; 0\n"
              "pal1                            ; 4\n"
              "jmp4                            ; 7 -> 0\n"
              "jmp9                            ; 9 -> no label\n"
              "[l2                             ; 11 -> 14\n"
              "]                               ; 14 -> 11\n"
              "\\                               ; 17\n");
}

}  // namespace
