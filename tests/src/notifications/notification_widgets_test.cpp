// The notifications page over a fake repository (pager, delete flow, compose reloads), the
// compose dialog's checks and send, and the details dialog (run with TZ=Asia/Kolkata).
#include "async/testing.h"
#include "core/services/vesko_notification.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "fake_notification_repository.h"
#include "features/admin/notifications_route.h"
#include "features/admin/providers/admin_notification_provider.h"
#include "features/admin/repositories/users_repository.h"
#include "features/admin/screens/admin_notifications_screen.h"
#include "features/admin/widgets/compose_announcement_dialog.h"
#include "features/admin/widgets/notification_detail_dialog.h"
#include "features/admin/widgets/picker_box.h"
#include "qt_print.h"

#include <QCoroTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using pagora::testing::runUntil;

namespace {

// The number makes items distinguishable: item(1) has id "n1" and title "Title 1". The fixed time
// 14:05 is what the tests expect as "01 Mar 2026, 02:05 PM". No role is set.
AdminNotificationFeedItem item(int n, bool read = false, const QString &type = QStringLiteral("DUE_SOON"))
{
    AdminNotificationFeedItem i;
    i.id = QStringLiteral("n%1").arg(n);
    i.title = QStringLiteral("Title %1").arg(n);
    i.message = QStringLiteral("Message %1").arg(n);
    i.type = type;
    i.isRead = read;
    i.recipientName = QStringLiteral("Asha Rao");
    i.recipientLibraryId = QStringLiteral("2024lib07");
    i.createdAt = QDateTime(QDate(2026, 3, 1), QTime(14, 5));
    return i;
}

// Numbered from zero, so the index of a row equals the number in its id: row 1 is "n1".
QList<AdminNotificationFeedItem> items(int count)
{
    QList<AdminNotificationFeedItem> out;
    for (int i = 0; i < count; ++i)
        out << item(i);
    return out;
}

// Everything shown is derived from the id: "f1" becomes "Member f1" with Library ID "f1lib".
Profile profile(const QString &id, UserRole role, bool active)
{
    Profile p;
    p.id = id;
    p.libraryId = id + QStringLiteral("lib");
    p.fullName = QStringLiteral("Member ") + id;
    p.role = role;
    p.isActive = active;
    return p;
}

// Clicks three pixels from the top left corner, which relies on the overlay's card not reaching
// that far. Pending events are run afterwards so that a close triggered by the click can take
// effect.
void clickOutside(QWidget *overlay)
{
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
    QCoreApplication::processEvents();
}

// Also the base of ComposeTest. The fake repository logs its calls in order as short strings such
// as "feed 0" or "delete n1", and most tests check those strings instead of widget internals.
class NotificationWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The notice service is a singleton that lives as long as the process, so what an earlier
        // test left in it has to go first.
        VeskoNotificationService::instance().resetForTesting();
        repo = std::make_shared<FakeNotificationRepository>();
        // The page reads its repositories from this container. The accounts repository is
        // overridden with a null pointer, so no test here depends on real accounts.
        container = std::make_unique<pagora::state::Container>(std::vector<pagora::state::Override>{
            adminNotificationRepositoryProvider.overrideWithValue(
                std::shared_ptr<IAdminNotificationRepository>(repo)),
            usersRepositoryProvider.overrideWithValue(std::shared_ptr<UsersRepository>())});
        window = std::make_unique<QWidget>();
        window->resize(1100, 800);
        window->show();
        // Collects every notice text into shown. The connection has no receiver object that would
        // end it, so TearDown must cut it: the service outlives the fixture that the lambda points
        // to.
        notices =
            QObject::connect(&VeskoNotificationService::instance(), &VeskoNotificationService::itemEmitted,
                             [this](const VeskoNotificationItem &i) { shown << i.message; });
    }
    void TearDown() override
    {
        // Lets queued work finish while the window and the container still exist.
        QCoreApplication::processEvents();
        QObject::disconnect(notices);
        // The window goes before the container, because the page inside it was built on the
        // container.
        window.reset();
        container.reset();
    }
    // The wired page in the window, after its first reads.
    AdminNotificationsScreen *openPage()
    {
        auto *page = buildAdminNotificationsPage(*container);
        // The window becomes the owner of the page. Changing the parent hides a widget, so show()
        // has to follow.
        page->setParent(window.get());
        page->resize(window->size());
        page->show();
        // Rows end the wait in the normal case. An empty feed gives none, so two logged calls,
        // metrics and feed, count as loaded too.
        runUntil([&] { return !page->feedRows().isEmpty() || repo->calls.size() >= 2; });
        QCoreApplication::processEvents();
        // Tests can then treat any logged call as caused by their own action.
        repo->calls.clear();
        return page;
    }

    std::shared_ptr<FakeNotificationRepository> repo;
    std::unique_ptr<pagora::state::Container> container;
    std::unique_ptr<QWidget> window;
    QMetaObject::Connection notices;
    QStringList shown;
};

