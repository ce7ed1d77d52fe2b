// The sessions repository against a throwaway local backend: reads, writes with their audit rows,
// the signed-in check, the procedures and the counters (run with TZ=Asia/Kolkata).
#include "async/exception.h"
#include "async/testing.h"
#include "backend_client/supabase.h"
#include "features/admin/repositories/sessions_repository.h"
#include "local_backend.h"
#include "qt_print.h"

#include <QJsonDocument>
#include <QUuid>
#include <gtest/gtest.h>

using pagora::test::LocalBackend;
using pagora::testing::runTask;

namespace {

// Brings text from the backend helper, which uses std::string, into the Qt types the client takes.
// s() is the way back.
QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

std::string s(const QString &t)
{
    return t.toStdString();
}

// The text of the error a task raises, empty when it succeeds.
QString failureOf(QCoro::Task<void> task)
{
    // runTask passes on what the coroutine threw. A success falls through to a null QString, which
    // compares equal to the QString() the tests expect.
    try {
        runTask(std::move(task));
    } catch (const std::exception &e) {
        return pagora::errorText(e);
    }
    return {};
}

// Returns a started client with no account signed in. The session lives in a memory store of its
// own, so two clients in one test can hold different accounts, and automatic token refresh is off.
std::unique_ptr<pagora::backend::SupabaseClient> newClient()
{
    auto &backend = LocalBackend::instance();
    pagora::backend::ClientOptions options;
    options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
    options.autoRefreshToken = false;
    auto client =
        std::make_unique<pagora::backend::SupabaseClient>(q(backend.url()), q(backend.anonKey()), options);
    // Start-up is waited for here, so callers can sign in or send requests straight away.
    runTask(client->start());
    return client;
}

// Both steps finish before the return, and a refused sign-in throws out of here, so a test does
// not go on with an anonymous client by mistake.
std::unique_ptr<pagora::backend::SupabaseClient> signedIn(const LocalBackend::User &user)
{
    auto client = newClient();
    runTask(client->auth().signInWithPassword(q(user.email), q(user.password)));
    return client;
}

// The two accounts are made once for the suite, while the client, the repository and the emptied
// tables are new for each test. Tests can therefore count sessions and schedules from zero.
class SessionsRepositoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pagora::testing::ensureApplication();
        auto &backend = LocalBackend::instance();
        // Six hex digits of a new UUID go into the account names, so another run against the same
        // backend does not ask for the same names.
        const std::string tag = QUuid::createUuid().toString(QUuid::Id128).left(6).toStdString();
        admin = new LocalBackend::User(backend.createUser("ses-admin-" + tag, "ADMIN"));
        member = new LocalBackend::User(backend.createUser("ses-stud-" + tag, "STUDENT"));
    }
    static void TearDownTestSuite()
    {
        // The accounts are plain pointers held in static members, so they are released here and
        // not by a fixture's destructor.
        delete admin;
        delete member;
    }
    void SetUp() override
    {
        backend = &LocalBackend::instance();
        // The audit table is not emptied. Checks on it therefore go by an entity id, take the
        // newest row, or compare with a count taken earlier.
        backend->sql("DELETE FROM public.library_sessions");
        backend->sql("DELETE FROM public.library_opening_schedules");
        client = signedIn(*admin);
        repo = std::make_unique<SupabaseSessionsRepository>(client.get());
    }

    // Reads the first value of the answer as a number. The query must give at least one row, since
    // at(0) throws on an empty answer; a count(*) query does.
    int count(const std::string &query, const std::vector<std::string> &params = {}) const
    {
        return std::stoi(backend->sql(query, params).at(0));
    }
    int auditRows(const QString &action, const QString &entityId) const
    {
        return count("SELECT count(*) FROM public.audit_logs WHERE action = $1 AND entity_id = $2",
                     {s(action), s(entityId)});
    }
    // The newest audit row of the action and entity: admin_id and details.
    std::pair<QString, QJsonObject> lastAudit(const QString &action, const QString &entityId) const
    {
        // Both columns are packed into one JSON text, so a single string per row carries them. The
        // parameters are bound as $1 and $2 and not pasted into the query.
        const auto rows =
            backend->sql("SELECT json_build_object('admin', admin_id, 'details', details)::text "
                         "FROM public.audit_logs WHERE action = $1 AND entity_id = $2 "
                         "ORDER BY \"timestamp\" DESC LIMIT 1",
                         {s(action), s(entityId)});
        // With no such row the caller gets an empty id and an empty object, which then fails its
        // comparison and does not crash.
        if (rows.empty())
            return {};
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(rows[0])).object();
        return {o.value(QStringLiteral("admin")).toString(), o.value(QStringLiteral("details")).toObject()};
    }
    // A session stored directly; returns its id.
    std::string insertSession(const QDateTime &start, int minutes, const std::string &status,
                              bool regular = false) const
    {
        // Goes round the repository, so a test can store states its create call is not used for,
        // such as a regular or a past session. The end is the start plus minutes times 60 seconds:
        // 30 gives 1800.
        return backend
            ->sql("INSERT INTO public.library_sessions (starts_at, ends_at, is_regular, status, "
                  "created_by_admin_id) VALUES ($1::timestamptz, $2::timestamptz, $3::boolean, $4, $5::uuid) "
                  "RETURNING id",
                  {s(SessionTimes::utcText(start)), s(SessionTimes::utcText(start.addSecs(minutes * 60))),
                   regular ? "true" : "false", status, admin->id})
            .at(0);
    }

    static inline LocalBackend::User *admin = nullptr;
    static inline LocalBackend::User *member = nullptr;
    LocalBackend *backend = nullptr;
    // The repository is built on the raw client pointer. Members are destroyed in reverse order,
    // so repo goes before the client it uses; keep this order.
    std::unique_ptr<pagora::backend::SupabaseClient> client;
    std::unique_ptr<SupabaseSessionsRepository> repo;
};

