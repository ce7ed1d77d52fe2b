/*
 * Frames an admin page with navigation and switches between a wide look (sidebar and header) and a
 * narrow one (top bar and bottom bar). m_path and m_mode are the shared state: rebuildChrome()
 * derives the current destination from them and hands it to the bars, so they must be set before
 * it runs. A resize goes through applyLayout(), which shows one pair and hides the other. The
 * shell does not change the page itself; it emits navigateRequested, modeChosen and
 * signOutConfirmed.
 */
#include "features/admin/screens/admin_shell.h"

#include "core/config/motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/confirm_overlay.h"
#include "features/admin/widgets/header_mode_switcher.h"
#include "features/admin/widgets/narrow_bottom_bar.h"
#include "features/admin/widgets/shell_header.h"
#include "features/admin/widgets/shell_top_bar.h"
#include "features/admin/widgets/staff_sidebar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Ignores one slash at the end of path, but not of route: the path /admin/users/ matches the route
// /admin/users.
bool sameRoute(const QString &route, const QString &path)
{
    return route == path || (path.endsWith(QLatin1Char('/')) && route == path.left(path.size() - 1));
}

} // namespace

AdminShell::AdminShell(QWidget *child, const QString &currentPath, AdminWorkspaceMode mode,
                       std::optional<Profile> profile, QWidget *parent)
    : QWidget(parent), m_child(child), m_path(currentPath), m_mode(mode), m_profile(std::move(profile))
{
    setObjectName(QStringLiteral("AdminShell"));
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_sidebar = new StaffSidebar(this);
    root->addWidget(m_sidebar);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new ShellHeader(mode, this);
    column->addWidget(m_header);

    m_topBar = new ShellTopBar(this);
    connect(m_topBar, &ShellTopBar::signOutRequested, this, [this] { confirmLogout(); });
    column->addWidget(m_topBar);

    // The shell becomes the child's parent and so deletes it along with itself. Without a child
    // the stretch fills the gap and keeps the bars at the edges.
    if (m_child) {
        m_child->setParent(this);
        column->addWidget(m_child, 1);
    } else {
        column->addStretch(1);
    }

    m_bottomBar = new NarrowBottomBar(this);
    m_bottomBar->onSelect = [this](const QString &path) { emit navigateRequested(path); };
    column->addWidget(m_bottomBar);
    root->addLayout(column, 1);

    connect(m_header->modeSwitcher(), &HeaderModeSwitcher::modeChosen, this, &AdminShell::modeChosen);
    rebuildChrome();
    // Wide until the first resize tells the width it is shown at.
    m_sidebar->setVisible(true);
    m_header->setVisible(true);
    m_topBar->setVisible(false);
    m_bottomBar->setVisible(false);
}

// Tries the strongest match first: exact in the given list, exact among all destinations, then by
// prefix in the same two lists. So /admin/sessions/42 finds an entry /admin/sessions. Within a
// prefix pass the first entry in list order wins, not the longest. destinations must not be empty,
// because the last resort is its first element.
AdminDestination AdminShell::getCurrentDestination(const QString &path,
                                                   const QList<AdminDestination> &destinations)
{
    for (const AdminDestination &d : destinations)
        if (sameRoute(d.route, path))
            return d;
    for (const AdminDestination &d : kAllAdminDestinations())
        if (sameRoute(d.route, path))
            return d;
    // Dashboard routes are left out, as a short one could be the beginning of other pages' paths
    // and claim them all.
    for (const AdminDestination &d : destinations)
        if (!isDashboardRoute(d.route) && path.startsWith(d.route))
            return d;
    for (const AdminDestination &d : kAllAdminDestinations())
        if (!isDashboardRoute(d.route) && path.startsWith(d.route))
            return d;
    return destinations.first();
}

AdminDestination AdminShell::currentDestination() const
{
    return getCurrentDestination(m_path, destinationsForMode(m_mode));
}

void AdminShell::setMode(AdminWorkspaceMode mode)
{
    if (mode == m_mode)
        return;
    // m_mode has to be set before rebuildChrome(), which picks the destinations by it.
    m_mode = mode;
    m_header->modeSwitcher()->setMode(mode);
    rebuildChrome();
}

void AdminShell::setProfile(const std::optional<Profile> &profile)
{
    m_profile = profile;
    rebuildChrome();
}

void AdminShell::rebuildChrome()
{
    const AdminDestination current = currentDestination();
    m_header->setTitle(current.label);
    m_topBar->setTitle(current.label);
    m_sidebar->build(
        m_mode, current.route, m_profile, [this](const AdminDestination &d) { onSelectDestination(d); },
        [this] { confirmLogout(); });
    // The slash in the second test lets /admin/sessions/42 count, but not /admin/sessions-old.
    m_bottomBar->set(m_mode, m_path == QLatin1String("/admin/sessions") ||
                                 m_path.startsWith(QLatin1String("/admin/sessions/")));
}

void AdminShell::onSelectDestination(const AdminDestination &destination)
{
    // The comparison is exact: on /admin/users/7 the entry /admin/users still navigates.
    if (destination.route != m_path)
        emit navigateRequested(destination.route);
}

// The sign-out controls of the sidebar and the top bar both end here. Only the overlay's confirmed
// signal is passed on, so cancelling does not emit signOutConfirmed.
ConfirmOverlay *AdminShell::confirmLogout()
{
    auto *dialog =
        new ConfirmOverlay(this, QStringLiteral("Sign Out"),
                           QStringLiteral("Are you sure you want to sign out of the Admin portal?"),
                           QStringLiteral("Cancel"), QStringLiteral("Sign Out"), true);
    connect(dialog, &ConfirmOverlay::confirmed, this, &AdminShell::signOutConfirmed);
    dialog->open();
    return dialog;
}

QString AdminShell::headerTitle() const
{
    return m_wide ? m_header->title() : m_topBar->title();
}

QString AdminShell::selectedRoute() const
{
    return m_sidebar->selectedRoute();
}

QStringList AdminShell::sidebarEntries() const
{
    return m_sidebar->entries();
}

HeaderModeSwitcher *AdminShell::modeSwitcher() const
{
    return m_header->modeSwitcher();
}

QStringList AdminShell::accountCard() const
{
    return m_sidebar->account();
}

void AdminShell::applyLayout()
{
    m_wide = width() >= kWideBreakpoint;
    m_sidebar->setVisible(m_wide);
    m_header->setVisible(m_wide);
    m_topBar->setVisible(!m_wide);
    m_bottomBar->setVisible(!m_wide);
    if (!m_wide)
        scheduleNarrowDashboardRedirect();
}

void AdminShell::scheduleNarrowDashboardRedirect()
{
    // The flag is set before the timer starts, so further narrow resizes queue no second redirect.
    if (m_narrowRedirectScheduled || !isDashboardRoute(m_path))
        return;
    m_narrowRedirectScheduled = true;
    // After the next drawn frame, if this shell is still shown.
    QPointer<AdminShell> self(this);
    // The zero delay runs this from the event loop instead of inside the resize. m_wide is read
    // again at that point, so a shell widened in the meantime stays on its page.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_wide)
            emit self->navigateRequested(QStringLiteral("/admin/circulation"));
    });
}

void AdminShell::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    applyLayout();
}

void AdminShell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::pageBackground);
}
