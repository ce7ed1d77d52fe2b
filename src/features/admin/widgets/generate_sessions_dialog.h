#pragma once

#include "core/widgets/form_dialog_frame.h"

#include <QPointer>
#include <optional>

class AppButton;
class QLineEdit;
namespace pagora::state {
class Container;
}

// Asks for a number of days and has the backend generate the sessions of that many days from
// the active weekly schedule; invalidates the session list and the counters after a run.
class GenerateSessionsDialog : public FormDialogFrame {
    Q_OBJECT
public:
    GenerateSessionsDialog(QWidget *anchor, pagora::state::Container &c);
    static GenerateSessionsDialog *show(QWidget *anchor, pagora::state::Container &c);

    // The field's text, blanks trimmed, as a whole number from 1 to 90; none otherwise.
    static std::optional<int> readDays(const QString &text);

    QLineEdit *daysField() const { return m_days; }
    AppButton *confirmButton() const { return m_confirm; }
    AppButton *cancelButton() const { return m_cancel; }
    void generate();
    void setRunning(bool running);

private:
    pagora::state::Container &m_container;
    QLineEdit *m_days;
    AppButton *m_cancel;
    AppButton *m_confirm;
};
