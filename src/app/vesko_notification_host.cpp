/*
 * Shows one notice card at a time, and the offline pill, as top-level windows over the host's
 * window. An item from the notification service reaches onItem, which replaces the card, places it
 * and starts the dismiss timer; the timer and the card's closed() signal both end in
 * dismissCurrent. The card draws itself from one progress value, run forward to enter and backward
 * to close. Both windows sit at global positions, so move and resize events place them again, and
 * an application-wide event filter raises them over windows opened later.
 */
#include "app/vesko_notification_host.h"

#include "app/offline_status_tag.h"
#include "core/config/motion.h"
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTextLayout>
#include <QTimer>
#include <QTransform>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Both opacities are fractions applied to the accent: one for the outline, one for the coloured
// shadow, which an opaque card does not draw.
struct NoticeStyle {
    QColor accent;
    QString icon;
    qreal borderOpacity;
    qreal glowOpacity;
};

NoticeStyle styleFor(VeskoNotificationType type)
{
    switch (type) {
    case VeskoNotificationType::success:
        return {AppColors::noticeSuccess, QStringLiteral("check_circle"), 0.25, 0.12};
    case VeskoNotificationType::error:
        return {AppColors::noticeError, QStringLiteral("error"), 0.28, 0.15};
    case VeskoNotificationType::warning:
        return {AppColors::noticeWarning, QStringLiteral("warning"), 0.28, 0.12};
    case VeskoNotificationType::info:
        return {AppColors::noticeInfo, QStringLiteral("info"), 0.25, 0.12};
    }
    // Reached just for a value outside the cases above; it gets the info look.
    return {AppColors::noticeInfo, QStringLiteral("info"), 0.25, 0.12};
}

// Line breaking and painting both take the font from here, so measured and drawn widths agree.
QFont messageFont()
{
    return AppTheme::inter(13, QFont::DemiBold);
}

constexpr int kBadge = 34;
constexpr int kPadding = 14;
constexpr int kCloseSize = 24;

} // namespace

// ---------------------------------------------------------------------------

FloatingNotificationCard::FloatingNotificationCard(const VeskoNotificationItem &item, QWidget *parent)
    : QWidget(parent), m_item(item), m_anim(new QVariantAnimation(this)),
      m_opaque(!NoticeWindows::translucent())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change on hover.
    setMouseTracking(true);
    setAccessibleName(item.message);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    m_anim->setDuration(250);
    // The mask has to follow each step of the scale and slide; for a translucent card updateShape
    // does nothing.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        updateShape();
        update();
    });
    // The entrance ends with finished as well, so m_closing decides whether closed() is due.
    connect(m_anim, &QVariantAnimation::finished, this, [this] {
        if (m_closing)
            emit closed();
    });
    setCardWidth(m_cardWidth);
    Motion::start(m_anim);
}

// The width is that of the card without its shadow margin: 420 gives a window of 456 x 100.
void FloatingNotificationCard::setCardWidth(int width)
{
    m_cardWidth = width;
    setFixedSize(width + 2 * kShadowMargin, kCardHeight + 2 * kShadowMargin);
    updateShape();
    update();
}

QTransform FloatingNotificationCard::cardTransform() const
{
    const qreal t = m_progress;
    const qreal scale = 0.92 + 0.08 * QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
    // At t = 0 the scale is 0.92 and the slide -22.4 px; at t = 0.5 the curve gives 0.875, so 0.99
    // and -2.8 px; at t = 1 the card rests at full size.
    const qreal slide =
        -0.35 * kCardHeight * (1.0 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t));
    const QPointF centre = QRectF(kShadowMargin, kShadowMargin, m_cardWidth, kCardHeight).center();
    QTransform m;
    // The calls act on a point in reverse order: the centre goes to the origin, the scale is
    // applied, then the centre returns with the slide added. Another order would scale about the
    // window's corner.
    m.translate(centre.x(), centre.y() + slide);
    m.scale(scale, scale);
    m.translate(-centre.x(), -centre.y());
    return m;
}

void FloatingNotificationCard::updateShape()
{
    if (!m_opaque)
        return;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(kShadowMargin, kShadowMargin, m_cardWidth, kCardHeight), 16, 16);
    // Uses the same transform as paintEvent, so the cut and the drawn card stay together; the
    // points are rounded to whole pixels.
    setMask(QRegion(outline.toFillPolygon(cardTransform()).toPolygon()));
}

void FloatingNotificationCard::close()
{
    if (m_closing)
        return;
    // Set before the animation runs again, so its end counts as a close; further calls return
    // early.
    m_closing = true;
    m_anim->stop();
    m_anim->setDirection(QAbstractAnimation::Backward);
    m_anim->setCurrentTime(qRound(m_progress * m_anim->duration()));
    Motion::start(m_anim);
}

