#include "features/admin/screens/admin_shell.h"

#include "core/theme/app_theme.h"
#include "core/widgets/confirm_overlay.h"
#include "core/widgets/rounded_panel.h"
#include "features/admin/widgets/header_mode_switcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

bool sameRoute(const QString &route, const QString &path)
{
    return route == path || (path.endsWith(QLatin1Char('/')) && route == path.left(path.size() - 1));
}

// One navigation entry with its 140 ms selection animation.
class SidebarItem : public QWidget {
public:
    SidebarItem(const AdminDestination &d, bool selected, QWidget *parent)
        : QWidget(parent), m_dest(d), m_selected(selected), m_t(selected ? 1 : 0),
          m_anim(new QVariantAnimation(this))
    {
        setFixedHeight(42);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(d.label);
        m_anim->setDuration(140);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_t = v.toReal();
            update();
        });
    }
    void setSelected(bool s)
    {
        if (s == m_selected)
            return;
        m_selected = s;
        m_anim->stop();
        m_anim->setStartValue(m_t);
        m_anim->setEndValue(s ? 1.0 : 0.0);
        m_anim->start();
    }
    const AdminDestination &destination() const { return m_dest; }
    bool selected() const { return m_selected; }
    std::function<void(const AdminDestination &)> onTap;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_t > 0) {
            p.setOpacity(m_t);
            p.setPen(QPen(AppColors::withOpacity(AppColors::mint, 0.35), 1));
            p.setBrush(AppColors::brandGreen);
            p.drawRoundedRect(r, 12, 12);
            p.setOpacity(1);
        } else if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::withOpacity(Qt::white, 0.06));
            p.drawRoundedRect(r, 12, 12);
        }
        const QColor accent = m_t > 0.5 ? AppColors::mint : QColor(Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(8, (height() - 18) / 2.0, 3.5, 18), 1.75, 1.75);
        const QColor iconColor = m_t > 0.5 ? AppColors::mint : AppColors::withOpacity(Qt::white, 0.8);
        MaterialIcons::paint(p, QRectF(22, (height() - 20) / 2.0, 20, 20), m_dest.icon, iconColor);
        p.setFont(AppTheme::inter(13.5, m_t > 0.5 ? QFont::Bold : QFont::Medium));
        p.setPen(m_t > 0.5 ? QColor(Qt::white) : AppColors::withOpacity(Qt::white, 0.8));
        p.drawText(QRectF(54, 0, width() - 60, height()), Qt::AlignLeft | Qt::AlignVCenter, m_dest.label);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap)
            onTap(m_dest);
    }
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    AdminDestination m_dest;
    bool m_selected;
    qreal m_t;
    QVariantAnimation *m_anim;
};

class Hairline : public QWidget {
public:
    Hairline(const QColor &c, QWidget *parent) : QWidget(parent), m_c(c) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_c); }

private:
    QColor m_c;
};

// One line that ends in "…" where the text does not fit; the whole text is its tooltip then.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
        : QLabel(parent), m_full(text)
    {
        setFont(font);
        setTextFormat(Qt::PlainText);
        setStyleSheet(QStringLiteral("color: rgba(%1,%2,%3,%4); background: transparent;")
                          .arg(color.red())
                          .arg(color.green())
                          .arg(color.blue())
                          .arg(color.alphaF(), 0, 'f', 3));
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(10);
        setAccessibleName(text);
        elide();
    }
    QString fullText() const { return m_full; }
    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        return {fontMetrics().horizontalAdvance(m_full) + m.left() + m.right(), QLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QLabel::resizeEvent(e);
        elide();
    }

private:
    void elide()
    {
        const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, contentsRect().width());
        if (shown != text())
            setText(shown);
        setToolTip(shown == m_full ? QString() : m_full);
    }

    QString m_full;
};

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    auto *l = makeLabel(text, AppTheme::inter(10.5, QFont::Bold, 1.2),
                        AppColors::withOpacity(Qt::white, 0.45), parent);
    l->setContentsMargins(12, 10, 0, 6);
    l->setObjectName(QStringLiteral("section"));
    return l;
}

QToolButton *iconButton(const QString &icon, const QColor &color, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(MaterialIcons::icon(icon, color, 20));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setStyleSheet(
        QStringLiteral(
            "QToolButton { border: none; padding: 6px; border-radius: 10px; background: transparent; }"
            "QToolButton:hover { background: %1; }")
            .arg(AppColors::css(AppColors::neutralHover)));
    return b;
}

} // namespace

