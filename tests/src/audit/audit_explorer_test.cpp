// The explorer offscreen, wired as its route wires it, over a fake repository: the filter bar,
// the page footer, the embedded form, the details dialog and the CSV export.
#include "async/testing.h"
#include "core/widgets/app_button.h"
#include "features/admin/audit_log_routes.h"
#include "features/admin/providers/audit_logs_provider.h"
#include "features/admin/screens/admin_audit_logs_screen.h"
#include "features/admin/services/file_saver_service.h"
#include "features/admin/widgets/audit_detail_dialog.h"
#include "qt_print.h"

#include <QComboBox>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using pagora::backend::parseOrderedJson;
using pagora::testing::runUntil;

namespace {

// Row i lies i minutes before 00:10 local time on 10 June, so rising numbers give newest-first
// rows and row 11 falls on the day before. Row 0 alone has microseconds, to test that the export
// keeps them. The comma and quotes in the name need CSV quoting.
AuditLogEntry row(int i, const QString &action = QStringLiteral("ISSUE_BOOK"))
{
    AuditLogEntry e;
    e.id = QStringLiteral("id-%1").arg(i);
    e.adminId = QStringLiteral("a1");
    e.adminName = QStringLiteral("Meera, \"Desk\"");
    e.adminLibraryId = QStringLiteral("2020lib01");
    e.action = action;
    e.entityType = QStringLiteral("BOOK_COPY");
    e.entityId = QStringLiteral("ACC-%1").arg(i);
    e.timestamp = QDateTime(QDate(2025, 6, 10), QTime(0, 10)).addSecs(-60 * i);
    e.timestampMicros = i == 0 ? 250 : 0;
    e.details = *parseOrderedJson(R"({"title":"=Dune","author":"Herbert","nested":{"b":1,"a":[1,2]}})");
    return e;
}

class FakeRepository : public AuditLogRepository {
public:
    QCoro::Task<AuditLogQueryResult> fetchAuditLogs(AuditLogFilter filter, int page, int pageSize) override
    {
        lastFilter = filter;
        // The number of entries tells a test how many reads took place.
        pages << page;
        // The delay keeps a load pending long enough for a test to look at the screen meanwhile.
        if (slow)
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        AuditLogQueryResult r;
        r.totalCount = int(rows.size());
        r.page = page;
        r.pageSize = pageSize;
        // Pages count from one here. With 41 rows and a size of 20, page 3 starts at index 40 and
        // holds a single row, and mid() gives an empty list past the end.
        r.entries = rows.mid((page - 1) * pageSize, pageSize);
        co_return r;
    }
    QCoro::Task<QList<AuditLogEntry>> fetchAllMatchingLogs(AuditLogFilter) override
    {
        QList<AuditLogEntry> all = rows.mid(0, 2000);
        co_return all;
    }
    QCoro::Task<QList<AuditActor>> fetchAvailableAdmins() override
    {
        // The second actor has no library ID. In the picker these follow an entry for all actors,
        // so index 1 is a1.
        QList<AuditActor> actors{{"a1", "Meera", "2020lib01"}, {"a2", "Admin", ""}};
        co_return actors;
    }
    QCoro::Task<QStringList> fetchAvailableActions() override
    {
        // After the entry for all actions, index 2 of the picker is ISSUE_BOOK, which the filter
        // test relies on.
        QStringList codes{"CANCEL_RESERVATION", "ISSUE_BOOK"};
        co_return codes;
    }
    QCoro::Task<AuditMetricsSummary> fetchMetricsSummary(AuditLogFilter) override
    {
        AuditMetricsSummary s;
        s.totalMatching = int(rows.size());
        s.lastDayCount = 3;
        co_return s;
    }

    QList<AuditLogEntry> rows;
    AuditLogFilter lastFilter;
    QList<int> pages;
    bool slow = false;
};

// Writes into a folder of the test by the Downloads saver's naming rule.
class FolderSaver : public FileSaverService {
public:
    explicit FolderSaver(QString folder) : m_folder(std::move(folder)) {}
    QCoro::Task<FileSaveResult> saveBytesToDownloads(QString fileName, QByteArray bytes, QString ext) override
    {
        // The name is resolved against the files already in the folder, which is how a second
        // export on the same day gets a number.
        const QString name = DirectDownloadsFileSaverService::resolveUniqueFilename(fileName, m_folder, ext);
        QFile f(QDir(m_folder).filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        co_return FileSaveResult::succeeded(name, f.fileName());
    }
    QCoro::Task<FileSaveResult> saveCsvToDownloads(QString fileName, QString text) override
    {
        // Hands back the other function's task without being a coroutine itself. That is sound
        // because the parameters are taken by value, so the temporary bytes live on in its frame.
        return saveBytesToDownloads(fileName, text.toUtf8(), QStringLiteral("csv"));
    }

private:
    QString m_folder;
};

class AuditExplorer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two full pages of 20 and a third with one row, so the first, a middle and a short last
        // page are all covered.
        for (int i = 0; i < 41; ++i)
            repo->rows << row(i);
        // The casts give each override the base type its provider holds. The tests keep their own
        // pointer to the fake, so they can change it after the container is built.
        container = std::make_unique<pagora::state::Container>(std::vector<pagora::state::Override>{
            auditLogRepositoryProvider.overrideWithValue(std::static_pointer_cast<AuditLogRepository>(repo)),
            fileSaverServiceProvider.overrideWithValue(
                std::static_pointer_cast<FileSaverService>(std::make_shared<FolderSaver>(downloads.path()))),
        });
    }

