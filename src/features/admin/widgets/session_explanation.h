#pragma once

#include <QColor>
#include <QString>

class QWidget;

// The explanation panel of the run dialogs: an icon with a title, the text and an optional note
// in italics, on a tinted ground.
QWidget *sessionExplanation(const QString &icon, const QColor &accent, const QColor &fill,
                            const QColor &border, const QString &title, const QString &text,
                            const QString &note);