TEST_F(SessionsRepositoryTest, SchedulesAreWrittenListedInOrderAndAudited)
{
    // The rows go in out of order on purpose. Day 3 at 09:00, day 3 at 07:00 and day 1 at 10:00
    // must come back as day 1, then day 3 at 07:00, then day 3 at 09:00.
    ASSERT_EQ(failureOf(repo->createSchedule(3, "09:00:00", "17:00:00", true)), QString());
    ASSERT_EQ(failureOf(repo->createSchedule(3, "07:00:00", "08:30:00", false)), QString());
    ASSERT_EQ(failureOf(repo->createSchedule(1, "10:00:00", "12:00:00", true)), QString());

    // A creation is audited under its day, not under the id of the new row, hence the entity
    // DAY_1.
    const auto [adminId, details] = lastAudit("CREATE_SCHEDULE", "DAY_1");
    EXPECT_EQ(adminId, q(admin->id));
    EXPECT_EQ(details, (QJsonObject{{"day_of_week", 1},
                                    {"opening_time", "10:00:00"},
                                    {"closing_time", "12:00:00"},
                                    {"is_active", true}}));
    // At least two and not exactly two, because DAY_3 is shared with other tests and the audit
    // rows outlast them.
    EXPECT_GE(auditRows("CREATE_SCHEDULE", "DAY_3"), 2);

    QList<LibraryOpeningSchedule> list = runTask(repo->fetchSchedules());
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].dayOfWeek, 1);
    EXPECT_EQ(list[1].openingTime, QStringLiteral("07:00:00"));
    EXPECT_FALSE(list[1].isActive);
    EXPECT_EQ(list[2].openingTime, QStringLiteral("09:00:00"));

    // Moving the 07:00 row from day 3 to day 5 changes its place as well: it was second of three
    // and is last in the next read.
    const QString id = list[1].id;
    ASSERT_EQ(failureOf(repo->updateSchedule(id, 5, "07:30:00", "11:00:00", true)), QString());
    EXPECT_EQ(lastAudit("UPDATE_SCHEDULE", id).second, (QJsonObject{{"day_of_week", 5},
                                                                    {"opening_time", "07:30:00"},
                                                                    {"closing_time", "11:00:00"},
                                                                    {"is_active", true}}));
    list = runTask(repo->fetchSchedules());
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[2].id, id);
    EXPECT_EQ(list[2].dayOfWeek, 5);
    EXPECT_EQ(list[2].closingTime, QStringLiteral("11:00:00"));

    ASSERT_EQ(failureOf(repo->deleteSchedule(id)), QString());
    EXPECT_EQ(lastAudit("DELETE_SCHEDULE", id).second, (QJsonObject{{"deleted_id", id}}));
    EXPECT_EQ(runTask(repo->fetchSchedules()).size(), 2);
}

