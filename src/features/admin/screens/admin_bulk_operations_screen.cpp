/*
 * Builds the staff screen for bulk work: a header, a row of tab buttons, and a stack holding the
 * book import, user import, history and template pages. State enters through the screen's setters
 * and is handed to the page concerned, which redraws from it; the code here reads no files and
 * runs no import itself. User intent travels the other way, as page signals that the screen passes
 * on to its owner. A commit press takes a longer path: it opens a confirmation dialog first, and
 * only an accepted dialog emits the signal that asks for the import. The dialog texts use the
 * summary kept by the last state setter, so state has to be set before a commit can show true
 * figures.
 */
#include "features/admin/screens/admin_bulk_operations_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "features/admin/widgets/bulk_import_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Wraps a tab page so that it scrolls vertically. The returned area owns content, and the caller
// must give the area a parent in turn.
QScrollArea *scrolling(QWidget *content)
{
    auto *scroll = new QScrollArea;
    // Lets the page follow the viewport's width. As the horizontal bar is off, a page whose
    // minimum width exceeds the viewport is cut off at the side with no bar to reach the rest.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget switches the content's background fill on, so this has to come after
    // it. Moved above setWidget it would be undone, and the page would paint its own background
    // over the screen's.
    content->setAutoFillBackground(false);
    return scroll;
}

// Installs the column shared by three of the tab pages. There is no side margin, because the
// screen's outer layout already insets everything by 24 px.
QVBoxLayout *tabColumn(QWidget *host)
{
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(16);
    return column;
}

// A confirmation whose text keeps its paragraphs (one label each).
DialogFrame *confirmation(QWidget *anchor, const QString &title, const QStringList &paragraphs,
                          const QString &confirmLabel)
{
    // The dialog is returned unopened, so the caller can connect to its finished signal before
    // calling open.
    auto *dialog = new DialogFrame(anchor, title);
    dialog->setObjectName(QStringLiteral("BulkImportConfirmation"));
    dialog->setMaximumCardWidth(520);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (const QString &text : paragraphs)
        column->addWidget(makeLabel(text, AppTheme::inter(14), AppColors::greyText, nullptr,
                                    Qt::AlignLeft | Qt::AlignTop, true));
    dialog->setBody(body);
    auto *cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text);
    cancel->setColors(Qt::transparent, AppColors::slateGrey);
    auto *confirm = new AppButton(confirmLabel, AppButton::Variant::filled);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setColors(AppColors::brandGreen, Qt::white);
    confirm->setRadius(12);
    confirm->setFixedHeight(42);
    dialog->addAction(cancel);
    dialog->addAction(confirm);
    // Both buttons end the dialog through ModalOverlay. The callers tell them apart by comparing
    // the result with ModalOverlay::Accepted, not by listening to the buttons.
    QObject::connect(cancel, &AppButton::clicked, dialog, &ModalOverlay::reject);
    QObject::connect(confirm, &AppButton::clicked, dialog, &ModalOverlay::accept);
    return dialog;
}

// Builds one card of the templates tab. The card takes over buttons and progress through its
// layout; buttons is required, while progress may be null for a card that waits for nothing.
QWidget *templateCard(const QString &icon, const QString &title, const QString &subtitle,
                      const QStringList &lines, QWidget *buttons, QWidget *progress)
{
    auto *panel = new RoundedPanel;
    panel->setRadius(16);
    panel->setBorder(AppColors::hairline, 1);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(22, 20, 22, 20);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *iconView = new IconView(icon, 26, AppColors::brandGreen);
    iconView->setBackdrop(AppColors::mint, 12, 46);
    head->addWidget(iconView);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeLabel(title, AppTheme::inter(16, QFont::Bold), AppColors::darkSlate));
    texts->addWidget(makeLabel(subtitle, AppTheme::inter(12), AppColors::greyText));
    head->addLayout(texts, 1);
    column->addLayout(head);
    column->addSpacing(6);
    column->addWidget(makeLabel(QStringLiteral("Fields supported by Pagora:"),
                                AppTheme::inter(13, QFont::DemiBold), AppColors::ink));
    for (const QString &line : lines)
        column->addWidget(makeLabel(line, AppTheme::inter(13), AppColors::greyText));
    // Takes up spare height so the buttons stay at the card's bottom edge when the row makes the
    // card taller than its text.
    column->addStretch();
    column->addSpacing(8);
    // The bar sits directly above the buttons. A hidden widget takes no room in a layout, so
    // showing one and hiding the other swaps them in nearly the same place.
    if (progress)
        column->addWidget(progress);
    column->addWidget(buttons);
    return panel;
}

} // namespace

