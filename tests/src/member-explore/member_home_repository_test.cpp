// The member repository against a throwaway local backend: what the client adds to the
// procedures' refusals, queue places over other members' requests, and the mended reads.
#include "../circulation/desk_backend.h"
#include "async/exception.h"
#include "core/services/app_cache_service.h"
#include "core/services/diagnostic_log.h"
#include "features/member/models/member_home_models.h"
#include "features/member/repositories/member_home_repository.h"
#include "qt_print.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace desk_backend;
using pagora::testing::runTask;

namespace {

// Dropping cache keys fails after every write.
class UndroppableRepository : public SupabaseMemberHomeRepository {
public:
    using SupabaseMemberHomeRepository::SupabaseMemberHomeRepository;

protected:
    QCoro::Task<void> dropCacheKey(QString, bool) override
    {
        throw pagora::Exception(QStringLiteral("cache gone"));
        // Never reached, but it makes the function a coroutine: the exception is then kept in the
        // task and raised where the task is awaited, not at the call.
        co_return;
    }
};

class MemberRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        desk = std::make_unique<DeskBackend>();
        // The cache is one instance for the whole process. Moving it to a file in this test's own
        // folder keeps entries of an earlier test from answering a read here.
        AppCacheService::instance().resetForTesting(prefs.filePath(QStringLiteral("prefs.ini")));
    }

    // The repository holds a plain pointer to the client. It is declared after the client, so it
    // is destroyed first and never points at a dead one.
    struct Signed {
        Member member;
        std::unique_ptr<pagora::backend::SupabaseClient> client;
        std::unique_ptr<SupabaseMemberHomeRepository> repo;
    };
    // Returning the struct moves the owning pointers but not the objects behind them, so the
    // client address given to the repository stays valid.
    Signed signedIn(const std::string &name)
    {
        Signed s;
        s.member = desk->member(name);
        s.client = desk->signedIn(s.member.user);
        s.repo = std::make_unique<SupabaseMemberHomeRepository>(s.client.get(), &AppCacheService::instance());
        return s;
    }
    // Runs the task and gives the text a user would see for its failure. An empty string means
    // that it succeeded, so a check for an expected phrase also fails when nothing was refused.
    template <class T> QString refusal(QCoro::Task<T> task)
    {
        try {
            runTask(std::move(task));
        } catch (const std::exception &e) {
            return pagora::displayErrorText(e);
        }
        return {};
    }

    QTemporaryDir prefs;
    std::unique_ptr<DeskBackend> desk;
};

} // namespace

TEST_F(MemberRepositoryTest, RefusalsReadAsTheClientRendersThem)
{
    Signed a = signedIn("Asha Rao");
    const Member other = desk->member("Bela Roy");
    const Title t = desk->title("Refusals", 1);
    // Asha is signed in but names Bela as the member, which the procedure refuses.
    const QString forOther = refusal(a.repo->createReservation(q(t.id), q(other.id)));
    EXPECT_TRUE(forOther.contains("Unauthorized: members can only reserve books for themselves."))
        << forOther.toStdString();
    // The procedure's sentence sits inside the client library's own rendering, and no further
    // "Exception" prefix is put in front of it.
    EXPECT_FALSE(forOther.startsWith("Exception")) << forOther.toStdString();
    EXPECT_TRUE(forOther.startsWith("PostgrestException(message: ")) << forOther.toStdString();
    // The notice the pages show for it, and for a failure with no text.
    try {
        runTask(a.repo->createReservation(q(t.id), q(other.id)));
    } catch (const std::exception &e) {
        // The second argument is a fallback: it is shown only when the failure has no text of its
        // own, as the empty exception below checks.
        const QString notice = MemberHome::writeFailureText(e, "Failed to place reservation.");
        EXPECT_TRUE(notice.contains("Unauthorized: members can only reserve books for themselves."));
        EXPECT_FALSE(notice.startsWith("Exception"));
    }
    EXPECT_EQ(MemberHome::writeFailureText(pagora::Exception(""), "Failed to place reservation."),
              "Failed to place reservation.");

    // On the shelf: ready at once; a second request is refused by the procedure.
    runTask(a.repo->createReservation(q(t.id), q(a.member.id)));
    const std::optional<Reservation> own =
        runTask(a.repo->fetchUserActiveReservationForTitle(q(t.id), q(a.member.id)));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->status, ReservationStatus::ready);
    EXPECT_EQ(runTask(a.repo->fetchQueueLengthForTitle(q(t.id))), 0);
    EXPECT_TRUE(
        refusal(a.repo->createReservation(q(t.id), q(a.member.id))).contains("already has an active"));

    // Cancelling takes the reservation's own id, which is why it was read back first. Afterwards
    // the member has no active reservation for the title.
    runTask(a.repo->cancelReservation(own->id));
    EXPECT_FALSE(runTask(a.repo->fetchUserActiveReservationForTitle(q(t.id), q(a.member.id))));
    EXPECT_FALSE(refusal(a.repo->cancelReservation(QStringLiteral("not-a-uuid"))).startsWith("Exception"));
}

