/*
 * Turns the Qt event loop until a condition holds, while a zero-interval timer watches the total
 * time and the gaps between turns. The callback just records trouble; the throw comes after exec()
 * has returned, because exceptions must not travel through Qt's event dispatch.
 */
#include "async/testing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace pagora::testing {

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // QCoreApplication refers to argc and argv for its whole life, so they must be static too.
    static int argc = 1;
    static char name[] = "pagora-test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    Q_UNUSED(app);
}

void runUntil(const std::function<bool()> &done, LoopOptions options)
{
    ensureApplication();
    if (done())
        return;

    QEventLoop loop;
    QElapsedTimer total;
    QElapsedTimer sinceTurn;
    qint64 longestGap = 0;
    bool timedOut = false;
    total.start();
    sinceTurn.start();

    // A zero-interval timer fires once per loop turn: it checks the condition
    // and measures how long the previous turn took.
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, &loop, [&] {
        // Measured before done() is asked, so the final turn counts: a 2500 ms stall breaks the
        // default 2000 ms limit even if the condition now holds.
        longestGap = std::max(longestGap, sinceTurn.elapsed());
        sinceTurn.restart();
        if (done()) {
            loop.quit();
        } else if (total.elapsed() > options.timeout.count()) {
            timedOut = true;
            loop.quit();
        }
    });
    turn.start();
    loop.exec();
    turn.stop();

    if (longestGap > options.blockLimit.count()) {
        throw LoopFailure("event loop was blocked for " + std::to_string(longestGap) + " ms (limit " +
                          std::to_string(options.blockLimit.count()) + " ms)");
    }
    if (timedOut)
        throw LoopFailure("condition not reached within " + std::to_string(options.timeout.count()) + " ms");
}

} // namespace pagora::testing
