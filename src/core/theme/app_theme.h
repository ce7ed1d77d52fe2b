#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QPointF>
#include <QString>

class QApplication;
class QPainter;
class QRectF;

// Brand colours drawn directly by the screens.
namespace AppColors {
inline const QColor seed{0xFF4CAF50u};
inline const QColor primary{0xFF4CAF50u};
inline const QColor onPrimary{0xFF1D1D1Du};
inline const QColor secondary{0xFF26A69Au};
inline const QColor tertiary{0xFFFFB74Du};
inline const QColor surface{Qt::white};
inline const QColor onSurface{0xFF1D1D1Du};
inline const QColor pageBackground{0xFFF8F9FAu};

inline const QColor brandGreen{0xFF015B3Du};
inline const QColor forestGreen{0xFF013B2Au};
inline const QColor mint{0xFFD9EFE4u};
inline const QColor ink{0xFF242C28u};
inline const QColor greyText{0xFF6B7280u};
inline const QColor slateGrey{0xFF64748Bu};
inline const QColor hairline{0xFFE2E8F0u};
inline const QColor errorRed{0xFFDC2626u};
inline const QColor errorBorder{0xFFEF4444u};
inline const QColor adminAccent{0xFF2563EBu};
inline const QColor librarianAccent{0xFF059669u};
inline const QColor splashBackground{0xFFF7F8F7u};
inline const QColor darkSlate{0xFF0F172Au};

inline const QColor mutedText{0xFF5F6368u};
inline const QColor disabledGrey{0xFF9AA0A6u};
inline const QColor fieldFill{0xFFF8FAFCu};
inline const QColor fieldBorder{0xFFCBD5E1u};
inline const QColor cream{0xFFF5F3EBu};

// c with its alpha replaced by a fraction 0..1.
QColor withOpacity(QColor c, qreal opacity);
} // namespace AppColors

// Type roles of the scale.
enum class TextRole {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};

struct TextStyle {
    int pixelSize = 14;
    QFont::Weight weight = QFont::Normal;
    qreal letterSpacing = 0; // logical pixels
    qreal lineHeight = 0;    // multiple of the size; 0 = font default
    QColor color{0xFF1D1D1Du};

    QFont font() const;
};

// One drop shadow: colour (with alpha), offset, blur radius and spread.
struct ShadowSpec {
    QColor color;
    QPointF offset;
    qreal blur = 0;
    qreal spread = 0;
};

namespace AppShadows {
QList<ShadowSpec> level1();
QList<ShadowSpec> level2();
QList<ShadowSpec> bottomNav();
} // namespace AppShadows

// Background gradient and shadow presets attached to the theme.
struct GlowThemeData {
    QColor gradientTop{Qt::white};
    QColor gradientBottom{0xFFF0F4F8u};
    QList<QList<ShadowSpec>> shadows; // level 1, level 2, bottom bar, card (level 1)

    // Blends the gradient's colours; the shadow lists stay those of this theme.
    GlowThemeData lerp(const GlowThemeData &other, qreal t) const;
};

struct AppThemeData {
    QPalette palette;
    QFont font;
    QString styleSheet;
    GlowThemeData glow;
};

class AppTheme {
public:
    // The program's only theme: palette, base font and the controls' style sheet.
    static AppThemeData lightTheme();
    // Applies lightTheme() to the application.
    static void apply(QApplication &app);

    static TextStyle textStyle(TextRole role);
    static QFont font(TextRole role) { return textStyle(role).font(); }
    // An Inter font of a pixel size and weight, with optional letter spacing.
    static QFont inter(qreal pixelSize, QFont::Weight weight = QFont::Normal, qreal letterSpacing = 0);

    // Registers the shipped fonts from <assets>/fonts, falling back to the system's
    // copies; returns whether Inter is available. Safe to call more than once.
    static bool loadFonts(const QString &assetsPath);
    static QString fontFamily();
};

// Icons from the Material icons font, by ligature name ("menu_book", "logout", ...).
namespace MaterialIcons {
QFont font(qreal pixelSize);
void paint(QPainter &p, const QRectF &rect, const QString &name, const QColor &color);
QPixmap pixmap(const QString &name, int size, const QColor &color, qreal dpr = 1.0);
QIcon icon(const QString &name, const QColor &color, int size = 24);
} // namespace MaterialIcons

// Soft shadows painted under rounded shapes (an approximation of a gaussian blur).
void paintShadow(QPainter &p, const QRectF &rect, qreal radius, const ShadowSpec &shadow);
void paintShadows(QPainter &p, const QRectF &rect, qreal radius, const QList<ShadowSpec> &shadows);
