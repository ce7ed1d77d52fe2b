#pragma once

#include <QWidget>

class QVariantAnimation;

// The "No Internet Connection" pill with its pulsing dot. Shown and hidden with a
// fade and a slide from above (320 ms in, 260 ms out).
class OfflineStatusTag : public QWidget {
    Q_OBJECT
public:
    explicit OfflineStatusTag(QWidget *parent = nullptr);

    void setOffline(bool offline);
    bool isOffline() const { return m_offline; }
    // Visible on screen, also while it fades out.
    bool isShowing() const { return m_t > 0; }
    bool isPulsing() const;
    QSize sizeHint() const override;
    static constexpr int kMargin = 10;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_offline = false;
    qreal m_t = 0;     // 0 hidden .. 1 shown
    qreal m_dot = 0.5; // pulse opacity
    QVariantAnimation *m_show;
    QVariantAnimation *m_pulse;
};
