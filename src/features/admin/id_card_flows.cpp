/*
 * Opens the preview dialog for one member's card and saves one document with the cards of several
 * members. The bulk path checks the selection and the screen's busy flag, then detaches a
 * coroutine that awaits the generator and reports the outcome. The busy flag spans the whole run:
 * it is set before the detach and cleared on success, on reported failure and on a caught
 * exception.
 */
#include "features/admin/id_card_flows.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "features/admin/screens/admin_users_screen.h"
#include "features/admin/services/file_saver_service.h"
#include "features/admin/utils/library_id_card_generator.h"
#include "features/admin/widgets/library_id_card_preview_dialog.h"

#include <QPointer>

namespace IdCardFlows {

namespace {

QCoro::Task<void> runCombined(std::shared_ptr<FileSaverService> saver, QPointer<AdminUsersScreen> screen,
                              QList<Profile> profiles)
{
    // Taken before the list is moved into the generator; the success notice needs it afterwards.
    const qsizetype count = profiles.size();
    FileSaveResult result;
    try {
        result = co_await LibraryIdCardGenerator::downloadBulkCards(saver, std::move(profiles));
    } catch (const std::exception &e) {
        const QString text = pagora::displayErrorText(e);
        // The screen may be destroyed while the download is awaited. The QPointer is then null and
        // the run ends without a notice.
        if (!screen)
            co_return;
        screen->setGeneratingBulk(false);
        VeskoNotification::error(QStringLiteral("Bulk generation error: ") + text);
        co_return;
    }
    if (!screen)
        co_return;
    screen->setGeneratingBulk(false);
    if (result.success) {
        VeskoNotification::success(QStringLiteral("Generated combined ID cards for %1 member(s): %2.")
                                       .arg(count)
                                       .arg(result.fileName.value_or(QStringLiteral("PDF"))));
        // Only a success clears the selection, so after a failure the same members can be tried
        // again.
        screen->clearSelection();
    } else {
        VeskoNotification::error(
            result.errorMessage.value_or(QStringLiteral("Failed to generate bulk ID cards.")));
    }
}

} // namespace

void openPreview(pagora::state::Container &c, QWidget *anchor, const Profile &profile)
{
    pagora::state::Container *container = &c;
    // The container is captured by pointer and must outlive the dialog. The file saver is read at
    // each download, not when the dialog opens.
    auto *dialog = new LibraryIdCardPreviewDialog(anchor, profile, [container](Profile p) {
        return LibraryIdCardGenerator::downloadIndividualCard(container->read(fileSaverServiceProvider),
                                                              std::move(p));
    });
    dialog->open();
}

void saveCombined(pagora::state::Container &c, AdminUsersScreen *screen, const QList<Profile> &profiles)
{
    if (profiles.isEmpty()) {
        VeskoNotification::warning(QStringLiteral("Please select at least one member for bulk ID cards."));
        return;
    }
    if (screen->isGeneratingBulk())
        return;
    // Set before the coroutine starts, so a second call during the run returns at the check above.
    screen->setGeneratingBulk(true);
    pagora::detach(
        runCombined(c.read(fileSaverServiceProvider), QPointer<AdminUsersScreen>(screen), profiles));
}

} // namespace IdCardFlows
