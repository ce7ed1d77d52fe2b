/*
 * Lays a modal layer over a whole window, keeping mouse, keys and Tab inside it, and builds a card
 * with title, body and action row on top. open() places and shows the layer; done(), closeNow()
 * and requestClose() differ in what may refuse them but all end in finish(), which returns the
 * focus and calls startClose(). endClose() completes the close by emitting the result and
 * scheduling deletion, so an overlay is used once. Busy state passes through BusyFocus, which
 * calls applyBusy() with the focus already parked.
 */
#include "core/widgets/dialog_frame.h"

#include "core/config/motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/busy_focus.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A turning arc; still with reduced motion.
class BusySpinner : public QWidget {
public:
    explicit BusySpinner(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
    {
        setFixedSize(20, 20);
        m_timer->setInterval(16);
        connect(m_timer, &QTimer::timeout, this, [this] {
            // 8 degrees every 16 ms makes a full turn in 45 ticks, about 720 ms.
            m_angle = (m_angle + 8) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent *) override
    {
        // The timer runs only while the spinner is visible, and the motion setting is read again
        // at each show.
        if (!Motion::reduceMotion())
            m_timer->start();
    }
    void hideEvent(QHideEvent *) override { m_timer->stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(AppColors::brandGreen, 2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // drawArc() takes sixteenths of a degree and counts counterclockwise, so the negated angle
        // turns the 270 degree arc clockwise.
        p.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -m_angle * 16, 270 * 16);
    }

private:
    QTimer *m_timer;
    int m_angle = 0;
};

} // namespace

// ---------------------------------------------------------------- overlay

ModalOverlay::ModalOverlay(QWidget *anchor) : QWidget(anchor->window())
{
    // Clicks on the barrier leave the focus where it is; open() focuses it when nothing inside can.
    setFocusPolicy(Qt::NoFocus);
    parentWidget()->installEventFilter(this);
    // The overlay is a child of the window, not of the anchor, so the anchor's end has to be tied
    // to it explicitly.
    connect(anchor, &QObject::destroyed, this, &QObject::deleteLater);
    hide();
}

void ModalOverlay::setPanel(QWidget *panel)
{
    m_panel = panel;
    // The old guard watches the old panel, so a new panel needs a new one.
    delete m_busyFocus;
    m_busyFocus = new BusyFocus(panel);
    // After the busy focus's filter, so this one sees Escape first.
    panel->installEventFilter(this);
}

void ModalOverlay::open()
{
    if (m_open || m_closing)
        return;
    m_open = true;
    QWidget *focus = window()->focusWidget();
    // Only a widget outside the overlay is remembered; finish() gives the focus back to it.
    if (focus && focus != this && !isAncestorOf(focus))
        m_returnFocus = focus;
    place();
    show();
    raise();
    // The preferred widget is used if it is enabled and inside the overlay, else the first tab
    // stop, else the overlay itself, so that key presses still arrive here.
    QWidget *first = m_initialFocus && m_initialFocus->isEnabled() && isAncestorOf(m_initialFocus)
                         ? m_initialFocus.data()
                         : tabStops().value(0, this);
    first->setFocus(Qt::OtherFocusReason);
    startOpen();
}

// Refuses while busy and does not consult the close guard. The return value tells whether closing
// has begun.
bool ModalOverlay::done(int result)
{
    if (m_closing || m_busy || !m_open)
        return false;
    finish(result);
    return true;
}

// Closes even while busy, and without asking the guard.
bool ModalOverlay::closeNow(int result)
{
    if (m_closing || !m_open)
        return false;
    finish(result);
    return true;
}

// The route for closing on the user's wish. While busy, a dismissible overlay accepts any reason
// except a button and skips the guard; otherwise the guard may refuse.
bool ModalOverlay::requestClose(CloseRequest why)
{
    if (m_closing || !m_open)
        return false;
    if (m_busy) {
        if (!m_dismissibleWhileBusy || why == CloseRequest::button)
            return false;
        finish(Rejected);
        return true;
    }
    if (m_closeGuard && !m_closeGuard(why))
        return false;
    return done(Rejected);
}

void ModalOverlay::finish(int result)
{
    // Both flags change before startClose(), since a subclass may test isOpen() when its animation
    // ends and further close calls must be turned away.
    m_open = false;
    m_closing = true;
    m_result = result;
    // Focus moves before the overlay is hidden, as Qt would otherwise choose the next widget
    // itself. If the earlier widget is gone, disabled or hidden, the window takes the focus, but
    // only when it was still in the overlay.
    QWidget *focus = window()->focusWidget();
    if (m_returnFocus && m_returnFocus->isEnabled() && m_returnFocus->isVisible())
        m_returnFocus->setFocus(Qt::OtherFocusReason);
    else if (focus == this || isAncestorOf(focus))
        parentWidget()->setFocus(Qt::OtherFocusReason); // not the next widget of the chain
    startClose();
}

void ModalOverlay::endClose()
{
    hide();
    // Deletion is deferred, so receivers can still read the overlay while handling this signal.
    emit finished(m_result);
    deleteLater();
}

void ModalOverlay::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    // Set before applyBusy() runs, and busyChanged follows once the controls have changed. Setting
    // the same state again does nothing and emits nothing.
    m_busy = busy;
    if (!m_busyFocus)
        m_busyFocus = new BusyFocus(this);
    m_busyFocus->setBusy(busy, [this, busy] { applyBusy(busy); });
    emit busyChanged(busy);
}

QList<QWidget *> ModalOverlay::tabStops() const
{
    QList<QWidget *> stops;
    // The focus chain is a ring through the whole window; walking it once from the overlay back to
    // itself collects the inner widgets in Tab order. Widgets with a focus proxy are left out
    // because they pass the focus on to another widget.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy())
            stops << w;
    }
    return stops;
}