TEST_F(SessionsRepositoryTest, ManualSessionIsStoredInUtcAuditedInLocalTimeAndFiltered)
{
    // Both times are local. Under the Asia/Kolkata zone named above, 09:00 is 03:30 UTC, so a
    // mix-up of local time and UTC shows as a difference of five and a half hours.
    const QDateTime start(QDate::currentDate().addDays(3), QTime(9, 0), Qt::LocalTime);
    const QDateTime end(start.date(), QTime(11, 30), Qt::LocalTime);
    // The unknown status is passed on purpose: it must be stored and audited as PLANNED.
    ASSERT_EQ(failureOf(repo->createManualSession(start, end, SessionStatus::unknown)), QString());
    // A second row that differs in status, in the regular flag and in its start, one day earlier,
    // so that each filter below can tell the two apart.
    insertSession(start.addDays(-1), 60, "ACTIVE", true);

    // The time is turned into UTC text inside the database, so the time zone of the connection has
    // no say in it. The condition leaves out the regular session added above.
    const auto stored =
        backend->sql("SELECT json_build_object('s', to_char(starts_at AT TIME ZONE 'UTC', "
                     "'YYYY-MM-DD\"T\"HH24:MI:SS'), 'st', status, 'r', is_regular, 'c', "
                     "created_by_admin_id)::text FROM public.library_sessions WHERE NOT is_regular");
    ASSERT_EQ(stored.size(), 1u);
    const QJsonObject row = QJsonDocument::fromJson(QByteArray::fromStdString(stored[0])).object();
    // The query prints whole seconds, so the fraction and the zone letter are added to match the
    // form of utcText.
    EXPECT_EQ(row.value("s").toString() + ".000Z", SessionTimes::utcText(start));
    EXPECT_EQ(row.value("st").toString(), QStringLiteral("PLANNED"));
    EXPECT_EQ(row.value("c").toString(), q(admin->id));
    const auto [adminId, details] = lastAudit("CREATE_MANUAL_SESSION", "MANUAL");
    EXPECT_EQ(adminId, q(admin->id));
    // The audit details carry the local text of the times while the row itself holds UTC, so the
    // two checks use different helpers.
    EXPECT_EQ(details, (QJsonObject{{"starts_at", SessionTimes::localText(start)},
                                    {"ends_at", SessionTimes::localText(end)},
                                    {"status", "PLANNED"}}));

    struct Case {
        const char *name;
        SessionFilter filter;
        QStringList statuses;
    };
    // With the manual PLANNED session and the regular ACTIVE one stored, both fields must hold at
    // once: active and manual matches neither row and gives an empty list.
    const Case cases[] = {
        {"all", {}, {"PLANNED", "ACTIVE"}},
        {"unknown lists planned", {SessionStatus::unknown, std::nullopt}, {"PLANNED"}},
        {"manual only", {std::nullopt, false}, {"PLANNED"}},
        {"both fields", {SessionStatus::active, false}, {}},
        {"regular and active", {SessionStatus::active, true}, {"ACTIVE"}},
    };
    for (const auto &c : cases) {
        const QList<LibrarySessionItem> items = runTask(repo->fetchSessions(c.filter));
        // The statuses are collected in the order of the answer, so the first case also checks
        // that the later start, PLANNED, comes before ACTIVE.
        QStringList statuses;
        for (const auto &item : items)
            statuses << SessionStatuses::toDbString(item.status);
        EXPECT_EQ(statuses, c.statuses) << c.name;
    }
    const QList<LibrarySessionItem> all = runTask(repo->fetchSessions({}));
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].startsAt, start); // newest start first
    EXPECT_FALSE(all[0].isRegular);
    EXPECT_TRUE(all[0].createdByName.has_value());

    const QString id = all[0].id;
    ASSERT_EQ(failureOf(repo->updateSessionStatus(id, SessionStatus::active)), QString());
    EXPECT_EQ(lastAudit("UPDATE_SESSION_STATUS", id).second, (QJsonObject{{"new_status", "ACTIVE"}}));
    // The same filter gave nothing in the table above. The manual session now matches because its
    // status has changed to ACTIVE.
    EXPECT_EQ(runTask(repo->fetchSessions({SessionStatus::active, false})).size(), 1);
    ASSERT_EQ(failureOf(repo->deleteSession(id)), QString());
    EXPECT_EQ(lastAudit("DELETE_SESSION", id).second, (QJsonObject{{"deleted_id", id}}));
    EXPECT_EQ(runTask(repo->fetchSessions({})).size(), 1);
}

