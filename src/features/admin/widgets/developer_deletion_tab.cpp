/*
 * Guides a deletion through four steps: search, select, check and confirm. The search, the check
 * and the removal are callbacks run in detached coroutines, and each looks at its guarded pointer
 * after waiting before it touches the tab. The selection, its verdict and the checking and
 * deleting flags are shared state that renderInspector turns into widgets, so each change to them
 * is followed by a call to it. Late answers are dropped: searches by a generation number, checks
 * by the key of the selected row.
 */
#include "features/admin/widgets/developer_deletion_tab.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/wrap_layout.h"

#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *label(const QString &t, int size, QFont::Weight w = QFont::Normal, const QColor &c = AppColors::ink,
              bool wrap = true)
{
    return makeLabel(t, AppTheme::inter(size, w), c, nullptr, Qt::AlignLeft | Qt::AlignVCenter, wrap);
}

// The Maximum width policy keeps a chip no wider than its text, even where the layout has room to
// spare.
QLabel *chip(const QString &t, const QColor &fg = AppColors::ink, const QColor &bg = AppColors::subtleFill)
{
    auto *l = new QLabel(t);
    l->setFont(AppTheme::inter(11, QFont::DemiBold));
    l->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 3px 9px; }")
            .arg(fg.name(), bg.name()));
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return l;
}

RoundedPanel *panel(const QColor &fill = AppColors::surface, const QColor &border = AppColors::hairline)
{
    auto *p = new RoundedPanel;
    p->setFill(fill);
    p->setBorder(border, 1);
    p->setRadius(14);
    return p;
}

// Empties a layout at every depth. Nested layouts are cleared first, because deleting their item
// frees the layout but not the widgets placed in it.
void clear(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Deletion must be deferred: a tap on a row leads through select and refresh back to here,
        // and the row being removed is still running its own mouse handler.
        if (QWidget *w = item->widget())
            w->deleteLater();
        else if (QLayout *inner = item->layout())
            clear(inner);
        delete item;
    }
}

// One search result that can be tapped. It knows nothing of the tab beyond the callback it is
// given.
class RowWidget : public QWidget {
public:
    RowWidget(const DeletionRow &row, bool selected, std::function<void()> onTap) : m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("dev_deletion_row"));
        setCursor(Qt::PointingHandCursor);
        // Lets a custom widget paint the background from its style sheet. The rule names the
        // object, so the labels inside do not take the fill.
        setAttribute(Qt::WA_StyledBackground);
        if (selected)
            setStyleSheet(QStringLiteral("QWidget#dev_deletion_row { background: %1; border-radius: 8px; }")
                              .arg(AppColors::errorFill.name()));
        auto *r = new QHBoxLayout(this);
        r->setContentsMargins(10, 8, 10, 8);
        r->addWidget(chip(row.chip, AppColors::errorRed, AppColors::errorFill), 0, Qt::AlignTop);
        auto *col = new QVBoxLayout;
        col->setSpacing(1);
        QLabel *t = label(row.title, 13, QFont::Bold, AppColors::ink, false);
        // These labels do not wrap, so without a tiny minimum width a long title would force the
        // whole column wider.
        t->setMinimumWidth(1);
        QLabel *s = label(row.subtitle, 11, QFont::Normal, AppColors::greyText, false);
        s->setMinimumWidth(1);
        col->addWidget(t);
        col->addWidget(s);
        r->addLayout(col, 1);
        r->addWidget(new IconView(selected ? QStringLiteral("check_circle") : QStringLiteral("chevron_right"),
                                  20, selected ? AppColors::errorRed : AppColors::slateGrey));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A tap counts on release and only inside the row, so dragging off the row before letting
        // go cancels it.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// Puts the banner above two cards, search and inspector. No search is started here: the list stays
