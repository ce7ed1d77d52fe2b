#pragma once

#include <QPointer>
#include <QWidget>

namespace embedding {

// The engine's view: holds the module's root widget filling it, and tells when that
// widget has drawn a frame. While the view's window is hidden a frame is drawn off screen.
class View : public QWidget {
    Q_OBJECT
public:
    explicit View(QWidget *parent = nullptr);

    void setRootWidget(QWidget *root);
    QWidget *rootWidget() const { return m_root; }
    // Asks for a frame even when nothing changed.
    void requestFrame();

signals:
    void frameDrawn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void drawPendingFrame();

    QPointer<QWidget> m_root;
    bool m_framePending = false;
    bool m_frameSignalQueued = false;
};

} // namespace embedding
