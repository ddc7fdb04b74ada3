// A console over strings, for one test: scripted input, captured output,
// and a keyboard and window that the test decides about.
#ifndef ESKERWYN_CONSOLE_CAPTURE_H
#define ESKERWYN_CONSOLE_CAPTURE_H

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "console.h"
#include "print.h"

class ConsoleCapture {
public:
    // What the pretend keyboard and window do; by default they are a pipe
    // and a file, as under a script.
    struct Device {
        bool interactive = false;
        platform::KeyWait key = platform::KeyWait::Pressed;
        bool canClear = false;
        std::int32_t width = 0;
        // 0: no window to page through.
        std::int32_t rows = 0;
        bool typedAhead = false;
        // The output shows where a flowing paragraph starts and ends.
        bool showFlow = false;
        // The output shows where the echo stops for a key wait.
        bool showKeyMode = false;
        // Each read hands over at most this many bytes; 0 for all there is.
        std::int32_t readSize = 0;
        bool writeFails = false;
        // An end of input is one a player typed, as at a terminal.
        bool endIsTyped = false;
    };

    explicit ConsoleCapture(const std::string& input = "")
        : ConsoleCapture(input, Device{})
    {
    }
    ConsoleCapture(const std::string& input, const Device& device)
        : input_(input),
          device_(device),
          console_(consoleDevice())
    {
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    Console& console() { return console_; }
    // All that was written, what the console still held included.
    const std::string& output()
    {
        console_.flush();
        return output_;
    }
    const std::string& errors() const { return errors_; }
    // Every write the console made, in order.
    const std::vector<std::string>& writes() const { return writes_; }
    // What the input still holds, untaken by the console's reads.
    std::string pending() const
    {
        return std::string(console_.pending()) + input_.substr(taken_);
    }
    int keyWaits() const { return keyWaits_; }
    // The next waits (reads and key waits) end as a stop and continue
    // ends them.
    void continueNextWaits(int count) { continuesLeft_ = count; }
    int clears() const { return clears_; }

private:
    static ConsoleCapture& self(void* context)
    {
        return *static_cast<ConsoleCapture*>(context);
    }

    // The pretend system's primitives, each over the capture it is given.
    struct Primitives {
        static std::int32_t read(void* c, char* buffer, std::int32_t size)
        {
            ConsoleCapture& t = self(c);
            if (t.continuesLeft_ > 0) {
                --t.continuesLeft_;
                errno = EINTR;
                return -1;
            }
            std::size_t n = t.input_.size() - t.taken_;
            if (t.device_.readSize > 0 &&
                n > static_cast<std::size_t>(t.device_.readSize)) {
                n = static_cast<std::size_t>(t.device_.readSize);
            }
            if (n > static_cast<std::size_t>(size)) {
                n = static_cast<std::size_t>(size);
            }
            t.input_.copy(buffer, n, t.taken_);
            t.taken_ += n;
            return static_cast<std::int32_t>(n);
        }
        static bool write(void* c, const char* data, std::int32_t size)
        {
            ConsoleCapture& t = self(c);
            if (t.device_.writeFails) {
                errno = ENOSPC;
                return false;
            }
            t.writes_.emplace_back(data, static_cast<std::size_t>(size));
            t.output_.append(data, static_cast<std::size_t>(size));
            return true;
        }
        static void writeError(void* c, const char* data, std::int32_t size)
        {
            self(c).errors_.append(data, static_cast<std::size_t>(size));
        }
        static bool inputIsInteractive(void* c)
        {
            return self(c).device_.interactive;
        }
        static void expectKey(void* c, bool)
        {
            if (self(c).device_.showKeyMode) {
                self(c).output_ += "<no echo>";
            }
        }
        static platform::KeyWait waitForKey(void* c, bool)
        {
            ConsoleCapture& t = self(c);
            ++t.keyWaits_;
            if (t.continuesLeft_ > 0) {
                --t.continuesLeft_;
                return platform::KeyWait::Continued;
            }
            if (t.device_.key == platform::KeyWait::Failed) {
                errno = EIO;
            }
            return t.device_.key;
        }
        static bool endIsTyped(void* c) { return self(c).device_.endIsTyped; }
        static bool canClear(void* c) { return self(c).device_.canClear; }
        static bool clear(void* c)
        {
            ++self(c).clears_;
            self(c).output_ += "<clear>";
            return true;
        }
        static platform::WindowSize size(void* c)
        {
            return platform::WindowSize{self(c).device_.width,
                                        self(c).device_.rows};
        }
        static bool typedAhead(void* c) { return self(c).device_.typedAhead; }
        static bool eraseLine(void* c)
        {
            self(c).output_ += "<erase>";
            return true;
        }
        static void flow(void* c, bool on)
        {
            ConsoleCapture& t = self(c);
            if (t.device_.showFlow) {
                t.output_ += on ? "<flow>" : "</flow>";
            }
        }
        static const char* errorText(void*, int error)
        {
            return std::strerror(error);
        }
    };

    ConsoleDevice consoleDevice() { return deviceOf<Primitives>(this); }

    std::string input_;
    std::size_t taken_ = 0;
    Device device_;
    std::string output_;
    std::string errors_;
    std::vector<std::string> writes_;
    int keyWaits_ = 0;
    int clears_ = 0;
    int continuesLeft_ = 0;
    Console console_;
};

// The text of a passage as printPassage writes it.
inline std::string passageText(Passage text)
{
    std::string out;
    for (std::size_t i = 0; i < text.count; ++i) {
        out += std::string(text.lines[i]) + "\n";
    }
    return out;
}

#endif
