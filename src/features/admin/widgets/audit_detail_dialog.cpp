/*
 * Builds a read-only window for one audit entry, entirely in the constructor. The entry is first
 * turned into caption and value pairs, and the grid is then drawn from those same pairs, so
 * items() reports exactly what is on screen. The indented JSON is likewise stored before it is
 * shown, for detailsText(). Header and bottom button stay fixed while the lines, the JSON and the
 * closing note scroll between them. Nothing is refreshed later: another entry needs another
 * dialog, which show() creates and opens.
 */
#include "features/admin/widgets/audit_detail_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QFont monospace(int pixelSize)
{
    // The style hint lets Qt choose another fixed-width font where no family of this name exists,
    // which keeps ids and JSON indentation aligned.
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(pixelSize);
    return mono;
}

QLabel *selectable(const QString &text, const QFont &font, const QColor &colour)
{
    auto *l = makeLabel(text, font, colour, nullptr, Qt::AlignLeft | Qt::AlignTop, true);
    // Audit values are arbitrary data. With QLabel's default automatic format, a value that looks
    // like HTML would be rendered as markup instead of being shown literally.
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    l->setCursor(Qt::IBeamCursor);
    return l;
}

} // namespace

bool AuditDetailDialog::showsReferenceId(const AuditLogEntry &entry)
{
    // The match is a case-sensitive substring test. With entity id "B-17", the target name "Atlas
    // (B-17)" gives false and no extra line, while "Atlas" gives true.
    return !entry.entityId.isEmpty() && !entry.targetDisplayName().contains(entry.entityId);
}

AuditDetailDialog *AuditDetailDialog::show(QWidget *anchor, const AuditLogEntry &entry)
{
    // The caller must not delete the result or keep the raw pointer past closing, since the dialog
    // frees itself.
    auto *dialog = new AuditDetailDialog(anchor, entry);
    dialog->open();
    return dialog;
}

// `entry` is taken by value and moved into m_entry, so the body must read m_entry; the parameter
// is left in a moved-from state.
AuditDetailDialog::AuditDetailDialog(QWidget *anchor, AuditLogEntry entry)
    : DialogFrame(anchor), m_entry(std::move(entry))
{
    setClosesOnOutsideClick(true);
    setMaximumCardSize(QSize(580, 720));
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(24, 20, 24, 16);
    v->setSpacing(12);

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *icon = new IconView(QStringLiteral("receipt_long"), 22, AppColors::brandGreen);
    icon->setBackdrop(AppColors::mint, 10, 40);
    head->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        makeLabel(m_entry.actionLabel(), AppTheme::inter(18, QFont::Bold), AppColors::darkSlate));
    titles->addWidget(
        selectable(QStringLiteral("Record ID: ") + m_entry.id, monospace(12), AppColors::slateGrey));
    head->addLayout(titles, 1);
    auto *close = new AppButton(QStringLiteral("\u2715"), AppButton::Variant::text);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &AppButton::clicked, this, [this] { reject(); });
    head->addWidget(close, 0, Qt::AlignTop);
    v->addLayout(head);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:%1;").arg(AppColors::css(AppColors::hairline)));
    v->addWidget(divider);

    auto *scroll = new QScrollArea;
    // The body follows the viewport's width. With the horizontal bar switched off, long text has
    // to wrap instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    auto *b = new QVBoxLayout(body);
    b->setContentsMargins(0, 0, 4, 0);
    b->setSpacing(12);

    m_items = {
        {QStringLiteral("Timestamp"), audit_texts::fullDate(m_entry.timestamp)},
        {QStringLiteral("Actor"), m_entry.actorDisplayName()},
        {QStringLiteral("Action"), m_entry.actionLabel()},
        {QStringLiteral("Target Item"), m_entry.targetDisplayName()},
        {QStringLiteral("Target Type"), m_entry.targetTypeLabel()},
        {QStringLiteral("Summary"), m_entry.summaryText()},
    };
    // Evaluated once, then used both to append the line and to pick its font below.
    const bool reference = showsReferenceId(m_entry);
    if (reference)
        m_items.append({QStringLiteral("Reference ID"), m_entry.entityId});
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->setColumnMinimumWidth(0, 140);
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const auto &[caption, value] : m_items) {
        auto *c = makeLabel(caption, AppTheme::inter(12, QFont::DemiBold), AppColors::slateGrey);
        c->setFixedWidth(140);
        grid->addWidget(c, row, 0, Qt::AlignTop);
        // The caption is compared as text, so it must stay identical to the one appended above or
        // the id loses its fixed-width font.
        const bool mono = reference && caption == QLatin1String("Reference ID");
        // The caption was placed with the same `row`; the increment sits on the value cell, so
        // both share a line before the next pair starts.
        grid->addWidget(selectable(value, mono ? monospace(13) : AppTheme::inter(13, QFont::Medium),
                                   AppColors::darkSlate),
                        row++, 1);
    }
    b->addLayout(grid);

    b->addWidget(makeLabel(QStringLiteral("Event Metadata (JSON)"), AppTheme::inter(13, QFont::Bold),
                           AppColors::darkSlate));
    m_detailsText = m_entry.detailsIndentedJson();
    auto *frame = new RoundedPanel;
    frame->setFill(AppColors::fieldFill);
    frame->setBorder(AppColors::hairline, 1);
    auto *f = new QVBoxLayout(frame);
    f->setContentsMargins(12, 10, 12, 10);
    f->addWidget(selectable(m_detailsText, monospace(12), AppColors::darkSlate));
    b->addWidget(frame);

    auto *note = new QHBoxLayout;
    note->setSpacing(8);
    note->addWidget(new IconView(QStringLiteral("lock"), 16, AppColors::slateGrey), 0, Qt::AlignTop);
    note->addWidget(makeLabel(QStringLiteral("Audit logs are immutable database records. Edit and delete "
                                             "operations are restricted."),
                              AppTheme::inter(12), AppColors::slateGrey, nullptr,
                              Qt::AlignLeft | Qt::AlignTop, true),
                    1);
    b->addLayout(note);
    // Takes up spare height, so that a short entry stays at the top instead of being spread out.
    b->addStretch();
    // Called after the body's layout is filled, because QScrollArea expects the layout to exist by
    // then. It also takes ownership of the body.
    scroll->setWidget(body);
    v->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *closeButton = new AppButton(QStringLiteral("Close"), AppButton::Variant::text);
    connect(closeButton, &AppButton::clicked, this, [this] { reject(); });
    actions->addWidget(closeButton);
    v->addLayout(actions);
    setContent(content);
}
