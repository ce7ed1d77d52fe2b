/*
 * Builds an admin page where a borrower is looked up, judged and approved or rejected, and where
 * past clearance records can be ticked and their certificates downloaded. User actions leave as
 * signals; the outcome comes back through the setters, which store the new state and redraw the
 * part that depends on it. rebuildResult() redraws the lookup card's result and rebuildHistory()
 * the history header, chips and rows, both by discarding the old widgets and building new ones
 * from the members. The processing, bulk and single-download states share one lock: while one of
 * them is set, approving, rejecting and downloading are refused. Ticks are held here by record id,
 * so they outlive these redraws.
 */
#include "features/admin/screens/admin_clearance_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/skeleton_box.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The switch has no default label, so a compiler can warn when an enumerator is added but not
// handled. notInitiated, and a value outside the enum, fall through to the grey after the switch.
QColor statusColour(ClearanceStatus s)
{
    switch (s) {
    case ClearanceStatus::approved:
        return AppColors::settledGreen;
    case ClearanceStatus::rejected:
        return AppColors::dueRed;
    case ClearanceStatus::pending:
        return AppColors::pendingAmber;
    case ClearanceStatus::notInitiated:
        break;
    }
    return AppColors::slateGrey;
}

// Uses the same case split as statusColour(), so a new status needs a branch in both to get a
// matching icon and colour.
QString statusIcon(ClearanceStatus s)
{
    switch (s) {
    case ClearanceStatus::approved:
        return QStringLiteral("verified");
    case ClearanceStatus::rejected:
        return QStringLiteral("block");
    case ClearanceStatus::pending:
        return QStringLiteral("hourglass_empty");
    case ClearanceStatus::notInitiated:
        break;
    }
    return QStringLiteral("help_outline");
}

// Returns a label without a parent; the layout it is added to hands it to the widget that owns
// that layout. Wrapping is off by default, so long texts must pass true or they widen their row.
QLabel *text(const QString &t, int size, QFont::Weight w, const QColor &c, bool wrap = false)
{
    return makeLabel(t, AppTheme::inter(size, w), c, nullptr, Qt::AlignLeft | Qt::AlignVCenter, wrap);
}

// The pill's background is the text colour at 12% opacity, so one colour argument sets both.
QLabel *badge(const QString &t, const QColor &c)
{
    auto *l = text(t, 11, QFont::Bold, c);
    l->setStyleSheet(QStringLiteral("background:%1; border-radius:8px; padding:3px 8px;")
                         .arg(AppColors::css(AppColors::withOpacity(c, 0.12))));
    // Maximum width stops the pill from growing past its text when the row around it has room to
    // spare.
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return l;
}

// Builds a notice panel whose border, fill and text come from one colour. The message has the
// stretch factor and wraps, while the icon stays at the top beside the first line of a long
// message.
QWidget *box(const QString &message, const QColor &colour, const QString &icon)
{
    auto *panel = new RoundedPanel;
    panel->setFill(AppColors::withOpacity(colour, 0.08));
    panel->setBorder(AppColors::withOpacity(colour, 0.4), 1);
    auto *h = new QHBoxLayout(panel);
    h->setContentsMargins(14, 12, 14, 12);
    h->addWidget(new IconView(icon, 20, colour), 0, Qt::AlignTop);
    h->addWidget(text(message, 13, QFont::Medium, colour, true), 1);
    return panel;
}

// Removes what was added to the layout, from the front until takeAt(0) returns null. It deletes
// widgets held directly, not those inside a nested layout, so the layouts passed here should be
// filled with widgets alone.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->widget()) {
            // Hiding takes the old widget off the screen at once, since deleteLater() waits for
            // the event loop. The delay is needed because a redraw can start inside a signal of
            // the widget being removed, such as a click on "Select All Approved".
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
}

