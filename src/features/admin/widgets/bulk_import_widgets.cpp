/*
 * Supplies the visual parts of the bulk import screens: upload card, error banner, summary bar,
 * preview tables, status chips, credentials panel and history card. The widgets are driven from
 * outside: the owner pushes state in through setters or constructor arguments, and button clicks
 * leave as signals without changing the widget. Row and job states get their colours from
 * BulkImportColors, which the chips and tables share. The plain text accessors return what is
 * displayed and also work before the window is shown.
 */
#include "features/admin/widgets/bulk_import_widgets.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/spinner.h"
#include "core/widgets/wrap_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

// Valid and success share green, invalid and failed share red. There is no default branch, so
// compilers can warn about an enumerator left out; a value not listed ends up slate grey.
QColor BulkImportColors::rowStatus(BulkRowStatus status)
{
    switch (status) {
    case BulkRowStatus::valid:
    case BulkRowStatus::success:
        return AppColors::activeGreen;
    case BulkRowStatus::invalid:
    case BulkRowStatus::failed:
        return AppColors::errorRed;
    case BulkRowStatus::duplicate:
        return AppColors::pendingAmber;
    }
    return AppColors::slateGrey;
}

// Colours group the job states: running ones are brand green, validated and completedWithErrors
// are amber, and only completed gets the active green. A finished job with some failed rows
// therefore never looks like a full success.
QColor BulkImportColors::jobStatus(BulkJobStatus status)
{
    switch (status) {
    case BulkJobStatus::pending:
        return AppColors::slateGrey;
    case BulkJobStatus::validating:
    case BulkJobStatus::processing:
        return AppColors::brandGreen;
    case BulkJobStatus::validated:
    case BulkJobStatus::completedWithErrors:
        return AppColors::pendingAmber;
    case BulkJobStatus::completed:
        return AppColors::activeGreen;
    case BulkJobStatus::failed:
        return AppColors::errorRed;
    }
    return AppColors::slateGrey;
}

QString BulkImportColors::jobStatusLabel(BulkJobStatus status)
{
    switch (status) {
    case BulkJobStatus::pending:
        return QStringLiteral("Pending");
    case BulkJobStatus::validating:
        return QStringLiteral("Validating");
    case BulkJobStatus::validated:
        return QStringLiteral("Validated");
    case BulkJobStatus::processing:
        return QStringLiteral("Processing");
    case BulkJobStatus::completed:
        return QStringLiteral("Completed");
    case BulkJobStatus::completedWithErrors:
        return QStringLiteral("Completed with Errors");
    case BulkJobStatus::failed:
        return QStringLiteral("Failed");
    }
    // Reached only by a value outside the cases above; it matches the slate grey that jobStatus()
    // returns for the same value.
    return QStringLiteral("Pending");
}

// --- spinner -------------------------------------------------------------------------------------

BulkSpinner::BulkSpinner(int size, QWidget *parent)
    : QWidget(parent), m_spinner(new Spinner(this)), m_size(size)
{
    // A fixed size keeps layouts from stretching the widget, so the centre used in paintEvent()
    // stays at half of m_size.
    setFixedSize(size, size);
}

void BulkSpinner::setRunning(bool running)
{
    m_spinner->setRunning(running);
}

// Draws the indicator around the middle of the widget, with 4 px taken off the size so it keeps
// clear of the edges. For a size of 18 the centre is (9, 9) and the size passed on is 14.
void BulkSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_spinner->paint(p, QPointF(width() / 2.0, height() / 2.0), m_size - 4, AppColors::brandGreen);
}

// --- upload card ---------------------------------------------------------------------------------

