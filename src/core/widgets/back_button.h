#pragma once

#include <QString>

class QToolButton;
class QWidget;

// The round back arrow of the pages opened on top of the member profile.
QToolButton *makeBackButton(QWidget *parent, const QString &toolTip);
