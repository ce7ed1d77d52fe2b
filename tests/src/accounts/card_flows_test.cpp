// The combined card document as the accounts screen runs it: busy flag, notices, selection.
#include "async/testing.h"
#include "core/config/app_assets.h"
#include "core/services/vesko_notification.h"
#include "features/admin/id_card_flows.h"
#include "features/admin/screens/admin_users_screen.h"
#include "features/admin/services/file_saver_service.h"

#include <QCoroTimer>
#include <gtest/gtest.h>
#include <state/state.h>

namespace {

using pagora::state::AsyncValue;
using pagora::testing::runUntil;
using namespace std::chrono_literals;

class ScriptedSaver : public FileSaverService {
public:
    // The pause makes the coroutine suspend, which gives the test a moment in which the save is
    // still running and the busy flag can be seen.
    QCoro::Task<FileSaveResult> saveBytesToDownloads(QString fileName, QByteArray bytes, QString) override
    {
        names << fileName;
        sizes << bytes.size();
        co_await QCoro::sleepFor(5ms);
        FileSaveResult r = answer;
        co_return r;
    }
    QCoro::Task<FileSaveResult> saveCsvToDownloads(QString, QString) override
    {
        co_return FileSaveResult::failure(QStringLiteral("unused"));
    }
    QStringList names;
    QList<qsizetype> sizes;
    FileSaveResult answer;
};

// The pattern has a fixed 0 before the number, so n should be a single digit: 3 gives 2026lib03.
Profile member(int n)
{
    Profile p;
    p.id = QStringLiteral("id%1").arg(n);
    p.libraryId = QStringLiteral("2026lib0%1").arg(n);
    p.fullName = QStringLiteral("Member %1").arg(n);
    return p;
}

// Puts a screen with three listed members, two of them selected, beside a container whose saver is
// scripted. The saver is declared before the container, because the container's initializer uses
// it.
struct Fixture {
    std::shared_ptr<ScriptedSaver> saver = std::make_shared<ScriptedSaver>();
    // Converted to the base pointer, while the test keeps the derived one to script answers and
    // read the record.
    pagora::state::Container c{
        {fileSaverServiceProvider.overrideWithValue(std::shared_ptr<FileSaverService>(saver))}};
    AdminUsersScreen screen;
    QList<VeskoNotificationItem> notices;
    QMetaObject::Connection listener;

    Fixture()
    {
        AppAssets::setPath(QStringLiteral(PAGORA_SOURCE_ASSETS));
        // The notification service is shared by the whole process, so notices of an earlier case
        // have to be cleared.
        VeskoNotificationService::instance().resetForTesting();
        listener =
            QObject::connect(&VeskoNotificationService::instance(), &VeskoNotificationService::itemEmitted,
                             [this](const VeskoNotificationItem &i) { notices << i; });
        screen.resize(1300, 800);
        UserDirectoryResult page;
        page.users = {member(1), member(2), member(3)};
        page.total = 3;
        // The directory result is set on the screen directly, so no backend is needed.
        screen.setDirectory(AsyncValue<UserDirectoryResult>::data(page));
        // Two of three members are chosen, which is why the expected texts speak of 2 member(s).
        screen.toggleUserSelection(QStringLiteral("id1"));
        screen.toggleUserSelection(QStringLiteral("id3"));
    }
    ~Fixture()
    {
        // The handler captures this fixture, and the service outlives it. A notice sent after that
        // would write into a dead list.
        QObject::disconnect(listener);
        AppAssets::setPath(QString());
    }
};

TEST(CombinedCards, Outcomes)
{
    struct Case {
        const char *name;
        FileSaveResult answer;
        bool missingAssets;
        VeskoNotificationType type;
        QString text;
        bool selectionEmptied;
    };
    // A save without a file name falls back to "PDF" in the text, and a failure without a message
    // gets a general one. The selection is emptied on success and kept on failure.
    const Case cases[] = {
        {"saved", FileSaveResult::succeeded("Vesko_Bulk_ID_Cards_x.pdf", "/d/x.pdf"), false,
         VeskoNotificationType::success,
         "Generated combined ID cards for 2 member(s): Vesko_Bulk_ID_Cards_x.pdf.", true},
        {"savedWithoutName", FileSaveResult{true, {}, {}, {}}, false, VeskoNotificationType::success,
         "Generated combined ID cards for 2 member(s): PDF.", true},
        {"saveFailed", FileSaveResult::failure("Disk full"), false, VeskoNotificationType::error, "Disk full",
         false},
        {"saveFailedSilently", FileSaveResult{false, {}, {}, {}}, false, VeskoNotificationType::error,
         "Failed to generate bulk ID cards.", false},
        {"buildRaised", FileSaveResult{}, true, VeskoNotificationType::error,
         "Bulk generation error: Could not read the card template assets/images/front.png", false},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.saver->answer = c.answer;
        // Comes after the fixture, whose constructor sets the valid path.
        if (c.missingAssets)
            AppAssets::setPath(QStringLiteral("/nonexistent-assets"));
        // Returns at the saver's pause with the work unfinished, so the next check sees the flow
        // midway.
        IdCardFlows::saveCombined(f.c, &f.screen, f.screen.selectedProfiles());
        // A build that fails at once has already ended.
        EXPECT_EQ(f.screen.isGeneratingBulk(), !c.missingAssets) << c.name;
        // The notice marks the end of the flow; by then the busy flag must be down and the
        // selection settled.
        runUntil([&] { return !f.notices.isEmpty(); });
        EXPECT_FALSE(f.screen.isGeneratingBulk()) << c.name;
        EXPECT_EQ(f.notices.front().type, c.type) << c.name;
        EXPECT_EQ(f.notices.front().message, c.text) << c.name;
        EXPECT_EQ(f.screen.selectedProfiles().isEmpty(), c.selectionEmptied) << c.name;
        // With missing templates the flow ends before the saver is called.
        EXPECT_EQ(f.saver->names.size(), c.missingAssets ? 0 : 1) << c.name;
    }
}

TEST(CombinedCards, NothingSelectedWarnsAndBuildsNothing)
{
    Fixture f;
    // The fixture has two members selected, yet the list passed in is empty: the warning follows
    // the argument, not the screen's selection.
    IdCardFlows::saveCombined(f.c, &f.screen, {});
    runUntil([&] { return !f.notices.isEmpty(); });
    EXPECT_EQ(f.notices.front().type, VeskoNotificationType::warning);
    EXPECT_EQ(f.notices.front().message, "Please select at least one member for bulk ID cards.");
    EXPECT_FALSE(f.screen.isGeneratingBulk());
    EXPECT_TRUE(f.saver->names.isEmpty());
}

} // namespace
