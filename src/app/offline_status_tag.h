#pragma once

#include <QWidget>
#include <optional>

class QVariantAnimation;

// The notice host's frameless top-level windows. Where the display blends their
// transparent pixels with what lies below, they paint a soft edge and a shadow; an X
// server without a compositing manager shows those pixels black, so there the windows
// are cut to their outline (a window mask) and painted opaque.
namespace NoticeWindows {
// Asks the display each time: a compositing manager may start or stop during a run.
bool translucent();
// Tests fix the answer; std::nullopt asks the display again.
void setTranslucentForTesting(std::optional<bool> translucent);
} // namespace NoticeWindows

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
    // Cut to the pill's outline and painted opaque (no translucent windows here).
    bool isOpaque() const { return m_opaque; }
    QSize sizeHint() const override;
    static constexpr int kMargin = 10;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QRectF pillRect() const;
    void updateShape();

    bool m_offline = false;
    bool m_opaque = false;
    qreal m_t = 0;     // 0 hidden .. 1 shown
    qreal m_dot = 0.5; // pulse opacity
    QVariantAnimation *m_show;
    QVariantAnimation *m_pulse;
};
