/*
 * Styles a combo box with a style sheet built from the theme colours and draws its own chevron
 * over the right end.
 */
#include "features/admin/widgets/picker_box.h"

#include "core/theme/app_theme.h"

#include <QPainter>

PickerBox::PickerBox(QWidget *parent) : QComboBox(parent)
{
    setStyleSheet(QStringLiteral("QComboBox { background: %1; border: 1px solid %2; border-radius: 10px;"
                                 " padding: 0 30px 0 10px; } QComboBox:disabled { color: %3; }"
                                 " QComboBox::drop-down { border: none; width: 28px; }")
                      .arg(AppColors::css(AppColors::fieldFill), AppColors::css(AppColors::fieldBorder),
                           AppColors::css(AppColors::disabledGrey)));
}

// The base class paints first; the other way round, its background would cover the chevron.
void PickerBox::paintEvent(QPaintEvent *e)
{
    QComboBox::paintEvent(e);
    QPainter p(this);
    const QColor color = isEnabled() ? AppColors::slateGrey : AppColors::disabledGrey;
    // At 200 by 44 the icon starts at (170, 12) and ends 10 pixels short of the edge, within the
    // 30 pixels of right padding that keep the text clear of it.
    MaterialIcons::icon(QStringLiteral("expand_more"), color, 20)
        .paint(&p, QRect(width() - 30, (height() - 20) / 2, 20, 20));
}
