/*
 * Builds the developer console and the administrator settings page, together with their dialogs. A
 * passcode gate guards the console, and its tabShown signal steers what is read: a negative index
 * means locked, and the health and environment holders are watched just while their tab is in
 * front. User actions run as detached coroutines that take the container and a QPointer to the
 * page or dialog, and test that pointer after a wait before they touch the widget. The two
 * deletion tabs share one widget class and differ in the texts and the search, check and delete
 * functions given to them. The container must outlive the pages and the coroutines.
 */
#include "features/admin/developer_routes.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/config/deployment_settings.h"
#include "core/maintenance/maintenance_providers.h"
#include "core/services/backend_client_provider.h"
#include "core/services/diagnostic_log.h"
#include "core/services/vesko_notification.h"
#include "core/state/subscriptions.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/confirm_overlay.h"
#include "core/widgets/make_label.h"
#include "core/widgets/member_maintenance_screen.h"
#include "features/admin/audit_log_routes.h"
#include "features/admin/providers/books_provider.h"
#include "features/admin/providers/developer_console_provider.h"
#include "features/admin/providers/sessions_provider.h"
#include "features/admin/providers/users_provider.h"
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/repositories/developer_console_repository.h"
#include "features/admin/screens/admin_audit_logs_screen.h"
#include "features/admin/screens/admin_developer_screen.h"
#include "features/admin/screens/admin_settings_screen.h"
#include "features/admin/services/developer_gate.h"
#include "features/admin/utils/developer_console_rules.h"
#include "features/admin/widgets/developer_admin_accounts_tab.h"
#include "features/admin/widgets/developer_deletion_tab.h"
#include "features/auth/providers/app_auth.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTimeEdit>
#include <QUrl>
#include <QVBoxLayout>

using pagora::state::AsyncValue;
using pagora::state::Container;
using pagora::state::Subscription;

namespace {

// Stricter than the dashboards' function of the same name: while a holder is loading, even in a
// re-run that still has its old value or error, the result is a default-constructed area. A value
// or an error is passed on once loading has ended.
template <class T> ConsoleArea<T> areaOf(const AsyncValue<T> &v)
{
    if (v.hasError() && !v.isLoading())
        return ConsoleArea<T>::failed(v.errorText());
    if (const T *value = v.valueOrNull(); value && !v.isLoading())
        return ConsoleArea<T>::of(*value);
    return {};
}

// The holders a tab keeps alive while it shows.
class TabWatches : public QObject {
public:
    using QObject::QObject;
    // A filled optional means the watch is running, and resetting it ends the watch. The tabShown
    // handler tests it before subscribing, so reporting the same tab twice does not subscribe
    // twice.
    std::optional<Subscription> health;
    std::optional<Subscription> environment;
    // Held across tab changes for as long as the console is unlocked, unlike the two above.
    std::optional<Subscription> maintenance;
    // Set at the first showing of the audit tab and not cleared again, so the explorer is built
    // once for each page.
    bool auditBuilt = false;
};

// The gate is passed as a shared pointer by value, so it stays alive during the check even if the
// page and its connections are destroyed.
QCoro::Task<void> unlock(std::shared_ptr<DeveloperGate> gate, QPointer<AdminDeveloperScreen> page,
                         QString typed)
{
    // No null test is needed yet: a QCoro task starts running at the call, inside the handler of
    // the page's own signal. After the await that no longer holds.
    page->setGateVerifying(true);
    const bool ok = co_await gate->verify(typed);
    if (!page)
        co_return;
    // The page is told the result in both cases; the notification is for success alone.
    page->finishGate(ok);
    if (ok)
        VeskoNotification::success(QStringLiteral("Developer access granted."));
}

QCoro::Task<void> probe(Container *c, QPointer<AdminDeveloperScreen> page)
{
    page->setProbeRunning(true);
    // An empty report after the try block means that the probe threw. Keeping the report and the
    // failure text outside the block lets the page check stand once, ahead of both outcomes.
    std::optional<ConnectivityDiagnosticReport> report;
    QString failure;
    try {
        // The service is looked up inside the try block, so a holder that fails to provide it is
        // reported like a failed probe. The local shared pointer keeps the service alive during
        // the run.
        const std::shared_ptr<DeveloperDiagnosticService> service =
            c->read(developerDiagnosticServiceProvider);
        report = co_await service->runConnectivityDiagnostics();
    } catch (const std::exception &e) {
        failure = pagora::errorText(e);
    }
    if (!page)
        co_return;
    // Cleared before the outcome is looked at, so that no branch can leave the page marked as
    // running.
    page->setProbeRunning(false);
    if (report) {
        page->setProbeReport(*report);
        VeskoNotification::success(QStringLiteral("Connectivity probe completed."));
    } else
        VeskoNotification::error(QStringLiteral("Diagnostic probe failed: ") + failure);
}

QCoro::Task<void> saveMaintenance(Container *c, QPointer<AdminDeveloperScreen> page, MaintenanceConfig config)
{
    page->setMaintenanceSaving(true);
    const AuthState auth = AppAuth::read(*c);
    // Stays empty when there is no signed-in user. The settings are saved all the same, without an
    // actor.
    std::optional<QString> actor;
    if (auth.user)
        actor = auth.user->id();
    QString failure;
    bool ok = false;
    try {
        co_await c->notifier(maintenanceConfigProvider).saveConfig(config, actor);
        ok = true;
    } catch (const std::exception &e) {
        failure = pagora::errorText(e);
    }
    // Closing the page does not cancel the save; it may have gone through, but neither outcome is
    // announced.
    if (!page)
        co_return;
    if (ok) {
        // Reported to the page after a successful save and not after a failed one, where just the
        // saving mark is cleared and the user can try again.
        page->maintenanceSaved();
        VeskoNotification::success(QStringLiteral("Maintenance settings saved successfully."));
    } else
        VeskoNotification::error(QStringLiteral("Failed to save maintenance settings: ") + failure);
    page->setMaintenanceSaving(false);
}

// The change-passcode dialog.
class PasscodeDialog : public DialogFrame {
public:
    // Receives the same gate object that unlock uses, so checking and changing the passcode go
    // through one place.
    PasscodeDialog(QWidget *anchor, std::shared_ptr<DeveloperGate> gate)
        : DialogFrame(anchor, QStringLiteral("Change Developer Passcode")), m_gate(std::move(gate))
    {
        setObjectName(QStringLiteral("admin_dev_passcode_dialog"));
        // A stray click beside the card would otherwise throw away what has been typed.
        setClosesOnOutsideClick(false);
        auto *body = new QWidget;
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(makeLabel(
            QStringLiteral("This passcode is separate from your main administrator account password "
                           "and only protects the Developer page."),
            AppTheme::inter(13), AppColors::greyText, nullptr, Qt::AlignLeft, true));
        // This banner is for failures of the change itself. Errors found by validation go to the
        // label under the field concerned.
        m_error = makeLabel({}, AppTheme::inter(13, QFont::Medium), AppColors::bannerErrorText, nullptr,
                            Qt::AlignLeft, true);
        m_error->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 8px; }")
                                   .arg(AppColors::bannerErrorFill.name()));
        m_error->hide();
        l->addWidget(m_error);
        // The helper fills the member pointers through its reference parameters. They have no
        // initial value, so the three calls below must all come before submit can run.
        auto field = [&](const QString &label, AppTextField *&f, QLabel *&err) {
            l->addWidget(makeLabel(label, AppTheme::inter(12, QFont::DemiBold), AppColors::greyText));
            f = new AppTextField(label, true);
            f->addVisibilityToggle();
            l->addWidget(f);
            err = makeLabel({}, AppTheme::inter(12), AppColors::errorRed);
            err->hide();
            l->addWidget(err);
        };
        field(QStringLiteral("Current Developer Passcode"), m_current, m_currentError);
        field(QStringLiteral("New Developer Passcode"), m_next, m_nextError);
        field(QStringLiteral("Confirm New Passcode"), m_confirm, m_confirmError);
        setBody(body);
        auto *cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text);
        auto *save = new AppButton(QStringLiteral("Save Passcode"));
        save->setObjectName(QStringLiteral("admin_dev_save_passcode"));
        addAction(cancel);
        addAction(save);
        QObject::connect(cancel, &AppButton::clicked, this, [this] { reject(); });
        // submit is static and works through a QPointer, because the dialog can be destroyed while
        // the gate is still busy; a member coroutine would go on with a dangling this.
        QObject::connect(save, &AppButton::clicked, this, [this] { pagora::detach(submit(QPointer(this))); });
    }

