#pragma once

#include "core/widgets/dialog_frame.h"

class AppButton;

// A modal confirmation drawn inside the window over a dimmed page: a title, a text,
// a cancel and a confirm button. Escape cancels; clicking outside cancels unless `outside`
// says to ignore it (a confirmation that must be answered with a button).
class ConfirmOverlay : public DialogFrame {
    Q_OBJECT
public:
    enum class OutsideClick { cancels, ignored };

    ConfirmOverlay(QWidget *anchor, const QString &title, const QString &text, const QString &cancelLabel,
                   const QString &confirmLabel, bool destructive = false,
                   OutsideClick outside = OutsideClick::cancels);
    AppButton *cancelButton() const { return m_cancel; }
    AppButton *confirmButton() const { return m_confirm; }
    QString text() const { return m_text; }
    // Shows `detail` (taking ownership) below the text, e.g. a summary box of the item concerned.
    void setDetail(QWidget *detail);
    QWidget *detail() const { return m_detail; }
    // Closes without a choice (as clicking outside does).
    void cancel() { reject(); }

signals:
    void confirmed();
    void cancelled();

private:
    QString m_text;
    QWidget *m_detail = nullptr;
    AppButton *m_cancel;
    AppButton *m_confirm;
};
