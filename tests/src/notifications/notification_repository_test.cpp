// The notification feed repository against a throwaway local backend: feed, counters, deletion and
// announcements through the procedures, then with the procedures' EXECUTE revoked (the table
// fallbacks), and the push dispatch through a recording function invoker.
#include "async/exception.h"
#include "async/testing.h"
#include "backend_client/supabase.h"
#include "features/admin/repositories/admin_notification_repository.h"
#include "local_backend.h"
#include "qt_print.h"

#include <QCoroTimer>
#include <QUuid>
#include <gtest/gtest.h>

using pagora::test::LocalBackend;
using pagora::testing::runTask;

namespace {

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Gives each caller its own session: tokens stay in a fresh memory store and no refresh timer runs
// behind the test. start() is run to its end before the password sign-in, so the client that comes
// back is already signed in.
std::unique_ptr<pagora::backend::SupabaseClient> signedIn(const LocalBackend::User &user)
{
    auto &backend = LocalBackend::instance();
    pagora::backend::ClientOptions options;
    options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
    options.autoRefreshToken = false;
    auto client =
        std::make_unique<pagora::backend::SupabaseClient>(q(backend.url()), q(backend.anonKey()), options);
    runTask(client->start());
    runTask(client->auth().signInWithPassword(q(user.email), q(user.password)));
    return client;
}

// Runs the task to its end and turns a raised error into its text. An empty string means the task
// finished, so comparing with "" asserts success; the task's own result is dropped. Catching here
// also lets a test put the backend back before it checks anything.
template <class T> QString failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const std::exception &e) {
        return pagora::errorText(e);
    }
    return {};
}

// GRANT and REVOKE find a function by name and argument types, so each entry carries the full
// signature. A changed parameter list in the schema has to be repeated here, or the statement
// fails in setProcedures.
const char *const procedures[] = {
    "public.get_admin_notifications_feed(text, text, text, boolean, integer, integer)",
    "public.get_admin_notification_metrics()",
    "public.delete_admin_notification(uuid)",
    "public.send_admin_announcement(text, text, text, text, uuid, text)",
};

// One recorded function call, with how many announcement rows existed when it came.
struct Dispatch {
    QString name;
    QJsonObject body;
    int announcementRows = 0;
};

