/*
 * Turns the colour constants into what Qt needs at run time: a palette, a base font, one
 * application-wide style sheet, and painters for icons and soft shadows. The family name chosen by
 * loadFonts() is shared through a file-level variable that inter() reads on each call, so fonts
 * must be loaded before apply() or any text style is built. Colours pass through withOpacity() and
 * css() on their way into the style sheet. Shadows are plain value lists that the paint functions
 * turn into stacked translucent shapes.
 */
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

// c is a copy, so the shared constants stay unchanged. The old alpha is replaced, not scaled: a
// colour already at 0.5 given 0.45 ends at 0.45.
QColor AppColors::withOpacity(QColor c, qreal opacity)
{
    c.setAlphaF(float(qBound<qreal>(0.0, opacity, 1.0)));
    return c;
}

QString AppColors::css(const QColor &c)
{
    // The test uses the 8-bit alpha, so an opacity of 0.999 still counts as opaque. With primary
    // at 0.12 the result is "rgba(76,175,80,0.120)"; %4 is formatted in the C locale, so the
    // decimal sign is a point whatever the user's language.
    return c.alpha() == 255 ? c.name(QColor::HexRgb)
                            : QStringLiteral("rgba(%1,%2,%3,%4)")
                                  .arg(c.red())
                                  .arg(c.green())
                                  .arg(c.blue())
                                  .arg(c.alphaF(), 0, 'f', 3);
}

