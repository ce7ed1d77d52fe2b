#pragma once

#include <QLineEdit>

class QToolButton;

// Single-line field in the theme's input style. While obscured every character shows as "•".
class AppTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit AppTextField(const QString &hint, bool obscured = false, QWidget *parent = nullptr);

    void setObscured(bool obscured);
    bool isObscured() const { return echoMode() == QLineEdit::Password; }
    // Adds an eye button at the end that toggles obscuring.
    QToolButton *addVisibilityToggle();
    // A Material icon at the start of the field.
    void setLeadingIcon(const QString &iconName);
};