private:
    static void show(QLabel *l, const std::optional<QString> &t)
    {
        // An absent message empties and hides the label, which is how an error from an earlier
        // attempt disappears once its field is valid.
        l->setText(t.value_or(QString()));
        l->setVisible(t.has_value());
    }
    static QCoro::Task<void> submit(QPointer<PasscodeDialog> self)
    {
        // All three results are shown before the early return, so the user sees every faulty field
        // at once. Nothing has been awaited yet, so the dialog still exists here.
        const DeveloperConsoleRules::PasscodeChangeErrors e = DeveloperConsoleRules::validatePasscodeChange(
            self->m_current->text(), self->m_next->text(), self->m_confirm->text());
        show(self->m_currentError, e.current);
        show(self->m_nextError, e.next);
        show(self->m_confirmError, e.confirmation);
        if (!e.ok())
            co_return;
        self->setBusy(true);
        self->m_error->hide();
        // Held locally so that the gate survives the wait even if the dialog, and m_gate with it,
        // is destroyed.
        const std::shared_ptr<DeveloperGate> gate = self->m_gate;
        std::optional<DeveloperGate::ChangeOutcome> outcome;
        QString failure;
        try {
            outcome = co_await gate->change(self->m_current->text(), self->m_next->text());
        } catch (const std::exception &ex) {
            failure = pagora::displayErrorText(ex);
        }
        if (!self)
            co_return;
        // An empty optional does not compare equal to a value, so an exception takes the failure
        // path below without a separate test.
        if (outcome == DeveloperGate::ChangeOutcome::changed) {
            self->closeNow(Accepted);
            VeskoNotification::success(QStringLiteral("Developer passcode changed successfully."));
            co_return;
        }
        self->setBusy(false);
        // Two cases end here. An outcome other than changed is shown as a wrong current passcode;
        // no outcome at all means an exception, whose text is shown instead.
        self->m_error->setText(outcome ? QStringLiteral("Current developer passcode is incorrect.")
                                       : failure);
        self->m_error->show();
    }

    std::shared_ptr<DeveloperGate> m_gate;
    QLabel *m_error;
    AppTextField *m_current, *m_next, *m_confirm;
    QLabel *m_currentError, *m_nextError, *m_confirmError;
};

// Date (now -30 to +365 days, initial date clamped) then time.
class ScheduleDialog : public DialogFrame {
public:
    ScheduleDialog(QWidget *anchor, const std::optional<QDateTime> &current,
                   std::function<void(QDateTime)> onPicked)
        : DialogFrame(anchor, QStringLiteral("Pick Date & Time")), m_onPicked(std::move(onPicked))
    {
        setObjectName(QStringLiteral("admin_dev_schedule_dialog"));
        auto *body = new QWidget;
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        m_calendar = new QCalendarWidget;
        const QDate today = QDate::currentDate();
        m_calendar->setMinimumDate(today.addDays(-30));
        m_calendar->setMaximumDate(today.addDays(365));
        // The given time may be in UTC, while the calendar and the time field show local time. For
        // a user two hours ahead, 22:30 UTC on 1 May opens as 2 May, 00:30.
        const QDateTime local = current ? current->toLocalTime() : QDateTime();
        QDate initial = current ? local.date() : today;
        // The range has to be set before this line, which reads it back. A stored date 40 days in
        // the past opens at the limit, 30 days ago, and pressing OK then returns that day instead
        // of the stored one.
        initial = std::clamp(initial, m_calendar->minimumDate(), m_calendar->maximumDate());
        m_calendar->setSelectedDate(initial);
        l->addWidget(m_calendar);
        // Seconds are cut off to match the HH:mm display. Without a current value the time starts
        // at midnight.
        m_time = new QTimeEdit(current ? QTime(local.time().hour(), local.time().minute()) : QTime(0, 0));
        m_time->setDisplayFormat(QStringLiteral("HH:mm"));
        l->addWidget(m_time);
        setBody(body);
        auto *cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text);
        auto *ok = new AppButton(QStringLiteral("OK"));
        addAction(cancel);
        addAction(ok);
        QObject::connect(cancel, &AppButton::clicked, this, [this] { reject(); });
        QObject::connect(ok, &AppButton::clicked, this, [this] {
            // The result is a local time with zero seconds. The callback runs before accept, while
            // the dialog and its widgets are still there to be read.
            const QTime t(m_time->time().hour(), m_time->time().minute(), 0);
            m_onPicked(QDateTime(m_calendar->selectedDate(), t));
            accept();
        });
    }

private:
    std::function<void(QDateTime)> m_onPicked;
    QCalendarWidget *m_calendar;
    QTimeEdit *m_time;
};

