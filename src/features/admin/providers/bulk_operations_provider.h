#pragma once

#include "features/admin/repositories/bulk_operations_repository.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <optional>
#include <state/state.h>

// The repository over the process-wide client itself; raises while the client is not initialised.
extern const pagora::state::Provider<std::shared_ptr<BulkOperationsRepository>>
    bulkOperationsRepositoryProvider;
// The local import history, newest first.
extern const pagora::state::FutureProvider<QList<BulkImportJob>> bulkImportHistoryProvider;
// The categories for the book template.
extern const pagora::state::FutureProvider<QList<Category>> bulkCategoriesProvider;

// Loads and validates a book sheet and runs its import. Held for the whole program run, so a run
// goes on (and its notice comes) after the screen is left.
class BookImportNotifier : public pagora::state::Notifier<BookImportState> {
public:
    BookImportState build() override { return {}; }

    // Never raises: a failure ends in the state's error message.
    QCoro::Task<void> loadFile(QByteArray bytes, QString fileName);
    // The run's snapshots; nothing happens until listened to. Ends at once without rows.
    QCoro::AsyncGenerator<BulkImportJobPtr> commitImport(QString adminId, std::optional<QString> adminName);
    // Listens to commitImport to the end: a completed run invalidates the history and shows the
    // "Import finished: ..." notice; a broken stream shows its error in the state.
    QCoro::Task<void> runImport(QString adminId, std::optional<QString> adminName);
    void reset() { setState({}); }
};

class UserImportNotifier : public pagora::state::Notifier<UserImportState> {
public:
    UserImportState build() override { return {}; }

    QCoro::Task<void> loadFile(QByteArray bytes, QString fileName);
    QCoro::AsyncGenerator<BulkImportJobPtr> commitImport(QString adminId, std::optional<QString> adminName);
    QCoro::Task<void> runImport(QString adminId, std::optional<QString> adminName);
    void reset() { setState({}); }
    void clearCredentials()
    {
        UserImportState next = state();
        next.generatedCredentials.clear();
        setState(next);
    }
};

inline const auto bookImportProvider = pagora::state::NotifierProvider<BookImportNotifier>();
inline const auto userImportProvider = pagora::state::NotifierProvider<UserImportNotifier>();
