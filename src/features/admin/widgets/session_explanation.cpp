/*
 * Stacks an icon with its title, a wrapped text and an optional italic note inside a rounded panel
 * in the caller's colours.
 */
#include "features/admin/widgets/session_explanation.h"

#include "core/theme/app_theme.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The panel is returned without a parent, so the caller has to place it in a layout or delete it.
// Its contents belong to it through the layouts.
QWidget *sessionExplanation(const QString &icon, const QColor &accent, const QColor &fill,
                            const QColor &border, const QString &title, const QString &text,
                            const QString &note)
{
    auto *panel = new RoundedPanel;
    panel->setRadius(12);
    panel->setFill(fill);
    panel->setBorder(border, 1);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new IconView(icon, 20, accent));
    // The stretch of 1 gives the title all spare width, which keeps the icon at the left edge.
    head->addWidget(makeLabel(title, AppTheme::inter(14, QFont::Bold), AppColors::ink), 1);
    column->addLayout(head);
    column->addWidget(makeLabel(text, AppTheme::inter(13), AppColors::mutedText, nullptr,
                                Qt::AlignLeft | Qt::AlignVCenter, true));
    // An empty note gets no label at all, since even an empty one would add the column's spacing
    // of 8 below the text.
    if (!note.isEmpty()) {
        QFont italic = AppTheme::inter(12);
        italic.setItalic(true);
        column->addWidget(
            makeLabel(note, italic, AppColors::slateGrey, nullptr, Qt::AlignLeft | Qt::AlignVCenter, true));
    }
    return panel;
}