UploadDropCard::UploadDropCard(const QString &description, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; adding it to a layout that is installed on a widget gives it one,
    // and with that an owner. The other widgets here rely on the same rule.
    m_panel = new RoundedPanel;
    m_panel->setRadius(16);
    outer->addWidget(m_panel);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(24, 28, 24, 28);
    column->setSpacing(10);
    column->setAlignment(Qt::AlignHCenter);

    m_icon = new IconView(QStringLiteral("cloud_upload"), 48, AppColors::slateGrey);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_title = makeLabel({}, AppTheme::inter(16, QFont::DemiBold), AppColors::darkSlate, nullptr,
                        Qt::AlignCenter, true);
    column->addWidget(m_title);
    column->addWidget(
        makeLabel(description, AppTheme::inter(13), AppColors::greyText, nullptr, Qt::AlignCenter, true));

    // Spinner and text sit in one holder so that setState() can show or hide them together. The
    // stretches on both sides keep the pair centred.
    m_busy = new QWidget;
    auto *busyRow = new QHBoxLayout(m_busy);
    busyRow->setContentsMargins(0, 6, 0, 0);
    busyRow->setSpacing(8);
    busyRow->addStretch();
    m_spinner = new BulkSpinner(18);
    busyRow->addWidget(m_spinner);
    m_busyText = makeLabel({}, AppTheme::inter(13, QFont::Medium), AppColors::brandGreen);
    busyRow->addWidget(m_busyText);
    busyRow->addStretch();
    column->addWidget(m_busy);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    m_pick = new AppButton(QString(), AppButton::Variant::filled);
    m_pick->setColors(AppColors::brandGreen, Qt::white);
    m_pick->setRadius(10);
    m_pick->setFixedHeight(40);
    m_clear = new AppButton(QStringLiteral("Clear"), AppButton::Variant::outlined);
    m_clear->setColors(Qt::transparent, AppColors::errorRed);
    m_clear->setRadius(10);
    m_clear->setFixedHeight(40);
    buttons->addWidget(m_pick);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    column->addLayout(buttons);

    // The card only reports the clicks. Its look changes when the owner answers with setState().
    connect(m_pick, &AppButton::clicked, this, &UploadDropCard::pickRequested);
    connect(m_clear, &AppButton::clicked, this, &UploadDropCard::clearRequested);
    // Title, busy text and pick button were created empty; this call fills them, so it has to come
    // after all the widgets exist.
    setState(std::nullopt, false, false);
}

// Sets the whole card from three inputs, so no call depends on the one before. With "books.csv"
// and both flags false it shows the name, a 2 px green border, "Replace File" and "Clear". With
// nullopt it shows the prompt, a 1 px border and only the browse button. While busy both buttons
// are hidden, whether or not a file is loaded.
void UploadDropCard::setState(const std::optional<QString> &fileName, bool validating, bool importing)
{
    // Presence decides, not content: an empty file name still counts as loaded.
    const bool loaded = fileName.has_value();
    m_icon->setIcon(loaded ? QStringLiteral("task_alt") : QStringLiteral("cloud_upload"));
    m_icon->setColor(loaded ? AppColors::brandGreen : AppColors::slateGrey);
    m_panel->setBorder(loaded ? AppColors::brandGreen : AppColors::hairline, loaded ? 2 : 1);
    m_title->setText(loaded ? *fileName : QStringLiteral("Select or drop your spreadsheet file here"));
    const bool busy = validating || importing;
    m_busy->setVisible(busy);
    m_spinner->setRunning(busy);
    // Validation wins if both flags are set. The text is also written when the card is idle, which
    // is why busyText() tests visibility first.
    m_busyText->setText(validating ? QStringLiteral("Validating spreadsheet rows...")
                                   : QStringLiteral("Importing records in batches..."));
    m_pick->setVisible(!busy);
    m_pick->setText(loaded ? QStringLiteral("Replace File") : QStringLiteral("Browse File (.xlsx, .csv)"));
    m_clear->setVisible(!busy && loaded);
}

QString UploadDropCard::titleText() const
{
    return m_title->text();
}

QString UploadDropCard::busyText() const
{
    // isVisibleTo() asks whether the row would be visible if the card were shown, so the result
    // doesn't depend on the window being open.
    return m_busy->isVisibleTo(this) ? m_busyText->text() : QString();
}

// --- error banner --------------------------------------------------------------------------------

ErrorAlertBanner::ErrorAlertBanner(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new RoundedPanel;
    panel->setRadius(12);
    panel->setFill(AppColors::errorFill);
    panel->setBorder(AppColors::bannerErrorBorder, 1);
    outer->addWidget(panel);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    row->addWidget(new IconView(QStringLiteral("error_outline"), 22, AppColors::errorRed), 0, Qt::AlignTop);
    m_text = makeLabel({}, AppTheme::inter(13, QFont::Medium), AppColors::errorRed, nullptr,
                       Qt::AlignLeft | Qt::AlignVCenter, true);
    // Lets the user mark and copy the error text.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_text, 1);
    // An explicit hide, so showing the parent later doesn't bring up an empty banner.
    setVisible(false);
}

