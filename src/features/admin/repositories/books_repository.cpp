/*
 * Reads and changes the library catalogue through backend queries, turning JSON rows into model
 * objects and keeping copies (book_copies) apart from the titles they share (book_titles). Input
 * is trimmed first and blank optional text becomes null, so searches, comparisons and stored rows
 * use the same form. The four methods that change a copy write to the tables first, then drop the
 * response-cache keys that the change may have made stale, then add an audit row. Those last two
 * steps log their failures instead of raising them. The steps are separate requests with no
 * surrounding transaction, so their order decides what remains after a failure.
 */
#include "features/admin/repositories/books_repository.h"

#include "async/exception.h"
#include "backend_client/supabase.h"
#include "core/services/app_cache_service.h"
#include "core/services/backend_client_provider.h"
#include "core/services/diagnostic_log.h"

#include <QStringList>
#include <cmath>

using pagora::backend::Count;
using pagora::backend::inListText;
using pagora::backend::OrderOptions;
using pagora::backend::QueryBuilder;
using pagora::backend::QueryResult;
using pagora::backend::quoteFilterValue;
using pagora::backend::SelectOptions;
using pagora::backend::SupabaseClient;

namespace {

// Shared by the catalogue query, the title lookup and insert in registerBook, and the read in
// updateBook. A column dropped here disappears from all of them, and updateBook would then see a
// difference where there is none.
const QString titleColumns =
    QStringLiteral("id,title,author,publisher,price,category_id,language,subject,isbn,"
                   "image_url");
const QString categoryColumns = QStringLiteral("categories(id,code,name,current_sequence)");
// title_id and condition matter beyond display: updateBook takes the current title and the
// fallback condition from a row read with this list.
const QString copyColumns = QStringLiteral("accession_number,title_id,location,status,condition");
// Descending with nulls last. Accession numbers are sorted with it, and so are category codes in
// readCategories, which therefore run from the highest code down.
const OrderOptions newestFirst{.ascending = false, .nullsFirst = false};
// 86400 seconds is 24 hours, the lifetime fetchCategories gives its cached list.
constexpr std::chrono::seconds categoriesLifetime{86400};

// Decodes as Latin-1, so the literals passed in must stay plain ASCII; a UTF-8 accented letter
// would come out as two wrong characters.
QString S(const char *text)
{
    return QString::fromLatin1(text);
}

// The text of a refusal: the backend's or the module's own message, else the whole form.
QString messageText(const std::exception &e)
{
    // Used where the text ends up in an error or result shown to the caller. Log lines use
    // pagora::errorText instead, which keeps the whole form.
    if (const auto *backend = dynamic_cast<const pagora::backend::BackendException *>(&e))
        return backend->message();
    if (const auto *own = dynamic_cast<const pagora::Exception *>(&e))
        return own->message();
    return pagora::errorText(e);
}

// Makes "not given" and "only spaces" the same thing: "  " gives none, " abc " gives "abc".
std::optional<QString> optionalTrimmed(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// An explicit JSON null makes an update clear the column. Leaving the key out would keep the old
// value, which is how updateBook treats an absent condition.
QJsonValue nullable(const std::optional<QString> &t)
{
    return t ? QJsonValue(*t) : QJsonValue(QJsonValue::Null);
}

// The nine columns of a title row, absent optional fields as null.
struct TitleFields {
    // The order of these members is part of the contract: storedTitle, registerBook and updateBook
    // fill the struct by position, and several neighbours share a type, so a swap would still
    // compile and put values in the wrong columns.
    QString title;
    QString author;
    std::optional<QString> publisher;
    double price = 0;
    QString categoryId;
    std::optional<QString> language;
    std::optional<QString> subject;
    std::optional<QString> isbn;
    std::optional<QString> imageUrl;

    // Leaves out the id, so one row form serves both inserting a new title and updating an
    // existing one. An update with it overwrites all nine columns, including those that did not
    // change.
    QJsonObject toRow() const
    {
        return {{S("title"), title},
                {S("author"), author},
                {S("publisher"), nullable(publisher)},
                {S("price"), price},
                {S("category_id"), categoryId},
                {S("language"), nullable(language)},
                {S("subject"), nullable(subject)},
                {S("isbn"), nullable(isbn)},
                {S("image_url"), nullable(imageUrl)}};
    }

    // Same values once both are normalised; prices to the paisa.
    bool sameAs(const TitleFields &o) const
    {
        // Text is compared case-sensitively, so "Emma" against "emma" is a change. For prices,
        // 12.50 and 12.504 differ by 0.004 and count as equal, while 12.50 and 12.51 differ by
        // 0.01 and do not.
        return title == o.title && author == o.author && publisher == o.publisher &&
               std::abs(price - o.price) < 0.005 && categoryId == o.categoryId && language == o.language &&
               subject == o.subject && isbn == o.isbn && imageUrl == o.imageUrl;
    }
};

// A stored title row read the way an edit is normalised.
TitleFields storedTitle(const QJsonObject &row)
{
    // Expects the title object itself, as embedded under book_titles, not the copy row around it.
    const BookCatalogueEntry e = BookCatalogueEntry::fromJson(row);
    // A stored empty or blank text becomes none, just as optionalTrimmed does for the edit.
    // Without this, a title stored with "" as publisher would look changed on an edit that left
    // the field empty.
    auto norm = [](const std::optional<QString> &t) { return t ? optionalTrimmed(*t) : std::nullopt; };
    return {e.title.trimmed(), e.author.trimmed(), norm(e.publisher), e.price,         e.categoryId,
            norm(e.language),  norm(e.subject),    norm(e.isbn),      norm(e.imageUrl)};
}

// Prefers the total sent by the backend over the rows at hand: a page of 20 rows with a count of
// 135 gives 135. Requests made with head set bring no rows, so their number has to come from the
// count.
qint64 countOf(const QueryResult &result)
{
    return result.count.value_or(result.rows().size());
}

// A free function that needs just the client, so the loader in fetchCategories does not have to
// hold on to the repository.
QCoro::Task<QList<Category>> readCategories(SupabaseClient *client)
{
    QueryBuilder query = client->from(S("categories"));
    query.select(S("id,code,name,current_sequence")).order(S("code"), newestFirst);
    const QueryResult result = co_await query.execute();
    QList<Category> categories;
    for (const QJsonValue &row : result.rows())
        categories.append(Category::fromJson(row.toObject()));
    co_return categories;
}

// Writes the form that categoriesFromJson reads back; change the two together, and remember that
// lists already cached keep the earlier form until they expire or are dropped.
QJsonValue categoriesToJson(const QList<Category> &categories)
{
    QJsonArray list;
    for (const Category &c : categories)
        list.append(c.toJson());
    return list;
}

// Strict on purpose of shape: a cached value that is not a list raises instead of passing for an
// empty category list.
QList<Category> categoriesFromJson(const QJsonValue &value)
{
    if (!value.isArray())
        throw pagora::Exception(S("Cached category list is not a list"));
    QList<Category> categories;
    for (const QJsonValue &row : value.toArray()) {
        // One element of the wrong kind rejects the whole list, so a caller does not get a list
        // with blank categories in it.
        if (!row.isObject())
            throw pagora::Exception(S("Cached category is not an object"));
        categories.append(Category::fromJson(row.toObject()));
    }
    return categories;
}

void logInfo(const QString &message)
{
    DiagnosticLogStore::instance().info(BooksRepository::logModule, message);
}

void logError(const QString &message)
{
    DiagnosticLogStore::instance().error(BooksRepository::logModule, message);
}

} // namespace

// Keeps plain pointers and takes no ownership. The client, the cache and the repository itself
// must outlive any task still running, because the methods use these members again after they
// resume.
SupabaseBooksRepository::SupabaseBooksRepository(SupabaseClient *client, AppCacheService *cache)
    : m_client(client), m_cache(cache)
{
}

std::shared_ptr<BooksRepository> SupabaseBooksRepository::forClient(const pagora::state::Ref &ref)
{
    return std::make_shared<SupabaseBooksRepository>(ref.watch(supabaseClientProvider),
                                                     &AppCacheService::instance());
}

// The order of the two steps matters. Escaping comes first, so that the underscore put in for `*`
// stays a wildcard; the other way round it would be escaped into a literal underscore. "C*"
// becomes "C_", which matches "C*" but also "C+", so a caller needing equality must compare again,
// as registerBook does.
QString SupabaseBooksRepository::literalPattern(const QString &text)
{
    QString pattern = pagora::backend::escapeLikePattern(text);
    pattern.replace(QLatin1Char('*'), QLatin1Char('_'));
    return pattern;
}

// ---- reads

QCoro::Task<BookCatalogueResult> SupabaseBooksRepository::fetchCatalogue(BooksFilter filter)
{
    // A search takes two requests: the first finds matching titles, the second pages through
    // copies that match by their own columns or by one of those title ids. The filter is taken by
    // value because a reference could dangle once the coroutine suspends.
    const QString q = filter.searchQuery.trimmed();
    // Quoted because the term goes into a comma-separated or-filter: in a search for "Smith, J" a
    // bare comma would end the condition early. For a blank search the value is built but not
    // used.
    const QString contains = quoteFilterValue(QLatin1Char('%') + literalPattern(q) + QLatin1Char('%'));
    QStringList titleIds;
    if (!q.isEmpty()) {
        QStringList terms;
        // One condition per column, joined by commas below, so a title matches when at least one
        // of the five contains the text.
        for (const char *column : {"title", "author", "isbn", "subject", "publisher"})
            terms << QLatin1String(column) + QStringLiteral(".ilike.") + contains;
        QueryBuilder titles = m_client->from(S("book_titles"));
        // Caps the id list that is later written into the copy query. Beyond 100 matching titles,
        // the copies of the remaining ones are found just through their accession number or
        // location.
        titles.select(S("id")).or_(terms.join(QLatin1Char(','))).limit(100);
        const QueryResult matched = co_await titles.execute();
        for (const QJsonValue &row : matched.rows())
            titleIds << row.toObject().value(QLatin1String("id")).toString();
    }

    // An empty category id means the same as none; passing it on as a filter would ask for titles
    // whose category is the empty text.
    const bool byCategory = filter.categoryId && !filter.categoryId->isEmpty();
    logInfo(
        QStringLiteral("fetchCatalogue: querying book_copies (query=\"%1\", category=%2, avail=%3, sort=%4)")
            .arg(q, byCategory ? *filter.categoryId : S("null"), filter.availability, S("recentlyAdded")));

    try {
        // With a plain embed, a filter on a title column would blank the embedded title but still
        // return the copy. The inner join removes copies whose title is in another category, from
        // the rows and from the count.
        const QString embed = byCategory ? S("book_titles!inner(") : S("book_titles(");
        QueryBuilder query = m_client->from(S("book_copies"));
        // Nests the category inside the title and the title inside the copy; the last parenthesis
        // closes the one opened in embed. The exact count covers all matching copies, not just the
        // page requested below.
        query.select(copyColumns + QLatin1Char(',') + embed + titleColumns + QLatin1Char(',') +
                         categoryColumns + QLatin1Char(')'),
                     SelectOptions{.count = Count::exact});
        if (byCategory)
            query.eq(S("book_titles.category_id"), *filter.categoryId);

        static const QStringList exactStatuses{S("AVAILABLE"), S("ISSUED"), S("RESERVED"), S("DAMAGED"),
                                               S("LOST")};
        // The five stored statuses filter by equality. OUT_OF_STOCK is not one of them: it stands
        // for every copy whose status differs from AVAILABLE, such as an issued or lost one. Any
        // other value adds no condition, so copies of all statuses are listed.
        if (exactStatuses.contains(filter.availability))
            query.eq(S("status"), filter.availability);
        else if (filter.availability == QLatin1String("OUT_OF_STOCK"))
            query.neq(S("status"), S("AVAILABLE"));

        // The conditions inside this group are alternatives, while the group as a whole is
        // combined with the category and status filters above.
        if (!q.isEmpty()) {
            QString terms = S("accession_number.ilike.") + contains + S(",location.ilike.") + contains;
            // Added only when titles matched, which keeps an empty in-list out of the filter.
            if (!titleIds.isEmpty())
                terms += S(",title_id.in.") + inListText(titleIds);
            query.or_(terms);
        }
        // Pages count from 0 and both ends of the range are inclusive: page 2 with 20 per page
        // asks for rows 40 to 59. Widening before the multiplication keeps a large page number
        // from overflowing int.
        const qint64 from = qint64(filter.page) * filter.pageSize;
        // Paging depends on a fixed order; without one, a copy could show up on two pages or on
        // none.
        query.order(S("accession_number"), newestFirst).range(from, from + filter.pageSize - 1);

        const QueryResult page = co_await query.execute();
        BookCatalogueResult result;
        for (const QJsonValue &row : page.rows())
            result.entries.append(BookCatalogueEntry::fromJson(row.toObject()));
        // The number of matches over all pages, which may be far larger than entries.size().
        result.count = static_cast<int>(countOf(page));
        logInfo(QStringLiteral("fetchCatalogue: successfully retrieved %1 physical book copies")
                    .arg(result.entries.size()));
        co_return result;
    } catch (const std::exception &e) {
        logError(S("fetchCatalogue failed: ") + pagora::errorText(e));
        // Rethrows the same exception object, so callers still see its original type and message
        // after it has been logged.
        throw;
    }
}

// Four requests run one after another, so a change made in between can show in one number and not
// in another. Available and issued copies need not add up to the total, as copies may also be
// reserved, damaged or lost.
QCoro::Task<CatalogSummary> SupabaseBooksRepository::fetchCatalogSummary()
{
    // With head set the backend answers with the count and no rows, so the cost does not grow with
    // the catalogue in transferred data.
    const SelectOptions countOnly{.count = Count::exact, .head = true};
    CatalogSummary summary;
    QueryBuilder titles = m_client->from(S("book_titles"));
    titles.select(S("id"), countOnly);
    summary.totalTitles = static_cast<int>(countOf(co_await titles.execute()));

    QueryBuilder copies = m_client->from(S("book_copies"));
    copies.select(S("accession_number"), countOnly);
    summary.totalCopies = static_cast<int>(countOf(co_await copies.execute()));

    QueryBuilder available = m_client->from(S("book_copies"));
    available.select(S("accession_number"), countOnly).eq(S("status"), S("AVAILABLE"));
    summary.availableCopies = static_cast<int>(countOf(co_await available.execute()));

    QueryBuilder issued = m_client->from(S("book_copies"));
    issued.select(S("accession_number"), countOnly).eq(S("status"), S("ISSUED"));
    summary.issuedCopies = static_cast<int>(countOf(co_await issued.execute()));
    co_return summary;
}

QCoro::Task<QList<Category>> SupabaseBooksRepository::fetchCategories()
{
    // Copied to a local so that the loader below captures the client pointer and not the
    // repository.
    SupabaseClient *client = m_client;
    AppCacheService::Options<QList<Category>> options;
    options.serializer = categoriesToJson;
    options.deserializer = categoriesFromJson;
    // The loader runs when the cache needs a fresh list. registerBook and deleteBook drop this
    // same key, so a change to the key has to reach them too; all use the shared constant.
    QList<Category> categories = co_await m_cache->fetchWithCache<QList<Category>>(
        categoriesCacheKey, [client] { return readCategories(client); }, categoriesLifetime, options);
    co_return categories;
}

// Condition is not among the selected columns, so it cannot be read from these copies. The id is
// used as given, without trimming, and a title without copies gives an empty list.
QCoro::Task<QList<BookCopy>> SupabaseBooksRepository::fetchBookCopies(QString titleId)
{
    QueryBuilder query = m_client->from(S("book_copies"));
    query.select(S("accession_number,title_id,location,status"))
        .eq(S("title_id"), titleId)
        .order(S("accession_number"), newestFirst);
    const QueryResult result = co_await query.execute();
    QList<BookCopy> copies;
    for (const QJsonValue &row : result.rows())
        copies.append(BookCopy::fromJson(row.toObject()));
    co_return copies;
}

// Makes three reads for one trimmed accession number. Finding no loan or reservation is a normal
// outcome that leaves the optional empty, while a failed request raises and discards what was read
// before it.
QCoro::Task<BookCirculationDetails>
SupabaseBooksRepository::fetchBookCirculationDetails(QString accessionNumber)
{
    const QString code = accessionNumber.trimmed();
    BookCirculationDetails details;

    QueryBuilder loan = m_client->from(S("loans"));
    // The name after the exclamation mark tells the backend which foreign key to follow to
    // profiles, which is needed when two tables are linked in more than one way. maybeSingle
    // accepts no row or one row, so this relies on a copy having at most one active loan.
    loan.select(
            S("id,issue_date,due_date,status,profiles!loans_user_id_fkey(full_name,library_id,email,phone)"))
        .eq(S("accession_number"), code)
        .eq(S("status"), S("ACTIVE"))
        .maybeSingle();
    const QueryResult activeLoan = co_await loan.execute();
    if (activeLoan.data.isObject())
        details.activeLoan = activeLoan.object();

    QueryBuilder hold = m_client->from(S("reservations"));
    // Looks at the copy assigned to the reservation, so a reservation on the title that has no
    // copy yet does not appear here.
    hold.select(
            S("id,request_date,expires_at,status,profiles!reservations_user_id_fkey(full_name,library_id)"))
        .eq(S("assigned_copy"), code)
        .in(S("status"), QStringList{S("PENDING"), S("READY")})
        .maybeSingle();
    const QueryResult activeHold = co_await hold.execute();
    if (activeHold.data.isObject())
        details.activeReservation = activeHold.object();

    // Has no status filter, so a current loan can appear both here and in activeLoan.
    QueryBuilder recent = m_client->from(S("loans"));
    recent
        .select(
            S("id,issue_date,due_date,return_date,status,profiles!loans_user_id_fkey(full_name,library_id)"))
        .eq(S("accession_number"), code)
        .order(S("issue_date"), OrderOptions{.ascending = false})
        .limit(5);
    details.recentLoans = (co_await recent.execute()).rows();
    co_return details;
}

// Gives a number for display and reserves nothing for the caller: registerBook does not accept it
// but draws its own through generateAccessionNumber, so the final number can differ.
QCoro::Task<std::optional<QString>> SupabaseBooksRepository::previewNextAccessionNumber(QString categoryId)
{
    std::optional<QString> preview;
    try {
        QueryBuilder call =
            m_client->rpc(S("preview_next_accession_number"), QJsonObject{{S("p_category_id"), categoryId}});
        const QueryResult result = co_await call.execute();
        // A string is taken as it is, another non-null value is turned into text (42 gives "42"),
        // and null leaves the preview empty.
        if (result.data.isString())
            preview = result.data.toString();
        else if (!result.isNull())
            preview = result.data.toVariant().toString();
    } catch (const std::exception &) {
        preview = std::nullopt;
    }
    co_return preview;
}

// ---- writes

QCoro::Task<void> SupabaseBooksRepository::dropCacheKey(QString key, bool prefix)
{
    // Lets cache errors through; dropCacheKeys catches them key by key.
    if (prefix)
        co_await m_cache->invalidatePrefix(key);
    else
        co_await m_cache->invalidate(key);
}

// Called after the main write, when raising would report a stored change as failed. The categories
// flag adds the cached category list, which registerBook and deleteBook ask for and the two update
// methods do not.
QCoro::Task<void> SupabaseBooksRepository::dropCacheKeys(QString operation, bool categories)
{
    struct Key {
        QString key;
        bool prefix;
    };
    QList<Key> keys;
    if (categories)
        keys.append({categoriesCacheKey, false});
    // Dropped by prefix, so every key starting with this text goes, whatever follows it.
    keys.append({S("new_arrivals_"), true});
    keys.append({S("admin_dashboard_metrics"), false});
    for (const Key &k : keys) {
        // Declared and caught inside the loop, so a key that cannot be dropped does not keep the
        // following ones from being tried.
        QString failure;
        try {
            co_await dropCacheKey(k.key, k.prefix);
        } catch (const std::exception &e) {
            failure = pagora::errorText(e);
        }
        if (!failure.isEmpty())
            logError(operation + S(": could not drop cache key \"") + k.key + S("\": ") + failure);
    }
}

QCoro::Task<void> SupabaseBooksRepository::writeAudit(QString action, QString accessionNumber,
                                                      QJsonObject details)
{
    // The whole body sits in the try, including the lookup of the signed-in user, so nothing that
    // goes wrong with the audit row can turn a finished write into an error.
    QString failure;
    try {
        QJsonObject row{{S("action"), action},
                        {S("entity_type"), S("BOOK_COPY")},
                        {S("entity_id"), accessionNumber},
                        {S("details"), details}};
        // The backend pins admin_id to the caller; it is sent only with a signed-in user.
        if (const std::optional<pagora::backend::User> user = m_client->auth().currentUser();
            user && !user->id().isEmpty())
            row.insert(S("admin_id"), user->id());
        QueryBuilder insert = m_client->from(S("audit_logs"));
        insert.insert(row);
        co_await insert.execute();
    } catch (const std::exception &e) {
        failure = pagora::errorText(e);
    }
    if (!failure.isEmpty())
        DiagnosticLogStore::instance().warning(logModule, action + S(" audit row not written: ") + failure);
}

// Stricter than the preview: a reply that is not a string, or is blank after trimming, raises, so
// no copy can be stored under an empty number.
QCoro::Task<QString> SupabaseBooksRepository::generateAccessionNumber(QString categoryId)
{
    QueryBuilder call =
        m_client->rpc(S("generate_accession_number"), QJsonObject{{S("p_category_id"), categoryId}});
    const QueryResult result = co_await call.execute();
    const QString number = result.data.isString() ? result.data.toString().trimmed() : QString();
    if (number.isEmpty())
        throw pagora::Exception(S("The backend gave no accession number."));
    co_return number;
}

// Works in a fixed order: find or create the title, draw the number, insert the copy. The copy row
// needs the title's id and the number, so neither can come later. If the copy insert fails, a
// title created here stays behind and a later attempt with the same data can match it.
QCoro::Task<BookCatalogueEntry> SupabaseBooksRepository::registerBook(BookRegistration r)
{
    TitleFields fields{r.title.trimmed(),
                       r.author.trimmed(),
                       optionalTrimmed(r.publisher),
                       r.price,
                       r.categoryId,
                       optionalTrimmed(r.language),
                       optionalTrimmed(r.subject),
                       optionalTrimmed(r.isbn),
                       optionalTrimmed(r.imageUrl)};
    const std::optional<QString> location = optionalTrimmed(r.location);

    // Every title that matches ignoring case, oldest id first; patterns match literally.
    QueryBuilder match = m_client->from(S("book_titles"));
    // Title and author are matched ignoring case and the category must be equal. The category is
    // embedded because the returned entry takes it from the title found.
    match.select(titleColumns + QLatin1Char(',') + categoryColumns)
        .ilike(S("title"), literalPattern(fields.title))
        .ilike(S("author"), literalPattern(fields.author))
        .eq(S("category_id"), fields.categoryId);
    // The ISBN narrows the match only when one was given; without it, a title that has an ISBN can
    // still be reused.
    if (fields.isbn)
        match.eq(S("isbn"), *fields.isbn);
    match.order(S("id"));
    const QueryResult candidates = co_await match.execute();
    std::optional<BookTitle> title;
    for (const QJsonValue &row : candidates.rows()) {
        BookTitle candidate = BookTitle::fromJson(row.toObject());
        // Needed because a typed `*` matches any character in the pattern: registering "C*" would
        // also fetch "C+", and the new copy would be attached to the wrong title.
        if (candidate.title.compare(fields.title, Qt::CaseInsensitive) == 0 &&
            candidate.author.compare(fields.author, Qt::CaseInsensitive) == 0) {
            title = std::move(candidate);
            break;
        }
    }
    // An existing title is reused as stored, without writing the typed price or publisher to it.
    // Otherwise a new row is inserted and read back in the same request, which supplies its id and
    // category.
    if (!title) {
        QueryBuilder insert = m_client->from(S("book_titles"));
        insert.insert(fields.toRow()).select(titleColumns + QLatin1Char(',') + categoryColumns).single();
        const QueryResult inserted = co_await insert.execute();
        title = BookTitle::fromJson(inserted.object());
    }

    // Drawn only once the title is settled, so a failure in the title steps does not request a
    // number.
    const QString accessionNumber = co_await generateAccessionNumber(fields.categoryId);

    QString insertFailure;
    try {
        QueryBuilder copy = m_client->from(S("book_copies"));
        copy.insert(QJsonObject{{S("accession_number"), accessionNumber},
                                {S("title_id"), title->id},
                                {S("location"), nullable(location)},
                                {S("status"), S("AVAILABLE")},
                                {S("condition"), S("GOOD")}});
        co_await copy.execute();
    } catch (const std::exception &e) {
        insertFailure = messageText(e);
    }
    // Raised again with the accession number in the text, so staff can tell which number the
    // failed insert was using.
    if (!insertFailure.isNull())
        throw pagora::Exception(S("Failed to insert physical book copy with accession number ") +
                                accessionNumber + S(": ") + insertFailure);

    co_await dropCacheKeys(S("registerBook"), true);
    const QJsonObject auditDetails{{S("title"), fields.title},
                                   {S("author"), fields.author},
                                   {S("category_id"), fields.categoryId},
                                   {S("accession_number"), accessionNumber},
                                   {S("price"), fields.price},
                                   {S("location"), nullable(location)},
                                   {S("condition"), S("GOOD")}};
    co_await writeAudit(S("REGISTER_BOOK"), accessionNumber, auditDetails);

    // Put together from the normalised input plus the title's id and category, without reading the
    // new copy back.
    BookCatalogueEntry entry;
    entry.accessionNumber = accessionNumber;
    entry.titleId = title->id;
    entry.title = fields.title;
    entry.author = fields.author;
    entry.publisher = fields.publisher;
    entry.price = fields.price;
    entry.categoryId = fields.categoryId;
    entry.category = title->category;
    entry.language = fields.language;
    entry.subject = fields.subject;
    entry.isbn = fields.isbn;
    entry.imageUrl = fields.imageUrl;
    entry.location = location;
    entry.condition = S("GOOD");
    entry.status = CopyStatus::available;
    co_return entry;
}

// Reads the copy with its title, decides whether the title has to change, then writes the title
// before the copy. That order is required when the copy moves to a new title, since the copy row
// must point to an id that already exists.
QCoro::Task<BookCatalogueEntry> SupabaseBooksRepository::updateBook(BookEdit edit)
{
    const QString accessionNumber = edit.accessionNumber.trimmed();
    const TitleFields fields{edit.title.trimmed(),
                             edit.author.trimmed(),
                             optionalTrimmed(edit.publisher),
                             edit.price,
                             edit.categoryId,
                             optionalTrimmed(edit.language),
                             optionalTrimmed(edit.subject),
                             optionalTrimmed(edit.isbn),
                             optionalTrimmed(edit.imageUrl)};
    const std::optional<QString> location = optionalTrimmed(edit.location);
    // Blank text counts as no condition, and then the stored one is left alone below.
    const std::optional<QString> condition = edit.condition ? optionalTrimmed(*edit.condition) : std::nullopt;

    // The copy with its stored title, exactly one row.
    QueryBuilder read = m_client->from(S("book_copies"));
    // single raises when no copy has this number, so an unknown copy stops the edit before
    // anything is written.
    read.select(copyColumns + S(",book_titles(") + titleColumns + QLatin1Char(')'))
        .eq(S("accession_number"), accessionNumber)
        .single();
    const QJsonObject copyRow = (co_await read.execute()).object();
    const BookCatalogueEntry stored = BookCatalogueEntry::fromJson(copyRow);
    const QJsonValue storedTitleRow = copyRow.value(QLatin1String("book_titles"));

    // Only a real change of the title fields touches a title: a shelf or condition edit never
    // splits the copy off its title (and so off the title's reservation queue).
    QString titleId = stored.titleId;
    bool split = false;
    // The object test comes first, so the comparison runs only on a real title row; a copy without
    // an embedded title is handled as changed.
    if (!storedTitleRow.isObject() || !storedTitle(storedTitleRow.toObject()).sameAs(fields)) {
        QueryBuilder count = m_client->from(S("book_copies"));
        count.select(S("accession_number"), SelectOptions{.count = Count::exact, .head = true})
            .eq(S("title_id"), stored.titleId);
        // Decides whom the change affects. With three copies on the title, this one gets a new
        // title row and the other two keep the old text. With a single copy, the row is updated in
        // place and its id stays the same.
        if (countOf(co_await count.execute()) > 1) {
            QueryBuilder insert = m_client->from(S("book_titles"));
            insert.insert(fields.toRow()).select(S("id")).single();
            titleId = (co_await insert.execute()).object().value(QLatin1String("id")).toString();
            split = true;
        } else {
            QueryBuilder update = m_client->from(S("book_titles"));
            update.update(fields.toRow()).eq(S("id"), stored.titleId);
            co_await update.execute();
        }
    }

    // Location is always sent, so a blank one clears the stored shelf. Title and condition are
    // added only when they change, because a key left out keeps its column as it is.
    QJsonObject copyChanges{{S("location"), nullable(location)}};
    if (split)
        copyChanges.insert(S("title_id"), titleId);
    if (condition)
        copyChanges.insert(S("condition"), *condition);
    QueryBuilder updateCopy = m_client->from(S("book_copies"));
    updateCopy.update(copyChanges).eq(S("accession_number"), accessionNumber);
    co_await updateCopy.execute();

    // The edit's condition wins, then the stored one, then GOOD. That last default goes into the
    // audit row and the returned entry but is not written to the copy.
    const QString effectiveCondition = condition.value_or(stored.condition.value_or(S("GOOD")));
    co_await dropCacheKeys(S("updateBook"), false);
    const QJsonObject auditDetails{{S("title"), fields.title},
                                   {S("author"), fields.author},
                                   {S("price"), fields.price},
                                   {S("location"), nullable(location)},
                                   {S("condition"), effectiveCondition}};
    co_await writeAudit(S("UPDATE_BOOK"), accessionNumber, auditDetails);

    // Unlike registerBook, this fills in the category id but not the category object, because the
    // read above did not fetch it. The status is the one read at the start, as an edit does not
    // change it.
    BookCatalogueEntry entry;
    entry.accessionNumber = accessionNumber;
    entry.titleId = titleId;
    entry.title = fields.title;
    entry.author = fields.author;
    entry.publisher = fields.publisher;
    entry.price = fields.price;
    entry.categoryId = fields.categoryId;
    entry.language = fields.language;
    entry.subject = fields.subject;
    entry.isbn = fields.isbn;
    entry.imageUrl = fields.imageUrl;
    entry.location = location;
    entry.condition = effectiveCondition;
    entry.status = stored.status;
    co_return entry;
}

QCoro::Task<BookActionResult> SupabaseBooksRepository::updateBookStatus(QString accessionNumber,
                                                                        CopyStatus status)
{
    const QString code = accessionNumber.trimmed();
    // Only a change to Available is checked against loans: it would offer a copy for lending while
    // a borrower still has it. The check comes before the update, so a refusal leaves the status
    // untouched.
    if (status == CopyStatus::available) {
        QueryBuilder loans = m_client->from(S("loans"));
        loans.select(S("id")).eq(S("accession_number"), code).eq(S("status"), S("ACTIVE"));
        if (!(co_await loans.execute()).rows().isEmpty())
            co_return BookActionResult::fail(
                S("Cannot mark book as Available while an active loan is outstanding. The book must be "
                  "returned via Circulation."));
    }

    QString failure;
    try {
        QueryBuilder update = m_client->from(S("book_copies"));
        update.update(QJsonObject{{S("status"), CopyStatuses::storedText(status)}})
            .eq(S("accession_number"), code);
        co_await update.execute();
    } catch (const std::exception &e) {
        failure = messageText(e);
    }
    if (!failure.isNull())
        co_return BookActionResult::fail(S("Status update failed: ") + failure);

    // A copy set Available may go straight to a waiting reservation: read back what it is now
    // (the update's own row predates that hand-off).
    CopyStatus now = status;
    // If the copy was set Available and is read back as reserved, both the message and
    // result.status say reserved. When the read fails, the requested status is reported and the
    // failure just logged, because the update itself has already succeeded.
    if (status == CopyStatus::available) {
        QString readFailure;
        try {
            QueryBuilder readBack = m_client->from(S("book_copies"));
            readBack.select(S("status")).eq(S("accession_number"), code).maybeSingle();
            const QueryResult row = co_await readBack.execute();
            if (row.data.isObject())
                now = CopyStatuses::fromString(row.object().value(QLatin1String("status")).toString());
        } catch (const std::exception &e) {
            readFailure = pagora::errorText(e);
        }
        if (!readFailure.isNull())
            logError(S("updateBookStatus: could not read the status back: ") + readFailure);
    }

    co_await dropCacheKeys(S("updateBookStatus"), false);
    // Records the status that was asked for, while the message below uses the one read back, so
    // the two can differ after a hand-off.
    const QJsonObject auditDetails{{S("new_status"), CopyStatuses::label(status)}};
    co_await writeAudit(S("UPDATE_BOOK_STATUS"), code, auditDetails);
    BookActionResult result =
        BookActionResult::ok(S("Book status updated to ") + CopyStatuses::label(now) + S("."));
    result.status = now;
    co_return result;
}

// Checks in turn for an active loan, an assigned reservation and unpaid charges, and stops at the
// first obstacle, so the reason names one even if several apply. It changes nothing, and
// deleteBook runs it again itself.
QCoro::Task<BookDeletionEligibility>
SupabaseBooksRepository::checkBookDeletionEligibility(QString accessionNumber)
{
    const QString code = accessionNumber.trimmed();
    // The loan count in a refusal is a fixed 0, not a finding; it carries meaning only when
    // deletion is allowed.
    auto refuse = [](QString reason) { return BookDeletionEligibility{false, std::move(reason), 0}; };
    QString failure;
    try {
        QueryBuilder loans = m_client->from(S("loans"));
        loans.select(S("id")).eq(S("accession_number"), code).eq(S("status"), S("ACTIVE"));
        if (!(co_await loans.execute()).rows().isEmpty())
            co_return refuse(
                S("Cannot delete: this book is currently borrowed (active loan). Please return the "
                  "book first."));

        QueryBuilder holds = m_client->from(S("reservations"));
        holds.select(S("id"))
            .eq(S("assigned_copy"), code)
            .in(S("status"), QStringList{S("PENDING"), S("READY")});
        if (!(co_await holds.execute()).rows().isEmpty())
            co_return refuse(S("Cannot delete: this book is assigned to an active reservation waiting for "
                               "collection."));

        QueryBuilder charges = m_client->from(S("charges"));
        charges.select(S("id")).eq(S("accession_number"), code).eq(S("status"), S("UNPAID"));
        // Counts the rows returned, and the number goes into the text: two rows give "there are 2
        // unpaid charge(s)".
        const qsizetype unpaid = (co_await charges.execute()).rows().size();
        if (unpaid > 0)
            co_return refuse(
                S("Cannot delete: there are %1 unpaid charge(s) associated with this book.").arg(unpaid));

        // Counts the copy's loans of any status. Past loans do not prevent deletion; the number is
        // passed on for the caller to use.
        QueryBuilder history = m_client->from(S("loans"));
        history.select(S("id"), SelectOptions{.count = Count::exact, .head = true})
            .eq(S("accession_number"), code);
        const qint64 loanCount = countOf(co_await history.execute());
        co_return BookDeletionEligibility{true, std::nullopt, static_cast<int>(loanCount)};
    } catch (const std::exception &e) {
        // A check that could not be completed ends as a refusal, so deleteBook does not go ahead
        // without knowing about loans, holds and charges.
        failure = messageText(e);
    }
    co_return refuse(S("Eligibility verification error: ") + failure);
}

// Runs the eligibility check, removes the copy, then removes its title if no other copy uses it.
// Callers need not check first, since a refusal comes back here as a failed result with the
// reason.
QCoro::Task<BookActionResult> SupabaseBooksRepository::deleteBook(QString accessionNumber)
{
    const QString code = accessionNumber.trimmed();
    const BookDeletionEligibility eligibility = co_await checkBookDeletionEligibility(code);
    if (!eligibility.canDelete)
        co_return BookActionResult::fail(
            eligibility.reason.value_or(S("Book cannot be deleted due to active circulation dependencies.")));

    // Used in the audit row when no title can be read, so that the entry still names the copy.
    QString auditTitle = S("Book ") + code;
    QString failure;
    try {
        // Has to come before the delete: once the copy row is gone, nothing here could tell which
        // title it belonged to.
        QueryBuilder read = m_client->from(S("book_copies"));
        read.select(S("title_id,status,book_titles(title,author)"))
            .eq(S("accession_number"), code)
            .maybeSingle();
        const QueryResult copy = co_await read.execute();
        QString titleId;
        if (copy.data.isObject()) {
            const QJsonObject row = copy.object();
            titleId = row.value(QLatin1String("title_id")).toString();
            const QJsonValue title =
                row.value(QLatin1String("book_titles")).toObject().value(QLatin1String("title"));
            if (title.isString())
                auditTitle = title.toString();
        }

        QueryBuilder remove = m_client->from(S("book_copies"));
        remove.delete_().eq(S("accession_number"), code);
        co_await remove.execute();

        // Placed right after the copy is gone and before the title clean-up, so the stale keys are
        // dropped even if a later request fails.
        co_await dropCacheKeys(S("deleteBook"), true);

        // Without a title id there is nothing to clean up; this is also the path when the copy row
        // was not found.
        if (!titleId.isEmpty()) {
            QueryBuilder remaining = m_client->from(S("book_copies"));
            remaining.select(S("accession_number"), SelectOptions{.count = Count::exact, .head = true})
                .eq(S("title_id"), titleId);
            // Counted after the delete, so 0 means the removed copy was the last one. With another
            // copy left, the title must stay because that copy still points to it.
            if (countOf(co_await remaining.execute()) == 0) {
                // The copy is gone either way; a title that cannot go stays.
                try {
                    QueryBuilder removeTitle = m_client->from(S("book_titles"));
                    removeTitle.delete_().eq(S("id"), titleId);
                    co_await removeTitle.execute();
                } catch (const std::exception &) {
                }
            }
        }
    } catch (const std::exception &e) {
        failure = messageText(e);
    }
    if (!failure.isNull())
        co_return BookActionResult::fail(S("Deletion failed: ") + failure);

    // Reached only when no failure was recorded, so a refused or failed deletion leaves no
    // DELETE_BOOK row.
    const QJsonObject auditDetails{{S("title"), auditTitle}, {S("accession_number"), code}};
    co_await writeAudit(S("DELETE_BOOK"), code, auditDetails);
    co_return BookActionResult::ok(S("Book ") + code + S(" was permanently deleted."));
}
