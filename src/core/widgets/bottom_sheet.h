#pragma once

#include "core/widgets/dialog_frame.h"

class QVariantAnimation;

// A modal sheet rising from the bottom of the window over a dimmed page, with
// rounded upper corners and a drag handle. Clicking the dimmed area, Escape or dragging it down
// by more than a third of its height closes it.
class BottomSheet : public ModalOverlay {
    Q_OBJECT
public:
    // Covers the window of `anchor`; content goes into contentWidget().
    explicit BottomSheet(QWidget *anchor);
    QWidget *contentWidget() const { return m_content; }
    void dismiss() { reject(); }
    QWidget *sheetPanel() const { return m_panel; }
    // The drag: the sheet follows a downward offset (logical pixels); endDrag closes or springs back.
    void dragTo(qreal dy);
    void endDrag();

    // How the panel is drawn: its fill, corner radius, whether the lower corners are rounded
    // too and whether the drag handle shows. Default: white, 28 px, upper corners, handle.
    struct PanelStyle {
        QColor fill = Qt::white;
        int radius = 28;
        bool allCorners = false;
        bool handle = true;
    };
    void setPanelStyle(const PanelStyle &style);
    // Margins around the content inside the panel.
    void setContentMargins(const QMargins &margins);

signals:
    // Once the sheet has slid away.
    void closed();

protected:
    void layoutPanel() override;
    void startOpen() override;
    void startClose() override;
    QColor barrierColor() const override;
    // Where the panel rests once open, in overlay coordinates; it slides up from below the
    // overlay into it. Default: docked at the foot, at most 640 px wide, as tall as its content.
    virtual QRect restingRect() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect sheetRect() const;
    void slideTo(qreal end);

    QWidget *m_panel;
    QWidget *m_content;
    QVariantAnimation *m_anim;
    qreal m_t = 0;
    qreal m_dragStart = 0;
    qreal m_dragFrom = 1;
    bool m_dragging = false;
};