    // Returns a page owned by window. Rows and names must be changed in the fake before this call
    // if the first load should see them.
    AdminAuditLogsScreen *open(bool embedded = false, int width = 1200)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, 900);
        auto *page = buildAuditLogExplorer(*container, embedded);
        page->setParent(window.get());
        page->resize(width, 900);
        window->show();
        // The default width of 1200 gives a column of 1152, which shows the table, whereas the 600
        // used in a later check shows the list.
        page->arrangeFor(width - 48);
        // Waits out the first load, so a test starts from a settled table, empty or error state.
        runUntil([&] { return page->rowsState() != QLatin1String("loading"); });
        return page;
    }
    int page() { return container->read(auditLogPageProvider); }
    AuditLogFilter filter() { return container->read(auditLogFilterProvider); }

    std::shared_ptr<FakeRepository> repo = std::make_shared<FakeRepository>();
    QTemporaryDir downloads;
    std::unique_ptr<pagora::state::Container> container;
    // Declared after container, so the widgets wired to it are destroyed before it.
    std::unique_ptr<QWidget> window;
};

TEST_F(AuditExplorer, PagesAndTheirFooter)
{
    AdminAuditLogsScreen *screen = open();
    EXPECT_EQ(screen->rowsState(), "table");
    EXPECT_EQ(screen->footerText(), "Showing 1\u201320 of 41 records (Page 1 of 3)");
    EXPECT_FALSE(screen->previousButton()->isEnabled());
    screen->nextButton()->click();
    screen->nextButton();
    // The next page arrives through the provider, so the footer is awaited before the next click.
    runUntil([&] { return screen->footerText().contains("Page 2"); });
    screen->nextButton()->click();
    runUntil([&] { return screen->footerText().contains("Page 3"); });
    // The range ends at the total and not at the page size: page 3 begins at 41 and would
    // otherwise read 41 to 60.
    EXPECT_EQ(screen->footerText(), "Showing 41\u201341 of 41 records (Page 3 of 3)");
    EXPECT_FALSE(screen->nextButton()->isEnabled());
    EXPECT_TRUE(screen->previousButton()->isEnabled());
    // The fake sets the total and the last-day count, and the third value shows its placeholder
    // because nothing was supplied for it.
    EXPECT_EQ(screen->metricValues(), (QStringList{"41", "3", "None recorded"}));

    screen->arrangeFor(600);
    EXPECT_EQ(screen->rowsState(), "list");
}

TEST_F(AuditExplorer, EveryFilterChangeReturnsToPageOne)
{
    AdminAuditLogsScreen *screen = open();
    // Two steps lead to page 3 only from page 1, so this also relies on the previous step having
    // returned there.
    const auto toPage3 = [&] {
        container->notifier(auditLogPageProvider).next();
        container->notifier(auditLogPageProvider).next();
        ASSERT_EQ(page(), 3);
    };
    // The steps share one screen and run in order: clearing the action needs the one chosen before
    // it, and the reset comes last to undo what is left. The pickers' activated signal is emitted
    // directly, as it would be for a choice by the user.
    struct Step {
        const char *name;
        std::function<void()> act;
        std::function<bool(const AuditLogFilter &)> check;
    } steps[] = {
        {"search on Enter",
         [&] {
             // The filter keeps the text as typed, with its outer spaces, so trimming is not the
             // search field's task.
             screen->searchField()->setText(" acc-1 ");
             QTest::keyClick(screen->searchField(), Qt::Key_Return);
         },
         [](const AuditLogFilter &f) { return f.searchQuery == " acc-1 "; }},
        {"action", [&] { screen->actionPicker()->activated(2); },
         [](const AuditLogFilter &f) { return f.action == "ISSUE_BOOK"; }},
        {"all actions clears", [&] { screen->actionPicker()->activated(0); },
         [](const AuditLogFilter &f) { return !f.action; }},
        {"actor", [&] { screen->actorPicker()->activated(1); },
         [](const AuditLogFilter &f) { return f.adminId == "a1"; }},
        {"preset", [&] { screen->presetChips()[1]->click(); },
         [](const AuditLogFilter &f) { return f.dateFilter.preset == AuditTimePreset::today; }},
        {"reset", [&] { screen->resetButton()->click(); },
         [](const AuditLogFilter &f) { return f == AuditLogFilter::initial(); }},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        toPage3();
        s.act();
        EXPECT_TRUE(s.check(filter()));
        EXPECT_EQ(page(), 1);
    }
    EXPECT_TRUE(screen->searchField()->text().isEmpty()); // Reset empties the field
}

