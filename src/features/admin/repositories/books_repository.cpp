#include "features/admin/repositories/books_repository.h"

#include "async/exception.h"
#include "core/services/app_cache_service.h"
#include "core/services/backend_client_provider.h"

SupabaseBooksRepository::SupabaseBooksRepository(pagora::backend::SupabaseClient *client,
                                                 AppCacheService *cache)
    : m_client(client), m_cache(cache)
{
}

std::shared_ptr<BooksRepository> SupabaseBooksRepository::forClient(const pagora::state::Ref &ref)
{
    return std::make_shared<SupabaseBooksRepository>(ref.watch(supabaseClientProvider),
                                                     &AppCacheService::instance());
}

QCoro::Task<BookCatalogueResult> SupabaseBooksRepository::fetchCatalogue(BooksFilter)
{
    throw pagora::Exception(QStringLiteral("not implemented yet"));
    co_return {};
}

QCoro::Task<CatalogSummary> SupabaseBooksRepository::fetchCatalogSummary()
{
    throw pagora::Exception(QStringLiteral("not implemented yet"));
    co_return {};
}

QCoro::Task<QList<Category>> SupabaseBooksRepository::fetchCategories()
{
    throw pagora::Exception(QStringLiteral("not implemented yet"));
    co_return {};
}

QCoro::Task<QList<BookCopy>> SupabaseBooksRepository::fetchBookCopies(QString)
{
    throw pagora::Exception(QStringLiteral("not implemented yet"));
    co_return {};
}

QCoro::Task<BookCirculationDetails> SupabaseBooksRepository::fetchBookCirculationDetails(QString)
{
    throw pagora::Exception(QStringLiteral("not implemented yet"));
    co_return {};
}

QCoro::Task<std::optional<QString>> SupabaseBooksRepository::previewNextAccessionNumber(QString)
{
    throw pagora::Exception(QStringLiteral("not implemented yet"));
    co_return {};
}

QCoro::Task<BookCatalogueEntry> SupabaseBooksRepository::registerBook(BookRegistration)
{
    throw pagora::Exception(QStringLiteral("not implemented yet"));
    co_return {};
}

QCoro::Task<QString> SupabaseBooksRepository::generateAccessionNumber(QString)
{
    throw pagora::Exception(QStringLiteral("not implemented yet"));
    co_return {};
}

QCoro::Task<BookCatalogueEntry> SupabaseBooksRepository::updateBook(BookEdit)
{
    throw pagora::Exception(QStringLiteral("not implemented yet"));
    co_return {};
}

QCoro::Task<BookActionResult> SupabaseBooksRepository::updateBookStatus(QString, CopyStatus)
{
    throw pagora::Exception(QStringLiteral("not implemented yet"));
    co_return {};
}

QCoro::Task<BookDeletionEligibility> SupabaseBooksRepository::checkBookDeletionEligibility(QString)
{
    throw pagora::Exception(QStringLiteral("not implemented yet"));
    co_return {};
}

QCoro::Task<BookActionResult> SupabaseBooksRepository::deleteBook(QString)
{
    throw pagora::Exception(QStringLiteral("not implemented yet"));
    co_return {};
}

QString SupabaseBooksRepository::literalPattern(const QString &text)
{
    return text;
}
