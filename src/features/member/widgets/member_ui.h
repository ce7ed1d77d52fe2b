#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>

class QScrollArea;
class QVBoxLayout;

// Small pieces the member screens share.
namespace MemberUi {
// A rounded tag: text on a fill, optionally bordered.
QLabel *chip(const QString &text, const QColor &fg, const QColor &bg, int pixelSize = 11,
             const QColor &border = Qt::transparent);
// A white rounded card with a light border; its layout is a QVBoxLayout.
QFrame *card(QWidget *parent = nullptr, const QColor &fill = Qt::white, const QColor &border = {});
// A label of an Inter size and weight.
QLabel *text(const QString &t, qreal px, int weight, const QColor &color, bool wrap = false);
// A vertical scroll area without frame whose content uses the returned layout.
QScrollArea *scrollColumn(QVBoxLayout **layout, QWidget *parent = nullptr);
// A centred icon above one or two lines of text.
QWidget *messageView(const QString &icon, const QString &heading, const QString &detail,
                     const QColor &color = {});
// A small turning progress circle.
QWidget *progress(int diameter, const QColor &color);
} // namespace MemberUi
