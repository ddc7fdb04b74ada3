// One press at a pause, as the bytes a terminal sends for it: exactly that
// key's bytes are taken, and the rest stays for what comes next.
#include "keys.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The bytes typed so far; when they run out, the first byte of a key
// meets the end of input and a later one the straggle time-out.
struct TypedBytes {
    std::string bytes;
    std::size_t at = 0;
    bool fails = false;

    keys::ByteSource source() { return keys::ByteSource{this, next}; }
    std::string left() const { return bytes.substr(at); }

    static int next(void* context, bool first)
    {
        auto& typed = *static_cast<TypedBytes*>(context);
        if (typed.fails) {
            return keys::kInputFailed;
        }
        if (typed.at == typed.bytes.size()) {
            return first ? keys::kInputEnded : keys::kNoByte;
        }
        return static_cast<unsigned char>(typed.bytes[typed.at++]);
    }
};

struct KeyCase {
    const char* name;
    std::string typed;
    keys::Key key;
    std::string left;
};

class OneKey : public testing::TestWithParam<KeyCase> {};

TEST_P(OneKey, TakesExactlyItsBytes)
{
    const KeyCase& c = GetParam();
    TypedBytes typed{c.typed};
    EXPECT_EQ(keys::readKey(typed.source()), c.key);
    EXPECT_EQ(typed.left(), c.left);
}

using keys::Key;

INSTANTIATE_TEST_SUITE_P(
    Keys, OneKey,
    testing::Values(
        KeyCase{"Letter", "xq", Key::Pressed, "q"},
        KeyCase{"Enter", "\rq", Key::Pressed, "q"},
        KeyCase{"ArrowUp", "\x1b[Aq", Key::Pressed, "q"},
        KeyCase{"F1", "\x1bOPq", Key::Pressed, "q"},
        KeyCase{"F5", "\x1b[15~q", Key::Pressed, "q"},
        KeyCase{"CtrlArrow", "\x1b[1;5Cq", Key::Pressed, "q"},
        KeyCase{"LinuxConsoleF1", "\x1b[[Aq", Key::Pressed, "q"},
        KeyCase{"LoneEscape", "\x1b", Key::Pressed, ""},
        KeyCase{"AltX", "\x1bxq", Key::Pressed, "q"},
        KeyCase{"TwoByteLetter", "\xc3\xa9q", Key::Pressed, "q"},
        KeyCase{"ThreeByteLetter", "\xe2\x82\xacq", Key::Pressed, "q"},
        KeyCase{"FourByteLetter", "\xf0\x9f\x98\x80q", Key::Pressed, "q"},
        KeyCase{"AltTwoByteLetter", "\x1b\xc3\xa9q", Key::Pressed, "q"},
        KeyCase{"CutLetter", "\xc3", Key::Pressed, ""},
        KeyCase{"CutSequence", "\x1b[", Key::Pressed, ""},
        // A control byte ends a cut sequence; it cannot hold the key.
        KeyCase{"CutSequenceThenControlByte", "\x1b[\x04q", Key::Pressed, "q"},
        KeyCase{"CtrlD", "\x04q", Key::InputEnded, "q"},
        // A Ctrl-D the terminal stored while it read lines.
        KeyCase{"StoredCtrlD", std::string("\0\0", 2), Key::InputEnded,
                std::string("\0", 1)},
        KeyCase{"EndOfInput", "", Key::InputEnded, ""}),
    CaseName());

TEST(OneKey, ParameterBytesWithoutEndCannotHoldTheKey)
{
    TypedBytes typed{"\x1b[" + std::string(100, '0')};
    EXPECT_EQ(keys::readKey(typed.source()), Key::Pressed);
    EXPECT_FALSE(typed.left().empty());
}

TEST(OneKey, AFailedReadIsNoKey)
{
    TypedBytes typed{"x"};
    typed.fails = true;
    EXPECT_EQ(keys::readKey(typed.source()), Key::Failed);
}

}  // namespace
