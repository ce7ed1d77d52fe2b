/*
 * Creates a label and sets its colour in both the palette and the style sheet.
 */
#include "core/widgets/make_label.h"

#include "core/theme/app_theme.h"

#include <QLabel>

QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent,
                  Qt::Alignment align, bool wrap)
{
    auto *l = new QLabel(text, parent);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::css(color)));
    l->setAlignment(align);
    l->setWordWrap(wrap);
    // Plain text keeps markup in `text` from being interpreted; tags show as typed characters.
    l->setTextFormat(Qt::PlainText);
    return l;
}
