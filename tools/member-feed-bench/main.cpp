// From a staff charge to the member's open notification feed holding its notice: the staff
// client calls create_manual_charge, the notice row reaches the member's realtime channel and
// the feed's re-read publishes it. Prints median and p95 over 50 charges.
#include "async/testing.h"
#include "backend_client/supabase.h"
#include "core/services/app_cache_service.h"
#include "core/services/backend_client_provider.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/member/providers/member_notifications_provider.h"
#include "local_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <vector>

using pagora::backend::ClientOptions;
using pagora::backend::MemorySessionStore;
using pagora::backend::SupabaseClient;
using pagora::test::LocalBackend;
using pagora::testing::runTask;
using pagora::testing::runUntil;

namespace {

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Gives each account its own in-memory session store, so the staff sign-in cannot replace the
// member's session. The caller owns the client.
std::unique_ptr<SupabaseClient> signedIn(const LocalBackend::User &u)
{
    LocalBackend &b = LocalBackend::instance();
    ClientOptions o;
    o.sessionStore = std::make_shared<MemorySessionStore>();
    o.autoRefreshToken = false;
    auto c = std::make_unique<SupabaseClient>(q(b.url()), q(b.anonKey()), o);
    runTask(c->start());
    runTask(c->auth().signInWithPassword(q(u.email), q(u.password)));
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir prefs;
    AppCacheService::instance().resetForTesting(prefs.filePath(QStringLiteral("prefs.ini")));
    LocalBackend &b = LocalBackend::instance();
    // Six hex digits from a random UUID keep the library IDs of repeated runs apart.
    const std::string tag = QUuid::createUuid().toString(QUuid::Id128).left(6).toStdString();
    const LocalBackend::User member = b.createUser("2026fb" + tag, "STUDENT");
    const LocalBackend::User staff = b.createUser("2026fs" + tag, "ADMIN");
    // Declared before the container, which holds a raw pointer to the member client and is
    // therefore destroyed first.
    auto memberClient = signedIn(member);
    auto staffClient = signedIn(staff);

    // The profile id must be that of the account signed in above, since the charges below target
    // the same id.
    AuthState auth;
    auth.status = AuthStatus::authenticated;
    Profile p;
    p.id = q(member.id);
    p.role = UserRole::student;
    auth.profile = p;
    // The staff client stays out of the container, so a notice can reach the feed through the
    // backend alone.
    pagora::state::Container c(
        {supabaseClientProvider.overrideWithValue(memberClient.get()), authProvider.overrideWithState(auth)});
    // The callback is empty; the subscription itself is what holds the feed open until close().
    auto feed = c.watch(memberNotificationsFeedProvider,
                        [](const pagora::state::AsyncValue<QList<MemberNotification>> &) {});
    const pagora::testing::LoopOptions wait{std::chrono::seconds(30)};
    // The first load must finish before timing starts, because the loop calls value() directly.
    runUntil([&] { return c.read(memberNotificationsFeedProvider).hasValue(); }, wait);

    std::vector<double> ms;
    for (int i = 0; i < 50; ++i) {
        const qsizetype before = c.read(memberNotificationsFeedProvider).value().size();
        QElapsedTimer t;
        t.start();
        const QJsonObject params{{"p_target_user_id", q(member.id)},
                                 {"p_amount", 5},
                                 {"p_reason", QStringLiteral("Bench charge %1").arg(i)},
                                 {"p_notes", QJsonValue()},
                                 {"p_accession_number", QJsonValue()}};
        // The clock covers the whole call, so a sample is never shorter than the staff client's
        // round trip.
        runTask(staffClient->rpc(QStringLiteral("create_manual_charge"), params).execute());
        // A feed state without a value counts as size 0, so the wait carries on through it.
        runUntil([&] { return c.read(memberNotificationsFeedProvider).valueOr({}).size() > before; }, wait);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // Both picks rely on the sort. With 50 samples the median is index 25, and 50 * 0.95 = 47.5 is
    // cut to 47, less 1 gives index 46, the 47th smallest.
    std::printf(
        "staff charge -> open feed shows it (n=%zu): median %.1f ms, p95 %.1f ms (target p95 <= 300 ms)\n",
        ms.size(), ms[ms.size() / 2], ms[std::size_t(double(ms.size()) * 0.95) - 1]);
    // Ends the subscription while the container still exists.
    feed.close();
    return 0;
}
