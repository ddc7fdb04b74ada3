// One press at a pause, as the bytes a terminal sends for it: exactly that
// key's bytes are taken, and the rest stays for what comes next.
#include "keys.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using keys::Kind;

struct KeyCase {
    const char* name;
    std::string typed;
    // Whether more bytes may still come in time.
    bool complete;
    Kind kind;
    // How many of the typed bytes the key takes; the rest stay.
    std::int32_t length;
};

keys::Key firstKeyOf(const std::string& typed, bool complete)
{
    return keys::decode(reinterpret_cast<const unsigned char*>(typed.data()),
                        static_cast<std::int32_t>(typed.size()), complete);
}

class OneKey : public testing::TestWithParam<KeyCase> {};

TEST_P(OneKey, TakesExactlyItsBytes)
{
    const KeyCase& c = GetParam();
    const keys::Key key = firstKeyOf(c.typed, c.complete);
    EXPECT_EQ(key.kind, c.kind);
    EXPECT_EQ(key.length, c.length);
}

constexpr bool kMayGrow = false;
constexpr bool kAllThere = true;

INSTANTIATE_TEST_SUITE_P(
    Keys, OneKey,
    testing::Values(
        KeyCase{"Letter", "xq", kMayGrow, Kind::Pressed, 1},
        KeyCase{"Enter", "\rq", kMayGrow, Kind::Pressed, 1},
        KeyCase{"ArrowUp", "\x1b[Aq", kMayGrow, Kind::Pressed, 3},
        KeyCase{"F1", "\x1bOPq", kMayGrow, Kind::Pressed, 3},
        KeyCase{"F5", "\x1b[15~q", kMayGrow, Kind::Pressed, 5},
        KeyCase{"CtrlArrow", "\x1b[1;5Cq", kMayGrow, Kind::Pressed, 6},
        KeyCase{"LinuxConsoleF1", "\x1b[[Aq", kMayGrow, Kind::Pressed, 4},
        KeyCase{"AltX", "\x1bxq", kMayGrow, Kind::Pressed, 2},
        KeyCase{"TwoByteLetter", "\xc3\xa9q", kMayGrow, Kind::Pressed, 2},
        KeyCase{"ThreeByteLetter", "\xe2\x82\xacq", kMayGrow, Kind::Pressed,
                3},
        KeyCase{"FourByteLetter", "\xf0\x9f\x98\x80q", kMayGrow, Kind::Pressed,
                4},
        KeyCase{"AltTwoByteLetter", "\x1b\xc3\xa9q", kMayGrow, Kind::Pressed,
                3},
        // Not yet whole: the caller waits for the rest.
        KeyCase{"LoneEscapeSoFar", "\x1b", kMayGrow, Kind::Incomplete, 1},
        KeyCase{"SequenceSoFar", "\x1b[1;", kMayGrow, Kind::Incomplete, 4},
        KeyCase{"LetterSoFar", "\xe2\x82", kMayGrow, Kind::Incomplete, 2},
        KeyCase{"LinuxConsoleSoFar", "\x1b[[", kMayGrow, Kind::Incomplete, 3},
        // Nothing more comes: taken as it stands.
        KeyCase{"LoneEscape", "\x1b", kAllThere, Kind::Pressed, 1},
        KeyCase{"CutSequence", "\x1b[", kAllThere, Kind::Pressed, 2},
        KeyCase{"CutLetter", "\xc3", kAllThere, Kind::Pressed, 1},
        KeyCase{"CutF1", "\x1bO", kAllThere, Kind::Pressed, 2},
        // A byte that breaks a key ends it and stays for what comes next.
        KeyCase{"CutSequenceThenControlByte", "\x1b[\x04q", kMayGrow,
                Kind::Pressed, 2},
        KeyCase{"Latin1LetterThenQ", "\xe9q\n", kMayGrow, Kind::Pressed, 1},
        KeyCase{"HalfALetterThenQ", "\xe2\x82q", kMayGrow, Kind::Pressed, 2},
        KeyCase{"LoneContinuationByte", "\x80q", kMayGrow, Kind::Pressed, 1},
        KeyCase{"ByteNoLetterUses", "\xffq", kMayGrow, Kind::Pressed, 1},
        // No letter starts with these, whatever follows them.
        KeyCase{"F5BeforeContinuations", "\xf5\x80\x80\x80q", kMayGrow,
                Kind::Pressed, 1},
        KeyCase{"F7BeforeContinuations", "\xf7\xbf\xbf\xbfq", kMayGrow,
                Kind::Pressed, 1},
        KeyCase{"FFBeforeContinuations", "\xff\x80q", kMayGrow, Kind::Pressed,
                1},
        KeyCase{"C0BeforeAContinuation", "\xc0\x80q", kMayGrow, Kind::Pressed,
                1},
        // Overlong forms, surrogates and code points past U+10FFFF.
        KeyCase{"OverlongThreeBytes", "\xe0\x80\x80q", kMayGrow, Kind::Pressed,
                1},
        KeyCase{"Surrogate", "\xed\xa0\x80q", kMayGrow, Kind::Pressed, 1},
        KeyCase{"OverlongFourBytes", "\xf0\x80\x80\x80q", kMayGrow,
                Kind::Pressed, 1},
        KeyCase{"PastTheLastCodePoint", "\xf4\x90\x80\x80q", kMayGrow,
                Kind::Pressed, 1},
        KeyCase{"LastCodePoint", "\xf4\x8f\xbf\xbfq", kMayGrow, Kind::Pressed,
                4},
        KeyCase{"EscapeThenEscape", "\x1b\x1b[A", kMayGrow, Kind::Pressed, 1},
        KeyCase{"EscapeThenControlByte", "\x1b\x04", kMayGrow, Kind::Pressed,
                1},
        KeyCase{"CtrlD", "\x04q", kMayGrow, Kind::InputEnded, 1},
        // A Ctrl-D the terminal stored while it read lines.
        KeyCase{"StoredCtrlD", std::string("\0\0", 2), kMayGrow,
                Kind::InputEnded, 1},
        KeyCase{"NothingAtAll", "", kAllThere, Kind::InputEnded, 0}),
    CaseName());

TEST(OneKey, ParameterBytesWithoutEndCannotHoldTheKey)
{
    const keys::Key key = firstKeyOf("\x1b[" + std::string(100, '0'), false);
    EXPECT_EQ(key.kind, Kind::Pressed);
    EXPECT_EQ(key.length, keys::kLongestKey);
}

}  // namespace
