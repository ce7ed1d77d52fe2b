#pragma once

#include <QColor>

class QEvent;
class QPalette;
class QWidget;

// The colours the dashboards and the reports page paint, in their light or dark variant. Accents
// that tell a kind or a status are the same in both; only grounds, lines, text and tints change.
struct DashTones {
    bool dark = false;
    QColor page;      // behind the cards
    QColor surface;   // card faces
    QColor hairline;  // card borders, placeholders
    QColor text;      // headings and values
    QColor muted;     // labels and secondary lines
    QColor faint;     // chevrons, times, empty-state icons
    QColor track;     // unfilled bars, neutral chips
    QColor divider;   // thin lines between rows
    QColor inset;     // small cards and boxes inside a card
    QColor brandText; // brand green as text or a thin mark on the surface
    QColor greenTint; // "Live" badges
    QColor liveTint;  // the status chips of the headers and sessions
    QColor errorText; // error boxes and banners
    QColor errorFill;
    QColor errorBorder;
    QColor violetText; // the ready-reservations banner
    QColor violetTint;
    QColor violetBorder;
    QColor violetIcon;

    // `accent` as drawn on the surface: the brand green lightens under the dark palette.
    QColor onSurface(const QColor &accent) const;

    static const DashTones &light();
    static const DashTones &night();
    static const DashTones &of(bool dark) { return dark ? night() : light(); }
    // By the nearest page that marks its choice (`darkProperty`), else by the widget's palette.
    static const DashTones &of(const QWidget *w);
    static constexpr const char *darkProperty = "dashboardDark";
};

// A palette is dark when its window colour is.
bool isDarkPalette(const QPalette &palette);

// Whether `page` is dark by its palette, marked on the page for its controls.
bool markPageDarkness(QWidget *page);
// For a page's changeEvent: true when `event` is a palette change that flips the page between
// light and dark; `dark` then holds the new state, also marked on the page for its controls.
bool darkPaletteFlipped(QWidget *page, const QEvent *event, bool &dark);
