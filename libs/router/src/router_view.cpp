#include "router/router.h"

#include <QVBoxLayout>

namespace pagora::router {

RouterView::RouterView(Router *router, QWidget *parent) : QWidget(parent), m_router(router)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(m_router, &Router::locationChanged, this, &RouterView::rebuild);
    rebuild();
}

RouterView::~RouterView() = default;

void RouterView::setPageWrapper(PageWrapper wrapper)
{
    m_wrapper = std::move(wrapper);
    rebuild();
}

QWidget *RouterView::currentPage() const
{
    return m_shown;
}

Router *RouterView::router() const
{
    return m_router;
}

void RouterView::rebuild()
{
    // A page may navigate while it is being built: build once more afterwards.
    if (!m_router)
        return;
    if (m_rebuilding) {
        m_again = true;
        return;
    }
    m_rebuilding = true;
    do {
        m_again = false;
        QWidget *page = m_router->buildCurrentPage();
        QWidget *shown = m_wrapper ? m_wrapper(page) : page;
        if (!shown)
            shown = new QWidget; // empty box in place of a missing page
        QWidget *old = m_shown;
        m_page = page;
        m_shown = shown;
        layout()->addWidget(shown);
        shown->show();
        if (old) {
            // The old page may be running the handler that navigated: delete it later.
            layout()->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
    } while (m_again);
    m_rebuilding = false;
    emit pageChanged(m_shown);
}

} // namespace pagora::router
