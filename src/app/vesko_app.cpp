/*
 * Puts the main window together and logs its first paint. The constructor sets locale, fonts and
 * theme, fetches the router from the container, nests its view in the notice host and passes
 * connectivity changes on to that host.
 */
#include "app/vesko_app.h"

#include "app/router_provider.h"
#include "app/vesko_notification_host.h"
#include "core/config/app_assets.h"
#include "core/services/connectivity_service.h"
#include "core/startup/startup_diagnostics.h"
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

VeskoApp::VeskoApp(pagora::state::Container &container, QWidget *parent) : QWidget(parent)
{
    StartupDiagnostics::log(QStringLiteral("Step 9: VeskoApp.build() executing"));
    setObjectName(QStringLiteral("VeskoApp"));
    setWindowTitle(QStringLiteral("Pagora"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AppTheme::loadFonts(AppAssets::path());
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        AppTheme::apply(*app);

    m_router = container.read(routerProvider)->router(container);
    // Has no parent yet; the host's layout adopts it.
    m_view = new pagora::router::RouterView(m_router);
    // A missing page shows as an empty box.
    m_view->setPageWrapper([](QWidget *page) { return page ? page : new QWidget; });
    m_host = new VeskoNotificationHost(m_view, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_host);
    // The offline pill follows the connectivity answer from the first frame on.
    m_offline =
        container.watch(isOfflineProvider, [host = m_host](bool offline) { host->setOffline(offline); });
}

// The member m_offline is destroyed before the QWidget base deletes m_host, the raw pointer its
// callback captured.
VeskoApp::~VeskoApp() = default;

bool VeskoApp::event(QEvent *e)
{
    const bool handled = QWidget::event(e);
    // The flag is set before the timer is queued, so a second paint in the same turn of the event
    // loop adds no second log line.
    if (e->type() == QEvent::Paint && !m_firstFrameLogged) {
        m_firstFrameLogged = true;
        // After the frame has been drawn.
        QTimer::singleShot(0, this, [] {
            StartupDiagnostics::log(QStringLiteral("Step 10: First UI frame rendered successfully!"));
        });
    }
    return handled;
}