// Widget coordinates of the card at rest. For a width of 420, right is 428 and the button covers
// 24 x 24 px from (404, 38).
QRect FloatingNotificationCard::closeButtonRect() const
{
    const int right = kShadowMargin + m_cardWidth - kPadding + 4;
    return QRect(right - kCloseSize, kShadowMargin + (kCardHeight - kCloseSize) / 2, kCloseSize, kCloseSize);
}

QStringList FloatingNotificationCard::displayLines() const
{
    // A width of 420 leaves 420 - 28 - 34 - 12 - 24 - 8 = 314 px. paintEvent draws into 328 px, so
    // the lines fit.
    const int textWidth = m_cardWidth - 2 * kPadding - kBadge - 12 - kCloseSize - 8;
    const QFont font = messageFont();
    const QFontMetricsF fm(font);
    QTextLayout layout(m_item.message, font);
    layout.beginLayout();
    QStringList lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Setting the width breaks the line, so textLength is read after it.
        line.setLineWidth(textWidth);
        if (lines.size() == 1) {
            // The second line takes the rest of the text, cut at the width.
            const QString rest = m_item.message.mid(line.textStart()).simplified();
            lines << fm.elidedText(rest, Qt::ElideRight, textWidth);
            break;
        }
        lines << m_item.message.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

void FloatingNotificationCard::paintEvent(QPaintEvent *)
{
    const NoticeStyle style = styleFor(m_item.type);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card(kShadowMargin, kShadowMargin, m_cardWidth, kCardHeight);
    // Filled before the transform is set, so white covers the whole window and the antialiased
    // outline blends into white.
    if (m_opaque) {
        // Every pixel inside the mask is shown as painted: no fade, no shadow, no see-through edge.
        p.fillRect(rect(), Qt::white);
    } else {
        p.setOpacity(QEasingCurve(QEasingCurve::OutQuad).valueForProgress(m_progress));
    }
    p.setWorldTransform(cardTransform(), true);

    if (!m_opaque) {
        paintShadow(
            p, card, 16,
            ShadowSpec{AppColors::withOpacity(style.accent, style.glowOpacity), QPointF(0, 6), 18, 0});
        paintShadow(p, card, 16, ShadowSpec{AppColors::withOpacity(Qt::black, 0.06), QPointF(0, 2), 8, 0});
    }
    p.setPen(QPen(AppColors::withOpacity(style.accent, style.borderOpacity), 1.2));
    p.setBrush(Qt::white);
    // The inset of 0.6 is half the pen width, which keeps the stroke inside the card and its mask.
    p.drawRoundedRect(card.adjusted(0.6, 0.6, -0.6, -0.6), 16, 16);

    const QRectF badge(card.left() + kPadding, card.center().y() - kBadge / 2.0, kBadge, kBadge);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::withOpacity(style.accent, 0.12));
    p.drawEllipse(badge);
    MaterialIcons::paint(p, badge.adjusted(7, 7, -7, -7), style.icon, style.accent);

    const QStringList lines = displayLines();
    p.setFont(messageFont());
    p.setPen(AppColors::noticeText);
    const QFontMetricsF fm(messageFont());
    const qreal lineH = fm.height();
    // Centres the block of lines: with the card's centre at y = 50 and two lines of, say, 16 px,
    // the text starts at 34.
    qreal y = card.center().y() - lineH * lines.size() / 2.0;
    const qreal x = badge.right() + 12;
    for (const QString &line : lines) {
        p.drawText(QRectF(x, y, card.right() - x - kCloseSize - 8, lineH), Qt::AlignLeft | Qt::AlignVCenter,
                   line);
        y += lineH;
    }
    MaterialIcons::paint(p, QRectF(closeButtonRect()).adjusted(4, 4, -4, -4), QStringLiteral("close"),
                         AppColors::slateGrey);
}

void FloatingNotificationCard::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && closeButtonRect().contains(e->position().toPoint()))
        close();
}

