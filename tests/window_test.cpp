// Windows smaller than a screen, at a real pseudo-terminal: no line
// scrolls away before the player has seen it, and narration flows at the
// window's width.
#include "pty_session.h"
#include "run_game.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

// Where the game waits for a line: the last words of each menu.
constexpr std::string_view kMenuEnds[] = {
    "(Q)uit  :  ", "(C)ancel:  ", "(B)ack  :  ", "(N)o  :  "};

// A pseudo-terminal window of this size.
PtyOptions windowOf(unsigned short columns, unsigned short rows,
                    const char* term = "xterm")
{
    PtyOptions options;
    options.columns = columns;
    options.rows = rows;
    options.term = term;
    return options;
}

// What came after one key or line of the player's, until the next.
struct Stretch {
    std::string typed;
    std::string shown;
};

struct Played {
    std::string output;
    std::vector<Stretch> stretches;
    bool ended = false;
};

// Plays the script's lines as a player types them, each when a menu asks
// for it, and a key at each pause and each full window.
Played play(PtySession& game, const std::vector<std::string>& script)
{
    Played played;
    std::size_t next = 0;
    std::size_t from = 0;
    std::string typed;
    while (true) {
        const int found =
            game.expectFirst({kPausePrompt, kMore, kMenuEnds[0], kMenuEnds[1],
                              kMenuEnds[2], kMenuEnds[3]});
        if (found < 0) {
            played.ended = game.waitForExit();
            played.stretches.push_back({typed, game.output().substr(from)});
            break;
        }
        // The game waits: nothing more comes until the player acts.
        played.stretches.push_back({typed, game.output().substr(from)});
        from = game.output().size();
        if (found <= 1) {
            // A key sent before the pause has turned echo off would show.
            const auto limit = std::chrono::steady_clock::now() + 2s;
            while ((game.now().c_lflag & ECHO) != 0 &&
                   std::chrono::steady_clock::now() < limit) {
                game.quietFor(1ms);
            }
            typed = " ";
        } else if (next < script.size()) {
            typed = script[next++] + "\n";
        } else {
            typed = "\x04";
        }
        game.send(typed);
    }
    played.output = game.output();
    return played;
}

// The rows the game wrote to the window after the player's line was
// echoed, from the last clear on: those the window must still show.
std::vector<std::string> rowsWritten(const Stretch& stretch)
{
    std::string chunk = stretch.shown;
    if (!stretch.typed.empty() && stretch.typed.back() == '\n') {
        const std::string echo =
            stretch.typed.substr(0, stretch.typed.size() - 1) + "\r\n";
        if (chunk.rfind(echo, 0) == 0) {
            chunk.erase(0, echo.size());
        }
    }
    for (std::size_t at; (at = chunk.find(kErase)) != std::string::npos;) {
        chunk.erase(at, std::string(kErase).size());
    }
    const std::size_t clear = chunk.rfind(kClear);
    if (clear != std::string::npos) {
        chunk.erase(0, clear + std::string(kClear).size());
    }
    std::vector<std::string> rows;
    std::string row;
    for (char c : chunk) {
        if (c == '\n') {
            rows.push_back(row);
            row.clear();
        } else if (c != '\r') {
            row += c;
        }
    }
    rows.push_back(row);
    return rows;
}

std::vector<std::string> linesOf(const std::string& path)
{
    std::vector<std::string> lines = splitLines(readFile(path));
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

// The text without its blanks and line ends: what no wrapping changes.
std::string inkOf(const std::string& text)
{
    std::string ink;
    for (char c : text) {
        if (c != ' ' && c != '\n' && c != '\f') {
            ink += c;
        }
    }
    return ink;
}

// The piped transcript as a terminal that echoes shows it: each answer
// after its menu, then the Enter's line end.
std::string withEchoes(const std::string& piped,
                       const std::vector<std::string>& script)
{
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < piped.size(); ++i) {
        out += piped[i];
        for (std::string_view end : kMenuEnds) {
            if (next < script.size() && out.size() >= end.size() &&
                out.compare(out.size() - end.size(), end.size(), end) == 0) {
                out += script[next++] + "\n";
            }
        }
    }
    return out;
}

struct WindowCase {
    const char* name;
    unsigned short columns;
    unsigned short rows;
    const char* transcript;
    // Whether some stretch of the game is taller than the window.
    bool stops;
};

class SmallWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(SmallWindow, NoLineLeavesTheWindowBeforeAKeyIsPressed)
{
    const WindowCase& c = GetParam();
    const std::string name = std::string("transcripts/") + c.transcript;
    const std::vector<std::string> script = linesOf(dataPath(name + ".in"));
    PtySession game(windowOf(c.columns, c.rows));
    const Played played = play(game, script);
    ASSERT_TRUE(played.ended) << game.unmatched();
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_TRUE(sameSettings(game.now(), game.before()));

