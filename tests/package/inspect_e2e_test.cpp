// qlstool inspect --json on packages built here: the report's fields and the
// exit status.
#include <nlohmann/json.hpp>

#include "package_fixture.h"
#include "platform/headless/sha256.h"
#include "support/run_tool.h"

namespace {

// The arguments are pasted into the command line as they stand, so callers quote paths themselves;
// an empty string runs the command with no package name at all.
ToolResult inspect(const std::string& args) {
    return run_qlstool("inspect --json " + args);
}

TEST_F(PackageTest, InspectReportsTheLoad) {
    PackageImage image;
    image.header = "QLORN ver1.2";
    image.lines = {
        section("p.nak",
                build_nak_section({picture(bytes_of({1, 2, 3})), palette(1, bytes_of({7, 8, 9}))})),
        directive("\\pcm3"),
        section("s.pkn", build_pkn_section({PknRecord{0, bytes_of({0, 1})}}), "|q"),
    };
    image.names = {"\x8E\x9F.qls"};  // 次.qls in CP932
    image.script = "\\\r\n";
    write_package("game.qls", image);
    ToolResult run = inspect("'" + path("game") + "'");
    ASSERT_EQ(run.status, 0);
    const nlohmann::json& r = run.json;
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(r["package_name"], path("game.qls"));
    EXPECT_EQ(r["version"], 12000);
    EXPECT_EQ(r["names"], nlohmann::json::array({"次.qls"}));
    EXPECT_EQ(r["title"], "TAVRO [game]");
    // The counters hold the next free number of each kind, not how many items were stored: the one
    // sound sits at number 3 because of "\pcm3", so "sounds" is 4.
    EXPECT_EQ(r["counters"],
              nlohmann::json({{"pictures", 1}, {"sounds", 4}, {"palettes", 1}, {"fill", 10}}));
    EXPECT_EQ(r["pictures"], nlohmann::json::parse(R"([{"number":0,"offset":0}])"));
    EXPECT_EQ(r["palettes"],
              nlohmann::json::parse(R"([{"number":0,"offset":4,"first":1,"length":3}])"));
    // The picture's 3 bytes are padded to 4, and so are the palette's, which puts the sound at
    // offset 8. Its samples 0 and 1 are stored with bit 7 inverted, as 0x80 and 0x81, and the hash
    // covers all 10 bytes, padding included.
    Bytes stored = bytes_of({1, 2, 3, 0, 7, 8, 9, 0, 0x80, 0x81});
    Bytes sound = bytes_of({0x80, 0x81});
    // The section under "|q" loads because no option q was given.
    EXPECT_EQ(r["sounds"], nlohmann::json::array({{{"number", 3},
                                                   {"offset", 8},
                                                   {"length", 2},
                                                   {"sha256", sha256_hex(sound.data(), 2)}}}));
    EXPECT_EQ(r["buffer_sha256"], sha256_hex(stored.data(), stored.size()));
    EXPECT_EQ(r["messages"],
              nlohmann::json::parse(R"([{"caption":"Infomation","text":"Complete!"}])"));
}

// Without --json: the file the load opened (the name given, ".qls" added
// when it has no '.'), and the meaning of a Japanese message.
TEST_F(PackageTest, InspectSaysWhichFileItOpened) {
    PackageImage image;
    image.script = "\\\r\n";
    write_package("game.qls", image);
    ToolResult run = run_qlstool("inspect '" + path("game") + "'");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "opened " + path("game.qls") + ": loaded");

    // The same image is written again with only its header changed, so the version alone decides
    // the refusal.
    image.header = "QLORN 1.5";
    write_package("new.qlx", image);
    run = run_qlstool("inspect '" + path("new") + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "qlstool inspect: " + path("new.qlx") +
                           ": このバージョンでは再生できません [this version cannot be played]\n");

    // This message is already English, so no meaning in brackets follows it. With neither file
    // there, the ".qls" name is the one reported.
    run = run_qlstool("inspect '" + path("none") + "'");
    EXPECT_EQ(run.err, "qlstool inspect: Cannot open input file (" + path("none.qls") + ")\n");
}

TEST_F(PackageTest, InspectRefusalAndUsage) {
    ToolResult missing = inspect("'" + path("none") + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.json["ok"], false);
    EXPECT_EQ(
        missing.json["messages"],
        nlohmann::json::array({{{"caption", "Error"},
                                {"text", "Cannot open input file (" + path("none.qls") + ")\n"}}}));
    // Status 2 keeps a wrong command line apart from a package that failed to load, which gives 1
    // and still prints a JSON report.
    ToolResult usage = inspect("");
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(usage.out.empty());
}

}  // namespace
