/*
 * Tests the users screen on its own by handing it directory results and filters directly, with no
 * provider or repository behind it. setDirectory supplies the rows and the total, setFilter the
 * page and the search fields, and accessors report the layout, selection and pager that follow.
 * The selection belongs to the screen and survives a new directory result, while actions such as
 * the bulk cards leave it as signals.
 */
#include "async/exception.h"
#include "core/widgets/app_button.h"
#include "features/admin/screens/admin_users_screen.h"
#include "qt_print.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using pagora::state::AsyncValue;

// The number is padded to two digits in the Library ID, so member(3) is id3 with 2026lib03 and
// sorting by text follows the numbers.
Profile member(int n, UserRole role = UserRole::student)
{
    Profile p;
    p.id = QStringLiteral("id%1").arg(n);
    p.libraryId = QStringLiteral("2026lib%1").arg(n, 2, 10, QLatin1Char('0'));
    p.fullName = QStringLiteral("Member %1").arg(n);
    p.role = role;
    p.isActive = true;
    return p;
}

// The number of rows and the total are separate, so a page of 15 can belong to a directory of 16.
UserDirectoryResult pageOf(int count, int total)
{
    UserDirectoryResult r;
    for (int i = 1; i <= count; ++i)
        r.users << member(i);
    r.total = total;
    return r;
}

// The screen's column is its width less the scroll bar and two 24 px margins.
int widthForColumn(AdminUsersScreen &s, int column)
{
    // The events are processed before measuring, because the viewport has its real width only
    // after the layout has run.
    s.resize(1200, 800);
    QApplication::processEvents();
    // The difference is independent of the column wanted. If the viewport were 1185 wide, the
    // column would be 1137 and the chrome 63, so a column of 750 would need a window of 813.
    const int chrome =
        s.width() - (s.findChild<QWidget *>(QStringLiteral("qt_scrollarea_viewport"))->width() - 48);
    return column + chrome;
}

TEST(AdminUsersScreen, Breakpoints)
{
    AdminUsersScreen s;
    s.setDirectory(AsyncValue<UserDirectoryResult>::data(pageOf(3, 3)));
    s.show();
    struct Case {
        const char *name;
        int column;
        bool table;
        bool oneRow;
        int columns;
    };
    // Three limits, each tested at the limit and one pixel below: the filter bar takes one row
    // from 750, the table appears from 850, and the summary goes from two to four columns at 1000.
    const Case cases[] = {
        {"749", 749, false, false, 2}, {"750", 750, false, true, 2}, {"849", 849, false, true, 2},
        {"850", 850, true, true, 2},   {"999", 999, true, true, 2},  {"1000", 1000, true, true, 4},
    };
    for (const Case &c : cases) {
        s.resize(widthForColumn(s, c.column), 800);
        QApplication::processEvents();
        EXPECT_EQ(s.showsTable(), c.table) << c.name;
        EXPECT_EQ(s.filterBarInOneRow(), c.oneRow) << c.name;
        EXPECT_EQ(s.summaryColumns(), c.columns) << c.name;
    }
}

TEST(AdminUsersScreen, SelectionHeaderIsTriStateAndBarBoxIsNot)
{
    AdminUsersScreen s;
    s.resize(1300, 800);
    s.setDirectory(AsyncValue<UserDirectoryResult>::data(pageOf(3, 3)));
    s.show();
    QApplication::processEvents();
    // The header box is part of the table, so the checks below mean something only in the table
    // layout.
    ASSERT_TRUE(s.showsTable());
    EXPECT_EQ(s.selectionText(), QStringLiteral("Select members for bulk operations"));
    EXPECT_FALSE(s.bulkButton()->isEnabled());
    EXPECT_EQ(s.bulkButton()->text(), QStringLiteral("Bulk ID Cards (0)"));

    s.toggleUserSelection(QStringLiteral("id2"));
    EXPECT_EQ(s.headerCheckState(), Qt::PartiallyChecked);
    // With one of three members ticked the header is partial, but the bar's box has two states and
    // stays unticked until the whole page is selected.
    EXPECT_FALSE(s.selectionBarChecked());
    EXPECT_EQ(s.selectionText(), QStringLiteral("1 member selected"));
    s.toggleUserSelection(QStringLiteral("id3"));
    EXPECT_EQ(s.selectionText(), QStringLiteral("2 members selected"));

    s.toggleSelectAll(); // two of three: selects the page
    EXPECT_EQ(s.headerCheckState(), Qt::Checked);
    EXPECT_TRUE(s.selectionBarChecked());
    EXPECT_EQ(s.bulkButton()->text(), QStringLiteral("Bulk ID Cards (3)"));
    s.toggleSelectAll();
    EXPECT_EQ(s.headerCheckState(), Qt::Unchecked);
    EXPECT_TRUE(s.selectedIds().isEmpty());
}

