#pragma once

#include <QColor>
#include <QFont>

class QLabel;
class QWidget;

// A label with a theme font and colour, word-wrapped when asked.
QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, bool wrap = false);
