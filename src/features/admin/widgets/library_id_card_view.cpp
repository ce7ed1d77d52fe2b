/*
 * Paints the two faces of a library card into images and shows them turning about the vertical
 * axis. The faces are laid out in card units of 243 by 153 and scaled to the requested width, so
 * one layout serves all sizes; lengths meant as logical pixels are divided by the scale `unit`.
 * setValue stores the turn from 0 (front) to 1 (back) and asks for a repaint, and paintEvent leads
 * through paintCard to face(), which reuses a rendered image while width and pixel ratio stay the
 * same. A left click on the card is reported through tapped(); the turn itself is driven from
 * outside.
 */
#include "features/admin/widgets/library_id_card_view.h"

#include "core/config/app_assets.h"
#include "core/theme/app_theme.h"
#include "features/admin/utils/qr_code_matrix.h"

#include <QFontMetricsF>
#include <QMatrix4x4>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <cmath>

namespace {

// The CR80 size in points: 3.375 * 72 = 243 and 2.125 * 72 = 153.
constexpr double cardWidth = 243, cardHeight = 153;
// Room around the card for its shadow, and above and below for the near edge, which grows by
// by up to two fifths in perspective mid-turn.
constexpr int margin = 20;
constexpr int verticalMargin = 60;

// `size` is in card units, but `spacingPx` is in logical pixels and is divided by `unit` because
// the painter scales it up again. On a face 480 wide, unit is 480 / 243 = 1.975, so a spacing of
// 0.5 px becomes about 0.25 units.
QFont cardFont(double size, QFont::Weight weight, double spacingPx, double unit)
{
    QFont f = AppTheme::inter(12, weight);
    f.setPointSizeF(size); // the face image is 72 dpi: a point is a card unit
    f.setHintingPreference(QFont::PreferNoHinting);
    if (spacingPx > 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacingPx / unit);
    return f;
}

// Draws one line whose box starts at `top`; returns the box's bottom.
double line(QPainter &p, const QFont &font, const QColor &color, double x, double top, const QString &text,
            double lineHeightFactor = 0)
{
    // Measured for the device being painted on, since the size in points depends on its dpi;
    // screen metrics would not match the drawn text.
    const QFontMetricsF fm(font, p.device());
    // With a factor, the box height comes from the font size: 10.5 * 1.15 = 12.075. The text is
    // centred in that box, so a font taller than the box overhangs it equally above and below.
    // Without one, the font's own height is used.
    const double height = lineHeightFactor > 0 ? font.pointSizeF() * lineHeightFactor : fm.height();
    p.setFont(font);
    p.setPen(color);
    p.drawText(QPointF(x, top + (height - fm.height()) / 2 + fm.ascent()), text);
    return top + height;
}

// The words of `text` in at most `maxLines` lines of `width`, the last cut with "…".
QStringList wrapped(const QFontMetricsF &fm, const QString &text, double width, int maxLines)
{
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList lines;
    QString current;
    int i = 0;
    for (; i < words.size(); ++i) {
        const QString candidate = current.isEmpty() ? words[i] : current + QLatin1Char(' ') + words[i];
        // An empty line takes a word even when the word is too wide; otherwise such a word could
        // never be placed.
        if (fm.horizontalAdvance(candidate) <= width || current.isEmpty()) {
            current = candidate;
            continue;
        }
        // The last allowed line is full. Leaving the loop keeps `i` at the first word without a
        // place, which the code below relies on.
        if (lines.size() + 1 == maxLines)
            break;
        lines << current;
        current = words[i];
    }
    // The leftover words are appended on purpose: they make the line too wide, so elidedText cuts
    // it and shows the "…". With two lines and room for two words in each, "a b c d e" gives "a b"
    // and then "c d e", shortened.
    if (i < words.size())
        current += QLatin1Char(' ') + QStringList(words.mid(i)).join(QLatin1Char(' '));
    if (!current.isEmpty())
        lines << fm.elidedText(current, Qt::ElideRight, width);
    return lines;
}

// `width` is in logical pixels; the image holds `dpr` times as many real ones. Both sides are at
// least 1, so a tiny widget still gets an image that can be painted on.
QImage blankFace(int width, qreal dpr)
{
    const int w = std::max(1, width);
    const int h = std::max(1, static_cast<int>(std::lround(w / LibraryIdCardView::aspect)));
    QImage image(QSize(w, h) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // cardFont depends on this: at another resolution the text would grow or shrink against the
    // layout around it.
    image.setDotsPerMeterX(2835); // 72 dpi
    image.setDotsPerMeterY(2835);
    // A new QImage has undefined contents, and the corners outside the rounded clip are never
    // painted, so they must be cleared here.
    image.fill(Qt::transparent);
    return image;
}

// The face's corners, radius 14 logical pixels, are cut into the face itself, so that a turned
// face needs no clip.
void roundCorners(QPainter &p, double unit)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, cardWidth, cardHeight), 14 / unit, 14 / unit);
    p.setClipPath(path);
}