// Forest-green navigation column with brand, items and account card.
class StaffSidebar : public QWidget {
public:
    StaffSidebar(QWidget *parent) : QWidget(parent) { setFixedWidth(268); }

    void build(AdminWorkspaceMode mode, const QString &selectedRoute, const std::optional<Profile> &profile,
               std::function<void(const AdminDestination &)> onTap, std::function<void()> onSignOut)
    {
        // A tap handler may be running inside an old item: drop them on the next turn.
        for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete layout();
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
        m_entries << section;
        const auto &destinations = destinationsForMode(mode);
        auto isSystem = [](const QString &r) {
            return r == QLatin1String("/admin/settings") || r == QLatin1String("/admin/developer");
        };
        for (int i = 0; i < destinations.size(); ++i) {
            const AdminDestination &d = destinations[i];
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
        l->addStretch();
        l->addWidget(new Hairline(AppColors::withOpacity(Qt::white, 0.1), this));
        l->addSpacing(10);

        // Account card.
        const QString name = profile ? profile->fullName : QStringLiteral("Admin User");
        const QString trimmed = profile ? profile->fullName.trimmed() : QString();
        const QString initial = trimmed.isEmpty() ? QStringLiteral("A") : trimmed.left(1).toUpper();
        const QString id =
            QStringLiteral("ID: ") + (profile ? profile->libraryId.toUpper() : QStringLiteral("ADMIN"));
        m_account = {initial, name, id};
        auto *card = new RoundedPanel(this);
        card->setFill(AppColors::withOpacity(Qt::white, 0.06));
        card->setBorder(AppColors::withOpacity(Qt::white, 0.08), 1);
        card->setRadius(14);
        auto *cl = new QHBoxLayout(card);
        cl->setContentsMargins(10, 10, 6, 10);
        cl->setSpacing(10);
        auto *avatar = new RoundedPanel(card);
        avatar->setFill(AppColors::mint);
        avatar->setRadius(18);
        avatar->setFixedSize(36, 36);
        auto *al = new QHBoxLayout(avatar);
        al->setContentsMargins(0, 0, 0, 0);
        al->addWidget(makeLabel(initial, AppTheme::inter(15, QFont::ExtraBold), AppColors::forestGreen,
                                avatar, Qt::AlignCenter));
        cl->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *nameLabel = new ElidedLabel(name, AppTheme::inter(13, QFont::Bold), Qt::white, card);
        nameLabel->setObjectName(QStringLiteral("accountName"));
        texts->addWidget(nameLabel);
        auto *idLabel = new ElidedLabel(id, AppTheme::inter(11, QFont::Medium),
                                        AppColors::withOpacity(Qt::white, 0.6), card);
        idLabel->setObjectName(QStringLiteral("accountId"));
        texts->addWidget(idLabel);
        cl->addLayout(texts, 1);
        auto *out = iconButton(QStringLiteral("logout"), AppColors::withOpacity(Qt::white, 0.85),
                               QStringLiteral("Sign Out"), card);
        out->setObjectName(QStringLiteral("sidebarSignOut"));
        QObject::connect(out, &QToolButton::clicked, card, [onSignOut] { onSignOut(); });
        cl->addWidget(out);
        l->addWidget(card);
    }

    QString selectedRoute() const
    {
        for (auto *item : m_items)
            if (item->selected())
                return item->destination().route;
        return {};
    }
    QStringList entries() const { return m_entries; }
    QStringList account() const { return m_account; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppColors::forestGreen);
        p.fillRect(QRect(width() - 1, 0, 1, height()), AppColors::withOpacity(Qt::white, 0.08));
    }

private:
    QList<SidebarItem *> m_items;
    QStringList m_entries;
    QStringList m_account;
};

