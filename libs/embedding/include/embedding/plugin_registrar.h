#pragma once

#include "embedding/messenger.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace embedding {

// What a native plug-in gets at registration: its name, the channels and the view.
class PluginRegistrar {
public:
    PluginRegistrar(QString pluginName, Messenger &messenger, QWidget *view, QStringList arguments = {})
        : m_name(std::move(pluginName)), m_messenger(messenger), m_view(view),
          m_arguments(std::move(arguments))
    {
    }

    const QString &pluginName() const { return m_name; }
    // The channel a plug-in owns by convention: "pagora/" + its name.
    QString channelName() const { return QStringLiteral("pagora/") + m_name; }
    Messenger &messenger() { return m_messenger; }
    QWidget *view() const { return m_view; }
    // The arguments the module was started with.
    const QStringList &arguments() const { return m_arguments; }

private:
    QString m_name;
    Messenger &m_messenger;
    QWidget *m_view;
    QStringList m_arguments;
};

} // namespace embedding