void openPreview(QWidget *page, const QString &title, const QString &message,
                 const std::optional<QDateTime> &end)
{
    // Created without a title, unlike the other dialogs here, so the frame built below brings its
    // own close button.
    auto *dialog = new DialogFrame(page);
    dialog->setObjectName(QStringLiteral("admin_dev_preview_dialog"));
    dialog->setMaximumCardSize(QSize(750, 840));
    // The member-facing screen itself, in preview mode, without a retry callback.
    auto *content = new MemberMaintenanceScreen(title, message, end, true);
    content->setObjectName(QStringLiteral("admin_dev_preview_screen"));
    auto *frame = new QWidget;
    auto *fl = new QVBoxLayout(frame);
    fl->setContentsMargins(8, 8, 8, 8);
    auto *close = new AppButton(QStringLiteral(""), AppButton::Variant::text);
    close->setIconName(QStringLiteral("close"));
    close->setToolTip(QStringLiteral("Close Preview"));
    fl->addWidget(close, 0, Qt::AlignRight);
    // The stretch factor gives the spare height to the preview, while the row with the close
    // button keeps its natural size.
    fl->addWidget(content, 1);
    dialog->setContent(frame);
    QObject::connect(close, &AppButton::clicked, dialog, [dialog] { dialog->reject(); });
    dialog->open();
}

// ---- deletion tools and administrator accounts

QCoro::Task<QList<DeletionRow>> searchBooks(Container *c, QString query)
{
    // Nothing is caught in the search and check functions: an exception passes to whoever awaits
    // the task. The local shared pointer keeps the repository alive during the request.
    const std::shared_ptr<BooksRepository> repository = c->read(booksRepositoryProvider);
    BooksFilter filter;
    filter.searchQuery = query;
    // One page of 25 is requested and no further page is read, so a copy beyond it is reached by a
    // narrower query.
    filter.pageSize = 25;
    const BookCatalogueResult result = co_await repository->fetchCatalogue(filter);
    QList<DeletionRow> rows;
    for (const BookCatalogueEntry &e : result.entries)
        rows.append(bookDeletionRow(e));
    co_return rows;
}

QCoro::Task<DeletionVerdict> checkBook(Container *c, QString accession)
{
    const std::shared_ptr<BooksRepository> repository = c->read(booksRepositoryProvider);
    const BookDeletionEligibility e = co_await repository->checkBookDeletionEligibility(accession);
    // The loan count is passed along because the allowed text from bookTexts is worded by it.
    co_return DeletionVerdict{e.canDelete, e.reason, e.loanCount};
}

// Shows the outcome and refreshes the catalogue holders, also when the console is gone.
QCoro::Task<bool> deleteBook(Container *c, DeletionRow row)
{
    // Separates three outcomes: no result means an exception, a result without success means a
    // refusal, and a successful result is the single path that returns true.
    std::optional<BookActionResult> result;
    QString failure;
    try {
        const std::shared_ptr<BooksRepository> repository = c->read(booksRepositoryProvider);
        result = co_await repository->deleteBook(row.key);
    } catch (const std::exception &e) {
        failure = pagora::displayErrorText(e);
    }
    if (!result) {
        VeskoNotification::error(QStringLiteral("Error during deletion: ") + failure);
        co_return false;
    }
    if (!result->success) {
        VeskoNotification::error(result->error.value_or(QStringLiteral("Failed to delete book.")));
        co_return false;
    }
    // Reached after a confirmed deletion only, so a refused or failed one does not cause the
    // catalogue to be read again.
    c->invalidate(bookCatalogueProvider);
    c->invalidate(catalogSummaryProvider);
    VeskoNotification::success(result->message.value_or(QStringLiteral("Book ") + row.key +
                                                        QStringLiteral(" permanently deleted.")));
    co_return true;
}

QCoro::Task<QList<DeletionRow>> searchUsers(Container *c, QString query)
{
    // The counterpart of searchBooks over the user directory, with the same limit of one page of
    // 25.
    const std::shared_ptr<UsersRepository> repository = c->read(usersRepositoryProvider);
    UsersFilter filter;
    filter.searchQuery = query;
    filter.pageSize = 25;
    const UserDirectoryResult result = co_await repository->fetchUsers(filter);
    QList<DeletionRow> rows;
    for (const Profile &p : result.users)
        rows.append(userDeletionRow(p));
    co_return rows;
}

QCoro::Task<DeletionVerdict> checkUser(Container *c, QString id)
{
    const std::shared_ptr<UsersRepository> repository = c->read(usersRepositoryProvider);
    const DeletionEligibilityResult e = co_await repository->checkDeletionEligibility(id);
    // Users have no loan count in this verdict, so 0 is passed; the allowed text from userTexts
    // ignores the verdict.
    co_return DeletionVerdict{e.canDelete, e.reason, 0};
}

// Works like deleteBook, but the account is addressed by row.key, the profile id, while the
// fallback message names row.title, the full name, which a reader can recognise.
QCoro::Task<bool> deleteUser(Container *c, DeletionRow row)
{
    std::optional<AccountActionResult> result;
    QString failure;
    try {
        const std::shared_ptr<UsersRepository> repository = c->read(usersRepositoryProvider);
        result = co_await repository->deleteUser(row.key);
    } catch (const std::exception &e) {
        failure = pagora::displayErrorText(e);
    }
    if (!result) {
        VeskoNotification::error(QStringLiteral("Error during user deletion: ") + failure);
        co_return false;
    }
    if (!result->success) {
        VeskoNotification::error(result->error.value_or(QStringLiteral("Failed to delete user.")));
        co_return false;
    }
    // The directory and its summary are read again after success; the exception and refusal
    // branches have returned before this.
    c->invalidate(userDirectoryProvider);
    c->invalidate(userSummaryProvider);
    VeskoNotification::success(result->message.value_or(QStringLiteral("User ") + row.title +
                                                        QStringLiteral(" permanently deleted.")));
    co_return true;
}