TEST_F(MemberRepositoryTest, QueuePlacesCountOthersButListOnlyTheMembersOwn)
{
    Signed first = signedIn("First");
    Signed second = signedIn("Second");
    Signed third = signedIn("Third");
    // Titles without copies, so every request for them has to wait.
    const Title waited = desk->title("Waited", 0);
    const Title other = desk->title("Other", 0);
    // The last argument is the age of the request in minutes: the larger it is, the earlier the
    // member asked. The order for this title is First, Second, Third.
    desk->pending(first.member, waited, 30);  // 09:00
    desk->pending(second.member, waited, 25); // 09:05
    desk->pending(third.member, waited, 20);  // 09:10
    desk->pending(first.member, other, 10);
    desk->pending(second.member, other, 5);

    // Second asked after First for both titles, so both places are 2. A place counted only over
    // the rows this member is shown would come out as 1.
    const QList<Reservation> mine = runTask(second.repo->fetchUserReservations(q(second.member.id)));
    ASSERT_EQ(mine.size(), 2);
    for (const Reservation &r : mine) {
        EXPECT_EQ(r.userId, q(second.member.id));
        EXPECT_EQ(r.queuePosition, 2) << r.titleId.toStdString();
    }
    // Counts every waiting request for the title, the caller's own included.
    EXPECT_EQ(runTask(third.repo->fetchQueueLengthForTitle(q(waited.id))), 3);
    // A member without pending requests gets the list unchanged.
    Signed none = signedIn("None");
    EXPECT_TRUE(runTask(none.repo->fetchUserReservations(q(none.member.id))).isEmpty());
}

// The reservation already exists on the server when the cache drop fails. Raising would report a
// failed write and invite a second request, which the procedure would refuse.
TEST_F(MemberRepositoryTest, AFailedWriteCacheDropIsLoggedNotRaised)
{
    Signed a = signedIn("Logged");
    const Title t = desk->title("Dropless", 1);
    UndroppableRepository repo(a.client.get(), &AppCacheService::instance());
    // The log is shared by the whole process, so it is emptied first; an entry found below then
    // comes from this test.
    DiagnosticLogStore::instance().clear();
    const QString id = runTask(repo.createReservation(q(t.id), q(a.member.id)));
    // A uuid as text: 32 hex digits and 4 hyphens. The id still reaches the caller although the
    // drop failed.
    EXPECT_EQ(id.size(), 36) << id.toStdString();
    bool logged = false;
    for (const DiagnosticLogEntry &e : DiagnosticLogStore::instance().entries())
        logged = logged || e.message.contains("cache gone");
    EXPECT_TRUE(logged);
}

TEST_F(MemberRepositoryTest, MostBorrowedCarriesTheCatalogueFieldsInRankingOrder)
{
    Signed a = signedIn("Reader");
    const Title popular = desk->title("Popular", 2);
    const Title second = desk->title("Second", 1);
    // Sets fields that the title helper is not given, so the checks below show that the ranking
    // read returns them too and not just id and name.
    desk->backend->sql(
        "UPDATE public.book_titles SET publisher = 'Orvianta Press', subject = 'Maths', price = 250, "
        "image_url = 'http://127.0.0.1:1/c.png' WHERE id = $1",
        {popular.id});
    // Issues one copy, named by its accession number, to a member. The call goes through the
    // desk's client, not through the member's.
    auto issue = [&](const std::string &copy, const Member &m) {
        QJsonObject params;
        params.insert("p_accession_number", q(copy));
        params.insert("p_target_user_id", q(m.id));
        const auto call = desk->client->rpc("issue_book", params);
        runTask(call.execute());
    };
    // Popular is issued twice, to two members, and Second once, so the ranking is 2 against 1.
    issue(popular.copies[0], a.member);
    issue(popular.copies[1], desk->member("Other reader"));
    issue(second.copies[0], a.member);
    const QList<BookTitle> ranked = runTask(a.repo->fetchMostBorrowedBooks(5, true));
    ASSERT_GE(ranked.size(), 2);
    EXPECT_EQ(ranked[0].id, q(popular.id));
    EXPECT_EQ(ranked[1].id, q(second.id));
    EXPECT_EQ(ranked[0].publisher, QStringLiteral("Orvianta Press"));
    EXPECT_EQ(ranked[0].subject, QStringLiteral("Maths"));
    EXPECT_EQ(ranked[0].imageUrl, QStringLiteral("http://127.0.0.1:1/c.png"));
    EXPECT_EQ(ranked[0].price, 250);
    EXPECT_EQ(ranked[0].totalCopies, 2);
    // Both of the 2 copies are out on loan.
    EXPECT_EQ(ranked[0].availableCopies, 0);
}