// The reason prompt of a rejection; confirms only a reason that is not blank.
class RejectDialog : public DialogFrame {
public:
    RejectDialog(QWidget *anchor, const QString &memberName, std::function<void(QString)> onConfirm)
        : DialogFrame(anchor)
    {
        auto *body = new QWidget;
        auto *v = new QVBoxLayout(body);
        v->setContentsMargins(0, 0, 0, 0);
        auto *head = new QHBoxLayout;
        head->addWidget(new IconView(QStringLiteral("block"), 22, AppColors::dueRed));
        head->addWidget(
            text(QStringLiteral("Reject Clearance Request"), 18, QFont::Bold, AppColors::darkSlate), 1);
        v->addLayout(head);
        v->addWidget(text(QStringLiteral("Specify institutional reason for rejecting ") + memberName +
                              QStringLiteral("'s clearance:"),
                          13, QFont::Normal, AppColors::slateGrey, true));
        auto *reason = new QPlainTextEdit;
        reason->setObjectName(QStringLiteral("rejectReason"));
        reason->setPlaceholderText(QStringLiteral("e.g. Incomplete lab clearance slip, disputed loss..."));
        reason->setFixedHeight(60);
        v->addWidget(reason);
        setBody(body);
        auto *cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text);
        connect(cancel, &AppButton::clicked, this, [this] { reject(); });
        auto *confirm = new AppButton(QStringLiteral("Confirm Rejection"));
        confirm->setObjectName(QStringLiteral("confirmRejection"));
        confirm->setColors(AppColors::dueRed, Qt::white);
        // The callback is captured by value because the constructor's argument is gone by the time
        // the button is clicked. A reason of spaces or line breaks trims to empty, and the prompt
        // then stays open with nothing sent.
        connect(confirm, &AppButton::clicked, this, [this, reason, onConfirm] {
            const QString trimmed = reason->toPlainText().trimmed();
            if (trimmed.isEmpty())
                return;
            // The prompt is accepted before the callback runs, so whatever the rejection triggers
            // does not happen under a prompt that is still open.
            accept();
            onConfirm(trimmed);
        });
        addAction(cancel);
        addAction(confirm);
        setInitialFocus(reason);
    }
};

} // namespace

// An approved latest clearance wins over the current eligibility. A member approved earlier who
// now has one active loan still gives approved, although the loan line of the checklist fails.
// With a rejected or absent latest clearance, canBeApproved() decides between ready and blocked.
AdminClearanceScreen::CardState AdminClearanceScreen::cardStateOf(const ClearanceEligibility &verdict)
{
    if (verdict.latestClearance && verdict.latestClearance->status == ClearanceStatus::approved)
        return CardState::approved;
    return verdict.canBeApproved() ? CardState::ready : CardState::blocked;
}

AdminClearanceScreen::AdminClearanceScreen(QWidget *parent) : QWidget(parent)
{
    // Lets the page itself take focus by click or Tab, so that keyPressEvent() can receive F5 even
    // when no field inside it has the focus.
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    // The content follows the width of the viewport and the horizontal bar is off, so long texts
    // have to wrap; anything wider would be cut off with no way to scroll to it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *page = new QVBoxLayout(content);
    page->setContentsMargins(24, 24, 24, 24);
    page->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->addWidget(new IconView(QStringLiteral("verified_user"), 28, AppColors::totalsBlue), 0,
                      Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(
        text(QStringLiteral("Institutional Clearance Desk"), 22, QFont::Bold, AppColors::darkSlate));
    titles->addWidget(
        text(QStringLiteral("Student and faculty graduation clearance evaluation, loan audits, and final "
                            "approvals."),
             13, QFont::Normal, AppColors::slateGrey, true));
    header->addLayout(titles, 1);
    auto *refresh = new AppButton(QStringLiteral("Refresh"), AppButton::Variant::outlined);
    refresh->setIconName(QStringLiteral("refresh"));
    refresh->setColors(Qt::transparent, AppColors::totalsBlue);
    connect(refresh, &AppButton::clicked, this, &AdminClearanceScreen::refreshRequested);
    header->addWidget(refresh, 0, Qt::AlignTop);
    page->addLayout(header);

    auto *lookupCard = new RoundedPanel;
    lookupCard->setBorder(AppColors::hairline, 1);
    auto *lc = new QVBoxLayout(lookupCard);
    lc->setContentsMargins(18, 16, 18, 16);
    lc->setSpacing(12);
    auto *lt = new QHBoxLayout;
    lt->addWidget(new IconView(QStringLiteral("search"), 20, AppColors::darkSlate));
    lt->addWidget(text(QStringLiteral("Lookup Borrower for Clearance Evaluation"), 15, QFont::DemiBold,
                       AppColors::darkSlate),
                  1);
    lc->addLayout(lt);
    auto *row = new QHBoxLayout;
    m_lookup = new QLineEdit;
    m_lookup->setPlaceholderText(QStringLiteral("Enter student or faculty Library ID (e.g. STD-001)..."));
    m_lookup->setClearButtonEnabled(true);
    m_lookup->addAction(QIcon(MaterialIcons::pixmap(QStringLiteral("badge"), 18, AppColors::slateGrey)),
                        QLineEdit::LeadingPosition);
    connect(m_lookup, &QLineEdit::returnPressed, this, [this] { submitLookup(m_lookup->text()); });
    // Emptying the field, by the clear button or by deleting the last character, submits an empty
    // look-up so the old result can be withdrawn. While the "notFound" notice is up, other edits
    // redraw it, because it quotes the field's current text. In the remaining states typing leaves
    // the result alone until the look-up is submitted.
    connect(m_lookup, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t.isEmpty())
            submitLookup(QString()); // the clear button
        else if (m_resultState == QLatin1String("notFound"))
            rebuildResult();
    });
    row->addWidget(m_lookup, 1);
    auto *check = new AppButton(QStringLiteral("Check Eligibility"));
    check->setIconName(QStringLiteral("search"));
    check->setColors(AppColors::totalsBlue, Qt::white);
    connect(check, &AppButton::clicked, this, [this] { submitLookup(m_lookup->text()); });
    row->addWidget(check);
    lc->addLayout(row);
    // An empty slot inside the lookup card; rebuildResult() clears it and puts at most one widget
    // in it.
    m_resultLayout = new QVBoxLayout;
    lc->addLayout(m_resultLayout);
    page->addWidget(lookupCard);

    m_historyHeaderLayout = new QVBoxLayout;
    page->addLayout(m_historyHeaderLayout);
    auto *filters = new QHBoxLayout;
    m_historySearch = new QLineEdit;
    m_historySearch->setPlaceholderText(QStringLiteral("Filter history by borrower name or Library ID..."));
    m_historySearch->addAction(
        QIcon(MaterialIcons::pixmap(QStringLiteral("search"), 18, AppColors::slateGrey)),
        QLineEdit::LeadingPosition);
    // Sends the trimmed text on each edit and filters nothing here. The rows change when the owner
    // answers with setRecords().
    connect(m_historySearch, &QLineEdit::textChanged, this,
            [this](const QString &t) { emit historySearchChanged(t.trimmed()); });
    filters->addWidget(m_historySearch, 1);
    m_chipsLayout = new QHBoxLayout;
    filters->addLayout(m_chipsLayout);
    page->addLayout(filters);
    m_historyLayout = new QVBoxLayout;
    page->addLayout(m_historyLayout);
    page->addStretch();

    // An empty verdict together with an empty field gives the "none" state, so the page opens
    // without a result. The history opens in its loading state and shows placeholders until
    // setRecords() is called.
    m_eligibility = pagora::state::AsyncValue<std::optional<ClearanceEligibility>>::data(std::nullopt);
    m_records = pagora::state::AsyncValue<QList<ClearanceRecord>>::loading();
    // Both redraws must come last in the constructor, since they read the lookup field and fill
    // the layouts created above.
    rebuildResult();
    rebuildHistory();
}