TEST_F(SessionsRepositoryTest, MissingIdsWriteNoAuditRow)
{
    // A well-formed id that belongs to no row, so the requests reach the tables and simply match
    // nothing.
    const QString missing = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Deleting what is not there counts as success, while the two updates further down fail with a
    // not-found error inside their own prefix.
    EXPECT_EQ(failureOf(repo->deleteSchedule(missing)), QString());
    EXPECT_EQ(failureOf(repo->deleteSession(missing)), QString());
    EXPECT_EQ(failureOf(repo->updateSchedule(missing, 2, "09:00:00", "10:00:00", true)),
              QStringLiteral(
                  "Exception: Failed to update opening schedule: Exception: Opening schedule not found."));
    EXPECT_EQ(
        failureOf(repo->updateSessionStatus(missing, SessionStatus::completed)),
        QStringLiteral("Exception: Failed to update session status: Exception: Library session not found."));
    // The deletes reported success, so this is what shows that an audit row depends on a row
    // having been changed and not on the call returning normally.
    for (const char *action :
         {"DELETE_SCHEDULE", "DELETE_SESSION", "UPDATE_SCHEDULE", "UPDATE_SESSION_STATUS"})
        EXPECT_EQ(auditRows(QLatin1String(action), missing), 0) << action;
}

TEST_F(SessionsRepositoryTest, WritesWithoutASessionAreRefusedBeforeAnyRequest)
{
    // A real row gives the refused calls something to damage. Had the status change or the
    // deletion gone through, the count of planned sessions with this id would drop to 0.
    const std::string sessionId = insertSession(QDateTime::currentDateTime().addDays(1), 60, "PLANNED");
    // These counts must be taken before the table of cases is built, because building it already
    // starts the calls.
    const int schedulesBefore = count("SELECT count(*) FROM public.library_opening_schedules");
    const int auditBefore = count("SELECT count(*) FROM public.audit_logs");
    auto anonymous = newClient();
    SupabaseSessionsRepository nobody(anonymous.get());
    const QDateTime t = QDateTime::currentDateTime();
    const QString id = q(sessionId);
    struct Case {
        const char *prefix;
        QCoro::Task<void> task;
    };
    // QCoro tasks start running when they are created, so the six calls begin here and the loop
    // collects their results. The array is not const because each task has to be moved out to be
    // awaited.
    Case cases[] = {
        {"Failed to create opening schedule: ", nobody.createSchedule(1, "09:00:00", "10:00:00", true)},
        {"Failed to update opening schedule: ", nobody.updateSchedule(id, 1, "09:00:00", "10:00:00", true)},
        {"Failed to delete opening schedule: ", nobody.deleteSchedule(id)},
        // Also before the test of the times.
        {"Failed to create manual session: ", nobody.createManualSession(t, t, SessionStatus::planned)},
        {"Failed to update session status: ", nobody.updateSessionStatus(id, SessionStatus::active)},
        {"Failed to delete session: ", nobody.deleteSession(id)},
    };
    for (auto &c : cases)
        EXPECT_EQ(failureOf(std::move(c.task)), QStringLiteral("Exception: ") + QLatin1String(c.prefix) +
                                                    QStringLiteral("Exception: User not authenticated"));
    EXPECT_EQ(count("SELECT count(*) FROM public.library_sessions WHERE id = $1::uuid AND status = 'PLANNED'",
                    {sessionId}),
              1);
    EXPECT_EQ(count("SELECT count(*) FROM public.library_opening_schedules"), schedulesBefore);
    EXPECT_EQ(count("SELECT count(*) FROM public.audit_logs"), auditBefore);

    // The same equal times through the signed-in repository now reach the check of the times. The
    // different message shows that the sign-in check comes first.
    EXPECT_EQ(
        failureOf(repo->createManualSession(t, t, SessionStatus::planned)),
        QStringLiteral("Exception: Failed to create manual session: Exception: Closing/end time must be "
                       "strictly after starting time"));
    EXPECT_EQ(count("SELECT count(*) FROM public.library_sessions"), 1);
}

