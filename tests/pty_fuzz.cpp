// Random keystrokes at a real pseudo-terminal, where the in-process fuzzer
// never goes: letters and Enter, escape sequences cut anywhere, UTF-8,
// Ctrl-C, Ctrl-Z and a continue, resizes and delays.  Every run must end
// in time (by the end of input, a hang-up or the signal it was sent), with
// no sanitizer report, and with the terminal's settings as they were.
//
//   pty_fuzz SECONDS [FIRST_SEED]     runs seeds from FIRST_SEED on
//   pty_fuzz --seed N                 replays one run, telling its steps
#include "pty_session.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

namespace {

const char* const kPieces[] = {"m",
                               "n",
                               "s",
                               "e",
                               "w",
                               "l",
                               "q",
                               "y",
                               "o",
                               "p",
                               "b",
                               "c",
                               "x",
                               "\n",
                               "\n",
                               "\n",
                               " ",
                               "\r",
                               "\x1b[A",
                               "\x1b[B",
                               "\x1b[15~",
                               "\x1bOP",
                               "\x1b[[A",
                               "\x1b",
                               "\x1bx",
                               "\xc3\xa9",
                               "\xe2\x82\xac",
                               "\x1b\xc3\xa9",
                               "\x7f",
                               "\x15",
                               "mnnq\n",
                               "  m \n",
                               "qy\n",
                               "\t"};

struct Outcome {
    bool ok = true;
    std::string why;
};

void fail(Outcome& outcome, const std::string& why)
{
    if (outcome.ok) {
        outcome.ok = false;
        outcome.why = why;
    }
}

Outcome playOnce(unsigned seed, bool tell)
{
    std::mt19937 random(seed);
    auto chance = [&](unsigned percent) { return random() % 100 < percent; };
    // Half the runs end by a hang-up; those have no shell to stop them.
    const bool hangUpAtEnd = chance(30);
    PtyOptions options;
    options.jobControl = !hangUpAtEnd;
    options.columns =
        static_cast<unsigned short>(chance(30) ? 20 + random() % 80 : 80);
    PtySession game(options);
    Outcome outcome;
    bool interrupted = false;
    // Keys typed before the shell has handed the game the terminal would
    // reach the shell instead.
    if (!game.expect("VANTORELL")) {
        fail(outcome, "the game did not start");
        return outcome;
    }

    const unsigned steps = 10 + random() % 150;
    for (unsigned step = 0; step < steps && !interrupted; ++step) {
        const unsigned roll = random() % 1000;
        std::string what;
        if (roll < 8) {
            what = "Ctrl-C";
            game.send("\x03");
            interrupted = true;
        } else if (roll < 25 && options.jobControl) {
            what = "Ctrl-Z, fg";
            game.send("\x1a");
            // An "fg" sent before the job has stopped would be typed into
            // the game, and the job left stopped: a busy machine may take
            // its time.
            if (!game.expect(kStopped, 10000ms)) {
                if (game.waitForExit(0ms)) {
                    break;  // it had ended already
                }
                fail(outcome, "Ctrl-Z did not stop the game");
                return outcome;
            }
            game.send("fg\n");
            if (!game.waitForForegroundJob()) {
                fail(outcome, "fg did not resume the game");
                return outcome;
            }
        } else if (roll < 45) {
            const auto columns =
                static_cast<unsigned short>(10 + random() % 140);
            what = "resize " + std::to_string(columns);
            game.resize(columns);
        } else {
            std::string piece = kPieces[random() % std::size(kPieces)];
            // An escape sequence cut anywhere, its rest sent later or never.
            if (piece.size() > 1 && chance(15)) {
                piece.resize(1 + random() % (piece.size() - 1));
            }
            what = "keys";
            for (unsigned char c : piece) {
                char hex[8];
                std::snprintf(hex, sizeof hex, " %02x", c);
                what += hex;
            }
            game.send(piece);
        }
        if (tell) {
            std::printf("step %u: %s\n", step, what.c_str());
        }
        if (chance(20)) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(random() % 40));
        }
        game.quietFor(1ms);
    }

    if (!interrupted && hangUpAtEnd) {
        game.hangUp();
    }
    // The end of input, again and again, until the game has ended.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        if (!interrupted && !hangUpAtEnd) {
            game.send("\x04");
        }
        ended = game.waitForExit(50ms);
    }
    if (!ended) {
        if (tell) {
            const std::string& shown = game.output();
            std::printf(
                "hang-up: %d; last output: %s\n", hangUpAtEnd,
                shown.substr(shown.size() > 300 ? shown.size() - 300 : 0)
                    .c_str());
        }
        fail(outcome, "the game did not end");
        return outcome;
    }
    // With the shell in between a signal shows as 128 + its number.
    const int code = game.exitCode();
    const int signal = game.signal() != 0 ? game.signal()
                       : code > 128       ? code - 128
                                          : 0;
    if (interrupted) {
        if (signal != SIGINT && code != 0) {
            fail(outcome, "Ctrl-C ended it with " + std::to_string(code));
        }
    } else if (hangUpAtEnd) {
        if (code != 0 && code != 1 && signal != SIGHUP) {
            fail(outcome, "a hang-up ended it with " + std::to_string(code));
        }
    } else if (code != 0) {
        fail(outcome, "the end of input ended it with " +
                          std::to_string(code) + " signal " +
                          std::to_string(signal));
    }
    const std::string& shown = game.output();
    if (shown.find("Sanitizer") != std::string::npos ||
        shown.find("runtime error") != std::string::npos) {
        fail(outcome, "a sanitizer report");
    }
    if (!hangUpAtEnd && !sameSettings(game.now(), game.before())) {
        fail(outcome, "the terminal settings were not handed back");
    }
    return outcome;
}

}  // namespace

int main(int argc, char** argv)
{
    // A sanitizer report ends the game with a status nothing else gives.
    setenv("ASAN_OPTIONS", "exitcode=99:detect_leaks=0", 0);
    setenv("UBSAN_OPTIONS", "exitcode=99:halt_on_error=1", 0);
    if (argc == 3 && std::strcmp(argv[1], "--seed") == 0) {
        const auto seed =
            static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
        Outcome outcome = playOnce(seed, true);
        std::printf("seed %u: %s\n", seed,
                    outcome.ok ? "ok" : outcome.why.c_str());
        return outcome.ok ? 0 : 1;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: pty_fuzz SECONDS [FIRST_SEED] | "
                             "--seed N\n");
        return 2;
    }
    const auto seconds = std::chrono::seconds(std::atoi(argv[1]));
    unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
    const auto end = std::chrono::steady_clock::now() + seconds;
    unsigned passed = 0;
    unsigned failed = 0;
    while (std::chrono::steady_clock::now() < end) {
        Outcome outcome = playOnce(seed, false);
        if (outcome.ok) {
            ++passed;
        } else {
            ++failed;
            std::printf("seed %u: %s (replay: pty_fuzz --seed %u)\n", seed,
                        outcome.why.c_str(), seed);
        }
        ++seed;
    }
    std::printf("pty fuzz: %u passed, %u failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