TEST_F(NotificationWidgetsTest, PagerFollowsThePageAndItsSize)
{
    // Built without a container: the state is pushed in by hand, so the table below tests the
    // display alone.
    AdminNotificationsScreen page;
    page.resize(1100, 900);
    using Feed = NotificationsAreaState<QList<AdminNotificationFeedItem>>;
    struct Case {
        const char *name;
        int page;
        int rows;
        bool pager, previous, next;
    };
    // Twenty rows are a full page, so a next one may exist; 19 rows on page 2 are short, so next
    // is off. Previous depends on the page number being above zero, and no rows hide the pager
    // even on page 1.
    const Case cases[] = {
        {"first full page", 0, 20, true, false, true},
        {"later short page", 2, 19, true, true, false},
        {"later full page", 1, 20, true, true, true},
        {"empty page has no pager", 1, 0, false, false, false},
    };
    // One page object goes through all cases, so the pager must also recover from the state the
    // case before left.
    for (const Case &c : cases) {
        AdminNotificationFilter f;
        f.page = c.page;
        page.setFilter(f);
        page.setFeed(Feed::of(items(c.rows)));
        // The page is never shown, so isVisible() would be false throughout. isVisibleTo() asks
        // whether the pager would appear if the page did.
        EXPECT_EQ(page.pager()->isVisibleTo(&page), c.pager) << c.name;
        EXPECT_EQ(page.feedRows().size(), c.rows) << c.name;
        if (!c.pager)
            continue;
        // The filter counts from zero and the label from one: page 2 reads "Page 3".
        EXPECT_EQ(page.pageLabel()->text(), QStringLiteral("Page %1").arg(c.page + 1)) << c.name;
        EXPECT_EQ(page.previousButton()->isEnabled(), c.previous) << c.name;
        EXPECT_EQ(page.nextButton()->isEnabled(), c.next) << c.name;
    }
    page.setFeed(Feed::of({}));
    EXPECT_TRUE(AdminNotificationsScreen::textsIn(page.feedArea()).contains("No notifications found"));
    page.setFeed(Feed::failed("Failed to load notifications: offline"));
    // Compares the full list of texts, so the error has to replace the empty message set just
    // before and not join it.
    EXPECT_EQ(AdminNotificationsScreen::textsIn(page.feedArea()),
              QStringList{"Failed to load notifications: offline"});
    EXPECT_FALSE(page.pager()->isVisibleTo(&page));
}

