/*
 * Paints a white card on the page background with a construction icon, the screen's name and a
 * fixed line of text, all drawn in paintEvent without child widgets.
 */
#include "features/admin/screens/placeholder_page.h"

#include "core/theme/app_theme.h"

#include <QPainter>

PlaceholderPage::PlaceholderPage(const QString &screenName, QWidget *parent)
    : QWidget(parent), m_name(screenName)
{
    setObjectName(screenName);
    setAccessibleName(screenName);
}

void PlaceholderPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), AppColors::pageBackground);
    // The card keeps a 24 px margin and is at most 180 px high; qMax prevents a negative size in a
    // tiny widget. A 400 by 150 widget gives a card of 352 by 102.
    const QRectF card(24, 24, qMax(0, width() - 48), qMin(180, qMax(0, height() - 48)));
    paintShadows(p, card, 14, AppShadows::level1());
    p.setPen(QPen(AppColors::hairline, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 14, 14);
    MaterialIcons::paint(p, QRectF(card.left() + 24, card.top() + 26, 28, 28), QStringLiteral("construction"),
                         AppColors::slateGrey);
    p.setPen(AppColors::ink);
    p.setFont(AppTheme::inter(18, QFont::Bold));
    p.drawText(QRectF(card.left() + 64, card.top() + 24, card.width() - 88, 32),
               Qt::AlignLeft | Qt::AlignVCenter, m_name);
    p.setPen(AppColors::greyText);
    p.setFont(AppTheme::inter(13));
    p.drawText(QRectF(card.left() + 24, card.top() + 70, card.width() - 48, 60),
               Qt::AlignLeft | Qt::TextWordWrap, QStringLiteral("This page is on its way."));
}