TEST_F(MemberRepositoryTest, NewArrivalsComeNewestFirst)
{
    Signed a = signedIn("Arrivals");
    const Title older = desk->title("Older arrival", 1);
    const Title newer = desk->title("Newer arrival", 1);
    // Both dates lie in the future, ahead of any title created now, so these two lead the list. A
    // day against an hour makes their order certain, where two titles created moments apart would
    // hardly differ.
    desk->backend->sql("UPDATE public.book_titles SET created_at = now() + interval '1 day' WHERE id = $1",
                       {newer.id});
    desk->backend->sql("UPDATE public.book_titles SET created_at = now() + interval '1 hour' WHERE id = $1",
                       {older.id});
    const QList<BookTitle> titles = runTask(a.repo->fetchNewArrivals(5, true));
    ASSERT_GE(titles.size(), 2);
    EXPECT_EQ(titles[0].id, q(newer.id));
    EXPECT_EQ(titles[1].id, q(older.id));
}

TEST_F(MemberRepositoryTest, SessionReadsOfOneMonthKeepTheirOwnRanges)
{
    Signed a = signedIn("Sessions");
    const QDateTime start = QDateTime::currentDateTime().addDays(1);
    // One session starts tomorrow and one 100 days after that. The times are sent in UTC with
    // their zone mark, so the server's own time zone does not shift them.
    for (int days : {0, 100}) {
        desk->backend->sql("INSERT INTO public.library_sessions (starts_at, ends_at, created_by_admin_id) "
                           "VALUES ($1::timestamptz, $1::timestamptz + interval '2 hours', $2)",
                           {start.addDays(days).toUTC().toString(Qt::ISODate).toStdString(), desk->admin.id});
    }
    // Midnight of the first session's day, so that session falls inside both ranges.
    const QDateTime from(start.date(), QTime(0, 0));
    const auto shortRange = runTask(a.repo->fetchUpcomingAndRecentSessions(from, from.addDays(30)));
    // Same start, longer range: 30 days hold one session and 200 days hold both. A cache key made
    // from the start alone would answer this read with the single session of the one before.
    const auto longRange = runTask(a.repo->fetchUpcomingAndRecentSessions(from, from.addDays(200)));
    EXPECT_EQ(shortRange.size(), 1);
    EXPECT_EQ(longRange.size(), 2);
}

TEST(MemberRepositoryOffline, AFailedReadIsNotCachedAndAHeldEntryOutlivesAFailedRefresh)
{
    pagora::testing::ensureApplication();
    QTemporaryDir prefs;
    AppCacheService::instance().resetForTesting(prefs.filePath(QStringLiteral("prefs.ini")));
    pagora::backend::ClientOptions options;
    options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
    // Keeps a read that gets no answer from holding up the test for more than about two seconds.
    options.requestTimeoutMs = 2000;
    pagora::backend::SupabaseClient client(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("anon"),
                                           options);
    SupabaseMemberHomeRepository repo(&client, &AppCacheService::instance());

    // These reads turn a failure into an empty list. Storing that list would make later reads take
    // the failure for a real, empty answer, so the key must be absent.
    EXPECT_TRUE(runTask(repo.fetchNewArrivals(5)).isEmpty());
    EXPECT_FALSE(AppCacheService::instance().keys().contains("new_arrivals_5"));
    EXPECT_TRUE(runTask(repo.fetchExploreCatalogue(QString())).isEmpty());
    EXPECT_TRUE(AppCacheService::instance().keys().isEmpty());

    BookTitle held;
    held.id = QStringLiteral("held");
    // Stored under the key that fetchNewArrivals uses for a limit of 5, so the forced read below
    // finds it when the server cannot be reached.
    runTask(AppCacheService::instance().put<QList<BookTitle>>("new_arrivals_5", {held}, {},
                                                              std::chrono::minutes(10)));
    const QList<BookTitle> afterForced = runTask(repo.fetchNewArrivals(5, true));
    ASSERT_EQ(afterForced.size(), 1);
    EXPECT_EQ(afterForced[0].id, "held");

    // The member's own lists raise with their prefix.
    try {
        runTask(repo.fetchUserActiveLoans(QStringLiteral("u1")));
        // Reached only if the read did not throw.
        ADD_FAILURE() << "no failure";
    } catch (const pagora::Exception &e) {
        EXPECT_TRUE(e.message().startsWith("Failed to load active loans: ")) << e.message().toStdString();
        // The cause is wrapped by its bare message; wrapping its rendered text would repeat the
        // prefix.
        EXPECT_FALSE(e.message().contains("Exception: Exception"));
    }
    // The queue length does not raise either: a failed read counts as 0.
    EXPECT_EQ(runTask(repo.fetchQueueLengthForTitle(QStringLiteral("t"))), 0);
}