// If the artwork cannot be loaded, a plain mint ground takes its place and the texts are still
// drawn over it.
void drawTemplate(QPainter &p, const QString &asset)
{
    const QPixmap art = AppAssets::image(asset);
    if (!art.isNull())
        p.drawPixmap(QRectF(0, 0, cardWidth, cardHeight), art, QRectF(art.rect()));
    else
        p.fillRect(QRectF(0, 0, cardWidth, cardHeight), AppColors::mint);
}

// A rounded box with insets around one label; `fill` or `border` may be transparent.
QSizeF chip(QPainter &p, const QFont &font, const QColor &text, const QColor &fill, const QColor &border,
            double unit, double x, double centreY, const QString &label, bool draw)
{
    const QFontMetricsF fm(font, p.device());
    const QSizeF size(fm.horizontalAdvance(label) + 10 / unit, fm.height() + 4 / unit);
    // A call with `draw` false just measures; the position arguments then have no effect. It lets
    // the caller line up chips before painting them.
    if (!draw)
        return size;
    const QRectF box(x, centreY - size.height() / 2, size.width(), size.height());
    QPainterPath path;
    path.addRoundedRect(box, 3, 3);
    if (fill.alpha() > 0)
        p.fillPath(path, fill);
    if (border.alpha() > 0) {
        p.setPen(QPen(border, 1 / unit));
        p.drawPath(path.translated(0, 0));
        p.setPen(Qt::NoPen);
    }
    line(p, font, text, box.x() + 5 / unit, box.y() + 2 / unit, label);
    return size;
}

} // namespace

// The height follows from the width, so the layout has to ask heightForWidth. The maximum of 480 +
// 2 * 20 = 520 is the widest card plus its side margins.
LibraryIdCardView::LibraryIdCardView(const LibraryIdCardFaceData &data, QWidget *parent)
    : QWidget(parent), m_data(data)
{
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMaximumWidth(480 + 2 * margin);
}