// Key presses that a child widget leaves unhandled travel up to this page, so F5 can work from
// inside it as well. Other keys go to the base class to keep that travel going.
void AdminClearanceScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        emit refreshRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AdminClearanceScreen::setEligibility(
    const pagora::state::AsyncValue<std::optional<ClearanceEligibility>> &eligibility)
{
    m_eligibility = eligibility;
    rebuildResult();
}

void AdminClearanceScreen::setRecords(const pagora::state::AsyncValue<QList<ClearanceRecord>> &records)
{
    m_records = records;
    rebuildHistory();
}

// Marks the matching chip and nothing more: the records are drawn as given, so the owner must also
// pass a list that fits the filter. No value stands for the "All" chip.
void AdminClearanceScreen::setStatusFilter(std::optional<ClearanceStatus> status)
{
    m_status = status;
    rebuildHistory();
}

// Redraws both halves, because the approve and reject buttons sit in the result card while the row
// download buttons sit in the history.
void AdminClearanceScreen::setProcessing(bool processing)
{
    m_processing = processing;
    rebuildResult();
    rebuildHistory();
}

// Only the eligibility card shows this text, so an error set while no verdict is displayed stays
// unseen until a card is drawn, or until submitLookup() clears it.
void AdminClearanceScreen::setActionError(const std::optional<QString> &error)
{
    m_actionError = error;
    rebuildResult();
}

// Having a value is what marks a bulk download as running, even if the text is empty. The owner
// must pass no value at the end, or ticks and downloads stay locked.
void AdminClearanceScreen::setBulkProgress(const std::optional<QString> &progress)
{
    m_bulk = progress;
    rebuildResult();
    rebuildHistory();
}

// As with the bulk state, a set id locks the other actions. The id also picks which button shows
// the busy sign, so it must equal the id of the record being downloaded.
void AdminClearanceScreen::setDownloadingRecordId(const std::optional<QString> &id)
{
    m_downloading = id;
    rebuildResult();
    rebuildHistory();
}

// Gives an empty list when the history has no value, which lets the counting and ticking code skip
// the loading and error cases.
QList<ClearanceRecord> AdminClearanceScreen::loadedRecords() const
{
    return m_records.valueOr(QList<ClearanceRecord>());
}

