// Section lists and sections: directives, skipped lines, the section
// failures and the bounds of the index tables.
#include "package_fixture.h"
#include "support/test_name.h"

namespace {

// The script is nothing but the end statement, so the outcome of a load depends on the section
// lines alone.
PackageImage image_with(std::vector<SectionLine> lines, bool qls = true) {
    PackageImage image;
    image.qls = qls;
    image.lines = std::move(lines);
    image.script = "\\\r\n";
    return image;
}

// Every byte of a stream is its picture's number counted from 1. The default length is even, so no
// padding is added and fill grows by 2 for each picture; a count of 0 gives a valid section with
// no records.
Bytes pictures(int count, int length = 2) {
    std::vector<NakRecord> records;
    for (int i = 0; i < count; ++i) records.push_back(picture(Bytes(length, uint8_t(i + 1))));
    return build_nak_section(records);
}

// The bytes are taken by value, so shared constants such as two_pictures stay unchanged. An offset
// outside them throws instead of writing past the end.
Bytes with_byte(Bytes b, size_t at, uint8_t value) {
    b.at(at) = value;
    return b;
}

// The number of bytes to drop must not exceed the length, because the unsigned subtraction would
// wrap round.
Bytes cut(Bytes b, size_t drop) {
    b.resize(b.size() - drop);
    return b;
}

// The first text becomes the test's name. The counters are listed as pictures, sounds, palettes
// and fill, while the messages print them in the order pal, cg, pcm: {2, 0, 0, 4} belongs with
// "pal0:cg2:pcm0".
struct FailureCase {
    const char* what;
    std::vector<SectionLine> lines;
    const char* message;
    SectionCounters after;  // counters after the failed load
};

class SectionFailureTest : public PackageTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SectionFailureTest, RefusesWithItsMessage) {
    for (bool qls : {true, false}) {
        // The second call gives the plain layout a new directory and cleared state, so no section
        // file or counter of the first round can affect it.
        SetUp();
        write_package("p.qls", image_with(GetParam().lines, qls));
        EXPECT_EQ(load("p.qls"), 1) << (qls ? "qls" : "plain");
        EXPECT_EQ(last_error(), GetParam().message) << (qls ? "qls" : "plain");
        const SectionCounters& c = loader.counters;
        const SectionCounters& e = GetParam().after;
        EXPECT_EQ(c.next_picture, e.next_picture);
        EXPECT_EQ(c.next_sound, e.next_sound);
        EXPECT_EQ(c.next_palette, e.next_palette);
        // Numbers advance with each record, but fill only once a whole section has loaded. A
        // section that breaks at its second picture therefore leaves next_picture at 1 and fill at
        // 0, while a complete section before the bad one keeps its 4 bytes.
        EXPECT_EQ(c.fill, e.fill);
        EXPECT_EQ(loader.package_ready, 0);
    }
}

// The block length is at byte 40 and the first record at 42; the second record follows 15 bytes
// later.
const Bytes two_pictures = pictures(2);  // 40 + 2 + 2 x (13 + 2) bytes
// A sound section has no block length, so its first record, beginning with the type byte, is at
// 40.
const Bytes one_sound = build_pkn_section({PknRecord{0, bytes_of({1, 2, 3, 4})}});

