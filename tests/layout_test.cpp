// The game's text laid out for a window: where rows break, and where a full
// window stops, on tables of texts and sizes.
#include "layout.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Result {
    std::string shown;
    std::int32_t taken;
    bool full;
};

Result layOut(const std::string& text, layout::Window window,
              layout::Cursor& cursor, std::int32_t from = 0)
{
    std::vector<char> out(2 * text.size() + 1);
    const layout::Laid laid =
        layout::lay(text.data(), static_cast<std::int32_t>(text.size()), from,
                    window, cursor, out.data());
    return Result{
        std::string(out.data(), static_cast<std::size_t>(laid.written)),
        laid.taken, laid.full};
}

std::string layOut(const std::string& text, std::int32_t columns)
{
    layout::Cursor cursor;
    return layOut(text, layout::Window{columns, 0}, cursor).shown;
}

std::vector<std::string> rowsOf(const std::string& text)
{
    std::vector<std::string> rows(1);
    for (char c : text) {
        if (c == '\n') {
            rows.emplace_back();
        } else {
            rows.back() += c;
        }
    }
    return rows;
}

// The words of a text, blanks and row ends aside.
std::string wordsOf(const std::string& text)
{
    std::string words;
    for (char c : text) {
        if (c != ' ' && c != '\n') {
            words += c;
        }
    }
    return words;
}

constexpr const char* kMenus[] = {
    "Actions:  (M)ove  (L)ook  (S)neak  (Q)uit  :  ",
    "Which direction?  (N)orth  (S)outh  (E)ast  (W)est  (C)ancel:  ",
    "Are you sure you wish to quit?  (Y)es or (N)o  :  ",
    "What do you want to do?  (E)xamine  (O)pen  (P)ick Lock  (B)ack  :  ",
    "What do you do?  (E)xamine  (S)peak  (O)pen  (P)ick Lock  (B)ack  :  ",
};

// Every menu at every narrow width: the answer has a column of its own
// two blanks after the prompt, on the prompt's last row.
TEST(Layout, APromptLeavesRoomForItsAnswerAtEveryWidth)
{
    for (const char* menu : kMenus) {
        for (std::int32_t width = 20; width < 80; ++width) {
            const std::string shown = layOut(menu, width);
            const std::vector<std::string> rows = rowsOf(shown);
            for (const std::string& row : rows) {
                EXPECT_LE(row.size(), static_cast<std::size_t>(width))
                    << width << ": " << shown;
            }
            const std::string& last = rows.back();
            EXPECT_LT(last.size(), static_cast<std::size_t>(width))
                << width << ": " << shown;
            ASSERT_GE(last.size(), 3u) << width << ": " << shown;
            EXPECT_EQ(last.substr(last.size() - 3), ":  ")
                << width << ": " << shown;
            EXPECT_EQ(wordsOf(shown), wordsOf(menu)) << width;
        }
    }
}

struct Wrapped {
    const char* name;
    std::string text;
    std::int32_t columns;
    std::string shown;
};

class LaidOut : public testing::TestWithParam<Wrapped> {};

TEST_P(LaidOut, BreaksRowsWhereAReaderExpects)
{
    const Wrapped& c = GetParam();
    EXPECT_EQ(layOut(c.text, c.columns), c.shown);
}

const std::string kAddress = "my page at https://social.example.com/"
                             "corwin.ashdale.\n";
const std::string kRule(31, '=');

