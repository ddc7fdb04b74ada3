// The game on a real pseudo-terminal: what a player at a terminal sees and
// what the terminal is left in.
#include "pty_session.h"
#include "run_game.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

// Past the title's pause to the prologue's, whose key is the last before
// the first action menu.
void reachLastPauseBeforeTheMenu(PtySession& game)
{
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send(" ");
    ASSERT_TRUE(game.expect(kPausePrompt));
}

// Through the title and both prologue pauses to the first action menu.
void reachFirstTurn(PtySession& game)
{
    reachLastPauseBeforeTheMenu(game);
    game.send(" ");
    ASSERT_TRUE(game.expect(kActionMenu));
}

// To the first action menu, or no further than the first pause.
void reachMenuOrPause(PtySession& game, bool atMenu)
{
    if (atMenu) {
        reachFirstTurn(game);
    } else {
        ASSERT_TRUE(game.expect(kPausePrompt));
    }
}

TEST(Terminal, PauseWaitsForOneKeyWithoutEnterThenClears)
{
    PtySession game;
    ASSERT_TRUE(game.expect("VANTORELL:  ESKERWYN"));
    ASSERT_TRUE(game.expect(std::string(kPausePrompt)));
    EXPECT_TRUE(game.quietFor(400ms)) << "the pause did not wait";
    game.send("x");
    // The key is not echoed; the line ends, the screen clears.
    ASSERT_TRUE(
        game.expect(std::string("\r\n") + kClear + "Tracking the King"));
    EXPECT_TRUE(game.expect(kPausePrompt));
    EXPECT_TRUE(game.quietFor(300ms));
}

TEST(Terminal, AnArrowKeyIsOneKeyAndLeavesNothingBehind)
{
    PtySession game;
    reachLastPauseBeforeTheMenu(game);
    game.send("\x1b[A");
    ASSERT_TRUE(
        game.expect(std::string(kClear) + "Your current position:  (0, 0)"));
    ASSERT_TRUE(game.expect(kActionMenu));
    // A stray '[' or 'A' would answer the menu before the q.
    game.send("q\n");
    EXPECT_TRUE(game.expect("q\r\n\r\nAre you sure")) << game.unmatched();
}