// Byte 42 + 15 is the second picture's type. Of 72 bytes, cutting 1 shortens the last stream, and
// cutting 14 leaves one byte of the second record's header. A 9 at byte 40 declares a block that
// is not there. The numbering directives are set to the last valid place, 1023 or 63, so the first
// item fits and the second falls outside the table; "\pal256" and "\pcm-1" are refused by
// themselves.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionFailureTest,
    ::testing::Values(
        FailureCase{"unknown header",
                    {section("a.nak", two_pictures),
                     section("bad.nak", bytes_of({'N', 'A', 'X', 0, 0, 0, 0, 0}))},
                    "bad.nakが異常です(pal0:cg2:pcm0)",
                    {2, 0, 0, 4}},
        FailureCase{"picture record type 4",
                    {section("a.nak", with_byte(two_pictures, 42 + 15, 4))},
                    "対応していないフォーマットが含まれています",
                    {1, 0, 0, 0}},
        FailureCase{"sound record type 4",
                    {section("s.pkn", with_byte(one_sound, 40, 4))},
                    "s.pknに対応していないフォーマットが含まれています\n",
                    {0, 0, 0, 0}},
        FailureCase{"picture stream past the section",
                    {section("a.nak", cut(two_pictures, 1))},
                    "a.nakが異常です(pal0:cg1:pcm0)",
                    {1, 0, 0, 0}},
        FailureCase{"record header cut",
                    {section("a.nak", cut(two_pictures, 14))},
                    "a.nakが異常です(pal0:cg1:pcm0)",
                    {1, 0, 0, 0}},
        FailureCase{"sound data past the section",
                    {section("s.pkn", cut(one_sound, 1))},
                    "s.pknが異常です(pal0:cg0:pcm0)",
                    {0, 0, 0, 0}},
        FailureCase{"block length past the section",
                    {section("a.nak", with_byte(pictures(0), 40, 9))},
                    "a.nakが異常です(pal0:cg0:pcm0)",
                    {0, 0, 0, 0}},
        FailureCase{"section shorter than its header",
                    {section("a.nak", bytes_of({'N', 'A', 'K'}))},
                    "a.nakが異常です(pal0:cg0:pcm0)",
                    {0, 0, 0, 0}},
        FailureCase{"picture 1024",
                    {directive("\\cg1023"), section("a.nak", two_pictures)},
                    "a.nakが異常です(pal0:cg1024:pcm0)",
                    {1024, 0, 0, 0}},
        FailureCase{"sound 64",
                    {directive("\\pcm63"),
                     section("s.pkn", build_pkn_section({PknRecord{0, {1}}, PknRecord{0, {2}}}))},
                    "s.pknが異常です(pal0:cg0:pcm64)",
                    {0, 64, 0, 0}},
        FailureCase{"palette directive 256",
                    {section("a.nak", two_pictures), directive("\\pal256")},
                    "\\pal256が異常です(pal0:cg2:pcm0)",
                    {2, 0, 0, 4}},
        FailureCase{"negative sound directive",
                    {directive("\\pcm-1")},
                    "\\pcm-1が異常です(pal0:cg0:pcm0)",
                    {0, 0, 0, 0}}),
    [](const auto& info) { return test_name(info.param.what); });

TEST_F(PackageTest, MissingSectionFileAndShortRecord) {
    // The line has a name but no bytes, so no section file is created beside the package.
    PackageImage plain = image_with({SectionLine{"", "absent.nak", std::nullopt}}, false);
    write("p.qls", build_package(plain));
    EXPECT_EQ(load("p.qls"), 1);
    // The message gives the name as the section line has it, without the directory, unlike the one
    // for a missing package.
    EXPECT_EQ(last_error(), "Cannot open input file(absent.nak)\n");

    // A QLS record whose length runs past the file, loaded or passed over.
    for (const char* condition : {"", "=z"}) {
        // Dropping 3 bytes leaves the record's stated length beyond the end of the file. Without
        // options "=z" does not hold, so the second round only passes over the record, and the
        // length must be checked there too.
        Bytes file = build_package(image_with({section("a.nak", pictures(1), condition)}));
        file.resize(file.size() - 3);
        write("q.qls", file);
        EXPECT_EQ(load("q.qls"), 1) << condition;
        EXPECT_EQ(last_error(), "a.nakが異常です(pal0:cg0:pcm0)") << condition;
    }
}

// An ADPCM record with no codes is an empty sound, and the records after it
// still load (the decoder is never handed the empty record's missing data).
TEST_F(PackageTest, EmptyAdpcmSoundLoadsEmpty) {
    // Type 1 is compressed and type 0 is not. The empty sound still takes number 0, so the next
    // one becomes number 1.
    Bytes snd = build_pkn_section({PknRecord{1, {}}, PknRecord{0, bytes_of({0x10})}});
    write_package("p.qls", image_with({section("s.pkn", snd)}, true));
    ASSERT_EQ(load("p.qls"), 0) << last_error();
    EXPECT_EQ(sections.SoundIndex[0].length, 0u);
    EXPECT_EQ(sections.SoundIndex[1].length, 1u);
    // The sample 0x10 is stored with bit 7 inverted, as 0x90.
    EXPECT_EQ(sections.buffer[sections.SoundIndex[1].offset], 0x90);
    EXPECT_EQ(loader.counters.next_sound, 2);
}