TEST_F(SessionsRepositoryTest, GenerationAndExpiryCallTheProceduresForStaffOnly)
{
    // 0 and 91 lie just outside the allowed range of 1 to 90. The count of zero sessions after the
    // loop shows that nothing was generated.
    for (int days : {0, 91})
        EXPECT_EQ(
            failureOf(repo->generateUpcomingSessions(days)),
            QStringLiteral("Exception: Failed to generate upcoming sessions: Exception: Days ahead must be "
                           "between 1 and 90"))
            << days;
    EXPECT_EQ(count("SELECT count(*) FROM public.library_sessions"), 0);

    // One late opening on each of the seven days of the week, so every generated date finds a
    // schedule whatever day the test runs on.
    for (int day = 1; day <= 7; ++day)
        ASSERT_EQ(failureOf(repo->createSchedule(day, "23:00:00", "23:59:00", true)), QString());
    // 1 and 90 are the ends of the range and must both be accepted. The second call covers days
    // the first has already handled and must still succeed.
    EXPECT_EQ(failureOf(repo->generateUpcomingSessions(1)), QString());
    EXPECT_EQ(failureOf(repo->generateUpcomingSessions(90)), QString());
    // A lower bound, not an exact count: 90 days with one opening a day give about 90 rows, and
    // the check allows one day less.
    EXPECT_GE(count("SELECT count(*) FROM public.library_sessions WHERE is_regular AND status = 'PLANNED'"),
              89);
    EXPECT_EQ(failureOf(repo->expireReservations()), QString());

    // The member is signed in, so the sign-in check lets the calls through. The Postgrest text in
    // the error shows that the refusal comes from the server.
    auto memberClient = signedIn(*member);
    SupabaseSessionsRepository memberRepo(memberClient.get());
    EXPECT_TRUE(
        failureOf(memberRepo.generateUpcomingSessions(7))
            .startsWith(QStringLiteral("Exception: Failed to generate upcoming sessions: Postgrest")));
    EXPECT_TRUE(
        failureOf(memberRepo.expireReservations())
            .startsWith(QStringLiteral("Exception: Failed to execute reservation expiry: Postgrest")));
}

TEST_F(SessionsRepositoryTest, CountersCoverEveryRowAndTodayFromMidnight)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Today begins at local midnight. In a zone ahead of UTC that instant still falls on the
    // previous UTC date, which the boundary rows below would expose.
    const QDateTime midnight(now.date(), QTime(0, 0), Qt::LocalTime);
    // 240 completed sessions in the past, more than one read of 200 rows would cover.
    backend->sql(
        "INSERT INTO public.library_sessions (starts_at, ends_at, is_regular, status, created_by_admin_id) "
        "SELECT $1::timestamptz - (g || ' days')::interval, $1::timestamptz - (g || ' days')::interval "
        "+ interval '1 hour', false, 'COMPLETED', $2::uuid FROM generate_series(2, 241) g",
        {s(SessionTimes::utcText(midnight)), admin->id});
    insertSession(midnight, 30, "COMPLETED");                   // today, at midnight exactly
    insertSession(midnight.addMSecs(1), 30, "ACTIVE");          // today
    insertSession(midnight.addSecs(86400), 30, "PLANNED");      // tomorrow: upcoming, not today
    insertSession(midnight.addSecs(86400 - 60), 30, "PLANNED"); // today, late: upcoming too
    insertSession(now.addDays(-3), 30, "PLANNED");              // past planned: no status counter
    // One second before midnight is outside today, yet the row still counts as active, since that
    // counter looks at the status and not at the date.
    insertSession(midnight.addSecs(-1), 30, "ACTIVE");          // yesterday, still active

    // Today has the rows at midnight, one millisecond later and at 23:59, so 3. Active has the one
    // just after midnight and yesterday's, so 2. Upcoming has tomorrow's and the late one, so 2.
    // Completed is 240 plus the midnight row, so 241.
    const SessionsMetrics m = runTask(repo->fetchSessionsMetrics());
    EXPECT_EQ(m.todaySessions, 3);
    EXPECT_EQ(m.activeSessions, 2);
    EXPECT_EQ(m.upcomingSessions, 2);
    EXPECT_EQ(m.completedSessions, 241);
}

TEST_F(SessionsRepositoryTest, ReadsFailWithTheirPrefix)
{
    // Without an account the tables are closed to the client; a refused count-only read (HEAD)
    // answers at once too.
    auto anonymous = newClient();
    SupabaseSessionsRepository nobody(anonymous.get());
    // A generic lambda, because the three reads return tasks of different result types while
    // failureOf takes a task without a result. The value is dropped; only the error text matters.
    auto failure = [](auto task) -> QString {
        try {
            runTask(std::move(task));
        } catch (const std::exception &e) {
            return pagora::errorText(e);
        }
        return {};
    };
    EXPECT_TRUE(failure(nobody.fetchSessions({})).startsWith("Exception: Failed to load library sessions: "));
    EXPECT_TRUE(failure(nobody.fetchSchedules()).startsWith("Exception: Failed to load opening schedules: "));
    const QString metrics = failure(nobody.fetchSessionsMetrics());
    EXPECT_TRUE(metrics.startsWith("Exception: Failed to compute sessions metrics: "))
        << metrics.toStdString();
}

} // namespace