namespace {

// Fonts built before loadFonts() changes this keep the family they were given.
QString g_family = QStringLiteral("Inter");
bool g_fontsLoaded = false;
bool g_interAvailable = false;

const char *kShippedFonts[] = {"Inter-Regular.otf", "Inter-Medium.otf",    "Inter-SemiBold.otf",
                               "Inter-Bold.otf",    "Inter-ExtraBold.otf", "MaterialIcons-Regular.ttf"};

QString hex(const QColor &c)
{
    return AppColors::css(c);
}

QString buildStyleSheet()
{
    using namespace AppColors;
    // The variant rules must stay after the plain QPushButton ones. A :disabled state and a
    // [variant] attribute weigh the same in a selector, so the later rule wins, and that keeps a
    // disabled outlined button transparent instead of grey.
    QString s;
    // Filled buttons (default push button look).
    s += QStringLiteral(
             "QPushButton { background: %1; color: %2; border: none; border-radius: 16px; padding: 12px 14px;"
             " font-size: 14px; font-weight: 600; }"
             "QPushButton:disabled { background: %3; color: %4; }")
             .arg(hex(primary), hex(onPrimary), hex(withOpacity(disabledGrey, 0.3)),
                  hex(withOpacity(onSurface, 0.38)));
    // Outlined and text buttons.
    s += QStringLiteral("QPushButton[variant=\"outlined\"] { background: transparent; color: %1; border: "
                        "1.5px solid %1; }"
                        "QPushButton[variant=\"outlined\"]:disabled { color: %2; border-color: %2; }"
                        "QPushButton[variant=\"text\"] { background: transparent; color: %1; border: none; "
                        "padding: 8px 10px; }"
                        "QPushButton[variant=\"text\"]:disabled { color: %2; }")
             .arg(hex(primary), hex(withOpacity(onSurface, 0.38)));
    // Text fields.
    s += QStringLiteral(
             "QLineEdit { background: %1; border: 1px solid %2; border-radius: 10px; padding: 12px 14px;"
             " font-size: 13px; color: %3; selection-background-color: %4; }"
             "QLineEdit:focus { border: 1.5px solid %5; }"
             "QLineEdit:disabled { color: %6; }")
             .arg(hex(fieldFill), hex(fieldBorder), hex(onSurface), hex(withOpacity(primary, 0.35)),
                  hex(adminAccent), hex(disabledGrey));
    // Check boxes and radio buttons.
    s +=
        QStringLiteral(
            "QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid %1; border-radius: 4px; "
            "background: transparent; }"
            "QCheckBox::indicator:checked { background: %2; border-color: %2; }"
            "QRadioButton::indicator { width: 14px; height: 14px; border: 2px solid %1; border-radius: 9px; }"
            "QRadioButton::indicator:checked { background: %2; border-color: %2; }")
            .arg(hex(disabledGrey), hex(primary));
    // List tiles, dividers and drop-down fields.
    s += QStringLiteral(
             "QListView::item { background: white; border: 1px solid %1; border-radius: 12px; padding: 8px "
             "16px;"
             " margin: 2px 0; color: %2; font-size: 13px; }"
             "QListView::item:selected { background: %3; color: %2; }"
             "QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"] { color: %4; background: %4; border: none;"
             " max-height: 1px; }"
             "QComboBox { background: %5; border: 1px solid %6; border-radius: 10px; padding: 10px 14px; "
             "font-size: 13px;"
             " color: %2; }"
             "QComboBox:focus { border: 1.5px solid %7; }")
             .arg(hex(hairline), hex(onSurface), hex(withOpacity(primary, 0.12)),
                  hex(withOpacity(mutedText, 0.2)), hex(fieldFill), hex(fieldBorder), hex(adminAccent));
    // Menus, tool tips, scroll bars.
    s +=
        QStringLiteral("QMenu { background: white; border: 1px solid %1; border-radius: 12px; padding: 6px; }"
                       "QToolTip { background: %2; color: white; border: none; border-radius: 6px; padding: "
                       "4px 8px; font-size: 12px; }"
                       "QScrollArea { background: transparent; border: none; }"
                       "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
                       "QScrollBar::handle:vertical { background: %3; border-radius: 4px; min-height: 24px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
            .arg(hex(hairline), hex(withOpacity(darkSlate, 0.9)), hex(withOpacity(slateGrey, 0.35)));
    return s;
}

} // namespace

QFont TextStyle::font() const
{
    // A QFont has no place for lineHeight or color, so code that paints text must take those two
    // from the TextStyle itself.
    QFont f = AppTheme::inter(pixelSize, weight, letterSpacing);
    return f;
}

QList<ShadowSpec> AppShadows::level1()
{
    // The negative spread pulls the base in by 2 before the blur adds 18 / 2 = 9, so the shadow
    // reaches 7 px out at the sides, 3 above and 11 below.
    return {ShadowSpec{AppColors::withOpacity(Qt::black, 0.05), QPointF(0, 4), 18, -2}};
}

QList<ShadowSpec> AppShadows::level2()
{
    return {ShadowSpec{AppColors::withOpacity(AppColors::primary, 0.12), QPointF(0, 8), 24, -4}};
}

QList<ShadowSpec> AppShadows::bottomNav()
{
    // The offset points up because the bar sits at the bottom: the shadow reaches 15 + 4 = 19 px
    // above it.
    return {ShadowSpec{AppColors::withOpacity(AppColors::primary, 0.10), QPointF(0, -4), 30, 0}};
}

static QColor lerpColor(const QColor &a, const QColor &b, qreal t)
{
    // t is used as given, so callers keep it within 0..1: 0 yields a and 1 yields b. Alpha is
    // blended like the other channels.
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

GlowThemeData GlowThemeData::lerp(const GlowThemeData &other, qreal t) const
{
    GlowThemeData out = *this;
    out.gradientTop = lerpColor(gradientTop, other.gradientTop, t);
    out.gradientBottom = lerpColor(gradientBottom, other.gradientBottom, t);
    return out;
}

TextStyle AppTheme::textStyle(TextRole role)
{
    const QColor muted = AppColors::mutedText;
    // Fields left out of a return list take the TextStyle defaults: no spacing, the font's own
    // line height and the dark text colour. There is no default case, so a compiler can warn when
    // a new role is not handled.
    switch (role) {
    // Standard scale in Inter.
    case TextRole::displayMedium:
        return {45, QFont::Normal};
    case TextRole::displaySmall:
        return {36, QFont::Normal};
    case TextRole::headlineLarge:
        return {32, QFont::Normal};
    case TextRole::headlineSmall:
        return {24, QFont::Normal};
    case TextRole::titleLarge:
        return {22, QFont::Normal};
    // Replaced roles.
    case TextRole::displayLarge:
        // The replaced roles do not follow the order of their names: displayLarge is 18 px while
        // displayMedium is 45.
        return {18, QFont::DemiBold, -0.2};
    case TextRole::headlineMedium:
        return {15, QFont::DemiBold};
    case TextRole::titleMedium:
        return {14, QFont::Medium, 0, 1.25};
    case TextRole::titleSmall:
        return {14, QFont::DemiBold, 0, 1.25};
    case TextRole::bodyLarge:
        return {13, QFont::Normal, 0, 1.5};
    case TextRole::bodyMedium:
        return {13, QFont::Normal, 0, 1.4, muted};
    case TextRole::bodySmall:
        return {11, QFont::Medium, 0, 0, muted};
    case TextRole::labelLarge:
        return {14, QFont::DemiBold};
    case TextRole::labelMedium:
        return {14, QFont::Medium};
    case TextRole::labelSmall:
        return {11, QFont::Normal, 0, 0, muted};
    }
    return {};
}

QFont AppTheme::inter(qreal pixelSize, QFont::Weight weight, qreal letterSpacing)
{
    QFont f(g_family);
    // QFont rejects pixel sizes of zero or less, so 0.4, which rounds to 0, becomes 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(weight);
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

bool AppTheme::loadFonts(const QString &assetsPath)
{
    // The first call decides: a later one returns its result, even with another assets path.
    if (g_fontsLoaded)
        return g_interAvailable;
    // Set before the work starts, so a load that finds nothing is not tried again.
    g_fontsLoaded = true;
    const QStringList systemDirs = {
        QStringLiteral("/usr/share/fonts/opentype/inter"),
        QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont")};
    for (const char *name : kShippedFonts) {
        const QString file = QString::fromLatin1(name);
        QStringList candidates;
        // The assets copy goes first and so wins over a system copy; an empty path leaves just the
        // system directories.
        if (!assetsPath.isEmpty())
            candidates << QDir(assetsPath).filePath(QStringLiteral("fonts/") + file);
        for (const QString &dir : systemDirs)
            candidates << QDir(dir).filePath(file);
        for (const QString &path : candidates) {
            // addApplicationFont() returns -1 for a file it cannot use, and the loop then moves on
            // to the next candidate. Stopping at the first success avoids registering the same
            // font twice.
            if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0)
                break;
        }
    }
    // The database is asked instead of counting loaded files, so an Inter already installed on the
    // system counts too. The icon font has no influence on the result.
    g_interAvailable = QFontDatabase::families().contains(QStringLiteral("Inter"));
    // Without Inter the platform's sans-serif font stands in.
    g_family = g_interAvailable ? QStringLiteral("Inter")
                                : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return g_interAvailable;
}

QString AppTheme::fontFamily()
{
    return g_family;
}

AppThemeData AppTheme::lightTheme()
{
    using namespace AppColors;
    AppThemeData t;
    QPalette p;
    p.setColor(QPalette::Window, pageBackground);
    p.setColor(QPalette::WindowText, onSurface);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, pageBackground);
    p.setColor(QPalette::Text, onSurface);
    p.setColor(QPalette::PlaceholderText, disabledGrey);
    p.setColor(QPalette::Button, primary);
    p.setColor(QPalette::ButtonText, onPrimary);
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::HighlightedText, onPrimary);
    p.setColor(QPalette::ToolTipBase, darkSlate);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Link, adminAccent);
    // setColor() without a group writes all groups, so these disabled colours must come after the
    // general ones or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, disabledGrey);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledGrey);
    t.palette = p;
    t.font = inter(14);
    t.styleSheet = buildStyleSheet();
    t.glow.shadows = {AppShadows::level1(), AppShadows::level2(), AppShadows::bottomNav(),
                      AppShadows::level1()};
    return t;
}