void FloatingNotificationCard::mouseMoveEvent(QMouseEvent *e)
{
    setCursor(closeButtonRect().contains(e->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// ---------------------------------------------------------------------------

VeskoNotificationHost::VeskoNotificationHost(QWidget *child, QWidget *parent)
    : QWidget(parent), m_dismissTimer(new QTimer(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setChild(child);
    m_dismissTimer->setSingleShot(true);
    connect(m_dismissTimer, &QTimer::timeout, this, &VeskoNotificationHost::dismissCurrent);
    m_subscription = connect(&VeskoNotificationService::instance(), &VeskoNotificationService::itemEmitted,
                             this, &VeskoNotificationHost::onItem);
    // Dialogs and sheets opened later must not cover the card.
    qApp->installEventFilter(this);
}

// The card and pill are children of window(), not of the host, so they are deleted here. If the
// window has already destroyed them, the QPointers are null and delete does nothing.
VeskoNotificationHost::~VeskoNotificationHost()
{
    qApp->removeEventFilter(this);
    disconnect(m_subscription);
    m_dismissTimer->stop();
    delete m_card;
    delete m_offlineTag;
}

void VeskoNotificationHost::setOffline(bool offline)
{
    // The pill is created on the first offline answer and then kept for later changes.
    if (!m_offlineTag) {
        if (!offline)
            return;
        // Its own window like the card, so that it stays above dialogs too.
        m_offlineTag = new OfflineStatusTag(window());
        // These flags turn the child into a window of its own; clicks on it pass through to what
        // lies below.
        m_offlineTag->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                     Qt::WindowTransparentForInput);
        m_offlineTag->setAttribute(Qt::WA_TranslucentBackground);
        m_offlineTag->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    placeTag();
    m_offlineTag->setOffline(offline);
}

void VeskoNotificationHost::placeTag()
{
    if (!m_offlineTag)
        return;
    const QWidget *win = window();
    const QPoint top = win->mapToGlobal(QPoint((win->width() - m_offlineTag->width()) / 2, kTopInset));
    // The pill's window starts kMargin above the inset: 18 - 10 = 8 px below the top of the host's
    // window.
    m_offlineTag->move(top - QPoint(0, OfflineStatusTag::kMargin));
}

void VeskoNotificationHost::setChild(QWidget *child)
{
    // Setting the same child again must not schedule its deletion.
    if (m_child == child)
        return;
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

void VeskoNotificationHost::onItem(const VeskoNotificationItem &item)
{
    // Stopped first, so the old notice's timeout cannot dismiss the new one.
    m_dismissTimer->stop();
    delete m_card;
    m_card = nullptr;
    m_current = item;
    // Its own window, transient for the host's window, so it also stands above dialogs.
    m_card = new FloatingNotificationCard(item, window());
    m_card->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    m_card->setAttribute(Qt::WA_TranslucentBackground);
    m_card->setAttribute(Qt::WA_ShowWithoutActivating);
    connect(m_card, &FloatingNotificationCard::closed, this, &VeskoNotificationHost::dismissCurrent);
    placeCard();
    if (isVisible())
        m_card->show();
    m_card->raise();
    m_dismissTimer->start(item.duration);
}

void VeskoNotificationHost::dismissCurrent()
{
    m_dismissTimer->stop();
    // The timeout and closed() can both arrive for one notice; the second finds nothing to do.
    if (!m_current)
        return;
    m_current.reset();
    if (m_card) {
        m_card->hide();
        // This can run inside the card's own closed() signal, so deletion waits for the event
        // loop.
        m_card->deleteLater();
        m_card = nullptr;
    }
}

void VeskoNotificationHost::placeCard()
{
    if (!m_card)
        return;
    const QWidget *win = window();
    // A window 1000 px wide gives 420, one of 400 gives 368, and one of 140 gives the lower bound
    // of 120.
    const int width = qMin(kMaxCardWidth, qMax(120, win->width() - 2 * kSideMargin));
    m_card->setCardWidth(width);
    // The card's top lies 18 + 44 = 62 px below the window's top; the move then takes off the
    // shadow margin, so the card and not its window lands there.
    const QPoint topLeft = win->mapToGlobal(QPoint((win->width() - width) / 2, kTopInset + kCardOffset));
    m_card->move(topLeft -
                 QPoint(FloatingNotificationCard::kShadowMargin, FloatingNotificationCard::kShadowMargin));
}

void VeskoNotificationHost::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    placeCard();
    placeTag();
}

// Covers a move of the host within its parent; moves of the whole window come through eventFilter.
void VeskoNotificationHost::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    placeCard();
    placeTag();
}

bool VeskoNotificationHost::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the events of the whole application. The notices are left out so that
    // showing them does not queue another raise, and isWidgetType makes the cast below valid.
    if ((m_card || m_offlineTag) && watched != m_card && watched != m_offlineTag && watched->isWidgetType()) {
        const auto *w = static_cast<QWidget *>(watched);
        if (w->isWindow()) {
            if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) {
                // Dialogs and sheets opened later must not cover the notices.
                QTimer::singleShot(0, this, [this] {
                    // Runs a turn of the event loop later, so both pointers are tested again. The
                    // card is raised last and ends up above the pill.
                    if (m_offlineTag && m_offlineTag->isShowing())
                        m_offlineTag->raise();
                    if (m_card)
                        m_card->raise();
                });
            }
            if (w == window() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
                placeCard();
                placeTag();
            }
            // QWidget does not pass a hide on to children that are windows, so the notices are
            // hidden here.
            if (w == window() && event->type() == QEvent::Hide) {
                if (m_card)
                    m_card->hide();
                if (m_offlineTag)
                    m_offlineTag->hide();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