// nullopt clears the text and hides the banner, so message() is empty afterwards. An empty string
// isn't the same: the banner then shows without text.
void ErrorAlertBanner::setMessage(const std::optional<QString> &message)
{
    m_text->setText(message.value_or(QString()));
    setVisible(message.has_value());
}

QString ErrorAlertBanner::message() const
{
    return m_text->text();
}

// --- summary bar ---------------------------------------------------------------------------------

BadgeCount::BadgeCount(const QString &label, int number, const QColor &color, QWidget *parent)
    : QWidget(parent), m_label(label), m_number(number)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 12, 0);
    column->setSpacing(2);
    column->addWidget(makeLabel(label, AppTheme::inter(11, QFont::Medium), AppColors::greyText));
    // The English locale fixes the grouping whatever the system setting: 12345 reads "12,345". The
    // plain number stays in m_number for counters().
    column->addWidget(
        makeLabel(QLocale(QLocale::English).toString(number), AppTheme::inter(20, QFont::Bold), color));
}

ValidationSummaryBar::ValidationSummaryBar(const QString &lastLabel, QWidget *parent)
    : QWidget(parent), m_lastLabel(lastLabel)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new RoundedPanel;
    panel->setRadius(14);
    panel->setBorder(AppColors::hairline, 1);
    outer->addWidget(panel);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(20, 14, 16, 14);
    // Holds nothing but the badges, so setSummary() can empty it without touching the spinner or
    // the button.
    m_counters = new QWidget;
    // Constructing the layout with the widget as its parent installs it, which is why it's reached
    // through m_counters->layout() from here on.
    new QHBoxLayout(m_counters);
    m_counters->layout()->setContentsMargins(0, 0, 0, 0);
    m_counters->layout()->setSpacing(16);
    row->addWidget(m_counters);
    row->addStretch();
    m_busy = new BulkSpinner(18);
    row->addWidget(m_busy);
    // Text, icon and enabled state are set by setSummary(), so call that before showing the bar.
    m_commit = new AppButton(QString(), AppButton::Variant::filled);
    m_commit->setColors(AppColors::brandGreen, Qt::white);
    m_commit->setRadius(10);
    m_commit->setFixedHeight(42);
    row->addWidget(m_commit);
    connect(m_commit, &AppButton::clicked, this, &ValidationSummaryBar::commitRequested);
}

// Rebuilds all badges instead of updating them, because their number depends on the counts. With
// total 10, valid 7, invalid 2, duplicate 1, existing titles 0 and 12 to create, five appear:
// Total Rows, Valid, Invalid, Duplicate and the last label with 12.
void ValidationSummaryBar::setSummary(const BulkValidationSummary &s, bool importing)
{
    QLayout *layout = m_counters->layout();
    // takeAt() hands over the layout item but doesn't remove its widget, so both are deleted, the
    // widget first while the item can still name it. Deleting at once matters: with deleteLater()
    // the old badges would still be children and counters() would list them too.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(new BadgeCount(QStringLiteral("Total Rows"), s.total, AppColors::darkSlate));
    layout->addWidget(new BadgeCount(QStringLiteral("Valid"), s.valid, AppColors::activeGreen));
    // Problem counts and existing titles appear only when above zero, while total, valid and the
    // last counter are shown even at 0.
    if (s.invalid > 0)
        layout->addWidget(new BadgeCount(QStringLiteral("Invalid"), s.invalid, AppColors::errorRed));
    if (s.duplicate > 0)
        layout->addWidget(new BadgeCount(QStringLiteral("Duplicate"), s.duplicate, AppColors::pendingAmber));
    if (s.existingTitles > 0)
        layout->addWidget(
            new BadgeCount(QStringLiteral("Existing Titles"), s.existingTitles, AppColors::adminAccent));
    // The owner chose this label in the constructor, so the same bar can serve different kinds of
    // import.
    layout->addWidget(new BadgeCount(m_lastLabel, s.toCreate, AppColors::brandGreen));

    m_commit->setText(importing ? QStringLiteral("Processing Import...")
                                : QStringLiteral("Confirm & Commit Import"));
    m_commit->setIconName(importing ? QString() : QStringLiteral("play_arrow"));
    m_busy->setVisible(importing);
    m_busy->setRunning(importing);
    // One valid row is enough: 3 valid and 2 invalid rows can be committed, 0 valid rows can't.
    // During an import the button stays disabled, which prevents a second commit.
    m_commit->setEnabled(s.valid >= 1 && !importing);
}