// Holds the wording for the book tab, so that DeveloperDeletionTab itself needs no knowledge of
// books. userTexts fills the same structure for accounts, so a new field usually has to be set in
// both.
DeletionTexts bookTexts()
{
    DeletionTexts t;
    t.bannerIcon = QStringLiteral("delete_forever");
    t.bannerTitle = QStringLiteral("Administrative Book Deletion (Restricted Area)");
    t.bannerText = QStringLiteral(
        "Permanent deletion controls are exclusively hosted on this Developer page to safeguard catalog "
        "integrity. "
        "Books cannot be deleted by title alone — you must select a specific physical book record identified "
        "by its "
        "permanent Accession Number. Backend checks strictly prevent deletion if active loans, collection "
        "reservations, or unpaid charges are attached.");
    t.searchHeading = QStringLiteral("1. Search Physical Books");
    t.searchHelp =
        QStringLiteral("Search by Title, permanent Accession Number, Author, or ISBN to locate the specific "
                       "physical copy.");
    t.searchHint = QStringLiteral("Enter title, accession number (e.g. D-01), or author...");
    t.searchError = QStringLiteral("Error searching books: ");
    t.noMatch = QStringLiteral("No books matched ");
    t.emptyQuery = QStringLiteral("Type above to search physical books");
    t.emptyIcon = QStringLiteral("menu_book");
    t.inspectHeading = QStringLiteral("2. Inspect & Verify Book");
    t.invitation =
        QStringLiteral("Select a physical book from the list on the left to inspect its circulation "
                       "dependencies and evaluate deletion safety.");
    t.checking = QStringLiteral("Evaluating database dependencies (loans, reservations, charges)...");
    t.allowedTitle = QStringLiteral("Eligible for Safe Deletion");
    // Called with the verdict from checkBook. A count of 0 gives the plain sentence, while 3 gives
    // "Book has 3 completed loan(s)." after the first sentence.
    t.allowedText = [](const DeletionVerdict &v) {
        if (v.loanCount <= 0)
            return QStringLiteral(
                "No active loans, pending reservations, or unpaid charges found for this book copy.");
        return QStringLiteral("No active obligations found. Book has %1 completed loan(s).").arg(v.loanCount);
    };
    t.refusedTitle = QStringLiteral("Deletion Blocked by Database Safeguard");
    t.refusedFallback = QStringLiteral("Active circulation dependencies exist.");
    t.deleting = QStringLiteral("Deleting Book...");
    t.dialogTitle = QStringLiteral("Confirm Book Record Deletion");
    t.dialogQuestion =
        QStringLiteral("Are you sure you want to permanently delete the physical book record below?");
    t.dialogWarning =
        QStringLiteral("This operation permanently purges this physical copy from inventory and records "
                       "an audit log. The accession number will be removed.");
    return t;
}

DeletionTexts userTexts()
{
    DeletionTexts t;
    t.bannerIcon = QStringLiteral("person_remove");
    t.bannerTitle = QStringLiteral("Administrative User Deletion (Restricted Area)");
    t.bannerText = QStringLiteral(
        "Permanent user account deletion is exclusively available inside this Developer console to prevent "
        "accidental removals and preserve circulation integrity. Users are identified and removed using "
        "their "
        "primary database user UUID. Deletion is automatically blocked if active loans, reservations, or "
        "unpaid "
        "charges exist, or if the target is the last active Administrator.");
    t.searchHeading = QStringLiteral("1. Search Users Directory");
    t.searchHelp = QStringLiteral("Search by visible Library ID (e.g. STU-1001), full name, or department.");
    t.searchHint = QStringLiteral("Enter Library ID, full name, or department...");
    t.searchError = QStringLiteral("Error searching users: ");
    t.noMatch = QStringLiteral("No users matched ");
    t.emptyQuery = QStringLiteral("Type above to search users");
    t.emptyIcon = QStringLiteral("person_off");
    t.inspectHeading = QStringLiteral("2. Inspect & Verify User");
    t.invitation = QStringLiteral("Select a user from the list on the left to inspect active circulation "
                                  "obligations, roles, and deletion eligibility.");
    t.checking = QStringLiteral("Verifying user obligations and admin safeguards...");
    t.allowedTitle = QStringLiteral("Eligible for Account Deletion");
    // The parameter is unnamed because the text does not depend on the verdict, but the signature
    // must match the one bookTexts uses.
    t.allowedText = [](const DeletionVerdict &) {
        return QStringLiteral(
            "No active loans, pending reservations, or unpaid charges found. User is eligible for "
            "permanent removal.");
    };
    t.refusedTitle = QStringLiteral("User Deletion Blocked by Safeguard");
    t.refusedFallback = QStringLiteral("Active user obligations exist.");
    t.deleting = QStringLiteral("Deleting User...");
    t.dialogTitle = QStringLiteral("Confirm User Account Deletion");
    t.dialogQuestion =
        QStringLiteral("Are you sure you want to permanently delete the profile and auth account for "
                       "the following user?");
    t.dialogWarning =
        QStringLiteral("This action will permanently purge the user profile, push tokens, preferences, "
                       "and authentication credentials. Historical records and loans already settled "
                       "will remain protected.");
    return t;
}

// The loader handed to the administrator tab. The client is a borrowed pointer that is not
// released here, and an error passes on to the awaiting tab.
QCoro::Task<QList<Profile>> readAdmins(Container *c)
{
    pagora::backend::SupabaseClient *client = c->read(supabaseClientProvider);
    QList<Profile> rows = co_await fetchAdminProfiles(client);
    co_return rows;
}

// The own account's password change, or another administrator's reset to the temporary password.
class AdminPasswordDialog : public DialogFrame {
public:
    // The flag own selects one of two forms: password fields and a change through AppAuth, or no
    // fields and a reset through the users repository. The title may read profile.libraryId
    // because the base class is constructed before the members; after that the parameter has been
    // moved from, and the body must use m_profile.
    AdminPasswordDialog(QWidget *anchor, Container *c, Profile profile, bool own,
                        std::function<void()> onDone)
        : DialogFrame(anchor,
                      (own ? QStringLiteral("Change Password: ") : QStringLiteral("Reset Password: ")) +
                          profile.libraryId),
          m_c(c), m_profile(std::move(profile)), m_own(own), m_onDone(std::move(onDone))
    {
        setObjectName(own ? QStringLiteral("admin_dev_password_dialog")
                          : QStringLiteral("admin_dev_reset_dialog"));
        setClosesOnOutsideClick(false);
        auto *body = new QWidget;
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        const QString who = QLatin1Char('"') + m_profile.fullName + QStringLiteral("\" (") +
                            m_profile.libraryId + QLatin1Char(')');
        l->addWidget(
            makeLabel(own ? QStringLiteral("Set a new password directly for ") + who + QLatin1Char('.')
                          : QStringLiteral("Reset the password of ") + who +
                                QStringLiteral(". The account gets the temporary password and must change "
                                               "it at its next sign-in; its open sessions end."),
                      AppTheme::inter(13), AppColors::greyText, nullptr, Qt::AlignLeft, true));
        m_error = makeLabel({}, AppTheme::inter(13, QFont::Medium), AppColors::bannerErrorText, nullptr,
                            Qt::AlignLeft, true);
        m_error->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 8px; }")
                                   .arg(AppColors::bannerErrorFill.name()));
        m_error->hide();
        l->addWidget(m_error);
        // For a reset this block is skipped and the four field pointers remain null.
        if (own) {
            auto field = [&](const QString &label, const QString &icon, AppTextField *&f, QLabel *&err) {
                l->addWidget(makeLabel(label, AppTheme::inter(12, QFont::DemiBold), AppColors::greyText));
                f = new AppTextField(label, true);
                f->setLeadingIcon(icon);
                f->addVisibilityToggle();
                l->addWidget(f);
                err = makeLabel({}, AppTheme::inter(12), AppColors::errorRed);
                err->hide();
                l->addWidget(err);
            };
            field(QStringLiteral("New Password"), QStringLiteral("lock"), m_next, m_nextError);
            field(QStringLiteral("Confirm Password"), QStringLiteral("check"), m_confirm, m_confirmError);
        }
        setBody(body);
        auto *cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text);
        auto *save = new AppButton(own ? QStringLiteral("Save Password") : QStringLiteral("Reset Password"));
        save->setObjectName(QStringLiteral("admin_dev_save_admin_password"));
        addAction(cancel);
        addAction(save);
        QObject::connect(cancel, &AppButton::clicked, this, [this] { reject(); });
        QObject::connect(save, &AppButton::clicked, this, [this] { pagora::detach(submit(QPointer(this))); });
    }

