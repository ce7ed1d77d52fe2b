/*
 * Builds ready-styled widgets for screens to place in their layouts. Most are stock Qt widgets
 * shaped by style sheets, fonts and size policies; the progress circle is a small widget of its
 * own that paints a spinner. The functions keep no state, and a widget created without a parent
 * belongs to the caller until a layout or parent takes it.
 */
#include "features/member/widgets/member_ui.h"

#include "core/theme/app_theme.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/spinner.h"

#include <QPainter>

#include <QScrollArea>
#include <QVBoxLayout>

QLabel *MemberUi::chip(const QString &text, const QColor &fg, const QColor &bg, int pixelSize,
                       const QColor &border)
{
    auto *l = new QLabel(text);
    l->setFont(AppTheme::inter(pixelSize, QFont::DemiBold));
    QString style = QStringLiteral("QLabel{color:%1;background:%2;border-radius:8px;padding:3px 8px;")
                        .arg(AppColors::css(fg), AppColors::css(bg));
    // The default border is transparent, with alpha 0, and adds no rule, so such a chip is 2 px
    // smaller each way than a bordered one.
    if (border.alpha() > 0)
        style += QStringLiteral("border:1px solid %1;").arg(AppColors::css(border));
    // The brace closes the rule last, so that the optional border falls inside it.
    l->setStyleSheet(style + QLatin1Char('}'));
    // Maximum keeps a layout from stretching the chip beyond its text.
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return l;
}

QFrame *MemberUi::card(QWidget *parent, const QColor &fill, const QColor &border)
{
    auto *f = new QFrame(parent);
    // The style sheet selects by this name. A bare rule would pass the border and fill on to the
    // labels inside the card.
    f->setObjectName(QStringLiteral("memberCard"));
    // An invalid colour, the default, selects the standard border.
    const QColor b = border.isValid() ? border : AppColors::memberChipBorder;
    f->setStyleSheet(
        QStringLiteral("QFrame#memberCard{background:%1;border:1px solid %2;border-radius:16px;}")
            .arg(AppColors::css(fill), AppColors::css(b)));
    auto *l = new QVBoxLayout(f);
    l->setContentsMargins(16, 14, 16, 14);
    l->setSpacing(8);
    return f;
}

QLabel *MemberUi::text(const QString &t, qreal px, int weight, const QColor &color, bool wrap)
{
    auto *l = new QLabel(t);
    l->setFont(AppTheme::inter(px, QFont::Weight(weight)));
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(AppColors::css(color)));
    l->setWordWrap(wrap);
    // An unwrapped label ignores its text width, so a long text is cut at the column's edge
    // instead of widening the column.
    if (!wrap)
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

// Writes the content's layout through the pointer unconditionally, so it must not be null.
QScrollArea *MemberUi::scrollColumn(QVBoxLayout **layout, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which suits a column without a horizontal bar.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("memberScrollContent"));
    content->setStyleSheet(QStringLiteral("QWidget#memberScrollContent{background:transparent;}"));
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(16, 16, 16, 24);
    l->setSpacing(14);
    // Set after the layout exists, as QScrollArea requires for the content to be sized; the area
    // now owns it.
    area->setWidget(content);
    area->viewport()->setAutoFillBackground(false);
    *layout = l;
    return area;
}

// A valid colour applies to icon, heading and detail alike. Otherwise the heading is ink and the
// other two grey. Empty texts create no label, so they leave no gap, and the equal stretches at
// both ends centre the group vertically.
QWidget *MemberUi::messageView(const QString &icon, const QString &heading, const QString &detail,
                               const QColor &color)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(24, 48, 24, 48);
    l->setSpacing(10);
    l->addStretch(1);
    auto *i = new IconView(icon, 48, color.isValid() ? color : AppColors::greyText);
    l->addWidget(i, 0, Qt::AlignHCenter);
    if (!heading.isEmpty()) {
        QLabel *h = text(heading, 17, QFont::Bold, color.isValid() ? color : AppColors::ink, true);
        h->setAlignment(Qt::AlignCenter);
        l->addWidget(h);
    }
    if (!detail.isEmpty()) {
        QLabel *d = text(detail, 13, QFont::Normal, color.isValid() ? color : AppColors::greyText, true);
        d->setAlignment(Qt::AlignCenter);
        l->addWidget(d);
    }
    l->addStretch(1);
    return w;
}

namespace {
class ProgressCircle : public QWidget {
public:
    ProgressCircle(int diameter, QColor color) : m_color(color), m_spinner(this)
    {
        // Leaves 2 px on each side of the circle for its soft edge. Painting takes the 4 off
        // again: a diameter of 20 makes a 24 px widget and a 20 px circle.
        setFixedSize(diameter + 4, diameter + 4);
        setObjectName(QStringLiteral("memberProgress"));
        m_spinner.setRunning(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_spinner.paint(p, QRectF(rect()).center(), width() - 4, m_color);
    }

private:
    QColor m_color;
    Spinner m_spinner;
};
} // namespace

QWidget *MemberUi::progress(int diameter, const QColor &color)
{
    return new ProgressCircle(diameter, color);
}
