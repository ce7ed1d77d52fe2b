#include "core/widgets/app_button.h"

#include "core/config/motion.h"
#include "core/theme/app_theme.h"

#include <QPainter>
#include <QTimer>

AppButton::AppButton(const QString &label, QWidget *parent)
    : QPushButton(label, parent), m_spin(new QTimer(this)), m_bg(AppColors::primary),
      m_fg(AppColors::onPrimary)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(48);
    setCursor(Qt::PointingHandCursor);
    m_spin->setInterval(16);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void AppButton::setColors(const QColor &background, const QColor &foreground)
{
    m_bg = background;
    m_fg = foreground;
    update();
}

void AppButton::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    setEnabled(!loading);
    if (loading && !Motion::reduceMotion())
        m_spin->start();
    else
        m_spin->stop();
    update();
}

void AppButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor bg = m_bg;
    if (!isEnabled() && !m_loading)
        bg = AppColors::withOpacity(AppColors::disabledGrey, 0.3);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(r, 16, 16);
    if (m_loading) {
        QPen pen(m_fg, 2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        const QRectF s(r.center().x() - 9, r.center().y() - 9, 18, 18);
        p.drawArc(s, -m_angle * 16, 270 * 16);
        return;
    }
    p.setPen(isEnabled() ? m_fg : AppColors::withOpacity(AppColors::onSurface, 0.38));
    p.setFont(AppTheme::inter(15, QFont::DemiBold));
    QString label = text();
    if (!icon().isNull()) {
        const int iconSize = 18;
        const int textW = p.fontMetrics().horizontalAdvance(label);
        const qreal total = iconSize + 8 + textW;
        const qreal x = r.center().x() - total / 2;
        icon().paint(&p, QRect(int(x), int(r.center().y() - iconSize / 2), iconSize, iconSize));
        p.drawText(QRectF(x + iconSize + 8, r.top(), textW + 2, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   label);
    } else {
        p.drawText(r, Qt::AlignCenter, label);
    }
}