// Reads the badges back from the widget tree, in the order setSummary() added them. Badges left
// out because their count was zero are missing here as well.
QList<QPair<QString, int>> ValidationSummaryBar::counters() const
{
    QList<QPair<QString, int>> out;
    for (const BadgeCount *badge :
         m_counters->findChildren<BadgeCount *>(QString(), Qt::FindDirectChildrenOnly))
        out.append({badge->label(), badge->number()});
    return out;
}

// --- preview tables -------------------------------------------------------------------------------

namespace {

// Common look of both preview tables: read-only, without selection or focus, starting with no
// rows. The number of headers fixes the number of columns, so a change to a header list must be
// matched by the column numbers in the setRows() that fills the table.
QTableWidget *previewTable(const QStringList &headers, QWidget *parent)
{
    auto *table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    // Each row stays one line high and long text ends in an ellipsis; the tooltip set by cell()
    // holds the full text.
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    // The last column takes whatever width is left, so the width lists of the tables leave it out.
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setFont(AppTheme::inter(12, QFont::DemiBold));
    table->setFont(AppTheme::inter(13));
    table->verticalHeader()->setDefaultSectionSize(38);
    table->setStyleSheet(
        QStringLiteral("QTableWidget { border: 1px solid %1; border-radius: 10px; background: %2; }"
                       "QHeaderView::section { background: %3; border: none; padding: 8px; }"
                       "QTableWidget::item { border-bottom: 1px solid %4; padding-left: 6px; }")
            .arg(AppColors::css(AppColors::hairline), AppColors::css(AppColors::surface),
                 AppColors::css(AppColors::subtleFill), AppColors::css(AppColors::divider)));
    table->setMinimumHeight(320);
    return table;
}

// The item has no owner until setItem() passes it to the table.
QTableWidgetItem *cell(const QString &text, const QColor &color = AppColors::darkSlate)
{
    auto *item = new QTableWidgetItem(text);
    item->setForeground(color);
    item->setToolTip(text);
    return item;
}

// A cell widget is stretched to fill its cell, so the chip sits in a holder whose trailing stretch
// keeps it small and to the left. The row must already exist, and the table takes ownership of the
// holder.
void placeChip(QTableWidget *table, int row, int column, BulkRowStatus status)
{
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(6, 0, 0, 0);
    layout->addWidget(StatusChip::forRow(status));
    layout->addStretch();
    table->setCellWidget(row, column, holder);
}

} // namespace

BookPreviewTable::BookPreviewTable(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = previewTable({QStringLiteral("Row"), QStringLiteral("Title"), QStringLiteral("Author"),
                            QStringLiteral("Category"), QStringLiteral("Qty"), QStringLiteral("Price"),
                            QStringLiteral("Status"), QStringLiteral("Validation / Accession Notes")},
                           this);
    // Seven widths for eight columns; the notes column stretches.
    const QList<int> widths{56, 220, 160, 90, 56, 80, 110};
    for (int i = 0; i < widths.size(); ++i)
        m_table->setColumnWidth(i, widths.at(i));
    layout->addWidget(m_table);
}

// Shows whole rupees only, halves rounded away from zero and without grouping: 249.5 becomes
// "₹250" and 1250 becomes "₹1250".
QString BookPreviewTable::priceText(double price)
{
    return QStringLiteral("₹") + QString::number(std::round(price), 'f', 0);
}

// Generated accession numbers take precedence over a message: A-1 and A-2 give "Generated: A-1,
// A-2". The default text appears only when the message is absent, not when it is an empty string.
QString BookPreviewTable::notesText(const BookImportRow &row)
{
    if (!row.createdAccessionNumbers.isEmpty())
        return QStringLiteral("Generated: ") + row.createdAccessionNumbers.join(QStringLiteral(", "));
    return row.message.value_or(QStringLiteral("Ready for import"));
}

