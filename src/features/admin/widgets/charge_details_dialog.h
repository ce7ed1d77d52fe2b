#pragma once

#include "core/widgets/dialog_frame.h"
#include "features/admin/models/charge_models.h"

// A read-only view of one charge; an unpaid one offers "Settle Charge".
class ChargeDetailsDialog : public DialogFrame {
    Q_OBJECT
public:
    ChargeDetailsDialog(QWidget *anchor, ChargeItem charge);
    // Label and value of each information line, in order.
    QList<std::pair<QString, QString>> items() const { return m_items; }

signals:
    // After the dialog has closed itself.
    void settleRequested(const ChargeItem &charge);

private:
    ChargeItem m_charge;
    QList<std::pair<QString, QString>> m_items;
};