TEST_F(NotificationWidgetsTest, RowsMarkAnnouncementsAndUnreadItems)
{
    AdminNotificationsScreen page;
    // The first item combines a lower case type with unread, the second another type with read, so
    // each tile and the dot are seen both present and absent.
    page.setFeed(NotificationsAreaState<QList<AdminNotificationFeedItem>>::of(
        {item(1, false, "announcement"), item(2, true, "OVERDUE")}));
    ASSERT_EQ(page.feedRows().size(), 2);
    EXPECT_NE(page.feedRows()[0]->findChild<QWidget *>("announcementTile"), nullptr); // any letter case
    EXPECT_NE(page.feedRows()[0]->findChild<QWidget *>("unreadDot"), nullptr);
    EXPECT_NE(page.feedRows()[1]->findChild<QWidget *>("notificationTile"), nullptr);
    EXPECT_EQ(page.feedRows()[1]->findChild<QWidget *>("unreadDot"), nullptr);
    // The item carries no role of its own, and the line then reads STUDENT.
    EXPECT_TRUE(
        AdminNotificationsScreen::textsIn(page.feedRows()[1])
            .contains("Recipient: Asha Rao (2024lib07) \u2022 Role: STUDENT \u2022 01 Mar 2026, 02:05 PM"));
}

TEST_F(NotificationWidgetsTest, RefreshReloadsBothAreasOnceAndKeepsTheFilter)
{
    repo->feed = items(20);
    AdminNotificationsScreen *page = openPage();
    // Leaves the first page before refreshing; on page 0 a refresh that reset the filter would go
    // unnoticed.
    container->notifier(adminNotificationFilterProvider).setPage(2);
    runUntil([&] { return repo->calls.contains("feed 2"); });
    repo->calls.clear();
    // Holds the reads open for 30 ms, long enough to inspect the button between the click and the
    // answers.
    repo->readDelay = std::chrono::milliseconds(30);
    page->refreshButton()->click();
    EXPECT_TRUE(page->isRefreshing());
    EXPECT_EQ(page->refreshButton()->text(), "Refreshing...");
    EXPECT_TRUE(page->refreshButton()->isIconTurning());
    QTest::keyClick(page, Qt::Key_F5); // ignored while one runs
    runUntil([&] { return !page->isRefreshing(); });
    EXPECT_FALSE(page->refreshButton()->isIconTurning());
    EXPECT_EQ(page->refreshButton()->text(), "Refresh");
    QCoreApplication::processEvents();
    // A single call each, although both the click and F5 asked for a refresh.
    EXPECT_EQ(repo->calls.count("metrics"), 1);
    EXPECT_EQ(repo->calls.count("feed 2"), 1);
    EXPECT_EQ(container->read(adminNotificationFilterProvider).page, 2);
}

TEST_F(NotificationWidgetsTest, LatePageOfAnEarlierSearchIsDropped)
{
    // Each answer carries the search text it was made for, which tells later whose result is on
    // screen.
    repo->feedFor = [](const AdminNotificationFilter &f) {
        AdminNotificationFeedItem i = item(1);
        i.title = f.searchQuery;
        return QList<AdminNotificationFeedItem>{i};
    };
    AdminNotificationsScreen *page = openPage();
    // Set after openPage(), so the opening read does not use up a delay. The search for "a" then
    // takes 120 ms and the one for "ab" 5 ms, and they answer in reverse order.
    repo->feedDelays = {std::chrono::milliseconds(120), std::chrono::milliseconds(5)};
    page->searchField()->setText("a");  // answers last
    page->searchField()->setText("ab"); // answers first
    // A fixed wait longer than the slower answer. Waiting for "ab" to appear would stop after
    // about 5 ms, before the late page had a chance to replace it.
    QTest::qWait(250);
    // Both searches did reach the repository, so it is the late answer that is dropped, not the
    // request.
    ASSERT_EQ(repo->calls.count("feed 0"), 2);
    const auto shown = container->read(adminNotificationsFeedProvider);
    ASSERT_TRUE(shown.hasValue());
    ASSERT_EQ(shown.value().size(), 1);
    EXPECT_EQ(shown.value()[0].title, "ab");
    ASSERT_EQ(page->feedRows().size(), 1);
    EXPECT_TRUE(AdminNotificationsScreen::textsIn(page->feedRows()[0]).contains("ab"));
}