void BookPreviewTable::setRows(const QList<BookImportRow> &rows)
{
    // Only the first maxRows rows are shown; the list itself may be longer. The explicit type is
    // needed because std::min wants both arguments to have the same one.
    const int n = static_cast<int>(std::min<qsizetype>(rows.size(), maxRows));
    // Removes the old cells but keeps the header labels, which clear() would remove as well.
    m_table->clearContents();
    // Has to precede the loop: setItem() and setCellWidget() need an existing row.
    m_table->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        const BookImportRow &r = rows.at(i);
        m_table->setItem(i, 0, cell(QString::number(r.rowNumber), AppColors::greyText));
        m_table->setItem(i, 1, cell(r.title));
        m_table->setItem(i, 2, cell(r.author));
        m_table->setItem(i, 3, cell(r.categoryCode));
        m_table->setItem(i, 4, cell(QString::number(r.quantity)));
        m_table->setItem(i, 5, cell(priceText(r.price)));
        placeChip(m_table, i, 6, r.status);
        // Only invalid rows get red notes. Failed and duplicate rows keep the normal ink colour
        // and are marked by their chip alone.
        m_table->setItem(
            i, 7,
            cell(notesText(r), r.status == BulkRowStatus::invalid ? AppColors::errorRed : AppColors::ink));
    }
}

UserPreviewTable::UserPreviewTable(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = previewTable({QStringLiteral("Row"), QStringLiteral("Full Name"), QStringLiteral("Role"),
                            QStringLiteral("Library ID"), QStringLiteral("Department"),
                            QStringLiteral("Batch Year"), QStringLiteral("Status"),
                            QStringLiteral("Outcome / Credentials Note")},
                           this);
    // As in the book table, the last column has no entry because it stretches.
    const QList<int> widths{56, 200, 90, 120, 140, 90, 110};
    for (int i = 0; i < widths.size(); ++i)
        m_table->setColumnWidth(i, widths.at(i));
    layout->addWidget(m_table);
}

// The id assigned by the import comes first, then the one given in the row, then the placeholder.
// Empty strings are treated as absent: an empty assigned id with a row id of L7 shows "L7".
QString UserPreviewTable::libraryIdText(const UserImportRow &row)
{
    if (row.assignedLibraryId && !row.assignedLibraryId->isEmpty())
        return *row.assignedLibraryId;
    if (row.libraryId && !row.libraryId->isEmpty())
        return *row.libraryId;
    return QStringLiteral("(Auto-assign)");
}

// A temporary password only switches the text; its value isn't put into the table. It also hides
// any message the row carries.
QString UserPreviewTable::notesText(const UserImportRow &row)
{
    if (row.temporaryPassword)
        return QStringLiteral("Account created (Temp password assigned)");
    return row.message.value_or(QStringLiteral("Ready for creation"));
}

// Works like BookPreviewTable::setRows(), with the same row limit and the same need to set the row
// count before filling cells.
void UserPreviewTable::setRows(const QList<UserImportRow> &rows)
{
    const int n = static_cast<int>(std::min<qsizetype>(rows.size(), maxRows));
    m_table->clearContents();
    m_table->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        const UserImportRow &r = rows.at(i);
        m_table->setItem(i, 0, cell(QString::number(r.rowNumber), AppColors::greyText));
        m_table->setItem(i, 1, cell(r.fullName));
        m_table->setItem(i, 2, cell(r.role));
        m_table->setItem(i, 3, cell(libraryIdText(r)));
        // The dash stands for an absent value only; an empty string leaves the cell blank.
        m_table->setItem(i, 4, cell(r.department.value_or(QStringLiteral("—"))));
        m_table->setItem(i, 5, cell(r.batchYear.value_or(QStringLiteral("—"))));
        placeChip(m_table, i, 6, r.status);
        m_table->setItem(
            i, 7,
            cell(notesText(r), r.status == BulkRowStatus::invalid ? AppColors::errorRed : AppColors::ink));
    }
}

// --- chips and meta pairs ----------------------------------------------------------------------------

StatusChip::StatusChip(const QString &label, const QColor &color, QWidget *parent) : QLabel(label, parent)
{
    setFont(AppTheme::inter(11, QFont::Bold, 0.3));
    // Text, background and border all derive from the one colour, with opacity 0.1 for the fill
    // and 0.35 for the border, so a new state needs only a single colour.
    setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 8px; "
                       "padding: 2px 8px; }")
            .arg(AppColors::css(color), AppColors::css(AppColors::withOpacity(color, 0.1)),
                 AppColors::css(AppColors::withOpacity(color, 0.35))));
    // Keeps the chip at its size hint, so a wide or tall layout doesn't blow it up.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Takes label and colour from the same status, so the two can't drift apart. The caller gets a new