// Two items, Circulation and Sessions, with a tinted indicator.
class NarrowBottomBar : public QWidget {
public:
    NarrowBottomBar(QWidget *parent) : QWidget(parent) { setFixedHeight(68); }
    void set(AdminWorkspaceMode mode, bool sessionsSelected)
    {
        m_mode = mode;
        m_sessions = sessionsSelected;
        update();
    }
    bool sessionsSelected() const { return m_sessions; }
    std::function<void(const QString &)> onSelect;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), AppColors::pageBackground);
        p.fillRect(QRect(0, 0, width(), 1), AppColors::hairline);
        const QColor indicator = AppColors::withOpacity(
            m_mode == AdminWorkspaceMode::librarian ? AppColors::librarianAccent : AppColors::adminAccent,
            0.18);
        const struct {
            QString icon, label;
            bool selected;
        } items[] = {
            {QStringLiteral("swap_horiz"), QStringLiteral("Circulation"), !m_sessions},
            {QStringLiteral("schedule"), QStringLiteral("Sessions"), m_sessions},
        };
        const qreal half = width() / 2.0;
        for (int i = 0; i < 2; ++i) {
            const qreal cx = half * i + half / 2;
            if (items[i].selected) {
                p.setPen(Qt::NoPen);
                p.setBrush(indicator);
                p.drawRoundedRect(QRectF(cx - 32, 8, 64, 30), 15, 15);
            }
            const QColor c = items[i].selected ? AppColors::ink : AppColors::disabledGrey;
            MaterialIcons::paint(p, QRectF(cx - 12, 11, 24, 24), items[i].icon, c);
            p.setFont(AppTheme::inter(11, QFont::Medium));
            p.setPen(c);
            p.drawText(QRectF(cx - 60, 42, 120, 18), Qt::AlignCenter, items[i].label);
        }
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (!onSelect)
            return;
        onSelect(e->position().x() < width() / 2.0 ? QStringLiteral("/admin/circulation")
                                                   : QStringLiteral("/admin/sessions"));
    }

private:
    AdminWorkspaceMode m_mode = AdminWorkspaceMode::admin;
    bool m_sessions = false;
};

// ------------------------------------------------------------------------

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

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("shellHeader"));
    m_header->setFixedHeight(64);
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_header->setStyleSheet(QStringLiteral("#shellHeader { background: white; border-bottom: 1px solid %1; }")
                                .arg(AppColors::css(AppColors::divider)));
    auto *hl = new QHBoxLayout(m_header);
    hl->setContentsMargins(28, 0, 24, 0);
    m_headerTitle =
        makeLabel(QString(), AppTheme::inter(22, QFont::DemiBold), AppColors::onSurface, m_header);
    hl->addWidget(m_headerTitle, 1);
    m_switcher = new HeaderModeSwitcher(mode, m_header);
    hl->addWidget(m_switcher);
    column->addWidget(m_header);

    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("shellTopBar"));
    m_topBar->setFixedHeight(56);
    auto *tl = new QHBoxLayout(m_topBar);
    tl->setContentsMargins(16, 0, 8, 0);
    m_topTitle = makeLabel(QString(), AppTheme::inter(15, QFont::DemiBold), AppColors::onSurface, m_topBar);
    tl->addWidget(m_topTitle, 1);
    auto *topOut =
        iconButton(QStringLiteral("logout"), AppColors::onSurface, QStringLiteral("Sign Out"), m_topBar);
    topOut->setObjectName(QStringLiteral("topBarSignOut"));
    connect(topOut, &QToolButton::clicked, this, [this] { confirmLogout(); });
    tl->addWidget(topOut);
    column->addWidget(m_topBar);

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

    connect(m_switcher, &HeaderModeSwitcher::modeChosen, this, &AdminShell::modeChosen);
    rebuildChrome();
    // Wide until the first resize tells the width it is shown at.
    m_sidebar->setVisible(true);
    m_header->setVisible(true);
    m_topBar->setVisible(false);
    m_bottomBar->setVisible(false);
}

AdminDestination AdminShell::getCurrentDestination(const QString &path,
                                                   const QList<AdminDestination> &destinations)
{
    for (const AdminDestination &d : destinations)
        if (sameRoute(d.route, path))
            return d;
    for (const AdminDestination &d : kAllAdminDestinations())
        if (sameRoute(d.route, path))
            return d;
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
    m_mode = mode;
    m_switcher->setMode(mode);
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
    m_headerTitle->setText(current.label);
    m_topTitle->setText(current.label);
    m_sidebar->build(
        m_mode, current.route, m_profile, [this](const AdminDestination &d) { onSelectDestination(d); },
        [this] { confirmLogout(); });
    m_bottomBar->set(m_mode, m_path == QLatin1String("/admin/sessions") ||
                                 m_path.startsWith(QLatin1String("/admin/sessions/")));
}

void AdminShell::onSelectDestination(const AdminDestination &destination)
{
    if (destination.route != m_path)
        emit navigateRequested(destination.route);
}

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
    return m_wide ? m_headerTitle->text() : m_topTitle->text();
}

QString AdminShell::selectedRoute() const
{
    return m_sidebar->selectedRoute();
}

QStringList AdminShell::sidebarEntries() const
{
    return m_sidebar->entries();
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
    if (m_narrowRedirectScheduled || !isDashboardRoute(m_path))
        return;
    m_narrowRedirectScheduled = true;
    // After the next drawn frame, if this shell is still shown.
    QPointer<AdminShell> self(this);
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