INSTANTIATE_TEST_SUITE_P(
    Rows, LaidOut,
    testing::Values(
        // The game's own width, or none known: every byte as written.
        Wrapped{"AsWrittenWithNoWidth", "a b  c \n" + kRule + "\n", 0,
                "a b  c \n" + kRule + "\n"},
        Wrapped{"AtABlank", "one two three\n", 9, "one two \nthree\n"},
        Wrapped{"BlanksPastTheEdgeDropped", "one    two\n", 5, "one  \ntwo\n"},
        Wrapped{"StopsGoWithTheirWord", "Press any key to continue . . .", 28,
                "Press any key to \ncontinue . . ."},
        // The menu fits but its blanks do not: its last word moves.
        Wrapped{"PromptWhoseBlanksDoNotFit",
                "Actions:  (M)ove  (L)ook  (S)neak  (Q)uit  :  ", 45,
                "Actions:  (M)ove  (L)ook  (S)neak  \n(Q)uit  :  "},
        Wrapped{"PromptThatFits", "(Y)es or (N)o  :  ", 19,
                "(Y)es or (N)o  :  "},
        // A word longer than the row breaks after a stop or a slash.
        Wrapped{"LongAddressAtForty", kAddress, 40,
                "my page at https://social.example.com/\ncorwin.ashdale.\n"},
        Wrapped{"LongAddressAtThirty", kAddress, 30,
                "my page at https://social.\nexample.com/corwin.ashdale.\n"},
        // No stub of a row is left before it.
        Wrapped{"NoStubRowBeforeAnAddress",
                "a note on my page at https://social.example.com/"
                "corwin.ashdale.\n",
                45,
                "a note on my page at https://social.example.\n"
                "com/corwin.ashdale.\n"},
        // With nowhere to break, it is cut at the edge.
        Wrapped{"LongWordCutAtTheEdge", "ab abcdefghij\n", 4,
                "ab a\nbcde\nfghi\nj\n"},
        // A row of dots is no place to break.
        Wrapped{"EllipsisNotBroken", "Sneaking...\n", 8, "Sneaking\n...\n"},
        // A rule is never wider than the row.
        Wrapped{"RuleShortened", kRule + "\nTHE END\n" + kRule + "\n", 30,
                std::string(30, '=') + "\nTHE END\n" + std::string(30, '=') +
                    "\n"},
        Wrapped{"RuleAtOneColumn", "===\n", 1, "=\n"},
        Wrapped{"OneColumn", "ab c\n", 1, "a\nb\nc\n"}),
    CaseName());

// A full window stops before the row that would scroll the first unread
// one away; what is left is laid out afresh for the window it then has.
TEST(Layout, AFullWindowStopsAndTheRestTakesTheNewWidth)
{
    const std::string text = "one two three four five six\n";
    layout::Cursor cursor;
    const Result first = layOut(text, layout::Window{9, 3}, cursor);
    EXPECT_TRUE(first.full);
    EXPECT_EQ(first.shown, "one two \nthree \n");
    EXPECT_EQ(text.substr(static_cast<std::size_t>(first.taken)),
              "four five six\n");
    // The player has seen the window, and made it wider.
    cursor.rowsShown = 0;
    const Result rest =
        layOut(text, layout::Window{20, 3}, cursor, first.taken);
    EXPECT_FALSE(rest.full);
    EXPECT_EQ(rest.shown, "four five six\n");
    EXPECT_EQ(rest.taken + first.taken,
              static_cast<std::int32_t>(text.size()));
}

TEST(Layout, ARowOpenBeforeTheTextIsNeverHeldBack)
{
    layout::Cursor cursor;
    cursor.rowsShown = 5;
    cursor.rowOpen = true;
    cursor.column = 3;
    const Result shown = layOut("ok\nnext\n", layout::Window{0, 4}, cursor);
    EXPECT_TRUE(shown.full);
    EXPECT_EQ(shown.shown, "ok\n");
    EXPECT_EQ(cursor.rowsShown, 6);
}

TEST(Layout, AnOpenRowIsNotedForTheNextText)
{
    layout::Cursor cursor;
    layOut("line\nprompt:  ", layout::Window{40, 24}, cursor);
    EXPECT_TRUE(cursor.rowOpen);
    EXPECT_EQ(cursor.column, 9);
    EXPECT_EQ(cursor.rowsShown, 1);
    // A form feed alone opens no row.
    layout::Cursor fresh;
    layOut("\f", layout::Window{40, 24}, fresh);
    EXPECT_FALSE(fresh.rowOpen);
}

// The largest window a terminal can tell: nothing breaks, nothing stops.
TEST(Layout, TheLargestWindowChangesNothing)
{
    const std::string text = std::string(200, 'x') + "\n" + kRule + "\n";
    layout::Cursor cursor;
    const Result shown = layOut(text, layout::Window{65535, 65535}, cursor);
    EXPECT_FALSE(shown.full);
    EXPECT_EQ(shown.shown, text);
}

}  // namespace
