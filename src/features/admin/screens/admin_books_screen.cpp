/*
 * Shows the book catalogue as a scrolling page with a header, three totals, a filter bar, the
 * entries as a table or as cards, and a page bar. Data comes in through the setters and wishes go
 * out as signals; the page and filter values in use change when setFilter delivers them.
 * rebuildCatalogue and updatePaginationBar draw from the shared m_view, m_result and
 * m_filterValue. eventFilter watches the widths of three blocks and lays them out again when the
 * arrangement no longer fits. Call setFilter before setCatalogue, which compares its result with
 * the stored page.
 */
#include "features/admin/screens/admin_books_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/skeleton_box.h"
#include "features/admin/utils/book_form_rules.h"
#include "features/admin/widgets/copy_status_badge.h"
#include "features/admin/widgets/picker_box.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace AdminBooksLayout {

// Takes 28 percent of the width, rounded down, but at least 220 px. A width of 1000 gives 280,
// while 700 would give 196 and so becomes 220.
int firstColumnWidth(int width)
{
    return qMax(int(0.28 * width), 220);
}

// Shares what the first column and the fixed 460 px leave among the five gaps between six columns.
// At 1000 that is (1000 - 280 - 460) / 5 = 52. At 800 it would be 116 / 5 = 23, so the floor of 24
// applies, and it also covers a negative remainder.
int columnSpacing(int width)
{
    return qMax((width - firstColumnWidth(width) - 460) / 5, 24);
}

QString PageBar::showing() const
{
    return QStringLiteral("Showing %1 - %2 of %3 books").arg(from).arg(to).arg(count);
}

// The stored page counts from 0 and the text from 1, hence the + 1.
QString PageBar::pageText() const
{
    return QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages);
}

// Works out the page bar from a zero-based page. With 45 books, 20 to a page and page 2, pages is
// (45 + 19) / 20 = 3, the range runs from 41 to min(60, 45) = 45, previous is true and next is
// false. A single page, or none, leaves shown false.
PageBar pageBar(int count, int page, int pageSize)
{
    PageBar bar;
    // A page size of zero or less counts as 1, which keeps the division below from dividing by
    // zero.
    const int size = qMax(1, pageSize);
    bar.count = count;
    bar.page = page;
    bar.pages = (count + size - 1) / size;
    bar.shown = bar.pages > 1;
    bar.from = page * size + 1;
    bar.to = qMin(size * (page + 1), count);
    bar.previous = page >= 1;
    bar.next = page < bar.pages - 1;
    return bar;
}

} // namespace AdminBooksLayout

namespace {

// Widths of the table's columns after the first: category, book code, price, availability, actions.
// With the rows' 16 px margins they fill the 460 px of the spacing formula.
constexpr int otherColumns[5] = {120, 90, 72, 86, 60};

// Without a parent the caller must place the card in a layout of a parented widget, which then
// takes it over.
RoundedPanel *whiteCard(QWidget *parent = nullptr)
{
    auto *card = new RoundedPanel(parent);
    card->setRadius(16);
    card->setFill(AppColors::surface);
    card->setBorder(AppColors::hairline, 1);
    return card;
}

QLabel *chip(const QString &text, QWidget *parent)
{
    auto *label = makeLabel(text, AppTheme::inter(11, QFont::DemiBold), AppColors::brandGreen, parent);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 3px 8px; }")
                             .arg(AppColors::css(AppColors::mint)));
    // Maximum lets the chip shrink but not grow past its text, so the coloured background hugs the
    // words instead of filling the row.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

QLabel *codeBox(const QString &code, QWidget *parent)
{
    auto *label = makeLabel(code, AppTheme::inter(12, QFont::Bold), AppColors::ink, parent);
    label->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid %1; border-radius: 6px; padding: 2px 6px; }")
            .arg(AppColors::css(AppColors::fieldBorder)));
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

QString priceLabel(double price)
{
    return QStringLiteral("₹") + BookFormRules::priceText(price);
}

// Code and name fall back independently: a category with a name but an empty code gives "CAT" here
// and still shows its own name through categoryName.
QString categoryCode(const BookCatalogueEntry &e)
{
    return e.category && !e.category->code.isEmpty() ? e.category->code : QStringLiteral("CAT");
}

QString categoryName(const BookCatalogueEntry &e)
{
    return e.category && !e.category->name.isEmpty() ? e.category->name : QStringLiteral("General");
}

// Makes a label whose width does not depend on its text, so a long title cannot push a column or
// card wider. The complete text stays in the tooltip and in the "fullText" property, from which
// ElideFilter cuts. The cutting starts when elide() is called on the label.
QLabel *elided(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = makeLabel(text, font, color, parent);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setToolTip(text);
    label->setProperty("fullText", text);
    return label;
}

