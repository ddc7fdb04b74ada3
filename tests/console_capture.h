// A console over strings, for one test: scripted input, captured output,
// and a keyboard and window that the test decides about.
#ifndef ESKERWYN_CONSOLE_CAPTURE_H
#define ESKERWYN_CONSOLE_CAPTURE_H

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "console.h"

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
        // Each read hands over at most this many bytes; 0 for all there is.
        std::int32_t readSize = 0;
        bool writeFails = false;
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
    int clears() const { return clears_; }

private:
    static ConsoleCapture& self(void* context)
    {
        return *static_cast<ConsoleCapture*>(context);
    }

    ConsoleDevice consoleDevice()
    {
        return ConsoleDevice{
            this,
            [](void* c, char* buffer, std::int32_t size) {
                ConsoleCapture& t = self(c);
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
            },
            [](void* c, const char* data, std::int32_t size) {
                ConsoleCapture& t = self(c);
                if (t.device_.writeFails) {
                    errno = ENOSPC;
                    return false;
                }
                t.writes_.emplace_back(data, static_cast<std::size_t>(size));
                t.output_.append(data, static_cast<std::size_t>(size));
                return true;
            },
            [](void* c, const char* data, std::int32_t size) {
                self(c).errors_.append(data, static_cast<std::size_t>(size));
            },
            [](void* c) { return self(c).device_.interactive; },
            [](void* c) {
                ++self(c).keyWaits_;
                if (self(c).device_.key == platform::KeyWait::Failed) {
                    errno = EIO;
                }
                return self(c).device_.key;
            },
            [](void* c) { return self(c).device_.canClear; },
            [](void* c) {
                ++self(c).clears_;
                self(c).output_ += "<clear>";
                return true;
            },
            [](void* c) {
                return platform::WindowSize{self(c).device_.width,
                                            self(c).device_.rows};
            },
            [](void* c) { return self(c).device_.typedAhead; },
            [](void* c) {
                self(c).output_ += "<erase>";
                return true;
            },
            [](void* c, bool on) {
                ConsoleCapture& t = self(c);
                if (t.device_.showFlow) {
                    t.output_ += on ? "<flow>" : "</flow>";
                }
            },
            [](void*, int error) -> const char* {
                return std::strerror(error);
            },
        };
    }

    std::string input_;
    std::size_t taken_ = 0;
    Device device_;
    std::string output_;
    std::string errors_;
    std::vector<std::string> writes_;
    int keyWaits_ = 0;
    int clears_ = 0;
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
