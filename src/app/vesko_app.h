#pragma once

#include <QPointer>
#include <QWidget>
#include <router/router.h>
#include <state/state.h>

class VeskoNotificationHost;

// The root of the interface: the router's pages inside the notice host, in the
// program's theme. Writes steps 9 and 10 of the start-up log.
class VeskoApp : public QWidget {
    Q_OBJECT
public:
    explicit VeskoApp(pagora::state::Container &container, QWidget *parent = nullptr);
    ~VeskoApp() override;

    pagora::router::Router *router() const { return m_router; }
    pagora::router::RouterView *routerView() const { return m_view; }
    VeskoNotificationHost *noticeHost() const { return m_host; }
    bool firstFrameLogged() const { return m_firstFrameLogged; }

protected:
    bool event(QEvent *) override;

private:
    QPointer<pagora::router::Router> m_router;
    pagora::router::RouterView *m_view = nullptr;
    VeskoNotificationHost *m_host = nullptr;
    bool m_firstFrameLogged = false;
    pagora::state::Subscription m_offline;
};
