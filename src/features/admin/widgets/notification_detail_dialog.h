#pragma once

#include "core/widgets/form_dialog_frame.h"
#include "features/admin/models/admin_notification_models.h"

#include <functional>

class AppButton;

// One feed notification in full. With a delete action it offers "Delete Notification", which
// closes the dialog first and then runs the action.
class NotificationDetailDialog : public FormDialogFrame {
    Q_OBJECT
public:
    NotificationDetailDialog(QWidget *anchor, AdminNotificationFeedItem item,
                             std::function<void()> onDelete = {});

    // Label and value of each row, in order.
    QList<std::pair<QString, QString>> rows() const { return m_rows; }
    // The metadata text, empty when the item has no data.
    QString metadataText() const { return m_metadata; }
    AppButton *deleteButton() const { return m_delete; }
    AppButton *closeAction() const { return m_closeAction; }
    // "Read on dd MMM, hh:mm a", "Read on N/A" or "Unread".
    static QString readStatusText(const AdminNotificationFeedItem &item);

private:
    AdminNotificationFeedItem m_item;
    QList<std::pair<QString, QString>> m_rows;
    QString m_metadata;
    AppButton *m_delete = nullptr;
    AppButton *m_closeAction = nullptr;
};
