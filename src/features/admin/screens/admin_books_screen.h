#pragma once

#include "features/admin/models/book_models.h"
#include "features/admin/repositories/books_repository.h"

#include <QWidget>

#include <optional>

class AppTextField;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class AppButton;

// Widths and figures of the catalogue page, each taken from its own section's width.
namespace AdminBooksLayout {
// Summary cards side by side from 600 px, the filter controls in one row from 800 px, the table
// (else cards) from 850 px.
inline bool summaryInRow(int width)
{
    return width >= 600;
}
inline bool filterInRow(int width)
{
    return width >= 800;
}
inline bool showsTable(int width)
{
    return width >= 850;
}
// The title column: max(0.28 w, 220).
int firstColumnWidth(int width);
// Between columns: max((w - first column - 460) / 5, 24).
int columnSpacing(int width);

struct PageBar {
    bool shown = false; // more than one page
    int from = 0, to = 0, count = 0;
    int page = 0, pages = 0; // zero-based page, page count
    bool previous = false, next = false;
    QString showing() const;  // "Showing 1 - 20 of 45 books"
    QString pageText() const; // "Page 1 of 3"
};
PageBar pageBar(int count, int page, int pageSize);
} // namespace AdminBooksLayout

// The staff catalogue: counts, search and filters, one page of copies as a table or cards, and
// the pagination bar. Passive: it shows what its setters give and reports intent by signals.
class AdminBooksScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminBooksScreen(QWidget *parent = nullptr);

    void setSummaryLoading();
    void setSummary(const CatalogSummary &summary);
    void setSummaryFailed();
    // None while loading or after a failure: the category drop-down is absent.
    void setCategories(const std::optional<QList<Category>> &categories);
    // The first filter also fills the search field.
    void setFilter(const BooksFilter &filter);
    void setCatalogueLoading();
    void setCatalogue(const BookCatalogueResult &result);
    void setCatalogueError(const QString &text);

    // For tests and shots.
    AppTextField *searchField() const { return m_search; }
    QComboBox *categoryBox() const { return m_category; }
    QComboBox *availabilityBox() const { return m_availability; }
    enum class CatalogueView { loading, error, empty, table, cards };
    CatalogueView catalogueView() const { return m_view; }
    QWidget *paginationBar() const { return m_pageBar; }
    QLabel *showingLabel() const { return m_showing; }
    QLabel *pageLabel() const { return m_pageText; }
    AppButton *previousButton() const { return m_prev; }
    AppButton *nextButton() const { return m_next; }
    QWidget *summarySection() const { return m_summary; }
    QWidget *filterSection() const { return m_filter; }
    QWidget *catalogueSection() const { return m_catalogue; }
    bool summaryInRow() const { return m_summaryRow; }
    bool filterInRow() const { return m_filterRow; }
    // Rows of the table or cards of the list, in order.
    QList<QWidget *> entryWidgets() const { return m_entryWidgets; }

signals:
    void searchChanged(const QString &text);
    void categoryChosen(const std::optional<QString> &categoryId);
    void availabilityChosen(const QString &availability);
    void pageRequested(int page);
    void refreshRequested();
    void retryRequested();
    void detailsRequested(const BookCatalogueEntry &entry);
    void registerRequested();

protected:
    void keyPressEvent(QKeyEvent *) override;
    bool eventFilter(QObject *, QEvent *) override;

private:
    QWidget *buildHeader();
    void layoutSummary();
    void layoutFilter();
    void rebuildCatalogue();
    QWidget *buildTable(int width);
    QWidget *buildCards();
    QWidget *buildPaginationBar();
    void updatePaginationBar();
    void clearCatalogue();

    QScrollArea *m_scroll;
    QWidget *m_summary;
    QList<QWidget *> m_summaryCards;
    std::optional<CatalogSummary> m_summaryValue;
    bool m_summaryLoading = true;
    bool m_summaryRow = true;

    QWidget *m_filter;
    AppTextField *m_search;
    QToolButton *m_clear;
    QWidget *m_categoryBox;
    QComboBox *m_category;
    QWidget *m_availabilityBox;
    QComboBox *m_availability;
    bool m_filterRow = true;
    bool m_filterLaidOut = false;
    bool m_filterSeen = false;
    bool m_updating = false;
    BooksFilter m_filterValue;
    std::optional<QList<Category>> m_categories;

    QWidget *m_catalogue;
    QVBoxLayout *m_catalogueLayout;
    CatalogueView m_view = CatalogueView::loading;
    std::optional<BookCatalogueResult> m_result;
    QString m_error;
    int m_builtWidth = -1;
    QList<QWidget *> m_entryWidgets;

    QWidget *m_pageBar = nullptr;
    QLabel *m_showing = nullptr;
    QLabel *m_pageText = nullptr;
    AppButton *m_prev = nullptr;
    AppButton *m_next = nullptr;
};