// Cuts a label's text to its width with an ellipsis.
class ElideFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            // The cast is unchecked, so the filter may be installed on labels alone, as elide()
            // does.
            auto *label = static_cast<QLabel *>(watched);
            // Starts from the stored text and not from label->text(), which may already be cut;
            // otherwise a label that grows again would never get its lost words back.
            const QString full = label->property("fullText").toString();
            label->setText(label->fontMetrics().elidedText(full, Qt::ElideRight, label->width()));
        }
        // Returning false lets the label handle its own resize as well.
        return false;
    }
};

// Expects a label made by elided(): without the "fullText" property the first resize would set an
// empty text. The label is the filter's parent, so the filter is deleted with it.
void elide(QLabel *label)
{
    label->installEventFilter(new ElideFilter(label));
}

} // namespace

// Builds the fixed blocks once and leaves the changing parts to the layout and rebuild methods.
// The event filters on m_summary, m_filter and m_catalogue make the page follow its width. The
// screen starts with both the totals and the catalogue shown as loading.
AdminBooksScreen::AdminBooksScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdminBooksScreen"));
    // Lets the screen itself take the keyboard focus by click or Tab, so that keyPressEvent can
    // see F5.
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // A bar that came and went would also change the widths that eventFilter compares, and so one
    // rebuild could set off another.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); // always scrollable, and a stable width
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("booksPage"));
    // The #booksPage selector keeps this background on the page widget; a rule without a selector
    // would also reach its children.
    page->setStyleSheet(
        QStringLiteral("#booksPage { background: %1; }").arg(AppColors::css(AppColors::pageBackground)));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addSpacing(20);

    // Summary
    m_summary = new QWidget(page);
    auto *summaryLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_summary);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    m_summary->installEventFilter(this);
    column->addWidget(m_summary);
    column->addSpacing(24);

    // Filter bar
    auto *filterCard = whiteCard(page);
    m_filter = filterCard;
    // The grid stays empty here. layoutFilter fetches it through m_filter->layout() and casts it
    // to QGridLayout, so it must exist before that method runs and must keep this type.
    new QGridLayout(filterCard);
    m_search = new AppTextField(QStringLiteral("Search title, author, book code, ISBN, subject..."), false,
                                filterCard);
    m_search->setLeadingIcon(QStringLiteral("search"));
    m_search->setClearButtonEnabled(true);
    // textChanged also fires when setFilter fills in the field. m_updating is true during that
    // call, so the screen does not report its own change as a new search.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_updating)
            emit searchChanged(text);
    });
    // Puts a caption above a picker and returns the two as one widget, so layoutFilter can move or
    // hide them together. The pickers are created without a parent and get their owner here.
    auto labelled = [filterCard](const QString &label, QComboBox *box) {
        auto *w = new QWidget(filterCard);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(4);
        l->addWidget(makeLabel(label, AppTheme::inter(11, QFont::DemiBold), AppColors::slateGrey, w));
        box->setParent(w);
        box->setMinimumHeight(40);
        l->addWidget(box);
        return w;
    };
    m_category = new PickerBox;
    m_categoryBox = labelled(QStringLiteral("Category"), m_category);
    // Stays hidden until setCategories brings a list.
    m_categoryBox->hide();
    // activated comes from a choice by the user and not from setCurrentIndex, so this needs no
    // m_updating check. "All Categories" is added without data, its QVariant is invalid, and the
    // signal then carries nullopt.
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_category->itemData(index);
        emit categoryChosen(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });
    m_availability = new PickerBox;
    // The second argument is the value that availabilityChosen sends and that setFilter looks up
    // with findData, so it has to match the strings used in BooksFilter. The visible text can
    // change freely.
    m_availability->addItem(QStringLiteral("All Stock"), QStringLiteral("ALL"));
    m_availability->addItem(QStringLiteral("In Stock Only"), QStringLiteral("AVAILABLE"));
    m_availability->addItem(QStringLiteral("Out of Stock / Issued"), QStringLiteral("OUT_OF_STOCK"));
    m_availabilityBox = labelled(QStringLiteral("Availability"), m_availability);
    connect(m_availability, &QComboBox::activated, this,
            [this](int index) { emit availabilityChosen(m_availability->itemData(index).toString()); });
    filterCard->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; border: 1px solid %2; border-radius: 10px;"
                       " padding: 0 10px; } QComboBox::drop-down { border: none; width: 28px; }")
            .arg(AppColors::css(AppColors::fieldFill), AppColors::css(AppColors::fieldBorder)));
    filterCard->installEventFilter(this);
    column->addWidget(filterCard);
    column->addSpacing(20);

    // Catalogue and pagination
    m_catalogue = new QWidget(page);
    m_catalogueLayout = new QVBoxLayout(m_catalogue);
    m_catalogueLayout->setContentsMargins(0, 0, 0, 0);
    m_catalogueLayout->setSpacing(0);
    m_catalogue->installEventFilter(this);
    column->addWidget(m_catalogue);
    column->addSpacing(16);
    column->addWidget(buildPaginationBar());
    column->addStretch();
    // The scroll area takes ownership of the page here. The page has its layout by now, which
    // QScrollArea expects of a widget it is given.
    m_scroll->setWidget(page);

    // These calls come after all blocks are built, because they reach into the filter, summary,
    // catalogue and page bar widgets.
    layoutFilter();
    setSummaryLoading();
    setCatalogueLoading();
}

