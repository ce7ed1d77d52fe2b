// Test main for executables that use the local backend.
#include <gtest/gtest.h>

#include "local_backend.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    pagora::test::LocalBackend::shutdown();
    return rc;
}
