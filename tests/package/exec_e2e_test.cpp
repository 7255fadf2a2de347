// qlstool exec --package: the first load, and calls between packages of the
// same directory through qlscall and qlsret.
#include <nlohmann/json.hpp>

#include "package_fixture.h"
#include "support/run_tool.h"

namespace {

nlohmann::json exec_package(const std::string& package, int& status) {
    ToolResult run = run_qlstool("exec --json --package '" + package + "'");
    status = run.status;
    return run.json;
}

PackageImage script_package(const std::string& script, std::vector<std::string> names, bool qls) {
    PackageImage image;
    image.qls = qls;
    image.names = std::move(names);
    image.script = script;
    image.lines = {section("p.nak", build_nak_section({picture(bytes_of({1, 2, 3}))}))};
    return image;
}

TEST_F(PackageTest, ExecCallsAndReturnsBetweenPackages) {
    write_package("main.qls",
                  script_package("=@1,5\r\nqlscall0\r\n+@1,100\r\n\\\r\n", {"sub", "gone"}, true));
    PackageImage sub = script_package("=@2,7\r\nqlsret\r\n\\\r\n", {}, false);
    sub.header = "QLORN 1.31_";
    sub.lines.clear();
    write_package("sub.qls", sub);
    int status = 0;
    nlohmann::json r = exec_package(path("main"), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(r["variables"][1], 105);
    EXPECT_EQ(r["variables"][2], 7);
    EXPECT_EQ(r["load_mode"], LOAD_RETURN);
    EXPECT_EQ(r["messages"].size(), 1u);  // "Complete!" of the first load only

    // A called package that is not there stops the run with the loader's message.
    write_package("main.qls", script_package("qlscall1\r\n=@1,1\r\n\\\r\n", {"sub", "gone"}, true));
    r = exec_package(path("main"), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(r["variables"][1], 0);
    ASSERT_EQ(r["messages"].size(), 2u);
    EXPECT_EQ(r["messages"][1]["text"], "Cannot open input file (" + path("gone.qls") + ")\n");

    // The summary names the file the load found.
    ToolResult human = run_qlstool("exec --package '" + path("main") + "'");
    EXPECT_EQ(human.out.substr(0, human.out.find('\n')), "package " + path("main.qls"));

    // A first load that fails prints the inspect report.
    r = exec_package(path("sub"), status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(r["messages"][0]["text"], "このファイルは外部呼び出し(qlscall/qlsload)用です");
}

}  // namespace
