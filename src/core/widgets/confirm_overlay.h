#pragma once

#include <QWidget>

class AppButton;

// A modal confirmation drawn inside the window over a dimmed page: a title, a text,
// a cancel and a confirm button. Clicking outside or Escape cancels.
class ConfirmOverlay : public QWidget {
    Q_OBJECT
public:
    ConfirmOverlay(QWidget *anchor, const QString &title, const QString &text, const QString &cancelLabel,
                   const QString &confirmLabel, bool destructive = false);
    void open();
    AppButton *cancelButton() const { return m_cancel; }
    AppButton *confirmButton() const { return m_confirm; }
    QString title() const { return m_title; }
    QString text() const { return m_text; }
    // Closes without a choice (as clicking outside does).
    void cancel();

signals:
    void confirmed();
    void cancelled();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool eventFilter(QObject *, QEvent *) override;

private:
    void finish(bool confirmed);
    QString m_title, m_text;
    QWidget *m_card;
    AppButton *m_cancel;
    AppButton *m_confirm;
    bool m_done = false;
};
