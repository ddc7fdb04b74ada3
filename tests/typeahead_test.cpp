// What was typed ahead at a terminal: lines handed over one at a time, the
// end of input where a Ctrl-D stands, and what the terminal never echoed
// shown as it would have been.
#include "typeahead.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Typed {
    std::string bytes;
    bool echoed;
};

struct LineCase {
    const char* name;
    std::vector<Typed> typed;
    std::string line;  // the first line handed over
    std::string echo;  // what the game echoes of it
    bool ended;        // the input ends after it
    std::string rest;  // the next line
};

void fill(TypeAhead& ahead, const std::vector<Typed>& typed)
{
    for (const Typed& part : typed) {
        std::memcpy(ahead.space(), part.bytes.data(), part.bytes.size());
        ahead.added(static_cast<std::int32_t>(part.bytes.size()), part.echoed);
    }
}

std::string takeLine(TypeAhead& ahead, std::string* echo = nullptr)
{
    char buffer[64];
    char echoed[128];
    const TypeAhead::Line line = ahead.takeLine(buffer, sizeof buffer, echoed);
    if (echo != nullptr) {
        echo->assign(echoed, static_cast<std::size_t>(line.echoSize));
    }
    return std::string(buffer, static_cast<std::size_t>(line.size));
}

class OneLine : public testing::TestWithParam<LineCase> {};

TEST_P(OneLine, IsHandedOverWithWhatTheTerminalDidNotEcho)
{
    const LineCase& c = GetParam();
    TypeAhead ahead;
    fill(ahead, c.typed);
    std::string echo;
    EXPECT_EQ(takeLine(ahead, &echo), c.line);
    EXPECT_EQ(echo, c.echo);
    EXPECT_EQ(ahead.ended(), c.ended);
    EXPECT_EQ(takeLine(ahead), c.rest);
}

constexpr bool kEchoed = true;
constexpr bool kUnechoed = false;

INSTANTIATE_TEST_SUITE_P(
    Lines, OneLine,
    testing::Values(
        LineCase{"EchoedLine", {{"l\nq\n", kEchoed}}, "l\n", "", false, "q\n"},
        LineCase{"TypedAtAPause",
                 {{"l\nq\n", kUnechoed}},
                 "l\n",
                 "l\n",
                 false,
                 "q\n"},
        // Half typed at the pause, the rest once lines were read again.
        LineCase{"HalfEchoed",
                 {{"lo", kUnechoed}, {"ok\n", kEchoed}},
                 "look\n",
                 "lo",
                 false,
                 ""},
        LineCase{"ControlBytesAsCarets",
                 {{"\x01\x7f\t\n", kUnechoed}},
                 "\x01\x7f\t\n",
                 "^A^?\t\n",
                 false,
                 ""},
        // A Ctrl-D stored while lines were not read ends the input there;
        // what followed it is never read.
        LineCase{"CtrlDEndsIt", {{"m\x04n\n", kUnechoed}}, "m", "m", true, ""},
        LineCase{"CtrlDFirst", {{"\x04q\n", kUnechoed}}, "", "", true, ""}),
    CaseName());

TEST(TypeAhead, BytesGivenBackComeFirstAndKeepTheirEcho)
{
    TypeAhead ahead;
    fill(ahead, {{"ab\n", kEchoed}});
    bool echoed = false;
    ASSERT_EQ(ahead.take(echoed), 'a');
    const unsigned char back[] = {'x', 'a'};
    const bool backEchoed[] = {false, true};
    ahead.giveBack(back, backEchoed, 2);
    std::string echo;
    EXPECT_EQ(takeLine(ahead, &echo), "xab\n");
    EXPECT_EQ(echo, "x");
    EXPECT_TRUE(ahead.empty());
    EXPECT_EQ(ahead.take(echoed), -1);
}

TEST(TypeAhead, AFullBufferTakesNoMoreAndEmptiedIsWholeAgain)
{
    TypeAhead ahead;
    fill(ahead, {{std::string(TypeAhead::kSize, 'x'), kUnechoed}});
    EXPECT_EQ(ahead.room(), 0);
    bool echoed = true;
    for (std::int32_t i = 0; i < TypeAhead::kSize; ++i) {
        ASSERT_EQ(ahead.take(echoed), 'x');
    }
    EXPECT_FALSE(echoed);
    EXPECT_EQ(ahead.room(), TypeAhead::kSize);
}

TEST(TypeAhead, AnEndOfInputBeforeAnyKeyComesFirst)
{
    const struct {
        const char* name;
        std::string typed;
        bool ended;
        bool endFirst;
    } cases[] = {
        {"NothingButTheEnd", "", true, true},
        {"NothingAtAll", "", false, false},
        {"CtrlDFirst", "\x04l\n", false, true},
        {"StoredCtrlDFirst", std::string(1, '\0'), false, true},
        {"KeysBeforeTheEnd", "l\n", true, false},
    };
    for (const auto& c : cases) {
        TypeAhead ahead;
        fill(ahead, {{c.typed, kUnechoed}});
        ahead.setEnded(c.ended);
        EXPECT_EQ(ahead.endComesFirst(), c.endFirst) << c.name;
    }
}

}  // namespace