// Counts a tick only if its record is in the loaded history and approved. With A and B ticked and
// a filter that loads just B, the result is B alone; A's id stays in m_selected and counts again
// once A is loaded.
QList<ClearanceRecord> AdminClearanceScreen::tickedApproved() const
{
    QList<ClearanceRecord> out;
    for (const ClearanceRecord &r : loadedRecords()) {
        if (r.status == ClearanceStatus::approved && m_selected.contains(r.id))
            out.append(r);
    }
    return out;
}

// Ticks are frozen during a bulk download. The id is not checked here, because tickedApproved()
// leaves out ids that are not loaded or not approved. The redraw refreshes the row tint, the count
// on the bulk button and the select button's label.
void AdminClearanceScreen::setRecordTicked(const QString &id, bool ticked)
{
    if (m_bulk)
        return;
    if (ticked)
        m_selected.insert(id);
    else
        m_selected.remove(id);
    rebuildHistory();
}

// Clears the loaded approved records when they are all ticked, and otherwise ticks the rest. With
// three approved and two ticked, the first call leaves three ticked and the second none. Ticks on
// records that are not loaded keep their state.
void AdminClearanceScreen::toggleSelectAll()
{
    if (m_bulk)
        return;
    QStringList approved;
    for (const ClearanceRecord &r : loadedRecords()) {
        if (r.status == ClearanceStatus::approved)
            approved << r.id;
    }
    bool all = !approved.isEmpty();
    for (const QString &id : approved)
        all = all && m_selected.contains(id);
    for (const QString &id : approved) {
        if (all)
            m_selected.remove(id);
        else
            m_selected.insert(id);
    }
    rebuildHistory();
}

// During a bulk download the progress text replaces the label, with "Downloading..." standing in
// for an empty one. Otherwise two ticked approved records give "Bulk Download (2)", and none gives
// the label without a number.
QString AdminClearanceScreen::bulkButtonText() const
{
    if (m_bulk)
        return m_bulk->isEmpty() ? QStringLiteral("Downloading...") : *m_bulk;
    const qsizetype n = tickedApproved().size();
    return n == 0 ? QStringLiteral("Bulk Download Certificates")
                  : QStringLiteral("Bulk Download (") + QString::number(n) + QLatin1Char(')');
}

bool AdminClearanceScreen::bulkButtonEnabled() const
{
    return !m_bulk && !tickedApproved().isEmpty();
}

void AdminClearanceScreen::submitLookup(const QString &value)
{
    // A new look-up starts without the previous member's refusal.
    m_actionError.reset();
    // The signal goes out before the redraw, so a receiver that calls setEligibility() directly is
    // already reflected in it. If the receiver changes nothing, the redraw still removes the
    // earlier error from the card.
    emit lookupSubmitted(value.trimmed());
    rebuildResult();
}

// The button is disabled by card state and by m_processing, but not by a running download, so this
// check is what stops an approval during one. It also covers calls that do not come from the
// button.
void AdminClearanceScreen::approve()
{
    const auto verdict = m_eligibility.valueOr(std::nullopt);
    if (m_processing || m_bulk || m_downloading || !verdict || cardStateOf(*verdict) != CardState::ready)
        return;
    emit approveRequested(*verdict);
}

// A rejection may be opened for any card state, including an approved one; it needs just a verdict
// and no running work.
void AdminClearanceScreen::openRejectDialog()
{
    const auto verdict = m_eligibility.valueOr(std::nullopt);
    if (m_processing || m_bulk || m_downloading || !verdict)
        return;
    // The verdict is copied so that the rejection goes to the member named in the prompt, even if
    // another look-up replaces m_eligibility while it is open. The busy flags are tested again on
    // confirming, because work may have begun in the meantime.
    const ClearanceEligibility held = *verdict;
    auto *dialog = new RejectDialog(this, held.profile.fullName, [this, held](QString reason) {
        if (!m_processing && !m_bulk && !m_downloading)
            emit rejectRequested(held, reason);
    });
    dialog->open();
}

// Both buttons that lead here are built for approved records alone, so the refusal message serves
// direct calls. The busy check comes first, which means a call during other work is dropped
// without a message.
void AdminClearanceScreen::downloadSingle(const ClearanceRecord &record)
{
    if (m_processing || m_bulk || m_downloading)
        return;
    if (record.status != ClearanceStatus::approved) {
        emit refused(QStringLiteral("Only approved clearance records can generate a certificate."));
        return;
    }
    emit downloadRequested(record);
}

// Collects the ticked records at the moment of the call, so the request matches the history loaded
// then. The button is disabled with nothing ticked, which leaves the refusal message to direct
// calls.
void AdminClearanceScreen::startBulkDownload()
{
    if (m_bulk || m_processing || m_downloading)
        return;
    const QList<ClearanceRecord> ticked = tickedApproved();
    if (ticked.isEmpty()) {
        emit refused(QStringLiteral("Please select at least one approved clearance record."));
        return;
    }
    emit bulkDownloadRequested(ticked);
}

