#pragma once

#include <QApplication>

#include <gtest/gtest.h>

// One QApplication for the whole test program (widgets need it).
inline QApplication &testApp()
{
    static int argc = 1;
    static char name[] = "router-test";
    static char *argv[] = {name, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    Q_UNUSED(app);
    return *qobject_cast<QApplication *>(QCoreApplication::instance());
}