// --- book tab ----------------------------------------------------------------------------------------

BulkBookImportView::BulkBookImportView(QWidget *parent) : QWidget(parent)
{
    auto *column = tabColumn(this);
    m_upload = new UploadDropCard(QStringLiteral("Upload Excel (.xlsx) or CSV (.csv) containing book titles, "
                                                 "authors, category codes and quantities."));
    m_error = new ErrorAlertBanner;
    m_summary = new ValidationSummaryBar(QStringLiteral("Physical Copies to Generate"));
    m_preview = new BookPreviewTable;
    column->addWidget(m_upload);
    column->addWidget(m_error);
    column->addWidget(m_summary);
    // While visible, the table takes the spare height, having stretch 1 against the trailing
    // spacer's 0. When the table is hidden, that spacer absorbs the height instead and keeps the
    // upload card at the top.
    column->addWidget(m_preview, 1);
    column->addStretch();
    connect(m_upload, &UploadDropCard::pickRequested, this, &BulkBookImportView::pickRequested);
    connect(m_upload, &UploadDropCard::clearRequested, this, &BulkBookImportView::clearRequested);
    connect(m_summary, &ValidationSummaryBar::commitRequested, this, &BulkBookImportView::commitRequested);
    // Puts the page into its empty state with the same code as later updates. It must stay last,
    // since setState uses the four widgets created above.
    setState({});
}

// Redraws the page from a complete state, not from a change to the previous one. parsedRows is
// dereferenced without a check, so even a default state has to point to a list, if an empty one.
void BulkBookImportView::setState(const BookImportState &state)
{
    m_upload->setState(state.fileName, state.isValidating, state.isImporting);
    // Passed on in every state, with or without an error, so a message from an earlier attempt is
    // replaced by whatever the new state carries.
    m_error->setMessage(state.errorMessage);
    const bool rows = !state.parsedRows->isEmpty();
    m_summary->setVisible(rows);
    m_preview->setVisible(rows);
    // With no rows the summary bar and table are merely hidden and keep their old contents. The
    // next state that has rows overwrites them.
    if (rows) {
        m_summary->setSummary(state.summary(), state.isImporting);
        m_preview->setRows(*state.parsedRows);
    }
}

// --- user tab ----------------------------------------------------------------------------------------

BulkUserImportView::BulkUserImportView(QWidget *parent) : QWidget(parent)
{
    auto *column = tabColumn(this);
    m_upload = new UploadDropCard(
        QStringLiteral("Upload Excel (.xlsx) or CSV (.csv) containing Student and Faculty records."));
    m_error = new ErrorAlertBanner;
    // Generated credentials sit above the summary and preview, so a long preview table does not
    // push them out of sight.
    m_credentials = new CredentialsPanel;
    m_summary = new ValidationSummaryBar(QStringLiteral("Accounts to Provision"));
    m_preview = new UserPreviewTable;
    column->addWidget(m_upload);
    column->addWidget(m_error);
    column->addWidget(m_credentials);
    column->addWidget(m_summary);
    column->addWidget(m_preview, 1);
    column->addStretch();
    connect(m_upload, &UploadDropCard::pickRequested, this, &BulkUserImportView::pickRequested);
    connect(m_upload, &UploadDropCard::clearRequested, this, &BulkUserImportView::clearRequested);
    connect(m_summary, &ValidationSummaryBar::commitRequested, this, &BulkUserImportView::commitRequested);
    connect(m_credentials, &CredentialsPanel::exportRequested, this,
            &BulkUserImportView::exportCredentialsRequested);
    connect(m_credentials, &CredentialsPanel::dismissRequested, this,
            &BulkUserImportView::dismissCredentialsRequested);
    // Needs all five widgets to exist, and hides those for which an empty state has nothing to
    // show.
    setState({});
}

