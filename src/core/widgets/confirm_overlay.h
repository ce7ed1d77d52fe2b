#pragma once

#include "core/widgets/dialog_frame.h"

class AppButton;

// A modal confirmation drawn inside the window over a dimmed page: a title, a text,
// a cancel and a confirm button. Clicking outside or Escape cancels.
class ConfirmOverlay : public DialogFrame {
    Q_OBJECT
public:
    ConfirmOverlay(QWidget *anchor, const QString &title, const QString &text, const QString &cancelLabel,
                   const QString &confirmLabel, bool destructive = false);
    AppButton *cancelButton() const { return m_cancel; }
    AppButton *confirmButton() const { return m_confirm; }
    QString text() const { return m_text; }
    // Closes without a choice (as clicking outside does).
    void cancel() { reject(); }

signals:
    void confirmed();
    void cancelled();

private:
    QString m_text;
    AppButton *m_cancel;
    AppButton *m_confirm;
};