private:
    static QCoro::Task<void> submit(QPointer<AdminPasswordDialog> self)
    {
        // Copied out of the dialog so that later steps need no access to self for it. The dialog
        // does not own the container.
        Container *c = self->m_c;
        QString next;
        // The fields exist just for the own account, so reading them has to stay inside this
        // branch.
        if (self->m_own) {
            const DeveloperConsoleRules::PasswordErrors e =
                DeveloperConsoleRules::validateAdminPassword(self->m_next->text(), self->m_confirm->text());
            self->m_nextError->setText(e.next.value_or(QString()));
            self->m_nextError->setVisible(e.next.has_value());
            self->m_confirmError->setText(e.confirmation.value_or(QString()));
            self->m_confirmError->setVisible(e.confirmation.has_value());
            if (!e.ok())
                co_return;
            // The checks received the text as typed; what is sent has the spaces at both ends
            // removed.
            next = self->m_next->text().trimmed();
        }
        self->setBusy(true);
        self->m_error->hide();
        // Copies taken while the dialog surely exists. The code after the waits builds its
        // messages from them and would otherwise read members of a destroyed object.
        const bool own = self->m_own;
        const Profile profile = self->m_profile;
        QString failure;
        QString message;
        try {
            if (own) {
                co_await AppAuth::changePassword(*c, next, std::nullopt);
                message = QStringLiteral("Password updated for administrator \"") + profile.fullName +
                          QStringLiteral("\".");
            } else {
                const std::shared_ptr<UsersRepository> repository = c->read(usersRepositoryProvider);
                const AccountActionResult r = co_await repository->resetPassword(profile.id);
                // The repository reports a refusal in its result, while other errors arrive as
                // exceptions. Both end up in failure, so the code below has one thing to test.
                if (!r.success)
                    failure = r.error.value_or(QStringLiteral("Password update failed."));
                else
                    message = r.message.value_or(QStringLiteral("Password reset for administrator \"") +
                                                 profile.fullName + QStringLiteral("\"."));
            }
        } catch (const std::exception &ex) {
            failure = DeveloperConsoleRules::withoutExceptionPrefix(pagora::errorText(ex));
        }
        if (!self)
            co_return;
        // Success is recognised by the empty text, so a branch that fails must put something into
        // failure.
        if (failure.isEmpty()) {
            // Copied before the dialog is closed, because closing may lead to its destruction and
            // m_onDone would go with it.
            const std::function<void()> done = self->m_onDone;
            self->closeNow(Accepted);
            VeskoNotification::success(message);
            if (done)
                done();
            co_return;
        }
        self->setBusy(false);
        self->m_error->setText(failure);
        self->m_error->show();
    }

    Container *m_c;
    Profile m_profile;
    bool m_own;
    std::function<void()> m_onDone;
    QLabel *m_error;
    // Null unless the dialog was built for the own account; test m_own before using these or the
    // labels below.
    AppTextField *m_next = nullptr, *m_confirm = nullptr;
    QLabel *m_nextError = nullptr, *m_confirmError = nullptr;
};

// Collects the ids under which the signed-in administrator may appear in the list. The auth user
// and the profile each contribute one, so the same id can occur twice, and the list is empty when
// neither is present.
QStringList ownIds(Container &c)
{
    const AuthState auth = AppAuth::read(c);
    QStringList ids;
    if (auth.user)
        ids << auth.user->id();
    // An empty profile id is left out, so that the list holds no entry that could match an account
    // without an id.
    if (auth.profile && !auth.profile->id.isEmpty())
        ids << auth.profile->id;
    return ids;
}

} // namespace

// Turns a catalogue entry into what the deletion tab shows and acts on. The key is the accession
// number, which checkBook and deleteBook take; a title would not do, since several copies can
// share one.
DeletionRow bookDeletionRow(const BookCatalogueEntry &e)
{
    const QString status = CopyStatuses::label(e.status).toLower();
    DeletionRow r;
    r.key = e.accessionNumber;
    r.chip = e.accessionNumber;
    r.title = e.title;
    r.subtitle = QStringLiteral("Author: ") + e.author + QStringLiteral(" • Category: ") +
                 (e.category ? e.category->name : QStringLiteral("General")) + QStringLiteral(" • Status: ") +
                 status;
    r.headChips = {{QStringLiteral("ACCESSION: "), e.accessionNumber}, {QStringLiteral("Status: "), status}};
    r.bigTitle = e.title;
    r.secondLine = QStringLiteral("Author: ") + e.author;
    r.details.append({QStringLiteral("Category"), e.category ? e.category->name : QStringLiteral("None")});
    // Location and ISBN get a line just when they are present and not empty, so the number of
    // detail lines varies between books.
    if (e.location && !e.location->isEmpty())
        r.details.append({QStringLiteral("Location"), *e.location});
    if (e.isbn && !e.isbn->isEmpty())
        r.details.append({QStringLiteral("ISBN"), *e.isbn});
    r.details.append({QStringLiteral("Title ID"), e.titleId});
    r.deleteLabel = QStringLiteral("Permanently Delete Book (") + e.accessionNumber + QLatin1Char(')');
    r.dialogLines = {QStringLiteral("• Title: ") + e.title,
                     QStringLiteral("• Accession Number: ") + e.accessionNumber,
                     QStringLiteral("• Author: ") + e.author};
    return r;
}