void AdminClearanceScreen::rebuildResult()
{
    clearLayout(m_resultLayout);
    // The old buttons have just been scheduled for deletion, so the pointers must be dropped. They
    // stay null unless eligibilityCard() runs, and callers have to test them.
    m_approveButton = m_rejectButton = m_downloadButton = nullptr;
    m_checklist.clear();
    QWidget *shown = nullptr;
    m_eligibility.when(
        [&](const std::optional<ClearanceEligibility> &verdict) {
            // A missing verdict has two meanings, told apart by the lookup field: empty means
            // nothing was asked and no widget is shown, while text means the look-up found nobody.
            // With a verdict, eligibilityCard() sets m_resultState itself.
            if (verdict) {
                shown = eligibilityCard(*verdict);
            } else if (m_lookup->text().isEmpty()) {
                m_resultState = QStringLiteral("none");
            } else {
                m_resultState = QStringLiteral("notFound");
                shown = box(QStringLiteral("No borrower profile found for \"") + m_lookup->text() +
                                QStringLiteral("\"."),
                            AppColors::pendingAmber, QStringLiteral("info"));
            }
        },
        [&](const QString &error, std::exception_ptr) {
            m_resultState = QStringLiteral("error");
            shown =
                box(QStringLiteral("Failed to evaluate eligibility: ") + pagora::stripExceptionPrefix(error),
                    AppColors::dueRed, QStringLiteral("error_outline"));
        },
        [&] {
            m_resultState = QStringLiteral("loading");
            shown = text(QStringLiteral("Evaluating\u2026"), 13, QFont::Medium, AppColors::slateGrey);
            static_cast<QLabel *>(shown)->setAlignment(Qt::AlignCenter);
        });
    if (shown)
        m_resultLayout->addWidget(shown);
}