// Works like the book page's setState, including the need for a non-null parsedRows, with the
// credentials panel added.
void BulkUserImportView::setState(const UserImportState &state)
{
    m_upload->setState(state.fileName, state.isValidating, state.isImporting);
    m_error->setMessage(state.errorMessage);
    // Depends on the credentials alone, not on the rows, so the panel can stay up after the parsed
    // rows have been cleared. It goes away once a state arrives with an empty credentials list.
    m_credentials->setVisible(!state.generatedCredentials.isEmpty());
    const bool rows = !state.parsedRows->isEmpty();
    m_summary->setVisible(rows);
    m_preview->setVisible(rows);
    if (rows) {
        m_summary->setSummary(state.summary(), state.isImporting);
        m_preview->setRows(*state.parsedRows);
    }
}

// --- history tab -------------------------------------------------------------------------------------

BulkImportHistoryView::BulkImportHistoryView(QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 16, 0, 16);
    setHistory(pagora::state::AsyncValue<QList<BulkImportJob>>::loading());
}

// Throws away the old content and builds a new widget for the given state, so nothing from an
// earlier state can linger. The constructor uses it too, to start with the spinner.
void BulkImportHistoryView::setHistory(const pagora::state::AsyncValue<QList<BulkImportJob>> &history)
{
    // Deleting a widget also takes it out of m_layout, so the layout holds one content widget at a
    // time. The first call relies on m_content being null, for which delete does nothing. Deletion
    // is immediate, so this must not be called from a signal handler of a widget inside the old
    // content.
    delete m_content;
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The callbacks are given in the order data, error, loading. They capture column by reference,
    // so they have to run before this function returns.
    history.when(
        [&](const QList<BulkImportJob> &jobs) {
            if (jobs.isEmpty()) {
                m_state = QStringLiteral("empty");
                column->addStretch();
                column->addWidget(new IconView(QStringLiteral("history"), 64, AppColors::idleSlate), 0,
                                  Qt::AlignHCenter);
                column->addWidget(makeLabel(QStringLiteral("No import operations recorded yet."),
                                            AppTheme::inter(16, QFont::DemiBold), AppColors::darkSlate,
                                            nullptr, Qt::AlignCenter));
                column->addWidget(
                    makeLabel(QStringLiteral("Completed book and user bulk imports will be listed here."),
                              AppTheme::inter(13), AppColors::greyText, nullptr, Qt::AlignCenter));
                column->addStretch();
                // Leaves the callback, not setHistory, so the content is still added to the layout
                // at the end.
                return;
            }
            m_state = QStringLiteral("data");
            // Cards appear in the order of the list; no sorting happens here. The stretch after
            // them keeps a short list at the top.
            for (const BulkImportJob &job : jobs)
                column->addWidget(new ImportHistoryCard(job));
            column->addStretch();
        },
        [&](const QString &text, std::exception_ptr) {
            m_state = QStringLiteral("error");
            column->addStretch();
            column->addWidget(makeLabel(QStringLiteral("Failed to load history: ") + text,
                                        AppTheme::inter(14), AppColors::errorRed, nullptr, Qt::AlignCenter,
                                        true));
            column->addStretch();
        },
        [&] {
            m_state = QStringLiteral("loading");
            column->addStretch();
            // The spinner belongs to m_content and is deleted with it on the next setHistory call,
            // so nothing needs to stop it.
            auto *spinner = new BulkSpinner(36);
            spinner->setRunning(true);
            column->addWidget(spinner, 0, Qt::AlignHCenter);
            column->addStretch();
        });
    m_layout->addWidget(m_content, 1);
}

// --- templates tab -----------------------------------------------------------------------------------