TEST_F(AuditExplorer, ResetShowsOnlyWithActiveFilters)
{
    AdminAuditLogsScreen *screen = open();
    EXPECT_FALSE(screen->resetButton()->isVisible());
    // A query of spaces does not count as an active filter, so Reset stays hidden for it. The
    // wanted results below are matched to these cases by index.
    const std::pair<const char *, AuditLogFilterChange> cases[] = {
        {"spaces only", {.searchQuery = "   "}},
        {"a preset", {.dateFilter = AuditDateFilter::fromPreset(AuditTimePreset::last7Days)}},
        {"an actor", {.adminId = "a2"}},
    };
    const bool want[] = {false, true, true};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].first);
        // Starts each case from the initial filter, so the button answers to that case's change
        // alone.
        container->notifier(auditLogFilterProvider).reset();
        container->notifier(auditLogFilterProvider).updateFilter([&](const AuditLogFilter &f) {
            return f.copyWith(cases[i].second);
        });
        EXPECT_EQ(screen->resetButton()->isVisible(), want[i]);
    }
    // Choosing the selected chip again changes nothing.
    container->notifier(auditLogFilterProvider).reset();
    // Clicking a checkable button would normally toggle it, so the chip has to hold its checked
    // state when it is chosen again.
    screen->presetChips()[0]->click();
    EXPECT_TRUE(screen->presetChips()[0]->isChecked());
}

TEST_F(AuditExplorer, EmbeddedHasNoHeaderAndNoF5)
{
    AdminAuditLogsScreen *screen = open(true);
    EXPECT_EQ(screen->refreshButton(), nullptr);
    EXPECT_EQ(screen->exportButton(), nullptr);
    // A null accessor does not prove that the widget is absent, so the whole tree is searched for
    // its text.
    for (AppButton *b : screen->findChildren<AppButton *>())
        EXPECT_NE(b->text(), "Export CSV");
    for (QLabel *l : screen->findChildren<QLabel *>())
        EXPECT_NE(l->text(), "Audit Log Explorer");
    int refreshes = 0;
    // Connected before the key press. The embedded form must leave F5 unhandled, where the full
    // page answers it with one request.
    QObject::connect(screen, &AdminAuditLogsScreen::refreshRequested, [&] { ++refreshes; });
    QTest::keyClick(screen, Qt::Key_F5);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(screen->rowsState(), "table"); // the rest is the same
}

TEST_F(AuditExplorer, RefreshRereadsAndKeepsTheRowsShown)
{
    AdminAuditLogsScreen *screen = open();
    // Opening the screen has already read once or more, so the refresh is measured from this
    // count.
    const qsizetype reads = repo->pages.size();
    // Turned on after opening, so the first load is quick and the refresh stays pending while it
    // is checked.
    repo->slow = true;
    emit screen->refreshRequested();
    EXPECT_TRUE(screen->isRefreshing());
    EXPECT_EQ(screen->refreshButton()->text(), "Refreshing...");
    EXPECT_EQ(screen->rowsState(), "table"); // the shown rows stay until the new ones arrive
    runUntil([&] { return !screen->isRefreshing(); });
    EXPECT_EQ(screen->refreshButton()->text(), "Refresh");
    // One refresh must cause exactly one read of the rows.
    EXPECT_EQ(repo->pages.size(), reads + 1);

    int requests = 0;
    QObject::connect(screen, &AdminAuditLogsScreen::refreshRequested, [&] { ++requests; });
    QTest::keyClick(screen, Qt::Key_F5); // the route page's stand-in for the pull-down
    EXPECT_EQ(requests, 1);
}

TEST_F(AuditExplorer, EmptyAndFailedPanels)
{
    // Emptied before opening, because the first load takes place inside open().
    repo->rows.clear();
    AdminAuditLogsScreen *screen = open();
    EXPECT_EQ(screen->rowsState(), "empty");
    EXPECT_EQ(screen->footerText(), "");
    // Puts the failure straight into the screen, without going through the repository or the
    // provider.
    screen->setQuery(pagora::state::AsyncValue<AuditLogQueryResult>::error(pagora::Exception("boom")));
    EXPECT_EQ(screen->rowsState(), "error");
}

