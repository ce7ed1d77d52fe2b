/*
 * Paints three pictures with QPainter, each by its own function that takes the widget's centre and
 * places everything at fixed pixel offsets from it. A larger widget therefore gets more margin,
 * not a larger picture. Shapes are drawn back to front, and pen and brush carry over from one step
 * to the next, so the order of the calls matters. The widget's kind picks both the picture and its
 * accessible name.
 */
#include "features/onboarding/onboarding_illustrations.h"

#include "core/theme/app_theme.h"

#include <QPainter>

namespace {

// Draws the shadow first so that the fill covers its inner part. It leaves the painter without a
// pen and with the fill as brush, and callers rely on the missing pen for the shapes they draw
// next.
void roundedCard(QPainter &p, const QRectF &r, qreal radius, const QColor &fill, bool shadow = true)
{
    if (shadow)
        paintShadow(p, r, radius,
                    ShadowSpec{AppColors::withOpacity(AppColors::forestGreen, 0.10), QPointF(0, 8), 22, -2});
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

void welcome(QPainter &p, const QPointF &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::withOpacity(AppColors::mint, 0.55));
    p.drawEllipse(c, 104, 104);
    p.setBrush(AppColors::mint);
    p.drawEllipse(c, 80, 80);
    // 124 px square around the centre; the 26 px inset below leaves 72 px for the icon.
    const QRectF tile(c.x() - 62, c.y() - 62, 124, 124);
    roundedCard(p, tile, 30, Qt::white);
    MaterialIcons::paint(p, tile.adjusted(26, 26, -26, -26), QStringLiteral("auto_stories"),
                         AppColors::brandGreen);
    // Badge with a graduation cap.
    const QRectF badge(tile.right() - 26, tile.top() - 12, 40, 40);
    // The badge reaches 14 px past the tile's right edge and 12 px above its top; the white ring
    // sets it off from the tile.
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(AppColors::forestGreen);
    p.drawEllipse(badge);
    MaterialIcons::paint(p, badge.adjusted(9, 9, -9, -9), QStringLiteral("school"), AppColors::mint);
    // Two accents.
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::brandGreen);
    // About 103 px from the centre, so the dot sits on the rim of the 104 px outer circle.
    p.drawEllipse(QPointF(c.x() - 92, c.y() + 46), 7, 7);
    p.setBrush(AppColors::withOpacity(AppColors::brandGreen, 0.45));
    p.drawRoundedRect(QRectF(c.x() + 70, c.y() + 64, 22, 10), 5, 5);
}

void discover(QPainter &p, const QPointF &c)
{
    // Centred on the origin, so that each card rotates about its own middle after the translate.
    const QRectF base(-80, -60, 160, 120);
    for (const auto &[angle, dx, color] :
         {std::tuple{-10.0, -26.0, AppColors::withOpacity(AppColors::mint, 0.9)},
          std::tuple{8.0, 26.0, AppColors::withOpacity(AppColors::brandGreen, 0.18)}}) {
        p.save();
        p.translate(c + QPointF(dx, -6));
        p.rotate(angle);
        // No shadow on the back cards; the white card in front casts the only one.
        roundedCard(p, base, 20, color, false);
        p.restore();
    }
    const QRectF card(c.x() - 86, c.y() - 58, 172, 128);
    roundedCard(p, card, 20, Qt::white);
    // Tag "AVAILABLE".
    QFont tagFont = AppTheme::inter(9.5, QFont::Bold, 0.8);
    const QRectF tag(card.left() + 16, card.top() + 16, 76, 22);
    // No pen is set here: roundedCard() has left it off, so the tag has no outline.
    p.setBrush(AppColors::mint);
    p.drawRoundedRect(tag, 11, 11);
    p.setFont(tagFont);
    p.setPen(AppColors::brandGreen);
    p.drawText(tag, Qt::AlignCenter, QStringLiteral("AVAILABLE"));
    // Book on a green square, two text bars.
    const QRectF square(card.left() + 16, card.top() + 52, 52, 52);
    // The tag's text needed a pen; without this reset it would outline the square and the bars.
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::brandGreen);
    p.drawRoundedRect(square, 12, 12);
    MaterialIcons::paint(p, square.adjusted(12, 12, -12, -12), QStringLiteral("menu_book"), AppColors::mint);
    p.setBrush(AppColors::hairline);
    // The long bar starts 82 px from the card's left edge and ends at 156 of 172, which leaves the
    // same 16 px margin as on the left.
    p.drawRoundedRect(QRectF(square.right() + 14, square.top() + 10, 74, 10), 5, 5);
    p.drawRoundedRect(QRectF(square.right() + 14, square.top() + 30, 50, 10), 5, 5);
}

