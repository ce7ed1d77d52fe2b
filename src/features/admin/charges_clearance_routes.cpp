#include "features/admin/charges_clearance_routes.h"

#include "core/state/subscriptions.h"
#include "features/admin/providers/admin_dashboard_provider.h"
#include "features/admin/providers/charges_provider.h"
#include "features/admin/providers/circulation_provider.h"
#include "features/admin/screens/admin_charges_screen.h"
#include "features/admin/widgets/add_charge_dialog.h"
#include "features/admin/widgets/charge_details_dialog.h"
#include "features/admin/widgets/settle_charge_dialog.h"

using pagora::router::Route;
using pagora::router::RouteState;
using pagora::state::AsyncValue;
using pagora::state::Container;

namespace {

// After a charge was recorded or settled: the ledger, its totals and the dashboard figures.
void invalidateChargeHolders(Container &c)
{
    c.invalidate(chargesListProvider);
    c.invalidate(chargesSummaryProvider);
    c.invalidate(adminMetricsProvider);
}

void openSettle(Container &c, QWidget *page, const ChargeItem &charge)
{
    auto *dialog = new SettleChargeDialog(
        page, charge,
        [&c](QString id, QString notes) {
            return c.read(chargesRepositoryProvider)->settleCharge(id, notes);
        },
        [&c] { invalidateChargeHolders(c); });
    dialog->open();
}

QWidget *chargesPage(Container &c)
{
    auto *page = new AdminChargesScreen;
    auto &subs = Subscriptions::of(page);
    subs.add(c.watch(chargesFilterProvider, [page](const ChargeFilter &f) { page->setFilter(f); }));
    subs.add(c.watch(chargesListProvider,
                     [page](const AsyncValue<QList<ChargeItem>> &v) { page->setCharges(v); }));
    subs.add(c.watch(chargesSummaryProvider,
                     [page](const AsyncValue<ChargesSummary> &v) { page->setSummary(v); }));
    QObject::connect(page, &AdminChargesScreen::refreshRequested, page, [&c] {
        c.invalidate(chargesListProvider);
        c.invalidate(chargesSummaryProvider);
    });
    QObject::connect(page, &AdminChargesScreen::searchChanged, page,
                     [&c](const QString &text) { c.notifier(chargesFilterProvider).setSearchQuery(text); });
    QObject::connect(
        page, &AdminChargesScreen::statusSelected, page,
        [&c](std::optional<ChargeStatus> status) { c.notifier(chargesFilterProvider).setStatus(status); });
    QObject::connect(page, &AdminChargesScreen::typeSelected, page, [&c](std::optional<QString> type) {
        c.notifier(chargesFilterProvider).setTypeFilter(type);
    });
    QObject::connect(page, &AdminChargesScreen::addChargeRequested, page, [&c, page] {
        auto *dialog = new AddChargeDialog(
            page, [&c](QString text) { return c.read(circulationRepositoryProvider)->searchBorrowers(text); },
            [&c](AddChargeDialog::Request r) {
                return c.read(chargesRepositoryProvider)
                    ->createManualCharge(r.userId, r.amount, r.reason, r.notes, r.accessionNumber);
            },
            [&c] { invalidateChargeHolders(c); });
        dialog->open();
    });
    QObject::connect(page, &AdminChargesScreen::settleRequested, page,
                     [&c, page](const ChargeItem &charge) { openSettle(c, page, charge); });
    QObject::connect(page, &AdminChargesScreen::detailsRequested, page, [&c, page](const ChargeItem &charge) {
        auto *dialog = new ChargeDetailsDialog(page, charge);
        QObject::connect(dialog, &ChargeDetailsDialog::settleRequested, page,
                         [&c, page](const ChargeItem &item) { openSettle(c, page, item); });
        dialog->open();
    });
    return page;
}

} // namespace

Route chargesRoute(Container &c)
{
    return Route{QStringLiteral("/admin/charges"), [&c](const RouteState &) { return chargesPage(c); }};
}
