/*
 * Frames the member's tabs and drives the Quick Access card above them. Taps arrive as signals
 * from the bar and the card; a tab change updates m_current, the stack and the bar before
 * destinationChanged goes out. Card movement starts in runTo or in an immediate close and ends in
 * setValue, which stores m_value and derives from it the plus icon, the dimming, the card's
 * progress and what is visible.
 */
#include "features/member/screens/member_shell.h"

#include "core/config/motion.h"
#include "core/theme/app_theme.h"
#include "features/admin/screens/placeholder_page.h"
#include "features/member/widgets/member_bottom_navigation.h"
#include "features/member/widgets/member_quick_access_card.h"

#include <QEasingCurve>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVariantAnimation>

namespace {

QString slotName(MemberNavDestination d)
{
    switch (d) {
    case MemberNavDestination::home:
        return QStringLiteral("MemberHomeScreen");
    case MemberNavDestination::explore:
        return QStringLiteral("MemberExploreScreen");
    case MemberNavDestination::myBooks:
        return QStringLiteral("MemberMyBooksScreen");
    case MemberNavDestination::profile:
        return QStringLiteral("MemberProfileScreen");
    }
    return {};
}

// Black at 0.28 of the card's value.
class DimmingLayer : public QWidget {
public:
    explicit DimmingLayer(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("plusDimmingLayer"));
    }
    qreal value = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppColors::withOpacity(Qt::black, 0.28 * std::clamp(value, 0.0, 1.0)));
    }
};

} // namespace

MemberShell::MemberShell(MemberNavDestination initialDestination, QWidget *parent)
    : QWidget(parent), m_current(initialDestination)
{
    setObjectName(QStringLiteral("MemberShell"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::pageGradientBottom);
    setPalette(pal);

    m_tabs = new QStackedWidget(this);
    // Pages are added in the order of MemberNavDestinations::all but looked up by int(d), so that
    // list must follow the enum's numbering.
    for (MemberNavDestination d : MemberNavDestinations::all)
        m_tabs->addWidget(new PlaceholderPage(slotName(d)));
    m_tabs->setCurrentIndex(int(m_current));

    m_dim = new DimmingLayer(this);
    m_dim->installEventFilter(this);
    m_dim->hide();
    m_nav = new MemberBottomNavigation(m_current, this);
    m_card = new MemberQuickAccessCard(this);
    m_card->hide();

    connect(m_nav, &MemberBottomNavigation::destinationSelected, this, &MemberShell::selectDestination);
    connect(m_nav, &MemberBottomNavigation::plusPressed, this, &MemberShell::togglePlusCard);
    connect(m_card, &MemberQuickAccessCard::entryTapped, this, [this](MemberQuickAccessCard::Entry e) {
        switch (e) {
        case MemberQuickAccessCard::Entry::qrCode:
            // The QR entry lets the card animate out; the other two entries hide it at once,
            // before their signal is emitted.
            closePlusCard();
            emit qrCodeRequested();
            break;
        case MemberQuickAccessCard::Entry::reserve:
            closePlusCard(true);
            emit reserveRequested();
            break;
        case MemberQuickAccessCard::Entry::notifications:
            closePlusCard(true);
            emit notificationsRequested();
            break;
        }
    });

    m_anim = new QVariantAnimation(this);
    // The run stays linear because setValue applies the easing itself and runTo needs the raw
    // fraction to continue from.
    m_anim->setEasingCurve(QEasingCurve::Linear);
    connect(m_anim, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setValue(v.toReal()); });
    // At rest: the value again, now with the animation stopped.
    connect(m_anim, &QVariantAnimation::finished, this, [this] { setValue(m_value); });
}