TEST_F(PackageTest, DirectivesNumberTheItems) {
    Bytes pal =
        build_nak_section({palette(0, bytes_of({1, 2, 3})), palette(16, bytes_of({4, 5, 6}))});
    // Type 2 is a further uncompressed type, so this one byte must give one sample and not two.
    Bytes snd = build_pkn_section({PknRecord{2, bytes_of({0x10})}});
    for (bool qls : {true, false}) {
        SetUp();
        // The picture gets number 100 and the counter moves to 101. The two palettes of p.nak take
        // 0 and 1, "\pal0" sets the counter back, and q.nak takes 0 again. The sound gets number
        // 7. "\other5" is no known directive and changes nothing, and e.nak has no records to
        // store.
        write_package(
            "p.qls",
            image_with({directive("\\cg100"), section("a.nak", pictures(1, 3)),
                        section("p.nak", pal), directive("\\pal0"),
                        section("q.nak", build_nak_section({palette(2, bytes_of({7, 8, 9}))})),
                        directive("\\pcm7"), section("s.pkn", snd), directive("\\other5"),
                        section("e.nak", pictures(0))},
                       qls));
        ASSERT_EQ(load("p.qls"), 0) << last_error();
        const SectionCounters& c = loader.counters;
        EXPECT_EQ(c.next_picture, 101);
        // The counter was set back by "\pal0", so it is 1 although palette 1 is already present;
        // another palette would replace that one.
        EXPECT_EQ(c.next_palette, 1);
        EXPECT_EQ(c.next_sound, 8);
        EXPECT_TRUE(sections.PictureIndex[100].present);
        EXPECT_FALSE(sections.PictureIndex[0].present);
        EXPECT_EQ(sections.PictureIndex[100].length, 3u);
        // Palette 0 was loaded twice; the second load replaced its entry.
        EXPECT_EQ(sections.PaletteIndex[0].first, 2);
        // The picture and the two palettes of p.nak take 4 bytes each, so the new palette starts
        // at 12. Replacing an entry does not free the bytes of the old one.
        EXPECT_EQ(sections.PaletteIndex[0].offset, 4u + 4 + 4);
        EXPECT_EQ(sections.PaletteIndex[1].first, 16);
        // An uncompressed record of type 2 is stored with bit 7 inverted.
        EXPECT_EQ(sections.SoundIndex[7].length, 1u);
        EXPECT_EQ(sections.buffer[sections.SoundIndex[7].offset], 0x90);
        // The items in stored order are the picture, three palettes and the sound, whose single
        // byte is padded to 2.
        EXPECT_EQ(c.fill, 4u + 4 + 4 + 4 + 2);
    }
}

// The parts the loader passes over (header fields, block, record names and
// a picture's fixed bytes) do not move what it stores.
TEST_F(PackageTest, NamedRecordsAndHeaderBlockLoad) {
    // Each part that is normally empty or zero is filled here, so a wrong step over any of them
    // would shift the records behind it and spoil the bytes compared below.
    NakHeader header;
    header.fields = {'T', 'A', 'G', '1'};
    header.block = bytes_of({'t', 'e', 'x', 't', '\r', '\n', 0});
    NakRecord pal = palette(0, bytes_of({1, 2, 3, 4, 5, 6}));
    pal.header = bytes_of({'p', 'a', 'l', 0});
    NakRecord pic = picture(bytes_of({7, 8, 9}));
    pic.fixed = {0, 0, 0, 0, 0x3F, 1, 0xEF, 0};
    pic.header = bytes_of({'p', 'i', 'c', 0, 0});
    write_package("p.qls", image_with({section("t.nak", build_nak_section({pal, pic}, header))}));
    ASSERT_EQ(load("p.qls"), 0) << last_error();
    const PaletteEntry& p = sections.PaletteIndex[0];
    EXPECT_EQ(
        Bytes(sections.buffer.begin() + p.offset, sections.buffer.begin() + p.offset + p.length),
        bytes_of({1, 2, 3, 4, 5, 6}));
    // The picture follows the palette in the section, so its bytes come out right only if the
    // palette's name and data were passed over exactly.
    const PictureEntry& c = sections.PictureIndex[0];
    EXPECT_EQ(
        Bytes(sections.buffer.begin() + c.offset, sections.buffer.begin() + c.offset + c.length),
        bytes_of({7, 8, 9}));
    EXPECT_EQ(loader.counters.next_picture, 1);
    EXPECT_EQ(loader.counters.next_palette, 1);
}

TEST_F(PackageTest, SkippedLinesInTheQlsLayout) {
    // Without options "=z" fails and "|z" holds. A skipped section passes
    // over its record; a skipped directive has no record to pass over.
    write_package(
        "p.qls",
        image_with({section("a.nak", pictures(2), "=z"), directive("\\cg10", "=z"),
                    section("b.nak", pictures(1, 4), "|z"), section("c.nak", pictures(3), "=z:"),
                    section("d.pkn", one_sound, "=")}));
    ASSERT_EQ(load("p.qls"), 0) << last_error();
    // Only b.nak counts. Its picture is the only one 4 bytes long, so the length check also proves
    // that the record of a.nak was passed over; otherwise b.nak would have been given the 2-byte
    // pictures of a.nak.
    EXPECT_EQ(loader.counters.next_picture, 1);
    EXPECT_EQ(sections.PictureIndex[0].length, 4u);
    EXPECT_EQ(loader.counters.next_sound, 1);  // "=" alone tests nothing
}

