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

signals:
    // Once the sheet has slid away.
    void closed();

protected:
    void layoutPanel() override;
    void startOpen() override;
    void startClose() override;
    QColor barrierColor() const override;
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
