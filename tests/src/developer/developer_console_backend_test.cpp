// The developer console and the settings page as the program wires them, against the local backend.
#include "async/testing.h"
#include "core/config/app_preferences.h"
#include "core/maintenance/maintenance_providers.h"
#include "core/services/connectivity_service.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "features/admin/developer_routes.h"
#include "features/admin/providers/developer_console_provider.h"
#include "features/admin/repositories/developer_console_repository.h"
#include "features/admin/screens/admin_developer_screen.h"
#include "features/admin/screens/admin_settings_screen.h"
#include "features/admin/widgets/developer_admin_accounts_tab.h"
#include "features/admin/widgets/developer_deletion_tab.h"
#include "features/auth/providers/app_auth.h"
#include "local_backend.h"
#include "qt_print.h"
#include "services/supabase/supabase_service.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <backend_client/supabase.h>
#include <gtest/gtest.h>

namespace {

using pagora::test::LocalBackend;
using pagora::testing::LoopOptions;
using pagora::testing::runUntil;

// For the waits that depend on the local backend, whose answers need real round trips rather than
// a short delay known beforehand.
const LoopOptions slow{std::chrono::seconds(30), std::chrono::seconds(5)};

// Reads give an empty optional and writes are dropped, so no passcode is ever remembered. One test
// can't leave an unlocked console to the next, and SetUp has to send the passcode each time.
class MemoryStore : public DeveloperPasscodeStore {
public:
    QCoro::Task<std::optional<QString>> read() override { co_return std::optional<QString>(); }
    QCoro::Task<void> write(QString) override { co_return; }
};

// The accounts and the database are shared by the whole suite, while container and page are built
// anew for each test. Rows written by one test stay for the next, which is why the tests use
// library ids of their own (2026lib71, 72, 73).
class ConsoleBackendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Static, because QTemporaryDir removes its directory when destroyed, and the config home
        // and the preferences file must last as long as the tests.
        static QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        // QApplication keeps a reference to argc and uses argv for its whole life, so both must
        // outlive this function.
        static int argc = 1;
        static char name[] = "developer_console_backend_test";
        static char *argv[] = {name, nullptr};
        // A process may hold only one application object, so an existing one is reused.
        if (!QApplication::instance())
            new QApplication(argc, argv);
        LocalBackend &b = LocalBackend::instance();
        // Taken from the backend itself, so that a password reset made through the console can be
        // checked by signing in with db().temporaryPassword().
        qputenv("PAGORA_TEMPORARY_PASSWORD", b.temporaryPassword().c_str());
        qputenv("PAGORA_MAIL_DOMAIN", b.mailDomain().c_str());
        // Must stay equal to the code SetUp sends with unlockRequested, or the wait for
        // isAuthenticated there isn't met.
        qputenv("PAGORA_DEVELOPER_PASSCODE", "dev-code-42");
        AppPreferences::setFileForTesting(home.filePath(QStringLiteral("prefs.ini")));
        // Two administrators: the first signs in for every test, the second is the one whose
        // password gets reset. With a single account the reset would spoil the sign-in of the
        // tests after it.
        admin = b.createUser("console-admin", "ADMIN", true, false, "Consoles2026");
        other = b.createUser("console-admin2", "ADMIN", true, false, "OtherAdmin2026");
        pagora::testing::runTask(SupabaseService::initialize(QString::fromStdString(b.url()),
                                                             QString::fromStdString(b.anonKey())));
    }
    // The order matters: the overrides go in with the container, the sign-in must have brought a
    // profile before the page is built, and the page must be unlocked before a test picks a tab.
    void SetUp() override
    {
        // Connectivity is fixed to online so that the outcome doesn't hang on the network state of
        // the machine running the tests.
        container = std::make_unique<pagora::state::Container>(std::vector<pagora::state::Override>{
            connectivityProvider.overrideWithState(ConnectivityState::online),
            developerPasscodeStoreProvider.overrideWithValue(
                std::shared_ptr<DeveloperPasscodeStore>(std::make_shared<MemoryStore>()))});
        AppAuth::signIn(*container, QStringLiteral("console-admin"), QStringLiteral("Consoles2026"));
        runUntil([&] { return AppAuth::read(*container).profile.has_value(); }, slow);
        // The cast is unchecked, so the builder has to return an AdminDeveloperScreen. The fixture
        // owns the page from here on.
        page.reset(static_cast<AdminDeveloperScreen *>(buildDeveloperConsolePage(*container)));
        page->resize(1300, 900);
        page->show();
        emit page->unlockRequested(QStringLiteral("dev-code-42"));
        runUntil([&] { return page->state().isAuthenticated; }, slow);
    }
    // The page was built from the container, so it has to go first.
    void TearDown() override
    {
        page.reset();
        container.reset();
    }
    static LocalBackend &db() { return LocalBackend::instance(); }
    // Looks through the whole tree below the page by object name. The result is null when no child
    // has both that name and that type, for instance before its tab has been built.
    template <class T> T *child(const char *name) { return page->findChild<T *>(QString::fromLatin1(name)); }

    static inline LocalBackend::User admin;
    static inline LocalBackend::User other;
    std::unique_ptr<pagora::state::Container> container;
    std::unique_ptr<AdminDeveloperScreen> page;
};

