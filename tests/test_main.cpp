#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    // The pause waits for a key whenever standard input is a terminal; the
    // tests that call it directly must not wait on whoever started them.
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) {
        dup2(devNull, STDIN_FILENO);
        close(devNull);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
