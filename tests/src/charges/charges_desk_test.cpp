// The charges ledger as the route wires it, against the local backend: a charge is recorded
// through the add dialog and settled through the settle dialog, and the list follows.
#include "core/services/app_cache_service.h"
#include "core/services/backend_client_provider.h"
#include "features/admin/charges_clearance_routes.h"
#include "features/admin/screens/admin_charges_screen.h"
#include "features/admin/widgets/add_charge_dialog.h"
#include "features/admin/widgets/settle_charge_dialog.h"
#include "staff_backend.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace staff_backend;

namespace {

// Dialogs are driven through their own fields and submit, and the results are read back with SQL,
// so the check does not rely on what the screen claims.
TEST(ChargesDesk, RecordThenSettleThroughTheDialogs)
{
    // QApplication keeps references to argc and argv for its whole life, so they are static and
    // outlast this test body.
    static int argc = 1;
    static char name[] = "charges_desk_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    StaffBackend staff;
    const Member m = staff.member("Ledger Desk Member");
    QTemporaryDir prefs;
    // Points the process-wide cache at a file in the temporary directory, so entries from
    // elsewhere cannot influence the run.
    AppCacheService::instance().resetForTesting(prefs.filePath(QStringLiteral("prefs.ini")));
    // The container holds a raw client pointer owned by staff. Locals are destroyed in reverse
    // order, so the page goes first, then the container, then staff; keep the declarations in this
    // order.
    pagora::state::Container c({supabaseClientProvider.overrideWithValue(staff.client.get())});
    std::unique_ptr<QWidget> page(chargesRoute(c).builder(pagora::router::RouteState{}));
    auto *screen = qobject_cast<AdminChargesScreen *>(page.get());
    ASSERT_NE(screen, nullptr);
    page->resize(1200, 900);
    page->show();
    // Narrows the ledger to the new member, who has no charges. The list is therefore empty first,
    // and a later "table" can only come from the charge recorded below.
    screen->searchField()->setText(q(m.libraryId));
    pagora::testing::runUntil([&] { return screen->listState() == QLatin1String("empty"); });

    emit screen->addChargeRequested();
    // Looked up without waiting, so the dialog has to exist as a child of the page by the time the
    // signal returns.
    auto *add = page->findChild<AddChargeDialog *>();
    ASSERT_NE(add, nullptr);
    add->searchField()->setText(QStringLiteral("ledger desk"));
    pagora::testing::runUntil([&] { return !add->searchResults().isEmpty(); });
    add->selectMember(add->searchResults().first());
    add->reasonPicker()->setCurrentText(QStringLiteral("Library Service Fee"));
    add->amountField()->setText(QStringLiteral("75.5"));
    add->notesField()->setPlainText(QStringLiteral("Inter-library loan handling"));
    add->submit();
    pagora::testing::runUntil([&] { return screen->listState() == QLatin1String("table"); });
    // The amount is compared as database text, where the typed 75.5 appears with two decimals as
    // 75.50.
    EXPECT_EQ(staff.backend->sql("SELECT amount::text || ' ' || reason || ' ' || status FROM public.charges "
                                 "WHERE user_id = $1",
                                 {m.id}),
              std::vector<std::string>{"75.50 Library Service Fee UNPAID"});

    const std::string id =
        staff.backend->sql("SELECT id FROM public.charges WHERE user_id = $1", {m.id}).at(0);
    ChargeItem item;
    item.id = q(id);
    item.amount = 75.5;
    emit screen->settleRequested(item);
    auto *settle = page->findChild<SettleChargeDialog *>();
    ASSERT_NE(settle, nullptr);
    settle->submit();
    // Polls the database because the list already shows a table before the settlement, so its
    // state could not signal the change.
    pagora::testing::runUntil([&] {
        return staff.backend->sql("SELECT status FROM public.charges WHERE id = $1", {id}).at(0) == "PAID";
    });
    emit screen->statusSelected(ChargeStatus::paid); // paid only
    pagora::testing::runUntil([&] { return screen->listState() == QLatin1String("table"); });
    // Settling appends to the notes typed earlier instead of replacing them. The text after
    // "Settled:" is the dialog's default, as the test submits it untouched.
    EXPECT_EQ(staff.backend->sql("SELECT admin_notes FROM public.charges WHERE id = $1", {id}).at(0),
              "Inter-library loan handling | Settled: Settled at library desk");
}

} // namespace