TEST_F(ConsoleBackendTest, AdminListHoldsOnlyAdministratorsAndUserSearchNeverShowsThem)
{
    // A student gives the administrator list somebody to leave out.
    db().createUser("2026lib71", "STUDENT");
    const QList<Profile> admins = pagora::testing::runTask(fetchAdminProfiles(SupabaseService::client()));
    QStringList ids;
    for (const Profile &p : admins) {
        EXPECT_EQ(p.role, UserRole::admin);
        ids << p.libraryId;
    }
    // Comparing with a sorted copy checks the order by library id without naming the accounts that
    // happen to be in the database.
    QStringList sorted = ids;
    sorted.sort();
    EXPECT_EQ(ids, sorted);
    // Keeps the checks above from passing on an empty list, which would satisfy both the role loop
    // and the order.
    EXPECT_TRUE(ids.contains("console-admin2"));

    page->selectTab(8);
    auto *users = child<DeveloperDeletionTab>("admin_dev_user_deletion");
    ASSERT_NE(users, nullptr);
    // The last two queries aim at the administrators' own library ids, one of them in capitals, so
    // their rows would turn up here if the search let them through.
    for (const QString &query :
         {QStringLiteral(""), QStringLiteral("console-admin"), QStringLiteral("CONSOLE")}) {
        SCOPED_TRACE(query.toStdString());
        users->setSearchText(query);
        // Relies on setSearchText raising isSearching before it returns; otherwise the wait would
        // end at once on the rows of the previous query.
        runUntil([&] { return !users->isSearching(); }, slow);
        for (const DeletionRow &row : users->rows())
            EXPECT_FALSE(row.subtitle.startsWith("Role: ADMIN")) << row.chip.toStdString();
    }
}

TEST_F(ConsoleBackendTest, MistakenAccountDeletedAndUnableToSignIn)
{
    const LocalBackend::User mistake = db().createUser("2026lib72", "STUDENT");
    page->selectTab(8);
    auto *users = child<DeveloperDeletionTab>("admin_dev_user_deletion");
    users->setSearchText(QStringLiteral("2026lib72"));
    // Waiting for the row as well as for the end of the search keeps front() below from reading an
    // empty list.
    runUntil([&] { return !users->isSearching() && users->rows().size() == 1; }, slow);
    users->select(users->rows().front());
    runUntil([&] { return !users->isChecking(); }, slow);
    ASSERT_TRUE(users->verdict() && users->verdict()->canDelete)
        << users->verdict()->reason.value_or("").toStdString();
    users->requestDeletion();
    AppButton *confirm = nullptr;
    // The confirmation appears some time after the request, so the predicate looks again on each
    // round and keeps the button it finds for the click below.
    runUntil(
        [&] { return (confirm = page->findChild<AppButton *>("dev_deletion_confirm_button")) != nullptr; },
        slow);
    confirm->click();
    // isDeleting alone could still be false just after the click, before the work has begun; the
    // cleared selection shows that the deletion went through.
    runUntil([&] { return !users->isDeleting() && !users->selection(); }, slow);
    // Asks the database rather than the page: the profile row must be gone, and the login with it.
    EXPECT_EQ(db().sql("SELECT count(*) FROM public.profiles WHERE id = $1::uuid", {mistake.id}).at(0), "0");
    EXPECT_ANY_THROW(db().signIn(mistake));
}