// Returns a card without a parent; adding it to the column in the constructor gives it one. Both
// buttons are connected signal to signal, so a click does nothing on the screen itself beyond
// telling its listeners.
QWidget *AdminBooksScreen::buildHeader()
{
    auto *card = whiteCard();
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(22, 18, 22, 18);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        makeLabel(QStringLiteral("Book Catalogue"), AppTheme::inter(22, QFont::Bold), AppColors::ink, card));
    texts->addWidget(
        makeLabel(QStringLiteral("Manage registered physical books, accession numbers, and library "
                                 "inventory."),
                  AppTheme::inter(13), AppColors::greyText, card, Qt::AlignLeft | Qt::AlignVCenter, true));
    row->addLayout(texts, 1);
    auto *refresh = new QToolButton(card);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), AppColors::slateGrey, 22));
    refresh->setToolTip(QStringLiteral("Refresh (F5)"));
    refresh->setAutoRaise(true);
    refresh->setCursor(Qt::PointingHandCursor);
    connect(refresh, &QToolButton::clicked, this, &AdminBooksScreen::refreshRequested);
    row->addWidget(refresh);
    auto *add = new AppButton(QStringLiteral("Register Book"), AppButton::Variant::filled, card);
    add->setObjectName(QStringLiteral("registerButton"));
    add->setIconName(QStringLiteral("add"));
    add->setColors(AppColors::brandGreen, Qt::white);
    add->setRadius(12);
    add->setFixedHeight(44);
    connect(add, &AppButton::clicked, this, &AdminBooksScreen::registerRequested);
    row->addWidget(add);
    return card;
}

// ---------------------------------------------------------------- summary

void AdminBooksScreen::setSummaryLoading()
{
    // Drops the old totals, so a reload shows placeholders and not outdated numbers. The show()
    // undoes the hide() of an earlier setSummaryFailed.
    m_summaryLoading = true;
    m_summaryValue.reset();
    m_summary->show();
    layoutSummary();
}

void AdminBooksScreen::setSummary(const CatalogSummary &summary)
{
    m_summaryLoading = false;
    m_summaryValue = summary;
    m_summary->show();
    layoutSummary();
}

// Hides the whole block and shows no error text. The cards are deleted and the list is cleared, so
// the next layoutSummary finds it empty and builds new ones. With no value stored, eventFilter
// leaves the hidden block alone.
void AdminBooksScreen::setSummaryFailed()
{
    m_summaryLoading = false;
    m_summaryValue.reset();
    qDeleteAll(m_summaryCards);
    m_summaryCards.clear();
    m_summary->hide();
}