bool ModalOverlay::focusNextPrevChild(bool next)
{
    // Returning true tells Qt that Tab has been handled, so the focus stays parked on the panel
    // while busy.
    if (m_busy)
        return true;
    const QList<QWidget *> stops = tabStops();
    if (stops.isEmpty()) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    const qsizetype n = stops.size();
    const qsizetype at = stops.indexOf(window()->focusWidget());
    // With 3 stops, forward from index 2 gives (2 + 1) % 3 = 0 and back from 0 gives (0 + 2) % 3 =
    // 2. Adding n - 1 instead of subtracting 1 avoids a negative remainder. From outside the list,
    // Tab enters at the first stop and Backtab at the last.
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QColor ModalOverlay::barrierColor() const
{
    return AppColors::dialogScrim;
}

void ModalOverlay::place()
{
    setGeometry(parentWidget()->rect());
    layoutPanel();
}

void ModalOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), barrierColor());
}

void ModalOverlay::mousePressEvent(QMouseEvent *e)
{
    // The panel's whole rectangle counts as inside, for a card its shadow margin too. A press that
    // the panel does not handle also arrives here, so the position has to be tested.
    if (m_closesOnOutsideClick && m_panel && !m_panel->geometry().contains(e->position().toPoint()))
        requestClose(CloseRequest::outsideClick);
    // Accepted in every case, so the press does not travel on to the window underneath.
    e->accept();
}