// empty until refresh is called or the search text changes.
DeveloperDeletionTab::DeveloperDeletionTab(DeletionTexts texts, Search search, Check check, Delete remove,
                                           QWidget *parent)
    : QWidget(parent), m_texts(std::move(texts)), m_search(std::move(search)), m_check(std::move(check)),
      m_remove(std::move(remove))
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(16);
    RoundedPanel *banner = panel(AppColors::errorFill, AppColors::offlineBorder);
    auto *br = new QHBoxLayout(banner);
    br->setContentsMargins(18, 14, 18, 14);
    br->addWidget(new IconView(m_texts.bannerIcon, 28, AppColors::errorRed), 0, Qt::AlignTop);
    auto *bc = new QVBoxLayout;
    bc->addWidget(label(m_texts.bannerTitle, 15, QFont::Bold, AppColors::errorRed));
    bc->addWidget(label(m_texts.bannerText, 12, QFont::Normal, AppColors::bannerErrorText));
    br->addLayout(bc, 1);
    root->addWidget(banner);

    // A plain QBoxLayout, because its direction is switched on resize. The stretches of 6 and 5
    // give the search card slightly more width when the cards stand side by side.
    m_columns = new QBoxLayout(QBoxLayout::LeftToRight);
    m_columns->setSpacing(24);
    RoundedPanel *searchCard = panel();
    auto *sl = new QVBoxLayout(searchCard);
    sl->setContentsMargins(18, 18, 18, 18);
    sl->addWidget(label(m_texts.searchHeading, 15, QFont::Bold));
    sl->addWidget(label(m_texts.searchHelp, 12, QFont::Normal, AppColors::greyText));
    auto *fieldRow = new QHBoxLayout;
    m_field = new AppTextField(m_texts.searchHint);
    m_field->setObjectName(QStringLiteral("dev_deletion_search"));
    m_field->setLeadingIcon(QStringLiteral("search"));
    fieldRow->addWidget(m_field, 1);
    auto *clearButton = new QToolButton;
    clearButton->setObjectName(QStringLiteral("dev_deletion_clear"));
    clearButton->setIcon(MaterialIcons::icon(QStringLiteral("close"), AppColors::slateGrey, 18));
    clearButton->setAutoRaise(true);
    clearButton->hide();
    fieldRow->addWidget(clearButton);
    sl->addLayout(fieldRow);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Longer results scroll inside the card instead of stretching the page.
    scroll->setMaximumHeight(460);
    auto *listHost = new QWidget;
    m_list = new QVBoxLayout(listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(2);
    scroll->setWidget(listHost);
    sl->addWidget(scroll);
    m_columns->addWidget(searchCard, 6);

    RoundedPanel *inspector = panel();
    auto *il = new QVBoxLayout(inspector);
    il->setContentsMargins(18, 18, 18, 18);
    il->addWidget(label(m_texts.inspectHeading, 15, QFont::Bold));
    auto *inspectorBody = new QWidget;
    m_inspector = new QVBoxLayout(inspectorBody);
    m_inspector->setContentsMargins(0, 0, 0, 0);
    m_inspector->setSpacing(10);
    il->addWidget(inspectorBody);
    il->addStretch();
    // The button sits outside the inspector's body, so it survives each rebuild and is only shown,
    // hidden or relabelled.
    m_delete = new AppButton(QString());
    m_delete->setObjectName(QStringLiteral("dev_deletion_delete"));
    m_delete->setColors(AppColors::errorRed, Qt::white);
    m_delete->setIconName(QStringLiteral("delete_forever"));
    il->addWidget(m_delete);
    m_columns->addWidget(inspector, 5);
    root->addLayout(m_columns);
    root->addStretch();

    // Each edit starts a search at once; answers to earlier text are dropped by their generation.
    // The query is trimmed, so typing only spaces searches for an empty string and keeps the clear
    // button hidden.
    connect(m_field, &QLineEdit::textChanged, this, [this, clearButton](const QString &t) {
        m_query = t.trimmed();
        clearButton->setVisible(!m_query.isEmpty());
        refresh();
    });
    connect(clearButton, &QToolButton::clicked, this, [this] {
        // The selection is dropped before the field is cleared, because clearing starts a search
        // whose rows are highlighted by the current selection.
        m_selected.reset();
        m_verdict.reset();
        m_field->clear();
        renderInspector();
    });
    connect(m_delete, &AppButton::clicked, this, &DeveloperDeletionTab::requestDeletion);
    // Shows the invitation and hides the delete button, as nothing is selected yet.
    renderInspector();
}

