/*
 * Picks the colour set that dashboard widgets paint with. The two variants are constants built on
 * first use, and a lookup by widget walks up the parents for a marked page before it falls back to
 * the widget's own palette. Pages set that mark through markPageDarkness, and darkPaletteFlipped
 * renews it when a palette change crosses between light and dark. A page therefore has to be
 * marked before its controls look up their tones.
 */
#include "features/admin/widgets/dashboard_tones.h"

#include "core/theme/app_theme.h"

#include <QEvent>
#include <QPalette>
#include <QVariant>
#include <QWidget>

// Swaps exactly one colour, the brand green, and only in the dark variant. Every other accent
// comes back as it was passed.
QColor DashTones::onSurface(const QColor &accent) const
{
    return dark && accent == AppColors::brandGreen ? brandText : accent;
}

const DashTones &DashTones::light()
{
    // Built once and kept until the program ends, so callers may hold the reference. The
    // initialisers must follow the order of the fields in the struct, and a colour left out would
    // stay an invalid QColor.
    static const DashTones t{.dark = false,
                             .page = AppColors::pageBackground,
                             .surface = AppColors::surface,
                             .hairline = AppColors::hairline,
                             .text = AppColors::darkSlate,
                             .muted = AppColors::slateGrey,
                             .faint = AppColors::idleSlate,
                             .track = AppColors::subtleFill,
                             .divider = AppColors::divider,
                             .inset = AppColors::fieldFill,
                             .brandText = AppColors::brandGreen,
                             .greenTint = AppColors::mint,
                             .liveTint = AppColors::activeTint,
                             .errorText = AppColors::errorRed,
                             .errorFill = AppColors::errorFill,
                             .errorBorder = AppColors::offlineBorder,
                             .violetText = AppColors::specialViolet,
                             .violetTint = AppColors::reportVioletTint,
                             .violetBorder = AppColors::reportVioletBorder,
                             .violetIcon = AppColors::specialTint};
    return t;
}

const DashTones &DashTones::night()
{
    // Here greenTint and liveTint share one colour, while the light variant keeps them apart.
    static const DashTones t{.dark = true,
                             .page = AppColors::nightPage,
                             .surface = AppColors::nightSurface,
                             .hairline = AppColors::nightHairline,
                             .text = AppColors::nightText,
                             .muted = AppColors::nightMuted,
                             .faint = AppColors::nightFaint,
                             .track = AppColors::nightTrack,
                             .divider = AppColors::nightDivider,
                             .inset = AppColors::nightInset,
                             .brandText = AppColors::nightBrandText,
                             .greenTint = AppColors::nightGreenTint,
                             .liveTint = AppColors::nightGreenTint,
                             .errorText = AppColors::nightErrorText,
                             .errorFill = AppColors::nightErrorFill,
                             .errorBorder = AppColors::nightErrorBorder,
                             .violetText = AppColors::nightVioletText,
                             .violetTint = AppColors::nightVioletTint,
                             .violetBorder = AppColors::nightVioletBorder,
                             .violetIcon = AppColors::nightVioletIcon};
    return t;
}

// `w` must not be null: the walk starts at the widget itself, and the fallback reads its palette.
const DashTones &DashTones::of(const QWidget *w)
{
    // The page's own choice first: style sheets between it and a control may hide its palette.
    for (const QWidget *up = w; up; up = up->parentWidget()) {
        const QVariant dark = up->property(darkProperty);
        // An unset property gives an invalid QVariant, so a page marked false still ends the walk
        // and yields the light tones.
        if (dark.isValid())
            return of(dark.toBool());
    }
    return of(isDarkPalette(w->palette()));
}

bool isDarkPalette(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so a grey of 127 counts as dark and one of 128 as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

bool markPageDarkness(QWidget *page)
{
    const bool dark = isDarkPalette(page->palette());
    page->setProperty(DashTones::darkProperty, dark);
    return dark;
}

bool darkPaletteFlipped(QWidget *page, const QEvent *event, bool &dark)
{
    // `dark` is the caller's last known state. A palette change that stays on the same side
    // returns false and leaves both `dark` and the mark alone.
    if (event->type() != QEvent::PaletteChange || isDarkPalette(page->palette()) == dark)
        return false;
    dark = markPageDarkness(page);
    return true;
}
