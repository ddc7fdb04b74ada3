// Every passage of narration, walked line by line.
#include "narration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lines per paragraph, in order.
std::vector<int> shapeOf(Passage text)
{
    // Starts with one open paragraph of zero lines, and each empty line opens another. Lines "a",
    // "b", "", "c" give {2, 1}. An empty line at either end, or two in a row, leaves a 0 in the
    // result, and so does a passage with no lines.
    std::vector<int> shape{0};
    for (std::size_t i = 0; i < text.count; ++i) {
        if (text.lines[i].empty()) {
            shape.push_back(0);
        } else {
            ++shape.back();
        }
    }
    return shape;
}

// The limit is 79, which keeps the last column free, as some consoles wrap once it is filled.
// Counting bytes equals counting columns only because the inner check admits nothing but printable
// ASCII, which also rules out tabs and embedded line ends.
TEST(Narration, EveryLineFitsAnEightyColumnConsole)
{
    for (const auto& named : narration::kAll) {
        for (std::size_t i = 0; i < named.text.count; ++i) {
            std::string_view line = named.text.lines[i];
            EXPECT_LE(line.size(), 79u) << named.name << ": " << line;
            for (char c : line) {
                EXPECT_TRUE(c >= ' ' && c <= '~')
                    << named.name
                    << " has a byte that is not printable ASCII: "
                    << static_cast<int>(c);
            }
        }
    }
}

TEST(Narration, ParagraphsAreSeparatedByExactlyOneEmptyLine)
{
    for (const auto& named : narration::kAll) {
        std::vector<int> shape = shapeOf(named.text);
        for (int lines : shape) {
            EXPECT_GT(lines, 0) << named.name
                                << " begins or ends with an empty line, or "
                                   "has two in a row";
        }
    }
}

// The table must list the passages in the order of narration::kAll, as the two are compared index
// by index. A passage that gains, loses or regroups lines needs its row changed too. {3, 3} stands
// for seven lines: three, an empty one, three.
TEST(Narration, EveryPassageHasItsShape)
{
    struct Expected {
        std::string_view name;
        std::vector<int> paragraphs;
    };
    const Expected table[] = {
        {"title screen", {3, 3}},
        {"first prologue", {1, 2, 3, 1}},
        {"second prologue", {2, 3}},
        {"key found", {1, 2}},
        {"door introduction", {2}},
        {"prisoner's plea", {2}},
        {"door opened", {3, 2}},
        {"gobliiin kill", {3}},
        {"gobliiin revisit", {3, 1}},
        {"minitaur kill", {3, 2, 1}},
        {"minitaur revisit", {2, 2}},
        {"black knight kill", {1, 3, 3, 1, 3, 4}},
        {"black knight revisit", {1}},
        {"throne room", {3, 3, 3, 3, 1}},
        {"king's daughter", {2}},
        {"retort", {2}},
        {"the kill", {6, 2, 1, 3}},
        {"afterword", {3, 3, 3, 2}},
        {"sequel", {1, 3}},
        {"already freed", {2}},
        {"door prickles", {2}},
        {"magic barrier", {2}},
        {"stone wall", {2}},
        {"quit declined", {2}},
        {"quit unclear", {2}},
    };
    // Fatal on purpose: the loop indexes both arrays with the same i, so a shorter kAll would be
    // read past its end.
    ASSERT_EQ(std::size(table), std::size(narration::kAll));
    for (std::size_t i = 0; i < std::size(table); ++i) {
        EXPECT_EQ(narration::kAll[i].name, table[i].name);
        EXPECT_EQ(shapeOf(narration::kAll[i].text), table[i].paragraphs)
            << table[i].name;
    }
}

// A banner is a rule, its title and a rule, the rules exactly as long as
// the title.
void expectBanner(Passage text, std::size_t titleAt, std::string_view title)
{
    // These guard the reads on either side of the title: titleAt is unsigned, so 0 minus 1 would
    // wrap to a huge index. A fatal failure here leaves only this helper, and the calling test
    // goes on to its next banner.
    ASSERT_GE(titleAt, 1u);
    ASSERT_LT(titleAt + 1, text.count);
    const std::string rule(title.size(), '=');
    EXPECT_EQ(text.lines[titleAt], title);
    EXPECT_EQ(text.lines[titleAt - 1], rule);
    EXPECT_EQ(text.lines[titleAt + 1], rule);
}

TEST(Narration, BannerRulesAreAsLongAsTheirTitles)
{
    expectBanner(passage(narration::kTitleScreen), 1, "VANTORELL:  ESKERWYN");
    // The credit line is framed by the title's rules, whatever its length.
    EXPECT_EQ(narration::kTitleScreen[4], narration::kTitleScreen[0]);
    EXPECT_EQ(narration::kTitleScreen[6], narration::kTitleScreen[0]);
    // Index 13 follows from the shape {6, 2, 1, 3}: ten lines of text and three empty ones come
    // before the last paragraph's middle line. A changed line count earlier in the passage moves
    // it.
    expectBanner(passage(narration::kTheKill), 13,
                 "THE END of VANTORELL:  ESKERWYN");
    expectBanner(passage(narration::kSequel), 3, "VANTORELL:  MIRABRANT");
}

TEST(Narration, QuotedSpeechOpensAndClosesWhereTheStoryPutsIt)
{
    // The King's offer and the retort are speech from first to last byte.
    for (Passage speech :
         {passage(narration::kKingsDaughter), passage(narration::kRetort)}) {
        EXPECT_EQ(speech.lines[0].front(), '"');
        EXPECT_EQ(speech.lines[speech.count - 1].back(), '"');
    }
    EXPECT_EQ(narration::kPrisonerPlea[0].front(), '"');
    EXPECT_EQ(narration::kTheKill[8].back(), ':');
    EXPECT_EQ(narration::kTheKill[10], "\"Chocolate.\"");
    EXPECT_EQ(narration::kSequel[0].back(), ':');
}

}  // namespace
