#pragma once

#include <QString>

class QColor;
class QToolButton;
class QWidget;

// A 20 px Material icon button of the staff shell with a soft hover face.
QToolButton *makeShellIconButton(const QString &icon, const QColor &color, const QString &tip,
                                 QWidget *parent);
