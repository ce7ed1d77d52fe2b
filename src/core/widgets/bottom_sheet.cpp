/*
 * Slides a white panel up from the bottom edge of the window and lets the user drag it down to
 * close. One fraction, m_t, drives everything: 0 is fully below the edge, 1 fully raised, and both
 * the animation and the drag write it before calling layoutPanel() and update(). Opening and
 * closing run the same animation towards 1 or 0, and endClose() follows only when a closing run
 * has finished.
 */
#include "core/widgets/bottom_sheet.h"

#include "core/config/motion.h"
#include "core/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

class SheetPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r(rect());
        // The shape reaches 28 px below the widget, so its lower rounded corners are cut off and
        // only the upper two show.
        path.addRoundedRect(r.adjusted(0, 0, 0, 28), 28, 28);
        p.fillPath(path, Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::hairline);
        p.drawRoundedRect(QRectF(r.center().x() - 20, 10, 40, 5), 2.5, 2.5);
    }
};

} // namespace

BottomSheet::BottomSheet(QWidget *anchor)
    : ModalOverlay(anchor), m_panel(new SheetPanel(this)), m_content(new QWidget(m_panel)),
      m_anim(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("BottomSheet"));
    setPanel(m_panel);
    auto *pl = new QVBoxLayout(m_panel);
    pl->setContentsMargins(24, 28, 24, 24);
    pl->addWidget(m_content);
    m_anim->setDuration(250);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = v.toReal();
        layoutPanel();
        update();
    });
    // This fires after opening and springing back too; isOpen() is false only once a close has
    // begun. Stopping the animation midway for a drag does not emit it.
    connect(m_anim, &QVariantAnimation::finished, this, [this] {
        if (!isOpen())
            endClose();
    });
    connect(this, &ModalOverlay::finished, this, &BottomSheet::closed);
    m_panel->installEventFilter(this);
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton && isOpen()) {
                // Global coordinates are used because the panel moves under the pointer during the
                // drag, which would shift local ones.
                m_dragStart = e->globalPosition().y();
                // Starting from the current fraction lets a sheet be caught while it is still
                // sliding up, without a jump.
                m_dragFrom = m_t;
                m_dragging = true;
                m_anim->stop();
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging) {
                dragTo(static_cast<QMouseEvent *>(event)->globalPosition().y() - m_dragStart);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragging) {
                m_dragging = false;
                endDrag();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return ModalOverlay::eventFilter(watched, event);
}

void BottomSheet::dragTo(qreal dy)
{
    const qreal h = qMax(1, sheetRect().height());
    // With a 300 px sheet dragged from 1.0, an offset of 90 gives 1.0 - 90/300 = 0.7. Upward
    // offsets count as 0, so the sheet never rises above where the drag began.
    m_t = std::clamp(m_dragFrom - qMax<qreal>(0, dy) / h, 0.0, 1.0);
    layoutPanel();
    update();
}

// A drag from 1.0 to 0.6 covers 0.4 of the height and asks to close. If reject() returns false,
// the sheet slides back up as after a short drag.
void BottomSheet::endDrag()
{
    // Pulled down by more than a third: closes from where it stands; else springs back.
    if (m_dragFrom - m_t > 1.0 / 3.0 && reject())
        return;
    slideTo(1.0);
}

QRect BottomSheet::sheetRect() const
{
    const int w = qMin(width(), 640);
    // At least 40 px of the page stays visible above the sheet. In an 800 px window a 300 px sheet
    // at m_t 0.5 has its top at 800 - 150 = 650.
    const int h = qMin(m_panel->sizeHint().height(), height() - 40);
    const int y = height() - qRound(h * m_t);
    return QRect((width() - w) / 2, y, w, h);
}

void BottomSheet::layoutPanel()
{
    m_panel->setGeometry(sheetRect());
}

void BottomSheet::slideTo(qreal end)
{
    // Each run starts at the present fraction, so a change of direction midway continues smoothly.
    m_anim->stop();
    m_anim->setStartValue(m_t);
    m_anim->setEndValue(end);
    Motion::start(m_anim);
}

void BottomSheet::startOpen()
{
    slideTo(1.0);
}

void BottomSheet::startClose()
{
    slideTo(0.0);
}

QColor BottomSheet::barrierColor() const
{
    QColor scrim = AppColors::sheetScrim;
    // The dimming follows the sheet, also while it is dragged.
    scrim.setAlpha(int(scrim.alpha() * m_t));
    return scrim;
}