// Sets the direction of the summary and fills it with three placeholders or three totals. It runs
// from the setters and from eventFilter, and with neither loading nor a value it leaves the block
// empty.
void AdminBooksScreen::layoutSummary()
{
    auto *layout = static_cast<QBoxLayout *>(m_summary->layout());
    // A width of 0 counts as 1000; eventFilter corrects the arrangement of the totals when a real
    // width arrives.
    const int width = m_summary->width() > 0 ? m_summary->width() : 1000;
    // Placeholders stand side by side at any width, which is why eventFilter ignores resizes while
    // loading.
    m_summaryRow = m_summaryLoading || AdminBooksLayout::summaryInRow(width);
    layout->setDirection(m_summaryRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    layout->setSpacing(m_summaryRow ? 16 : 10);
    // Placeholders survive a second loading call, since nothing in them has changed. Totals are
    // rebuilt each time. A total card has no "loading" property, which reads as false, so going
    // back to loading also replaces the cards.
    if (m_summaryCards.isEmpty() ||
        m_summaryCards.first()->property("loading").toBool() != m_summaryLoading || !m_summaryLoading) {
        // Deleting a widget also takes it out of its layout, so no layout items need removing
        // here.
        qDeleteAll(m_summaryCards);
        m_summaryCards.clear();
        if (m_summaryLoading) {
            for (int i = 0; i < 3; ++i) {
                auto *box = new SkeletonBox(std::nullopt, 64, 14, m_summary);
                box->setProperty("loading", true);
                m_summaryCards << box;
            }
        } else if (m_summaryValue) {
            const struct {
                QString label;
                int value;
                QColor accent;
                QString icon;
            } metrics[] = {
                {QStringLiteral("Total Books"), m_summaryValue->totalCopies, AppColors::statusIssued,
                 QStringLiteral("book")},
                {QStringLiteral("Available Books"), m_summaryValue->availableCopies,
                 AppColors::statusAvailable, QStringLiteral("check_circle")},
                {QStringLiteral("Book Titles"), m_summaryValue->totalTitles, AppColors::catalogueTeal,
                 QStringLiteral("menu_book")},
            };
            for (const auto &m : metrics) {
                auto *card = whiteCard(m_summary);
                card->setObjectName(m.label);
                auto *row = new QHBoxLayout(card);
                row->setContentsMargins(16, 14, 16, 14);
                row->setSpacing(14);
                auto *icon = new IconView(m.icon, 22, m.accent, card);
                icon->setBackdrop(AppColors::withOpacity(m.accent, 0.12), 12, 44);
                row->addWidget(icon);
                auto *texts = new QVBoxLayout;
                texts->setSpacing(2);
                auto *value = makeLabel(QString::number(m.value), AppTheme::inter(22, QFont::Bold),
                                        AppColors::ink, card);
                value->setObjectName(QStringLiteral("value"));
                texts->addWidget(value);
                texts->addWidget(
                    makeLabel(m.label, AppTheme::inter(12, QFont::Medium), AppColors::greyText, card));
                row->addLayout(texts, 1);
                m_summaryCards << card;
            }
        }
        for (QWidget *w : std::as_const(m_summaryCards))
            layout->addWidget(w, 1);
    }
}

// ---------------------------------------------------------------- filter

void AdminBooksScreen::setCategories(const std::optional<QList<Category>> &categories)
{
    // Takes the list for the picker. nullopt hides the picker, while an empty list shows it with
    // "All Categories" as its sole entry.
    m_categories = categories;
    m_updating = true;
    m_category->clear();
    if (categories) {
        m_category->addItem(QStringLiteral("All Categories"));
        for (const Category &c : *categories)
            m_category->addItem(c.name + QStringLiteral(" (") + c.code + QLatin1Char(')'), c.id);
        // Restores the choice from the last filter, since clear() lost it. An id that is not in
        // the list gives -1 from findData, which qMax turns into 0, "All Categories".
        const int at = m_filterValue.categoryId ? m_category->findData(*m_filterValue.categoryId) : 0;
        m_category->setCurrentIndex(qMax(0, at));
    }
    m_updating = false;
    m_categoryBox->setVisible(categories.has_value());
    // The number of columns may have changed although the width has not, so layoutFilter must not
    // take its early return.
    m_filterLaidOut = false;
    layoutFilter();
}

// Stores the filter and makes the controls agree with it. If no categories have arrived yet, their
// picker is skipped, and setCategories picks the stored id later. The search text is set on the
// first call alone, so later calls do not overwrite what the user is typing.
void AdminBooksScreen::setFilter(const BooksFilter &filter)
{
    m_filterValue = filter;
    m_updating = true;
    if (!m_filterSeen) {
        // The filter outlives the screen: show the text it searches for.
        m_filterSeen = true;
        m_search->setText(filter.searchQuery);
    }
    if (m_categories) {
        const int at =
            filter.categoryId && !filter.categoryId->isEmpty() ? m_category->findData(*filter.categoryId) : 0;
        m_category->setCurrentIndex(qMax(0, at));
    }
    // An availability that no item carries selects the first one, "All Stock".
    m_availability->setCurrentIndex(qMax(0, m_availability->findData(filter.availability)));
    m_updating = false;
    updatePaginationBar();
}

// Arranges the search field and pickers in one row or, when narrow, with the search field above
// the pickers.
void AdminBooksScreen::layoutFilter()
{
    const int width = m_filter->width() > 0 ? m_filter->width() : 1000;
    const bool row = AdminBooksLayout::filterInRow(width);
    // Changing the arrangement changes the card's height, which sends another resize event to
    // eventFilter and back here. Returning when nothing differs ends that loop and spares needless
    // work on plain resizes.
    if (m_filterLaidOut && row == m_filterRow)
        return;
    m_filterLaidOut = true;
    m_filterRow = row;
    auto *grid = static_cast<QGridLayout *>(m_filter->layout());
    grid->removeWidget(m_search);
    grid->removeWidget(m_categoryBox);
    grid->removeWidget(m_availabilityBox);
    // Stretches belong to the grid's columns and outlast the widgets. With categories the row uses
    // 3, 2, 2 and the narrow form 1, 1, so without this reset the empty third column would keep
    // its 2 and take up space.
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 0);
    grid->setContentsMargins(18, 16, 18, 16);
    grid->setAlignment(Qt::AlignBottom);
    const bool withCategory = m_categories.has_value();
    if (row) {
        grid->setHorizontalSpacing(14);
        grid->addWidget(m_search, 0, 0, Qt::AlignBottom);
        grid->setColumnStretch(0, 3);
        // Availability follows whatever is there: it lands in column 2 beside a category picker
        // and in column 1 without one.
        int col = 1;
        if (withCategory) {
            grid->addWidget(m_categoryBox, 0, col);
            grid->setColumnStretch(col++, 2);
        }
        grid->addWidget(m_availabilityBox, 0, col);
        grid->setColumnStretch(col, 2);
    } else {
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(12);
        // The search field spans as many columns as there are pickers below it.
        grid->addWidget(m_search, 0, 0, 1, withCategory ? 2 : 1);
        int col = 0;
        if (withCategory) {
            grid->addWidget(m_categoryBox, 1, col);
            grid->setColumnStretch(col++, 1);
        }
        grid->addWidget(m_availabilityBox, 1, col);
        grid->setColumnStretch(col, 1);
    }
}

