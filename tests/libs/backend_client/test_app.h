#pragma once

#include <QCoreApplication>

namespace pagora::backend::test {

// One application object for the whole test binary (gtest_main creates none).
inline QCoreApplication *ensureApp()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "backend_client_test";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
    return QCoreApplication::instance();
}

} // namespace pagora::backend::test