// The combined document covers every ticked member as last listed, in Library ID order.
TEST(AdminUsersScreen, SelectionOutlivesPagesAndIsSortedById)
{
    AdminUsersScreen s;
    s.resize(1300, 800);
    s.show();
    UserDirectoryResult first;
    // Listed out of ID order on purpose, so the sorted result cannot come from the order of
    // arrival.
    first.users = {member(7), member(3)};
    first.total = 4;
    s.setDirectory(AsyncValue<UserDirectoryResult>::data(first));
    s.toggleUserSelection(QStringLiteral("id7"));
    UserDirectoryResult second;
    Profile renamed = member(1);
    second.users = {renamed, member(5)};
    second.total = 4;
    // The member ticked before is not on this page, so the screen must have kept its profile to
    // include it in the request.
    s.setDirectory(AsyncValue<UserDirectoryResult>::data(second));
    s.toggleUserSelection(QStringLiteral("id1"));
    QSignalSpy asked(&s, &AdminUsersScreen::bulkCardsRequested);
    s.bulkButton()->click();
    ASSERT_EQ(asked.size(), 1);
    const auto profiles = asked.front().front().value<QList<Profile>>();
    ASSERT_EQ(profiles.size(), 2);
    EXPECT_EQ(profiles[0].libraryId, QStringLiteral("2026lib01"));
    EXPECT_EQ(profiles[1].libraryId, QStringLiteral("2026lib07"));
    // Asking for the cards leaves the selection in place.
    EXPECT_EQ(s.bulkButton()->text(), QStringLiteral("Bulk ID Cards (2)"));
}

TEST(AdminUsersScreen, PagerStatesAndViews)
{
    AdminUsersScreen s;
    s.resize(1300, 800);
    s.show();
    UsersFilter f;
    s.setFilter(f);
    s.setDirectory(AsyncValue<UserDirectoryResult>::data(pageOf(15, 15)));
    EXPECT_FALSE(s.pagerShown()) << "one page: no pager";
    // Fifteen rows fill one page, so a sixteenth user makes the second page and brings up the
    // pager.
    s.setDirectory(AsyncValue<UserDirectoryResult>::data(pageOf(15, 16)));
    EXPECT_TRUE(s.pagerShown());
    EXPECT_EQ(s.pagerText(), QStringLiteral("Showing page 1 of 2 (16 users)"));
    EXPECT_FALSE(s.previousButton()->isEnabled());
    EXPECT_TRUE(s.nextButton()->isEnabled());
    // The filter counts pages from zero and the pager text from one, so page 1 is the last of the
    // two.
    f.page = 1;
    s.setFilter(f);
    EXPECT_TRUE(s.previousButton()->isEnabled());
    EXPECT_FALSE(s.nextButton()->isEnabled());

    s.setDirectory(AsyncValue<UserDirectoryResult>::data(pageOf(0, 0)));
    EXPECT_EQ(s.directoryView(), QStringLiteral("empty"));
    s.setDirectory(AsyncValue<UserDirectoryResult>::error(pagora::Exception(QStringLiteral("down"))));
    EXPECT_EQ(s.directoryView(), QStringLiteral("error"));
    s.setDirectory(AsyncValue<UserDirectoryResult>::loading());
    EXPECT_EQ(s.directoryView(), QStringLiteral("loading"));
}

// The search box shows the held search text, and an emptied filter empties it.
TEST(AdminUsersScreen, SearchBoxFollowsTheHeldFilter)
{
    AdminUsersScreen s;
    UsersFilter f;
    f.searchQuery = QStringLiteral("ayesha");
    f.roleFilter = UserRole::faculty;
    f.isActiveFilter = false;
    s.setFilter(f);
    EXPECT_EQ(s.searchBox()->text(), QStringLiteral("ayesha"));
    EXPECT_EQ(s.roleBox()->currentText(), QStringLiteral("Faculty"));
    EXPECT_EQ(s.statusBox()->currentText(), QStringLiteral("Inactive Only"));
    // The spy starts after the first setFilter and watches the one that clears the box. QLineEdit
    // emits textChanged for setText too, so forwarding that signal would send the held text back
    // as a search.
    QSignalSpy typed(&s, &AdminUsersScreen::searchChanged);
    s.setFilter(UsersFilter{});
    EXPECT_TRUE(s.searchBox()->text().isEmpty());
    EXPECT_EQ(s.roleBox()->currentText(), QStringLiteral("All Roles"));
    EXPECT_EQ(s.statusBox()->currentText(), QStringLiteral("All Status"));
    EXPECT_EQ(typed.size(), 0) << "a held value is not sent back as typing";
}

} // namespace