TEST_F(PackageTest, LoadModesKeepAndRestoreTheMarks) {
    // The "_" after the version allows these packages for script loads only. Every picture takes 2
    // bytes, so the fill expected below is always twice the next picture number.
    auto package = [&](const std::string& name, int count) {
        PackageImage image = image_with({section(name + ".nak", pictures(count))});
        image.header = "QLORN 1.31_";
        write_package(name + ".qls", image);
    };
    package("a", 2);
    package("b", 3);
    package("c", 1);
    // The opener keeps the plain header, since LOAD_OPEN refuses one with "_".
    PackageImage opener = image_with({section("o.nak", pictures(1))});
    write_package("o.qls", opener);

    struct Step {
        const char* name;
        int mode;
        int32_t pictures;  // next picture number after the load
        uint32_t fill;
    };
    // The second append starts at 3 and marks that as the base, so loading c over the base gives
    // 4. The call marks 4 and goes on to 5; the return goes back to 4. The fresh load starts from
    // 0 and sets the base to 0, so b over the base gives 3. Mode 7 goes back to the call mark, 4.
    const Step steps[] = {
        {"o", LOAD_OPEN, 1, 2},      {"a", LOAD_APPEND, 3, 6},    {"b", LOAD_APPEND, 6, 12},
        {"c", LOAD_OVER_BASE, 4, 8}, {"c", LOAD_CALL, 5, 10},     {"o.qls", LOAD_RETURN, 4, 8},
        {"a", LOAD_FRESH, 2, 4},     {"b", LOAD_OVER_BASE, 3, 6}, {"c", 7, 4, 8},
    };
    // This is the first row of the table, which is why the loop starts at 1.
    ASSERT_EQ(load_package(path("o.qls"), LOAD_OPEN), 0);
    for (size_t i = 1; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        // Modes from LOAD_RETURN up are given a full path, and the ones below it a bare name that
        // is looked up in package_dir.
        std::string name = s.mode >= LOAD_RETURN ? path(s.name) : s.name;
        ASSERT_EQ(load_package(name, s.mode), 0) << i << " " << last_error();
        EXPECT_EQ(loader.load_mode, s.mode) << i;
        EXPECT_EQ(loader.counters.next_picture, s.pictures) << i;
        EXPECT_EQ(loader.counters.fill, s.fill) << i;
    }
    // The fresh load cleared every slot; the loads after it refilled 0 to 2,
    // and a mode above 5 returns (to the call mark) without loading.
    EXPECT_TRUE(sections.PictureIndex[2].present);
    EXPECT_FALSE(sections.PictureIndex[3].present);
    // The base mark is still the 0 set by the fresh load, and the call mark still the 4 set by the
    // only call.
    EXPECT_EQ(loader.base_mark.next_picture, 0);
    EXPECT_EQ(loader.call_mark.next_picture, 4);
}

TEST_F(PackageTest, PathsFromPackageTexts) {
    // A called package and a section named with a backslash, in other case,
    // or in CP932 while the file on disk has its UTF-8 name.
    write("sub/Pics.NAK", pictures(1));
    // This file lies in the main directory, not in "sub".
    write("絵.nak", pictures(2));
    // Both names start from package_dir, the directory of the opened package, and not from the
    // directory of the called one. That is why the first has "SUB\" in front although the package
    // lies in that directory itself.
    PackageImage called = image_with({SectionLine{"", "SUB\\pics.nak", std::nullopt},
                                      SectionLine{"", "\x8A\x47.nak", std::nullopt}},
                                     false);
    called.header = "QLORN 1.31_";
    write("sub/Next.QLS", build_package(called));
    write_package("main.qls", image_with({section("m.nak", pictures(1))}, false));

    // The package opened by a relative path: its directory stays relative.
    std::filesystem::path cwd = std::filesystem::current_path();
    // The relative path begins with the temporary directory's own name, so it resolves only from
    // that directory's parent.
    std::filesystem::current_path(dir.parent_path());
    std::string relative = dir.filename().string() + "/main";
    headless.messages.clear();
    ASSERT_EQ(load_package(relative, LOAD_OPEN), 0) << last_error();
    EXPECT_EQ(loader.package_dir, dir.filename().string() + "/");
    ASSERT_EQ(load_package("sub\\next", LOAD_CALL), 0) << last_error();
    // The name is kept as the script wrote it, with its backslash and lower case and ".qls" added,
    // though the file found on disk is "sub/Next.QLS".
    EXPECT_EQ(loader.package_name, dir.filename().string() + "/sub\\next.qls");
    // The call keeps the one picture of main and adds one from "Pics.NAK" and two from the CP932
    // name.
    EXPECT_EQ(loader.counters.next_picture, 4);
    // The current directory belongs to the whole process, so it is put back for whatever runs
    // next.
    std::filesystem::current_path(cwd);

    // And by an absolute one.
    ASSERT_EQ(load("main"), 0);
    ASSERT_EQ(load_package("sub/NEXT", LOAD_FRESH), 0) << last_error();
    // A fresh load drops the picture of main, which leaves only the three of the called package.
    EXPECT_EQ(loader.counters.next_picture, 3);
}

}  // namespace

