/*
 * Wraps one drawn title as a container: a header with a tag and a text block, then the palette
 * record and the picture record, passed to build_nak_section in that order.
 */
#include <cstring>
#include <string>

#include "authoring/cg_encode.h"
#include "authoring/package_writer.h"
#include "resources/art/titles.h"
#include "resources/resources.h"

std::vector<uint8_t> title_container(int n) {
    // Comes first because it throws for an n other than 0 or 1, before n indexes TITLE_RESOURCES.
    const IndexedImage image = draw_title(n);
    const std::string name(TITLE_RESOURCES[n]);
    // The + 1 takes in the terminating NUL.
    const Bytes entry_name(name.c_str(), name.c_str() + name.size() + 1);

    NakHeader header;
    const std::string tag = "TVR" + std::to_string(n + 1);
    // The tag fills the four bytes exactly while n + 1 has one digit, as in "TVR1".
    std::memcpy(header.fields.data(), tag.data(), 4);
    const std::string text = "TAVRO title " + std::to_string(n + 1) + "\r\n";
    header.block.assign(text.c_str(), text.c_str() + text.size() + 1);

    NakRecord palette;
    palette.kind = NakRecord::PALETTE;
    palette.type = 0;
    palette.first = 0;
    palette.data.assign(image.palette.begin(), image.palette.end());
    palette.header = entry_name;

    NakRecord picture;
    picture.kind = NakRecord::PICTURE;
    picture.type = 1;
    // The rectangle x0, y0, x1, y1 as 16-bit numbers.
    const uint16_t rect[4] = {0, 0, TITLE_WIDTH - 1, TITLE_HEIGHT - 1};
    // Low byte first: 319 is 0x013F and becomes 3F 01.
    for (int i = 0; i < 4; ++i) {
        picture.fixed[2 * i] = rect[i] & 0xFF;
        picture.fixed[2 * i + 1] = rect[i] >> 8;
    }
    picture.header = entry_name;
    picture.data = cg_encode(image, 0);

    return build_nak_section({palette, picture}, header);
}