// ---------------------------------------------------------------- catalogue

void AdminBooksScreen::setCatalogueLoading()
{
    // Forgets the old result, and the rebuild hides the page bar because the view is no longer
    // table or cards.
    m_view = CatalogueView::loading;
    m_result.reset();
    rebuildCatalogue();
}

// Shows one page of results. The count covers the whole filtered catalogue while entries hold the
// current page, so entries can be empty although count is above zero.
void AdminBooksScreen::setCatalogue(const BookCatalogueResult &result)
{
    m_result = result;
    // Table stands for "has entries" here; rebuildCatalogue decides between table and cards by
    // width.
    m_view = result.entries.isEmpty() ? CatalogueView::empty : CatalogueView::table;
    rebuildCatalogue();
    // A page past the end (copies left the filter): go to the last page that has copies.
    if (result.entries.isEmpty() && result.count > 0 && m_filterValue.page > 0) {
        // With 41 books left, 20 to a page and page 3 stored, there are 3 pages, so last is 2 and
        // that page is requested.
        const int last = AdminBooksLayout::pageBar(result.count, 0, m_filterValue.pageSize).pages - 1;
        // Asking for the page already stored would repeat the same empty answer, so that case is
        // left out. The signal is queued so that setCatalogue returns to its caller before
        // listeners react, and the call is dropped if the screen is destroyed first.
        if (last != m_filterValue.page)
            QMetaObject::invokeMethod(
                this, [this, last] { emit pageRequested(last); }, Qt::QueuedConnection);
    }
}

void AdminBooksScreen::setCatalogueError(const QString &text)
{
    m_view = CatalogueView::error;
    m_error = text;
    m_result.reset();
    rebuildCatalogue();
}