void DeveloperDeletionTab::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The cards stand side by side from a width of 900; at 899 they are stacked.
    m_columns->setDirection(e->size().width() >= 900 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void DeveloperDeletionTab::setSearchText(const QString &text)
{
    // Goes through the field, so its textChanged handler sets the query and searches. Setting the
    // text it already holds emits no signal and starts no search.
    m_field->setText(text);
}

// Runs the current query again. Besides typing, it follows each selection, verdict and deletion,
// so that the list and its highlight match the new state.
void DeveloperDeletionTab::refresh()
{
    const int generation = ++m_generation;
    m_searching = true;
    clear(m_list);
    m_list->addWidget(label(QStringLiteral("Loading..."), 13, QFont::Normal, AppColors::greyText));
    pagora::detach(runSearch(QPointer(this), m_search, m_query, generation));
}

// The callback and the query are taken by value, so they remain valid in the coroutine whatever
// happens to the tab during the wait.
QCoro::Task<void> DeveloperDeletionTab::runSearch(QPointer<DeveloperDeletionTab> self, Search search,
                                                  QString query, int generation)
{
    QList<DeletionRow> rows;
    std::optional<QString> error;
    try {
        rows = co_await search(query);
    } catch (const std::exception &e) {
        error = pagora::displayErrorText(e);
    }
    // The pointer is tested first, since the generation is read through it. A newer search has
    // already put up its own loading line, which an old answer must not replace.
    if (!self || generation != self->m_generation)
        co_return;
    self->m_searching = false;
    self->showList(rows, error);
}

void DeveloperDeletionTab::showList(const QList<DeletionRow> &rows, const std::optional<QString> &error)
{
    // Kept so that showSelection can draw the list again without a search. That call passes m_rows
    // itself, which makes this a harmless self-assignment.
    m_rows = rows;
    clear(m_list);
    if (error) {
        m_list->addWidget(label(m_texts.searchError + *error, 13, QFont::Normal, AppColors::errorRed));
        return;
    }
    if (rows.isEmpty()) {
        m_list->addWidget(new IconView(m_texts.emptyIcon, 32, AppColors::slateGrey), 0, Qt::AlignHCenter);
        // An empty query gets its own text. Otherwise the query is quoted after the message, so a
        // search for abc ends in "abc". Since stale answers never get here, m_query is the text
        // that was searched.
        QLabel *t = label(m_query.isEmpty() ? m_texts.emptyQuery
                                            : m_texts.noMatch + QLatin1Char('"') + m_query + QLatin1Char('"'),
                          13, QFont::Normal, AppColors::greyText);
        t->setObjectName(QStringLiteral("dev_deletion_empty"));
        t->setAlignment(Qt::AlignCenter);
        m_list->addWidget(t);
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::divider.name()));
            m_list->addWidget(line);
        }
        // Copied because the tap handler keeps the row for as long as its widget lives, while
        // `rows` may be gone by then.
        const DeletionRow row = rows[i];
        // The highlight goes by key rather than position, so it stays with its row when a new
        // search changes the order.
        m_list->addWidget(
            new RowWidget(row, m_selected && m_selected->key == row.key, [this, row] { select(row); }));
    }
}

// Sets the state directly, without calling the check or the search. With no verdict the inspector
// shows the checking text and the delete button stays disabled.
void DeveloperDeletionTab::showSelection(const DeletionRow &row,
                                         const std::optional<DeletionVerdict> &verdict)
{
    m_selected = row;
    m_verdict = verdict;
    m_checking = !verdict;
    renderInspector();
    showList(m_rows, std::nullopt);
}

// Starts over for the tapped row, even if it was already selected: the old verdict is discarded
// and a new check begins.
void DeveloperDeletionTab::select(const DeletionRow &row)
{
    m_selected = row;
    // Set before the inspector is drawn, so deletion is blocked from the moment of the tap until
    // the check answers.
    m_checking = true;
    m_verdict.reset();
    renderInspector();
    refresh();
    pagora::detach(runCheck(QPointer(this), m_check, row.key));
}

