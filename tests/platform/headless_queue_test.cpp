// The headless message queue: event scripts, the order messages come in,
// the system-key rule, waiting on the virtual clock, dialog answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace {

// Each test gets a freshly reset platform with one window. Time moves when a test writes
// headless.clock_ms or calls wait_message, and the clock then decides which events, timers and
// answers are due.
class HeadlessQueue : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        WindowSpec spec;
        spec.client_width = 320;
        spec.client_height = 240;
        ASSERT_EQ(platform->window_create(spec), 1);
    }

    // A failed ASSERT here ends this helper but not the calling test, which goes on without the
    // script; read the first failure reported.
    void load(const std::string& text) {
        std::string error;
        ASSERT_TRUE(headless_load_events(text, &error)) << error;
    }

    // Every message waiting now, as "kind:code" words.
    static std::vector<std::string> take_all() {
        // Taking removes a message, so a second call returns just what has come since. Names
        // follow the code as further words, without quotes around blanks.
        std::vector<std::string> out;
        Message m;
        while (platform->take_message(&m)) {
            std::string word =
                std::to_string(static_cast<int>(m.kind)) + ":" + std::to_string(m.code);
            for (const std::string& n : m.names) word += ":" + n;
            out.push_back(word);
        }
        return out;
    }
    static std::string word(MessageKind k, uint32_t code = 0) {
        return std::to_string(static_cast<int>(k)) + ":" + std::to_string(code);
    }
};

TEST_F(HeadlessQueue, EventsArriveAtTheirTimeInScriptOrder) {
    // The script is not sorted by time: the command at 5 stands after a key at 10 and still comes
    // first, while events with the same time keep their script order.
    load(
        "# a comment\n\n10 key-down 65\r\n5 command 160\n10 key-up 65\n"
        "10 drop a.qls \"b c.qls\"\n12 instance /x/p.qls q.qls\n20 rbutton\n");
    EXPECT_TRUE(take_all().empty());
    headless.clock_ms = 9;
    EXPECT_EQ(take_all(), (std::vector<std::string>{word(MessageKind::COMMAND, 160)}));
    headless.clock_ms = 12;
    // The drop gives one message holding both names, but the instance event gives one message for
    // each name. Quotes keep a blank inside a name.
    EXPECT_EQ(take_all(), (std::vector<std::string>{
                              word(MessageKind::KEY_DOWN, 65), word(MessageKind::KEY_UP, 65),
                              word(MessageKind::DROP_FILES) + ":a.qls:b c.qls",
                              word(MessageKind::INSTANCE_NAME) + ":/x/p.qls",
                              word(MessageKind::INSTANCE_NAME) + ":q.qls"}));
    headless.clock_ms = 20;
    EXPECT_EQ(take_all(), (std::vector<std::string>{word(MessageKind::RBUTTON_DOWN),
                                                    word(MessageKind::RBUTTON_UP)}));
}

TEST_F(HeadlessQueue, AltMakesSystemKeysAndTheKeyTableFollowsWhatIsTaken) {
    // 18 is Alt and 121 is F10. Keys are system keys while Alt is held, as are Alt's own press and
    // release; F10 is one even without Alt, and 65 after the release is ordinary.
    load("0 key-down 18\n0 key-down 82\n0 key-up 82\n0 key-up 18\n0 key-down 121\n0 key-down 65\n");
    Message m;
    const MessageKind expected[] = {MessageKind::SYS_KEY_DOWN, MessageKind::SYS_KEY_DOWN,
                                    MessageKind::SYS_KEY_UP,   MessageKind::SYS_KEY_UP,
                                    MessageKind::SYS_KEY_DOWN, MessageKind::KEY_DOWN};
    for (MessageKind k : expected) {
        ASSERT_TRUE(platform->take_message(&m));
        EXPECT_EQ(m.kind, k) << m.code;
        // All six events are due at 0, yet Alt still counts as down because its release has not
        // been taken: the table follows messages, not script times.
        if (m.code == 82 && m.kind == MessageKind::SYS_KEY_DOWN) {
            EXPECT_TRUE(platform->key_down(18));
            EXPECT_TRUE(platform->key_down(82));
        }
    }
    EXPECT_FALSE(platform->key_down(18));
    EXPECT_TRUE(platform->key_down(65));
}

TEST_F(HeadlessQueue, PaintsAndTimersComeOnlyWhenNothingElseWaits) {
    // Static, so the lambda needs no capture; set to 0 again because a repeated run in the same
    // process would keep the old count.
    static int fired = 0;
    fired = 0;
    platform->timer_set(5, [] { ++fired; });
    platform->window_invalidate(true);
    platform->post_message(END_SCRIPT_MESSAGE);
    headless.clock_ms = 5;
    Message m;
    ASSERT_TRUE(platform->take_message(&m));
    EXPECT_EQ(m.kind, MessageKind::POSTED);
    ASSERT_TRUE(platform->take_message(&m));
    EXPECT_EQ(m.kind, MessageKind::PAINT);
    EXPECT_EQ(m.code, 1u);  // erase first
    ASSERT_TRUE(platform->take_message(&m));
    EXPECT_EQ(m.kind, MessageKind::TIMER);
    // Taking the message does not run the callback; whoever takes it has to.
    m.timer_callback();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(platform->take_message(&m));
}

