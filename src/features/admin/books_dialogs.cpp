/*
 * Builds the staff catalogue page and its details, edit and register dialogs, and connects them to
 * the state container. Container values reach the widgets through watches, and widget signals go
 * back as filter changes, invalidations or detached coroutines that call the books repository. A
 * successful write invalidates the catalogue and the summary, so the page and the dialogs need not
 * know each other. The coroutines hold their dialog in a QPointer, because it can be closed while
 * a repository call is pending, whereas the container must outlive every widget and coroutine
 * here.
 */
#include "features/admin/books_dialogs.h"

#include "core/state/subscriptions.h"
#include "features/admin/providers/books_provider.h"
#include "features/admin/screens/admin_books_screen.h"
#include "features/admin/widgets/book_details_dialog.h"
#include "features/admin/widgets/edit_book_dialog.h"
#include "features/admin/widgets/register_book_dialog.h"

#include <async/detach.h>
#include <async/exception.h>
#include <state/container.h>

#include <QPointer>

using pagora::state::Container;

namespace {

// Coroutines take everything as parameters: a capturing lambda's frame is gone after its first resume.

QCoro::Task<> changeStatus(Container *c, QPointer<BookDetailsDialog> dialog, QString accession,
                           CopyStatus status)
{
    // A refusal and an exception take different paths: a result without success still goes to
    // statusChangeFinished but invalidates nothing, while a throw ends in statusChangeFailed.
    try {
        auto repo = c->read(booksRepositoryProvider);
        const BookActionResult result = co_await repo->updateBookStatus(accession, status);
        if (result.success) {
            c->invalidate(bookCatalogueProvider);
            c->invalidate(catalogSummaryProvider);
        }
        // The QPointer is null once the dialog has been destroyed during the await. The
        // invalidations above do not depend on it, so the page behind still learns of the change.
        if (dialog)
            dialog->statusChangeFinished(result);
    } catch (const std::exception &e) {
        if (dialog)
            dialog->statusChangeFailed(pagora::errorText(e));
    }
}

// Saves the edited fields and hands the dialog the entry the repository returned, not the one it
// sent. The container is refreshed first, so closing the dialog early costs just the message.
QCoro::Task<> saveEdit(Container *c, QPointer<EditBookDialog> dialog, BookEdit edit)
{
    try {
        auto repo = c->read(booksRepositoryProvider);
        BookCatalogueEntry entry = co_await repo->updateBook(edit);
        c->invalidate(bookCatalogueProvider);
        c->invalidate(catalogSummaryProvider);
        // The updated entry names its category by id only: carry the chosen record.
        if (!entry.category) {
            // Looks in the categories already held and starts no load: while they are loading or
            // have failed there is no list, and the entry keeps its empty category. With
            // categoryId "c2" and a held list of c1 and c2, the c2 record is copied in. The list
            // pointer is used up before the coroutine could suspend again.
            if (const QList<Category> *list = c->read(categoriesProvider).valueOrNull())
                for (const Category &cat : *list)
                    if (cat.id == entry.categoryId)
                        entry.category = cat;
        }
        if (dialog)
            dialog->saveSucceeded(entry);
    } catch (const std::exception &e) {
        if (dialog)
            dialog->saveFailed(pagora::errorText(e));
    }
}

// Asks for the next accession number of one category. Requests can overlap when the choice changes
// quickly, so the id travels back with the code and setPreview can tell which category an answer
// belongs to.
QCoro::Task<> loadPreview(Container *c, QPointer<RegisterBookDialog> dialog, QString categoryId)
{
    std::optional<QString> code;
    // A failed preview is not reported to the user, since it blocks nothing: registerCopy sends
    // the registration without using this code.
    try {
        auto repo = c->read(booksRepositoryProvider);
        code = co_await repo->previewNextAccessionNumber(categoryId);
    } catch (const std::exception &) {
        co_return; // the card keeps the local code
    }
    if (dialog)
        dialog->setPreview(categoryId, code);
}

// Registers one copy, then reports the new entry to the dialog. Unlike a status change or an edit,
// it also invalidates the categories.
QCoro::Task<> registerCopy(Container *c, QPointer<RegisterBookDialog> dialog, BookRegistration registration)
{
    try {
        auto repo = c->read(booksRepositoryProvider);
        const BookCatalogueEntry entry = co_await repo->registerBook(registration);
        // Also when the dialog was closed meanwhile: the copy exists.
        c->invalidate(bookCatalogueProvider);
        c->invalidate(catalogSummaryProvider);
        c->invalidate(categoriesProvider);
        if (dialog)
            dialog->registrationSucceeded(entry);
    } catch (const std::exception &e) {
        if (dialog)
            dialog->registrationFailed(pagora::errorText(e));
    }
}

// Shared by the edit and register dialogs. It is a template because it needs nothing but three
// methods of the same names: setCategories, setCategoriesFailed and setCategoriesLoading. The
// callbacks keep a plain pointer, so the watch has to be held in the dialog's own Subscriptions
// and must not outlive it.
template <class Dialog> void watchCategories(Container &c, Dialog *dialog)
{
    Subscriptions::of(dialog).add(c.watch(categoriesProvider, [dialog](const auto &value) {
        value.when([dialog](const QList<Category> &list) { dialog->setCategories(list); },
                   [dialog](const QString &text, std::exception_ptr) { dialog->setCategoriesFailed(text); },
                   [dialog] { dialog->setCategoriesLoading(); });
    }));
}

} // namespace

