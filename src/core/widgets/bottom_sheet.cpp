#include "core/widgets/bottom_sheet.h"

#include "core/theme/app_theme.h"

#include <QKeyEvent>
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
        path.addRoundedRect(r.adjusted(0, 0, 0, 28), 28, 28);
        p.fillPath(path, Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::hairline);
        p.drawRoundedRect(QRectF(r.center().x() - 20, 10, 40, 5), 2.5, 2.5);
    }
};

} // namespace

BottomSheet::BottomSheet(QWidget *anchor)
    : QWidget(anchor->window()), m_panel(new SheetPanel(this)), m_content(new QWidget(m_panel)),
      m_anim(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("BottomSheet"));
    setFocusPolicy(Qt::StrongFocus);
    auto *pl = new QVBoxLayout(m_panel);
    pl->setContentsMargins(24, 28, 24, 24);
    pl->addWidget(m_content);
    m_anim->setDuration(250);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = v.toReal();
        place();
        update();
    });
    connect(m_anim, &QVariantAnimation::finished, this, [this] {
        if (!m_open) {
            hide();
            emit closed();
            deleteLater();
        }
    });
    parentWidget()->installEventFilter(this);
    // Goes with the page that opened it, e.g. when the router replaces that page.
    connect(anchor, &QObject::destroyed, this, &QObject::deleteLater);
    hide();
}

QRect BottomSheet::sheetRect() const
{
    const int w = qMin(width(), 640);
    const int h = qMin(m_panel->sizeHint().height(), height() - 40);
    const int y = height() - qRound(h * m_t);
    return QRect((width() - w) / 2, y, w, h);
}

void BottomSheet::place()
{
    setGeometry(parentWidget()->rect());
    m_panel->setGeometry(sheetRect());
}

void BottomSheet::open()
{
    m_open = true;
    place();
    show();
    raise();
    setFocus();
    m_anim->stop();
    m_anim->setStartValue(m_t);
    m_anim->setEndValue(1.0);
    m_anim->start();
}

void BottomSheet::dismiss()
{
    if (!m_open)
        return;
    m_open = false;
    m_anim->stop();
    m_anim->setStartValue(m_t);
    m_anim->setEndValue(0.0);
    m_anim->start();
}

void BottomSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor scrim = AppColors::sheetScrim;
    scrim.setAlpha(int(scrim.alpha() * m_t));
    p.fillRect(rect(), scrim);
}

void BottomSheet::mousePressEvent(QMouseEvent *e)
{
    if (!m_panel->geometry().contains(e->position().toPoint()))
        dismiss();
}

void BottomSheet::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape)
        dismiss();
    else
        QWidget::keyPressEvent(e);
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}