// widget and must give it a parent or add it to a layout.
StatusChip *StatusChip::forJob(BulkJobStatus status, QWidget *parent)
{
    return new StatusChip(BulkImportColors::jobStatusLabel(status), BulkImportColors::jobStatus(status),
                          parent);
}

// The row counterpart of forJob(), used by placeChip(); its label comes from BulkRowStatuses
// instead of BulkImportColors.
StatusChip *StatusChip::forRow(BulkRowStatus status, QWidget *parent)
{
    return new StatusChip(BulkRowStatuses::label(status), BulkImportColors::rowStatus(status), parent);
}

MetaInfo::MetaInfo(const QString &label, const QString &value, bool success, bool error, QWidget *parent)
    : QWidget(parent), m_label(label), m_value(value)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 18, 0);
    column->setSpacing(2);
    column->addWidget(makeLabel(label, AppTheme::inter(11), AppColors::greyText));
    // Error outranks success, so a pair with both flags set is red; with neither it's dark slate.
    const QColor color = error     ? AppColors::errorRed
                         : success ? AppColors::activeGreen
                                   : AppColors::darkSlate;
    auto *v = makeLabel(value, AppTheme::inter(13, QFont::DemiBold), color);
    // Values such as a job id can be marked and copied.
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(v);
}

// --- credentials panel -------------------------------------------------------------------------------