// The key is the profile id, which checkUser and deleteUser pass to the repository. The library id
// is for display: stu-1001 becomes STU-1001 in the chips, the button and the dialog, and the
// changed form must not be used for a lookup.
DeletionRow userDeletionRow(const Profile &p)
{
    const QString role = UserRoles::toString(p.role);
    const QString id = p.libraryId.toUpper();
    const QString status = p.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive");
    DeletionRow r;
    r.key = p.id;
    r.chip = id;
    r.title = p.fullName;
    r.subtitle = QStringLiteral("Role: ") + role + QStringLiteral(" • Dept: ") +
                 (p.department ? *p.department : QStringLiteral("None")) + QStringLiteral(" • Status: ") +
                 status;
    r.headChips = {{QStringLiteral("LIBRARY ID: "), id}, {QStringLiteral("Role: "), role}};
    r.bigTitle = p.fullName;
    r.details.append({QStringLiteral("Account Status"), status});
    // Department and batch year are left out of the details when absent or empty, rather than
    // shown as blank lines.
    if (p.department && !p.department->isEmpty())
        r.details.append({QStringLiteral("Department"), *p.department});
    if (p.batchYear && !p.batchYear->isEmpty())
        r.details.append({QStringLiteral("Batch Year"), *p.batchYear});
    r.details.append({QStringLiteral("User UUID"), p.id});
    r.deleteLabel = QStringLiteral("Permanently Delete User (") + id + QLatin1Char(')');
    r.dialogLines = {QStringLiteral("• Full Name: ") + p.fullName, QStringLiteral("• Library ID: ") + id,
                     QStringLiteral("• Role: ") + role, QStringLiteral("• User ID: ") + p.id};
    // A user has no counterpart to the author line of a book, so this line is explicitly absent.
    r.secondLine.reset();
    return r;
}