// The five accounts are created once for the suite, while the table content, client, repository
// and recorded dispatches are new for each test. Tests can therefore assert absolute row counts.
class NotificationRepositoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pagora::testing::ensureApplication();
        auto &backend = LocalBackend::instance();
        // Six hex digits of a random UUID (Id128 has no braces or dashes), so that a second run
        // against the same backend does not ask for account names that already exist.
        const std::string tag = QUuid::createUuid().toString(QUuid::Id128).left(6).toStdString();
        admin = new LocalBackend::User(backend.createUser("ntf-admin-" + tag, "ADMIN"));
        student = new LocalBackend::User(backend.createUser("ntf-stud-" + tag, "STUDENT"));
        student2 = new LocalBackend::User(backend.createUser("ntf-stud2-" + tag, "STUDENT"));
        faculty = new LocalBackend::User(backend.createUser("ntf-fac-" + tag, "FACULTY"));
        // The last argument creates the account inactive. SetUp leaves it that way, and the
        // fallback broadcast is checked to write no row for it.
        inactive = new LocalBackend::User(backend.createUser("ntf-gone-" + tag, "STUDENT", false));
    }
    static void TearDownTestSuite()
    {
        for (auto *u : {admin, student, student2, faculty, inactive})
            delete u;
    }
    void SetUp() override
    {
        backend = &LocalBackend::instance();
        // Counts and list positions in the tests assume an empty table. Together with the next
        // statement this fixes the audiences: two active students and one active faculty member,
        // so a broadcast to students creates 2 rows and one to members 3.
        backend->sql("DELETE FROM public.notifications");
        // Other suites' members would join the broadcasts: keep only this suite's.
        backend->sql("UPDATE public.profiles SET is_active = false WHERE role <> 'ADMIN' AND id NOT IN "
                     "($1::uuid, $2::uuid, $3::uuid)",
                     {student->id, student2->id, faculty->id});
        client = signedIn(*admin);
        // The repository gets a bare pointer to the client, which must outlive it; the member
        // order sees to that, as repo is declared after client and so destroyed first. The lambda
        // replaces the real push call with record().
        repo = std::make_unique<AdminNotificationRepository>(
            client.get(),
            [this](QString name, QJsonObject body) { return record(std::move(name), std::move(body)); });
    }
    // Runs after a failed assertion too. Without it, a test that revoked the procedures would
    // leave the shared backend on the table fallbacks for the tests after it.
    void TearDown() override { setProcedures(true); }

    // Repeating a GRANT or REVOKE is harmless, so TearDown may grant what was not revoked. These
    // statements take no bound parameters, hence the pasted text, which comes from the constant
    // table above.
    void setProcedures(bool granted)
    {
        for (const char *p : procedures)
            backend->sql(std::string(granted ? "GRANT" : "REVOKE") + " EXECUTE ON FUNCTION " + p +
                         (granted ? " TO authenticated" : " FROM authenticated"));
    }

    // Inserts a notification created `minutesAgo` before now; returns its id.
    std::string notify(const LocalBackend::User &to, const std::string &type, const std::string &title,
                       int minutesAgo, bool read = false, const std::string &data = "{}")
    {
        // The age is subtracted from the database's own clock, so the order of rows depends on
        // minutesAgo and not on the clock of the test process. read_at is filled just for read
        // rows, and the message is derived from the title: "Due" gets "Body of Due".
        return backend
            ->sql("INSERT INTO public.notifications (user_id, type, title, message, is_read, read_at, data, "
                  "created_at) VALUES ($1::uuid, $2, $3, 'Body of ' || $3, $4::boolean, "
                  "CASE WHEN $4::boolean THEN now() END, $5::jsonb, now() - make_interval(mins => $6::int)) "
                  "RETURNING id",
                  {to.id, type, title, read ? "true" : "false", data, std::to_string(minutesAgo)})
            .at(0);
    }

    // Asks the database directly instead of going through the repository, so it verifies what was
    // really stored. The condition is pasted into the statement unescaped: pass literals or
    // fixture ids.
    int countRows(const std::string &where = "true") const
    {
        return std::stoi(backend->sql("SELECT count(*) FROM public.notifications WHERE " + where).at(0));
    }

    // Stands in for the push function. The parameters are taken by value because the coroutine
    // suspends, and references could then outlive the caller's strings.
    QCoro::Task<void> record(QString name, QJsonObject body)
    {
        // Recorded before either failure, so a refused push still counts as an attempt. The row
        // count is taken at this moment to show whether the announcement had been written when the
        // push was requested.
        dispatches.push_back({name, body, countRows("type = 'ANNOUNCEMENT'")});
        if (dispatchFailure == 1)
            throw pagora::Exception(QStringLiteral("push refused at once"));
        // Goes back to the event loop once, so mode 2 fails in a task that was still pending when
        // the caller got it, while mode 1 fails before any suspension.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (dispatchFailure == 2)
            throw pagora::Exception(QStringLiteral("push refused on await"));
    }

    // Keeps the order of the feed, so comparing the lists checks sorting as well as filtering.
    QStringList titles(const AdminNotificationFilter &filter)
    {
        QStringList out;
        for (const auto &item : runTask(repo->fetchNotificationsFeed(filter)))
            out << item.title;
        return out;
    }

    static inline LocalBackend::User *admin = nullptr, *student = nullptr, *student2 = nullptr,
                                     *faculty = nullptr, *inactive = nullptr;
    LocalBackend *backend = nullptr;
    std::unique_ptr<pagora::backend::SupabaseClient> client;
    std::unique_ptr<AdminNotificationRepository> repo;
    std::vector<Dispatch> dispatches;
    int dispatchFailure = 0; // 1: raises at once, 2: raises when awaited
};

// Takes a plain function pointer, to which the generic lambdas of the tests convert as long as
// they capture nothing. The one that uses faculty still fits, because faculty is a static member.
AdminNotificationFilter filterWith(void (*change)(AdminNotificationFilter &))
{
    AdminNotificationFilter f;
    change(f);
    return f;
}

