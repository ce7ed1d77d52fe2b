/*
 * Copies the toolkit's critical and fatal messages into the start-up log and supplies the panel
 * shown when a page cannot be built. The installed handler filters and logs a message, then passes
 * it to the handler that was there before, so normal output continues. The panel logs its error
 * directly, without going through the handler.
 */
#include "core/startup/ui_error_hook.h"

#include "async/exception.h"
#include "core/startup/startup_diagnostics.h"
#include "core/theme/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QtMessageHandler &previousHandler()
{
    // Null until install() has stored the replaced handler, hence the check before the call.
    static QtMessageHandler handler = nullptr;
    return handler;
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Logged before it is passed on, because a fatal message ends the process. Ignored reports
    // skip only the log; the previous handler still gets them.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        UiErrorHook::handleReport(message);
    if (QtMessageHandler previous = previousHandler())
        previous(type, context, message);
}

} // namespace

namespace UiErrorHook {

bool isIgnoredReport(const QString &text)
{
    // The key-down-while-no-key-pressed check of the keyboard state.
    return text.contains(QLatin1String("Failed assertion: line")) &&
           text.contains(
               QLatin1String("KeyDownEvent is dispatched, but the state shows that the physical key is"));
}

void handleReport(const QString &text)
{
    if (isIgnoredReport(text))
        return;
    StartupDiagnostics::logError(handlerContext, text);
}

void install()
{
    static bool installed = false;
    // A second installation would get messageHandler back as the previous handler, and every
    // message would then call itself without end.
    if (installed)
        return;
    installed = true;
    previousHandler() = qInstallMessageHandler(messageHandler);
}

} // namespace UiErrorHook

ErrorPanel::ErrorPanel(const QString &errorText, QWidget *parent) : QWidget(parent)
{
    // The log receives the full text; only the label below is shortened.
    StartupDiagnostics::logError(UiErrorHook::panelContext, errorText);
    setObjectName(QStringLiteral("errorPanel"));
    // Without this, a plain child widget would not paint the palette's window colour.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, AppColors::darkSlate);
    setPalette(p);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    // Together with the stretch at the end, this centres the content vertically.
    layout->addStretch();
    auto *icon = new QLabel(QString(QChar(0x26A0)), this); // warning sign
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(
        QStringLiteral("color: %1; font-size: 56px;").arg(AppColors::css(AppColors::startupWarning)));
    layout->addWidget(icon);
    layout->addSpacing(16);
    auto *title = new QLabel(QStringLiteral("Application Initializing"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: bold;"));
    layout->addWidget(title);
    layout->addSpacing(8);
    // At most five lines, cut with an ellipsis.
    QString shown = errorText;
    const QStringList lines = shown.split(QLatin1Char('\n'));
    // Seven lines become the first five plus an ellipsis, while exactly five stay as they are.
    if (lines.size() > 5)
        shown = QStringList(lines.mid(0, 5)).join(QLatin1Char('\n')) + QStringLiteral("…");
    auto *message = new QLabel(shown, this);
    message->setObjectName(QStringLiteral("errorPanelMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    // Word wrap can turn few lines into many, so the height is limited too: a line spacing of 16
    // gives 84 pixels.
    message->setMaximumHeight(message->fontMetrics().lineSpacing() * 5 + 4);
    message->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;")
                               .arg(AppColors::css(AppColors::withOpacity(Qt::white, 0.7))));
    layout->addWidget(message);
    layout->addStretch();
}

ErrorPanel *ErrorPanel::forException(const std::exception &error, QWidget *parent)
{
    // The parent owns the panel; with a null parent the caller does.
    return new ErrorPanel(pagora::errorText(error), parent);
}