QWidget *buildDeveloperConsolePage(Container &c)
{
    auto *page = new AdminDeveloperScreen;
    // Coroutines and dialog callbacks use this guard, because they can run after the page is gone.
    // Handlers connected with the page as context may use the raw pointer, since Qt disconnects
    // them when the page is destroyed.
    QPointer<AdminDeveloperScreen> guard(page);
    auto &subs = Subscriptions::of(page);
    // A child of the page, so destroying the page also ends the watches stored in it.
    auto *watches = new TabWatches(page);
    std::shared_ptr<DeveloperPasscodeStore> store;
    // Whatever the holder throws, the console still opens: it falls back to a store of its own
    // instead of passing the error to the router.
    try {
        store = c.read(developerPasscodeStoreProvider);
    } catch (...) {
        store = std::make_shared<KeychainDeveloperPasscodeStore>();
    }
    // One gate for each page, shared by the unlock handler and the passcode dialog. The
    // connections keep copies of the pointer, so it lives at least as long as they do.
    auto gate = std::make_shared<DeveloperGate>(store, DeploymentSettings::developerPasscode());
    Container *container = &c;

    const QStringList endpoints = DeploymentSettings::reachabilityEndpoints();
    // The second endpoint is the one displayed. With an empty list or a single entry, index 1 does
    // not exist and the word none is shown.
    page->setProbeTarget(QUrl(DeveloperDiagnosticService::probeUrl()).host(),
                         endpoints.size() > 1 ? QUrl(endpoints[1]).host() : QStringLiteral("none"));
    // These two watches belong to the page and run while the console is locked as well, unlike the
    // ones held in TabWatches.
    subs.add(c.watch(connectivityProvider, [page](ConnectivityState s) { page->setConnectivityState(s); }));
    subs.add(c.watch(diagnosticLogsProvider,
                     [page](const std::vector<DiagnosticLogEntry> &e) { page->setLogs(e); }));
    auto *admins = new DeveloperAdminAccountsTab([container] { return readAdmins(container); });
    admins->setObjectName(QStringLiteral("admin_dev_admin_accounts"));
    // The index is repeated in the tabShown handler, as are 7 and 8 for the deletion tabs and 5
    // for the audit explorer. Moving a tab means changing both places.
    page->setTabContent(4, admins);
    // The functions capture the container and not the page, so a deletion already under way can
    // finish, refresh the holders and report after the console has closed.
    auto *books = new DeveloperDeletionTab(
        bookTexts(), [container](QString q) { return searchBooks(container, q); },
        [container](QString key) { return checkBook(container, key); },
        [container](DeletionRow row) { return deleteBook(container, row); });
    books->setObjectName(QStringLiteral("admin_dev_book_deletion"));
    page->setTabContent(7, books);
    auto *users = new DeveloperDeletionTab(
        userTexts(), [container](QString q) { return searchUsers(container, q); },
        [container](QString key) { return checkUser(container, key); },
        [container](DeletionRow row) { return deleteUser(container, row); });
    users->setObjectName(QStringLiteral("admin_dev_user_deletion"));
    page->setTabContent(8, users);
    QPointer<DeveloperAdminAccountsTab> adminsGuard(admins);
    QObject::connect(admins, &DeveloperAdminAccountsTab::passwordRequested, page,
                     [container, page, adminsGuard](const Profile &p) {
                         // Relies on the ids set by the tabShown handler before the list was
                         // loaded. The answer decides between changing the own password and
                         // resetting someone else's.
                         const bool own = adminsGuard && adminsGuard->isOwn(p);
                         (new AdminPasswordDialog(page, container, p, own, [adminsGuard] {
                             // This callback is kept by the dialog and runs after its request has
                             // finished, when the list may no longer exist.
                             if (adminsGuard)
                                 adminsGuard->refresh();
                         }))->open();
                     });
    // The first of two handlers for this signal; it fills the tabs, and the one further down
    // manages the watches. The lists on tabs 4, 7 and 8 are refreshed at each showing. A negative
    // index matches none of the branches.
    QObject::connect(page, &AdminDeveloperScreen::tabShown, page,
                     [container, page, watches, admins, books, users](int index) {
                         // The embedded explorer reads its holders from its first showing on.
                         if (index == 5 && !watches->auditBuilt) {
                             // Marks the tab as filled, so that coming back does not replace the
                             // explorer and lose its state.
                             watches->auditBuilt = true;
                             page->setTabContent(5, buildAuditLogExplorer(*container, true));
                         }
                         if (index == 4) {
                             // Set before the refresh, so that the new rows are compared with the
                             // account signed in now.
                             admins->setOwnAccountIds(ownIds(*container));
                             admins->refresh();
                         } else if (index == 7)
                             books->refresh();
                         else if (index == 8)
                             users->refresh();
                     });

    QObject::connect(page, &AdminDeveloperScreen::unlockRequested, page,
                     [gate, guard](const QString &typed) { pagora::detach(unlock(gate, guard, typed)); });
    QObject::connect(page, &AdminDeveloperScreen::locked, page,
                     [] { VeskoNotification::info(QStringLiteral("Developer mode locked.")); });
    QObject::connect(page, &AdminDeveloperScreen::copySummaryRequested, page, [container] {
        const QString summary =
            container->read(developerDiagnosticServiceProvider)->generateSanitizedDiagnosticSummary();
        QGuiApplication::clipboard()->setText(summary);
        VeskoNotification::success(QStringLiteral("Sanitized diagnostic summary copied to clipboard."));
    });
    QObject::connect(page, &AdminDeveloperScreen::changePasscodeRequested, page,
                     [page, gate] { (new PasscodeDialog(page, gate))->open(); });
    // Matches the running watches to the tab in front. Going from tab 0 to 3 ends the health
    // watch, clears its display and starts the environment watch; the maintenance watch stays.
    // Locking then sends a negative index, which ends both the environment and the maintenance
    // watch.
    QObject::connect(page, &AdminDeveloperScreen::tabShown, page, [container, page, watches](int index) {
        const bool unlocked = index >= 0;
        if (unlocked && !watches->maintenance)
            watches->maintenance = container->watch(maintenanceConfigProvider, [page](const auto &v) {
                // A holder that is loading without a value and one that failed without a value
                // both reach the page as nullopt.
                page->setMaintenanceConfig(
                    v.valueOrNull() ? std::optional<MaintenanceConfig>(*v.valueOrNull()) : std::nullopt);
            });
        if (!unlocked)
            watches->maintenance.reset();
        if (index == 0 && !watches->health)
            watches->health =
                container->watch(systemHealthProvider, [page](const auto &v) { page->setHealth(areaOf(v)); });
        if (index != 0 && watches->health) {
            // The display is cleared together with the watch, so that no results stay on the page
            // while nothing updates them.
            watches->health.reset();
            page->clearHealth();
        }
        if (index == 3 && !watches->environment)
            watches->environment = container->watch(
                environmentMetadataProvider, [page](const auto &v) { page->setEnvironment(areaOf(v)); });
        if (index != 3 && watches->environment) {
            watches->environment.reset();
            page->clearEnvironment();
        }
    });
    QObject::connect(page, &AdminDeveloperScreen::healthRefreshRequested, page, [container] {
        container->invalidate(systemHealthProvider);
        VeskoNotification::info(QStringLiteral("Refreshing subsystem diagnostics..."));
    });
    // Invalidates the same holder as the refresh above, but without the notice.
    QObject::connect(page, &AdminDeveloperScreen::healthRetryRequested, page,
                     [container] { container->invalidate(systemHealthProvider); });
    QObject::connect(page, &AdminDeveloperScreen::environmentRefreshRequested, page,
                     [container] { container->invalidate(environmentMetadataProvider); });
    QObject::connect(page, &AdminDeveloperScreen::probeRequested, page,
                     [container, guard] { pagora::detach(probe(container, guard)); });
    QObject::connect(page, &AdminDeveloperScreen::exportLogsRequested, page, [] {
        QGuiApplication::clipboard()->setText(DiagnosticLogStore::instance().exportAllLogs());
        VeskoNotification::success(QStringLiteral("Sanitized logs exported and copied to clipboard."));
    });
    QObject::connect(page, &AdminDeveloperScreen::copyLogEntryRequested, page,
                     [](const DiagnosticLogEntry &e) {
                         QGuiApplication::clipboard()->setText(e.formatForExport());
                         VeskoNotification::info(QStringLiteral("Log entry copied."));
                     });
    // Opens a question first. The buffer is cleared in the confirmed handler and nowhere else, so
    // cancelling changes nothing.
    QObject::connect(page, &AdminDeveloperScreen::clearLogsRequested, page, [container, page] {
        auto *confirm = new ConfirmOverlay(
            page, QStringLiteral("Clear Diagnostic Logs?"),
            QStringLiteral("This will purge the local bounded in-memory diagnostic buffer."),
            QStringLiteral("Cancel"), QStringLiteral("Clear"), true);
        QObject::connect(confirm, &ConfirmOverlay::confirmed, page, [container] {
            // Goes through the holder that the page watches for its log list, and not directly to
            // the log store.
            container->notifier(diagnosticLogsProvider).clear();
            VeskoNotification::info(QStringLiteral("Diagnostic logs cleared."));
        });
        confirm->open();
    });
    // The signal hands over a reference, but saveMaintenance takes the configuration by value, so
    // the coroutine keeps its own copy while it waits.
    QObject::connect(page, &AdminDeveloperScreen::maintenanceSaveRequested, page,
                     [container, guard](const MaintenanceConfig &config) {
                         pagora::detach(saveMaintenance(container, guard, config));
                     });
    // Nothing is sent in this case; the page supplies the reason and it is shown as it stands.
    QObject::connect(page, &AdminDeveloperScreen::maintenanceSaveRefused, page,
                     [](const QString &notice) { VeskoNotification::error(notice); });
    QObject::connect(page, &AdminDeveloperScreen::maintenanceDiscardRequested, page, [page] {
        // With nothing to revert the request is dropped, so the notice below does not announce a
        // change that did not happen.
        if (!page->state().hasUnsavedMaintenanceChanges)
            return;
        page->discardMaintenance();
        VeskoNotification::info(QStringLiteral("Unsaved maintenance changes reverted."));
    });
    QObject::connect(page, &AdminDeveloperScreen::maintenancePreviewRequested, page,
                     [page](const QString &t, const QString &m, const std::optional<QDateTime> &end) {
                         openPreview(page, t, m, end);
                     });
    QObject::connect(page, &AdminDeveloperScreen::maintenanceTimePickRequested, page,
                     [page, guard](bool start, const std::optional<QDateTime> &current) {
                         // The flag start is captured with the guard and tells the page which end
                         // of the maintenance window the picked time belongs to. The guard covers
                         // a page destroyed while the dialog still holds this callback.
                         auto *dialog = new ScheduleDialog(page, current, [guard, start](QDateTime picked) {
                             if (guard)
                                 guard->setMaintenanceTime(start, picked);
                         });
                         dialog->open();
                     });
    return page;
}