TEST_F(NotificationRepositoryTest, ProcedureFeedFiltersPagesAndKeepsTheDataOrder)
{
    // The ages 30, 20 and 10 minutes put the rows in the reverse of their insertion order: Overdue
    // book, Hours extended, Due soon. The keys go in as zeta, copy, a, and are expected back in a
    // different order.
    notify(*student, "DUE_SOON", "Due soon", 30, false, R"({"zeta": "last", "copy": "ACC-9", "a": [1, 2]})");
    notify(*faculty, "ANNOUNCEMENT", "Hours extended", 20, true);
    notify(*student2, "OVERDUE", "Overdue book", 10);

    const auto page = runTask(repo->fetchNotificationsFeed({}));
    // An assertion that ends the test, since the lines below index up to page[2].
    ASSERT_EQ(page.size(), 3);
    EXPECT_EQ(page[0].title, "Overdue book"); // newest first
    const auto &due = page[2];
    // The inserted row holds just the user id; Library ID and role have to come from the
    // recipient's profile.
    EXPECT_EQ(due.recipientLibraryId, q(student->libraryId));
    EXPECT_EQ(due.recipientRole, "STUDENT");
    // jsonb writes keys by length, then bytes: the order the server sent, not sorted
    EXPECT_EQ(notificationMetadataText(due.data), "{a: [1, 2], copy: ACC-9, zeta: last}");
    EXPECT_TRUE(page[1].readAt.has_value());

    struct Case {
        const char *name;
        AdminNotificationFilter filter;
        QStringList titles;
    };
    // Each case changes one field of the default filter. The padded Library ID must be trimmed to
    // match; "%" as a pattern would match all three rows, so an empty result proves it is taken
    // literally; three spaces trim to no search at all. Pages count from zero, so page 1 is the
    // second and three rows do not reach it.
    const Case cases[] = {
        {"type", filterWith([](auto &f) { f.typeFilter = "ANNOUNCEMENT"; }), {"Hours extended"}},
        {"role", filterWith([](auto &f) { f.roleFilter = "STUDENT"; }), {"Overdue book", "Due soon"}},
        {"unread", filterWith([](auto &f) { f.isReadFilter = false; }), {"Overdue book", "Due soon"}},
        {"search by Library ID",
         filterWith([](auto &f) { f.searchQuery = "  " + QString::fromStdString(faculty->libraryId) + " "; }),
         {"Hours extended"}},
        {"search is literal", filterWith([](auto &f) { f.searchQuery = "%"; }), {}},
        {"blank search is none",
         filterWith([](auto &f) { f.searchQuery = "   "; }),
         {"Overdue book", "Hours extended", "Due soon"}},
        {"second page", filterWith([](auto &f) { f.page = 1; }), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(titles(c.filter), c.titles) << c.name;
}

TEST_F(NotificationRepositoryTest, ProcedureMetricsDeleteAndSend)
{
    // 60 * 24 * 3 is 4320 minutes, three days back, so this row cannot count as today's.
    notify(*student, "ANNOUNCEMENT", "Old", 60 * 24 * 3, true);
    // Age 0 keeps the row in today even shortly after midnight. Expected from the two rows: total
    // 2, today 1, unread 1 (the other is read), announcements 1.
    const std::string id = notify(*student, "DUE_SOON", "Due", 0);
    auto m = runTask(repo->fetchNotificationMetrics());
    EXPECT_EQ(m.totalNotifications, 2);
    EXPECT_EQ(m.todayNotifications, 1);
    EXPECT_EQ(m.unreadNotifications, 1);
    EXPECT_EQ(m.totalAnnouncements, 1);

    runTask(repo->deleteNotification(q(id)));
    EXPECT_EQ(countRows(), 1);

    // Both students get a copy, and the stored title and message are trimmed. The count below
    // names the new title, so the remaining "Old" announcement is not included.
    const QJsonObject sent =
        runTask(repo->sendAnnouncement(AnnouncementAudience::allStudents, AnnouncementChannel::both, "ann_1",
                                       "  Exams  ", " Quiet hours ", std::nullopt));
    EXPECT_EQ(sent.value("created_count").toInt(), 2);
    EXPECT_EQ(countRows("type = 'ANNOUNCEMENT' AND title = 'Exams' AND message = 'Quiet hours'"), 2);
    EXPECT_TRUE(dispatches.empty()); // a broadcast pushes nothing from the client
}

TEST_F(NotificationRepositoryTest, SingleMemberPushFollowsTheProcedureOnce)
{
    for (AnnouncementChannel channel : {AnnouncementChannel::pushOnly, AnnouncementChannel::both}) {
        // Clears the recordings and the table for every channel, as the second round would
        // otherwise see the dispatch and row of the first.
        dispatches.clear();
        backend->sql("DELETE FROM public.notifications");
        runTask(repo->sendAnnouncement(AnnouncementAudience::singleUser, channel, "ann_" + wireValue(channel),
                                       " Title ", "Body", q(faculty->id)));
        ASSERT_EQ(dispatches.size(), 1u) << wireValue(channel).toStdString();
        EXPECT_EQ(dispatches[0].name, "send-push-notification");
        // Holds for pushOnly as well: that channel still stores a row, so the count is 1 in both
        // rounds.
        EXPECT_EQ(dispatches[0].announcementRows, 1); // after the procedure wrote the row
        // The push carries the title as it was typed, spaces included, and an empty
        // notificationId. QJsonObject compares by content, so the order of the pairs does not
        // matter.
        EXPECT_EQ(dispatches[0].body, QJsonObject({{"userId", q(faculty->id)},
                                                   {"title", " Title "},
                                                   {"body", "Body"},
                                                   {"notificationId", ""}}));
    }
    dispatches.clear();
    // One condition is missing in each call: the first has a single recipient but no push channel,
    // the second has push but a whole audience. Neither may reach the invoker.
    runTask(repo->sendAnnouncement(AnnouncementAudience::singleUser, AnnouncementChannel::inAppOnly, "ann_x",
                                   "T", "B", q(faculty->id)));
    runTask(repo->sendAnnouncement(AnnouncementAudience::allMembers, AnnouncementChannel::both, "ann_y", "T",
                                   "B", std::nullopt));
    EXPECT_TRUE(dispatches.empty());
}

TEST_F(NotificationRepositoryTest, FailingPushStillReportsTheAnnouncementSent)
{
    // Covers a push that fails before its first suspension and one that fails while awaited. The
    // row exists by then, so raising the error would invite a resend and a second copy.
    for (int failure : {1, 2}) {
        dispatchFailure = failure;
        const QJsonObject sent =
            runTask(repo->sendAnnouncement(AnnouncementAudience::singleUser, AnnouncementChannel::pushOnly,
                                           "ann_f" + QString::number(failure), "T", "B", q(student->id)));
        EXPECT_EQ(sent.value("created_count").toInt(), 1) << failure;
    }
    // The recordings are not cleared between the rounds: two in total means one attempt each and
    // no retry.
    EXPECT_EQ(dispatches.size(), 2u);
}

TEST_F(NotificationRepositoryTest, RealPushFunctionIsCalledAndSendsNothing)
{
    // Built without an invoker, so the call goes to the backend's own function. The empty text
    // shows that the call returned normally, not that a device was reached.
    AdminNotificationRepository real(client.get());
    EXPECT_EQ(failureOf(real.triggerPushDispatch(q(student->id), "T", "B")), "");
    EXPECT_EQ(failureOf(real.triggerPushDispatch("not-a-member", "T", "B")), ""); // swallowed
}

TEST_F(NotificationRepositoryTest, FallbacksWhenTheProceduresAreRevoked)
{
    notify(*student, "DUE_SOON", "Due soon", 30, true, R"({"copy": "ACC-9"})");
    notify(*faculty, "ANNOUNCEMENT", "Hours extended", 20);
    const std::string overdue = notify(*student2, "OVERDUE", "Overdue book", 10);
    // From here the repository's procedure calls are refused, which sends each operation to its
    // table fallback. The test's own statements go through backend->sql and keep working.
    setProcedures(false);

    const auto page = runTask(repo->fetchNotificationsFeed({}));
    ASSERT_EQ(page.size(), 3);
    EXPECT_EQ(page[0].title, "Overdue book");
    EXPECT_EQ(page[2].recipientLibraryId, q(student->libraryId));
    // This row was seeded as read and with data. The flag survives the direct query, while the
    // read time and the data below come back empty.
    EXPECT_TRUE(page[2].isRead);
    EXPECT_FALSE(page[2].readAt.has_value()); // not read by the direct query
    EXPECT_TRUE(page[2].data.empty());
    EXPECT_EQ(titles(filterWith([](auto &f) { f.roleFilter = "FACULTY"; })), QStringList{"Hours extended"});
    // A fragment in capitals finds "Overdue book", so the fallback search ignores case and matches
    // inside the title.
    EXPECT_EQ(titles(filterWith([](auto &f) { f.searchQuery = "OVERDUE B"; })), QStringList{"Overdue book"});
    EXPECT_EQ(titles(filterWith([](auto &f) { f.typeFilter = "DUE_SOON"; })), QStringList{"Due soon"});
    EXPECT_EQ(titles(filterWith([](auto &f) { f.isReadFilter = false; })),
              QStringList({"Overdue book", "Hours extended"}));

    const auto m = runTask(repo->fetchNotificationMetrics());
    // Three rows, of which two are unread and one is an announcement.
    EXPECT_EQ(m, (AdminNotificationMetrics{3, 0, 2, 1})); // no count of today without the procedure

    runTask(repo->deleteNotification(q(overdue)));
    EXPECT_EQ(countRows(), 2);

    const QJsonObject sent =
        runTask(repo->sendAnnouncement(AnnouncementAudience::allMembers, AnnouncementChannel::pushOnly,
                                       "ann_2", " Closed ", " Friday ", std::nullopt));
    // The whole object is compared, because the fallback has to build the answer itself. Three
    // copies are the two students and the faculty member; PUSH is the wire name of pushOnly, which
    // stores rows here too.
    EXPECT_EQ(
        sent,
        QJsonObject({{"success", true}, {"created_count", 3}, {"skipped_count", 0}, {"channel", "PUSH"}}));
    EXPECT_EQ(countRows("type = 'ANNOUNCEMENT' AND title = 'Closed' AND message = 'Friday' AND NOT is_read"),
              3);
    EXPECT_EQ(countRows("user_id = '" + inactive->id + "'"), 0);
    EXPECT_TRUE(dispatches.empty()); // the fallback pushes nothing

    // The same kind of call dispatches one push when the procedure is available; here the row is
    // created and no push follows.
    const QJsonObject one =
        runTask(repo->sendAnnouncement(AnnouncementAudience::singleUser, AnnouncementChannel::both, "ann_3",
                                       "Solo", "Msg", q(student2->id)));
    EXPECT_EQ(one.value("created_count").toInt(), 1);
    EXPECT_TRUE(dispatches.empty());
}

TEST_F(NotificationRepositoryTest, RefusedRowMakesTheFallbackBroadcastCreateNone)
{
    setProcedures(false);
    // NOT VALID skips the check of existing rows but still applies it to new ones, so exactly the
    // faculty member's copy is refused while the two students' copies would be accepted.
    backend->sql("ALTER TABLE public.notifications ADD CONSTRAINT ntf_test_refuse CHECK (user_id <> '" +
                 faculty->id + "'::uuid) NOT VALID");
    // The error is kept as text so that the constraint is dropped before any check. Left behind,
    // it would refuse later rows for this member and make another ADD under the same name fail.
    const QString failure = failureOf(repo->sendAnnouncement(
        AnnouncementAudience::allMembers, AnnouncementChannel::inAppOnly, "ann_4", "T", "B", std::nullopt));
    backend->sql("ALTER TABLE public.notifications DROP CONSTRAINT ntf_test_refuse");
    EXPECT_TRUE(failure.startsWith("Exception: Failed to send announcement: ")) << failure.toStdString();
    // The cause is put behind the message without its own "Exception: " prefix, which therefore
    // appears once, at the very start.
    EXPECT_FALSE(failure.contains("announcement: Exception")) << failure.toStdString();
    EXPECT_EQ(countRows(), 0); // all or none: a retry doubles nobody's copy
}

TEST_F(NotificationRepositoryTest, FailedFallbacksRaiseOrCountZero)
{
    setProcedures(false);
    // Closes the second way as well, so both the procedure and its table fallback fail. TearDown
    // gives back just the procedures; this table grant is restored further down, before the
    // checks.
    backend->sql("REVOKE SELECT, DELETE ON public.notifications FROM authenticated");
    const QString feed = failureOf(repo->fetchNotificationsFeed({}));
    const auto metrics = runTask(repo->fetchNotificationMetrics());
    // A random id that belongs to no row. The missing privilege makes the statement fail
    // regardless of whether a row matches.
    const QString removal =
        failureOf(repo->deleteNotification(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    backend->sql("GRANT SELECT, DELETE ON public.notifications TO authenticated");
    EXPECT_TRUE(feed.startsWith("Exception: Failed to load notifications: ")) << feed.toStdString();
    // Counters are the exception among the operations here: they fall back to zeros instead of
    // raising, while the feed and the deletion report their error.
    EXPECT_EQ(metrics, AdminNotificationMetrics{});
    EXPECT_TRUE(removal.startsWith("Exception: Failed to delete notification: ")) << removal.toStdString();
}

} // namespace
