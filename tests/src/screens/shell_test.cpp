/*
 * Builds the admin frame around blank pages and checks what it derives from a path, a workspace
 * mode and an optional profile: title, highlighted item, sidebar and account card. The shell does
 * not navigate or sign out by itself; it emits navigateRequested and signOutConfirmed, which the
 * tests capture with spies. Some reactions, such as leaving a dashboard on a narrow window or
 * removing a dialog with its page, come through the event loop, so those tests wait.
 */
#include "async/testing.h"
#include "core/widgets/app_button.h"
#include "core/widgets/confirm_overlay.h"

#include "features/admin/screens/admin_shell.h"
#include "features/admin/screens/placeholder_page.h"
#include "features/admin/widgets/header_mode_switcher.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Mode = AdminWorkspaceMode;

TEST(AdminShell, CurrentDestination)
{
    // Title and highlight are worked out separately. Circulation in admin mode has a title but no
    // item in that mode's sidebar, so nothing is highlighted. A path with no destination of its
    // own, such as /admin/reservations, falls back to the current mode's dashboard. A trailing
    // slash is ignored, and /admin/books/copy-7 counts as Books because it lies below
    // /admin/books.
    const struct {
        const char *path;
        Mode mode;
        const char *label;
        const char *selected; // sidebar item highlighted; "" none
    } cases[] = {
        {"/admin", Mode::admin, "Dashboard", "/admin"},
        {"/admin/", Mode::admin, "Dashboard", "/admin"},
        {"/admin/users", Mode::admin, "Users", "/admin/users"},
        {"/admin/users/", Mode::admin, "Users", "/admin/users"},
        {"/admin/circulation", Mode::admin, "Circulation", ""},
        {"/admin/sessions", Mode::librarian, "Library Sessions", ""},
        {"/admin/reservations", Mode::admin, "Dashboard", "/admin"},
        {"/admin/reservations", Mode::librarian, "Dashboard", "/admin/librarian-dashboard"},
        {"/admin/audit-logs", Mode::admin, "Dashboard", "/admin"},
        {"/admin/books/copy-7", Mode::librarian, "Books", "/admin/books"},
        {"/admin/librarian-dashboard", Mode::librarian, "Dashboard", "/admin/librarian-dashboard"},
    };
    for (const auto &c : cases) {
        AdminShell shell(new QWidget, QString::fromLatin1(c.path), c.mode, std::nullopt);
        EXPECT_EQ(shell.headerTitle(), QString::fromLatin1(c.label)) << c.path;
        EXPECT_EQ(shell.selectedRoute(), QString::fromLatin1(c.selected)) << c.path;
    }
}

TEST(AdminShell, SidebarSections)
{
    AdminShell admin(new QWidget, QStringLiteral("/admin"), Mode::admin, std::nullopt);
    // Section headings and items come back in one flat list, in display order. SYSTEM heads two
    // separate groups, so a heading cannot serve as a unique key.
    EXPECT_EQ(admin.sidebarEntries(),
              (QStringList{"MANAGEMENT", "Dashboard", "Users", "Library Sessions", "Reports", "Notifications",
                           "SYSTEM", "Settings", "Bulk Operations", "SYSTEM", "Developer"}));
    AdminShell librarian(new QWidget, QStringLiteral("/admin/books"), Mode::librarian, std::nullopt);
    EXPECT_EQ(librarian.sidebarEntries(),
              (QStringList{"OPERATIONS", "Dashboard", "Books", "Circulation", "Charges", "Clearance"}));
}

TEST(AdminShell, AccountCard)
{
    Profile p;
    p.fullName = QStringLiteral("  zainab Musa");
    p.libraryId = QStringLiteral("admin07");
    // The card holds the initial, name and ID line. The initial skips leading blanks and is
    // upper-cased, so "  zainab Musa" gives "Z", though the name keeps its blanks. Placeholders
    // for name and ID appear just when there is no profile; an empty profile keeps its empty
    // values and still gets the initial "A".
    const struct {
        std::optional<Profile> profile;
        QStringList card;
    } cases[] = {
        {std::nullopt, {"A", "Admin User", "ID: ADMIN"}},
        {p, {"Z", "  zainab Musa", "ID: ADMIN07"}},
        {Profile{}, {"A", "", "ID: "}},
    };
    for (const auto &c : cases) {
        AdminShell shell(new QWidget, QStringLiteral("/admin"), Mode::admin, c.profile);
        EXPECT_EQ(shell.accountCard(), c.card);
    }
}

TEST(AdminShell, AccountCardElidesWhatDoesNotFit)
{
    const struct {
        const char *name;
        const char *id;
        bool cut;
    } cases[] = {
        {"Library Administrator of the Northern Campus", "lib-admin-000123456789-north", true},
        {"Ada Obi", "lib-7", false},
    };
    for (const auto &c : cases) {
        Profile p;
        p.fullName = QString::fromUtf8(c.name);
        p.libraryId = QString::fromUtf8(c.id);
        AdminShell shell(new QWidget, QStringLiteral("/admin"), Mode::admin, p);
        // Eliding depends on real label widths, so the shell needs a size, has to be shown and
        // must process its layout events before the labels are measured.
        shell.resize(1280, 800);
        shell.show();
        QCoreApplication::processEvents();
        // The ID is elided after it has been prefixed and upper-cased, so the comparison text is
        // built the same way: "lib-7" becomes "ID: LIB-7".
        const std::pair<const char *, QString> labels[] = {
            {"accountName", p.fullName}, {"accountId", QStringLiteral("ID: ") + p.libraryId.toUpper()}};
        for (const auto &[object, full] : labels) {
            auto *label = shell.findChild<QLabel *>(QString::fromLatin1(object));
            ASSERT_NE(label, nullptr) << object;
            // Measured with the label's own font, so the check holds whichever font the machine
            // provides.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                << object;
            if (c.cut) {
                EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
                // Dropping the ellipsis must leave the beginning of the full text, which shows
                // that the cut is made at the end and not in the middle.
                EXPECT_TRUE(full.startsWith(label->text().chopped(1))) << label->text().toStdString();
                EXPECT_EQ(label->toolTip(), full);
            } else {
                EXPECT_EQ(label->text(), full);
                // The tooltip is there to reveal hidden text, so a label that fits must not have
                // one.
                EXPECT_TRUE(label->toolTip().isEmpty());
            }
        }
        EXPECT_EQ(shell.accountCard().value(1), p.fullName); // the card keeps the whole text
    }
}

