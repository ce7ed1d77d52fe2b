/*
 * Builds a flat arrow button that belongs to the given parent and leaves connecting its click to
 * the caller; 8 px of padding around the 22 px icon suits the 18 px radius.
 */
#include "core/widgets/back_button.h"

#include "core/theme/app_theme.h"

#include <QToolButton>

QToolButton *makeBackButton(QWidget *parent, const QString &toolTip)
{
    auto *back = new QToolButton(parent);
    back->setIcon(MaterialIcons::icon(QStringLiteral("arrow_back"), AppColors::onSurface, 22));
    back->setIconSize(QSize(22, 22));
    back->setToolTip(toolTip);
    back->setAutoRaise(true);
    back->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 8px; border-radius: 18px; }"
                                       "QToolButton:hover { background: rgba(0,0,0,0.06); }"));
    return back;
}