// Builds the card for one verdict and, on the way, sets m_resultState, appends to m_checklist and
// stores the button pointers. It relies on rebuildResult() having reset the checklist and pointers
// first.
QWidget *AdminClearanceScreen::eligibilityCard(const ClearanceEligibility &v)
{
    const CardState state = cardStateOf(v);
    m_resultState = state == CardState::approved ? QStringLiteral("approved")
                    : state == CardState::ready  ? QStringLiteral("ready")
                                                 : QStringLiteral("blocked");
    const QColor tone = state == CardState::approved ? AppColors::settledGreen
                        : state == CardState::ready  ? AppColors::totalsBlue
                                                     : AppColors::dueRed;
    auto *card = new RoundedPanel;
    card->setBorder(tone, 1.5);
    auto *c = new QVBoxLayout(card);
    c->setContentsMargins(16, 14, 16, 14);
    c->setSpacing(10);

    auto *top = new QHBoxLayout;
    auto *icon =
        new IconView(state == CardState::approved ? QStringLiteral("verified") : QStringLiteral("person"), 22,
                     state == CardState::approved ? AppColors::settledGreen : AppColors::totalsBlue);
    icon->setBackdrop(AppColors::withOpacity(tone, 0.12), 10, 40);
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *who = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(text(v.profile.fullName, 15, QFont::Bold, AppColors::darkSlate));
    nameRow->addWidget(badge(UserRoles::toString(v.profile.role), AppColors::totalsBlue));
    if (!v.profile.isActive)
        nameRow->addWidget(badge(QStringLiteral("INACTIVE"), AppColors::dueRed));
    nameRow->addStretch();
    who->addLayout(nameRow);
    who->addWidget(
        text(QStringLiteral("Library ID: ") + v.profile.libraryId + QStringLiteral(" \u2022 Dept: ") +
                 v.profile.department.value_or(QStringLiteral("General")) +
                 QStringLiteral(" \u2022 Batch: ") + v.profile.batchYear.value_or(QStringLiteral("\u2014")),
             12, QFont::Normal, AppColors::slateGrey, true));
    top->addLayout(who, 1);
    top->addWidget(badge(state == CardState::approved ? QStringLiteral("CLEARANCE APPROVED")
                         : state == CardState::ready  ? QStringLiteral("READY FOR APPROVAL")
                                                      : QStringLiteral("BLOCKED BY DUES"),
                         tone),
                   0, Qt::AlignTop);
    c->addLayout(top);
    c->addWidget(
        text(QStringLiteral("Institutional Audit Checklist:"), 13, QFont::DemiBold, AppColors::darkSlate));

    struct Item {
        QString title;
        bool passes;
        QString detail;
    };
    // These lines explain the verdict but do not decide it; the card state comes from
    // cardStateOf(). With two loans, the first line fails and reads "2 active book(s) currently
    // unreturned."
    const Item items[] = {
        {QStringLiteral("Circulation Desk Loans"), v.activeLoanCount == 0,
         v.activeLoanCount == 0
             ? QStringLiteral("0 active borrowed books. All library assets returned.")
             : QString::number(v.activeLoanCount) + QStringLiteral(" active book(s) currently unreturned.")},
        {QStringLiteral("Penalties & Lost Charges"), v.unpaidChargeCount == 0,
         v.unpaidChargeCount == 0 ? QStringLiteral("Zero outstanding dues. All fee balances settled.")
                                  : formatRupees(v.unpaidAmount) + QStringLiteral(" outstanding across ") +
                                        QString::number(v.unpaidChargeCount) + QStringLiteral(" charge(s).")},
        {QStringLiteral("Institutional Status"), v.profile.isActive,
         v.profile.isActive ? QStringLiteral("Active patron account.")
                            : QStringLiteral("Account is deactivated in directory.")},
    };
    for (const Item &item : items) {
        m_checklist << item.detail;
        auto *line = new QHBoxLayout;
        line->addWidget(new IconView(item.passes ? QStringLiteral("check_circle") : QStringLiteral("cancel"),
                                     20, item.passes ? AppColors::settledGreen : AppColors::dueRed),
                        0, Qt::AlignTop);
        auto *t = new QVBoxLayout;
        t->setSpacing(1);
        t->addWidget(text(item.title, 13, QFont::DemiBold, AppColors::darkSlate));
        t->addWidget(text(item.detail, 12, QFont::Normal, AppColors::slateGrey, true));
        line->addLayout(t, 1);
        c->addLayout(line);
    }
    // The reasons appear for a blocked card alone. An approved member with new dues sees the
    // failed checklist lines but not this box.
    if (state == CardState::blocked) {
        QString reasons = QStringLiteral("Clearance Blocked by Backend Rules:");
        for (const QString &r : v.blockingReasons())
            reasons += QStringLiteral("\n\u2022 ") + r;
        c->addWidget(box(reasons, AppColors::dueRed, QStringLiteral("shield")));
    }
    if (m_actionError)
        c->addWidget(text(*m_actionError, 13, QFont::Medium, AppColors::dueRed, true));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    if (state == CardState::approved && v.latestClearance) {
        m_downloadButton =
            new AppButton(QStringLiteral("Download Certificate (A4)"), AppButton::Variant::outlined);
        m_downloadButton->setIconName(QStringLiteral("download"));
        m_downloadButton->setColors(AppColors::withOpacity(AppColors::totalsBlue, 0.1),
                                    AppColors::totalsBlue);
        m_downloadButton->setEnabled(!m_processing && !m_bulk && !m_downloading);
        // Comparing the optional id with the record's id is false when no download is running, so
        // the busy sign shows for this record's own download and not for another's.
        m_downloadButton->setLoading(m_downloading == v.latestClearance->id);
        // The handler keeps its own copy, because the verdict passed in is a reference that does
        // not outlive later changes to m_eligibility.
        const ClearanceRecord record = *v.latestClearance;
        connect(m_downloadButton, &AppButton::clicked, this, [this, record] { downloadSingle(record); });
        buttons->addWidget(m_downloadButton);
    }
    m_rejectButton = new AppButton(QStringLiteral("Reject / Log Note"), AppButton::Variant::outlined);
    m_rejectButton->setIconName(QStringLiteral("block"));
    m_rejectButton->setColors(Qt::transparent, AppColors::dueRed);
    m_rejectButton->setEnabled(!m_processing);
    connect(m_rejectButton, &AppButton::clicked, this, &AdminClearanceScreen::openRejectDialog);
    buttons->addWidget(m_rejectButton);
    m_approveButton = new AppButton(state == CardState::approved ? QStringLiteral("Already Approved")
                                                                 : QStringLiteral("Approve Clearance"));
    m_approveButton->setIconName(QStringLiteral("verified"));
    m_approveButton->setColors(AppColors::settledGreen, Qt::white);
    m_approveButton->setEnabled(state == CardState::ready && !m_processing);
    m_approveButton->setLoading(m_processing);
    connect(m_approveButton, &AppButton::clicked, this, &AdminClearanceScreen::approve);
    buttons->addWidget(m_approveButton);
    c->addLayout(buttons);
    return card;
}