void AppTheme::apply(QApplication &app)
{
    // The theme is built afresh on each call. Its glow part is not handed to the application;
    // painters that want it have to get it from lightTheme().
    const AppThemeData t = lightTheme();
    app.setPalette(t.palette);
    app.setFont(t.font);
    app.setStyleSheet(t.styleSheet);
}

QFont MaterialIcons::font(qreal pixelSize)
{
    QFont f(QStringLiteral("Material Icons"));
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    // Keeps Qt from filling in missing glyphs from other font families.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

void MaterialIcons::paint(QPainter &p, const QRectF &rect, const QString &name, const QColor &color)
{
    p.save();
    // The name is drawn as ordinary text, and the font's ligatures turn it into a single glyph.
    // The smaller side sets the size, so a 40 by 24 box gets a 24 px icon, centred.
    p.setFont(font(qMin(rect.width(), rect.height())));
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, name);
    p.restore();
}

QPixmap MaterialIcons::pixmap(const QString &name, int size, const QColor &color, qreal dpr)
{
    // Size is in logical pixels: 24 at a dpr of 2 allocates 48 by 48, yet painting still uses
    // 0..24 because the ratio is set before the painter opens.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new pixmap has undefined content, so it must be cleared before the glyph is blended onto
    // it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p, QRectF(0, 0, size, size), name, color);
    return pm;
}