TEST_F(HeadlessQueue, WaitingMovesTheClockByTheRule) {
    load("100 close\n");
    platform->wait_message(1);
    EXPECT_EQ(headless.clock_ms, 1u);  // a waiting command: 1 ms
    platform->wait_message(WAIT_NO_LIMIT);
    EXPECT_EQ(headless.clock_ms, 100u);  // idle: straight to the next event
    platform->wait_message(WAIT_NO_LIMIT);
    EXPECT_EQ(headless.clock_ms, 100u);  // a message waits: no time passes
    EXPECT_EQ(take_all(), (std::vector<std::string>{word(MessageKind::CLOSE)}));
    EXPECT_FALSE(platform->input_possible());
    // Set at clock 100, so it is due at 155, long before the 1000 ms limit of the next wait.
    platform->timer_set(55, [] {});
    EXPECT_TRUE(platform->input_possible());
    platform->wait_message(1000);
    EXPECT_EQ(headless.clock_ms, 155u);  // a wait ends when a timer comes due
    EXPECT_EQ(headless.waits, 4u);
}

TEST_F(HeadlessQueue, TheDeadlineQuitsOnceButIsNotInputToWaitFor) {
    headless.deadline_ms = 30;
    // With no events or timers left, the deadline alone does not make input possible, yet the
    // unlimited wait below still stops at 30.
    EXPECT_FALSE(platform->input_possible());
    platform->wait_message(WAIT_NO_LIMIT);
    EXPECT_EQ(headless.clock_ms, 30u);
    EXPECT_EQ(take_all(), (std::vector<std::string>{word(MessageKind::COMMAND, 101)}));
    headless.clock_ms = 40;
    EXPECT_TRUE(take_all().empty());
}

TEST_F(HeadlessQueue, DialogsTakeTheAnswerWhoseTimeHasCome) {
    load(
        "0 dialog-ok -a5 -bc\n50 dialog-cancel\n60 dialog-ok  two  blanks\n"
        "0 open-dialog /tmp/some file.qls\n70 open-dialog-cancel\n");
    std::string text = "old";
    EXPECT_TRUE(platform->option_dialog(&text, 511));
    EXPECT_EQ(text, "-a5 -bc");
    // A call that finds no due answer returns false and uses nothing up: the cancel at 50 is still
    // there for the next call.
    EXPECT_FALSE(platform->option_dialog(&text, 511));  // the next answer is not due yet
    headless.clock_ms = 60;
    EXPECT_FALSE(platform->option_dialog(&text, 511));  // the cancel at 50
    EXPECT_TRUE(platform->option_dialog(&text, 4));
    EXPECT_EQ(text, " two");  // one separating blank taken, cut to 4 characters
    std::string path;
    // File answers wait apart from option answers, so the one due at 0 is still first. Its path
    // keeps the blank without quotes.
    EXPECT_TRUE(platform->open_file_dialog({}, &path));
    EXPECT_EQ(path, "/tmp/some file.qls");
    headless.clock_ms = 70;
    EXPECT_FALSE(platform->open_file_dialog({}, &path));
    EXPECT_FALSE(platform->open_file_dialog({}, &path));  // none left: cancelled
}

TEST(HeadlessEvents, BadScriptsAreRefusedWithTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"x close\n", "line 1: \"x\" is not a time in ms"},
        {"1 close\n-5 close\n", "line 2: \"-5\" is not a time in ms"},
        {"1\n", "line 1: no event after the time"},
        {"1 jump\n", "line 1: unknown event \"jump\""},
        {"1 key-down 256\n", "line 1: key-down takes a virtual-key code 0..255"},
        {"1 key-up\n", "line 1: key-up takes a virtual-key code 0..255"},
        {"1 command x\n", "line 1: command takes a number"},
        {"1 close now\n", "line 1: close takes no argument"},
        {"1 drop\n", "line 1: drop takes file names"},
        {"1 open-dialog\n", "line 1: open-dialog takes a file name"},
        {"1 joystick 3 4\n", "line 1: too many arguments"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(headless_load_events(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // Numbers may be hexadecimal: 0x3F0 is 1008. The count of 1 also means that nothing of the
    // refused scripts, such as the good first line of the second case, is in the list.
    std::string error;
    EXPECT_TRUE(headless_load_events("5 joystick 0x3F0\n", &error)) << error;
    ASSERT_EQ(headless.events.size(), 1u);
    EXPECT_EQ(headless.events[0].value, 0x3F0u);
}

}  // namespace
