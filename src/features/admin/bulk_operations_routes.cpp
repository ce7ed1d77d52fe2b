/*
 * Connects the bulk import page to the import controllers, the file picker and the file saver. A
 * chosen file is read whole and passed to the book or user controller, whose state comes back to
 * the page through watches; a confirmed commit then starts the import on that same controller.
 * Templates and generated credentials go out through detached coroutines that report by notice.
 * Those coroutines and the import runs do not touch the page, so they can finish after it is gone,
 * but the container has to outlive them.
 */
#include "features/admin/bulk_operations_routes.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/state/subscriptions.h"
#include "features/admin/providers/bulk_operations_provider.h"
#include "features/admin/screens/admin_bulk_operations_screen.h"
#include "features/admin/services/file_saver_service.h"
#include "features/auth/providers/auth_notifier.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

using pagora::router::Route;
using pagora::router::RouteState;
using pagora::state::AsyncValue;
using pagora::state::Container;

// Blocks in the static file dialog, which runs its own event loop, so other events are handled
// meanwhile and the parent may be gone on return. The parent is not touched afterwards.
std::optional<PickedSheet> DialogFilePicker::pick(QWidget *parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Select spreadsheet"), QString(),
                                                      QStringLiteral("Spreadsheets (*.xlsx *.csv)"));
    // QFileDialog returns an empty path when the user cancels. That is not an error, so it must
    // not reach the open call below, which would fail and throw.
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    // The exception carries Qt's own reason text and is turned into a notice by pickFile.
    if (!file.open(QIODevice::ReadOnly))
        throw pagora::Exception(file.errorString());
    // Just the last path part is kept: "/data/in/books.csv" gives "books.csv".
    return PickedSheet{QFileInfo(path).fileName(), file.readAll()};
}

// pickFile asks the container for the picker instead of creating a dialog itself, so overriding
// this provider is enough to replace the dialog.
const pagora::state::Provider<std::shared_ptr<BulkFilePicker>>
    bulkFilePickerProvider([](const pagora::state::Ref &) -> std::shared_ptr<BulkFilePicker> {
        return std::make_shared<DialogFilePicker>();
    });

namespace {

// Gives the id and optional display name recorded as the initiator of an import. Without a profile
// the id is empty and the name absent; a profile "u7" with an empty full name gives "u7" and no
// name, so an empty string is never passed as a name.
QPair<QString, std::optional<QString>> initiator(Container &c)
{
    const AuthState auth = c.read(authProvider);
    if (!auth.profile)
        return {QString(), std::nullopt};
    std::optional<QString> name;
    if (!auth.profile->fullName.isEmpty())
        name = auth.profile->fullName;
    return {auth.profile->id, name};
}

// Opens the picker and hands the file to `load`; a failure while the page lives is a notice.
void pickFile(Container &c, QWidget *page, const std::function<void(PickedSheet)> &load)
{
    // The picker can run a nested event loop in which the page is destroyed, so its pointer is
    // checked again before a failure is shown.
    QPointer<QWidget> alive(page);
    std::optional<PickedSheet> picked;
    try {
        picked = c.read(bulkFilePickerProvider)->pick(page);
    } catch (const std::exception &e) {
        if (alive)
            VeskoNotificationService::instance().showError(QStringLiteral("Failed to pick file: ") +
                                                           pagora::displayErrorText(e));
        // After a failure nothing is loaded, and the controller keeps the state it had before the
        // dialog.
        return;
    }
    // A cancelled pick ends here without a call. A chosen file is loaded even if the page has
    // gone, which works because the loaders passed in capture the container and not the page.
    if (picked)
        load(std::move(*picked));
}

// Takes the saver and the categories by value, since the slot that starts it returns at the first
// suspension. The shared pointer keeps the saver alive until the write has finished.
QCoro::Task<void> saveTemplate(std::shared_ptr<FileSaverService> saver, BulkTemplateKind kind,
                               QList<Category> categories)
{
    FileSaveResult result;
    try {
        // Excel templates are bytes and need their extension named, while CSV templates are text
        // and use the CSV call. The book templates are built from the categories; the user
        // templates ignore them.
        switch (kind) {
        case BulkTemplateKind::bookXlsx:
            result = co_await saver->saveBytesToDownloads(
                QStringLiteral("vesko_book_import_template"),
                BulkOperationsRepository::generateBookExcelTemplate(categories), QStringLiteral("xlsx"));
            break;
        case BulkTemplateKind::bookCsv:
            result = co_await saver->saveCsvToDownloads(
                QStringLiteral("vesko_book_import_template"),
                BulkOperationsRepository::generateBookCsvTemplate(categories));
            break;
        case BulkTemplateKind::userXlsx:
            result = co_await saver->saveBytesToDownloads(
                QStringLiteral("vesko_user_import_template"),
                BulkOperationsRepository::generateUserExcelTemplate(), QStringLiteral("xlsx"));
            break;
        case BulkTemplateKind::userCsv:
            result = co_await saver->saveCsvToDownloads(QStringLiteral("vesko_user_import_template"),
                                                        BulkOperationsRepository::generateUserCsvTemplate());
            break;
        }
    } catch (const std::exception &e) {
        // An exception becomes a failed result, so a throw and a reported failure share the one
        // error notice below.
        result = FileSaveResult::failure(pagora::displayErrorText(e));
    }
    auto &notices = VeskoNotificationService::instance();
    if (result.success)
        notices.showSuccess(QStringLiteral("Template saved to Downloads: ") +
                            result.fileName.value_or(QString()));
    else
        notices.showError(QStringLiteral("Download failed: ") + result.errorMessage.value_or(QString()));
}

// Written once, owner-only; the credentials leave memory only when the file is safely written.
QCoro::Task<void> exportCredentials(Container *c, std::shared_ptr<FileSaverService> saver,
                                    QList<BulkUserCredentialExport> credentials)
{
    // The list is the copy taken at the click, so the report holds those credentials even if the
    // import state changes during the write.
    const QString text = BulkOperationsRepository::generateCredentialsCsv(credentials);
    // Local time down to the second goes into the name, so exports made in different seconds get
    // different names, and the names sort by time.
    const QString base = QStringLiteral("vesko_user_credentials_") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const FileSaveResult result = co_await saver->saveOwnerOnlyCsvToDownloads(base, text);
    auto &notices = VeskoNotificationService::instance();
    if (result.success) {
        // Must stay behind the success check: the generated credentials are held in the import
        // state, and clearing them after a failed write would leave nothing to export again.
        c->notifier(userImportProvider).clearCredentials();
        notices.showSuccess(QStringLiteral("Credentials report saved to Downloads: ") +
                            result.fileName.value_or(QString()));
    } else {
        notices.showError(QStringLiteral("Failed to save report: ") +
                          result.errorMessage.value_or(QString()));
    }
}

} // namespace