void AdminClearanceScreen::rebuildHistory()
{
    // Section header with its figures from the loaded history.
    clearLayout(m_historyHeaderLayout);
    const QList<ClearanceRecord> loaded = loadedRecords();
    int approved = 0;
    // Starts as true and would stay so with no approved records, but it is read only when there is
    // at least one. It then agrees with the test in toggleSelectAll(), so the label tells what the
    // click will do.
    bool allTicked = true;
    for (const ClearanceRecord &r : loaded) {
        if (r.status == ClearanceStatus::approved) {
            ++approved;
            allTicked = allTicked && m_selected.contains(r.id);
        }
    }
    // The header row is wrapped in a widget because clearLayout() removes widgets held directly; a
    // bare nested layout would leave its labels and buttons behind.
    auto *header = new QWidget;
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(0, 8, 0, 0);
    h->addWidget(new IconView(QStringLiteral("history"), 20, AppColors::darkSlate));
    h->addWidget(
        text(QStringLiteral("Institutional Clearance Audit History"), 16, QFont::Bold, AppColors::darkSlate));
    if (approved > 0)
        h->addWidget(badge(QString::number(approved) + QStringLiteral(" approved"), AppColors::totalsBlue));
    h->addStretch();
    if (approved > 0) {
        auto *select =
            new AppButton(allTicked ? QStringLiteral("Deselect All") : QStringLiteral("Select All Approved"),
                          AppButton::Variant::outlined);
        select->setIconName(allTicked ? QStringLiteral("deselect") : QStringLiteral("select_all"));
        select->setColors(Qt::transparent, AppColors::totalsBlue);
        select->setEnabled(!m_bulk);
        connect(select, &AppButton::clicked, this, &AdminClearanceScreen::toggleSelectAll);
        h->addWidget(select);
    }
    m_bulkButton = new AppButton(bulkButtonText());
    m_bulkButton->setIconName(QStringLiteral("inventory_2"));
    m_bulkButton->setColors(AppColors::totalsBlue, Qt::white);
    if (m_bulk)
        m_bulkButton->setIconName(QStringLiteral("hourglass_top"));
    m_bulkButton->setEnabled(bulkButtonEnabled());
    connect(m_bulkButton, &AppButton::clicked, this, &AdminClearanceScreen::startBulkDownload);
    h->addWidget(m_bulkButton);
    m_historyHeaderLayout->addWidget(header);

    // Status chips.
    clearLayout(m_chipsLayout);
    const std::pair<QString, std::optional<ClearanceStatus>> chips[] = {
        {QStringLiteral("All"), std::nullopt},
        {QStringLiteral("Approved"), ClearanceStatus::approved},
        {QStringLiteral("Rejected"), ClearanceStatus::rejected},
        {QStringLiteral("Pending"), ClearanceStatus::pending},
    };
    for (const auto &[label, status] : chips) {
        auto *chip = new QToolButton;
        chip->setText(label);
        // Two optionals without a value compare equal, so "All" is the marked chip when no filter
        // is set.
        const bool selected = m_status == status;
        const QColor colour = status ? statusColour(*status) : AppColors::totalsBlue;
        chip->setStyleSheet(
            selected ? QStringLiteral("QToolButton{background:%1;color:white;font-weight:bold;"
                                      "border-radius:14px;padding:5px 12px;}")
                           .arg(AppColors::css(colour))
                     : QStringLiteral("QToolButton{background:%1;color:%2;border-radius:14px;"
                                      "padding:5px 12px;}")
                           .arg(AppColors::css(AppColors::subtleFill), AppColors::css(AppColors::slateGrey)));
        // Copied for the handler, since the chips array ends with this function and lambdas could
        // not capture structured bindings before C++20.
        const std::optional<ClearanceStatus> value = status;
        // A click reports the choice without changing the marking; that follows when the owner
        // calls setStatusFilter().
        connect(chip, &QToolButton::clicked, this, [this, value] { emit statusChosen(value); });
        m_chipsLayout->addWidget(chip);
    }

    // The old list is hidden now and deleted later, because ticking a row's check box leads here
    // while that check box is still sending its signal.
    if (m_history) {
        m_historyLayout->removeWidget(m_history);
        m_history->hide();
        m_history->deleteLater();
    }
    auto *area = new QWidget;
    auto *v = new QVBoxLayout(area);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_records.when(
        [&](const QList<ClearanceRecord> &records) {
            if (records.isEmpty()) {
                v->addWidget(
                    box(QStringLiteral("No clearance history records found\nPerform an audit evaluation "
                                       "above to approve or log clearance actions."),
                        AppColors::slateGrey, QStringLiteral("inventory_2")));
                return;
            }
            auto *panel = new RoundedPanel;
            panel->setBorder(AppColors::hairline, 1);
            auto *p = new QVBoxLayout(panel);
            p->setContentsMargins(0, 4, 0, 4);
            p->setSpacing(0);
            for (qsizetype i = 0; i < records.size(); ++i) {
                // Draws a line before each row except the first, so three records get two lines
                // and none at the edges of the panel.
                if (i > 0) {
                    auto *rule = new QFrame;
                    rule->setFrameShape(QFrame::HLine);
                    rule->setStyleSheet(QStringLiteral("color:%1;").arg(AppColors::css(AppColors::divider)));
                    p->addWidget(rule);
                }
                p->addWidget(historyRow(records[i]));
            }
            v->addWidget(panel);
        },
        [&](const QString &error, std::exception_ptr) {
            v->addWidget(box(QStringLiteral("Failed to load clearance records: ") +
                                 pagora::stripExceptionPrefix(error),
                             AppColors::dueRed, QStringLiteral("error_outline")));
        },
        [&] {
            for (int i = 0; i < 3; ++i) {
                v->addWidget(new SkeletonBox(std::nullopt, 60, 12));
                v->addSpacing(8);
            }
        });
    m_history = area;
    m_historyLayout->addWidget(area);
}