TEST_F(NotificationWidgetsTest, FilterChangesGoThroughTheNotifier)
{
    // A full page is needed for the next button to be enabled.
    repo->feed = items(20);
    AdminNotificationsScreen *page = openPage();
    page->nextButton()->click();
    runUntil([&] { return container->read(adminNotificationFilterProvider).page == 1; });
    page->searchField()->setText("a");
    EXPECT_EQ(container->read(adminNotificationFilterProvider).page, 0); // at the first keystroke
    // Reports a choice by its index: 1 is ANNOUNCEMENT for the type, 2 is FACULTY for the role and
    // 1 is unread for the read state.
    page->typePicker()->activated(1);
    page->rolePicker()->activated(2);
    page->readPicker()->activated(1);
    const AdminNotificationFilter f = container->read(adminNotificationFilterProvider);
    EXPECT_EQ(f.typeFilter, QString("ANNOUNCEMENT"));
    EXPECT_EQ(f.roleFilter, QString("FACULTY"));
    // The filter is optional, and an unset one does not equal false, so this tells "unread" from
    // "no filter". The checks together also show that one change does not wipe another.
    EXPECT_EQ(f.isReadFilter, false);
    EXPECT_EQ(f.searchQuery, "a");
}

TEST_F(NotificationWidgetsTest, DeleteAsksAndOnlyYesDeletesAndReloads)
{
    repo->feed = items(3);
    AdminNotificationsScreen *page = openPage();
    auto *remove = page->feedRows()[1]->findChild<QToolButton *>("deleteNotificationButton");
    ASSERT_NE(remove, nullptr);

    remove->click();
    ASSERT_NE(page->openConfirmation(), nullptr);
    EXPECT_TRUE(AdminNotificationsScreen::textsIn(page->openConfirmation())
                    .contains("Type: DUE_SOON \u2022 01 Mar 2026, 02:05 PM"));
    clickOutside(page->openConfirmation()); // ignored
    ASSERT_NE(page->openConfirmation(), nullptr);
    // The pointer alone could still be set for an overlay on its way out, so the open state is
    // checked as well.
    EXPECT_TRUE(page->openConfirmation()->isOpen());
    page->openConfirmation()->cancelButton()->click();
    runUntil([&] { return page->openConfirmation() == nullptr; });
    // Cancelling must not touch the repository: neither a delete nor a reload is logged.
    EXPECT_TRUE(repo->calls.isEmpty());

    remove->click();
    page->openConfirmation()->confirmButton()->click();
    // The two reloads may come in either order, so the wait asks for both. The delete has to be
    // the first call, or the reloaded feed could still hold the row.
    runUntil([&] { return repo->calls.contains("metrics") && repo->calls.contains("feed 0"); });
    EXPECT_EQ(repo->calls.first(), "delete n1");
    runUntil([&] { return shown.contains("Notification deleted permanently"); });

    repo->calls.clear();
    repo->deleteFailure = QStringLiteral("Failed to delete notification: refused");
    // Opens the confirmation directly for an item, without going through a row button.
    page->confirmDelete(item(2));
    page->openConfirmation()->confirmButton()->click();
    runUntil([&] { return shown.contains("Failed to delete notification: refused"); });
    // Gives a reload that should not happen the chance to run and be logged before the exact
    // comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(repo->calls, QStringList{"delete n2"}); // nothing reloaded
}

TEST_F(NotificationWidgetsTest, ConfirmOverlayStillCancelsOnOutsideClicksByDefault)
{
    // The counterpart of the delete flow, where the same outside click is ignored: an overlay with
    // default settings treats it as a cancel. The window owns the overlay.
    auto *confirm = new ConfirmOverlay(window.get(), "Title", "Text", "No", "Yes");
    bool cancelled = false;
    QObject::connect(confirm, &ConfirmOverlay::cancelled, [&] { cancelled = true; });
    confirm->open();
    clickOutside(confirm);
    runUntil([&] { return cancelled; });
}