void AdminBooksScreen::clearCatalogue()
{
    // These pointers lead to widgets about to be deleted, so the list is emptied first.
    m_entryWidgets.clear();
    while (QLayoutItem *item = m_catalogueLayout->takeAt(0)) {
        // Later: the Retry or Register button of the old view may be sending right now.
        if (QWidget *w = item->widget()) {
            // deleteLater leaves the widget alive until control returns to the event loop; hidden,
            // it does not show through the new view in the meantime.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands over the layout item, and spacers have no widget, so the item is deleted in
        // either case.
        delete item;
    }
}

// Replaces the catalogue block with the view that m_view names. The setters call it after changing
// the state, and eventFilter calls it when the width calls for other columns or another form. The
// table and card views read m_result, so it must hold a value whenever m_view is one of them.
void AdminBooksScreen::rebuildCatalogue()
{
    clearCatalogue();
    const int width = m_catalogue->width() > 0 ? m_catalogue->width() : 1000;
    // Remembered so that eventFilter can tell whether a new width would give different columns.
    m_builtWidth = width;
    switch (m_view) {
    case CatalogueView::loading:
        for (int i = 0; i < 4; ++i) {
            m_catalogueLayout->addSpacing(8);
            m_catalogueLayout->addWidget(new SkeletonBox(std::nullopt, 60, 12, m_catalogue));
            m_catalogueLayout->addSpacing(8);
        }
        break;
    case CatalogueView::error: {
        auto *card = new RoundedPanel(m_catalogue);
        card->setObjectName(QStringLiteral("catalogueError"));
        card->setRadius(16);
        card->setFill(AppColors::errorFill);
        card->setBorder(AppColors::withOpacity(AppColors::errorRed, 0.25), 1);
        auto *l = new QVBoxLayout(card);
        l->setContentsMargins(24, 24, 24, 24);
        l->setSpacing(8);
        l->addWidget(new IconView(QStringLiteral("error_outline"), 40, AppColors::errorRed, card), 0,
                     Qt::AlignHCenter);
        l->addWidget(makeLabel(QStringLiteral("Failed to load book catalogue"),
                               AppTheme::inter(16, QFont::Bold), AppColors::errorRed, card, Qt::AlignCenter));
        auto *text =
            makeLabel(m_error, AppTheme::inter(13), AppColors::greyText, card, Qt::AlignCenter, true);
        text->setObjectName(QStringLiteral("errorText"));
        l->addWidget(text);
        auto *retry = new AppButton(QStringLiteral("Retry"), AppButton::Variant::outlined, card);
        retry->setObjectName(QStringLiteral("retryButton"));
        retry->setIconName(QStringLiteral("refresh"));
        retry->setColors(Qt::transparent, AppColors::errorRed);
        connect(retry, &AppButton::clicked, this, &AdminBooksScreen::retryRequested);
        l->addWidget(retry, 0, Qt::AlignHCenter);
        m_catalogueLayout->addWidget(card);
        break;
    }
    case CatalogueView::empty: {
        auto *card = whiteCard(m_catalogue);
        card->setObjectName(QStringLiteral("catalogueEmpty"));
        auto *l = new QVBoxLayout(card);
        l->setContentsMargins(24, 32, 24, 32);
        l->setSpacing(8);
        l->addWidget(new IconView(QStringLiteral("search_off"), 44, AppColors::disabledGrey, card), 0,
                     Qt::AlignHCenter);
        l->addWidget(makeLabel(QStringLiteral("No registered books found"), AppTheme::inter(16, QFont::Bold),
                               AppColors::ink, card, Qt::AlignCenter));
        l->addWidget(makeLabel(QStringLiteral("Try adjusting your search query or filters, or register a new "
                                              "physical book."),
                               AppTheme::inter(13), AppColors::greyText, card, Qt::AlignCenter, true));
        auto *add = new AppButton(QStringLiteral("Register Book"), AppButton::Variant::filled, card);
        add->setIconName(QStringLiteral("add"));
        add->setColors(AppColors::brandGreen, Qt::white);
        add->setRadius(12);
        connect(add, &AppButton::clicked, this, &AdminBooksScreen::registerRequested);
        l->addSpacing(6);
        l->addWidget(add, 0, Qt::AlignHCenter);
        m_catalogueLayout->addWidget(card);
        break;
    }
    case CatalogueView::table:
    case CatalogueView::cards:
        // Both cases choose afresh, so a resize can turn a table into cards and back without new
        // data.
        m_view = AdminBooksLayout::showsTable(width) ? CatalogueView::table : CatalogueView::cards;
        m_catalogueLayout->addWidget(m_view == CatalogueView::table ? buildTable(width) : buildCards());
        break;
    }
    // Comes after the switch because the bar's visibility depends on the final m_view.
    updatePaginationBar();
}

// Builds a heading and one row per entry. Each row has its own layout, so the columns line up
// because all rows use the same fixed widths and spacing, worked out once from the given width.
QWidget *AdminBooksScreen::buildTable(int width)
{
    using namespace AdminBooksLayout;
    const int first = firstColumnWidth(width);
    const int spacing = columnSpacing(width);
    // At 1000 this is 280 + 5 * 52 + 460 = 1000. At 750 both floors apply and give 220 + 5 * 24 +
    // 460 = 800, more than the space there is; the scroll area then lets the user move sideways.
    const int inner = first + spacing * 5 + 460; // rows' margins included

    auto *card = whiteCard(m_catalogue);
    card->setObjectName(QStringLiteral("catalogueTable"));
    auto *cardLayout = new QVBoxLayout(card);
    // One pixel on each side keeps the rows from covering the card's border.
    cardLayout->setContentsMargins(1, 1, 1, 1);
    auto *scroll = new QScrollArea(card);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    cardLayout->addWidget(scroll);
    auto *table = new QWidget;
    table->setMinimumWidth(inner);
    auto *rows = new QVBoxLayout(table);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    // Makes an empty row and returns it with its layout. The 16 px side margins are part of the
    // 460 px, so changing them means changing the spacing formula too.
    auto makeRow = [&](bool heading) {
        auto *row = new QWidget(table);
        if (heading) {
            row->setObjectName(QStringLiteral("headingRow"));
            row->setAttribute(Qt::WA_StyledBackground);
            row->setStyleSheet(
                QStringLiteral("#headingRow { background: %1; }").arg(AppColors::css(AppColors::subtleFill)));
        }
        row->setMaximumHeight(heading ? 48 : 64);
        row->setMinimumHeight(heading ? 44 : 56);
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(16, 0, 16, 0);
        l->setSpacing(spacing);
        return std::pair{row, l};
    };
    // Wraps a widget in a holder of the column's exact width. The stretch after it keeps the
    // widget at the left in its own size, so a short chip does not spread across the column.
    auto cell = [](QHBoxLayout *l, QWidget *w, int widthPx) {
        auto *holder = new QWidget(w->parentWidget());
        holder->setFixedWidth(widthPx);
        auto *hl = new QHBoxLayout(holder);
        hl->setContentsMargins(0, 0, 0, 0);
        w->setParent(holder);
        hl->addWidget(w);
        hl->addStretch();
        l->addWidget(holder);
    };

    {
        auto [row, l] = makeRow(true);
        const QStringList heads = {QStringLiteral("TITLE & AUTHOR"), QStringLiteral("CATEGORY"),
                                   QStringLiteral("BOOK CODE"),      QStringLiteral("PRICE"),
                                   QStringLiteral("AVAILABILITY"),   QStringLiteral("ACTIONS")};
        for (int i = 0; i < heads.size(); ++i) {
            auto *h = makeLabel(heads[i], AppTheme::inter(11, QFont::Bold), AppColors::slateGrey, row);
            cell(l, h, i == 0 ? first : otherColumns[i - 1]);
        }
        l->addStretch();
        rows->addWidget(row);
    }
    for (const BookCatalogueEntry &e : m_result->entries) {
        auto [row, l] = makeRow(false);
        row->setObjectName(QStringLiteral("tableRow"));
        row->setProperty("accessionNumber", e.accessionNumber);
        // Does not go through cell(): these labels ignore their own text width and should take the
        // full column, whereas the stretch in cell() would claim room beside them.
        auto *titleBox = new QWidget(row);
        auto *tl = new QVBoxLayout(titleBox);
        tl->setContentsMargins(0, 6, 0, 6);
        tl->setSpacing(2);
        auto *title = elided(e.title, AppTheme::inter(13, QFont::DemiBold), AppColors::ink, titleBox);
        auto *author = elided(e.author, AppTheme::inter(12), AppColors::greyText, titleBox);
        elide(title);
        elide(author);
        tl->addWidget(title);
        tl->addWidget(author);
        titleBox->setFixedWidth(first);
        l->addWidget(titleBox);
        cell(l, chip(categoryCode(e) + QStringLiteral(" • ") + categoryName(e), row), otherColumns[0]);
        cell(l, codeBox(e.accessionNumber, row), otherColumns[1]);
        cell(l, makeLabel(priceLabel(e.price), AppTheme::inter(13, QFont::Medium), AppColors::ink, row),
             otherColumns[2]);
        cell(l, new CopyStatusBadge(e.status, row), otherColumns[3]);
        auto *open = new QToolButton(row);
        open->setObjectName(QStringLiteral("detailsButton"));
        open->setIcon(MaterialIcons::icon(QStringLiteral("chevron_right"), AppColors::slateGrey, 22));
        open->setToolTip(QStringLiteral("View Details"));
        open->setAutoRaise(true);
        open->setCursor(Qt::PointingHandCursor);
        // Captures the entry by value. A reference into m_result would dangle once a setter
        // replaces or resets the result, while the old row may still exist until deleteLater takes
        // effect.
        connect(open, &QToolButton::clicked, this, [this, e] { emit detailsRequested(e); });
        cell(l, open, otherColumns[4]);
        l->addStretch();
        auto *line = new QWidget(table);
        line->setFixedHeight(1);
        line->setAttribute(Qt::WA_StyledBackground);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::divider)));
        // The line goes above its row, so the first one parts the heading from the entries and
        // none follows the last row.
        rows->addWidget(line);
        rows->addWidget(row);
        m_entryWidgets << row;
    }
    scroll->setWidget(table);
    // The inner area never shows a vertical bar, so it must be tall enough for all rows; the outer
    // page does the vertical scrolling. Room for the horizontal bar is added so that it does not
    // cover the last row when it appears.
    const int height = table->sizeHint().height() + (scroll->horizontalScrollBar()->sizeHint().height());
    scroll->setFixedHeight(height);
    return card;
}

