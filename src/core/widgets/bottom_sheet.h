#pragma once

#include "core/widgets/dialog_frame.h"

class QVariantAnimation;

// A modal sheet rising from the bottom of the window over a dimmed page, with
// rounded upper corners and a drag handle. Clicking the dimmed area or Escape closes it.
class BottomSheet : public ModalOverlay {
    Q_OBJECT
public:
    // Covers the window of `anchor`; content goes into contentWidget().
    explicit BottomSheet(QWidget *anchor);
    QWidget *contentWidget() const { return m_content; }
    void dismiss() { reject(); }

signals:
    // Once the sheet has slid away.
    void closed();

protected:
    void layoutPanel() override;
    void startOpen() override;
    void startClose() override;
    QColor barrierColor() const override;

private:
    QRect sheetRect() const;
    void slideTo(qreal end);

    QWidget *m_panel;
    QWidget *m_content;
    QVariantAnimation *m_anim;
    qreal m_t = 0;
};