// Returns the page without a parent, so the caller has to take ownership. The lambdas keep a
// reference to the container, which must stay alive as long as the page.
AdminBooksScreen *buildBooksScreen(Container &c)
{
    auto *page = new AdminBooksScreen;
    auto &subs = Subscriptions::of(page);
    // The filter makes a round trip: the page's signals below write to the notifier, and the
    // resulting filter comes back here. The provider stays the one source for what the page shows
    // as chosen.
    subs.add(c.watch(booksFilterProvider, [page](const BooksFilter &f) { page->setFilter(f); }));
    subs.add(c.watch(catalogSummaryProvider, [page](const auto &value) {
        value.when([page](const CatalogSummary &s) { page->setSummary(s); },
                   [page](const QString &, std::exception_ptr) { page->setSummaryFailed(); },
                   [page] { page->setSummaryLoading(); });
    }));
    // Loading and failure both arrive as nullopt, so the page cannot tell them apart here. An
    // empty list is a different case: the categories loaded and there are none.
    subs.add(c.watch(categoriesProvider, [page](const auto &value) {
        value.when([page](const QList<Category> &list) { page->setCategories(list); },
                   [page](const QString &, std::exception_ptr) { page->setCategories(std::nullopt); },
                   [page] { page->setCategories(std::nullopt); });
    }));
    subs.add(c.watch(bookCatalogueProvider, [page](const auto &value) {
        value.when([page](const BookCatalogueResult &r) { page->setCatalogue(r); },
                   [page](const QString &text, std::exception_ptr) { page->setCatalogueError(text); },
                   [page] { page->setCatalogueLoading(); });
    }));
    QObject::connect(page, &AdminBooksScreen::searchChanged, page,
                     [&c](const QString &text) { c.notifier(booksFilterProvider).setSearchQuery(text); });
    // A nullopt id is passed on unchanged as the choice of no particular category.
    QObject::connect(page, &AdminBooksScreen::categoryChosen, page, [&c](const std::optional<QString> &id) {
        c.notifier(booksFilterProvider).setCategory(id);
    });
    QObject::connect(page, &AdminBooksScreen::availabilityChosen, page, [&c](const QString &availability) {
        c.notifier(booksFilterProvider).setAvailability(availability);
    });
    QObject::connect(page, &AdminBooksScreen::pageRequested, page,
                     [&c](int p) { c.notifier(booksFilterProvider).setPage(p); });
    // Refresh covers the three data sources of the page but leaves the filter alone, so the same
    // search and page number are asked for again. Retry below repeats just the catalogue query.
    QObject::connect(page, &AdminBooksScreen::refreshRequested, page, [&c] {
        c.invalidate(bookCatalogueProvider);
        c.invalidate(catalogSummaryProvider);
        c.invalidate(categoriesProvider);
    });
    QObject::connect(page, &AdminBooksScreen::retryRequested, page,
                     [&c] { c.invalidate(bookCatalogueProvider); });
    QObject::connect(page, &AdminBooksScreen::detailsRequested, page,
                     [&c, page](const BookCatalogueEntry &e) { openBookDetails(c, page, e); });
    QObject::connect(page, &AdminBooksScreen::registerRequested, page,
                     [&c, page] { openRegisterBook(c, page); });
    return page;
}

