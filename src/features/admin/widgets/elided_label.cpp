/*
 * Keeps the whole text apart from the shown one and cuts it afresh on every resize, so that words
 * come back when the label widens.
 */
#include "features/admin/widgets/elided_label.h"

#include "core/theme/app_theme.h"

ElidedLabel::ElidedLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
    : QLabel(parent), m_full(text)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::css(color)));
    // Ignored lets a layout make the label narrower than its text; the size hint would otherwise
    // hold the space open.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(10);
    setAccessibleName(text);
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(m_full) + m.left() + m.right(), QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    elide();
}

void ElidedLabel::elide()
{
    const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, contentsRect().width());
    if (shown != text())
        setText(shown);
    setToolTip(shown == m_full ? QString() : m_full);
}
