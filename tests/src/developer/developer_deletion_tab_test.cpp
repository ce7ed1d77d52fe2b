/*
 * Drives the deletion tab with made-up search, check and delete functions and proves that late
 * answers can't replace newer ones. The fakes answer after delays chosen so that the older request
 * finishes last, and the tests then wait past the longest delay before looking again. A second
 * test makes the check throw and expects a refusal instead of an error that escapes. No backend is
 * involved, so the order of the answers rests on the timers alone.
 */
#include "async/exception.h"
#include "async/testing.h"
#include "core/widgets/app_button.h"
#include "features/admin/widgets/developer_deletion_tab.h"
#include "qt_print.h"

#include <QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono;
using pagora::testing::runUntil;

namespace {

DeletionRow row(const QString &key)
{
    DeletionRow r;
    r.key = key;
    r.chip = key;
    r.title = QStringLiteral("Title ") + key;
    r.deleteLabel = QStringLiteral("Permanently Delete Book (") + key + QLatin1Char(')');
    return r;
}

QCoro::Task<void> wait(milliseconds ms)
{
    // The timer lives in the coroutine's frame, so it stays alive while the coroutine is suspended
    // on it.
    QTimer t;
    t.setSingleShot(true);
    t.start(ms);
    co_await t;
}

// Checks take the time the key asks for; A is slow, B quick.
QCoro::Task<DeletionVerdict> delayedCheck(QString key)
{
    co_await wait(key == QStringLiteral("A") ? milliseconds(150) : milliseconds(10));
    co_return DeletionVerdict{key == QStringLiteral("B"),
                              key == QStringLiteral("B") ? std::nullopt : std::optional<QString>("busy"), 0};
}

// The answer to the first query comes late: only the newest one may show.
QCoro::Task<QList<DeletionRow>> delayedSearch(std::shared_ptr<int> calls, QString query)
{
    // Counted before the wait, so the number follows the order of the calls and not of the
    // answers: call 1 takes 150 ms, call 2 only 10 ms.
    const int n = ++*calls;
    co_await wait(n == 1 ? milliseconds(150) : milliseconds(10));
    co_return QList<DeletionRow>{row(query.isEmpty() ? QStringLiteral("A") : query),
                                 row(QStringLiteral("B"))};
}

QCoro::Task<bool> noDelete(DeletionRow)
{
    co_return false;
}

DeletionTexts texts()
{
    DeletionTexts t;
    t.allowedText = [](const DeletionVerdict &) { return QStringLiteral("ok"); };
    t.deleting = QStringLiteral("Deleting Book...");
    return t;
}

TEST(DeletionTab, StaleChecksAndQueriesAreDropped)
{
    auto calls = std::make_shared<int>(0);
    DeveloperDeletionTab tab(
        texts(), [calls](QString q) { return delayedSearch(calls, q); },
        [](QString k) { return delayedCheck(k); }, [](DeletionRow r) { return noDelete(r); });
    tab.show();
    tab.refresh();          // slow first answer
    tab.setSearchText("Z"); // quick second answer
    runUntil([&] { return !tab.isSearching(); });
    ASSERT_EQ(tab.rows().size(), 2);
    EXPECT_EQ(tab.rows().front().key, "Z");
    runUntil([&] { return *calls >= 2; });
    // 250 ms is well past the 150 ms of the first answer, so a tab that took it would show "A" in
    // front by now.
    pagora::testing::runTask(wait(milliseconds(250))); // the late first answer arrives and is dropped
    EXPECT_EQ(tab.rows().front().key, "Z");

    tab.select(row("A")); // slow, refused
    tab.select(row("B")); // quick, allowed
    // Until B's own verdict is in, the button has to stay disabled.
    EXPECT_TRUE(tab.isChecking());
    EXPECT_FALSE(tab.deleteButton()->isEnabled());
    runUntil([&] { return !tab.isChecking(); });
    // B answers after about 10 ms with a yes and A after 150 ms with "busy"; if A's answer were
    // taken, canDelete would turn false here.
    pagora::testing::runTask(wait(milliseconds(250))); // A's verdict arrives after B's
    ASSERT_TRUE(tab.verdict().has_value());
    EXPECT_TRUE(tab.verdict()->canDelete);
    EXPECT_EQ(tab.selection()->key, "B");
    EXPECT_TRUE(tab.deleteButton()->isEnabled());
    EXPECT_EQ(tab.deleteButton()->text(), "Permanently Delete Book (B)");
}

TEST(DeletionTab, RefusalDisablesDeleteAndFailedCheckBecomesRefusal)
{
    DeveloperDeletionTab tab(
        texts(), [](QString) -> QCoro::Task<QList<DeletionRow>> { co_return QList<DeletionRow>{}; },
        [](QString) -> QCoro::Task<DeletionVerdict> {
            throw pagora::Exception(QStringLiteral("network down"));
            // Never reached, but it makes the lambda a coroutine, so the exception travels in the
            // task instead of leaving the call itself.
            co_return DeletionVerdict{};
        },
        [](DeletionRow r) { return noDelete(r); });
    tab.select(row("X"));
    runUntil([&] { return !tab.isChecking(); });
    ASSERT_TRUE(tab.verdict().has_value());
    EXPECT_FALSE(tab.verdict()->canDelete);
    EXPECT_EQ(tab.verdict()->reason, QStringLiteral("Check failed: network down"));
    EXPECT_FALSE(tab.deleteButton()->isEnabled());
}

} // namespace
