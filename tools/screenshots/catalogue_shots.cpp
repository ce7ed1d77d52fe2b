// The staff catalogue page and its dialogs over a catalogue in memory, built through the route
// table inside the staff shell.
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "features/admin/providers/books_provider.h"
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/screens/admin_books_screen.h"
#include "features/admin/widgets/book_details_dialog.h"
#include "features/admin/widgets/book_form.h"
#include "features/admin/widgets/edit_book_dialog.h"
#include "features/admin/widgets/register_book_dialog.h"
#include "features/auth/providers/auth_notifier.h"
#include "sample_data.h"
#include "shots.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QToolButton>

namespace {

using shots::Shot;

// Builds screenshots of the staff catalogue page and its dialogs on top of a repository that
// answers from fixed sample data. base() signs in an admin, installs its own ShotRepository with
// the given circulation details, and builds the page by route. The prepare steps then drive the
// real widgets: they open a copy's details by row, click buttons and fill in forms. The repository
// answers through coroutines, so these steps keep the event loop running for a moment before they
// look for rows or dialogs.
Category category(const char *id, const char *code, const char *name, int sequence)
{
    Category c;
    c.id = QString::fromUtf8(id);
    c.code = QString::fromUtf8(code);
    c.name = QString::fromUtf8(name);
    c.currentSequence = sequence;
    return c;
}

// The order matters: page() takes the categories in turn, and registerBook() uses the first one.
QList<Category> categories()
{
    return {category("c3", "TAF", "Tafsir", 12), category("c2", "HAD", "Hadith", 31),
            category("c1", "GEN", "General", 7)};
}

// A null location leaves that field at its default. The title id comes from the code, so TAF-40
// gets TAF-40-t.
BookCatalogueEntry entry(const char *code, const char *title, const char *author, const Category &cat,
                         double price, CopyStatus status, const char *location = nullptr)
{
    BookCatalogueEntry e;
    e.accessionNumber = QString::fromUtf8(code);
    e.titleId = e.accessionNumber + QStringLiteral("-t");
    e.title = QString::fromUtf8(title);
    e.author = QString::fromUtf8(author);
    e.price = price;
    e.categoryId = cat.id;
    e.category = cat;
    e.publisher = QStringLiteral("Darussalam");
    e.language = QStringLiteral("Arabic");
    e.subject = QStringLiteral("Hadith");
    e.isbn = QStringLiteral("978-0-123456-47-2");
    if (location)
        e.location = QString::fromUtf8(location);
    e.condition = QStringLiteral("GOOD");
    e.status = status;
    return e;
}

BookCatalogueResult page()
{
    const QList<Category> cats = categories();
    const char *titles[][2] = {
        {"Riyad as-Salihin", "Imam an-Nawawi"},
        {"Sahih al-Bukhari, Volume 1", "Muhammad al-Bukhari"},
        {"Tafsir Ibn Kathir (Abridged)", "Ismail ibn Kathir"},
        {"The Sealed Nectar", "Safiur Rahman Mubarakpuri"},
        {"Bulugh al-Maram", "Ibn Hajar al-Asqalani"},
        {"Introduction to the Sciences of the Quran", "Yasir Qadhi"},
        {"Fortress of the Muslim", "Said bin Ali al-Qahtani"},
        {"Al-Muwatta", "Imam Malik"},
    };
    // The shots open rows by position and rely on the first three statuses: row 0 is available,
    // row 1 issued and row 2 reserved.
    const CopyStatus statuses[] = {CopyStatus::available, CopyStatus::issued,  CopyStatus::reserved,
                                   CopyStatus::available, CopyStatus::damaged, CopyStatus::lost,
                                   CopyStatus::available, CopyStatus::issued};
    BookCatalogueResult r;
    // Larger than the eight entries returned, so the page shows part of a bigger result.
    r.count = 45;
    for (int i = 0; i < 8; ++i) {
        // Categories repeat every three rows while the number counts down: row 0 is TAF-40, row 1
        // HAD-39, row 2 GEN-38 and row 7 HAD-33. The number changes on every row, so no code
        // repeats.
        const Category &c = cats[i % 3];
        const QString code = c.code + QStringLiteral("-%1").arg(40 - i, 2, 10, QLatin1Char('0'));
        // The temporary byte array lives until the end of this statement, long enough for entry()
        // to copy the text. Prices rise by 35 a row, from 180 to 425.
        r.entries << entry(code.toUtf8().constData(), titles[i][0], titles[i][1], c, 180 + 35 * i,
                           statuses[i], "Shelf A-1");
    }
    return r;
}

// The catalogue in memory behind the shots; a status change is refused for the banner shot.
class ShotRepository : public BooksRepository {
public:
    // Set by base() before the page exists. The same details are returned for any copy, so a shot
    // has to open a row whose status fits them.
    BookCirculationDetails circulation;
    QCoro::Task<BookCatalogueResult> fetchCatalogue(BooksFilter) override { co_return page(); }
    QCoro::Task<CatalogSummary> fetchCatalogSummary() override
    {
        co_return CatalogSummary{312, 1240, 1085, 142};
    }
    QCoro::Task<QList<Category>> fetchCategories() override { co_return categories(); }
    QCoro::Task<QList<BookCopy>> fetchBookCopies(QString) override { co_return {}; }
    QCoro::Task<BookCirculationDetails> fetchBookCirculationDetails(QString) override
    {
        BookCirculationDetails d = circulation;
        co_return d;
    }
    // Gives the number after the category's current sequence, padded to at least two digits: c3
    // stands at 12, so it gives TAF-13. An unknown id gives no value.
    QCoro::Task<std::optional<QString>> previewNextAccessionNumber(QString id) override
    {
        std::optional<QString> code;
        for (const Category &c : categories())
            if (c.id == id)
                code = c.code + QStringLiteral("-%1").arg(c.currentSequence + 1, 2, 10, QLatin1Char('0'));
        co_return code;
    }
    // Keeps the title, author, location and price that were entered, but the code is always
    // TAF-13, the number previewed for the first category. Nothing is stored, so a later fetch
    // returns the same eight entries.
    QCoro::Task<BookCatalogueEntry> registerBook(BookRegistration r) override
    {
        BookCatalogueEntry e = entry("TAF-13", "", "", categories()[0], r.price, CopyStatus::available);
        e.title = r.title;
        e.author = r.author;
        e.location = r.location;
        co_return e;
    }
    QCoro::Task<QString> generateAccessionNumber(QString) override { co_return QString(); }
    QCoro::Task<BookCatalogueEntry> updateBook(BookEdit) override { co_return page().entries[0]; }
    // Refuses any change, whatever the copy or status. The banner shot depends on this message.
    QCoro::Task<BookActionResult> updateBookStatus(QString, CopyStatus) override
    {
        co_return BookActionResult::fail(QStringLiteral(
            "Status update failed: This copy is on loan. Return it at the circulation desk first."));
    }
    QCoro::Task<BookDeletionEligibility> checkBookDeletionEligibility(QString) override { co_return {}; }
    QCoro::Task<BookActionResult> deleteBook(QString) override
    {
        co_return BookActionResult::fail(QString());
    }
};

// Text that does not parse gives an empty object, not an error, so a typing slip in a sample shows
// up only as missing fields.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Handles events until the time is up, so that coroutines, timers and repaints can move on. A
// plain sleep would block them. Each pass is limited to about 10 ms, so the wait may overrun
// slightly.
void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

AdminBooksScreen *booksScreen(QWidget *page)
{
    return page->findChild<AdminBooksScreen *>();
}

// Opens the details of the `row`-th copy shown.
void openDetails(QWidget *page, int row)
{
    // The rows come from an asynchronous fetch, so they may not exist yet when the prepare step
    // starts.
    spin(200);
    AdminBooksScreen *s = booksScreen(page);
    // A missing screen or a row past the end leaves the page as it is, and the shot is then taken
    // without a dialog.
    if (!s || s->entryWidgets().size() <= row)
        return;
    const QList<QWidget *> rows = s->entryWidgets();
    // The details button may be either of two widget types under the same object name, so both are
    // tried.
    if (auto *b = rows[row]->findChild<QToolButton *>(QStringLiteral("detailsButton")))
        b->click();
    else if (auto *a = rows[row]->findChild<AppButton *>(QStringLiteral("detailsButton")))
        a->click();
    // Gives the dialog time to open and load its circulation details before the caller searches
    // for it.
    spin(200);
}

// Each call makes a new repository, but copies of a shot share one, because the override holds a
// shared pointer.
Shot base(QSize size = {1280, 900}, BookCirculationDetails circulation = {})
{
    AuthState auth;
    auth.status = AuthStatus::authenticated;
    auth.profile = sample::admin();
    auto repo = std::make_shared<ShotRepository>();
    repo->circulation = std::move(circulation);
    Shot s;
    s.size = size;
    s.overrides = {authProvider.overrideWithState(auth),
                   workspaceModeProvider.overrideWithState(AdminWorkspaceMode::librarian),
                   booksRepositoryProvider.overrideWithValue(std::shared_ptr<BooksRepository>(repo))};
    s.build = [](pagora::state::Container &c) { return shots::routePage(c, QStringLiteral("/admin/books")); };
    return s;
}

const QJsonObject amina = json(R"({"full_name": "Amina Yusuf", "library_id": "2025LIB0042"})");

// The current loan is also the first history item, ahead of an older one already returned. The
// borrower is inserted before the loan is copied into the array, so both places carry the name.
BookCirculationDetails onLoan()
{
    QJsonObject loan = json(R"({"issue_date": "2026-12-20T09:15:00+00:00", "due_date": "2027-01-03",
        "status": "ACTIVE"})");
    loan.insert(QStringLiteral("profiles"), amina);
    const QJsonObject old = json(R"({"issue_date": "2026-11-02T10:00:00+00:00", "return_date":
        "2026-11-15T12:30:00+00:00", "status": "RETURNED", "profiles": {"full_name": "Bilal Hassan",
        "library_id": "2024LIB0117"}})");
    return {loan, std::nullopt, QJsonArray{loan, old}};
}