// The narrow form of the same entries, stacked as cards. It takes no width because the layouts
// stretch the cards, which is why eventFilter rebuilds this view only when the table form becomes
// possible.
QWidget *AdminBooksScreen::buildCards()
{
    auto *list = new QWidget(m_catalogue);
    list->setObjectName(QStringLiteral("catalogueCards"));
    auto *l = new QVBoxLayout(list);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    for (const BookCatalogueEntry &e : m_result->entries) {
        auto *card = whiteCard(list);
        card->setObjectName(QStringLiteral("entryCard"));
        card->setProperty("accessionNumber", e.accessionNumber);
        auto *cl = new QVBoxLayout(card);
        cl->setContentsMargins(16, 14, 16, 14);
        cl->setSpacing(8);
        auto *top = new QHBoxLayout;
        auto *title = elided(e.title, AppTheme::inter(14, QFont::Bold), AppColors::ink, card);
        // The title has to give way to the category chip beside it, so it is cut to the room that
        // is left.
        elide(title);
        top->addWidget(title, 1);
        top->addWidget(chip(categoryCode(e), card));
        cl->addLayout(top);
        cl->addWidget(
            makeLabel(QStringLiteral("by ") + e.author, AppTheme::inter(12), AppColors::greyText, card));
        auto *codeRow = new QHBoxLayout;
        codeRow->addWidget(
            makeLabel(QStringLiteral("Book Code: "), AppTheme::inter(12), AppColors::greyText, card));
        codeRow->addWidget(codeBox(e.accessionNumber, card));
        codeRow->addStretch();
        codeRow->addWidget(
            makeLabel(priceLabel(e.price), AppTheme::inter(13, QFont::DemiBold), AppColors::ink, card));
        cl->addLayout(codeRow);
        auto *line = new QWidget(card);
        line->setFixedHeight(1);
        line->setAttribute(Qt::WA_StyledBackground);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::divider)));
        cl->addWidget(line);
        auto *bottom = new QHBoxLayout;
        bottom->addWidget(new CopyStatusBadge(e.status, card));
        bottom->addStretch();
        auto *details = new AppButton(QStringLiteral("Details"), AppButton::Variant::text, card);
        details->setObjectName(QStringLiteral("detailsButton"));
        details->setColors(Qt::transparent, AppColors::statusIssued);
        // The entry is copied here for the same reason as in buildTable.
        connect(details, &AppButton::clicked, this, [this, e] { emit detailsRequested(e); });
        bottom->addWidget(details);
        cl->addLayout(bottom);
        l->addWidget(card);
        m_entryWidgets << card;
    }
    return list;
}