QIcon MaterialIcons::icon(const QString &name, const QColor &color, int size)
{
    QIcon icon;
    // Two densities let QIcon choose a sharp one for normal and high-density screens.
    icon.addPixmap(pixmap(name, size, color, 1.0));
    icon.addPixmap(pixmap(name, size, color, 2.0));
    return icon;
}

// The layers are filled, not hollow, so call this before painting the shape itself; a translucent
// shape would let the shadow show through.
void paintShadow(QPainter &p, const QRectF &rect, qreal radius, const ShadowSpec &shadow)
{
    if (shadow.color.alpha() == 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF base =
        rect.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread).translated(shadow.offset);
    // Layers from the outer edge of the blur inwards; their alphas add up to the shadow's.
    const int steps = qBound(4, int(shadow.blur / 2), 14);
    // Half the blur is the farthest a layer grows beyond the base. The layer count follows the
    // blur within 4..14: a blur of 18 gives 9 layers, 30 gives 14 and 4 still gives 4.
    const qreal sigma = shadow.blur / 2.0;
    const qreal total = shadow.color.alphaF();
    for (int i = 0; i < steps; ++i) {
        // For 9 layers f runs from 1 down to 1/9, so with a blur of 18 the growth goes 9, 8, ...
        // 1. The inner area is covered by all layers and the rim by one, which makes the fade.
        const qreal f = 1.0 - qreal(i) / steps; // 1 .. small
        const qreal grow = sigma * f;
        QColor c = shadow.color;
        // With level1() this is 0.05 / 9 * 1.4, about 0.0078 a layer. As there are at least 4
        // layers, the value stays at or below 0.35 and so within setAlphaF()'s range.
        c.setAlphaF(float(total / steps * 1.4));
        p.setBrush(c);
        const QRectF r = base.adjusted(-grow, -grow, grow, grow);
        // The radius grows with the rectangle, so the corners of all layers share their centres
        // and the fade is even around them.
        p.drawRoundedRect(r, radius + grow, radius + grow);
    }
    p.restore();
}

void paintShadow(QPainter &p, const QPainterPath &path, const ShadowSpec &shadow)
{
    if (shadow.color.alpha() == 0 || path.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPainterPath base = path.translated(shadow.offset);
    // As the rounded form: layers grown outwards by stroking, alphas adding up.
    const int steps = qBound(4, int(shadow.blur / 2), 14);
    const qreal sigma = shadow.blur / 2.0;
    const qreal total = shadow.color.alphaF();
    QColor c = shadow.color;
    c.setAlphaF(float(total / steps * 1.4));
    p.setBrush(c);
    for (int i = 0; i < steps; ++i) {
        // A path cannot simply be inset like a rectangle, so the spread is added to the growth
        // here. With a blur of 18 and a spread of -2 the nine layers grow 7, 6, ... 1, 0, -1, and
        // the last two draw the bare path.
        const qreal grow = sigma * (1.0 - qreal(i) / steps) + shadow.spread;
        if (grow <= 0) {
            p.drawPath(base);
            continue;
        }
        QPainterPathStroker stroker;
        // A stroke is centred on the outline, so twice the growth is needed to reach that far
        // outside.
        stroker.setWidth(2 * grow);
        stroker.setJoinStyle(Qt::RoundJoin);
        // Uniting path and stroke fills each layer once. Drawn separately, the inner half of the
        // stroke would overlap the path and darken a band along its edge.
        p.drawPath(base.united(stroker.createStroke(base)));
    }
    p.restore();
}

ShadowSpec elevationShadow(const QColor &color, qreal elevation)
{
    // An elevation of 6 gives an offset of 3 and a blur reach of 3, so the shadow ends level with
    // the top edge and extends 6 px below. Its strength comes from the alpha of color.
    return ShadowSpec{color, QPointF(0, elevation / 2), elevation, 0};
}

void paintShadows(QPainter &p, const QRectF &rect, qreal radius, const QList<ShadowSpec> &shadows)
{
    // Painted in list order, so later shadows lie over earlier ones.
    for (const ShadowSpec &s : shadows)
        paintShadow(p, rect, radius, s);
}
