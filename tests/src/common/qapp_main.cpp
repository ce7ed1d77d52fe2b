#include <QApplication>
#include <gtest/gtest.h>

// Runs the tests inside an application object so timers, queued calls and sockets work.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