BulkTemplatesView::BulkTemplatesView(QWidget *parent) : QWidget(parent)
{
    auto *column = tabColumn(this);
    column->addWidget(makeLabel(QStringLiteral("Official Import Templates"), AppTheme::inter(18, QFont::Bold),
                                AppColors::darkSlate));
    column->addWidget(
        makeLabel(QStringLiteral("Use these validated spreadsheet templates to import books and users "
                                 "accurately into the library system."),
                  AppTheme::inter(13), AppColors::greyText, nullptr, Qt::AlignLeft | Qt::AlignVCenter, true));

    // Makes a download pair for one kind of import and records both buttons in m_buttons, .XLSX
    // before .CSV. button() later uses the enum value as the index, so the calls must be made in
    // the enum's order: the book pair fills places 0 and 1, the user pair 2 and 3.
    auto makeButtons = [this](BulkTemplateKind xlsx, BulkTemplateKind csv) {
        auto *host = new QWidget;
        auto *row = new QHBoxLayout(host);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto *a = new AppButton(QStringLiteral("Download .XLSX"), AppButton::Variant::filled);
        a->setIconName(QStringLiteral("download"));
        a->setColors(AppColors::brandGreen, Qt::white);
        auto *b = new AppButton(QStringLiteral("Download .CSV"), AppButton::Variant::outlined);
        b->setIconName(QStringLiteral("download"));
        b->setColors(Qt::transparent, AppColors::brandGreen);
        for (AppButton *button : {a, b}) {
            button->setRadius(10);
            button->setFixedHeight(40);
            row->addWidget(button);
        }
        row->addStretch();
        // The kind is captured by value because the click comes long after makeButtons has
        // returned.
        connect(a, &AppButton::clicked, this, [this, xlsx] { emit templateRequested(xlsx); });
        connect(b, &AppButton::clicked, this, [this, csv] { emit templateRequested(csv); });
        m_buttons.append(a);
        m_buttons.append(b);
        return host;
    };

    auto *cards = new QHBoxLayout;
    cards->setSpacing(16);
    // The book pair is kept in a member because setCategories shows and hides it. The user pair
    // does not depend on categories and stays visible throughout.
    m_bookButtons = makeButtons(BulkTemplateKind::bookXlsx, BulkTemplateKind::bookCsv);
    auto *bar = new QProgressBar;
    // An equal minimum and maximum of 0 puts QProgressBar in its busy mode, which shows movement
    // without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    m_bookProgress = bar;
    cards->addWidget(templateCard(QStringLiteral("menu_book"), QStringLiteral("Book Import Template"),
                                  QStringLiteral("Supports multiple physical copies per title"),
                                  {QStringLiteral("• Title, Author, Category Code (Required)"),
                                   QStringLiteral("• Quantity (Creates multiple copies, e.g. 5)"),
                                   QStringLiteral("• Price, Shelf / Location, Publisher"),
                                   QStringLiteral("• Language, Subject, ISBN, Cover Image URL")},
                                  m_bookButtons, m_bookProgress),
                     1);
    cards->addWidget(
        templateCard(QStringLiteral("people"), QStringLiteral("User Import Template"),
                     QStringLiteral("Students & Faculty account provisioning"),
                     {QStringLiteral("• Full Name (Required)"), QStringLiteral("• Role (STUDENT or FACULTY)"),
                      QStringLiteral("• Library ID (Optional; auto-generated if left blank)"),
                      QStringLiteral("• Department, Batch Year (Student specific)")},
                     makeButtons(BulkTemplateKind::userXlsx, BulkTemplateKind::userCsv), nullptr),
        1);
    column->addLayout(cards);
    column->addStretch();
    // Starts with the bar shown and the book buttons hidden. It must follow the creation of both,
    // because setCategories uses them unchecked.
    setCategories(pagora::state::AsyncValue<QList<Category>>::loading());
}

// Uses just the state of the load; the categories themselves are not read here. Loading shows the
// bar, data shows the book download buttons, and an error hides both.
void BulkTemplatesView::setCategories(const pagora::state::AsyncValue<QList<Category>> &categories)
{
    categories.when([this](const QList<Category> &) { m_bookState = QStringLiteral("data"); },
                    [this](const QString &, std::exception_ptr) { m_bookState = QStringLiteral("error"); },
                    [this] { m_bookState = QStringLiteral("loading"); });
    m_bookProgress->setVisible(m_bookState == QLatin1String("loading"));
    m_bookButtons->setVisible(m_bookState == QLatin1String("data"));
}

// Returns null when the kind's value is outside the list, because QList::value falls back to a
// default-constructed pointer.
AppButton *BulkTemplatesView::button(BulkTemplateKind kind) const
{
    return m_buttons.value(static_cast<int>(kind));
}

