// Runs the game binary with scripted standard input and collects what it
// writes, with a time limit so that a hang fails the test.
#ifndef ESKERWYN_RUN_GAME_H
#define ESKERWYN_RUN_GAME_H

#include <chrono>
#include <string>
#include <vector>

struct GameRun {
    std::string output;
    std::string errors;  // standard error
    int exitCode = -1;   // when it exited
    int signal = 0;      // when a signal ended it
    bool timedOut = false;
    // How much of the input the game took before it ended or closed it.
    std::size_t inputTaken = 0;
    std::chrono::milliseconds elapsed{0};
};

struct RunOptions {
    std::chrono::milliseconds limit{10000};
    // Close our end of the game's standard output after this many bytes,
    // as `| head -c N` would.  Negative: read everything.
    long stopReadingAfter = -1;
    // The game starts with SIGPIPE ignored, as some shells and services
    // start their children.
    bool ignoreBrokenPipe = false;
    // The game starts with no standard output at all.
    bool closeOutput = false;
    // Standard input or output from or to this path instead of a pipe.
    std::string inputPath;
    std::string outputPath;
    // The game starts with no standard input at all.
    bool closeInput = false;
    // Standard input or output left non-blocking, as a parent that crashed
    // may leave them.
    bool nonBlockingInput = false;
    bool nonBlockingOutput = false;
    // Neither input nor output moves for this long at the start, so that
    // the game finds its input empty; and output is read in small, slow
    // gulps, so that the game finds the pipe full.
    std::chrono::milliseconds quietStart{0};
    bool slowReader = false;
    // The largest file the game may write, in bytes; 0 for no limit.
    long fileSizeLimit = 0;
};

GameRun runGame(const std::string& input, const RunOptions& options = {});
GameRun runProgram(const std::vector<std::string>& argv,
                   const std::string& input, const RunOptions& options = {});

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);
std::string dataPath(const std::string& relative);

// A file with a name of its own in the temporary folder, holding
// `contents`, removed again when it goes.
class TempFile {
public:
    explicit TempFile(const std::string& contents = "");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
std::vector<std::string> splitLines(const std::string& text);
// The lines as the screen shows them: the form feed that ends a screen
// takes no column.
std::vector<std::string> screenLines(const std::string& text);
std::size_t countOf(const std::string& text, const std::string& what);

// The screens of a run as the pause prompts split them, form feeds and
// all.
inline constexpr const char* kPausePrompt = "Press any key to continue . . .";

#endif
