#include "app/offline_status_tag.h"

#include "app/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
const QColor kFill(0xFFF1F2);
const QColor kBorder(0xFECDD3);
const QColor kText(0x9F1239);
const QColor kRose(0xE11D48);
const QString kLabel = QStringLiteral("No Internet Connection");
} // namespace

OfflineStatusTag::OfflineStatusTag(QWidget *parent)
    : QWidget(parent), m_show(new QVariantAnimation(this)), m_pulse(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(kLabel);
    setFixedSize(sizeHint());
    connect(m_show, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = v.toReal();
        update();
    });
    connect(m_show, &QVariantAnimation::finished, this, [this] {
        if (!m_offline) {
            m_pulse->stop();
            hide();
        }
    });
    // 0.5 -> 1 -> 0.5, 1400 ms each way.
    m_pulse->setDuration(2800);
    m_pulse->setKeyValueAt(0, 0.5);
    m_pulse->setKeyValueAt(0.5, 1.0);
    m_pulse->setKeyValueAt(1, 0.5);
    m_pulse->setEasingCurve(QEasingCurve::InOutSine);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_dot = v.toReal();
        update();
    });
    hide();
}

QSize OfflineStatusTag::sizeHint() const
{
    const QFontMetrics fm(AppTheme::inter(12.5, QFont::Bold));
    return {14 + 8 + 6 + 16 + 6 + fm.horizontalAdvance(kLabel) + 16 + 2 * kMargin, 32 + 2 * kMargin};
}

bool OfflineStatusTag::isPulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

void OfflineStatusTag::setOffline(bool offline)
{
    if (offline == m_offline)
        return;
    m_offline = offline;
    m_show->stop();
    m_show->setStartValue(m_t);
    m_show->setEndValue(offline ? 1.0 : 0.0);
    m_show->setDuration(offline ? 320 : 260);
    m_show->setEasingCurve(offline ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    if (offline) {
        show();
        m_pulse->start();
    }
    m_show->start();
}

void OfflineStatusTag::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_t);
    const QRectF pill = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    p.translate(0, -0.6 * pill.height() * (1 - m_t));
    p.setPen(QPen(kBorder, 1.2));
    p.setBrush(kFill);
    p.drawRoundedRect(pill.adjusted(0.6, 0.6, -0.6, -0.6), 30, 30);
    qreal x = pill.left() + 14;
    const qreal cy = pill.center().y();
    QColor dot = kRose;
    dot.setAlphaF(float(m_dot));
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    p.drawEllipse(QPointF(x + 4, cy), 4, 4);
    x += 14;
    MaterialIcons::paint(p, QRectF(x, cy - 8, 16, 16), QStringLiteral("wifi_off"), kRose);
    x += 22;
    p.setFont(AppTheme::inter(12.5, QFont::Bold));
    p.setPen(kText);
    p.drawText(QRectF(x, pill.top(), pill.right() - x, pill.height()), Qt::AlignLeft | Qt::AlignVCenter, kLabel);
}
