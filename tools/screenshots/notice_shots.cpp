// The notice cards and the offline pill, each on a light page.
#include "app/offline_status_tag.h"
#include "app/vesko_notification_host.h"
#include "core/theme/app_theme.h"
#include "shots.h"

namespace {

// Needs no state, so the container is ignored. Each item becomes a card at a fixed width, with y
// carrying the position on to the next one.
QWidget *notices(pagora::state::Container &)
{
    auto *page = new QWidget;
    page->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::pageBackground)));
    const struct {
        VeskoNotificationType type;
        const char *text;
    } items[] = {
        {VeskoNotificationType::success, "Book issued to Ada Obi (2024LIB07)."},
        {VeskoNotificationType::error, "Failed to cancel reservation: Exception: the reservation is "
                                       "no longer pending and cannot be cancelled by the desk."},
        {VeskoNotificationType::warning, "Copy is reserved for another member."},
        {VeskoNotificationType::info, "Switched to Librarian Mode"},
    };
    int y = 0;
    for (const auto &i : items) {
        auto *card = new FloatingNotificationCard(
            {QStringLiteral("notif"), QString::fromUtf8(i.text), i.type, std::chrono::seconds(3)}, page);
        card->setCardWidth(420);
        card->move(12, y);
        // The height is read after the width is set, as wrapped text depends on it. Cards overlap
        // by 20 pixels: one 100 high puts the next 80 lower.
        y += card->height() - 20;
    }
    auto *tag = new OfflineStatusTag(page);
    // Centred on the 520 pixel page: a tag 120 wide starts at 200. The shot's size below must keep
    // the same width.
    tag->move((520 - tag->width()) / 2, y + 10);
    tag->setOffline(true);
    return page;
}

const shots::ShotGroup group([](shots::Shots &m) { m["notices"] = {{520, 400}, {}, notices}; });

} // namespace
