// Compile speed on a generated script of realistic shape (scenes with
// comments, labels, drawing statements, counted loops, conditional blocks,
// `} else` chains and every expression form), beside plain byte scans of the
// same text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "platform/headless/headless.h"

namespace {

struct Lcg {
    uint32_t state = 12345;
    uint32_t next(uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    }
};

// One scene; "%" in the pattern stands for a number below the bound that
// follows it in `bounds` (a bound of 0 stands for the scene number).
void append_scene(std::string& s, Lcg& r, int n) {
    static const char* const PATTERN =
        "; scene %: background, palette fade and a short wait\n"
        "#%\n"
        "d%,0,0 pal% tone%,4\n"
        "[l%\n"
        "    =@%,@%*2+%\n"
        "    +@%,1 -@%,@@%-1\n"
        "    {>@%,% =@7,0 } else { +@7,R% }\n"
        "    box0,0,320,200,@% psetw%,%,15\n"
        "    disp t%\n"
        "]\n"
        "{=@1,Kab jmp% }\n"
        "{!Oa,0 =@2,O2b } ;option a given\n"
        "zoom0,0,320,200,0,0,640,400,@%,1\n"
        "[ pcm%,1 ]=@3,P\n"
        "=@4,T *@4,3 %@4,F0 cdisp\n\n";
    static const uint32_t BOUNDS[] = {0,    0,    64,  16, 256,  20,  1024, 1024, 100, 1024, 1024,
                                      1024, 1024, 200, 50, 1024, 640, 480,  30,   400, 1024, 8};
    size_t next = 0;
    for (const char* p = PATTERN; *p; ++p) {
        if (*p != '%' || p[1] == '@') {
            s.push_back(*p);
            continue;
        }
        const uint32_t bound = BOUNDS[next++];
        s += std::to_string(bound == 0 ? static_cast<uint32_t>(n) : r.next(bound));
    }
}

const std::string& script() {
    static const std::string text = [] {
        Lcg r;
        std::string s = "; title=Benchmark,Generated\n";
        for (int n = 0; n < 250; ++n) append_scene(s, r, n);
        s += "\\\n";
        return s;
    }();
    return text;
}

std::vector<uint8_t> padded_script() {
    const std::string& s = script();
    std::vector<uint8_t> text(s.begin(), s.end());
    text.resize(s.size() + 15, 0);
    return text;
}

void BM_CompileScript(benchmark::State& state) {
    headless.echo_messages = false;
    std::vector<uint8_t> text = padded_script();
    const size_t size = script().size();
    set_text_cursor(text.data(), size);
    if (!compile_script()) {
        const std::string near(script(), last_syntax_error.offset, 20);
        state.SkipWithError(("the generated script does not compile at: " + near).c_str());
        return;
    }
    for (auto _ : state) {
        set_text_cursor(text.data(), size);
        if (!compile_script()) state.SkipWithError("the generated script does not compile");
        benchmark::DoNotOptimize(word_code.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["words"] = static_cast<double>(compiler.write_position);
    state.counters["text_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_CompileScript);

// Rival: the C library's length scan over the same bytes.
void BM_CompileRivalStrlen(benchmark::State& state) {
    std::vector<uint8_t> text = padded_script();
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
        benchmark::DoNotOptimize(std::strlen(reinterpret_cast<const char*>(text.data())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script().size()));
}
BENCHMARK(BM_CompileRivalStrlen);

// Rival: a plain byte loop that counts line ends, the least a tokenizer does.
void BM_CompileRivalCountLines(benchmark::State& state) {
    std::vector<uint8_t> text = padded_script();
    const size_t size = script().size();
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
        benchmark::DoNotOptimize(std::count(text.begin(), text.begin() + size, '\n'));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_CompileRivalCountLines);

}  // namespace
