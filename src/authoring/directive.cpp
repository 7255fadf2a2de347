/*
 * Matches a line's beginning against the three directive words and has the script compiler's own
 * number reader parse what follows.
 */
#include "authoring/directive.h"

#include "compiler/compiler.h"

bool loader_directive(const std::string& text, std::string& keyword, int32_t& number) {
    for (const char* k : {"cg", "pcm", "pal"}) {
        const std::string prefix = std::string("\\") + k;
        if (text.compare(0, prefix.size(), prefix) != 0) continue;
        keyword = k;
        const std::string rest = text.substr(prefix.size());
        const std::string padded = rest + std::string(15, '\0');
        // The reader works on a shared cursor, so the caller's position is put back afterwards.
        TextCursor saved = text_cursor;
        set_text_cursor(reinterpret_cast<const uint8_t*>(padded.data()), rest.size());
        number = read_number();
        text_cursor = saved;
        return true;
    }
    return false;
}
