#pragma once

#include <QWidget>

class QVariantAnimation;

// A modal sheet rising from the bottom of the window over a dimmed page, with
// rounded upper corners and a drag handle. Clicking the dimmed area or Escape closes it.
class BottomSheet : public QWidget {
    Q_OBJECT
public:
    // Covers the window of `anchor`; content goes into contentWidget().
    explicit BottomSheet(QWidget *anchor);
    QWidget *contentWidget() const { return m_content; }
    void open();
    void dismiss();
    bool isOpen() const { return m_open; }

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool eventFilter(QObject *, QEvent *) override;

private:
    void place();
    QRect sheetRect() const;

    QWidget *m_panel;
    QWidget *m_content;
    QVariantAnimation *m_anim;
    qreal m_t = 0;
    bool m_open = false;
};
