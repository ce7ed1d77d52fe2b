/*
 * Shows an optional message in a rounded box and uses the widget's own hidden flag as the record
 * of whether there is one.
 */
#include "features/admin/widgets/error_banner.h"

#include "core/theme/app_theme.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

ErrorBanner::ErrorBanner(QWidget *parent) : QWidget(parent)
{
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(12, 10, 12, 10);
    h->addWidget(new IconView(QStringLiteral("error_outline"), 18, AppColors::errorRed), 0, Qt::AlignTop);
    m_text = makeLabel(QString(), AppTheme::inter(13, QFont::Medium), AppColors::errorRed, this,
                       Qt::AlignLeft | Qt::AlignVCenter, true);
    h->addWidget(m_text, 1);
    hide();
}

void ErrorBanner::setMessage(const std::optional<QString> &message)
{
    m_text->setText(message.value_or(QString()));
    setVisible(message.has_value());
}

std::optional<QString> ErrorBanner::message() const
{
    // isHidden() and not !isVisible(): inside a dialog that is not on screen yet, a set banner is
    // not visible but still has its message.
    if (isHidden())
        return std::nullopt;
    return m_text->text();
}

void ErrorBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppColors::errorBorder, 1));
    p.setBrush(AppColors::errorFill);
    // Half a pixel inwards keeps the 1 px border from being cut off at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