CredentialsPanel::CredentialsPanel(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new RoundedPanel;
    panel->setRadius(14);
    panel->setFill(AppColors::infoGreenFill);
    panel->setBorder(AppColors::infoGreenBorder, 1);
    outer->addWidget(panel);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(18, 14, 12, 14);
    row->setSpacing(14);
    row->addWidget(new IconView(QStringLiteral("security"), 30, AppColors::brandGreen), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(makeLabel(QStringLiteral("One-Time Credentials Report Available"),
                               AppTheme::inter(15, QFont::Bold), AppColors::forestGreen));
    texts->addWidget(
        makeLabel(QStringLiteral("Download the credentials report now. Plaintext temporary passwords "
                                 "are never stored in the database or logs."),
                  AppTheme::inter(13), AppColors::ink, nullptr, Qt::AlignLeft | Qt::AlignVCenter, true));
    // The stretch factor gives the texts the spare width, so the long sentence wraps while the
    // buttons keep their size.
    row->addLayout(texts, 1);
    m_export = new AppButton(QStringLiteral("Export Credentials CSV"), AppButton::Variant::filled);
    m_export->setIconName(QStringLiteral("download"));
    m_export->setColors(AppColors::brandGreen, Qt::white);
    m_export->setRadius(10);
    m_export->setFixedHeight(40);
    row->addWidget(m_export, 0, Qt::AlignVCenter);
    m_dismiss = new AppButton(QString(), AppButton::Variant::text);
    m_dismiss->setIconName(QStringLiteral("close"));
    m_dismiss->setColors(Qt::transparent, AppColors::slateGrey);
    m_dismiss->setToolTip(QStringLiteral("Dismiss & Purge Credentials from Memory"));
    m_dismiss->setFixedSize(40, 40);
    row->addWidget(m_dismiss, 0, Qt::AlignTop);
    // The panel holds no credentials itself. Writing the file, purging the data and hiding the
    // panel are left to whoever receives these signals.
    connect(m_export, &AppButton::clicked, this, &CredentialsPanel::exportRequested);
    connect(m_dismiss, &AppButton::clicked, this, &CredentialsPanel::dismissRequested);
}

// --- history card ------------------------------------------------------------------------------------

QString ImportHistoryCard::timeText(const QDateTime &time)
{
    // Converts to local time first, then formats with English month names whatever the system
    // language. The AP part selects the 12-hour clock, so 14:05 local time reads "2:05 PM".
    return QLocale(QLocale::English).toString(time.toLocalTime(), QStringLiteral("MMM d, yyyy • h:mm AP"));
}

ImportHistoryCard::ImportHistoryCard(const BulkImportJob &job, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new RoundedPanel;
    panel->setRadius(14);
    panel->setBorder(AppColors::hairline, 1);
    outer->addWidget(panel);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    // Any type other than users is labelled as a book import.
    const bool users = job.type == BulkImportType::users;
    top->addWidget(
        new StatusChip(users ? QStringLiteral("Bulk User Import") : QStringLiteral("Bulk Book Import"),
                       users ? AppColors::brandGreen : AppColors::adminAccent));
    auto *file = makeLabel(job.fileName, AppTheme::inter(14, QFont::Bold), AppColors::darkSlate);
    top->addWidget(file, 1);
    top->addWidget(StatusChip::forJob(job.status));
    column->addLayout(top);

    auto *metaHost = new QWidget;
    auto *meta = new WrapLayout(metaHost, 12);
    meta->setContentsMargins(0, 0, 0, 0);
    meta->addWidget(new MetaInfo(QStringLiteral("Job ID"), job.id));
    // Falls back to the admin's id when the name is absent or empty, so the pair isn't left blank.
    meta->addWidget(new MetaInfo(QStringLiteral("Initiator"),
                                 job.adminName && !job.adminName->isEmpty() ? *job.adminName : job.adminId));
    meta->addWidget(new MetaInfo(QStringLiteral("Started"), timeText(job.startTime)));
    // A job without a completion time simply has no "Completed" pair.
    if (job.completionTime)
        meta->addWidget(new MetaInfo(QStringLiteral("Completed"), timeText(*job.completionTime)));
    meta->addWidget(new MetaInfo(QStringLiteral("Total Rows"), QString::number(job.totalRecords)));
    // The fourth argument position is the error flag, the third is success; this pair is green
    // even at 0, while "Failed" and "Copies Generated" are left out at 0.
    meta->addWidget(new MetaInfo(QStringLiteral("Successful"), QString::number(job.successfulRecords), true));
    if (job.failedRecords > 0)
        meta->addWidget(
            new MetaInfo(QStringLiteral("Failed"), QString::number(job.failedRecords), false, true));
    if (job.totalCopiesCreated > 0)
        meta->addWidget(
            new MetaInfo(QStringLiteral("Copies Generated"), QString::number(job.totalCopiesCreated)));
    column->addWidget(metaHost);

    m_errorCount = static_cast<int>(job.errorLogs.size());
    // The toggle and the details box are built only for jobs with error lines. For the others
    // m_details isn't set here, which is why the methods below test it.
    if (m_errorCount > 0) {
        m_toggle = makeLabel({}, AppTheme::inter(13, QFont::DemiBold), AppColors::errorRed);
        m_toggle->setCursor(Qt::PointingHandCursor);
        // A QLabel has no click signal, so the card watches the label's events and reacts in
        // eventFilter().
        m_toggle->installEventFilter(this);
        column->addWidget(m_toggle);
        auto *details = new RoundedPanel;
        details->setRadius(10);
        details->setFill(AppColors::errorFill);
        auto *lines = new QVBoxLayout(details);
        lines->setContentsMargins(14, 10, 14, 10);
        lines->setSpacing(4);
        for (const QString &line : job.errorLogs) {
            auto *l = makeLabel(QStringLiteral("• ") + line, AppTheme::inter(12), AppColors::bannerErrorText,
                                nullptr, Qt::AlignLeft | Qt::AlignVCenter, true);
            l->setTextInteractionFlags(Qt::TextSelectableByMouse);
            lines->addWidget(l);
        }
        // Must be set before setDetailsOpen(), which returns at once without it. That call also
        // writes the toggle's first text, as the label was created empty.
        m_details = details;
        column->addWidget(details);
        setDetailsOpen(false);
    }
}

QList<MetaInfo *> ImportHistoryCard::metaPairs() const
{
    // The search goes through all levels, since the pairs sit inside the panel and its inner
    // holder rather than directly under the card.
    return findChildren<MetaInfo *>();
}

bool ImportHistoryCard::detailsOpen() const
{
    // Relative to the card, so the state is right even while the card is hidden or not yet shown.
    return m_details && m_details->isVisibleTo(this);
}

// Keeps box and arrow in step, so the details should be opened or closed only through here. Open
// with 3 errors reads "▾ View Failure Details (3)"; closed, the arrow is "▸". Without error lines
// it does nothing.
void ImportHistoryCard::setDetailsOpen(bool open)
{
    if (!m_details)
        return;
    m_details->setVisible(open);
    m_toggle->setText(QStringLiteral("%1 View Failure Details (%2)")
                          .arg(open ? QStringLiteral("▾") : QStringLiteral("▸"))
                          .arg(m_errorCount));
}

// A mouse release on the toggle flips the details and is consumed. Everything else goes to the
// base class, so the label still gets its paint and other events.
bool ImportHistoryCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_toggle && event->type() == QEvent::MouseButtonRelease) {
        setDetailsOpen(!detailsOpen());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