TEST(AdminShell, SelectingTheCurrentPageDoesNothing)
{
    AdminShell shell(new QWidget, QStringLiteral("/admin/users"), Mode::admin, std::nullopt);
    QSignalSpy go(&shell, &AdminShell::navigateRequested);
    // Entries 1 and 3 are Users and Reports, so this test depends on the order of the destination
    // list. Users is the page already open and must not be requested again.
    shell.onSelectDestination(kAdminModeDestinations()[1]);
    EXPECT_TRUE(go.isEmpty());
    shell.onSelectDestination(kAdminModeDestinations()[3]);
    ASSERT_EQ(go.count(), 1);
    EXPECT_EQ(go[0][0].toString(), QStringLiteral("/admin/reports"));
}

TEST(AdminShell, SignOutConfirmation)
{
    QWidget window;
    window.resize(1280, 720);
    auto *shell = new AdminShell(new QWidget, QStringLiteral("/admin"), Mode::admin, std::nullopt, &window);
    shell->resize(1280, 720);
    window.show();
    QSignalSpy out(shell, &AdminShell::signOutConfirmed);

    // Each call opens a new question, and the earlier dialog pointer is not used after it has been
    // answered.
    ConfirmOverlay *dialog = shell->confirmLogout();
    EXPECT_EQ(dialog->title(), QStringLiteral("Sign Out"));
    EXPECT_EQ(dialog->text(), QStringLiteral("Are you sure you want to sign out of the Admin portal?"));
    dialog->cancelButton()->click();
    EXPECT_TRUE(out.isEmpty());

    dialog = shell->confirmLogout();
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5)); // outside the card
    EXPECT_TRUE(out.isEmpty());

    dialog = shell->confirmLogout();
    dialog->confirmButton()->click();
    // One spy watches all three answers, so a count of 1 proves that cancelling and clicking
    // outside the card did not sign out.
    EXPECT_EQ(out.count(), 1);
}

TEST(AdminShell, ConfirmationGoesWithItsPage)
{
    QWidget window;
    window.resize(1280, 720);
    auto *shell = new AdminShell(new QWidget, QStringLiteral("/admin"), Mode::admin, std::nullopt, &window);
    window.show();
    // QPointer becomes null when its object is destroyed, so the test can watch the dialog without
    // touching freed memory. Waiting allows for a deletion that happens later in the event loop.
    QPointer<ConfirmOverlay> dialog = shell->confirmLogout();
    delete shell; // the router replaced the page
    pagora::testing::runUntil([&] { return dialog.isNull(); });
}

TEST(AdminShell, NarrowLayoutLeavesTheDashboards)
{
    // On a narrow window both dashboards give way to circulation, while an ordinary page such as
    // sessions stays where it is.
    const struct {
        const char *path;
        bool leaves;
    } cases[] = {{"/admin", true}, {"/admin/librarian-dashboard", true}, {"/admin/sessions", false}};
    for (const auto &c : cases) {
        AdminShell shell(new QWidget, QString::fromLatin1(c.path), Mode::librarian, std::nullopt);
        QSignalSpy go(&shell, &AdminShell::navigateRequested);
        shell.resize(700, 600);
        shell.show();
        EXPECT_FALSE(shell.isWide());
        EXPECT_TRUE(go.isEmpty()); // only after the frame
        // One pass through the event loop lets the delayed request go out. For sessions the same
        // wait is what makes an empty spy meaningful.
        pagora::testing::runUntil([] { return true; });
        QCoreApplication::processEvents();
        if (c.leaves) {
            ASSERT_EQ(go.count(), 1) << c.path;
            EXPECT_EQ(go[0][0].toString(), QStringLiteral("/admin/circulation"));
        } else {
            EXPECT_TRUE(go.isEmpty()) << c.path;
        }
    }
    // The limit is inclusive: 900 is still wide and 899 is narrow.
    for (const auto &[width, wide] : {std::pair{900, true}, std::pair{899, false}}) {
        AdminShell shell(new QWidget, QStringLiteral("/admin/users"), Mode::admin, std::nullopt);
        shell.resize(width, 600);
        shell.show();
        EXPECT_EQ(shell.isWide(), wide) << width;
    }
}

TEST(HeaderModeSwitcher, ChoosingTheCurrentModeDoesNothing)
{
    HeaderModeSwitcher switcher(Mode::admin);
    QSignalSpy chosen(&switcher, &HeaderModeSwitcher::modeChosen);
    // The switcher compares the choice with the mode it was built with, so picking the active mode
    // emits nothing and a listener does not have to filter repeats.
    switcher.onSelectMode(Mode::admin);
    EXPECT_TRUE(chosen.isEmpty());
    switcher.onSelectMode(Mode::librarian);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].value<AdminWorkspaceMode>(), Mode::librarian);
}

} // namespace