TEST_F(NotificationWidgetsTest, DetailsFromViewDetailsOfferDeletionWhichClosesFirst)
{
    repo->feed = items(2);
    AdminNotificationsScreen *page = openPage();
    // findChild returns the first match, so this depends on "View Details" being the first
    // AppButton in the row.
    page->feedRows()[0]->findChild<AppButton *>()->click(); // "View Details"
    auto *details = window->findChild<NotificationDetailDialog *>();
    ASSERT_NE(details, nullptr);
    ASSERT_NE(details->deleteButton(), nullptr);
    details->deleteButton()->click();
    // Deletion is not carried out by the details dialog: it closes and hands over to the page's
    // confirmation, so the two are not open on top of each other.
    runUntil([&] { return page->openConfirmation() != nullptr; });
    EXPECT_FALSE(details->isOpen());
    page->openConfirmation()->cancelButton()->click();
    // Waits until the old dialog object is gone; otherwise the next findChild could return it
    // instead of the new one.
    runUntil([&] { return window->findChild<NotificationDetailDialog *>() == nullptr; });

    QTest::mouseClick(page->feedRows()[1], Qt::LeftButton, {}, QPoint(4, 4)); // elsewhere on the row
    details = window->findChild<NotificationDetailDialog *>();
    ASSERT_NE(details, nullptr);
    // How the dialog was opened decides: a click on the row itself shows the details without a way
    // to delete.
    EXPECT_EQ(details->deleteButton(), nullptr);
}

TEST_F(NotificationWidgetsTest, DetailRowsAndMetadata)
{
    struct Case {
        const char *name;
        bool read;
        std::optional<QDateTime> readAt;
        const char *status;
    };
    // A read item without a time is a real case, as the feed's direct table query returns the read
    // flag but no read time. It gives "Read on N/A", while 09:07 on 2 March gives "Read on 02 Mar,
    // 09:07 AM".
    const Case cases[] = {
        {"unread", false, std::nullopt, "Unread"},
        {"read without time", true, std::nullopt, "Read on N/A"},
        {"read", true, QDateTime(QDate(2026, 3, 2), QTime(9, 7)), "Read on 02 Mar, 09:07 AM"},
    };
    for (const Case &c : cases) {
        AdminNotificationFeedItem i = item(1, c.read);
        i.readAt = c.readAt;
        EXPECT_EQ(NotificationDetailDialog::readStatusText(i), c.status) << c.name;
    }
    AdminNotificationFeedItem plain = item(1);
    NotificationDetailDialog without(window.get(), plain);
    EXPECT_EQ(without.metadataText(), "");
    // With empty data the label is not created at all, rather than left blank.
    EXPECT_EQ(without.findChild<QLabel *>("metadataText"), nullptr);
    EXPECT_EQ(without.rows().value(0), std::make_pair(QString("Recipient"), QString("Asha Rao (2024lib07)")));

    // The keys are deliberately not alphabetical: reservation_id must stay ahead of book. Nested
    // objects and lists are written in the same unquoted style.
    plain.data = OrderedJson::parse(R"({"reservation_id":"r9","book":{"title":"Dune","copies":[1,2]}})");
    NotificationDetailDialog with(window.get(), plain);
    EXPECT_EQ(with.metadataText(), "{reservation_id: r9, book: {title: Dune, copies: [1, 2]}}");
}