// The counterpart of onLoan(): a hold that is ready, with no loan and an empty history.
BookCirculationDetails onHold()
{
    QJsonObject hold = json(R"({"status": "READY", "expires_at": "2027-01-02T18:00:00+00:00"})");
    hold.insert(QStringLiteral("profiles"), amina);
    return {std::nullopt, hold, QJsonArray{}};
}

const shots::ShotGroup group([](shots::Shots &m) {
    shots::addAsyncStates(m, QStringLiteral("catalogue"), bookCatalogueProvider, base(),
                          BookCatalogueResult{}, page());
    // Narrower than the default 1280, with the catalogue given directly as data.
    Shot cards = base({760, 900});
    cards.overrides.push_back(bookCatalogueProvider.overrideWithData(page()));
    m[QStringLiteral("catalogue_cards")] = cards;

    Shot loan = base({1280, 900}, onLoan());
    // Row 1 is the issued copy, which fits the loan details given to the repository.
    loan.prepare = [](QWidget *p) { openDetails(p, 1); };
    m[QStringLiteral("book_details_loan")] = loan;
    Shot hold = base({1280, 900}, onHold());
    // Row 2 is the reserved copy, which fits the hold.
    hold.prepare = [](QWidget *p) { openDetails(p, 2); };
    m[QStringLiteral("book_details_hold")] = hold;
    Shot shelf = base();
    // Row 0 is available, and base() is given no circulation details, so there is no loan or hold
    // to show.
    shelf.prepare = [](QWidget *p) { openDetails(p, 0); };
    m[QStringLiteral("book_details_shelf")] = shelf;
    Shot banner = base({1280, 900}, onLoan());
    // Choosing a new status calls for an update that the repository refuses, which brings up the
    // banner. The dialog is searched for from the window because it need not be a child of the
    // page.
    banner.prepare = [](QWidget *p) {
        openDetails(p, 1);
        if (auto *d = p->window()->findChild<BookDetailsDialog *>())
            d->chooseStatus(CopyStatus::available);
    };
    m[QStringLiteral("book_details_banner")] = banner;

    Shot edit = base();
    edit.prepare = [](QWidget *p) {
        openDetails(p, 0);
        if (auto *d = p->window()->findChild<BookDetailsDialog *>())
            d->editButton()->click();
        spin(200);
    };
    m[QStringLiteral("edit_book")] = edit;
    // Starts as a copy of the edit shot, but a shot has a single prepare step, so this one repeats
    // the opening steps before adding its own.
    Shot confirm = edit;
    confirm.prepare = [](QWidget *p) {
        openDetails(p, 0);
        if (auto *d = p->window()->findChild<BookDetailsDialog *>())
            d->editButton()->click();
        spin(200);
        if (auto *e = p->window()->findChild<EditBookDialog *>()) {
            // Changes the location from Shelf A-1 before cancelling, so that there is an unsaved
            // edit to ask about.
            e->form()->location->setText(QStringLiteral("Shelf B-4"));
            e->cancelButton()->click();
        }
    };
    m[QStringLiteral("edit_book_confirm")] = confirm;

    Shot form = base();
    form.prepare = [](QWidget *p) {
        spin(200);
        if (AdminBooksScreen *s = booksScreen(p))
            emit s->registerRequested();
    };
    m[QStringLiteral("register_book")] = form;
    Shot success = base();
    success.prepare = [](QWidget *p) {
        spin(200);
        if (AdminBooksScreen *s = booksScreen(p))
            emit s->registerRequested();
        // The register dialog needs time to open and receive its data before the form is filled
        // in.
        spin(200);
        if (auto *r = p->window()->findChild<RegisterBookDialog *>()) {
            // The fields are set before the click because the form is submitted as it stands at
            // that moment. The result repeats these values with the code TAF-13.
            r->form()->title->setText(QStringLiteral("Tafsir al-Jalalayn"));
            r->form()->author->setText(QStringLiteral("Jalal ad-Din al-Mahalli"));
            r->form()->location->setText(QStringLiteral("Shelf T-2"));
            r->form()->price->setText(QStringLiteral("320"));
            r->registerButton()->click();
        }
    };
    m[QStringLiteral("register_book_success")] = success;
});

} // namespace