TEST_F(AuditExplorer, DetailsDialogReferenceIdAndJson)
{
    AdminAuditLogsScreen *screen = open();
    AuditLogEntry schedule = row(1, "CREATE_SCHEDULE");
    schedule.entityType = "OPENING_SCHEDULE";
    schedule.entityId = "DAY_3";
    // An empty object shows a placeholder instead of bare braces.
    schedule.details = pagora::backend::OrderedJson::object();
    EXPECT_FALSE(AuditDetailDialog::showsReferenceId(schedule));
    auto *dialog = AuditDetailDialog::show(screen, schedule);
    EXPECT_EQ(dialog->detailsText(), "{\n  // No extra details stored for this event\n}");
    // An ID such as DAY_3 gets no Reference ID item, which leaves six. The user below shows it as
    // the last item.
    EXPECT_EQ(dialog->items().size(), 6);
    dialog->reject();

    AuditLogEntry user = row(2);
    user.entityType = "USER_PROFILE";
    user.entityId = "3f2a9c1e-7b4d-4e8a-9c3b-1a2b3c4d5e6f";
    user.details = *parseOrderedJson(R"({"new_status":true})");
    // The display name shortens the UUID to its first eight characters, so the full one has to
    // appear as the reference.
    EXPECT_EQ(user.targetDisplayName(), "User (#3f2a9c1e)");
    auto *second = AuditDetailDialog::show(screen, user);
    EXPECT_EQ(second->items().last(), (std::pair<QString, QString>{"Reference ID", user.entityId}));
    EXPECT_EQ(second->detailsText(), "{\n  \"new_status\": true\n}");
    second->reject();
}

TEST_F(AuditExplorer, ExportWritesTheFileAndNumbersASecondOne)
{
    // Row 1 follows row 0 and the header, so this name is read back as rows[2][2]. The export must
    // put an apostrophe in front of it, so that a spreadsheet takes it as text.
    repo->rows[1].adminName = "=HYPERLINK(\"x\")"; // a name a spreadsheet would run
    AdminAuditLogsScreen *screen = open();
    pagora::testing::runTask(audit_actions::handleExportCsv(*container, screen));
    // Run to completion after the first one, so the first file already exists and this one gets
    // the suffix _2.
    pagora::testing::runTask(audit_actions::handleExportCsv(*container, screen));
    const QString base = "vesko_audit_logs_" + QDate::currentDate().toString("yyyy-MM-dd");
    const QStringList files = QDir(downloads.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{base + ".csv", base + "_2.csv"}));
    EXPECT_FALSE(screen->isExporting());

    // Read back with Python's csv module: headers, UTC times and details that parse as JSON.
    const char *script = R"(
import csv, json, sys
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
print(rows[0] == ['Timestamp (UTC)', 'Action', 'Actor Name', 'Actor Library ID', 'Actor UUID', 'Entity Type', 'Entity ID', 'Details (JSON)'])
print(len(rows) - 1)
print(rows[1][0])
print(rows[2][0])
print(rows[1][2])
print(rows[2][2])
print(list(json.loads(rows[1][7]).keys()))
)";
    QProcess python;
    // The script is passed with -c and the file becomes its first argument. value(0) gives an
    // empty name if no file was written, so the test fails on the output and does not index out of
    // range.
    python.start("python3", {"-c", script, QDir(downloads.path()).filePath(files.value(0))});
    ASSERT_TRUE(python.waitForFinished(10000));
    const QStringList out = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split('\n');
    // Row 0 is 00:10 on 10 June local time and is expected as 18:40 UTC on 9 June, so these texts
    // hold where the local zone is five and a half hours ahead of UTC. Row 1 has no microseconds
    // and ends in three digits. The detail keys keep their original order.
    EXPECT_EQ(out, (QStringList{"True", "41", "2025-06-09T18:40:00.000250Z", "2025-06-09T18:39:00.000Z",
                                "Meera, \"Desk\"", "'=HYPERLINK(\"x\")", "['title', 'author', 'nested']"}));
}

TEST_F(AuditExplorer, ExportOfNothingWritesNoFile)
{
    repo->rows.clear();
    AdminAuditLogsScreen *screen = open();
    pagora::testing::runTask(audit_actions::handleExportCsv(*container, screen));
    // The saver writes whatever it is given, so an empty folder shows that the export stopped
    // before calling it.
    EXPECT_TRUE(QDir(downloads.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
