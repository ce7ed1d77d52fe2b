/*
 * Builds a flat icon button whose colours and spacing come from its own style sheet; the given
 * parent owns it, and a caller passing null must take ownership.
 */
#include "features/admin/widgets/shell_icon_button.h"

#include "core/theme/app_theme.h"

#include <QToolButton>

QToolButton *makeShellIconButton(const QString &icon, const QColor &color, const QString &tip,
                                 QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(MaterialIcons::icon(icon, color, 20));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(tip);
    // The button has no text, so the tooltip also serves as its name for screen readers.
    b->setAccessibleName(tip);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setStyleSheet(
        QStringLiteral(
            "QToolButton { border: none; padding: 6px; border-radius: 10px; background: transparent; }"
            "QToolButton:hover { background: %1; }")
            .arg(AppColors::css(AppColors::neutralHover)));
    return b;
}
