#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QPointF>
#include <QString>

class QPainterPath;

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

// Brand greens of the header waves.
inline const QColor deepForest{0xFF012A1Eu};
inline const QColor leafGreen{0xFF1F8A5Bu};

// Surfaces, lines and shadows (translucent ones with their alpha).
inline const QColor divider{0xFFEEF1F4u};
inline const QColor subtleFill{0xFFF1F5F9u};
inline const QColor pageGradientBottom{0xFFF0F4F8u};
inline const QColor softShadow{0, 0, 0, 40};
inline const QColor neutralHover{127, 127, 127, 41};
inline const QColor sheetScrim{0, 0, 0, 110};
inline const QColor dialogScrim{15, 23, 42, 110};

// The desk's QR scanner sheet (dark).
inline const QColor scannerPanel{0xFF0F172Au};
inline const QColor scannerTile{0xFF1E293Bu};
inline const QColor scannerRule{0xFF1E293Bu};
inline const QColor scannerMuted{0xFF94A3B8u};

// Inline error banners.
inline const QColor errorFill{0xFFFEF2F2u};

// Staff workspace switcher: the admin side's label and chip.
inline const QColor adminAccentDark{0xFF1D4ED8u};
inline const QColor adminAccentTint{0xFFDBEAFEu};

// Floating notices, by kind, and their message text.
inline const QColor noticeSuccess{0xFF10B981u};
inline const QColor noticeError{0xFFEF4444u};
inline const QColor noticeWarning{0xFFF59E0Bu};
inline const QColor noticeInfo{0xFF3B82F6u};
inline const QColor noticeText{0xFF1E293Bu};

// The offline pill.
inline const QColor offlineFill{0xFFFFF1F2u};
inline const QColor offlineBorder{0xFFFECDD3u};
inline const QColor offlineText{0xFF9F1239u};
inline const QColor offlineAccent{0xFFE11D48u};

// About page: the maker's brand blue and the tints of the legal links.
inline const QColor makerBlue{0xFF005FFBu};
inline const QColor privacyTint = librarianAccent;
inline const QColor termsTint = adminAccent;
inline const QColor accountDeletionTint = errorRed;

// The start-up failure panel's warning sign.
inline const QColor startupWarning{0xFFFFC107u};

// Opening hours and sessions: status, type and schedule badges, the expiry action and the
// banners of their dialogs.
inline const QColor activeGreen{0xFF16A34Au};
inline const QColor activeTint{0xFFECFDF5u};
inline const QColor plannedTint{0xFFEFF6FFu};
inline const QColor specialViolet{0xFF7C3AEDu};
inline const QColor specialTint{0xFFF3E8FFu};
inline const QColor regularTint{0xFFEEF2F0u};
inline const QColor idleSlate{0xFF94A3B8u};
inline const QColor expiryOrange{0xFFEA580Cu};
inline const QColor expiryText{0xFFC2410Cu};
inline const QColor expiryBorder{0xFFFDBA74u};
inline const QColor expiryTint{0xFFFFF7EDu};
inline const QColor expiryPanelBorder{0xFFFED7AAu};
inline const QColor bannerErrorFill{0xFFFFEBEEu};
inline const QColor bannerErrorBorder{0xFFEF9A9Au};
inline const QColor bannerErrorText{0xFFB71C1Cu};
inline const QColor infoGreenFill{0xFFF0FDF4u};
inline const QColor infoGreenBorder{0xFFBBF7D0u};
// Charges and clearance: settled and cleared states, and the blue of totals.
inline const QColor settledFill{0xFFECFDF5u};
inline const QColor settledGreen = librarianAccent;
inline const QColor dueRed = errorRed;
inline const QColor totalsBlue = adminAccent;
inline const QColor pendingAmber{0xFFD97706u};
inline const QColor pendingFill{0xFFFFFBEBu};
// Catalogue copy states (text and pale fill) and the catalogue's accents.
inline const QColor statusAvailable = librarianAccent;
inline const QColor statusAvailableFill{0xFFECFDF5u};
inline const QColor statusIssued = adminAccent;
inline const QColor statusIssuedFill{0xFFEFF6FFu};
inline const QColor statusReserved{0xFF7C3AEDu};
inline const QColor statusReservedFill{0xFFF5F3FFu};
inline const QColor statusLost = errorRed;
inline const QColor statusLostFill = errorFill;
inline const QColor statusDamaged{0xFFEA580Cu};
inline const QColor statusDamagedFill{0xFFFFF7EDu};
inline const QColor statusUnknown{0xFF475569u};
inline const QColor statusUnknownFill = subtleFill;
inline const QColor catalogueTeal{0xFF0D9488u};