    std::size_t stops = 0;
    for (const Stretch& stretch : played.stretches) {
        const std::vector<std::string> rows = rowsWritten(stretch);
        // The last row is the one the game waits on.
        EXPECT_LE(rows.size(), c.rows) << stretch.shown;
        for (const std::string& row : rows) {
            EXPECT_LE(row.size(), c.columns) << row;
        }
        stops += stretch.shown.find(kMore) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(stops > 0, c.stops) << stops << " full windows";

    // Nothing lost, nothing added: as piped, letter for letter; at 80
    // columns byte for byte.
    const std::string piped = readFile(dataPath(name + ".out"));
    const std::string shown = asPiped(played.output);
    if (c.columns >= 80) {
        EXPECT_EQ(shown, withEchoes(piped, script));
    } else {
        EXPECT_EQ(inkOf(shown), inkOf(withEchoes(piped, script)));
        EXPECT_EQ(countOf(shown, "\f"), countOf(piped, "\f"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    FullGames, SmallWindow,
    testing::Values(WindowCase{"PrisonerFreedAt80x24", 80, 24,
                               "full_game_prisoner_freed", false},
                    WindowCase{"DoorNeverOpenedAt80x24", 80, 24,
                               "full_game_door_never_opened", false},
                    WindowCase{"PrisonerFreedAt80x12", 80, 12,
                               "full_game_prisoner_freed", true},
                    WindowCase{"PrisonerFreedAt40x20", 40, 20,
                               "full_game_prisoner_freed", true},
                    WindowCase{"DoorNeverOpenedAt40x20", 40, 20,
                               "full_game_door_never_opened", true}),
    CaseName());

TEST(SmallWindow, KeysTypedAheadAreNotTakenByAFullWindow)
{
    // In a 40 by 8 window both prologue screens overflow.  One key for the
    // first full window, then, typed ahead, the keys of both pauses and an
    // answer: no later full window stops, and none takes a key.
    PtySession game(windowOf(40, 8));
    ASSERT_TRUE(game.expect(kMore));
    game.send("   s\n");
    EXPECT_TRUE(game.expect("Sneaking...")) << game.unmatched();
    EXPECT_EQ(countOf(game.output(), kMore), 1u) << game.output();
}

TEST(SmallWindow, CtrlDAtAFullWindowEndsTheGameAtOnce)
{
    PtySession game(windowOf(40, 12));
    ASSERT_TRUE(game.expect(kMore));
    game.send("\x04");
    ASSERT_TRUE(game.waitForExit()) << game.unmatched();
    EXPECT_EQ(game.exitCode(), 0);
    // The prompt goes, and nothing comes after it.
    EXPECT_EQ(game.unmatched(), kErase);
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

// Typed before the window filled: a Ctrl-D is no key typed ahead, and the
// full window comes to it.
TEST(SmallWindow, ACtrlDTypedAheadEndsTheGameAtTheFullWindow)
{
    PtyOptions options = windowOf(40, 12);
    options.echo = false;
    PtySession game(options);
    game.send("\x04");
    ASSERT_TRUE(game.waitForExit()) << game.unmatched();
    EXPECT_EQ(game.exitCode(), 0);
    const std::string shown = game.output();
    const std::string end = std::string(kMore) + kErase;
    ASSERT_GE(shown.size(), end.size());
    EXPECT_EQ(shown.substr(shown.size() - end.size()), end) << shown;
    EXPECT_EQ(countOf(shown, kMore), 1u);
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

TEST(SmallWindow, NothingStopsWhereTheTerminalTakesNoEscapes)
{
    PtySession game(windowOf(40, 8, "dumb"));
    ASSERT_TRUE(game.expect(kPausePrompt));
    EXPECT_EQ(game.output().find(kMore), std::string::npos);
}

TEST(NarrowWindow, AParagraphFlowsAtTheWindowsWidth)
{
    // The first prologue at 40 columns: each paragraph joined, then broken
    // only where the next word would not fit.
    PtySession game(windowOf(40, 24));
    ASSERT_TRUE(game.expect(kMore));
    const std::string shown = asPiped(game.output());
    EXPECT_NE(shown.find("Your set-up for killing the King was the\n"
                         "finest of your career, and still he knew\n"
                         "you were coming.  No doubt a false \n"
                         "friend of yours warned him.\n"),
              std::string::npos)
        << shown;
    // The title's framed lines keep their own.
    EXPECT_EQ(shown.rfind("====================\nVANTORELL:  ESKERWYN\n", 0),
              0u)
        << shown;
}

// The rows written from `from` on, as the window shows them.
std::vector<std::string> rowsFrom(const std::string& output, std::size_t from)
{
    return rowsWritten(Stretch{"", output.substr(from)});
}

enum class Where { Pause, Menu, More };

struct StopCase {
    const char* name;
    Where where;
    unsigned short from;
    unsigned short to;
};

class StoppedAndResized : public testing::TestWithParam<StopCase> {};

// Ctrl-Z, the window resized while the game is stopped (it is sent no
// resize then), fg: the wait shows again and what comes next fits the
// window as it is now.
TEST_P(StoppedAndResized, TheWaitShowsAgainAndTheNextTextFitsTheNewSize)
{
    const StopCase& c = GetParam();
    PtyOptions options = windowOf(c.from, c.where == Where::More ? 12 : 60);
    options.jobControl = true;
    PtySession game(options);
    // The wait's whole prompt, as the game wrote it.
    std::string_view prompt = c.where == Where::More ? kMore : kPausePrompt;
    if (c.where == Where::More) {
        ASSERT_TRUE(game.expect(kMore));
    } else {
        ASSERT_TRUE(game.expect("continue . . ."));
        if (c.where == Where::Menu) {
            game.send(" ");
            ASSERT_TRUE(game.expect("continue . . ."));
            game.send(" ");
            ASSERT_TRUE(game.expect(kMenuEnds[0]));
            prompt = kActionMenu;
        }
    }
    game.send("\x1a");
    ASSERT_TRUE(game.expect(kStopped));
    game.resize(c.to);
    game.send("fg\n");
    // From the first column of a row of its own, all of it, laid out for
    // the window as it is now.
    ASSERT_TRUE(game.expect(kErase)) << game.unmatched();
    // Where the erase ends: more may have been read after it already.
    const std::size_t erased = game.output().size() - game.unmatched().size();
    const std::string_view end = c.where == Where::Menu
                                     ? kMenuEnds[0]
                                     : prompt.substr(prompt.size() - 5);
    ASSERT_TRUE(game.expect(end)) << game.unmatched();
    const std::string shown = game.output().substr(erased);
    EXPECT_EQ(game.unmatched(), "") << "nothing after the prompt";
    for (const std::string& row : rowsFrom(shown, 0)) {
        EXPECT_LE(row.size(), c.to) << shown;
    }
    EXPECT_EQ(wordsOf(shown), wordsOf(prompt)) << shown;
    const std::size_t after = game.output().size();
    game.send(c.where == Where::Menu ? "q\n" : " ");
    ASSERT_GE(game.expectFirst({"continue . . .", kMore, kMenuEnds[3]}), 0)
        << game.unmatched();
    std::size_t widest = 0;
    for (const std::string& row : rowsFrom(game.output(), after)) {
        EXPECT_LE(row.size(), c.to) << row;
        widest = row.size() > widest ? row.size() : widest;
    }
    // Wider again, the game's own lines come back.
    if (c.to > c.from) {
        EXPECT_GT(widest, c.from) << game.output().substr(after);
    }
    game.send("\x03");
    ASSERT_TRUE(game.waitForExit());
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StoppedAndResized,
    testing::Values(StopCase{"PauseFortyToThirty", Where::Pause, 40, 30},
                    StopCase{"PauseThirtyToEighty", Where::Pause, 30, 80},
                    StopCase{"MenuFortyToThirty", Where::Menu, 40, 30},
                    StopCase{"MenuThirtyToEighty", Where::Menu, 30, 80},
                    StopCase{"MoreFortyToThirty", Where::More, 40, 30},
                    StopCase{"MoreThirtyToEighty", Where::More, 30, 80}),
    CaseName());

// Resized again and again while the window is full: the rest fits the
// size the window has when the key comes.
TEST(SmallWindow, AResizeStormAtAFullWindowLeavesTheRestFittingTheLast)
{
    PtySession game(windowOf(50, 12));
    ASSERT_TRUE(game.expect(kMore));
    for (unsigned short columns : {30, 70, 25, 60, 33}) {
        game.resize(columns);
        game.quietFor(5ms);
    }
    const std::size_t after = game.output().size();
    game.send(" ");
    ASSERT_GE(game.expectFirst({"continue . . .", kMore}), 0)
        << game.unmatched();
    for (const std::string& row : rowsFrom(game.output(), after)) {
        EXPECT_LE(row.size(), 33u) << row;
    }
}

TEST(SmallWindow, CtrlCAtAFullWindowErasesItsPromptFirst)
{
    PtySession game(windowOf(40, 12));
    ASSERT_TRUE(game.expect(kMore));
    game.send("\x03");
    ASSERT_TRUE(game.waitForExit()) << game.unmatched();
    EXPECT_EQ(game.signal(), SIGINT);
    EXPECT_EQ(game.unmatched(), kErase);
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

struct ExtremeWindow {
    const char* name;
    unsigned short columns;
    unsigned short rows;
};

class AtAnySize : public testing::TestWithParam<ExtremeWindow> {};

TEST_P(AtAnySize, TheGamePlaysToItsEnd)
{
    PtySession game(windowOf(GetParam().columns, GetParam().rows));
    // Typed before the game begins: at one column no prompt is one row.
    game.send("\n\nq\ny\n\n");
    ASSERT_TRUE(game.waitForExit()) << game.unmatched();
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_NE(inkOf(asPiped(game.output())).find("Exiting..."),
              std::string::npos);
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

INSTANTIATE_TEST_SUITE_P(Windows, AtAnySize,
                         testing::Values(ExtremeWindow{"OneByOne", 1, 1},
                                         ExtremeWindow{"Largest", 65535,
                                                       65535}),
                         CaseName());

}  // namespace