QImage LibraryIdCardView::renderFront(const LibraryIdCardFaceData &data, int width, qreal dpr)
{
    QImage image = blankFace(width, dpr);
    // Logical pixels per card unit. After p.scale below, coordinates are in card units.
    const double unit = image.width() / dpr / cardWidth;
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.scale(unit, unit);
    roundCorners(p, unit);
    drawTemplate(p, QStringLiteral("assets/images/front.png"));

    const double left = 16, blockWidth = 138;
    double y = 56;
    const QFont name = cardFont(10.5, QFont::ExtraBold, 0, unit);
    QString fullName = data.fullName.trimmed();
    if (fullName.isEmpty())
        fullName = QStringLiteral("Library Member");
    // `y` runs down the left column, and each block starts where the last one ended. From 56, a
    // one-line name ends at 68.075 and a two-line name at 80.15, so everything below moves with
    // it.
    for (const QString &l : wrapped(QFontMetricsF(name, p.device()), fullName, blockWidth, 2))
        y = line(p, name, AppColors::ink, left, y, l, 1.15);
    y += 4;

    const QFont badge = cardFont(5.5, QFont::ExtraBold, 0.5, unit);
    const QFont idFont = cardFont(6.5, QFont::ExtraBold, 0.5, unit);
    const QString id = data.libraryId.toUpper();
    // Both chips are measured first: the taller one sets the row height, both are centred on it,
    // and the second starts 5 units after the first one's width.
    const QSizeF b =
        chip(p, badge, Qt::white, AppColors::forestGreen, Qt::transparent, unit, 0, 0, data.roleLabel, false);
    const QSizeF i =
        chip(p, idFont, AppColors::forestGreen, Qt::transparent, AppColors::hairline, unit, 0, 0, id, false);
    const double row = std::max(b.height(), i.height());
    chip(p, badge, Qt::white, AppColors::forestGreen, Qt::transparent, unit, left, y + row / 2,
         data.roleLabel, true);
    chip(p, idFont, AppColors::forestGreen, Qt::transparent, AppColors::hairline, unit, left + b.width() + 5,
         y + row / 2, id, true);
    y += row + 5;

    const QFont caption = cardFont(4.2, QFont::ExtraBold, 0.5, unit);
    // Captures `y` by reference, so it draws at the position the preceding caption has just left
    // there. A text wider than the block is cut at the right, never wrapped.
    const auto value = [&](double size, const QString &text) {
        const QFont f = cardFont(size, QFont::Bold, 0, unit);
        return line(p, f, AppColors::ink, left, y,
                    QFontMetricsF(f, p.device()).elidedText(text, Qt::ElideRight, blockWidth));
    };
    if (!data.department.trimmed().isEmpty()) {
        y = line(p, caption, AppColors::slateGrey, left, y, QStringLiteral("DEPARTMENT"));
        y = value(6.5, data.department.trimmed()) + 2;
    }
    // When the department is blank, its caption is skipped too and this block moves up into its
    // place.
    if (!data.batchYear.trimmed().isEmpty()) {
        y = line(p, caption, AppColors::slateGrey, left, y, QStringLiteral("BATCH / YEAR"));
        value(6.2, data.batchYear.trimmed());
    }

    // The code's 70u square (with a 3 px quiet margin) centred in the 74u x 78u block.
    const QRectF square(160.5 + 2, 34.5 + 4, 70, 70);
    const double quiet = 3 / unit;
    const QRectF modules = square.adjusted(quiet, quiet, -quiet, -quiet);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Without antialiasing, neighbouring dark modules meet without pale seams between them. It is
    // turned on again for the rounded badge.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF &r : QrCodeMatrix::encode(data.qrPayload).darkRects(modules))
        p.drawRect(r);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The window icon on a white badge in the centre.
    const QRectF logo(square.center().x() - 8, square.center().y() - 8, 16, 16);
    QPainterPath badgePath;
    badgePath.addRoundedRect(logo, 3, 3);
    // The badge hides 16 * 16 of the 70 * 70 units, about 5 percent, which a scanner has to make
    // up through the QR code's error correction.
    p.fillPath(badgePath, Qt::white);
    const QPixmap icon = AppAssets::image(QStringLiteral("assets/images/windows_icon.PNG"));
    if (!icon.isNull()) {
        const QRectF inner = logo.adjusted(2 / unit, 2 / unit, -2 / unit, -2 / unit);
        QPainterPath iconPath;
        iconPath.addRoundedRect(inner, 2, 2);
        // This replaces the rounded-corner clip, and clipping is then switched off altogether.
        // Anything added after it could paint into the cut corners, so the icon has to stay last.
        p.setClipPath(iconPath);
        p.drawPixmap(inner, icon, QRectF(icon.rect()));
        p.setClipping(false);
    }
    return image;
}