QWidget *AdminClearanceScreen::historyRow(const ClearanceRecord &r)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("historyRow"));
    // Stores the record's id on the row, since all rows share the same object name and could not
    // be told apart by it.
    row->setProperty("recordId", r.id);
    if (m_selected.contains(r.id)) {
        row->setAttribute(Qt::WA_StyledBackground);
        // The selector by object name keeps the tint on the row itself; a bare rule would also
        // reach the child widgets, which inherit style sheets.
        row->setStyleSheet(QStringLiteral("#historyRow{background:%1;}")
                               .arg(AppColors::css(AppColors::withOpacity(AppColors::totalsBlue, 0.06))));
    }
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(12, 10, 12, 10);
    const bool approved = r.status == ClearanceStatus::approved;
    if (approved) {
        auto *tick = new QCheckBox;
        // The state is set before the signal is connected. In the other order, building a ticked
        // row would call setRecordTicked(), which redraws the history and builds the same row
        // again without end.
        tick->setChecked(m_selected.contains(r.id));
        tick->setEnabled(!m_bulk);
        const QString id = r.id;
        connect(tick, &QCheckBox::toggled, this, [this, id](bool on) { setRecordTicked(id, on); });
        h->addWidget(tick);
    } else {
        // Reserves the width a check box would take plus one layout gap, measured on a temporary
        // one, so that icons line up in rows with and without a check box.
        h->addSpacing(QCheckBox().sizeHint().width() + h->spacing());
    }
    auto *icon = new IconView(statusIcon(r.status), 18, statusColour(r.status));
    icon->setBackdrop(AppColors::withOpacity(statusColour(r.status), 0.12), 18, 36);
    h->addWidget(icon);
    auto *t = new QVBoxLayout;
    t->setSpacing(2);
    t->addWidget(text(r.userFullName.value_or(QStringLiteral("Patron")) + QStringLiteral(" (") +
                          (r.userLibraryId ? r.userLibraryId->toUpper() : QStringLiteral("\u2014")) +
                          QLatin1Char(')'),
                      13, QFont::DemiBold, AppColors::darkSlate));
    const QLocale locale;
    // A completed record shows date and time, an open one just its start date. In an English
    // locale, completion on 5 March 2024 at 14:07 reads "Mar 5, 2024 • 2:07 PM".
    const QString when = r.completedAt
                             ? locale.toString(*r.completedAt, QStringLiteral("MMM d, yyyy \u2022 h:mm AP"))
                             : locale.toString(r.startedAt, QStringLiteral("MMM d, yyyy"));
    QString sub = ClearanceStatuses::label(r.status) + QStringLiteral(" \u2022 ") + when;
    if (r.notes && !r.notes->isEmpty())
        sub += QStringLiteral("\nNotes: ") + *r.notes;
    t->addWidget(text(sub, 12, QFont::Normal, AppColors::slateGrey, true));
    h->addLayout(t, 1);
    h->addWidget(badge(ClearanceStatuses::label(r.status).toUpper(), statusColour(r.status)));
    if (approved) {
        auto *download = new QToolButton;
        download->setObjectName(QStringLiteral("rowDownload"));
        download->setAutoRaise(true);
        // The hourglass marks the row whose download is running. The other rows keep the download
        // icon, though their buttons are disabled as well.
        download->setIcon(QIcon(MaterialIcons::pixmap(m_downloading == r.id ? QStringLiteral("hourglass_top")
                                                                            : QStringLiteral("download"),
                                                      20, AppColors::totalsBlue)));
        download->setToolTip(QStringLiteral("Download Clearance Certificate (A4)"));
        download->setEnabled(!m_bulk && !m_downloading && !m_processing);
        // The handler needs its own copy, because the row may be clicked long after the list that
        // r refers to has been replaced.
        const ClearanceRecord record = r;
        connect(download, &QToolButton::clicked, this, [this, record] { downloadSingle(record); });
        h->addWidget(download);
    }
    return row;
}
