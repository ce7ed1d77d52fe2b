/*
 * Builds a read-only dialog for one notification, entirely in the constructor: title, type and
 * time, a grid of label and value rows, the message, and the metadata when there is some. The
 * texts behind rows() and metadataText() are the same ones the labels show. The buttons come last:
 * an optional delete, which closes the dialog before running the caller's action, and a close
 * button that only rejects.
 */
#include "features/admin/widgets/notification_detail_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// A fixed locale keeps month names and AM/PM in English whatever the system language is. It is
// built once, on first use.
const QLocale &usLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// The label is made without a parent, so the caller must put it in a layout or panel that takes it
// over. Its text can be selected with the mouse for copying.
QLabel *wrapped(const QString &text, const QFont &font, const QColor &color)
{
    auto *label = makeLabel(text, font, color, nullptr, Qt::AlignLeft | Qt::AlignTop, true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Takes over the content through the panel's layout. The panel itself has no parent until the
// caller adds it to a layout.
RoundedPanel *box(QWidget *content)
{
    auto *panel = new RoundedPanel;
    panel->setRadius(10);
    panel->setFill(AppColors::fieldFill);
    panel->setBorder(AppColors::hairline, 1);
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(14, 12, 14, 12);
    l->addWidget(content);
    return panel;
}

} // namespace

// isRead is tested first, so an unread item reads "Unread" even if it carries a read time. The
// year is left out: a read time of 5 March, 14:07 gives "Read on 05 Mar, 02:07 PM".
QString NotificationDetailDialog::readStatusText(const AdminNotificationFeedItem &item)
{
    if (!item.isRead)
        return QStringLiteral("Unread");
    if (!item.readAt)
        return QStringLiteral("Read on N/A");
    return QStringLiteral("Read on ") + usLocale().toString(*item.readAt, QStringLiteral("dd MMM, hh:mm AP"));
}

// The base class is initialised before m_item, so the isAnnouncement() calls still see the whole
// item; it is moved from only afterwards. The body must therefore use m_item, not item.
NotificationDetailDialog::NotificationDetailDialog(QWidget *anchor, AdminNotificationFeedItem item,
                                                   std::function<void()> onDelete)
    : FormDialogFrame(anchor,
                      item.isAnnouncement() ? QStringLiteral("campaign") : QStringLiteral("notifications"),
                      QStringLiteral("Notification Details"),
                      item.isAnnouncement() ? AppColors::activeGreen : AppColors::adminAccent,
                      item.isAnnouncement() ? AppColors::activeTint : AppColors::adminAccentTint),
      m_item(std::move(item))
{
    setObjectName(QStringLiteral("NotificationDetailDialog"));
    setClosesOnOutsideClick(true);
    setMaximumCardWidth(540);

    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(wrapped(m_item.title, AppTheme::inter(16, QFont::Bold), AppColors::ink));
    // Passing both values to one arg() call fills the placeholders in a single pass, so a "%2"
    // inside the type text stays as it is. The recipient row below relies on the same.
    column->addWidget(wrapped(
        QStringLiteral("Type: %1 \u2022 %2")
            .arg(m_item.type, usLocale().toString(m_item.createdAt, QStringLiteral("dd MMM yyyy, hh:mm AP"))),
        AppTheme::inter(12), AppColors::slateGrey));

    m_rows = {
        {QStringLiteral("Recipient"),
         QStringLiteral("%1 (%2)").arg(m_item.recipientName, m_item.recipientLibraryId)},
        {QStringLiteral("Member Role"), m_item.recipientRole},
        {QStringLiteral("Read Status"), readStatusText(m_item)},
        {QStringLiteral("Delivery Status"), m_item.deliveryStatus},
    };
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setColumnMinimumWidth(0, 120);
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *label = makeLabel(m_rows[i].first, AppTheme::inter(13, QFont::DemiBold), AppColors::slateGrey);
        label->setFixedWidth(120);
        grid->addWidget(label, i, 0, Qt::AlignTop);
        grid->addWidget(wrapped(m_rows[i].second, AppTheme::inter(13), AppColors::ink), i, 1);
    }
    column->addLayout(grid);

    column->addWidget(
        makeLabel(QStringLiteral("Message Content:"), AppTheme::inter(13, QFont::DemiBold), AppColors::ink));
    column->addWidget(box(wrapped(m_item.message, AppTheme::inter(13), AppColors::ink)));

    // Only a JSON object with at least one entry gets this section. For null, an array or {} the
    // metadata text stays empty and no heading appears.
    if (m_item.data.is_object() && !m_item.data.empty()) {
        m_metadata = notificationMetadataText(m_item.data);
        column->addWidget(makeLabel(QStringLiteral("Metadata & Routing Payload:"),
                                    AppTheme::inter(13, QFont::DemiBold), AppColors::ink));
        QFont mono(QStringLiteral("monospace"));
        // The style hint lets Qt pick another fixed-pitch font where no family has the name
        // "monospace".
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(12);
        auto *payload = wrapped(m_metadata, mono, AppColors::ink);
        payload->setObjectName(QStringLiteral("metadataText"));
        column->addWidget(box(payload));
    }
    setForm(form);

    // Without an action no button is made, and deleteButton() returns null.
    if (onDelete) {
        m_delete = new AppButton(QStringLiteral("Delete Notification"), AppButton::Variant::text);
        m_delete->setIconName(QStringLiteral("delete_outline"));
        m_delete->setColors(Qt::transparent, AppColors::errorRed);
        addAction(m_delete);
        // Closes first; the action (a confirmation of its own) then opens over the page.
        connect(m_delete, &AppButton::clicked, this, [this, onDelete] {
            const std::function<void()> action = onDelete; // the dialog may go while closing
            // The action runs only when reject() reports true; if the dialog refuses to close,
            // nothing is deleted.
            if (reject())
                action();
        });
    }
    m_closeAction = new AppButton(QStringLiteral("Close"), AppButton::Variant::filled);
    m_closeAction->setColors(AppColors::brandGreen, Qt::white);
    m_closeAction->setRadius(10);
    connect(m_closeAction, &AppButton::clicked, this, [this] { reject(); });
    addAction(m_closeAction);
}
