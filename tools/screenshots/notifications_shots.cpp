// The administrators' notifications page at three widths and in every state of its feed and
// counters, the delete confirmation, the compose dialog with its audiences, member list, field
// checks and broadcast confirmation, and the details dialog with and without metadata.
#include "core/widgets/app_text_field.h"
#include "features/admin/models/admin_workspace_mode.h"
#include "features/admin/providers/admin_notification_provider.h"
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/screens/admin_notifications_screen.h"
#include "features/admin/widgets/compose_announcement_dialog.h"
#include "features/admin/widgets/notification_detail_dialog.h"
#include "features/admin/widgets/picker_box.h"
#include "features/auth/providers/auth_notifier.h"
#include "sample_data.h"
#include "shots.h"

#include <QCoroTimer>
#include <QPlainTextEdit>
#include <QTimer>
#include <memory>

namespace {

using shots::Shot;

// Ages are in minutes before the call. A read item gets a readAt ten minutes after its creation,
// so one made 95 minutes ago was read 85 minutes ago; a read item younger than ten minutes would
// get a time in the future. Unread items have no readAt.
AdminNotificationFeedItem feedItem(const QString &id, const QString &type, const QString &title,
                                   const QString &message, const QString &name, const QString &libraryId,
                                   const QString &role, bool read, int minutesAgo)
{
    AdminNotificationFeedItem i;
    i.id = id;
    i.type = type;
    i.title = title;
    i.message = message;
    i.recipientName = name;
    i.recipientLibraryId = libraryId;
    i.recipientRole = role;
    i.isRead = read;
    i.createdAt = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
    if (read)
        i.readAt = i.createdAt.addSecs(600);
    return i;
}

// The order is relied on: the dialogs below pick items by index, 0 for the announcement, 1 for the
// reservation, 2 for the overdue notice without metadata. Insert new rows at the end, which also
// suits the newest-first order.
QList<AdminNotificationFeedItem> sampleFeed()
{
    AdminNotificationFeedItem announcement = feedItem(
        "n1", "ANNOUNCEMENT", "Library Hours Extension for Finals Week",
        "The main reading hall stays open until midnight from Monday to Friday during the examination "
        "weeks. Bring your library card; the night desk checks every entry after 9 pm.",
        "Asha Rao", "2024lib07", "STUDENT", false, 12);
    announcement.data = OrderedJson::parse(R"({"announcement_key":"ann_1767196800000","channel":"BOTH"})");
    AdminNotificationFeedItem ready = feedItem("n2", "RESERVATION_READY", "Your reserved book is ready",
                                               "Dune (ACC-00412) is waiting for you at the circulation desk.",
                                               "Ravi Menon", "fac03", "FACULTY", true, 95);
    // Two adjacent raw literals that the compiler joins into one JSON text. Unlike the flat
    // announcement data, it holds a nested object and an array, so the details dialog has to lay
    // out both.
    ready.data =
        OrderedJson::parse(R"({"reservation_id":"r-219","copy":{"accession":"ACC-00412","shelf":"B-14"},)"
                           R"("pickup_days":[1,2,3]})");
    return {announcement, ready,
            feedItem("n3", "OVERDUE", "Overdue: Introduction to Algorithms",
                     "Your loan was due yesterday. Please return the book to avoid further charges.",
                     "Lena Park", "2023lib18", "STUDENT", false, 240),
            feedItem("n4", "DUE_SOON", "Due in 2 days", "Clean Code is due back on Friday.", "Omar Haddad",
                     "2025lib02", "STUDENT", true, 600),
            feedItem("n5", "CHARGE_ADDED", "A charge was added to your account",
                     "A late return charge of 40.00 was added.", "Ravi Menon", "fac03", "FACULTY", false,
                     1500)};
}

// The routed page may be the screen or merely contain it. findChild searches descendants only and
// would miss the page itself, hence the cast first. Null when neither matches, which callers
// check.
AdminNotificationsScreen *screenIn(QWidget *page)
{
    if (auto *s = qobject_cast<AdminNotificationsScreen *>(page))
        return s;
    return page->findChild<AdminNotificationsScreen *>();
}

// Leaves the feed without an override: withFeed() adds sample rows, and the feed state shots leave
// it to addAsyncStates. The metrics override must stay third, since two shots below replace
// overrides[2].
Shot base(QSize size)
{
    AuthState auth;
    auth.status = AuthStatus::authenticated;
    auth.profile = sample::admin();
    Shot s;
    s.size = size;
    s.overrides = {
        authProvider.overrideWithState(auth),
        workspaceModeProvider.overrideWithState(AdminWorkspaceMode::admin),
        adminNotificationMetricsProvider.overrideWithData(AdminNotificationMetrics{1284, 37, 212, 46})};
    s.build = [](pagora::state::Container &c) {
        return shots::routePage(c, QStringLiteral("/admin/notifications"));
    };
    return s;
}

// The feed is appended after the three overrides of base(), so their positions hold.
Shot withFeed(QSize size)
{
    Shot s = base(size);
    s.overrides.push_back(adminNotificationsFeedProvider.overrideWithData(sampleFeed()));
    return s;
}

// The page with something opened over it.
Shot over(QSize size, std::function<void(AdminNotificationsScreen *)> open)
{
    Shot s = withFeed(size);
    // The opener is captured by value, as it runs only once the page is built. Without a screen it
    // is skipped and the plain page is what gets shown.
    s.prepare = [open](QWidget *w) {
        if (AdminNotificationsScreen *screen = screenIn(w))
            open(screen);
    };
    return s;
}

// The same names and library ids as the recipients in the feed, so page and dialog tell one story.
// All are active; three are students and one is faculty.
QList<Profile> members()
{
    auto member = [](QString id, QString libraryId, QString name, UserRole role) {
        Profile p;
        p.id = std::move(id);
        p.libraryId = std::move(libraryId);
        p.fullName = std::move(name);
        p.role = role;
        p.isActive = true;
        return p;
    };
    return {member("m1", "2023lib18", "Lena Park", UserRole::student),
            member("m2", "2024lib07", "Asha Rao", UserRole::student),
            member("m3", "2025lib02", "Omar Haddad", UserRole::student),
            member("m4", "fac03", "Ravi Menon", UserRole::faculty)};
}

// Awaits nothing, so the member list is there as soon as the dialog asks for it.
QCoro::Task<QList<Profile>> loadedMembers()
{
    co_return members();
}

// Keeps the member list pending for an hour, far beyond the time a shot should need, so the dialog
// stays in its loading state. Only after that would it give an empty list.
QCoro::Task<QList<Profile>> neverLoaded()
{
    co_await QCoro::sleepFor(std::chrono::hours(1));
    co_return {};
}

// Stands in for sending: the arguments are ignored and nothing goes out. If a dialog did reach
// this point, it would stay waiting as if the request were under way.
QCoro::Task<QJsonObject> neverSent(AnnouncementAudience, AnnouncementChannel, QString, QString, QString,
                                   std::optional<QString>)
{
    co_await QCoro::sleepFor(std::chrono::hours(1));
    co_return {};
}

// loads picks the member source: rows at once, or a list that stays pending. The dialog is already
// open when it is returned, so callers change it as a user would.
ComposeAnnouncementDialog *compose(QWidget *anchor, bool loads = true)
{
    auto *d = new ComposeAnnouncementDialog(
        anchor, [loads] { return loads ? loadedMembers() : neverLoaded(); }, &neverSent);
    d->open();
    return d;
}

Shot composeShot(std::function<void(ComposeAnnouncementDialog *)> fill, bool loads = true,
                 QSize size = {1280, 900})
{
    return over(size, [fill, loads](AdminNotificationsScreen *s) {
        ComposeAnnouncementDialog *d = compose(s, loads);
        // Filling waits 50 ms so that the event loop can first finish opening the dialog and take
        // in the member list, which choosing a recipient depends on. The dialog is the timer's
        // context, so the call is dropped if it is destroyed earlier. The picture has to be taken
        // after this delay.
        QTimer::singleShot(50, d, [d, fill] { fill(d); });
    });
}

const shots::ShotGroup group([](shots::Shots &m) {
    // Starts from base() and not withFeed(), because the feed's value is what varies between these
    // shots.
    shots::addAsyncStates(
        m, "notifications_feed", adminNotificationsFeedProvider, base({1280, 1000}),
        QList<AdminNotificationFeedItem>{}, sampleFeed(),
        QStringLiteral("Failed to load notifications: Could not reach the library server."));
    m["notifications_wide"] = withFeed({1440, 1000});
    m["notifications_medium"] = withFeed({900, 1200});
    m["notifications_narrow"] = withFeed({560, 1400});
    Shot metricsLoading = withFeed({1280, 900});
    // Slot 2 is the metrics override from base(). Replacing it keeps a single override for that
    // provider, while the feed in slot 3 still shows its rows beside the waiting counters.
    metricsLoading.overrides[2] = adminNotificationMetricsProvider.overrideWithValue(
        pagora::state::AsyncValue<AdminNotificationMetrics>::loading());
    m["notifications_metrics_loading"] = metricsLoading;
    Shot metricsError = withFeed({1280, 900});
    metricsError.overrides[2] = adminNotificationMetricsProvider.overrideWithValue(
        pagora::state::AsyncValue<AdminNotificationMetrics>::error(std::make_exception_ptr(
            pagora::Exception(QStringLiteral("Could not reach the library server.")))));
    m["notifications_metrics_error"] = metricsError;

    m["notifications_refreshing"] =
        over({1280, 900}, [](AdminNotificationsScreen *s) { s->setRefreshing(true); });
    m["notifications_delete_confirmation"] =
        over({1280, 900}, [](AdminNotificationsScreen *s) { s->confirmDelete(sampleFeed()[2]); });
    m["notifications_details_metadata"] = over({1280, 900}, [](AdminNotificationsScreen *s) {
        (new NotificationDetailDialog(s, sampleFeed()[1], [] {}))->open();
    });
    m["notifications_details_announcement"] = over({1280, 900}, [](AdminNotificationsScreen *s) {
        (new NotificationDetailDialog(s, sampleFeed()[0], [] {}))->open();
    });
    // Item 2 has no metadata, and the callback that the two shots above pass is left out, so this
    // is the dialog at its barest.
    m["notifications_details_plain"] = over({1280, 900}, [](AdminNotificationsScreen *s) {
        (new NotificationDetailDialog(s, sampleFeed()[2]))->open();
    });

    // Nothing is filled in, so the dialog appears with its starting values.
    m["notifications_compose_all"] = composeShot([](ComposeAnnouncementDialog *) {});
    m["notifications_compose_students"] = composeShot([](ComposeAnnouncementDialog *d) {
        d->setAudience(AnnouncementAudience::allStudents);
        d->setChannel(AnnouncementChannel::inAppOnly);
        d->titleField()->setText(QStringLiteral("Library Hours Extension for Finals Week"));
        d->messageField()->setPlainText(QStringLiteral("The reading hall stays open until midnight."));
    });
    m["notifications_compose_faculty"] = composeShot([](ComposeAnnouncementDialog *d) {
        d->setAudience(AnnouncementAudience::allFaculty);
        d->setChannel(AnnouncementChannel::pushOnly);
    });
    // The false selects the pending member source. The audience must be a single user, as only
    // that choice calls for the member list.
    m["notifications_compose_member_loading"] = composeShot(
        [](ComposeAnnouncementDialog *d) { d->setAudience(AnnouncementAudience::singleUser); }, false);
    m["notifications_compose_member"] = composeShot([](ComposeAnnouncementDialog *d) {
        d->setAudience(AnnouncementAudience::singleUser);
        d->chooseRecipient(3);
    });
    // Three spaces are not an empty string, so the title fails only if the check ignores blanks.
    // Recipient and message are left out as well, so one submit brings up several field errors.
    m["notifications_compose_errors"] = composeShot([](ComposeAnnouncementDialog *d) {
        d->setAudience(AnnouncementAudience::singleUser);
        d->titleField()->setText(QStringLiteral("   "));
        d->submit();
    });
    // Each field is filled before submit, because a failed check would show errors in place of the
    // confirmation.
    m["notifications_compose_confirmation"] = composeShot([](ComposeAnnouncementDialog *d) {
        d->setAudience(AnnouncementAudience::singleUser);
        d->chooseRecipient(1);
        d->setChannel(AnnouncementChannel::both);
        d->titleField()->setText(QStringLiteral("Your clearance certificate is ready"));
        d->messageField()->setPlainText(QStringLiteral("Collect it from the front desk."));
        d->submit();
    });
    // loads is spelled out only to reach the size argument after it.
    m["notifications_compose_narrow"] = composeShot([](ComposeAnnouncementDialog *) {}, true, {560, 1000});
});

} // namespace
