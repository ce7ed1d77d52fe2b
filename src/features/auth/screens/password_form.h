#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppButton;
class AppTextField;
class QLabel;
class RoundedPanel;

// Inline error banner of the password forms.
class FormErrorBanner : public QWidget {
    Q_OBJECT
public:
    explicit FormErrorBanner(QWidget *parent = nullptr);
    void setMessage(const std::optional<QString> &message);
    std::optional<QString> message() const;

private:
    QLabel *m_text;
};

// The full-width submit button of the password forms: 48 px high, 15 px label.
void formButtonLook(AppButton *button);

// A hidden-text field with its eye button.
AppTextField *makePasswordField(const QString &hint, QWidget *parent);