// Returns the page without a parent, for the caller to own. The watches are kept in the page's
// Subscriptions because their callbacks use its plain pointer.
QWidget *buildBulkOperationsPage(Container &c)
{
    auto *page = new AdminBulkOperationsScreen;
    auto &subs = Subscriptions::of(page);
    subs.add(c.watch(bookImportProvider, [page](const BookImportState &s) { page->setBookState(s); }));
    subs.add(c.watch(userImportProvider, [page](const UserImportState &s) { page->setUserState(s); }));
    subs.add(c.watch(bulkImportHistoryProvider,
                     [page](const AsyncValue<QList<BulkImportJob>> &v) { page->setHistory(v); }));
    subs.add(c.watch(bulkCategoriesProvider,
                     [page](const AsyncValue<QList<Category>> &v) { page->setCategories(v); }));

    QObject::connect(page, &AdminBulkOperationsScreen::bookPickRequested, page, [&c, page] {
        // loadFile takes the bytes first and the name second, the reverse of the field order in
        // PickedSheet.
        pickFile(c, page, [&c](PickedSheet sheet) {
            pagora::detach(c.notifier(bookImportProvider).loadFile(sheet.bytes, sheet.fileName));
        });
    });
    QObject::connect(page, &AdminBulkOperationsScreen::userPickRequested, page, [&c, page] {
        pickFile(c, page, [&c](PickedSheet sheet) {
            pagora::detach(c.notifier(userImportProvider).loadFile(sheet.bytes, sheet.fileName));
        });
    });
    QObject::connect(page, &AdminBulkOperationsScreen::bookClearRequested, page,
                     [&c] { c.notifier(bookImportProvider).reset(); });
    QObject::connect(page, &AdminBulkOperationsScreen::userClearRequested, page,
                     [&c] { c.notifier(userImportProvider).reset(); });
    // The run belongs to the held controller: leaving the page neither stops it nor its notice.
    QObject::connect(page, &AdminBulkOperationsScreen::bookCommitConfirmed, page, [&c] {
        // The initiator is read when the commit is confirmed, not when the page is built, so a
        // profile that changed in between is recorded correctly.
        const auto [id, name] = initiator(c);
        pagora::detach(c.notifier(bookImportProvider).runImport(id, name));
    });
    QObject::connect(page, &AdminBulkOperationsScreen::userCommitConfirmed, page, [&c] {
        const auto [id, name] = initiator(c);
        pagora::detach(c.notifier(userImportProvider).runImport(id, name));
    });
    // Saver and credentials are both read at the click and handed over by value. The import state
    // itself is cleared later, inside the coroutine.
    QObject::connect(page, &AdminBulkOperationsScreen::exportCredentialsRequested, page, [&c] {
        pagora::detach(exportCredentials(&c, c.read(fileSaverServiceProvider),
                                         c.read(userImportProvider).generatedCredentials));
    });
    // The way to drop the credentials without writing a file; afterwards they can no longer be
    // exported from this state.
    QObject::connect(page, &AdminBulkOperationsScreen::dismissCredentialsRequested, page, [&c] {
        c.notifier(userImportProvider).clearCredentials();
        VeskoNotificationService::instance().showInfo(QStringLiteral("Credentials purged from memory"));
    });
    QObject::connect(page, &AdminBulkOperationsScreen::templateRequested, page, [&c](BulkTemplateKind kind) {
        // While the categories are loading or have failed, the fallback is an empty list, so a
        // book template can still be saved but is then built without categories.
        const QList<Category> categories = c.read(bulkCategoriesProvider).valueOr(QList<Category>());
        pagora::detach(saveTemplate(c.read(fileSaverServiceProvider), kind, categories));
    });
    return page;
}

// The page is built when the route's builder is called, not here, so the container reference must
// stay valid as long as the route is in use.
Route bulkOperationsRoute(Container &c)
{
    return Route{QStringLiteral("/admin/bulk-operations"),
                 [&c](const RouteState &) { return buildBulkOperationsPage(c); }};
}