namespace {

// The settings page's own password change: current, new and confirmation.
class SettingsPasswordDialog : public DialogFrame {
public:
    // Unlike AdminPasswordDialog, this form asks for the current password as well and always
    // concerns the signed-in account.
    SettingsPasswordDialog(QWidget *anchor, Container *c)
        : DialogFrame(anchor, QStringLiteral("Change Administrator Password")), m_c(c)
    {
        setObjectName(QStringLiteral("settings_password_dialog"));
        setClosesOnOutsideClick(false);
        setMaximumCardWidth(480);
        setTitleIcon(QStringLiteral("lock"), AppColors::brandGreen);
        addTitleCloseButton();
        auto *body = new QWidget;
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(
            makeLabel(QStringLiteral("Your current password is required to verify identity before saving "
                                     "changes."),
                      AppTheme::inter(13), AppColors::greyText, nullptr, Qt::AlignLeft, true));
        m_error = makeLabel({}, AppTheme::inter(13, QFont::Medium), AppColors::bannerErrorText, nullptr,
                            Qt::AlignLeft, true);
        m_error->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 8px; }")
                                   .arg(AppColors::bannerErrorFill.name()));
        m_error->hide();
        l->addWidget(m_error);
        // The label stands above the field and the hint goes to the field itself, so they are
        // separate arguments here. As in the other dialogs, the helper assigns the otherwise
        // uninitialised member pointers.
        auto field = [&](const QString &label, const QString &hint, AppTextField *&f, QLabel *&err) {
            l->addWidget(makeLabel(label, AppTheme::inter(12, QFont::DemiBold), AppColors::greyText));
            f = new AppTextField(hint, true);
            f->addVisibilityToggle();
            l->addWidget(f);
            err = makeLabel({}, AppTheme::inter(12), AppColors::errorRed);
            err->hide();
            l->addWidget(err);
        };
        field(QStringLiteral("Current Password"), QStringLiteral("Enter your current password"), m_current,
              m_currentError);
        // The number in the hint is text for the user. The rule itself is applied by
        // validateOwnPassword, so a change there has to be repeated here.
        field(QStringLiteral("New Password"), QStringLiteral("Minimum 6 characters"), m_next, m_nextError);
        field(QStringLiteral("Confirm New Password"), QStringLiteral("Re-enter your new password"), m_confirm,
              m_confirmError);
        setBody(body);
        auto *cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text);
        auto *save = new AppButton(QStringLiteral("Update Password"));
        save->setObjectName(QStringLiteral("settings_update_password"));
        setBusyText(QStringLiteral("Verifying & Saving..."));
        addAction(cancel);
        addAction(save);
        QObject::connect(cancel, &AppButton::clicked, this, [this] { reject(); });
        QObject::connect(save, &AppButton::clicked, this, [this] { pagora::detach(submit(QPointer(this))); });
    }

private:
    static void show(QLabel *l, const std::optional<QString> &t)
    {
        l->setText(t.value_or(QString()));
        l->setVisible(t.has_value());
    }
    // Follows the pattern of the other dialogs: check the fields, mark the dialog busy, wait, and
    // then look whether it still exists. It is static for the same reason as in PasscodeDialog.
    static QCoro::Task<void> submit(QPointer<SettingsPasswordDialog> self)
    {
        const DeveloperConsoleRules::PasswordErrors e = DeveloperConsoleRules::validateOwnPassword(
            self->m_current->text(), self->m_next->text(), self->m_confirm->text());
        show(self->m_currentError, e.current);
        show(self->m_nextError, e.next);
        show(self->m_confirmError, e.confirmation);
        if (!e.ok())
            co_return;
        // Set before the request starts and taken back on failure alone; on success the dialog
        // closes instead.
        self->setBusy(true);
        self->m_error->hide();
        Container *c = self->m_c;
        QString failure;
        bool ok = false;
        try {
            // Both passwords are sent without spaces at their ends, although validation saw them
            // as typed. The texts are read before the coroutine is suspended, so the fields need
            // not survive the wait.
            co_await AppAuth::updateMemberPassword(*c, self->m_current->text().trimmed(),
                                                   self->m_next->text().trimmed());
            ok = true;
        } catch (const std::exception &ex) {
            failure = DeveloperConsoleRules::withoutExceptionPrefix(pagora::errorText(ex));
        }
        // The password may already have been changed when the dialog is gone, but no message
        // follows.
        if (!self)
            co_return;
        if (ok) {
            self->closeNow(Accepted);
            VeskoNotification::success(QStringLiteral("Administrator password updated successfully."));
            co_return;
        }
        // The typed texts are left in the fields, so the user can correct one and send again.
        self->setBusy(false);
        self->m_error->setText(failure);
        self->m_error->show();
    }

    Container *m_c;
    QLabel *m_error;
    AppTextField *m_current, *m_next, *m_confirm;
    QLabel *m_currentError, *m_nextError, *m_confirmError;
};

} // namespace

// Wires the settings page to the signed-in profile, the workspace mode and the opening hours. As
// with the console, the page is returned without a parent set here and the container must outlive
// it.
QWidget *buildSettingsPage(Container &c)
{
    auto *page = new AdminSettingsScreen;
    auto &subs = Subscriptions::of(page);
    subs.add(AppAuth::watch(c, [page](const AuthState &s) { page->setProfile(s.profile); }));
    subs.add(c.watch(workspaceModeProvider, [page](AdminWorkspaceMode m) { page->setMode(m); }));
    subs.add(c.watch(openingSchedulesProvider, [page](const AsyncValue<QList<LibraryOpeningSchedule>> &v) {
        SettingsHours hours;
        // Counts as loading just while there is nothing to show. During a re-run with earlier
        // rows, isLoading and hasValue are both true, so loading is false and the rows below stay
        // visible.
        hours.loading = v.isLoading() && !v.hasValue() && !v.hasError();
        // An error is passed on when there are no rows to fall back on; a failed re-run that kept
        // its rows shows those instead.
        if (v.hasError() && !v.hasValue())
            hours.error = v.errorText();
        if (const auto *rows = v.valueOrNull())
            hours.rows = *rows;
        page->setHours(hours);
    }));
    Container *container = &c;
    QObject::connect(page, &AdminSettingsScreen::modeChosen, page, [container](AdminWorkspaceMode mode) {
        // The page is not updated directly: the new mode goes into the holder, and the watch above
        // hands it back to the page.
        container->notifier(workspaceModeProvider).setMode(mode);
        VeskoNotification::info(mode == AdminWorkspaceMode::admin
                                    ? QStringLiteral("Default view set to Admin.")
                                    : QStringLiteral("Default view set to Librarian."));
    });
    QObject::connect(page, &AdminSettingsScreen::changePasswordRequested, page,
                     [page, container] { (new SettingsPasswordDialog(page, container))->open(); });
    return page;
}
