// Linked into a test build of the game: counts every operator new of the
// run and reports the count after the game's last byte.
#include <cstdio>
#include <cstdlib>
#include <new>

#include <unistd.h>

namespace {

std::size_t allocations = 0;

struct Report {
    Report()
    {
        // One allocation of our own, so a count of zero can never mean
        // that the counter saw nothing.
        ::operator delete(::operator new(1));
    }
    ~Report()
    {
        char line[64];
        int length = std::snprintf(line, sizeof line, "allocations: %zu\n",
                                   allocations);
        if (length > 0 &&
            write(STDOUT_FILENO, line, static_cast<std::size_t>(length)) < 0) {
            std::abort();
        }
    }
} report;

}  // namespace

void* operator new(std::size_t size)
{
    ++allocations;
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        std::abort();
    }
    return memory;
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
