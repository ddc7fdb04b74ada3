// Points the game's standard input and output at strings for one test.
#ifndef ESKERWYN_CONSOLE_CAPTURE_H
#define ESKERWYN_CONSOLE_CAPTURE_H

#include <iostream>
#include <sstream>
#include <string>

#include "console.h"

class ConsoleCapture {
public:
    explicit ConsoleCapture(const std::string& input = "")
        : input_(input),
          oldInput_(std::cin.rdbuf(input_.rdbuf())),
          oldOutput_(std::cout.rdbuf(output_.rdbuf()))
    {
        std::cin.clear();
    }
    ~ConsoleCapture()
    {
        std::cin.rdbuf(oldInput_);
        std::cout.rdbuf(oldOutput_);
        std::cin.clear();
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::string output() const { return output_.str(); }
    // What the input still holds, unread.
    std::string pending() const
    {
        const std::string all = input_.str();
        const auto left = static_cast<std::size_t>(input_.rdbuf()->in_avail());
        return all.substr(all.size() - left);
    }

private:
    std::istringstream input_;
    std::ostringstream output_;
    std::streambuf* oldInput_;
    std::streambuf* oldOutput_;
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