namespace {

// One row holds the command-line options, the condition in front of the section name, and whether
// the section is expected to load.
struct ConditionCase {
    const char* options;
    const char* condition;
    bool loads;
};

TEST_F(PackageTest, ConditionsTestTheInputOptions) {
    // "=" needs all its letters to be given and "|" needs its letter to be absent; conditions in a
    // row must all hold. With "-ab", "=ab|d" holds, and adding "-d" breaks it. Letters may come
    // from one option or several, so "-a -b" satisfies "=a=b".
    const ConditionCase cases[] = {
        {"", "=a", false},          {"-a", "=a", true},      {"-a", "|a", false},
        {"", "|a", true},           {"-ab", "=a", true},     {"-ab", "=ab", true},
        {"-ac", "=ab", false},      {"-a", "=ab", false},    {"-ab", "=ab|d", true},
        {"-ab -d", "=ab|d", false}, {"-a -b", "=a=b", true}, {"-a", "=a=b", false},
        {"", "=A", true},  // '=' before a non-letter tests nothing; "A:x" is the name
    };
    for (const ConditionCase& c : cases) {
        SetUp();
        // Conditions are tested while the section list is read, so the options must be in place
        // before the load.
        parse_input_options(c.options);
        bool upper = std::string(c.condition) == "=A";
        PackageImage image;
        image.lines = {section(upper ? "x" : "x.nak",
                               build_nak_section({picture(bytes_of({1, 2}))}), c.condition)};
        image.script = "\\\r\n";
        write_package("p.qls", image);
        ASSERT_EQ(load("p.qls"), 0) << c.options << " " << c.condition << " " << last_error();
        // A section whose condition fails is left out without an error, so the load succeeds in
        // every row and only the picture counter tells the two results apart.
        EXPECT_EQ(loader.counters.next_picture, c.loads ? 1 : 0) << c.options << " " << c.condition;
    }
}

TEST_F(PackageTest, CompressedSoundsExpandToTwiceTheirLength) {
    // Codes 0 then 0 from the first step: the predictor rises by 2 each time
    // and the stored sample is 127 - p. Code 8 then falls by 2.
    PackageImage image;
    // Each byte holds two 4-bit codes, so 3 bytes give 6 samples and the single byte of the second
    // record gives 2. Both halves of every byte are equal, so the result does not depend on which
    // half is decoded first.
    image.lines = {section("s.pkn", build_pkn_section({PknRecord{1, bytes_of({0x00, 0x88, 0x00})},
                                                       PknRecord{3, bytes_of({0x00})}}))};
    image.script = "\\\r\n";
    write_package("p.qls", image);
    ASSERT_EQ(load("p.qls"), 0) << last_error();
    const SoundEntry& s = sections.SoundIndex[0];
    EXPECT_EQ(s.length, 6u);
    Bytes stored(sections.buffer.begin() + s.offset, sections.buffer.begin() + s.offset + 6);
    // The predictor runs 2, 4, 2, 0, 2, 4, and 127 minus each value gives these bytes.
    EXPECT_EQ(stored, bytes_of({125, 123, 125, 127, 125, 123}));
    // Doubled lengths are always even, so the second sound follows the first with no padding
    // between them.
    EXPECT_EQ(sections.SoundIndex[1].offset, 6u);
    EXPECT_EQ(sections.SoundIndex[1].length, 2u);
    EXPECT_EQ(loader.counters.fill, 8u);
}

}  // namespace