// Gets only the key, which also serves afterwards to tell whether the answer still belongs to the
// selected row.
QCoro::Task<void> DeveloperDeletionTab::runCheck(QPointer<DeveloperDeletionTab> self, Check check,
                                                 QString key)
{
    DeletionVerdict verdict;
    try {
        verdict = co_await check(key);
    } catch (const std::exception &e) {
        // A check that fails counts as a refusal with the error as its reason, so the row cannot
        // be deleted on an unknown state.
        verdict = DeletionVerdict{false, QStringLiteral("Check failed: ") + pagora::displayErrorText(e), 0};
    }
    // A check for a row no longer selected is dropped.
    if (!self || !self->m_selected || self->m_selected->key != key)
        co_return;
    // Cleared before drawing, because renderInspector prefers the checking text to a verdict.
    self->m_checking = false;
    self->m_verdict = verdict;
    self->renderInspector();
    self->refresh();
}

// Rebuilds the inspector from the current state and starts nothing itself, so it may be called
// after any change.
void DeveloperDeletionTab::renderInspector()
{
    clear(m_inspector);
    if (!m_selected) {
        m_inspector->addWidget(new IconView(QStringLiteral("touch_app"), 32, AppColors::slateGrey), 0,
                               Qt::AlignHCenter);
        QLabel *t = label(m_texts.invitation, 13, QFont::Normal, AppColors::greyText);
        t->setAlignment(Qt::AlignCenter);
        m_inspector->addWidget(t);
        m_delete->hide();
        return;
    }
    const DeletionRow &row = *m_selected;
    RoundedPanel *card = panel(AppColors::fieldFill);
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(14, 14, 14, 14);
    auto *chips = new QHBoxLayout;
    // Head chips join label and value as they are, while the detail chips below put a colon
    // between them.
    for (const auto &[l, v] : row.headChips)
        chips->addWidget(chip(l + v, AppColors::errorRed, AppColors::errorFill));
    chips->addStretch();
    cl->addLayout(chips);
    cl->addWidget(label(row.bigTitle, 18, QFont::Bold));
    if (row.secondLine)
        cl->addWidget(label(*row.secondLine, 13, QFont::Normal, AppColors::greyText));
    auto *details = new QWidget;
    auto *wrap = new WrapLayout(details, 6);
    for (const auto &[l, v] : row.details)
        wrap->addWidget(chip(l + QStringLiteral(": ") + v));
    cl->addWidget(details);
    m_inspector->addWidget(card);
    if (m_checking) {
        m_inspector->addWidget(label(m_texts.checking, 12, QFont::Normal, AppColors::greyText));
    } else if (m_verdict) {
        // The verdict decides the colours, icon, title and object name together. An allowed row
        // gets a text computed from the verdict; a refused one shows its reason, or the fallback
        // when there is none.
        const bool ok = m_verdict->canDelete;
        RoundedPanel *box = ok ? panel(AppColors::infoGreenFill, AppColors::infoGreenBorder)
                               : panel(AppColors::errorFill, AppColors::offlineBorder);
        box->setObjectName(ok ? QStringLiteral("dev_deletion_allowed")
                              : QStringLiteral("dev_deletion_refused"));
        auto *bl = new QVBoxLayout(box);
        bl->setContentsMargins(12, 10, 12, 10);
        auto *top = new QHBoxLayout;
        top->addWidget(new IconView(ok ? QStringLiteral("verified") : QStringLiteral("block"), 20,
                                    ok ? AppColors::activeGreen : AppColors::errorRed));
        top->addWidget(label(ok ? m_texts.allowedTitle : m_texts.refusedTitle, 14, QFont::Bold,
                             ok ? AppColors::activeGreen : AppColors::errorRed),
                       1);
        bl->addLayout(top);
        QLabel *why =
            label(ok ? m_texts.allowedText(*m_verdict) : m_verdict->reason.value_or(m_texts.refusedFallback),
                  12, QFont::Normal, AppColors::ink);
        why->setObjectName(QStringLiteral("dev_deletion_verdict_text"));
        bl->addWidget(why);
        m_inspector->addWidget(box);
    }
    m_delete->show();
    m_delete->setText(m_deleting ? m_texts.deleting : row.deleteLabel);
    m_delete->setLoading(m_deleting);
    // The same conditions are tested again in requestDeletion, so the two must be changed
    // together. A verdict with canDelete false disables the button; during a deletion it is
    // disabled and shows as loading.
    m_delete->setEnabled(!m_deleting && !m_checking && !(m_verdict && !m_verdict->canDelete));
}