// ---------------------------------------------------------------- pagination

QWidget *AdminBooksScreen::buildPaginationBar()
{
    // Creates the bar without a parent and with empty texts; the constructor places it, and
    // updatePaginationBar fills it in.
    auto *bar = whiteCard();
    m_pageBar = bar;
    bar->setObjectName(QStringLiteral("paginationBar"));
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(16, 10, 16, 10);
    m_showing = makeLabel(QString(), AppTheme::inter(13), AppColors::greyText, bar);
    l->addWidget(m_showing);
    l->addStretch();
    m_prev = new AppButton(QString(), AppButton::Variant::outlined, bar);
    m_prev->setObjectName(QStringLiteral("previousPage"));
    m_prev->setIconName(QStringLiteral("chevron_left"));
    m_prev->setToolTip(QStringLiteral("Previous page"));
    m_pageText = makeLabel(QString(), AppTheme::inter(13, QFont::DemiBold), AppColors::ink, bar);
    m_next = new AppButton(QString(), AppButton::Variant::outlined, bar);
    m_next->setObjectName(QStringLiteral("nextPage"));
    m_next->setIconName(QStringLiteral("chevron_right"));
    m_next->setToolTip(QStringLiteral("Next page"));
    l->addWidget(m_prev);
    l->addWidget(m_pageText);
    l->addWidget(m_next);
    // Asks for the neighbouring page without changing m_filterValue. The numbers move on when
    // setFilter brings the new page, and the enabled states set in updatePaginationBar keep the
    // request within the existing pages.
    connect(m_prev, &AppButton::clicked, this, [this] { emit pageRequested(m_filterValue.page - 1); });
    connect(m_next, &AppButton::clicked, this, [this] { emit pageRequested(m_filterValue.page + 1); });
    // Hidden until there are entries on more than one page.
    bar->hide();
    return bar;
}

// Brings texts, buttons and visibility in line with the stored filter and result. It runs after
// either of them changes, from setFilter and at the end of rebuildCatalogue.
void AdminBooksScreen::updatePaginationBar()
{
    // Covers a call made before the bar exists.
    if (!m_pageBar)
        return;
    const bool withEntries = m_view == CatalogueView::table || m_view == CatalogueView::cards;
    // With no result the count is 0, so there are 0 pages and shown is false.
    const AdminBooksLayout::PageBar bar =
        AdminBooksLayout::pageBar(m_result ? m_result->count : 0, m_filterValue.page, m_filterValue.pageSize);
    m_pageBar->setVisible(withEntries && bar.shown);
    m_showing->setText(bar.showing());
    m_pageText->setText(bar.pageText());
    m_prev->setEnabled(bar.previous);
    m_next->setEnabled(bar.next);
}

// ---------------------------------------------------------------- events

void AdminBooksScreen::keyPressEvent(QKeyEvent *e)
{
    // Reaches the screen when it has the focus, or when a focused child passes the key up. Other
    // keys go on to QWidget, so parents can still use them.
    if (e->key() == Qt::Key_F5) {
        emit refreshRequested();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Reacts to the width changes of the three watched blocks and leaves the event itself untouched.
// The totals are laid out again just when they must switch between row and column, as that call
// deletes and recreates their cards.
bool AdminBooksScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_summary && !m_summaryLoading && m_summaryValue &&
            AdminBooksLayout::summaryInRow(m_summary->width()) != m_summaryRow)
            layoutSummary();
        else if (watched == m_filter)
            layoutFilter();
        else if (watched == m_catalogue &&
                 (m_view == CatalogueView::table || m_view == CatalogueView::cards)) {
            // Compares what the new width would give with what was built. From 1000 to 1003 the
            // first column stays 280 and the gap 52, so nothing happens; at 1005 the first column
            // becomes 281 and the table is rebuilt. Cards are rebuilt solely on the change to a
            // table.
            const int width = m_catalogue->width();
            const bool table = AdminBooksLayout::showsTable(width);
            if (table != (m_view == CatalogueView::table) ||
                (table &&
                 AdminBooksLayout::columnSpacing(width) != AdminBooksLayout::columnSpacing(m_builtWidth)) ||
                (table && AdminBooksLayout::firstColumnWidth(width) !=
                              AdminBooksLayout::firstColumnWidth(m_builtWidth)))
                rebuildCatalogue();
        }
    }
    return QWidget::eventFilter(watched, event);
}