TEST_F(ConsoleBackendTest, CopyWithReturnedLoansDeletedAndRefusalsShown)
{
    const std::string category =
        db().sql("INSERT INTO public.categories (code, name) VALUES ('DV', 'Dev Test') "
                 "RETURNING id")
            .at(0);
    // Parameters are passed as strings, hence the casts to uuid in the statements.
    const std::string title =
        db().sql("INSERT INTO public.book_titles (title, author, category_id, price) VALUES "
                 "('Console Book', 'Ada', $1::uuid, 100) RETURNING id",
                 {category})
            .at(0);
    const LocalBackend::User reader = db().createUser("2026lib73", "STUDENT");
    for (const char *code : {"DV-01", "DV-02"})
        db().sql("INSERT INTO public.book_copies (accession_number, title_id, status) VALUES ($1, $2::uuid, "
                 "'AVAILABLE')",
                 {code, title});
    // Three finished loans for DV-01. The number comes back in the verdict text and in the loan
    // count after the deletion.
    for (int i = 0; i < 3; ++i)
        db().sql("INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, status, due_date, "
                 "return_date) VALUES ('DV-01', $1::uuid, $2::uuid, 'RETURNED', now(), now())",
                 {reader.id, admin.id});
    // DV-02 is the copy that must be refused: its status and its active loan are set together so
    // that the two agree.
    db().sql("UPDATE public.book_copies SET status = 'ISSUED' WHERE accession_number = 'DV-02'");
    db().sql(
        "INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, status, due_date) VALUES "
        "('DV-02', $1::uuid, $2::uuid, 'ACTIVE', now() + interval '7 days')",
        {reader.id, admin.id});

    page->selectTab(7);
    auto *books = child<DeveloperDeletionTab>("admin_dev_book_deletion");
    books->setSearchText(QStringLiteral("Console Book"));
    runUntil([&] { return !books->isSearching() && books->rows().size() == 2; }, slow);
    EXPECT_EQ(books->rows().front().key, "DV-02"); // highest accession number first
    books->select(books->rows().front());
    runUntil([&] { return !books->isChecking(); }, slow);
    ASSERT_TRUE(books->verdict());
    EXPECT_FALSE(books->verdict()->canDelete);
    EXPECT_FALSE(books->deleteButton()->isEnabled());

    // With the highest number first, the last of the two rows is DV-01, whose loans are all
    // returned.
    books->select(books->rows().back());
    runUntil([&] { return !books->isChecking(); }, slow);
    ASSERT_TRUE(books->verdict() && books->verdict()->canDelete);
    auto *text = books->findChild<QLabel *>("dev_deletion_verdict_text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "No active obligations found. Book has 3 completed loan(s).");
    books->requestDeletion();
    AppButton *confirm = nullptr;
    runUntil(
        [&] { return (confirm = page->findChild<AppButton *>("dev_deletion_confirm_button")) != nullptr; },
        slow);
    confirm->click();
    runUntil([&] { return !books->isDeleting() && !books->selection(); }, slow);
    // a copy with history is withdrawn: gone from every list, its loans stay on record
    EXPECT_EQ(
        db().sql("SELECT count(*) FROM public.book_copies WHERE accession_number = 'DV-01' AND withdrawn_at "
                 "IS NULL")
            .at(0),
        "0");
    EXPECT_EQ(db().sql("SELECT count(*) FROM public.loans WHERE accession_number = 'DV-01'").at(0), "3");
    // The list is searched again after the deletion; of the two copies only DV-02 may be left.
    runUntil([&] { return !books->isSearching(); }, slow);
    ASSERT_EQ(books->rows().size(), 1);
}

TEST_F(ConsoleBackendTest, ResetAdministratorSignsInWithTheTemporaryPassword)
{
    page->selectTab(4);
    auto *tab = child<DeveloperAdminAccountsTab>("admin_dev_admin_accounts");
    ASSERT_NE(tab, nullptr);
    // Put together by hand instead of being read from the list; the id ties it to the second
    // administrator's account.
    Profile target;
    target.id = QString::fromStdString(other.id);
    target.libraryId = QStringLiteral("console-admin2");
    target.fullName = QStringLiteral("Second Admin");
    EXPECT_FALSE(tab->isOwn(target));
    // Sends the signal directly, as if the row's own control had been used.
    emit tab->passwordRequested(target);
    AppButton *reset = nullptr;
    runUntil(
        [&] { return (reset = page->findChild<AppButton *>("admin_dev_save_admin_password")) != nullptr; },
        slow);
    EXPECT_EQ(reset->text(), "Reset Password");
    reset->click();
    // The dialog's end is seen by its button no longer being found, so the pointer in reset must
    // not be used after this.
    runUntil([&] { return page->findChild<AppButton *>("admin_dev_save_admin_password") == nullptr; }, slow);
    EXPECT_NO_THROW(db().signIn(other.email, db().temporaryPassword()));
    // sql() gives strings, so the flag is cast to text and compared with "true". It makes the
    // administrator choose a new password after the reset.
    EXPECT_EQ(
        db().sql("SELECT requires_password_change::text FROM public.profiles WHERE id = $1::uuid", {other.id})
            .at(0),
        "true");
}

TEST_F(ConsoleBackendTest, MaintenanceSaveTrimsAndClearsAnEmptiedTime)
{
    // Emptied before the tab is opened, so the form starts without an earlier notice and the query
    // below, which has no WHERE, can expect exactly one row.
    db().sql("DELETE FROM public.system_maintenance");
    page->selectTab(6);
    // Texts set before the form has taken its stored values could be overwritten by them.
    runUntil([&] { return page->state().maintenanceFormInitialized; }, slow);
    auto *title = child<AppTextField>("admin_dev_maintenance_title");
    auto *message = child<AppTextField>("admin_dev_maintenance_message");
    title->setText(QStringLiteral("  Upgrade night  "));
    message->setText(QStringLiteral("  Back by morning.  "));
    const QDateTime start = QDateTime::currentDateTime().addDays(1);
    page->setMaintenanceTime(true,
                             QDateTime(start.date(), QTime(start.time().hour(), start.time().minute())));
    // The end is set first and then taken away, so that clearing a time is tested and not merely a
    // time that was never set.
    page->setMaintenanceTime(false, start.addDays(1));
    page->setMaintenanceTime(false, std::nullopt);
    child<AppButton>("admin_dev_maintenance_save")->click();
    runUntil(
        [&] { return !page->state().isSavingMaintenance && !page->state().hasUnsavedMaintenanceChanges; },
        slow);
    // One string per row makes a single comparison enough. concat_ws skips nulls, so a missing
    // title or message would drop out of the string and fail the comparison too.
    const std::vector<std::string> row = db().sql(
        "SELECT concat_ws('|', title, message, (end_time IS NULL)::text, updated_by::text, "
        "to_char(start_time AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI')) FROM public.system_maintenance");
    ASSERT_EQ(row.size(), 1u);
    // Both sides are brought to UTC and cut to the minute, so the result doesn't depend on the
    // time zone of the machine or of the database session.
    const QString expectedStart = QDateTime(start.date(), QTime(start.time().hour(), start.time().minute()))
                                      .toUTC()
                                      .toString("yyyy-MM-dd HH:mm");
    EXPECT_EQ(QString::fromStdString(row[0]), QStringLiteral("Upgrade night|Back by morning.|true|") +
                                                  QString::fromStdString(admin.id) + "|" + expectedStart);
    EXPECT_EQ(page->state().maintenanceTitle, QStringLiteral("Upgrade night"));
}

TEST_F(ConsoleBackendTest, SettingsPasswordDialogShowsAWrongCurrentPassword)
{
    // Owned by the test, so it is destroyed before TearDown drops the container it was built from.
    std::unique_ptr<QWidget> settings(buildSettingsPage(*container));
    settings->resize(1000, 900);
    settings->show();
    emit static_cast<AdminSettingsScreen *>(settings.get())->changePasswordRequested();
    QList<AppTextField *> fields;
    // The fields are told apart by position: the current password first, then the new one twice.
    runUntil([&] { return (fields = settings->findChildren<AppTextField *>()).size() >= 3; }, slow);
    fields[0]->setText(QStringLiteral("NotMyPassword1"));
    fields[1]->setText(QStringLiteral("BrandNew2026"));
    fields[2]->setText(QStringLiteral("BrandNew2026"));
    settings->findChild<AppButton *>("settings_update_password")->click();
    QLabel *error = nullptr;
    runUntil(
        [&] {
            // Looks through the labels anew on each round, because the error only shows once the
            // backend has refused the password. A hidden label doesn't count.
            for (QLabel *l : settings->findChildren<QLabel *>())
                if (l->isVisible() && l->text() == QStringLiteral("Current password is incorrect."))
                    error = l;
            return error != nullptr;
        },
        slow);
    EXPECT_NE(error, nullptr);
}

} // namespace
