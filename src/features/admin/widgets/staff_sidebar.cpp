/*
 * Fills a fixed-width navigation column with a brand block, the destinations of a workspace mode
 * and an account card. build() discards the previous contents and creates everything anew, so it
 * is called again when the mode or profile changes. Item taps and sign-out go straight to the
 * callbacks given to build(). m_items, m_entries and m_account describe the current contents and
 * are refilled in the same pass.
 */
#include "features/admin/widgets/staff_sidebar.h"

#include "core/theme/app_theme.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "features/admin/widgets/hairline.h"
#include "features/admin/widgets/sidebar_account_card.h"
#include "features/admin/widgets/sidebar_item.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// All captions share one object name, so a lookup by "section" can match more than one label.
QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    auto *l = makeLabel(text, AppTheme::inter(10.5, QFont::Bold, 1.2),
                        AppColors::withOpacity(Qt::white, 0.45), parent);
    l->setContentsMargins(12, 10, 0, 6);
    l->setObjectName(QStringLiteral("section"));
    return l;
}

} // namespace

StaffSidebar::StaffSidebar(QWidget *parent) : QWidget(parent)
{
    setFixedWidth(268);
}

// The callbacks are taken by value, so they remain valid while the old items are being replaced. A
// route that matches no destination leaves all items unselected.
void StaffSidebar::build(AdminWorkspaceMode mode, const QString &selectedRoute,
                         const std::optional<Profile> &profile,
                         std::function<void(const AdminDestination &)> onTap, std::function<void()> onSignOut)
{
    // A tap handler may be running inside an old item: drop them on the next turn.
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        w->hide();
        // Detaching takes the old widget out of the child list at once, so lookups find the new
        // contents even though deletion waits for the event loop.
        w->setParent(nullptr);
        w->deleteLater();
    }
    // A widget accepts one layout at a time, so the old one must go before the new one is created
    // on this widget.
    delete layout();
    // The old items are about to be deleted, and keeping their pointers would leave
    // selectedRoute() reading freed memory.
    m_items.clear();
    m_entries.clear();
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(14, 18, 14, 14);
    l->setSpacing(2);

    // Brand block.
    auto *brand = new QWidget(this);
    auto *bl = new QHBoxLayout(brand);
    bl->setContentsMargins(4, 0, 4, 12);
    bl->setSpacing(12);
    auto *tile = new IconView(QStringLiteral("menu_book"), 22, AppColors::mint, brand);
    tile->setBackdrop(AppColors::brandGreen, 12, 40);
    bl->addWidget(tile);
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    nameRow->addWidget(
        makeLabel(QStringLiteral("Pagora"), AppTheme::inter(17, QFont::ExtraBold), Qt::white, brand));
    auto *badge = new RoundedPanel(brand);
    badge->setFill(AppColors::withOpacity(AppColors::mint, 0.16));
    badge->setBorder(AppColors::withOpacity(AppColors::mint, 0.3), 1);
    badge->setRadius(6);
    auto *bdl = new QHBoxLayout(badge);
    bdl->setContentsMargins(6, 1, 6, 1);
    bdl->addWidget(
        makeLabel(QStringLiteral("ADMIN"), AppTheme::inter(9, QFont::Bold, 0.8), AppColors::mint, badge));
    nameRow->addWidget(badge, 0, Qt::AlignVCenter);
    nameRow->addStretch();
    names->addLayout(nameRow);
    names->addWidget(makeLabel(mode == AdminWorkspaceMode::admin ? QStringLiteral("Admin Portal")
                                                                 : QStringLiteral("Librarian Desk"),
                               AppTheme::inter(12), AppColors::withOpacity(Qt::white, 0.6), brand));
    bl->addLayout(names, 1);
    l->addWidget(brand);
    l->addWidget(new Hairline(AppColors::withOpacity(Qt::white, 0.08), this));
    l->addSpacing(8);

    const QString section =
        mode == AdminWorkspaceMode::admin ? QStringLiteral("MANAGEMENT") : QStringLiteral("OPERATIONS");
    l->addWidget(sectionLabel(section, this));
    // m_entries lists captions and destination labels in the order they appear, so each addition
    // here goes with a widget added to the layout.
    m_entries << section;
    const auto &destinations = destinationsForMode(mode);
    auto isSystem = [](const QString &r) {
        return r == QLatin1String("/admin/settings") || r == QLatin1String("/admin/developer");
    };
    for (int i = 0; i < destinations.size(); ++i) {
        const AdminDestination &d = destinations[i];
        // The caption goes in where an ordinary route is followed by a system one. For users,
        // settings, developer it appears once, before settings. A list that begins with a system
        // route gets no caption there, and i > 0 also protects the i - 1 access.
        if (i > 0 && isSystem(d.route) && !isSystem(destinations[i - 1].route)) {
            l->addSpacing(6);
            l->addWidget(new Hairline(AppColors::withOpacity(Qt::white, 0.08), this));
            l->addWidget(sectionLabel(QStringLiteral("SYSTEM"), this));
            m_entries << QStringLiteral("SYSTEM");
        }
        auto *item = new SidebarItem(d, d.route == selectedRoute, this);
        item->onTap = onTap;
        l->addWidget(item);
        m_items << item;
        m_entries << d.label;
    }
    // Takes up the spare height, which keeps the account card at the bottom.
    l->addStretch();
    l->addWidget(new Hairline(AppColors::withOpacity(Qt::white, 0.1), this));
    l->addSpacing(10);

    // Account card.
    auto *card = new SidebarAccountCard(profile, this);
    m_account = card->texts();
    // With the card as context, the connection ends when the card is deleted. onSignOut must hold
    // a callable, as it is called without a check.
    connect(card, &SidebarAccountCard::signOutRequested, card, [onSignOut] { onSignOut(); });
    l->addWidget(card);
}

// Reads the items' logical state, so a running animation does not affect the result. It is empty
// before the first build() and when no item is selected.
QString StaffSidebar::selectedRoute() const
{
    for (auto *item : m_items)
        if (item->selected())
            return item->destination().route;
    return {};
}

void StaffSidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::forestGreen);
    // A one-pixel line along the right edge, at x = 267 for the fixed width of 268; it is painted
    // after the fill, which would otherwise cover it.
    p.fillRect(QRect(width() - 1, 0, 1, height()), AppColors::withOpacity(Qt::white, 0.08));
}