// A compose dialog over the fake repository and a fixed member list.
class ComposeTest : public NotificationWidgetsTest {
protected:
    ComposeAnnouncementDialog *open(bool listLoads = true)
    {
        // Two entries should be left out by the picker: a1 as an administrator and s2 as inactive.
        // That leaves s1 at index 0 and f1 at index 1, the positions the tests below use.
        members = {profile("s1", UserRole::student, true), profile("a1", UserRole::admin, true),
                   profile("s2", UserRole::student, false), profile("f1", UserRole::faculty, true)};
        // Chooses between a list that arrives and one that stays pending. listLoads is copied, as
        // the dialog calls this after the capture was made.
        auto load = [this, listLoads]() { return listLoads ? loaded(members) : never(); };
        auto send = [this](AnnouncementAudience a, AnnouncementChannel ch, QString key, QString t, QString m,
                           std::optional<QString> u) { return repo->sendAnnouncement(a, ch, key, t, m, u); };
        auto *dialog = new ComposeAnnouncementDialog(window.get(), load, send);
        // Keeps the dialog's closing code; result stays unset for as long as the dialog has not
        // finished.
        QObject::connect(dialog, &ModalOverlay::finished, [this](int r) { result = r; });
        dialog->open();
        // Waiting with the pending list would not end, so that case returns while the dialog still
        // loads.
        if (listLoads)
            runUntil([&] { return !dialog->isLoadingRecipients(); });
        return dialog;
    }
    // The list is a by-value parameter and so lives in the coroutine itself, independent of the
    // fixture's member.
    static QCoro::Task<QList<Profile>> loaded(QList<Profile> list) { co_return list; }
    static QCoro::Task<QList<Profile>> never()
    {
        // An hour is far longer than a test runs, so the dialog remains in its loading state.
        co_await QCoro::sleepFor(std::chrono::hours(1));
        co_return {};
    }
    void fill(ComposeAnnouncementDialog *d, const QString &title, const QString &message)
    {
        d->titleField()->setText(title);
        d->messageField()->setPlainText(message);
    }

    QList<Profile> members;
    std::optional<int> result;
};

TEST_F(ComposeTest, ChecksRunOnlyOnSend)
{
    ComposeAnnouncementDialog *d = open();
    // Opening the form must not show errors yet, although the title is empty.
    EXPECT_EQ(d->titleError(), "");
    d->setAudience(AnnouncementAudience::singleUser);
    // A title of spaces is reported like a missing one, so the check works on the trimmed text.
    fill(d, "   ", "");
    d->submit();
    EXPECT_EQ(d->titleError(), "Title is required");
    EXPECT_EQ(d->messageError(), "Message body is required");
    EXPECT_EQ(d->recipientError(), "Please select a recipient");
    EXPECT_EQ(d->openConfirmation(), nullptr);
    // Active non-administrators only, in order.
    EXPECT_EQ(d->memberPicker()->count(), 2);
    // f1 is the fourth member but the second entry, because a1 and s2 are skipped.
    EXPECT_EQ(d->memberPicker()->itemText(1), "Member f1 (f1lib) \u2022 FACULTY");
}

TEST_F(ComposeTest, MissingRecipientWhileTheListLoadsIsANotice)
{
    ComposeAnnouncementDialog *d = open(false);
    d->setAudience(AnnouncementAudience::singleUser);
    EXPECT_TRUE(d->memberProgress()->isVisibleTo(d));
    fill(d, "Hours", "Open late");
    // With no list there is nothing to pick from, so the missing recipient is reported as a
    // notice; with a loaded list the same omission is an error at the field. Sending stops in both
    // cases.
    d->submit();
    runUntil([&] { return shown.contains("Please select a specific recipient"); });
    EXPECT_EQ(d->openConfirmation(), nullptr);
}

