// The member directory and its dialogs, over fixed holders.
#include "features/admin/providers/users_provider.h"
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/screens/admin_users_screen.h"
#include "features/admin/services/file_saver_service.h"
#include "features/admin/widgets/library_id_card_preview_dialog.h"
#include "features/admin/widgets/user_details_dialog.h"
#include "features/auth/providers/auth_notifier.h"
#include "sample_data.h"
#include "shots.h"

#include <QCoroTimer>
#include <QVariantAnimation>

namespace {

using shots::Shot;

// The id doubles as the library ID. A null department or batch leaves the field unset, which is
// different from an empty string. The name alone is read as UTF-8, so it may hold accented
// letters.
Profile member(const char *id, const char *name, UserRole role, const char *department, const char *batch,
               bool active = true)
{
    Profile p;
    p.id = QString::fromLatin1(id);
    p.libraryId = QString::fromLatin1(id);
    p.fullName = QString::fromUtf8(name);
    p.role = role;
    if (department)
        p.department = QString::fromLatin1(department);
    if (batch)
        p.batchYear = QString::fromLatin1(batch);
    p.isActive = active;
    return p;
}

// The row order matters: the dialog shots take the first row as an active student with all fields
// and the third as an inactive one without department or batch. The fourth has an empty name.
UserDirectoryResult page()
{
    UserDirectoryResult r;
    r.users = {member("2025lib01", "Ayesha Khan", UserRole::student, "Computer Science", "2025"),
               member("2025lib02", "Bilal Ahmed", UserRole::student, "Islamic Studies", "2025"),
               member("2025lib03", "Chiara Rossi", UserRole::student, nullptr, nullptr, false),
               member("2025lib04", "", UserRole::student, "Economics", "2024"),
               member("fac01", "Dr. Farah Siddiqui", UserRole::faculty, nullptr, nullptr),
               member("fac02", "Prof. Kwame Mensah", UserRole::faculty, nullptr, nullptr)};
    // Agrees with counts(), where 60 students and 12 faculty make 72.
    r.total = 72;
    return r;
}

UserSummaryCounts counts()
{
    return {{QStringLiteral("total"), 72},
            {QStringLiteral("students"), 60},
            {QStringLiteral("faculty"), 12},
            {QStringLiteral("admins"), 0},
            {QStringLiteral("active"), 70}};
}

// Proposes and refuses without a backend.
class ShotRepository : public UsersRepository {
public:
    // The filter is ignored, so every query gives the same rows. None of these coroutines
    // suspends, so their results are ready at once.
    QCoro::Task<UserDirectoryResult> fetchUsers(UsersFilter) override { co_return page(); }
    QCoro::Task<UserSummaryCounts> fetchUserSummary() override { co_return counts(); }
    QCoro::Task<QString> getNextLibraryId(UserRole role, std::optional<QString>) override
    {
        co_return role == UserRole::faculty ? QStringLiteral("FAC13") : QStringLiteral("2026LIB05");
    }
    // Refuses every ID, the proposed ones included: 2026LIB05 comes back as already registered.
    QCoro::Task<UserCreationResult> createAccount(QString id, QString, UserRole, std::optional<QString>,
                                                  std::optional<QString>, QString) override
    {
        UserCreationResult r;
        r.error = QStringLiteral("Library ID \"%1\" is already registered.").arg(id);
        co_return r;
    }
    QCoro::Task<void> updateUserProfile(QString, QString, std::optional<QString>,
                                        std::optional<QString>) override
    {
        // The co_return makes this function a coroutine; without it the body would end without
        // returning a task.
        co_return;
    }
    QCoro::Task<void> updateUserStatus(QString, bool) override { co_return; }
    // Default-constructed results, here and in the two methods below; nothing is changed.
    QCoro::Task<AccountActionResult> resetPassword(QString) override { co_return AccountActionResult{}; }
    QCoro::Task<AccountActionResult> deleteUser(QString) override { co_return AccountActionResult{}; }
    QCoro::Task<DeletionEligibilityResult> checkDeletionEligibility(QString) override
    {
        co_return DeletionEligibilityResult{};
    }
};

// Leaves the user directory without an override, so each shot adds its own.
Shot base(QSize size = {1280, 820})
{
    AuthState auth;
    auth.status = AuthStatus::authenticated;
    auth.profile = sample::admin();
    Shot s;
    s.size = size;
    // The order is relied on: the summary-loading shot takes entries 0 to 2 by index and leaves
    // out the fourth, the summary.
    s.overrides = {authProvider.overrideWithState(auth),
                   workspaceModeProvider.overrideWithState(AdminWorkspaceMode::admin),
                   usersRepositoryProvider.overrideWithValue(std::make_shared<ShotRepository>()),
                   userSummaryProvider.overrideWithData(counts())};
    s.build = [](pagora::state::Container &c) { return shots::routePage(c, QStringLiteral("/admin/users")); };
    return s;
}

// Returns null when the widget holds no such screen, which the callers check before use.
AdminUsersScreen *screenIn(QWidget *w)
{
    return w->findChild<AdminUsersScreen *>();
}

// Never finishes: the preview stays in "Generating PDF...".
class PendingSaver : public FileSaverService {
public:
    QCoro::Task<FileSaveResult> saveBytesToDownloads(QString, QByteArray, QString) override
    {
        // The wait suspends the coroutine without blocking the thread, so the dialog can still
        // paint while its save is pending.
        co_await QCoro::sleepFor(std::chrono::hours(1));
        co_return FileSaveResult::failure(QString());
    }
    QCoro::Task<FileSaveResult> saveCsvToDownloads(QString, QString) override
    {
        co_return FileSaveResult::failure(QString());
    }
};

// The card preview of `profile`, turned `ms` into a flip to the back (-1: at rest on the front).
Shot cardShot(const Profile &profile, int ms, bool generating = false)
{
    Shot s = base({1100, 820});
    s.overrides.push_back(userDirectoryProvider.overrideWithData(page()));
    s.overrides.push_back(fileSaverServiceProvider.overrideWithValue(
        std::shared_ptr<FileSaverService>(std::make_shared<PendingSaver>())));
    // Runs after cardShot has returned, hence the captures by value.
    s.prepare = [profile, ms, generating](QWidget *w) {
        AdminUsersScreen *screen = screenIn(w);
        if (!screen)
            return;
        // The dialog is looked up on the next line, so it has to be created during the emit; a
        // queued connection would leave nothing to find. The search starts at the window because
        // the dialog need not be a child of `w`.
        emit screen->idCardRequested(profile);
        auto *d = w->window()->findChild<LibraryIdCardPreviewDialog *>();
        if (!d)
            return;
        if (ms >= 0) {
            // Held at `ms` into the turn (the tool's reduced motion would jump to its end).
            QVariantAnimation *a = d->flipController();
            // The animation is positioned and not started. Values and duration are set first,
            // because setCurrentTime clamps to the duration and interpolates between the two
            // values: for any duration d above `ms`, linear progress is ms / d.
            a->setStartValue(0.0);
            a->setEndValue(1.0);
            a->setDuration(LibraryIdCardPreviewDialog::flipDurationMs);
            a->setCurrentTime(ms);
        }
        // Goes through the pending saver, so the download is still under way when the picture is
        // taken.
        if (generating)
            d->handleDownload();
    };
    return s;
}

// Constructing this object at program start hands over the function that fills the map. Nothing
// else here refers to it.
const shots::ShotGroup group([](shots::Shots &m) {
    // base() goes in without a directory value, because the provider, an empty result and a filled
    // page are passed beside it.
    shots::addAsyncStates(m, "users_directory", userDirectoryProvider, base(), UserDirectoryResult{}, page());

    Shot narrow = base({820, 1000});
    narrow.overrides.push_back(userDirectoryProvider.overrideWithData(page()));
    m["users_directory_narrow"] = narrow;

    Shot selected = base();
    selected.overrides.push_back(userDirectoryProvider.overrideWithData(page()));
    // Picks one student and one faculty member, so the selection spans both roles.
    selected.prepare = [](QWidget *w) {
        if (AdminUsersScreen *s = screenIn(w)) {
            s->toggleUserSelection(QStringLiteral("2025lib01"));
            s->toggleUserSelection(QStringLiteral("fac01"));
        }
    };
    m["users_directory_selected"] = selected;

    Shot summaryLoading = base();
    // Replaces the list instead of appending, so the summary provider has one override, the
    // loading one. Any override added to base() must be repeated here.
    summaryLoading.overrides = {
        summaryLoading.overrides[0], summaryLoading.overrides[1], summaryLoading.overrides[2],
        userSummaryProvider.overrideWithValue(pagora::state::AsyncValue<UserSummaryCounts>::loading()),
        userDirectoryProvider.overrideWithData(page())};
    m["users_summary_loading"] = summaryLoading;

    Shot registerDialog = base();
    registerDialog.overrides.push_back(userDirectoryProvider.overrideWithData(page()));
    registerDialog.prepare = [](QWidget *w) {
        if (AdminUsersScreen *s = screenIn(w))
            emit s->registerRequested();
    };
    m["users_register_dialog"] = registerDialog;

    Shot editDialog = base();
    editDialog.overrides.push_back(userDirectoryProvider.overrideWithData(page()));
    // The temporary page lives until the emit statement ends, so the reference to its first row
    // stays valid for directly connected slots.
    editDialog.prepare = [](QWidget *w) {
        if (AdminUsersScreen *s = screenIn(w))
            emit s->editRequested(page().users.front());
    };
    m["users_edit_dialog"] = editDialog;

    Shot detailsDialog = base();
    detailsDialog.overrides.push_back(userDirectoryProvider.overrideWithData(page()));
    detailsDialog.prepare = [](QWidget *w) {
        // The third row shows the dialog for a deactivated account with no department or batch.
        if (AdminUsersScreen *s = screenIn(w))
            emit s->detailsRequested(page().users.at(2));
    };
    m["users_details_dialog"] = detailsDialog;

    // Copies the overrides of the details shot and replaces its preparation. The first row is
    // active, so toggling its status asks about deactivation.
    Shot confirm = detailsDialog;
    confirm.prepare = [](QWidget *w) {
        if (AdminUsersScreen *s = screenIn(w)) {
            emit s->detailsRequested(page().users.front());
            if (auto *d = w->window()->findChild<UserDetailsDialog *>())
                d->toggleAccountStatus();
        }
    };
    m["users_details_deactivate_confirm"] = confirm;

    // A copy of the first row, so the date set below does not reach the other shots. The fixed
    // date keeps the card the same from run to run.
    Profile student = page().users.front();
    student.createdAt = QDateTime(QDate(2025, 8, 15), QTime(10, 0));
    m["users_card_front"] = cardShot(student, -1);
    m["users_card_midturn"] = cardShot(student, 150);
    m["users_card_back"] = cardShot(student, 900);
    m["users_card_generating"] = cardShot(student, -1, true);
    // A long name without department or batch tests how the card's front copes with both.
    Profile bare = member("fac07", "Dr. Noor Hassan Siddiqui Al-Rahman", UserRole::faculty, nullptr, nullptr);
    m["users_card_front_no_department"] = cardShot(bare, -1);
});

} // namespace
