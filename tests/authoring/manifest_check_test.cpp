// Manifests that would make a package the player refuses, or that reach
// files outside the manifest's directory, are refused with the field's place
// in the message; random manifests that pass give packages that load.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "authoring/cg_encode.h"
#include "authoring/manifest.h"
#include "authoring/png_io.h"
#include "authoring/wav.h"
#include "package/package_fixture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Lays out a manifest directory m with one small input of each kind, plus files that must be
// refused, and turns the outcome of reading a manifest into a string to compare.
class ManifestCheck : public PackageTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, before any file is written into its directory.
        PackageTest::SetUp();
        IndexedImage img;
        img.width = 6;
        img.height = 4;
        img.colours = 4;
        // Index 3 is transparent, so every fourth pixel of the picture is a hole.
        img.alpha[3] = 0;
        for (int i = 0; i < 24; ++i) img.pixels.push_back(static_cast<uint8_t>(i % 4));
        write("m/p.png", encode_indexed_png(img));
        write("m/c.cg", cg_encode(img, 0));
        // Six bytes make two colours, which is why a palette placed at entry 255 runs on to 256 in
        // the table below.
        write("m/c.pal", Bytes{1, 2, 3, 4, 5, 6});
        write("m/t.wav", write_wav(MonoSound{11025, Bytes(2000, 0x90)}));
        write("m/s.txt", std::string("=@1,2\ntc\\\n"));
        // A script that does not compile, for the syntax error case and the random manifests.
        write("m/bad.txt", std::string("pal 1"));
        // A script that is accepted when outside files are allowed, so its refusal otherwise is
        // due to its place alone.
        write("outside.txt", std::string("tc\\"));
        // A ready-made section with a single picture, for the cases that take a whole section from
        // a file.
        NakRecord pic;
        pic.data = cg_encode(img, 0);
        write("m/n.nak", build_nak_section({pic}));
        // A picture whose stream cannot be stored in a package: noise.
        IndexedImage noise;
        noise.width = 320;
        noise.height = 240;
        noise.colours = 256;
        std::mt19937 rng(5);
        for (int i = 0; i < 320 * 240; ++i) noise.pixels.push_back(static_cast<uint8_t>(rng()));
        write("m/noise.png", encode_indexed_png(noise, {1, false}));
    }

    // The manifest's error, or "" when it is taken.
    std::string refusal(const json& manifest, ManifestOptions options = {}) {
        // Catches any standard exception, so that errors from reading files are compared in the
        // same way as errors in the manifest's fields.
        try {
            image_from_manifest(manifest, dir / "m", options);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

// A merge patch joins objects key by key, while an array replaces the old one whole. A null
// directly in an object would delete its key, but the null in the "nak" case below sits inside the
// sections array and so reaches the manifest reader.
json with(json base, const json& patch) {
    base.merge_patch(patch);
    return base;
}

// Each case patches one mistake into a manifest that is otherwise accepted, and the message has to
// begin with the place of the mistake.
TEST_F(ManifestCheck, RefusesWhatThePlayerWouldNotLoadNamingTheField) {
    const json ok = {{"script", "s.txt"}};
    const json nak = {{"name", "a.nak"}, {"nak", json::array()}};
    // The explicit array keeps a lone section as a list of one, so that its place reads
    // sections[0].
    auto section = [](json s) { return json{{"sections", json::array({s})}}; };
    // Wraps one record in a section, with `kind` as the key of its list, so messages begin with
    // sections[0].nak[0] or sections[0].pkn[0].
    auto records = [&](const char* kind, json r) {
        return section({{"name", "a.sec"}, {kind, json::array({r})}});
    };
    struct Case {
        json patch;
        const char* error;  // the start of the message
    } cases[] = {
        // Line structure.
        {{{"names", {"a\r\nb"}}}, "names[0]: holds a line end"},
        {{{"header", "QLORN 1.31\nx"}}, "header: holds a line end"},
        {{{"version", "1.3\r"}}, "version: \"1.3\r\" is not a version number"},
        {section({{"line", "\\x\ny"}}), "sections[0].line: holds a line end"},
        {section({{"name", "a\r.nak"}, {"nak", json::array()}}),
         "sections[0].name: holds a line end"},
        {section({{"name", ".dot"}, {"nak", json::array()}}),
         "sections[0].name: a name that begins with '.'"},
        {section({{"name", "=a.nak"}, {"nak", json::array()}}),
         "sections[0].name: a name that begins with '='"},
        {{{"names", {".x"}}}, "names[0]: a name line does not begin with '.'"},
        // Versions, conditions, numbers and types.
        {{{"version", "abc"}}, "version: \"abc\" is not a version number"},
        {{{"version", "1.32"}}, "version: version 1.32 is newer than the player plays (1.31)"},
        {{{"header", "QLORN 2.0"}}, "header: version 2.00 is newer"},
        {{{"header", "QLORN x"}}, "header: the header line has no version number"},
        {{{"external_only", "yes"}}, "external_only: must be true or false"},
        {section(with(nak, {{"condition", "xyz"}})),
         "sections[0].condition: \"xyz\" is not a condition"},
        {section({{"directive", "cg"}, {"number", 18446744073709551615ull}}),
         "sections[0].number: must be an integer from 0 to 1023"},
        {section({{"directive", "pcm"}, {"number", 64}}),
         "sections[0].number: must be an integer from 0 to 63"},
        {section({{"line", "\\pal300"}}), "sections[0].line: the loader reads it as \\pal 300"},
        {records("pkn", {{"wav", "t.wav"}, {"adpcm", "yes"}}),
         "sections[0].pkn[0].adpcm: must be true or false"},
        {records("pkn", {{"wav", "t.wav"}, {"rate", 1000000}}),
         "sections[0].pkn[0].rate: must be an integer from 100 to 100000"},
        {section({{"name", "a.nak"}, {"nak", nullptr}}), "sections[0].nak: must be an array"},
        {section({{"name", "a.nak"}, {"nak", {1}}}), "sections[0].nak[0]: must be an object"},
        {records("nak", {{"picture", "p.png"}, {"type", 4}}),
         "sections[0].nak[0].type: must be an integer from 1 to 3"},
        // Type 0 is a palette record: a picture stored so would be read as
        // one. (Whole numbers from 0 up are unsigned as a manifest file is
        // parsed, so the lower bound must hold for those too.)
        {records("nak", {{"cg", "c.cg"}, {"type", 0u}}),
         "sections[0].nak[0].type: must be an integer from 1 to 3"},
        {records("pkn", {{"wav", "t.wav"}, {"rate", 99u}}),
         "sections[0].pkn[0].rate: must be an integer from 100 to 100000"},
        {{{"names", json::array({"x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x",
                                 "x", "x", "x", "x"})}},
         "names: the player keeps 16 names"},
        {{{"names", {std::string(32, 'n')}}}, "names[0]: the player keeps 31 bytes"},
        // Unknown and clashing keys.
        {{{"scrpit", "s.txt"}}, "scrpit: unknown key"},
        {section({{"nmae", "a.nak"}, {"nak", json::array()}}), "sections[0].nmae: unknown key"},
        {records("nak", {{"picture", "p.png"}, {"frist", 1}}),
         "sections[0].nak[0].frist: unknown key"},
        {records("nak", {{"picture", "p.png"}, {"first", 1}}),
         "sections[0].nak[0].first: unknown key"},
        {records("nak", {{"picture", "p.png"}, {"cg", "c.cg"}}),
         "sections[0].nak[0]: has both \"picture\" and \"cg\""},
        {section(with(nak, {{"pkn", json::array()}})),
         "sections[0]: has more than one of nak, pkn and file"},
        {{{"header", "QLORN 1.0"}, {"version", "1.0"}}, "header: gives the whole header line"},
        // What cannot be stored.
        {records("nak", {{"picture", "noise.png"}}),
         "sections[0].nak[0].picture: noise.png encodes to"},
        {records("nak", {{"palette", "c.pal"}, {"first", 255}}),
         "sections[0].nak[0]: the palette fills entries 255 to 256"},
        {section({{"name", "a.sec"}, {"file", "s.txt"}}),
         "sections[0].file: s.txt is not a well-formed NAK or PKN section"},
        {{{"sections",
           {{{"directive", "cg"}, {"number", 1023}},
            {{"name", "a.nak"}, {"file", "n.nak"}},
            {{"name", "b.nak"}, {"file", "n.nak"}}}}},
         "sections[2].file[0]: picture number 1024 is past the player's last picture (1023)"},
        {{{"sections",
           {{{"directive", "pal"}, {"number", 255}},
            {{"name", "a.nak"}, {"nak", {{{"palette", "c.pal"}}, {{"palette", "c.pal"}}}}}}}},
         "sections[1].nak[1]: palette number 256 is past the player's last palette (255)"},
        {{{"script", "bad.txt"}}, "script: bad.txt: syntax error at offset"},
        // Files outside the manifest's directory, and special files.
        {{{"script", "../outside.txt"}},
         "script: ../outside.txt is outside the manifest's directory"},
        {{{"script", "/etc/hostname"}},
         "script: /etc/hostname is outside the manifest's directory"},
        {records("nak", {{"cg", "/dev/zero"}}), "sections[0].nak[0].cg: /dev/zero is outside"},
        {{{"script", "."}}, "script: cannot read script"},
    };
    // If the unpatched manifest were refused, the cases below would fail for a reason of its own,
    // so the test stops here.
    ASSERT_EQ(refusal(ok), "");
    for (const Case& c : cases) {
        const std::string error = refusal(with(ok, c.patch));
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // test for a prefix. The rest of the message is left free.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.patch.dump() << "\n  gave: " << error;
    }
    // Outside files when the user asks for them, but never special ones.
    ManifestOptions outside{true};
    // The same path is refused in the table above, where the option is left at its default.
    EXPECT_EQ(refusal({{"script", "../outside.txt"}}, outside), "");
    // The option lifts the rule about place but not the one about file type, so the message now
    // gives the other reason. It is searched for anywhere in the text, not at the start.
    EXPECT_NE(refusal(with(ok, records("nak", {{"cg", "/dev/zero"}})), outside)
                  .find("not a regular file"),
              std::string::npos);
}

TEST_F(ManifestCheck, AResampledSoundTooLargeIsRefusedBeforeItIsMade) {
    // 2,000 samples at 11025 Hz claimed at 100000: 18,141 samples, fine;
    // the limit itself is checked on the count, before any allocation.
    json m = {{"script", "s.txt"},
              {"sections", {{{"name", "a.pkn"}, {"pkn", {{{"wav", "t.wav"}, {"rate", 100000}}}}}}}};
    EXPECT_EQ(refusal(m), "");
    // Going from 100 to 100000 samples per second multiplies the count by 1000, so 3000000 samples
    // would become 3000000000, more than a signed 32-bit count can hold.
    MonoSound big{100, Bytes(3000000, 0x80)};
    write("m/big.wav", write_wav(big));
    // The rate of 100000 stays in the manifest; the sound is the one thing that changes from the
    // accepted case.
    m["sections"][0]["pkn"][0]["wav"] = "big.wav";
    EXPECT_EQ(refusal(m).rfind("sections[0].pkn[0].rate: big.wav at 100000 samples per second "
                               "would have 3000000000 samples",
                               0),
              0u)
        << refusal(m);
}

// Random manifests from the fields above: every one that is taken packs to
// a package that the loader takes (opened as `qlstool inspect` opens it).
TEST_F(ManifestCheck, RandomManifestsThatPassLoad) {
    // The fixed seed makes a failing manifest come up again on the next run.
    std::mt19937 rng(20);
    // Returns a copy, since the list ends with the call. The list must not be empty, and a value
    // given twice is twice as likely.
    auto pick = [&](std::initializer_list<json> options) {
        return *(options.begin() + rng() % options.size());
    };
    // Leaves the key out about half the time, so that manifests relying on defaults are tried as
    // well.
    auto maybe = [&](json& object, const char* key, std::initializer_list<json> values) {
        if (rng() % 2) object[key] = pick(values);
    };
    int packed = 0;
    for (int n = 0; n < 150; ++n) {
        // Two scripts in three are good; the bad one makes the manifest fail whatever else it
        // holds.
        json m = {{"script", pick({"s.txt", "s.txt", "bad.txt"})}};
        // The list mixes versions the player plays with newer ones such as 1.32, which the table
        // above shows refused.
        maybe(m, "version", {"1.31", "1.2", "0.5", "1.32", "1.310", "9"});
        // A name of 31 bytes is the longest that is kept; the table above refuses 32.
        maybe(m, "names", {json::array({"a.qls", "b"}), json::array({std::string(31, 'x')})});
        json list = json::array();
        // Zero to five sections. The count is drawn once, in the initialiser; drawn in the
        // condition it would change on every pass.
        for (int k = rng() % 6; k > 0; --k) {
            json s;
            switch (rng() % 4) {
                case 0:
                    // Kind and number are drawn apart, so some pairs are out of range: 1023 suits
                    // cg but is past the limit of 63 for pcm.
                    s = {{"directive", pick({"cg", "pcm", "pal"})},
                         {"number", pick({0, 5, 63, 255, 1020, 1023})}};
                    break;
                case 1:
                    // These lines are written out by hand instead of as directives, which takes
                    // the other way of setting a number, including malformed ones.
                    s = {{"line", pick({"\\note", "\\cg1022", "\\pcm60", "\\pal-1", "\\cgx"})}};
                    break;
                case 2: {
                    json records = json::array();
                    for (int r = rng() % 4; r > 0; --r) {
                        // (Pictures as streams: encoding PNGs is the table's business.)
                        json rec = pick({json{{"cg", "c.cg"}}, json{{"palette", "c.pal"}},
                                         json{{"palette_png", "p.png"}}});
                        // The optional keys go with the record kinds they belong to, since a key
                        // on the wrong kind would be refused as unknown and waste the draw.
                        if (rec.contains("cg")) maybe(rec, "type", {1, 2, 3});
                        // The palette has two colours, so 254 fills entries 254 and 255 and just
                        // fits, while 255 runs past the end.
                        if (rec.contains("palette")) maybe(rec, "first", {0, 100, 254, 255});
                        records.push_back(rec);
                    }
                    s = {{"name", "s" + std::to_string(k) + ".nak"}, {"nak", records}};
                    break;
                }
                default: {
                    json records = json::array();
                    for (int r = rng() % 3; r > 0; --r) {
                        json rec = {{"wav", "t.wav"}};
                        maybe(rec, "adpcm", {true, false});
                        maybe(rec, "rate", {8000, 22050});
                        records.push_back(rec);
                    }
                    // About half of these sections use the sound records just made; the others
                    // take the ready-made picture section and drop them.
                    s = pick({json{{"name", "s" + std::to_string(k) + ".pkn"}, {"pkn", records}},
                              json{{"name", "f.nak"}, {"file", "n.nak"}}});
                }
            }
            // Applies to whichever kind of section was drawn, directives and plain lines included.
            maybe(s, "condition", {"=a", "|a", "=ab|c"});
            list.push_back(s);
        }
        m["sections"] = list;
        PackageImage image;
        try {
            // A refusal is a proper outcome and the manifest is skipped. An exception of another
            // type is not caught here and fails the test.
            image = image_from_manifest(m, dir / "m");
        } catch (const ManifestError&) {
            continue;
        }
        ++packed;
        // Each package overwrites the one before it under the same name.
        write("built.qls", build_package(image));
        // The loader's shared state is reset before each load, so that sections and numbers left
        // by one package cannot affect the next.
        loader = LoaderState{};
        sections = SectionState{};
        // A result of 0 means the package was loaded. On failure the manifest is printed with the
        // last message the player showed, enough to repeat the case by hand.
        ASSERT_EQ(load("built.qls"), 0)
            << m.dump() << "\n  "
            << (headless.messages.empty() ? "" : headless.messages.back().text);
    }
    // Between 31 and 139 of the 150 manifests must be accepted; outside that range the test would
    // say little about either loading or refusing.
    EXPECT_GT(packed, 30);  // the generator reaches both sides
    EXPECT_LT(packed, 140);
}

}  // namespace