void organize(QPainter &p, const QPointF &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::withOpacity(AppColors::mint, 0.6));
    p.drawEllipse(c + QPointF(0, 4), 96, 96);
    const QRectF card(c.x() - 104, c.y() - 54, 208, 76);
    roundedCard(p, card, 18, Qt::white);
    // 48 px plus 14 above and below fills the card's height of 76 exactly.
    const QRectF icon(card.left() + 14, card.top() + 14, 48, 48);
    p.setBrush(AppColors::mint);
    p.drawRoundedRect(icon, 12, 12);
    MaterialIcons::paint(p, icon.adjusted(11, 11, -11, -11), QStringLiteral("bookmark"),
                         AppColors::brandGreen);
    p.setPen(AppColors::forestGreen);
    p.setFont(AppTheme::inter(14, QFont::Bold));
    // The text starts 76 px into the card and its box ends at 206 of 208. The two lines take 16 to
    // 36 and 38 to 58, so they don't overlap.
    p.drawText(QRectF(icon.right() + 14, card.top() + 16, 130, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Active Loan"));
    p.setPen(AppColors::greyText);
    p.setFont(AppTheme::inter(12, QFont::Medium));
    p.drawText(QRectF(icon.right() + 14, card.top() + 38, 130, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Due in 6 days"));
    // Pill "Ready for Pickup".
    const QRectF pill(c.x() - 70, card.bottom() + 18, 140, 34);
    // The pill starts 18 px below the card. Its radius of 17 is half its height, which makes the
    // ends full half circles.
    paintShadow(p, pill, 17,
                ShadowSpec{AppColors::withOpacity(AppColors::forestGreen, 0.18), QPointF(0, 6), 14, -2});
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::forestGreen);
    p.drawRoundedRect(pill, 17, 17);
    p.setPen(AppColors::mint);
    p.setFont(AppTheme::inter(12.5, QFont::Bold));
    p.drawText(pill, Qt::AlignCenter, QStringLiteral("Ready for Pickup"));
}

} // namespace

OnboardingIllustration::OnboardingIllustration(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    // Room for the widest picture: the tilted cards of discover() reach about 115 px to the left
    // of the centre, within the 120 available.
    setMinimumSize(240, 220);
    switch (kind) {
    case Kind::welcome:
        // The pictures and the words in them are only painted, so a screen reader has just this
        // name to go by.
        setAccessibleName(QStringLiteral("Illustration of an open book glowing with soft library warmth"));
        break;
    case Kind::discover:
        setAccessibleName(QStringLiteral("Illustration of layered book discovery cards and category tags"));
        break;
    case Kind::organize:
        setAccessibleName(QStringLiteral("Illustration of loan due date tracking and reservation readiness"));
        break;
    }
}

void OnboardingIllustration::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Converted to QRectF first, because the integer centre would be rounded to a whole pixel.
    const QPointF c = QRectF(rect()).center();
    switch (m_kind) {
    case Kind::welcome:
        welcome(p, c);
        break;
    case Kind::discover:
        discover(p, c);
        break;
    case Kind::organize:
        organize(p, c);
        break;
    }
}

// This and the two classes below only fix the kind; painting and naming stay in the base class.
OnboardingIllustrationWelcome::OnboardingIllustrationWelcome(QWidget *parent)
    : OnboardingIllustration(Kind::welcome, parent)
{
}
OnboardingIllustrationDiscover::OnboardingIllustrationDiscover(QWidget *parent)
    : OnboardingIllustration(Kind::discover, parent)
{
}
OnboardingIllustrationOrganize::OnboardingIllustrationOrganize(QWidget *parent)
    : OnboardingIllustration(Kind::organize, parent)
{
}
