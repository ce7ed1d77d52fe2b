#pragma once

#include "core/widgets/dialog_frame.h"
#include "features/admin/models/audit_log_models.h"

// Everything about one audit row; read-only. Closes on an outside click, the close icon and
// "Close".
class AuditDetailDialog : public DialogFrame {
    Q_OBJECT
public:
    AuditDetailDialog(QWidget *anchor, AuditLogEntry entry);
    // Opens one over `anchor`'s window; it deletes itself when closed.
    static AuditDetailDialog *show(QWidget *anchor, const AuditLogEntry &entry);

    // Caption and value of each information line, in order (Reference ID included when shown).
    QList<std::pair<QString, QString>> items() const { return m_items; }
    QString detailsText() const { return m_detailsText; }
    // The Reference ID line's rule: an entity id that the target name does not already hold.
    static bool showsReferenceId(const AuditLogEntry &entry);

private:
    AuditLogEntry m_entry;
    QList<std::pair<QString, QString>> m_items;
    QString m_detailsText;
};