// --- frame -------------------------------------------------------------------------------------------

AdminBulkOperationsScreen::AdminBulkOperationsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdminBulkOperationsScreen"));
    auto *outer = new QVBoxLayout(this);
    // The bottom margin is 0 so the scrolling pages reach the lower edge of the screen; the pages
    // add their own 16 px inside the scrolled area.
    outer->setContentsMargins(24, 20, 24, 0);
    outer->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    auto *icon = new IconView(QStringLiteral("upload_file"), 28, AppColors::brandGreen);
    icon->setBackdrop(AppColors::mint, 14, 52);
    header->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeLabel(QStringLiteral("Bulk Operations Centre"), AppTheme::inter(24, QFont::Bold),
                               AppColors::darkSlate));
    texts->addWidget(
        makeLabel(QStringLiteral("Batch import physical books, continue category accession numbering, and "
                                 "provision user accounts."),
                  AppTheme::inter(13), AppColors::greyText, nullptr, Qt::AlignLeft | Qt::AlignVCenter, true));
    header->addLayout(texts, 1);
    outer->addLayout(header);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(6);
    // The position in this list is the tab index. It must match the order in which the pages are
    // added to m_stack below, or a button would open another tab's page.
    const QList<QPair<QString, QString>> titles = {
        {QStringLiteral("Bulk Book Import"), QStringLiteral("menu_book")},
        {QStringLiteral("Bulk User Import"), QStringLiteral("people")},
        {QStringLiteral("Import History"), QStringLiteral("history")},
        {QStringLiteral("Download Templates"), QStringLiteral("download")}};
    for (int i = 0; i < titles.size(); ++i) {
        auto *button = new AppButton(titles.at(i).first, AppButton::Variant::text);
        button->setIconName(titles.at(i).second);
        button->setRadius(10);
        button->setFixedHeight(40);
        // Captures i by value, so the button keeps its own index after the loop has moved on.
        // Clicks and calls from code share selectTab.
        connect(button, &AppButton::clicked, this, [this, i] { selectTab(i); });
        tabs->addWidget(button);
        m_tabButtons.append(button);
    }
    tabs->addStretch();
    outer->addLayout(tabs);
    // A plain QWidget has no line to draw, so the rule is a 1 px high widget filled with its
    // palette's Window colour.
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, AppColors::hairline);
    line->setPalette(pal);
    outer->addWidget(line);

    m_stack = new QStackedWidget;
    m_books = new BulkBookImportView;
    m_users = new BulkUserImportView;
    m_history = new BulkImportHistoryView;
    m_templates = new BulkTemplatesView;
    // Same order as the titles above. Each page gets its own scroll area, so switching tabs keeps
    // the scroll position of the others. The stack owns the areas, and they own the pages.
    for (QWidget *view : {static_cast<QWidget *>(m_books), static_cast<QWidget *>(m_users),
                          static_cast<QWidget *>(m_history), static_cast<QWidget *>(m_templates)})
        m_stack->addWidget(scrolling(view));
    outer->addWidget(m_stack, 1);

    connect(m_books, &BulkBookImportView::pickRequested, this, &AdminBulkOperationsScreen::bookPickRequested);
    connect(m_books, &BulkBookImportView::clearRequested, this,
            &AdminBulkOperationsScreen::bookClearRequested);
    // Unlike picking and clearing, a commit is not passed straight on: it opens the dialog, and
    // bookCommitConfirmed follows only on acceptance. The user page's commit is wired the same
    // way.
    connect(m_books, &BulkBookImportView::commitRequested, this, [this] { openBookConfirmation(); });
    connect(m_users, &BulkUserImportView::pickRequested, this, &AdminBulkOperationsScreen::userPickRequested);
    connect(m_users, &BulkUserImportView::clearRequested, this,
            &AdminBulkOperationsScreen::userClearRequested);
    connect(m_users, &BulkUserImportView::commitRequested, this, [this] { openUserConfirmation(); });
    connect(m_users, &BulkUserImportView::exportCredentialsRequested, this,
            &AdminBulkOperationsScreen::exportCredentialsRequested);
    connect(m_users, &BulkUserImportView::dismissCredentialsRequested, this,
            &AdminBulkOperationsScreen::dismissCredentialsRequested);
    connect(m_templates, &BulkTemplatesView::templateRequested, this,
            &AdminBulkOperationsScreen::templateRequested);
    // Comes last because selectTab needs both the buttons and the stack pages. It also gives the
    // tab buttons their first colours.
    selectTab(0);
}