// Opens the details over the anchor and returns at once, with the dialog still on screen. The
// entry is a snapshot: it changes when an edit is saved, through setCurrentBook below.
BookDetailsDialog *openBookDetails(Container &c, QWidget *anchor, const BookCatalogueEntry &entry)
{
    auto *dialog = new BookDetailsDialog(anchor, entry);
    // The accession number never changes, so one watch serves the dialog's whole life.
    Subscriptions::of(dialog).add(
        c.watch(bookCirculationDetailsProvider(entry.accessionNumber), [dialog](const auto &value) {
            value.when([dialog](const BookCirculationDetails &d) { dialog->setCirculation(d); },
                       [dialog](const QString &, std::exception_ptr) { dialog->setCirculationFailed(); },
                       [dialog] { dialog->setCirculationLoading(); });
        }));
    // The plain dialog pointer turns into a QPointer as the coroutine is called, while the dialog
    // is certainly alive because it is the sender.
    QObject::connect(dialog, &BookDetailsDialog::statusChosen, dialog,
                     [&c, dialog](const QString &accession, CopyStatus status) {
                         pagora::detach(changeStatus(&c, dialog, accession, status));
                     });
    // The edit dialog is anchored on the details dialog, so it goes when the details go.
    // Connecting after openEditBook has shown it is early enough, because QDialog::open returns
    // without waiting for the user.
    QObject::connect(dialog, &BookDetailsDialog::editRequested, dialog,
                     [&c, dialog](const BookCatalogueEntry &e) {
                         EditBookDialog *edit = openEditBook(c, dialog, e);
                         QObject::connect(edit, &EditBookDialog::closedWith, dialog,
                                          [dialog](const std::optional<BookCatalogueEntry> &updated) {
                                              // No value means the edit closed without a saved
                                              // entry, and the details keep what they show.
                                              if (updated)
                                                  dialog->setCurrentBook(*updated);
                                          });
                     });
    dialog->open();
    return dialog;
}

// Also usable on its own: the caller that needs the saved entry listens to closedWith on the
// returned dialog, as openBookDetails does.
EditBookDialog *openEditBook(Container &c, QWidget *anchor, const BookCatalogueEntry &entry)
{
    auto *dialog = new EditBookDialog(anchor, entry);
    watchCategories(c, dialog);
    QObject::connect(dialog, &EditBookDialog::saveRequested, dialog,
                     [&c, dialog](const BookEdit &edit) { pagora::detach(saveEdit(&c, dialog, edit)); });
    dialog->open();
    return dialog;
}

// One dialog can register several copies in a row, so the connections stay in place after a
// success instead of ending with the first one.
RegisterBookDialog *openRegisterBook(Container &c, QWidget *anchor)
{
    auto *dialog = new RegisterBookDialog(anchor);
    watchCategories(c, dialog);
    QObject::connect(dialog, &RegisterBookDialog::previewRequested, dialog,
                     [&c, dialog](const QString &id) { pagora::detach(loadPreview(&c, dialog, id)); });
    QObject::connect(
        dialog, &RegisterBookDialog::registerRequested, dialog,
        [&c, dialog](const BookRegistration &r) { pagora::detach(registerCopy(&c, dialog, r)); });
    // Before the next copy the categories are invalidated once more, and the watch set above
    // brings the new list into the same dialog.
    QObject::connect(dialog, &RegisterBookDialog::anotherRequested, dialog,
                     [&c] { c.invalidate(categoriesProvider); });
    dialog->open();
    return dialog;
}
