#pragma once

#include <QString>
#include <exception>
#include <string>

namespace pagora {

// The generic failure of the module. Its display form is "Exception: " + message,
// which screens strip before showing the text.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_what(toString().toStdString()) {}

    const QString &message() const noexcept { return m_message; }
    QString toString() const { return QStringLiteral("Exception: ") + m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// Display text of any caught exception: Exception and the backend client's errors
// give their toString(); anything else its what().
QString errorText(const std::exception &e);

// Removes one leading "Exception: " (or "Exception:" followed by blanks).
QString stripExceptionPrefix(const QString &text);

// The text a screen shows for a caught exception: errorText() without its leading
// "Exception: ". Other prefixes ("NetworkException: ...") stay whole.
QString displayErrorText(const std::exception &e);

} // namespace pagora