void ModalOverlay::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && m_closesOnEscape)
        requestClose(CloseRequest::escape);
    e->accept(); // nothing reaches the page underneath
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    // The panel's layout asks again when its content changed size: fit the panel once that
    // layout has run, one pass for any number of requests.
    if (watched == m_panel && event->type() == QEvent::LayoutRequest && isVisible() && !m_relayoutPending) {
        m_relayoutPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the layout pass, so a request raised by that pass can queue
                // another one.
                m_relayoutPending = false;
                if (isVisible())
                    layoutPanel();
            },
            Qt::QueuedConnection);
    }
    // The parked focus swallows keys while busy; a dismissible overlay still takes Escape.
    if (watched == m_panel && m_busy && m_dismissibleWhileBusy && m_closesOnEscape &&
        event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        requestClose(CloseRequest::escape);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- card

DialogFrame::DialogFrame(QWidget *anchor, const QString &title)
    : ModalOverlay(anchor), m_card(new RoundedPanel(this))
{
    setObjectName(QStringLiteral("DialogFrame"));
    m_card->setRadius(18);
    m_card->setShadowMargin(16);
    m_card->setShadows({ShadowSpec{AppColors::softShadow, QPointF(0, 10), 28, -4}});
    setPanel(m_card);
    m_layout = new QVBoxLayout(m_card);
    // The first 16 is the shadow margin set above, the rest is padding inside the visible card: 16
    // + 24 puts the content 40 px from the widget's left edge.
    m_layout->setContentsMargins(16 + 24, 16 + 22, 16 + 24, 16 + 18);
    m_layout->setSpacing(10);
    m_titleRow = new QWidget(m_card);
    auto *titleRow = new QHBoxLayout(m_titleRow);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(12);
    m_title = makeLabel(title, AppTheme::inter(18, QFont::Bold), AppColors::ink, m_titleRow);
    titleRow->addWidget(m_title, 1);
    m_titleRow->setVisible(!title.isEmpty());
    m_layout->addWidget(m_titleRow);
    // The order in this layout matters: title row at 0, this gap at 1, then the action row.
    // setBody() inserts at 1, and setContent() looks for the gap there.
    m_layout->addSpacing(8);
    m_actions = new QHBoxLayout;
    m_spinner = new BusySpinner(m_card);
    m_spinner->hide();
    m_busyText = makeLabel(QString(), AppTheme::inter(13, QFont::Medium), AppColors::greyText, m_card);
    m_busyText->hide();
    m_actions->addWidget(m_spinner);
    m_actions->addWidget(m_busyText);
    // The stretch keeps the spinner and busy text at the left and pushes actions added later to
    // the right, in the order of their calls.
    m_actions->addStretch();
    m_layout->addLayout(m_actions);
}

void DialogFrame::setTitle(const QString &title)
{
    m_title->setText(title);
    // Once setContent() has been used the title row stays hidden, though title() still returns the
    // text.
    m_titleRow->setVisible(!title.isEmpty() && !m_content);
}

void DialogFrame::setTitleIcon(const QString &name, const QColor &color)
{
    // Created on the first call and placed before the title; later calls only change the icon and
    // its colours.
    if (!m_titleIcon) {
        m_titleIcon = new IconView(name, 22, color, m_titleRow);
        static_cast<QHBoxLayout *>(m_titleRow->layout())->insertWidget(0, m_titleIcon);
    }
    m_titleIcon->setIcon(name);
    m_titleIcon->setColor(color);
    QColor tint = color;
    tint.setAlphaF(0.12);
    m_titleIcon->setBackdrop(tint, 10, 40);
}

QWidget *DialogFrame::addTitleCloseButton()
{
    if (!m_titleClose) {
        auto *close = new AppButton(QStringLiteral("\u2715"), AppButton::Variant::text, m_titleRow);
        close->setObjectName(QStringLiteral("dialog_title_close"));
        close->setToolTip(QStringLiteral("Close"));
        close->setEnabled(!isBusy());
        // Goes through requestClose(), so the close guard applies and a busy dialog does not
        // close. Repeated calls of this method return the same button.
        connect(close, &AppButton::clicked, this, [this] { requestClose(CloseRequest::button); });
        static_cast<QHBoxLayout *>(m_titleRow->layout())->addWidget(close, 0, Qt::AlignTop);
        m_titleClose = close;
    }
    return m_titleClose;
}

QString DialogFrame::titleIconName() const
{
    return m_titleIcon ? m_titleIcon->iconName() : QString();
}

QString DialogFrame::title() const
{
    return m_title->text();
}

void DialogFrame::setBody(QWidget *body)
{
    // The card owns its body, and the old one is destroyed before the new one goes in, so the
    // current body must not be passed again. Null just removes it.
    delete m_body;
    m_body = body;
    if (!body)
        return;
    body->setParent(m_card);
    body->setEnabled(!isBusy());
    m_layout->insertWidget(1, body);
}

void DialogFrame::addAction(QWidget *action)
{
    action->setParent(m_card);
    // A new action takes on the current busy state. applyBusy() later sets every action the same
    // way, so an action is enabled when busy ends whatever its state was before.
    action->setEnabled(!isBusy());
    m_actionWidgets << action;
    m_actions->addWidget(action);
}

void DialogFrame::setBusyText(const QString &text)
{
    m_busyText->setText(text);
    // Text set while idle is kept and appears when applyBusy() starts the busy state.
    m_busyText->setVisible(isBusy() && !text.isEmpty());
}

void DialogFrame::setContent(QWidget *content)
{
    m_content = true;
    m_titleRow->hide();
    m_layout->setContentsMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin);
    m_layout->setSpacing(0);
    // The 8 px gap is at index 1 as long as no body has been inserted. The spacerItem() test keeps
    // a body found there from being removed, and takeAt() hands the item over, so it is deleted
    // here.
    if (QLayoutItem *gap = m_layout->itemAt(1); gap && gap->spacerItem())
        delete m_layout->takeAt(1);
    setBody(content);
    if (content)
        m_layout->setStretchFactor(content, 1);
}

void DialogFrame::setMaximumCardWidth(int width)
{
    m_maxCardWidth = width;
    if (isVisible())
        layoutPanel();
}

void DialogFrame::setMaximumCardSize(const QSize &size, bool fill)
{
    // The size given here is that of the visible card, so the shadow margin is added on both
    // sides; setMaximumCardWidth() takes the outer width as it is.
    m_maxCardWidth = size.width() + 2 * shadowMargin;
    m_maxCardHeight = size.height() + 2 * shadowMargin;
    m_fill = fill;
    if (isVisible())
        layoutPanel();
}

void DialogFrame::layoutPanel()
{
    // The width is fixed first because adjustSize() derives the height from it. With a maximum of
    // 480 in a 400 px window the card becomes 400 - 32 = 368 wide, 16 px from either side.
    m_card->setFixedWidth(qMax(0, qMin(m_maxCardWidth, width() - 32)));
    const int maxHeight = qMax(0, qMin(m_maxCardHeight, height()));
    // A filling card always takes the greatest allowed height; otherwise the content decides and
    // the limit only cuts it down.
    if (m_fill) {
        m_card->resize(m_card->width(), maxHeight);
    } else {
        m_card->adjustSize();
        if (m_card->height() > maxHeight)
            m_card->resize(m_card->width(), maxHeight);
    }
    m_card->move((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
}

void DialogFrame::applyBusy(bool busy)
{
    if (m_body)
        m_body->setEnabled(!busy);
    for (QWidget *action : std::as_const(m_actionWidgets))
        action->setEnabled(!busy);
    if (m_titleClose)
        m_titleClose->setEnabled(!busy);
    m_spinner->setVisible(busy);
    m_busyText->setVisible(busy && !m_busyText->text().isEmpty());
}
