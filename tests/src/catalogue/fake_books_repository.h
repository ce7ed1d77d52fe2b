/*
 * Answers book repository calls from public fields that a test fills in, and logs several kinds of
 * call in lists the test can read afterwards. A call is logged before its wait or configured
 * failure, so the lists also hold requests that are still pending or end in an exception. The
 * calls are coroutines, so a configured failure reaches the caller when it awaits the task. Writes
 * return a plausible result but do not change what the catalogue pages show.
 */
#pragma once

// A catalogue repository in memory for the offscreen screen and dialog tests: pages of
// generated copies, recorded calls, and previews that answer after a chosen delay.
#include "async/exception.h"
#include "features/admin/repositories/books_repository.h"

#include <QCoroTimer>
#include <QMap>
#include <chrono>

inline Category testCategory(const QString &id, const QString &code, int sequence)
{
    Category c;
    c.id = id;
    c.code = code;
    c.name = code + QStringLiteral(" Books");
    c.currentSequence = sequence;
    return c;
}

// Zero-pads the number to at least two digits: 5 gives GEN-05, while 101 gives GEN-101. The id,
// title and author come from the same number, so a test can predict the whole row from it.
inline BookCatalogueEntry testEntry(int n, CopyStatus status = CopyStatus::available)
{
    BookCatalogueEntry e;
    e.accessionNumber = QStringLiteral("GEN-%1").arg(n, 2, 10, QLatin1Char('0'));
    e.titleId = QStringLiteral("t%1").arg(n);
    e.title = QStringLiteral("Title %1").arg(n);
    e.author = QStringLiteral("Author %1").arg(n);
    e.price = 250;
    e.categoryId = QStringLiteral("c1");
    e.category = testCategory(QStringLiteral("c1"), QStringLiteral("GEN"), 45);
    e.status = status;
    return e;
}

// The delayed calls read members again after their wait, so the object must outlive every task
// still pending on it.
class FakeBooksRepository : public BooksRepository {
public:
    // Sets both the reported total and how many rows the pages generate; changing it between
    // fetches makes the catalogue grow or shrink.
    int copies = 45;
    std::optional<QString> catalogueFailure, summaryFailure, categoriesFailure;
    QList<BooksFilter> queries;
    // The sequences cover a plain step, a growing digit count and a category with no copies yet:
    // their previews end in P8, P100 and P1.
    QList<Category> categoryList{testCategory(QStringLiteral("c1"), QStringLiteral("GEN"), 7),
                                 testCategory(QStringLiteral("c2"), QStringLiteral("HAD"), 99),
                                 testCategory(QStringLiteral("c3"), QStringLiteral("FIQ"), 0)};
    BookCirculationDetails circulation;
    // Categories absent from the map answer without a wait. A long delay for one category and none
    // for another makes the earlier request finish last, which is how a test can produce a late,
    // outdated answer.
    QMap<QString, int> previewDelayMs; // by category id
    QStringList previewCalls;
    QList<BookEdit> edits;
    int editDelayMs = 0;
    std::optional<QString> editFailure;
    QList<BookRegistration> registrations;
    QList<std::pair<QString, CopyStatus>> statusCalls;
    std::optional<BookActionResult> statusResult; // default: ok with the stored message

    // Only paging is applied; the other filter settings are merely recorded in queries. Rows count
    // down from the highest number: with 45 copies and a page size of 20, page 2 runs i from 40 to
    // 44 and yields GEN-05 to GEN-01. A page past the end has no rows but still reports the full
    // count.
    QCoro::Task<BookCatalogueResult> fetchCatalogue(BooksFilter filter) override
    {
        queries << filter;
        if (catalogueFailure)
            throw pagora::Exception(*catalogueFailure);
        BookCatalogueResult r;
        r.count = copies;
        for (int i = filter.page * filter.pageSize; i < qMin(copies, (filter.page + 1) * filter.pageSize);
             ++i)
            r.entries << testEntry(copies - i);
        co_return r;
    }
    QCoro::Task<CatalogSummary> fetchCatalogSummary() override
    {
        if (summaryFailure)
            throw pagora::Exception(*summaryFailure);
        co_return CatalogSummary{12, copies, 30, 15};
    }
    // Copies: co_return of a member would move it away.
    QCoro::Task<QList<Category>> fetchCategories() override
    {
        if (categoriesFailure)
            throw pagora::Exception(*categoriesFailure);
        QList<Category> list = categoryList;
        co_return list;
    }
    QCoro::Task<QList<BookCopy>> fetchBookCopies(QString) override { co_return {}; }
    QCoro::Task<BookCirculationDetails> fetchBookCirculationDetails(QString) override
    {
        co_return circulation;
    }
    QCoro::Task<std::optional<QString>> previewNextAccessionNumber(QString categoryId) override
    {
        previewCalls << categoryId;
        const int delay = previewDelayMs.value(categoryId, 0);
        if (delay > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
        // The code is built after the wait, so it reflects categoryList as it stands at that
        // moment. An id that matches no category leaves the result empty.
        std::optional<QString> code;
        for (const Category &c : categoryList)
            if (c.id == categoryId)
                code = c.code + QStringLiteral("-P%1").arg(c.currentSequence + 1);
        co_return code;
    }
    QCoro::Task<BookCatalogueEntry> registerBook(BookRegistration registration) override
    {
        registrations << registration;
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        // The size already includes this registration, so the first one becomes GEN-101, well
        // clear of the 45 default rows.
        BookCatalogueEntry e = testEntry(100 + int(registrations.size()));
        e.title = registration.title.trimmed();
        e.author = registration.author.trimmed();
        e.location = registration.location.isEmpty() ? std::nullopt : std::optional(registration.location);
        co_return e;
    }
    QCoro::Task<QString> generateAccessionNumber(QString) override { co_return QString(); }
    QCoro::Task<BookCatalogueEntry> updateBook(BookEdit edit) override
    {
        edits << edit;
        co_await QCoro::sleepFor(std::chrono::milliseconds(editDelayMs));
        // Checked after the wait, so a test can set the failure while the edit is still in flight.
        if (editFailure)
            throw pagora::Exception(*editFailure);
        BookCatalogueEntry e = testEntry(1);
        e.accessionNumber = edit.accessionNumber;
        e.title = edit.title.trimmed();
        e.author = edit.author.trimmed();
        e.categoryId = edit.categoryId;
        // The generated row embeds category c1, which could contradict the edited categoryId, so
        // the answer carries the id alone.
        e.category.reset();
        e.location = edit.location.isEmpty() ? std::nullopt : std::optional(edit.location);
        e.condition = edit.condition;
        co_return e;
    }
    QCoro::Task<BookActionResult> updateBookStatus(QString accession, CopyStatus status) override
    {
        statusCalls.append({accession, status});
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (statusResult) {
            BookActionResult result = *statusResult;
            co_return result;
        }
        co_return BookActionResult::ok(QStringLiteral("Book status updated to ") +
                                       CopyStatuses::label(status) + QLatin1Char('.'));
    }
    QCoro::Task<BookDeletionEligibility> checkBookDeletionEligibility(QString) override { co_return {}; }
    QCoro::Task<BookActionResult> deleteBook(QString) override
    {
        co_return BookActionResult::fail(QString());
    }
};