TEST_F(ComposeTest, ConfirmationThenSendClosesWithYesAndReportsTheCount)
{
    ComposeAnnouncementDialog *d = open();
    d->setAudience(AnnouncementAudience::singleUser);
    // Index 1 is f1. The choice must survive the change to another audience and back.
    d->chooseRecipient(1);
    d->setAudience(AnnouncementAudience::allStudents);
    d->setAudience(AnnouncementAudience::singleUser); // the chosen member is remembered
    EXPECT_EQ(d->chosenRecipient()->id, "f1");
    d->setChannel(AnnouncementChannel::pushOnly);
    fill(d, "  Hours  ", " Open late ");
    d->submit();
    ASSERT_NE(d->openConfirmation(), nullptr);
    // The summary shows the trimmed title, "Hours", while the field keeps "  Hours  " for further
    // editing.
    EXPECT_EQ(d->openConfirmation()->text(),
              "Audience: Specific Member\nChannel: Push Notification Only\nTitle: Hours");
    d->openConfirmation()->cancelButton()->click(); // "Review": the form keeps its input
    runUntil([&] { return d->openConfirmation() == nullptr; });
    EXPECT_TRUE(repo->calls.isEmpty());
    EXPECT_EQ(d->titleField()->text(), "  Hours  ");

    d->submit();
    d->openConfirmation()->confirmButton()->click();
    runUntil([&] { return result.has_value(); });
    EXPECT_EQ(*result, ModalOverlay::Accepted);
    // The dialog passes title and message trimmed. The fake logs just the "ann_" part of the key,
    // so the line can be compared exactly; full keys are in repo->keys.
    EXPECT_EQ(repo->calls, QStringList{"send SINGLE_USER PUSH ann_|Hours|Open late|f1"});
    // One recipient gives the singular "member"; the zero case of the next test expects the
    // plural.
    runUntil([&] { return shown.contains("Broadcast sent to 1 member!"); });
}

TEST_F(ComposeTest, FailedSendKeepsTheFormAndEachAttemptGetsANewKey)
{
    struct Case {
        const char *name;
        QString failure;
        QString notice;
    };
    // An error without text must still produce a readable notice, so the second case falls back to
    // the general sentence.
    const Case cases[] = {
        {"cause shown", "Failed to send announcement: refused", "Failed to send announcement: refused"},
        {"empty text", "", "Failed to send announcement"},
    };
    ComposeAnnouncementDialog *d = open();
    fill(d, "Hours", "Open late");
    for (const Case &c : cases) {
        // The failure is an optional: an empty string still makes the send fail, and just reset()
        // lets it succeed.
        repo->sendFailure = c.failure;
        d->submit();
        d->openConfirmation()->confirmButton()->click();
        // Notices pile up over the rounds, but contains() compares whole strings, so the longer
        // first notice does not satisfy the wait for the shorter second one.
        runUntil([&] { return shown.contains(c.notice); });
        runUntil([&] { return !d->isSending(); });
        EXPECT_FALSE(result.has_value()) << c.name;
        // Keys differ by the time they are made, so two attempts within one millisecond could
        // otherwise get the same one.
        QTest::qWait(2); // a later millisecond
    }
    ASSERT_EQ(repo->keys.size(), 2);
    EXPECT_NE(repo->keys[0], repo->keys[1]);
    EXPECT_TRUE(repo->keys[0].startsWith("ann_"));

    repo->sendFailure.reset();
    // An answer without created_count is read as zero instead of failing the send.
    repo->sendResult = {};
    d->submit();
    d->openConfirmation()->confirmButton()->click();
    runUntil([&] { return shown.contains("Broadcast sent to 0 members!"); });
}

TEST_F(NotificationWidgetsTest, ComposeReloadsOnlyAfterASend)
{
    repo->feed = items(1);
    // The member list of the dialog comes from the accounts repository; a missing one leaves it empty.
    AdminNotificationsScreen *page = openPage();
    page->composeButton()->click();
    auto *d = window->findChild<ComposeAnnouncementDialog *>();
    ASSERT_NE(d, nullptr);
    d->cancelButton()->click();
    // The closed dialog must be gone before the second one opens, or findChild below could return
    // the old one.
    runUntil([&] { return window->findChild<ComposeAnnouncementDialog *>() == nullptr; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(repo->calls.isEmpty());

    page->composeButton()->click();
    d = window->findChild<ComposeAnnouncementDialog *>();
    d->titleField()->setText("Hours");
    d->messageField()->setPlainText("Open late");
    // No audience is set and no member chosen: the form's defaults pass the checks, and the empty
    // member list does not stop them.
    d->submit();
    d->openConfirmation()->confirmButton()->click();
    // A successful send refreshes both areas, as it changes the counters as well as the feed.
    runUntil([&] { return repo->calls.contains("metrics") && repo->calls.contains("feed 0"); });
}

} // namespace
