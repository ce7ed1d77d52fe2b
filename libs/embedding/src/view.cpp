#include "embedding/view.h"

#include <QEvent>
#include <QImage>
#include <QTimer>

namespace embedding {

View::View(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void View::setRootWidget(QWidget *root)
{
    if (m_root == root)
        return;
    if (m_root) {
        m_root->removeEventFilter(this);
        m_root->deleteLater();
    }
    m_root = root;
    if (!m_root)
        return;
    m_root->setParent(this);
    m_root->setGeometry(rect());
    m_root->installEventFilter(this);
    m_root->show();
    setFocusProxy(m_root);
    requestFrame();
}

void View::requestFrame()
{
    if (!m_root)
        return;
    if (isVisible()) {
        m_root->update();
        return;
    }
    // Hidden: nothing paints on its own, so draw one frame off screen.
    if (!m_framePending) {
        m_framePending = true;
        QTimer::singleShot(0, this, &View::drawPendingFrame);
    }
}

void View::drawPendingFrame()
{
    m_framePending = false;
    if (!m_root)
        return;
    if (isVisible()) {
        m_root->update();
        return;
    }
    const QSize frameSize = size().isEmpty() ? QSize(1, 1) : size();
    QImage frame(frameSize * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(devicePixelRatioF());
    frame.fill(Qt::transparent);
    m_root->render(&frame);
}

bool View::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root && event->type() == QEvent::Paint && !m_frameSignalQueued) {
        // Report the frame once its painting is done.
        m_frameSignalQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_frameSignalQueued = false;
            emit frameDrawn();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void View::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_root)
        m_root->setGeometry(rect());
}

} // namespace embedding
