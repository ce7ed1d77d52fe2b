/*
 * Paints the current workspace mode as a pill and offers both modes in a popup menu of
 * self-painted entries. A click on the pill opens the menu, a click on an entry triggers its
 * action, and that reaches onSelectMode(), which emits modeChosen for a different mode. The pill
 * does not change its own mode on a choice: the owner answers the signal by calling setMode(),
 * which also fits the width to the new label.
 */
#include "features/admin/widgets/header_mode_switcher.h"

#include "core/theme/app_theme.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

namespace {

struct ModeLook {
    QString icon;
    QColor text, fill, border;
};

ModeLook lookFor(AdminWorkspaceMode mode)
{
    if (mode == AdminWorkspaceMode::librarian)
        return {QStringLiteral("local_library"), AppColors::brandGreen, AppColors::mint,
                AppColors::withOpacity(AppColors::brandGreen, 0.25)};
    // Any mode other than librarian gets this look.
    return {QStringLiteral("shield"), AppColors::adminAccentDark, AppColors::adminAccentTint,
            AppColors::withOpacity(AppColors::adminAccent, 0.25)};
}

// One 48 px entry of the menu.
class ModeEntry : public QWidget {
public:
    ModeEntry(AdminWorkspaceMode mode, bool current, QWidget *parent)
        : QWidget(parent), m_mode(mode), m_current(current)
    {
        setFixedSize(300, 48);
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool lib = m_mode == AdminWorkspaceMode::librarian;
        const QColor accent = lib ? AppColors::librarianAccent : AppColors::adminAccent;
        // The hover state is read at paint time, which is why the enter and leave events below ask
        // for a repaint.
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::subtleFill);
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 8, 8);
        }
        MaterialIcons::paint(p, QRectF(12, 13, 22, 22),
                             lib ? QStringLiteral("local_library") : QStringLiteral("shield"), accent);
        p.setFont(AppTheme::inter(13.5, m_current ? QFont::Bold : QFont::DemiBold));
        p.setPen(m_current ? accent : AppColors::ink);
        p.drawText(QRectF(46, 5, 210, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   AdminWorkspaceModes::label(m_mode));
        p.setFont(AppTheme::inter(11.5));
        p.setPen(AppColors::greyText);
        p.drawText(QRectF(46, 24, 220, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   lib ? QStringLiteral("Daily circulation desk operations")
                       : QStringLiteral("Institutional management & oversight"));
        if (m_current)
            MaterialIcons::paint(p, QRectF(width() - 32, 14, 20, 20), QStringLiteral("check"), accent);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The release has to fall inside the entry, so a press can be called off by dragging away.
        // An empty onClick is allowed and does nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
            onClick();
    }
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

public:
    std::function<void()> onClick;

private:
    AdminWorkspaceMode m_mode;
    bool m_current;
};

} // namespace

HeaderModeSwitcher::HeaderModeSwitcher(AdminWorkspaceMode mode, QWidget *parent)
    : QWidget(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("HeaderModeSwitcher"));
    setToolTip(QStringLiteral("Switch Workspace Mode"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(36);
    setFixedWidth(sizeHint().width());
}

QSize HeaderModeSwitcher::sizeHint() const
{
    const QFontMetrics fm(AppTheme::inter(13, QFont::DemiBold));
    // The sum mirrors paintEvent(): margin 12, icon 18 and gap 8 put the label at x = 38, followed
    // by gap 6, icon 18 and margin 12. A label 60 px wide gives 134, with the second icon at 104.
    // Change both methods together.
    return {12 + 18 + 8 + fm.horizontalAdvance(AdminWorkspaceModes::label(m_mode)) + 6 + 18 + 12, 36};
}

void HeaderModeSwitcher::setMode(AdminWorkspaceMode mode)
{
    m_mode = mode;
    setFixedWidth(sizeHint().width());
    update();
}

void HeaderModeSwitcher::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ModeLook look = lookFor(m_mode);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(look.border, 1));
    p.setBrush(look.fill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    MaterialIcons::paint(p, QRectF(12, 9, 18, 18), look.icon, look.text);
    p.setFont(AppTheme::inter(13, QFont::DemiBold));
    p.setPen(look.text);
    const QString label = AdminWorkspaceModes::label(m_mode);
    const int tw = QFontMetrics(p.font()).horizontalAdvance(label);
    p.drawText(QRectF(38, 0, tw + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    MaterialIcons::paint(p, QRectF(38 + tw + 6, 9, 18, 18), QStringLiteral("unfold_more"), look.text);
}

void HeaderModeSwitcher::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        openMenu();
}

QMenu *HeaderModeSwitcher::openMenu()
{
    auto *menu = new QMenu(this);
    // The menu is deleted after it closes, and its actions go with it, so a pointer from
    // openMenu() must not be kept beyond that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("workspaceModeMenu"));
    for (AdminWorkspaceMode mode : {AdminWorkspaceMode::admin, AdminWorkspaceMode::librarian}) {
        auto *action = new QWidgetAction(menu);
        auto *entry = new ModeEntry(mode, mode == m_mode, menu);
        // The entry handles the mouse release itself, so it has to trigger the action and close
        // the menu by hand.
        entry->onClick = [action, menu] {
            action->trigger();
            menu->close();
        };
        action->setDefaultWidget(entry);
        // The entry paints its own label; text and data here identify the choice to code that
        // reads the menu's actions.
        action->setText(AdminWorkspaceModes::label(mode));
        action->setData(int(mode));
        menu->addAction(action);
        connect(action, &QAction::triggered, this, [this, mode] { onSelectMode(mode); });
    }
    // 300 is the width of an entry, which lines up the right edges: a pill 134 px wide puts the
    // menu at x = -166. The 42 is the pill's height of 36 plus a gap of 6.
    const QPoint below = mapToGlobal(QPoint(width() - 300, 42));
    menu->popup(below);
    return menu;
}

void HeaderModeSwitcher::onSelectMode(AdminWorkspaceMode mode)
{
    if (mode == m_mode)
        return;
    emit modeChosen(mode);
}
