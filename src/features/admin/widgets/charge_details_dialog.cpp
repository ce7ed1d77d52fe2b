/*
 * Lays out one charge as a dialog whose whole content is built in the constructor and not
 * refreshed afterwards. A single flag, taken from the charge's status, picks the colours, icon,
 * wording and whether a settle button appears. The information lines are first collected in
 * m_items and then drawn from it, so the list read through items() matches the grid on screen. The
 * dialog changes no charge itself: settling is passed on as a signal once the dialog has been
 * rejected.
 */
#include "features/admin/widgets/charge_details_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "features/admin/screens/admin_charges_screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

// The parameter has been moved from by the time the body runs, so everything below must read
// m_charge and not charge.
ChargeDetailsDialog::ChargeDetailsDialog(QWidget *anchor, ChargeItem charge)
    : DialogFrame(anchor), m_charge(std::move(charge))
{
    setMaximumCardWidth(540);
    setClosesOnOutsideClick(true);
    // Only the unpaid status counts as due. Any other status takes the settled wording and the
    // green tone and gets no settle button, so a new status would appear here as settled until it
    // has a branch of its own.
    const bool due = m_charge.status == ChargeStatus::unpaid;
    const QColor tone = due ? AppColors::dueRed : AppColors::settledGreen;
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);

    auto *head = new QHBoxLayout;
    auto *icon =
        new IconView(due ? QStringLiteral("receipt_long") : QStringLiteral("check_circle"), 22, tone);
    icon->setBackdrop(due ? AppColors::errorFill : AppColors::settledFill, 10, 40);
    head->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(makeLabel(QStringLiteral("Charge Record Details"), AppTheme::inter(18, QFont::Bold),
                                AppColors::darkSlate));
    titles->addWidget(makeLabel(due ? QStringLiteral("Outstanding Library Due")
                                    : QStringLiteral("Resolved & Settled Payment"),
                                AppTheme::inter(12), tone));
    head->addLayout(titles, 1);
    auto *close = new AppButton(QStringLiteral("\u2715"), AppButton::Variant::text);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &AppButton::clicked, this, [this] { reject(); });
    head->addWidget(close, 0, Qt::AlignTop);
    v->addLayout(head);

    auto *amountPanel = new RoundedPanel;
    amountPanel->setFill(due ? AppColors::errorFill : AppColors::settledFill);
    auto *a = new QHBoxLayout(amountPanel);
    a->setContentsMargins(16, 12, 16, 12);
    auto *figures = new QVBoxLayout;
    figures->addWidget(
        makeLabel(QStringLiteral("ASSESSED AMOUNT"), AppTheme::inter(11, QFont::Bold, 0.6), tone));
    figures->addWidget(
        makeLabel(ChargeTexts::amount(m_charge.amount), AppTheme::inter(26, QFont::Bold), tone));
    a->addLayout(figures, 1);
    auto *pill = makeLabel(due ? QStringLiteral("UNPAID") : QStringLiteral("PAID / SETTLED"),
                           AppTheme::inter(11, QFont::Bold), Qt::white);
    pill->setStyleSheet(
        QStringLiteral("background:%1; border-radius:10px; padding:4px 10px;").arg(AppColors::css(tone)));
    a->addWidget(pill, 0, Qt::AlignVCenter);
    v->addWidget(amountPanel);

    // The order of these appends is the order of the rows on screen. Missing member names fall
    // back to a general term, while the optional lines below are left out altogether.
    m_items.append(
        {QStringLiteral("Member Name"), m_charge.userFullName.value_or(QStringLiteral("Library Patron"))});
    m_items.append(
        {QStringLiteral("Library ID"),
         ChargeTexts::libraryId(m_charge) + QStringLiteral(" \u2022 Role: ") + ChargeTexts::role(m_charge)});
    m_items.append({QStringLiteral("Reason / Type"), m_charge.reason});
    // The accession number decides whether the book line exists, and an empty one counts as
    // missing. A charge with a title but no number therefore shows no book line, and one with a
    // number but no title shows "Library Book (Acc: ...)".
    if (m_charge.accessionNumber && !m_charge.accessionNumber->isEmpty())
        m_items.append({QStringLiteral("Associated Book"),
                        m_charge.bookTitle.value_or(QStringLiteral("Library Book")) +
                            QStringLiteral(" (Acc: ") + *m_charge.accessionNumber + QLatin1Char(')')});
    m_items.append({QStringLiteral("Date Recorded"), ChargeTexts::dateLong(m_charge.date)});
    if (m_charge.recordedByName)
        m_items.append({QStringLiteral("Recorded By"), *m_charge.recordedByName});
    auto *info = new RoundedPanel;
    info->setFill(AppColors::fieldFill);
    info->setBorder(AppColors::hairline, 1);
    auto *grid = new QGridLayout(info);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setColumnMinimumWidth(0, 130);
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const auto &[label, value] : m_items) {
        grid->addWidget(makeLabel(label, AppTheme::inter(12, QFont::DemiBold), AppColors::slateGrey), row, 0,
                        Qt::AlignTop);
        // The row counter advances only here, after the label was placed, so label and value share
        // a row. The value label wraps, and the label beside it is aligned to the top so that it
        // stays level with the first line of a long value.
        grid->addWidget(makeLabel(value, AppTheme::inter(13, QFont::Medium), AppColors::darkSlate, nullptr,
                                  Qt::AlignLeft | Qt::AlignVCenter, true),
                        row++, 1);
    }
    v->addWidget(info);
    // Notes that are absent or empty add neither the heading nor the panel, so no blank box is
    // left behind.
    if (m_charge.adminNotes && !m_charge.adminNotes->isEmpty()) {
        v->addWidget(makeLabel(QStringLiteral("Detailed Notes & Explanation"),
                               AppTheme::inter(13, QFont::DemiBold), AppColors::darkSlate));
        auto *notes = new RoundedPanel;
        notes->setBorder(AppColors::hairline, 1);
        auto *n = new QVBoxLayout(notes);
        n->setContentsMargins(12, 10, 12, 10);
        n->addWidget(makeLabel(*m_charge.adminNotes, AppTheme::inter(13), AppColors::darkSlate, nullptr,
                               Qt::AlignLeft | Qt::AlignTop, true));
        v->addWidget(notes);
    }
    setBody(body);

    auto *closeButton = new AppButton(QStringLiteral("Close"), AppButton::Variant::text);
    connect(closeButton, &AppButton::clicked, this, [this] { reject(); });
    addAction(closeButton);
    if (due) {
        auto *settle = new AppButton(QStringLiteral("Settle Charge"));
        settle->setColors(AppColors::settledGreen, Qt::white);
        // The order matters: the dialog closes first, so whatever a receiver opens does not
        // compete with it. The signal carries a local copy, so the reference handed to directly
        // connected receivers stays valid even if one of them destroys the dialog and m_charge
        // with it.
        connect(settle, &AppButton::clicked, this, [this] {
            const ChargeItem charge = m_charge;
            reject();
            emit settleRequested(charge);
        });
        addAction(settle);
    }
}