void MemberShell::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F5) {
        emit refreshRequested(m_current);
        e->accept();
        return;
    }
    // Escape is taken only while the card shows; otherwise it goes on to the base class like other
    // keys.
    if (e->key() == Qt::Key_Escape && m_shown) {
        closePlusCard();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void MemberShell::setTabPage(MemberNavDestination d, QWidget *page)
{
    QWidget *old = m_tabs->widget(int(d));
    // The new page takes index d and pushes the old one to d + 1, so removing the old one puts the
    // later tabs back at their indexes. removeWidget does not delete, hence the explicit delete,
    // and the current index is set again because these steps can move it.
    m_tabs->insertWidget(int(d), page);
    m_tabs->removeWidget(old);
    delete old;
    m_tabs->setCurrentIndex(int(m_current));
}

QWidget *MemberShell::tabPage(MemberNavDestination d) const
{
    return m_tabs->widget(int(d));
}

void MemberShell::selectDestination(MemberNavDestination d)
{
    // Runs before the comparison, so tapping the current tab still closes the card.
    closePlusCard();
    if (d == m_current)
        return;
    m_current = d;
    m_tabs->setCurrentIndex(int(d));
    m_nav->setCurrentDestination(d);
    emit destinationChanged(d);
}

// Leaves the card as it is, unlike selectDestination, and does nothing when Explore already shows.
void MemberShell::switchToExplore()
{
    if (m_current == MemberNavDestination::explore)
        return;
    m_current = MemberNavDestination::explore;
    m_tabs->setCurrentIndex(int(m_current));
    m_nav->setCurrentDestination(m_current);
    emit destinationChanged(m_current);
}

bool MemberShell::plusOpening() const
{
    // m_forward stays true after an opening has finished, so the running state is needed to tell
    // opening from open.
    return m_anim->state() == QAbstractAnimation::Running && m_forward;
}

void MemberShell::togglePlusCard()
{
    if (plusOpening() || m_value >= 1.0)
        closePlusCard();
    else
        runTo(1.0);
}

void MemberShell::closePlusCard(bool immediate)
{
    if (immediate) {
        // Stopping and clearing m_forward first lets setValue(0) see a resting value, so the layer
        // and the card are hidden within this call.
        m_anim->stop();
        m_forward = false;
        setValue(0);
        return;
    }
    if (m_value > 0)
        runTo(0.0);
}

void MemberShell::runTo(qreal end)
{
    m_anim->stop();
    m_forward = end > m_value;
    const qreal span = std::abs(end - m_value);
    // Time scales with the distance left: closing from 0.5 takes 0.5 * 260 = 130 ms, opening from
    // 0.25 takes 0.75 * 420 = 315 ms. The floor of 1 keeps a tiny span from rounding to zero.
    m_anim->setDuration(std::max(1, int(std::lround(span * (m_forward ? openMs : closeMs)))));
    m_anim->setStartValue(m_value);
    m_anim->setEndValue(end);
    Motion::start(m_anim);
}

void MemberShell::setValue(qreal v)
{
    m_value = std::clamp(v, 0.0, 1.0);
    if (m_forward) {
        static constexpr qreal marks[3] = {0.18, 0.30, 0.42};
        // A frame that jumps to 0.35 passes two marks at once. The flags outlast a reversal
        // halfway, so reopening before the card has come to rest does not count a mark twice.
        for (int i = 0; i < 3; ++i)
            if (!m_haptic[i] && m_value >= marks[i]) {
                m_haptic[i] = true;
                ++m_ticks;
            }
    }
    // A value of 0 is not enough: a closing run reports its last 0 while still running, and the
    // reset happens in the repeated call made on finished.
    const bool atRest = m_value <= 0.0 && m_anim->state() != QAbstractAnimation::Running;
    if (atRest) {
        for (bool &flag : m_haptic)
            flag = false;
        m_ticks = 0;
    }
    // Halfway through, an opening yields about 0.97 (OutQuint) and a closing 0.5 (InOutCubic).
    const qreal curved =
        QEasingCurve(m_forward ? QEasingCurve::OutQuint : QEasingCurve::InOutCubic).valueForProgress(m_value);
    m_nav->setPlusAnimation(curved);
    const bool shown = m_value > 0.001 && !atRest;
    static_cast<DimmingLayer *>(m_dim)->value = m_value;
    m_card->setProgress(m_value, curved, !m_forward);
    m_dim->setVisible(shown);
    m_card->setVisible(shown);
    if (shown) {
        // The last one raised ends on top: the dimming covers the tabs, the bar stays bright above
        // it and the card lies over both.
        m_dim->update();
        m_dim->raise();
        m_nav->raise();
        m_card->raise();
    }
    if (shown != m_shown) {
        m_shown = shown;
        emit quickAccessShownChanged(shown);
    }
}

bool MemberShell::plusCardShown() const
{
    return m_shown;
}

void MemberShell::setUnreadCount(int count)
{
    m_card->setUnreadCount(count);
}

void MemberShell::resizeEvent(QResizeEvent *)
{
    m_tabs->setGeometry(rect());
    m_dim->setGeometry(rect());
    layoutOverlays();
}

void MemberShell::layoutOverlays()
{
    const int navHeight = m_nav->totalHeight();
    m_nav->setGeometry(0, height() - navHeight, width(), navHeight);
    // In an 800-pixel shell with a bottom margin of 16 the card's body ends at 712, 8 pixels above
    // the bar's top at 720, and the connector hangs below that. The hang is added to both bottom
    // and height, so it does not shift the card's top.
    const int cardBottom = height() - m_nav->bottomMargin() - 72 + MemberQuickAccessCard::connectorHang;
    const int cardHeight = MemberQuickAccessCard::cardHeight + MemberQuickAccessCard::connectorHang;
    m_card->setGeometry(20, cardBottom - cardHeight, width() - 40, cardHeight);
    m_nav->raise();
    m_card->raise();
}

bool MemberShell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dim && event->type() == QEvent::MouseButtonPress) {
        closePlusCard();
        // Consumes the press, so a tap beside the card only closes it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