QImage LibraryIdCardView::renderBack(const LibraryIdCardFaceData &data, int width, qreal dpr)
{
    QImage image = blankFace(width, dpr);
    const double unit = image.width() / dpr / cardWidth;
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.scale(unit, unit);
    roundCorners(p, unit);
    drawTemplate(p, QStringLiteral("assets/images/back.png"));

    const double left = 16, top = 52, width135 = 135;
    const QFont caption = cardFont(4.5, QFont::ExtraBold, 0.5, unit);
    const QFont expiry = cardFont(8.5, QFont::ExtraBold, 0.5, unit);
    const QFont id = cardFont(7.2, QFont::ExtraBold, 0, unit);
    const QFontMetricsF cm(caption, p.device()), em(expiry, p.device()), im(id, p.device());
    // Caption, a gap of 1 unit and the value below it. The two groups use different value fonts
    // and so can differ in height.
    const double leftGroup = cm.height() + 1 + em.height();
    const double rightGroup = cm.height() + 1 + im.height();
    const double row = std::max(leftGroup, rightGroup);
    // The 9 extra units are the inset of 4.5 above and below the taller group.
    const QRectF box(left, top, width135, row + 9);
    QPainterPath boxPath;
    boxPath.addRoundedRect(box, 4, 4);
    p.fillPath(boxPath, Qt::white);
    p.setPen(QPen(AppColors::mint, 1 / unit));
    p.drawPath(boxPath);
    // The shorter group is moved down by half the difference, so both are centred in the box.
    double y = top + 4.5 + (row - leftGroup) / 2;
    y = line(p, caption, AppColors::forestGreen, left + 7, y, QStringLiteral("MEMBERSHIP VALID UNTIL")) + 1;
    line(p, expiry, AppColors::brandGreen, left + 7, y, data.expiryText);
    const double right = box.right() - 7;
    const QString memberId = QStringLiteral("MEMBER ID");
    const QString idText = data.libraryId.toUpper();
    y = top + 4.5 + (row - rightGroup) / 2;
    // Right-aligned by starting each text its own measured width left of the inner edge, 7 units
    // inside the box.
    y = line(p, caption, AppColors::slateGrey, right - cm.horizontalAdvance(memberId), y, memberId) + 1;
    line(p, id, AppColors::ink, right - im.horizontalAdvance(idText), y, idText);

    const QFont terms = cardFont(4.4, QFont::Normal, 0, unit);
    const QFontMetricsF tm(terms, p.device());
    // All terms are wrapped before anything is drawn, because the box height depends on the number
    // of lines. The 12 units taken off the width are the inset of 6 on either side.
    QStringList lines;
    for (const QString &term :
         {QStringLiteral("- This card is the property of Orvianta Campus Central Library."),
          QStringLiteral("- Must be presented upon book borrowing and clearance."),
          QStringLiteral("- Report lost cards immediately to the Chief Librarian desk.")})
        lines << wrapped(tm, term, width135 - 12, 3);
    // Must agree with the font size of `terms` and the factor 1.1 passed to line() below, or the
    // text drifts out of its box. Three lines give 3 * 4.84 + 8 = 22.52 units.
    const double lineHeight = 4.4 * 1.1;
    const QRectF termsBox(left, box.bottom() + 6, width135, lines.size() * lineHeight + 8);
    QColor border = AppColors::mint;
    border.setAlphaF(0.3);
    p.setPen(QPen(border, 0.6 / unit));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(termsBox, 3, 3);
    y = termsBox.top() + 4;
    for (const QString &l : lines)
        y = line(p, terms, Qt::white, left + 6, y, l, 1.1);
    return image;
}

// Uses the same limit and side margins as cardRect, so the card fits the height asked for. A width
// of 520 gives a 480 wide card plus 120 for the vertical margins; below 40 the card part is 0.
int LibraryIdCardView::heightForWidth(int width) const
{
    const int card = std::min(480, width - 2 * margin);
    return static_cast<int>(std::lround(std::max(0, card) / aspect)) + 2 * verticalMargin;
}

QSize LibraryIdCardView::sizeHint() const
{
    return {480 + 2 * margin, heightForWidth(480 + 2 * margin)};
}

void LibraryIdCardView::setValue(double value)
{
    // Clamped because the angle and the shadow strength are computed straight from it.
    m_value = std::clamp(value, 0.0, 1.0);
    update();
}

QRectF LibraryIdCardView::cardRect() const
{
    const double w = std::min(480.0, width() - 2.0 * margin);
    const double h = w / aspect;
    // Centred, then raised by 4 to leave more room below, where the shadow falls.
    return {(width() - w) / 2, (height() - h) / 2 - 4, w, h};
}