TEST(Terminal, TypeAheadOnTheLineAlreadyReadOutlivesThePause)
{
    PtySession game;
    reachFirstTurn(game);
    game.send("sq\n");
    ASSERT_TRUE(game.expect("Sneaking..."));
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send("k");
    // The q was already read with the s: the quit dialogue needs no Enter.
    ASSERT_TRUE(
        game.expect("Are you sure you wish to quit?  (Y)es or (N)o  :  "));
    game.send("y\n");
    ASSERT_TRUE(game.expect("Exiting..."));
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send("k");
    ASSERT_TRUE(game.waitForExit());
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

TEST(Terminal, CtrlCAtAPauseEndsTheGameAndRestoresTheTerminal)
{
    PtySession game;
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send("\x03");
    ASSERT_TRUE(game.waitForExit());
    EXPECT_EQ(game.signal(), SIGINT);
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

}  // namespace

namespace {

struct EndingSignal {
    const char* name;
    const char* keys;  // typed at the terminal, or
    int sent;          // sent with kill
    int expected;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

class EndingSignalAt : public testing::TestWithParam<EndingSignal> {};

TEST_P(EndingSignalAt, APauseOrAMenuEndsTheGameByItAndRestoresTheTerminal)
{
    const EndingSignal& c = GetParam();
    for (bool atMenu : {false, true}) {
        PtySession game;
        reachMenuOrPause(game, atMenu);
        if (c.keys != nullptr) {
            game.send(c.keys);
        } else {
            kill(game.pid(), c.sent);
        }
        ASSERT_TRUE(game.waitForExit()) << atMenu;
        EXPECT_EQ(game.signal(), c.expected) << atMenu;
        EXPECT_TRUE(sameSettings(game.now(), game.before())) << atMenu;
    }
}

// The sanitizers own the signals of a memory fault: they report it, and
// the terminal is theirs to leave, so those cases are not made there.
std::vector<EndingSignal> endingSignals()
{
    const EndingSignal all[] = {
        EndingSignal{"CtrlC", "\x03", 0, SIGINT},
        EndingSignal{"CtrlBackslash", "\x1c", 0, SIGQUIT},
        EndingSignal{"Term", nullptr, SIGTERM, SIGTERM},
        EndingSignal{"Hangup", nullptr, SIGHUP, SIGHUP},
        EndingSignal{"Alarm", nullptr, SIGALRM, SIGALRM},
        EndingSignal{"User1", nullptr, SIGUSR1, SIGUSR1},
        EndingSignal{"User2", nullptr, SIGUSR2, SIGUSR2},
        EndingSignal{"VirtualAlarm", nullptr, SIGVTALRM, SIGVTALRM},
        EndingSignal{"Profiling", nullptr, SIGPROF, SIGPROF},
        EndingSignal{"CpuLimit", nullptr, SIGXCPU, SIGXCPU},
        EndingSignal{"BadSystemCall", nullptr, SIGSYS, SIGSYS},
        EndingSignal{"Abort", nullptr, SIGABRT, SIGABRT},
        EndingSignal{"Trap", nullptr, SIGTRAP, SIGTRAP},
        EndingSignal{"IllegalInstruction", nullptr, SIGILL, SIGILL},
        EndingSignal{"SegmentationFault", nullptr, SIGSEGV, SIGSEGV},
        EndingSignal{"BusError", nullptr, SIGBUS, SIGBUS},
        EndingSignal{"FloatingPoint", nullptr, SIGFPE, SIGFPE},
        EndingSignal{"InputOutput", nullptr, SIGIO, SIGIO},
        EndingSignal{"StackFault", nullptr, SIGSTKFLT, SIGSTKFLT},
        EndingSignal{"PowerFailure", nullptr, SIGPWR, SIGPWR},
        EndingSignal{"FirstRealTime", nullptr, SIGRTMIN, SIGRTMIN},
        EndingSignal{"LastRealTime", nullptr, SIGRTMAX, SIGRTMAX}};
    std::vector<EndingSignal> cases;
    for (const EndingSignal& c : all) {
        const bool fault =
            c.sent == SIGSEGV || c.sent == SIGBUS || c.sent == SIGFPE;
        if (!kSanitized || !fault) {
            cases.push_back(c);
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalAt,
                         testing::ValuesIn(endingSignals()), CaseName());

struct Key {
    const char* name;
    const char* bytes;
};

class KeyAtAPause : public testing::TestWithParam<Key> {};

TEST_P(KeyAtAPause, EndsExactlyOnePauseAndLeavesNothingBehind)
{
    PtySession game;
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send(GetParam().bytes);
    ASSERT_TRUE(game.expect(std::string(kClear) + "Tracking the King"));
    // The next pause follows with no read in between: a stray byte would
    // end it at once.
    ASSERT_TRUE(game.expect(kPausePrompt));
    EXPECT_TRUE(game.quietFor(400ms)) << game.unmatched();
    game.send("k");
    ASSERT_TRUE(game.expect(kActionMenu));
    EXPECT_TRUE(game.quietFor(200ms)) << game.unmatched();
    game.send("q\n");
    EXPECT_TRUE(game.expect("q\r\n\r\nAre you sure")) << game.unmatched();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyAtAPause,
    testing::Values(Key{"ArrowUp", "\x1b[A"}, Key{"F1", "\x1bOP"},
                    Key{"F5", "\x1b[15~"}, Key{"LoneEscape", "\x1b"},
                    Key{"AltX", "\x1bx"}, Key{"TwoByteLetter", "\xc3\xa9"},
                    Key{"ThreeByteLetter", "\xe2\x82\xac"}, Key{"Enter", "\r"},
                    Key{"LinuxConsoleF1", "\x1b[[A"},
                    Key{"LinuxConsoleF5", "\x1b[[E"},
                    Key{"AltTwoByteLetter", "\x1b\xc3\xa9"},
                    Key{"AltThreeByteLetter", "\x1b\xe2\x82\xac"}),
    CaseName());

TEST(Terminal, StrayBytesAfterACutSequenceCannotHoldThePause)
{
    PtySession game;
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send("\x1b[");
    // Control bytes, each sooner than a sequence's bytes may straggle.
    bool ended = false;
    for (int i = 0; i < 20 && !ended; ++i) {
        game.send("\x04");
        ended = game.expect(std::string(kClear) + "Tracking the King", 50ms);
    }
    EXPECT_TRUE(ended) << game.unmatched();
}

TEST(Terminal, AKeyTypedBeforeThePauseEndsItAtOnce)
{
    PtySession game;
    reachFirstTurn(game);
    // The x is typed while the game is still busy with the s.
    game.send("s\nx");
    ASSERT_TRUE(game.expect("Sneaking..."));
    ASSERT_TRUE(game.expect(kPausePrompt));
    EXPECT_TRUE(game.expect(
        std::string(kClear) + "Your current position:  (0, 0)", 2000ms));
}

TEST(Terminal, CtrlZHandsTheShellANormalTerminalAndFgResumesThePause)
{
    PtySession game(PtyOptions{false, true});
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send("\x1a");
    ASSERT_TRUE(game.expect(kStopped));
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
    game.send("fg\n");
    ASSERT_TRUE(game.expect("fg\r\n"));
    // Back in the pause: its prompt again on a row of its own, its mode
    // returns, it waits, and one key without Enter ends it.
    ASSERT_TRUE(game.expect(std::string(kErase) + kPausePrompt))
        << game.unmatched();
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while ((game.now().c_lflag & ICANON) != 0 &&
           std::chrono::steady_clock::now() < deadline) {
        game.quietFor(10ms);
    }
    EXPECT_EQ(game.now().c_lflag & (ICANON | ECHO), 0u);
    EXPECT_TRUE(game.quietFor(400ms)) << game.unmatched();
    game.send("x");
    ASSERT_TRUE(game.expect(std::string(kClear) + "Tracking the King"));
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send("\x03");
    ASSERT_TRUE(game.waitForExit());
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

// The terminal drops a line half typed when Ctrl-Z stops the game: the
// menu comes back with nothing after it, and what is typed then is the
// whole answer.
TEST(Terminal, AfterCtrlZAtAMenuTheMenuShowsAgainWithNothingTyped)
{
    PtySession game(PtyOptions{false, true});
    reachFirstTurn(game);
    game.send("q");
    ASSERT_TRUE(game.expect("q"));
    game.send("\x1a");
    ASSERT_TRUE(game.expect(kStopped));
    game.send("fg\n");
    ASSERT_TRUE(game.expect(std::string(kErase) + kActionMenu))
        << game.unmatched();
    EXPECT_TRUE(game.quietFor(300ms)) << game.unmatched();
    game.send("s\n");
    ASSERT_TRUE(game.expect("Sneaking...")) << game.unmatched();
    game.send("\x03");
    ASSERT_TRUE(game.waitForExit());
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

TEST(Terminal, AGameWhoseTerminalGoesAwayEndsAtOnce)
{
    for (bool atPause : {false, true}) {
        PtySession game(PtyOptions{true, false});
        if (atPause) {
            ASSERT_TRUE(game.expect(kPausePrompt));
        } else {
            reachFirstTurn(game);
        }
        game.hangUp();
        ASSERT_TRUE(game.waitForExit(3000ms)) << "the game kept running";
        // The terminal's reads fail: that is no normal end.
        EXPECT_EQ(game.exitCode(), 1);
    }
}

}  // namespace

namespace {

TEST(Terminal, CtrlDAtAPromptEndsTheGameAtOnce)
{
    PtySession game;
    reachFirstTurn(game);
    game.send("\x04");
    // Nothing more but the end of the prompt's row: no complaint, no
    // pause nobody is left to answer.
    ASSERT_TRUE(game.waitForExit(2000ms)) << game.unmatched();
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_EQ(game.unmatched(), "\r\n");
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

struct CtrlDCase {
    const char* name;
    int pausesFirst;     // pauses passed with a key before it
    const char* before;  // typed at the first action menu, if reached
    const char* ctrlD;   // typed at the pause that follows
    // Screens that still show before the Ctrl-D is come to.
    std::size_t screensAfter;
};

class CtrlDAtAPause : public testing::TestWithParam<CtrlDCase> {};

TEST_P(CtrlDAtAPause, EndsTheGameAtOnceWhenTheGameComesToIt)
{
    const CtrlDCase& c = GetParam();
    PtySession game;
    for (int i = 0; i < c.pausesFirst; ++i) {
        ASSERT_TRUE(game.expect(kPausePrompt));
        game.send(" ");
    }
    if (c.before != nullptr) {
        ASSERT_TRUE(game.expect(kActionMenu));
        game.send(c.before);
    }
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send(c.ctrlD);
    ASSERT_TRUE(game.waitForExit(2000ms)) << game.unmatched();
    EXPECT_EQ(game.exitCode(), 0);
    const std::string rest = game.unmatched();
    if (c.screensAfter == 0) {
        EXPECT_EQ(rest, "\r\n");
    }
    EXPECT_EQ(countOf(rest, kPausePrompt), c.screensAfter) << rest;
    EXPECT_EQ(countOf(rest, "Please select"), 0u) << rest;
    EXPECT_EQ(rest.substr(rest.size() - 2), "\r\n") << rest;
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

INSTANTIATE_TEST_SUITE_P(
    Pauses, CtrlDAtAPause,
    testing::Values(
        CtrlDCase{"FirstPause", 0, nullptr, "\x04", 0},
        CtrlDCase{"LaterPause", 2, "l\n", "\x04", 0},
        // Typed ahead in one write: the terminal stores the
        // Ctrl-Ds while it reads lines.
        CtrlDCase{"ThreeTypedAfterAMenuLine", 2, "l\n\x04\x04\x04", "", 0},
        // The cut sequence is the key; the Ctrl-D after it ends
        // the next pause.
        CtrlDCase{"InsideAnEscapeSequence", 0, nullptr, "\x1b[\x04", 1}),
    CaseName());

}  // namespace

namespace {

TEST(TypeAhead, KeysTypedInOneBurstEachGoWhereTheyWereTypedFor)
{
    PtySession game;
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send(" ");
    ASSERT_TRUE(game.expect(kPausePrompt));
    // k ends this pause, s answers the menu, the last k the pause after.
    game.send("ks\nk");
    ASSERT_TRUE(game.expect("Sneaking..."));
    ASSERT_TRUE(game.expect(kPausePrompt));
    ASSERT_TRUE(game.expect(std::string(kClear) + "Your current position"));
    ASSERT_TRUE(game.expect(kActionMenu));
    EXPECT_TRUE(game.quietFor(400ms)) << game.unmatched();
    EXPECT_EQ(game.output().find("Please select"), std::string::npos);
    game.send("q\n");
    EXPECT_TRUE(game.expect("Are you sure")) << game.unmatched();
}

// Where the game waits for a line: the last words of each menu.
constexpr std::string_view kMenuEnds[] = {
    "(Q)uit  :  ", "(C)ancel:  ", "(B)ack  :  ", "(N)o  :  "};

// The script's lines typed as a player types them, each once the game
// waits for it: at a pause its empty line is the key.
std::string typedAtEachWait(const std::vector<std::string>& lines)
{
    PtySession game;
    for (const std::string& line : lines) {
        if (game.expectFirst({kPausePrompt, kMenuEnds[0], kMenuEnds[1],
                              kMenuEnds[2], kMenuEnds[3]}) < 0) {
            break;
        }
        game.send(line + "\n");
    }
    game.waitForExit();
    return game.output();
}

TEST(TypeAhead, AScriptPastedAtTheFirstPauseShowsAsWhenTypedLineByLine)
{
    // An empty line for each pause.
    const std::vector<std::string> lines = {"", "",  "m", "n", "",  "l",
                                            "", "s", "",  "q", "y", ""};
    std::string script;
    for (const std::string& line : lines) {
        script += line + "\n";
    }
    const std::string typed = typedAtEachWait(lines);

    PtySession game;
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send(script);
    ASSERT_TRUE(game.waitForExit(5000ms)) << game.unmatched();
    EXPECT_EQ(game.exitCode(), 0);
    // Each answer shows after its prompt, as the terminal echoes it.
    EXPECT_EQ(asPiped(game.output()), asPiped(typed));
    EXPECT_NE(game.output().find("(Q)uit  :  l\r\n\r\nYou find nothing."),
              std::string::npos)
        << game.output();
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

TEST(TypeAhead, ALineTypedAtAPauseShowsAfterThePromptThatTakesIt)
{
    PtySession game;
    reachLastPauseBeforeTheMenu(game);
    // The key, then a line typed before the menu has shown.
    game.send(" l\n");
    EXPECT_TRUE(
        game.expect(std::string(kActionMenu) + "l\r\n\r\nYou find nothing."))
        << game.unmatched();
}

}  // namespace

namespace {

struct ClearCase {
    const char* name;
    const char* term;
    bool pipedInput;
    bool clears;  // an escape sequence wipes the screens
};

class ClearAfterAPause : public testing::TestWithParam<ClearCase> {};

TEST_P(ClearAfterAPause, WipesOnlyAfterAWaitAndOnlyWhereTheTerminalCan)
{
    const ClearCase& c = GetParam();
    const std::string script = "\n\ns\n\nq\ny\n\n";
    const TempFile input(script);
    ASSERT_FALSE(input.path().empty());
    PtyOptions options;
    options.term = c.term;
    options.inputFile = c.pipedInput ? input.path().c_str() : nullptr;
    PtySession game(options);
    if (!c.pipedInput) {
        ASSERT_TRUE(game.expect(kPausePrompt));
        game.send(script);
    }
    ASSERT_TRUE(game.waitForExit(5000ms)) << game.unmatched();
    EXPECT_EQ(game.exitCode(), 0);
    const std::size_t escapes = countOf(game.output(), "\x1b");
    const std::size_t clears = countOf(game.output(), kClear);
    const std::size_t formFeeds = countOf(game.output(), "\f");
    const std::size_t pauses = countOf(game.output(), kPausePrompt);
    if (c.clears) {
        EXPECT_EQ(clears, pauses);
        EXPECT_EQ(escapes, 2 * clears);
        EXPECT_EQ(formFeeds, 0u);
    } else {
        EXPECT_EQ(escapes, 0u);
        EXPECT_EQ(formFeeds, pauses);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ClearAfterAPause,
    testing::Values(ClearCase{"Xterm", "xterm", false, true},
                    ClearCase{"PipedInput", "xterm", true, false},
                    ClearCase{"DumbTerminal", "dumb", false, false},
                    ClearCase{"NoTermAtAll", nullptr, false, false},
                    ClearCase{"EmptyTerm", "", false, false}),
    CaseName());

// The screen from the start of `from` to the pause prompt, as lines.
std::string screenText(const std::string& output, std::size_t from)
{
    std::size_t end = output.find(kPausePrompt, from);
    return output.substr(from, end == std::string::npos ? end : end - from);
}

// Reads on to the text, with a key for each full window on the way.
bool readOnTo(PtySession& game, std::string_view text)
{
    while (true) {
        const int found = game.expectFirst({text, kMore});
        if (found != 1) {
            return found == 0;
        }
        game.send(" ");
    }
}

TEST(NarrowWindow, WrapsAtBlanksAndNeverCutsAWord)
{
    GameRun piped = runGame("s\nq\ny\n");
    PtyOptions options;
    options.columns = 40;
    PtySession game(options);
    ASSERT_TRUE(readOnTo(game, kPausePrompt));
    game.send(" ");
    ASSERT_TRUE(readOnTo(game, kPausePrompt));
    game.send(" ");
    ASSERT_TRUE(readOnTo(game, "(Q)uit  :  "));
    const std::string shown = asPiped(game.output());
    for (const std::string& line : splitLines(shown)) {
        EXPECT_LE(line.size(), 40u) << line;
    }
    // The same words in the same order: none cut, none lost.
    const std::string wide = piped.output.substr(0, shown.size() + 200);
    std::vector<std::string> words = wordsOf(shown);
    std::vector<std::string> wideWords = wordsOf(wide);
    wideWords.resize(words.size());
    EXPECT_EQ(words, wideWords);
    EXPECT_NE(shown.find("Actions:  (M)ove  (L)ook  (S)neak  \n(Q)uit  :  "),
              std::string::npos)
        << shown;
}

TEST(NarrowWindow, AResizeCountsFromTheNextLine)
{
    PtySession game;
    ASSERT_TRUE(game.expect(kPausePrompt));
    const std::string wide = asPiped(game.output());
    game.resize(36);
    game.send(" ");
    ASSERT_TRUE(game.expect(kPausePrompt));
    const std::string shown = asPiped(game.output());
    const std::string second = screenText(shown, shown.find('\f') + 1);
    ASSERT_GT(splitLines(second).size(), 10u);
    for (const std::string& line : splitLines(second)) {
        EXPECT_LE(line.size(), 36u) << line;
    }
    // The first screen was written at 80 columns, byte for byte as piped.
    GameRun piped = runGame("");
    EXPECT_EQ(wide, piped.output.substr(0, wide.size()));
    // Wide again: the action menu is one line once more.
    game.resize(120);
    game.send(" ");
    EXPECT_TRUE(game.expect(kActionMenu));
}

}  // namespace

namespace {

// Everything typed before the game has even begun, so that the terminal
// holds it as lines, Ctrl-Ds among them; it plays as the piped bytes before
// the Ctrl-D do, and ends where the game comes to it.
struct TypedAhead {
    const char* name;
    std::string typed;  // an empty line for each pause
    std::string piped;  // what comes before the Ctrl-D
    // The game waits here, the `nth` time, when it comes to the Ctrl-D.
    std::string_view endsAt;
    std::size_t nth;
};

class TypedAheadCtrlD : public testing::TestWithParam<TypedAhead> {};

TEST_P(TypedAheadCtrlD, EndsTheGameWhereTheGameComesToIt)
{
    const TypedAhead& c = GetParam();
    GameRun piped = runGame(c.piped);
    ASSERT_EQ(piped.exitCode, 0);
    std::size_t end = 0;
    for (std::size_t i = 0; i < c.nth; ++i) {
        end = piped.output.find(c.endsAt, end);
        ASSERT_NE(end, std::string::npos) << i;
        end += c.endsAt.size();
    }
    PtyOptions options;
    options.echo = false;
    PtySession game(options);
    game.send(c.typed);
    ASSERT_TRUE(game.waitForExit(5000ms)) << asPiped(game.output());
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_EQ(asPiped(game.output()), piped.output.substr(0, end) + "\n");
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

constexpr std::string_view kMenuEnd = "(Q)uit  :  ";

INSTANTIATE_TEST_SUITE_P(
    CtrlD, TypedAheadCtrlD,
    testing::Values(
        TypedAhead{"AtTheActionMenu", "\n\n\x04", "\n\n", kMenuEnd, 1},
        TypedAhead{"AtTheDirectionPrompt", "\n\nm\n\x04", "\n\nm\n",
                   "(C)ancel:  ", 1},
        TypedAhead{"AtTheQuitPrompt", "\n\nq\n\x04", "\n\nq\n",
                   "(N)o  :  ", 1},
        TypedAhead{"AfterAComplaint", "\n\nx\n\x04", "\n\nx\n", kPausePrompt,
                   3},
        TypedAhead{"AtTheLastPause", "\n\nq\ny\n\x04", "\n\nq\ny\n",
                   kPausePrompt, 3},
        TypedAhead{"AtThePauseAfterAMove", "\n\nm\nn\n\x04", "\n\nm\nn\n",
                   kPausePrompt, 3},
        TypedAhead{"AtTheChestMenu", "\n\nm\nn\n\nm\nn\n\nl\n\x04",
                   "\n\nm\nn\n\nm\nn\n\nl\n", "(B)ack  :  ", 1},
        TypedAhead{"AtTheDoorMenu",
                   "\n\nm\nn\n\nm\nn\n\nm\ne\n\nm\ne\n\n\nm\ne\n\nm\ne\n\n"
                   "l\n\x04",
                   "\n\nm\nn\n\nm\nn\n\nm\ne\n\nm\ne\n\n\nm\ne\n\nm\ne\n\n"
                   "l\n",
                   "(B)ack  :  ", 1},
        // Letters then Ctrl-D hand the letters over; the next one ends
        // the input.
        TypedAhead{"AfterLettersOnAMenuLine", "\n\nq\x04\x04", "\n\nq",
                   "(N)o  :  ", 1},
        // The pause after the first answer comes to the second Ctrl-D.
        TypedAhead{"AfterAWordOnAMenuLine", "\n\nquit\x04\x04", "\n\nquit",
                   kPausePrompt, 3},
        // Whatever was typed after the end of input is never read.
        TypedAhead{"BeforeMoreLines", "\n\nm\n\x04n\nq\ny\n", "\n\nm\n",
                   "(C)ancel:  ", 1},
        TypedAhead{"AtTheFirstPause", "\x04\n\nq\ny\n", "", kPausePrompt, 1}),
    CaseName());

TEST(CtrlD, LettersThenCtrlDAtAMenuThenCtrlDEndTheGame)
{
    PtySession game;
    reachFirstTurn(game);
    game.send("q\x04");
    ASSERT_TRUE(game.expect("Are you sure you wish to quit?"));
    game.send("\x04");
    ASSERT_TRUE(game.waitForExit(2000ms)) << game.unmatched();
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_EQ(game.unmatched(), "  (Y)es or (N)o  :  \r\n");
}

// Where no shell can stop the game (it leads its terminal's session, as
// in a window started with the game as its command), Ctrl-Z changes
// nothing: the pause keeps taking one key, unechoed.
TEST(CtrlZ, WithNoShellToStopTheGameAPauseStillTakesOneKey)
{
    for (bool atMenu : {false, true}) {
        PtySession game;
        reachMenuOrPause(game, atMenu);
        game.send("\x1a");
        game.quietFor(300ms);
        // The terminal may echo the Ctrl-Z itself; the game writes nothing.
        const std::string shown = game.unmatched();
        EXPECT_TRUE(shown.empty() || shown == "^Z") << shown;
        if (atMenu) {
            game.send("s\n");
            ASSERT_TRUE(game.expect("Sneaking...")) << game.unmatched();
            ASSERT_TRUE(game.expect(kPausePrompt));
        }
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while ((game.now().c_lflag & ICANON) != 0 &&
               std::chrono::steady_clock::now() < deadline) {
            game.quietFor(10ms);
        }
        EXPECT_EQ(game.now().c_lflag & (ICANON | ECHO), 0u) << atMenu;
        game.send("x");
        EXPECT_TRUE(game.expect(std::string("\r\n") + kClear)) << atMenu;
        EXPECT_EQ(game.unmatched().find('x'), std::string::npos)
            << game.unmatched();
        game.send("\x03");
        ASSERT_TRUE(game.waitForExit());
        EXPECT_TRUE(sameSettings(game.now(), game.before()));
    }
}

// A Latin-1 letter is no UTF-8 one: it is a key by itself, and the letter
// typed after it answers the menu.
TEST(TypeAhead, ABadByteAtAPauseIsOneKeyAndLeavesTheNext)
{
    PtySession game;
    reachLastPauseBeforeTheMenu(game);
    game.send("\xe9q\n");
    ASSERT_TRUE(game.expect(kActionMenu));
    EXPECT_TRUE(game.expect("Are you sure you wish to quit?"))
        << game.unmatched();
}

// A signal between the bytes of one key does not cut it: the rest of the
// arrow does not reach the menu.
TEST(TypeAhead, ASignalInsideAnEscapeSequenceDoesNotCutTheKey)
{
    PtySession game;
    reachLastPauseBeforeTheMenu(game);
    game.send("\x1b[");
    game.quietFor(20ms);
    game.resize(100);  // a window resized: SIGWINCH
    game.quietFor(20ms);
    game.send("A");
    ASSERT_TRUE(game.expect(kActionMenu));
    EXPECT_TRUE(game.quietFor(300ms)) << game.unmatched();
    game.send("q\n");
    EXPECT_TRUE(game.expect("q\r\n\r\nAre you sure")) << game.unmatched();
}

}  // namespace