// Titles come back in tab order, so a position in the result can be passed to selectTab.
QStringList AdminBulkOperationsScreen::tabTitles() const
{
    QStringList out;
    for (const AppButton *b : m_tabButtons)
        out.append(b->text());
    return out;
}

// Switches the page and recolours the tab buttons together, so the highlight and the visible page
// agree. An index outside the buttons, such as -1 or 4 with four tabs, is ignored and the current
// tab stays.
void AdminBulkOperationsScreen::selectTab(int index)
{
    if (index < 0 || index >= m_tabButtons.size())
        return;
    m_tab = index;
    m_stack->setCurrentIndex(index);
    // Every button is recoloured, not just the old and new one, so no record of the previous tab
    // is needed and selecting the same tab again does no harm.
    for (int i = 0; i < m_tabButtons.size(); ++i) {
        const bool on = i == index;
        m_tabButtons.at(i)->setColors(on ? AppColors::mint : Qt::transparent,
                                      on ? AppColors::brandGreen : AppColors::slateGrey);
    }
}

// Keeps the summary beside updating the page, because the confirmation dialog takes its figures
// from m_bookSummary and not from the page.
void AdminBulkOperationsScreen::setBookState(const BookImportState &state)
{
    m_bookSummary = state.summary();
    m_books->setState(state);
}

// The user counterpart of setBookState; m_userSummary supplies the account count in the user
// confirmation.
void AdminBulkOperationsScreen::setUserState(const UserImportState &state)
{
    m_userSummary = state.summary();
    m_users->setState(state);
}

void AdminBulkOperationsScreen::setHistory(const pagora::state::AsyncValue<QList<BulkImportJob>> &history)
{
    m_history->setHistory(history);
}

void AdminBulkOperationsScreen::setCategories(const pagora::state::AsyncValue<QList<Category>> &categories)
{
    m_templates->setCategories(categories);
}

// Asks before a book import. The figures are put into the text here, so a state set while the
// dialog is open does not change what it says.
DialogFrame *AdminBulkOperationsScreen::openBookConfirmation()
{
    auto *dialog = confirmation(
        this, QStringLiteral("Confirm Book Import"),
        {QStringLiteral("Are you sure you want to import %1 book title(s) and create %2 physical copies?")
             .arg(m_bookSummary.valid)
             .arg(m_bookSummary.toCreate),
         QStringLiteral(
             "Each copy will receive an authoritative, sequence-continued accession number from its "
             "category.")},
        QStringLiteral("Commit Import"));
    // Connected before open so that the result cannot be missed. Cancelling emits nothing and
    // leaves the page's state as it was.
    connect(dialog, &ModalOverlay::finished, this, [this](int result) {
        if (result == ModalOverlay::Accepted)
            emit bookCommitConfirmed();
    });
    dialog->open();
    return dialog;
}

// Asks before accounts are created, using the valid count alone. The points listed in the text are
// carried out by whoever handles userCommitConfirmed; this function just shows them.
DialogFrame *AdminBulkOperationsScreen::openUserConfirmation()
{
    auto *dialog = confirmation(
        this, QStringLiteral("Confirm User Account Import"),
        {QStringLiteral("Are you sure you want to create %1 user account(s)?").arg(m_userSummary.valid),
         QStringLiteral("• Supabase Auth accounts will be created automatically.\n"
                        "• Cryptographic temporary passwords will be generated.\n"
                        "• Users will be required to change password at first login.\n"
                        "• You will receive a one-time downloadable credentials report.")},
        QStringLiteral("Commit & Create Accounts"));
    connect(dialog, &ModalOverlay::finished, this, [this](int result) {
        if (result == ModalOverlay::Accepted)
            emit userCommitConfirmed();
    });
    dialog->open();
    return dialog;
}
