/*
 * Paints a pop-up card with three entries straight onto one widget and finds the tapped entry by
 * geometry, with no child widgets. The owner drives the animation through setProgress(); the raw
 * value sets opacity and the staggered entries, the curved one the scale. cardRect(), entryRect()
 * and cardTransform() serve both painting and hit testing, so a change to the layout there reaches
 * both.
 */
#include "features/member/widgets/member_quick_access_card.h"

#include "core/theme/app_theme.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal padding = 16;
constexpr qreal headingHeight = 28;
constexpr qreal entryHeight = 56;
constexpr qreal entryGap = 8;

struct EntrySpec {
    const char *label;
    const char *icon;
    qreal begin, end;
};
// Indexed by the integer value of Entry, so the order must match that enum. The later begin values
// make the entries appear one after another.
constexpr EntrySpec entries[] = {
    {"QR Code", "qr_code_2", 0.18, 0.72},
    {"Reserve", "bookmark_add", 0.30, 0.85},
    {"Notifications", "notifications", 0.42, 0.98},
};

// The value's progress through [begin, end], eased.
qreal interval(qreal t, qreal begin, qreal end, QEasingCurve::Type curve)
{
    // Halfway through its span an entry has local 0.5: raw 0.45 in 0.18..0.72 gives 0.875 with
    // OutCubic and 0.5 with InOutCubic.
    const qreal local = std::clamp((t - begin) / (end - begin), 0.0, 1.0);
    return QEasingCurve(curve).valueForProgress(local);
}

} // namespace

QString quickAccessBadgeText(int count)
{
    if (count <= 0)
        return {};
    // 99 is still written out; 100 becomes "99+".
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

MemberQuickAccessCard::MemberQuickAccessCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MemberQuickAccessCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
}

void MemberQuickAccessCard::setProgress(qreal raw, qreal curved, bool reversing)
{
    // Clamped because it is used as an opacity. The curved value is kept as given, so a curve that
    // overshoots 1 scales the card beyond full size.
    m_raw = std::clamp(raw, 0.0, 1.0);
    m_curved = curved;
    m_reversing = reversing;
    update();
}

void MemberQuickAccessCard::setUnreadCount(int count)
{
    m_unread = count;
    update();
}

QString MemberQuickAccessCard::entryLabel(Entry e) const
{
    return QString::fromUtf8(entries[int(e)].label);
}

QRectF MemberQuickAccessCard::cardRect() const
{
    return QRectF(0, height() - connectorHang - cardHeight, width(), cardHeight);
}

QRectF MemberQuickAccessCard::entryRect(Entry e) const
{
    const QRectF card = cardRect();
    // The first entry starts 16 + 28 + 8 = 52 below the card's top, and the next ones follow in
    // steps of 64.
    const qreal top = card.top() + padding + headingHeight + 8 + int(e) * (entryHeight + entryGap);
    return QRectF(card.left() + padding, top, card.width() - 2 * padding, entryHeight);
}

QTransform MemberQuickAccessCard::cardTransform() const
{
    const qreal scale = 0.75 + 0.25 * m_curved;
    const QRectF card = cardRect();
    const QPointF anchor(card.center().x(), card.bottom());
    QTransform t;
    // Read from the bottom up: the anchor moves to the origin, the scale is applied, and the
    // anchor moves back. The card's bottom centre stays put while it grows from 0.75 to 1.
    t.translate(anchor.x(), anchor.y());
    t.scale(scale, scale);
    t.translate(-anchor.x(), -anchor.y());
    return t;
}

void MemberQuickAccessCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_raw);
    p.setTransform(cardTransform());
    const QRectF card = cardRect();
    paintShadow(p, card, 24, ShadowSpec{AppColors::softShadow, QPointF(0, 8), 24, 0});
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::surface);
    p.drawRoundedRect(card, 24, 24);
    // The connector down to the plus button.
    QPainterPath connector;
    const qreal cx = card.center().x(), y = card.bottom();
    // Starts 1 px inside the card so that no seam shows between the two shapes.
    connector.moveTo(cx - 28, y - 1);
    connector.cubicTo(cx - 14, y, cx - 12, y + connectorHang, cx, y + connectorHang);
    connector.cubicTo(cx + 12, y + connectorHang, cx + 14, y, cx + 28, y - 1);
    connector.closeSubpath();
    p.drawPath(connector);

    const qreal heading = interval(m_raw, 0.10, 0.65, QEasingCurve::OutCubic);
    // setOpacity() replaces the earlier value, so the card's own opacity has to be multiplied in
    // again here and for the entries.
    p.setOpacity(m_raw * heading);
    p.setFont(AppTheme::inter(15, QFont::Bold));
    p.setPen(AppColors::ink);
    p.drawText(QRectF(card.left() + padding + 4, card.top() + padding, card.width(), headingHeight),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quick Access"));

    for (int i = 0; i < 3; ++i) {
        const EntrySpec &spec = entries[i];
        const qreal t = interval(m_raw, spec.begin, spec.end,
                                 m_reversing ? QEasingCurve::InOutCubic : QEasingCurve::OutCubic);
        QRectF r = entryRect(Entry(i));
        // An entry starts 0.35 * 56 = 19.6 px below its place and rises to it as t reaches 1.
        r.translate(0, (1 - t) * 0.35 * r.height());
        p.setOpacity(m_raw * t);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::mint);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QRectF circle(r.left() + 10, r.center().y() - 18, 36, 36);
        p.setBrush(AppColors::surface);
        p.drawEllipse(circle);
        MaterialIcons::paint(p, circle.adjusted(7, 7, -7, -7), QString::fromLatin1(spec.icon),
                             AppColors::brandGreen);
        p.setFont(AppTheme::inter(14, QFont::DemiBold));
        p.setPen(AppColors::forestGreen);
        const QRectF text(circle.right() + 12, r.top(), r.width() - 120, r.height());
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(spec.label));
        qreal arrowLeft = r.right() - 34;
        if (Entry(i) == Entry::notifications && m_unread > 0) {
            const QString badge = quickAccessBadgeText(m_unread);
            p.setFont(AppTheme::inter(11, QFont::Bold));
            // At least 22 wide, so a single digit still gets a rounded tag; longer text widens it
            // to the left, away from the arrow.
            const qreal w = std::max<qreal>(22, p.fontMetrics().horizontalAdvance(badge) + 12);
            const QRectF tag(arrowLeft - w - 6, r.center().y() - 10, w, 20);
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::errorRed);
            p.drawRoundedRect(tag, 10, 10);
            p.setPen(Qt::white);
            p.drawText(tag, Qt::AlignCenter, badge);
        }
        MaterialIcons::paint(p, QRectF(arrowLeft, r.center().y() - 10, 20, 20),
                             QStringLiteral("arrow_forward_ios"), AppColors::brandGreen);
    }
}

void MemberQuickAccessCard::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    bool invertible = false;
    // Takes the click back to unscaled coordinates, where entryRect() applies. The scale is 0.75
    // or more for a curved value from 0 up, so the inverse exists. A click in the 8 px gaps
    // matches no entry.
    const QPointF pos = cardTransform().inverted(&invertible).map(e->position());
    for (int i = 0; i < 3; ++i)
        if (entryRect(Entry(i)).contains(pos)) {
            emit entryTapped(Entry(i));
            return;
        }
}
