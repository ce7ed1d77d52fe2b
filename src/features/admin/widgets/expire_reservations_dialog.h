#pragma once

#include "core/widgets/form_dialog_frame.h"

#include <QPointer>

class AppButton;
namespace pagora::state {
class Container;
}

// Explains and runs the expiry of ready reservations past their pickup deadline. Invalidates
// nothing.
class ExpireReservationsDialog : public FormDialogFrame {
    Q_OBJECT
public:
    ExpireReservationsDialog(QWidget *anchor, pagora::state::Container &c);
    static ExpireReservationsDialog *show(QWidget *anchor, pagora::state::Container &c);

    AppButton *confirmButton() const { return m_confirm; }
    AppButton *cancelButton() const { return m_cancel; }
    void execute();
    void setRunning(bool running);

private:
    pagora::state::Container &m_container;
    AppButton *m_cancel;
    AppButton *m_confirm;
};