// Circulation desk: action accents and the grounds of its badges.
inline const QColor deskSky{0xFF0284C7u};
inline const QColor deskAmber{0xFFD97706u};
inline const QColor deskAmberFill{0xFFFFFBEBu};
inline const QColor deskTeal{0xFF0D9488u};
inline const QColor deskViolet{0xFF7C3AEDu};
inline const QColor blueTint{0xFFEFF6FFu};
inline const QColor deepGreen{0xFF047857u};
inline const QColor greenTint{0xFFD1FAE5u};
inline const QColor slateText{0xFF475569u};
inline const QColor deepAmber{0xFFB45309u};
inline const QColor amberTint{0xFFFEF3C7u};
inline const QColor deepSky{0xFF0369A1u};
inline const QColor skyTint{0xFFE0F2FEu};
inline const QColor deepRed{0xFFB91C1Cu};
inline const QColor redTint{0xFFFEE2E2u};

// Start and end colours of the twelve category cover gradients, by slot.
inline const QColor categoryCovers[12][2] = {
    {QColor(0xFF162032u), QColor(0xFF243B55u)}, {QColor(0xFF1E1B4Bu), QColor(0xFF3B2F63u)},
    {QColor(0xFF4A1E0Du), QColor(0xFF7A351Du)}, {QColor(0xFF0C2D48u), QColor(0xFF145374u)},
    {QColor(0xFF3B1238u), QColor(0xFF631D4Fu)}, {QColor(0xFF332015u), QColor(0xFF5A3825u)},
    {QColor(0xFF132238u), QColor(0xFF203A43u)}, {QColor(0xFF421518u), QColor(0xFF6B2527u)},
    {QColor(0xFF1E252Bu), QColor(0xFF2C3E50u)}, {QColor(0xFF2D1832u), QColor(0xFF4D2454u)},
    {QColor(0xFF192A32u), QColor(0xFF2B4450u)}, {QColor(0xFF382D19u), QColor(0xFF5C4724u)},
};

// Member accounts: counter accents, role and status pills (and activeGreen above).
inline const QColor studentTeal{0xFF0D9488u};
inline const QColor studentPill{0xFFDCFCE7u};
inline const QColor facultyPill{0xFFEFF6FFu};
inline const QColor adminPill{0xFFEEF6F1u};
inline const QColor activeFill{0xFFECFDF5u};
inline const QColor activeBorder{0xFFA7F3D0u};
inline const QColor inactiveBorder{0xFFFECACAu};
inline const QColor paleGreenText{0xFFBFE3D0u};
inline const QColor warnOrange{0xFFEA580Cu};
inline const QColor warnFill{0xFFFFF7EDu};
inline const QColor warnBorder{0xFFFED7AAu};
inline const QColor okFill{0xFFF0FDF4u};
inline const QColor okBorder{0xFFBBF7D0u};

// Dashboards and reports: chart and status tones.
inline const QColor dashTeal{0xFF0D9488u};
inline const QColor reportAmber{0xFFD97706u};
inline const QColor reportPurple{0xFF9333EAu};
inline const QColor reportVioletTint{0xFFF5F3FFu};
inline const QColor reportVioletBorder{0xFFDDD6FEu};

// Dashboards and reports under a dark palette: grounds, lines, text and the tints of badges,
// banners and error boxes. The accents of meaning stay those above.
inline const QColor nightPage{0xFF0B1220u};
inline const QColor nightSurface{0xFF151F30u};
inline const QColor nightHairline{0xFF2A3A52u};
inline const QColor nightText{0xFFE2E8F0u};
inline const QColor nightMuted{0xFF94A3B8u};
inline const QColor nightFaint{0xFF64748Bu};
inline const QColor nightTrack{0xFF243247u};
inline const QColor nightDivider{0xFF22304Au};
inline const QColor nightInset{0xFF1A2638u};
inline const QColor nightBrandText{0xFF34D399u};
inline const QColor nightGreenTint{0xFF0E3B2Cu};
inline const QColor nightErrorText{0xFFF87171u};
inline const QColor nightErrorFill{0xFF3A1620u};
inline const QColor nightErrorBorder{0xFF7F1D1Du};
inline const QColor nightVioletText{0xFFA78BFAu};
inline const QColor nightVioletTint{0xFF221A3Du};
inline const QColor nightVioletBorder{0xFF43346Eu};
inline const QColor nightVioletIcon{0xFF33265Au};

// c with its alpha replaced by a fraction 0..1.
QColor withOpacity(QColor c, qreal opacity);
// c as a style sheet value: "#rrggbb", or "rgba(r,g,b,a)" when not opaque.
QString css(const QColor &c);
// Member portal.
inline const QColor memberDarkRed{0xFF991B1Bu};
inline const QColor memberChipBorder{0xFFE5E7EBu};
inline const QColor memberAmber{0xFFF59E0Bu};
inline const QColor memberMutedDay{0x996B7280u}; // greyText at 60 %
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
    QColor gradientBottom{AppColors::pageGradientBottom};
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
// The same under any path.
void paintShadow(QPainter &p, const QPainterPath &path, const ShadowSpec &shadow);
// A raised surface's shadow at an elevation: offset downwards by half of it, blurred by it.
ShadowSpec elevationShadow(const QColor &color, qreal elevation);