// Comparing widths is enough, as the height follows from the width. The faces do not depend on the
// turn, so an animation renders each side at most once per size. The returned reference points
// into the cache and holds until that side is rendered again.
const QImage &LibraryIdCardView::face(bool back, const QSize &size, qreal dpr)
{
    QImage &cached = back ? m_back : m_front;
    if (cached.isNull() || cached.deviceIndependentSize().toSize().width() != size.width() ||
        !qFuzzyCompare(cached.devicePixelRatio(), dpr))
        cached = back ? renderBack(m_data, size.width(), dpr) : renderFront(m_data, size.width(), dpr);
    return cached;
}

void LibraryIdCardView::paintCard(QPainter &p, const QRectF &area)
{
    const double v = m_value;
    const bool back = v > 0.5;
    const QImage &image = face(back, area.size().toSize(), p.device()->devicePixelRatioF());
    // Takes the image's own size, not the area's, so that rounding does not make the image stretch
    // when drawn.
    const QRectF rect(area.topLeft(), image.deviceIndependentSize());

    // Perspective after the rotation about the vertical axis; x, y and w projected.
    QMatrix4x4 m;
    // Makes w depend on depth. At edge-on, a point 240 from the axis has w = 1 - 0.0012 * 240 =
    // 0.712 on the near side and is drawn 1 / 0.712 = 1.40 times as large.
    m(3, 2) = 0.0012f;
    QMatrix4x4 rotation;
    rotation.rotate(static_cast<float>(v * 180.0), 0, 1, 0);
    m *= rotation;
    // The card is flat (z = 0), so the z column and row can be dropped. QTransform multiplies row
    // vectors, hence the transposed order of the elements.
    const QTransform projection(m(0, 0), m(1, 0), m(3, 0), m(0, 1), m(1, 1), m(3, 1), m(0, 3), m(1, 3),
                                m(3, 3));
    const QPointF c = rect.center();
    // The turn is about the origin, so the card's centre is moved there and back. In a QTransform
    // product the left factor applies first.
    QTransform t =
        QTransform::fromTranslate(-c.x(), -c.y()) * projection * QTransform::fromTranslate(c.x(), c.y());
    if (back) // mirrored so that it reads correctly once turned
        t = QTransform::fromTranslate(-c.x(), -c.y()) * QTransform::fromScale(-1, 1) *
            QTransform::fromTranslate(c.x(), c.y()) * t;

    // 0 when the card lies flat on either side and 1 when it is edge-on, where the shadow is
    // strongest. At v = 0.25 it is 0.5, giving opacity 0.18, offset 8 and blur 23.
    const double edge = 1 - 2 * std::abs(v - 0.5);
    const double opacity = 0.14 + 0.08 * edge, offset = 6 + 4 * edge, blur = 18 + 10 * edge;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), rect.size()).translated(rect.topLeft()), 14, 14);
    const QPainterPath turned = t.map(shape);
    // A soft shadow: widening outlines of the turned card, fading outwards.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const int steps = 3;
    // From the widest and faintest outline to the narrowest and darkest. With a blur of 18 the
    // pens are 18, 12 and 6 wide, and their alpha rises as 1/3, 2/3 and 1 of the full step. Half
    // of each pen lies outside the card.
    for (int s = steps; s >= 1; --s) {
        const double spread = blur * s / steps;
        QColor shade(0, 0, 0);
        shade.setAlphaF(opacity / steps * 1.6 * (1.0 - double(s - 1) / steps));
        p.setBrush(shade);
        p.setPen(QPen(shade, spread, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(turned.translated(0, offset));
    }
    p.restore();

    p.save();
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Combined with the painter's present transform rather than replacing it, since `t` works in
    // the widget's own coordinates.
    p.setTransform(t, true);
    p.drawImage(rect, image);
    p.restore();
}

void LibraryIdCardView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintCard(p, cardRect());
}

void LibraryIdCardView::mouseReleaseEvent(QMouseEvent *e)
{
    // Tests the flat card's rectangle, whatever the turn, so clicks on the margins around it do
    // nothing.
    if (e->button() == Qt::LeftButton && cardRect().contains(e->position()))
        emit tapped();
}