// Asks for confirmation and deletes nothing itself. It returns quietly while a check or a deletion
// is running, or when the verdict refuses.
void DeveloperDeletionTab::requestDeletion()
{
    if (!m_selected || m_deleting || m_checking || (m_verdict && !m_verdict->canDelete))
        return;
    // A copy ties the dialog and the deletion to the row shown when the dialog opened, even if the
    // selection changes later.
    const DeletionRow row = *m_selected;
    auto *dialog = new DialogFrame(this, m_texts.dialogTitle);
    dialog->setObjectName(QStringLiteral("dev_deletion_confirm"));
    // Only a deliberate choice should end this dialog, so a click beside the card does not close
    // it.
    dialog->setClosesOnOutsideClick(false);
    dialog->setMaximumCardWidth(480);
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(label(m_texts.dialogQuestion, 13));
    RoundedPanel *lines = panel(AppColors::subtleFill);
    auto *ll = new QVBoxLayout(lines);
    ll->setContentsMargins(12, 10, 12, 10);
    for (const QString &line : row.dialogLines)
        ll->addWidget(label(line, 13, QFont::Medium));
    l->addWidget(lines);
    RoundedPanel *warning = panel(AppColors::errorFill, AppColors::offlineBorder);
    auto *wl = new QVBoxLayout(warning);
    wl->setContentsMargins(12, 10, 12, 10);
    wl->addWidget(label(m_texts.dialogWarning, 12, QFont::Normal, AppColors::bannerErrorText));
    l->addWidget(warning);
    dialog->setBody(body);
    auto *cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text);
    auto *confirm = new AppButton(QStringLiteral("Confirm Deletion"));
    confirm->setObjectName(QStringLiteral("dev_deletion_confirm_button"));
    confirm->setColors(AppColors::errorRed, Qt::white);
    dialog->addAction(cancel);
    dialog->addAction(confirm);
    connect(cancel, &AppButton::clicked, dialog, [dialog] { dialog->reject(); });
    connect(confirm, &AppButton::clicked, dialog, [dialog] { dialog->accept(); });
    QPointer<DeveloperDeletionTab> self(this);
    // Both buttons only close the dialog; the deletion starts here, once it has finished as
    // Accepted. Any other result leaves everything as it was.
    connect(dialog, &ModalOverlay::finished, this, [self, row](int result) {
        if (result == ModalOverlay::Accepted && self)
            pagora::detach(runDelete(self, self->m_remove, row));
    });
    dialog->open();
}

// Holds the deleting flag for as long as the removal runs, which blocks a second request. The row
// comes by value and lives in the coroutine.
QCoro::Task<void> DeveloperDeletionTab::runDelete(QPointer<DeveloperDeletionTab> self, Delete remove,
                                                  DeletionRow row)
{
    // Runs before the first wait, right after the dialog's handler has tested the pointer; after
    // the wait it must be tested again.
    self->m_deleting = true;
    self->renderInspector();
    self->refresh();
    bool deleted = false;
    try {
        deleted = co_await remove(row);
    } catch (...) {
        // An exception of any type counts the same as an answer of false.
        deleted = false;
    }
    if (!self)
        co_return;
    self->m_deleting = false;
    // Only a successful deletion clears the selection. After a failure the row and its verdict
    // stay, so the user can try again.
    if (deleted) {
        self->m_selected.reset();
        self->m_verdict.reset();
    }
    self->renderInspector();
    // The list is read again in either case, so it reflects what the removal really did.
    self->refresh();
}
