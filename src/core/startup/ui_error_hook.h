#pragma once

#include <QString>
#include <QWidget>
#include <exception>

// Errors the toolkit reports go to the start-up log before the default output.
namespace UiErrorHook {

inline const QString handlerContext = QStringLiteral("UiErrorHook (toolkit error)");
inline const QString panelContext = QStringLiteral("ErrorPanel (page build)");

// Installs the handler for the toolkit's critical and fatal messages.
void install();
// Whether a report is the toolkit's known harmless keyboard-state assertion (dropped).
bool isIgnoredReport(const QString &text);
// What the handler does with one report; exposed for tests.
void handleReport(const QString &text);

} // namespace UiErrorHook

// Shown in place of a page whose building raised an error: logs it and shows the text.
class ErrorPanel : public QWidget {
public:
    explicit ErrorPanel(const QString &errorText, QWidget *parent = nullptr);
    static ErrorPanel *forException(const std::exception &error, QWidget *parent = nullptr);
};
