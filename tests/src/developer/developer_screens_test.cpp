#include "async/exception.h"
#include "async/testing.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/dialog_frame.h"
#include "features/admin/developer_routes.h"
#include "features/admin/providers/developer_console_provider.h"
#include "features/admin/screens/admin_developer_screen.h"
#include "features/admin/screens/admin_settings_screen.h"
#include "qt_print.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(SettingsScreen, TwoColumnsFrom980)
{
    AdminSettingsScreen screen;
    screen.resize(979, 900);
    screen.show();
    EXPECT_FALSE(screen.isTwoColumn());
    screen.resize(980, 900);
    EXPECT_TRUE(screen.isTwoColumn());
    screen.resize(700, 900);
    EXPECT_FALSE(screen.isTwoColumn());
}

TEST(SettingsScreen, HoursText)
{
    LibraryOpeningSchedule open;
    open.openingTime = QStringLiteral("08:30:00");
    open.closingTime = QStringLiteral("16:45:00");
    EXPECT_EQ(AdminSettingsScreen::hoursText(open), QStringLiteral("08:30 – 16:45"));
    open.isActive = false;
    EXPECT_EQ(AdminSettingsScreen::hoursText(open), QStringLiteral("Closed"));
    EXPECT_EQ(LibraryOpeningSchedule::dayName(0), QStringLiteral("Day 0"));
    EXPECT_EQ(LibraryOpeningSchedule::dayName(8), QStringLiteral("Day 8"));
}

TEST(DeveloperScreen, LockKeepsTabAndClearsPasscode)
{
    AdminDeveloperScreen screen;
    screen.show();
    QSignalSpy unlock(&screen, &AdminDeveloperScreen::unlockRequested);
    auto *field = screen.findChild<QLineEdit *>(QStringLiteral("admin_dev_passcode"));
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("   "));
    emit field->returnPressed();
    EXPECT_EQ(unlock.count(), 0); // blank: the validator message, no verification
    field->setText(QStringLiteral("  code  "));
    emit field->returnPressed();
    ASSERT_EQ(unlock.count(), 1);
    EXPECT_EQ(unlock.at(0).at(0).toString(), QStringLiteral("code"));
    screen.finishGate(false);
    EXPECT_EQ(screen.state().gateError, QStringLiteral("Incorrect developer passcode. Please try again."));
    EXPECT_EQ(field->text(), QStringLiteral("  code  "));
    screen.finishGate(true);
    EXPECT_TRUE(screen.state().isAuthenticated);
    EXPECT_TRUE(field->text().isEmpty());
    screen.selectTab(3);
    screen.lock();
    EXPECT_FALSE(screen.state().isAuthenticated);
    screen.finishGate(true);
    EXPECT_EQ(screen.state().selectedTabIndex, 3);
    for (int i = 0; i < AdminDeveloperScreen::tabCount; ++i)
        EXPECT_NE(screen.findChild<QWidget *>(QStringLiteral("admin_dev_tab_%1").arg(i)), nullptr) << i;
}

TEST(DeveloperScreen, MaintenanceSaveClearsEmptyTimesAndRefusesEndBeforeStart)
{
    AdminDeveloperScreen screen;
    screen.finishGate(true);
    MaintenanceConfig saved;
    saved.isEnabled = true;
    saved.title = QStringLiteral("Saved");
    saved.message = QStringLiteral("Saved message");
    saved.startTime = QDateTime::currentDateTime().addDays(1);
    saved.endTime = QDateTime::currentDateTime().addDays(2);
    screen.setMaintenanceConfig(saved);
    EXPECT_EQ(screen.state().maintenanceTitle, QStringLiteral("Saved"));
    std::vector<MaintenanceConfig> save;
    QObject::connect(&screen, &AdminDeveloperScreen::maintenanceSaveRequested, &screen,
                     [&save](const MaintenanceConfig &c) { save.push_back(c); });
    screen.setMaintenanceTime(false, saved.startTime);
    QString notice;
    EXPECT_FALSE(screen.submitMaintenance(&notice));
    EXPECT_EQ(notice, QStringLiteral("Maintenance end time must be after the start time."));
    EXPECT_TRUE(save.empty());
    screen.setMaintenanceTime(false, std::nullopt);
    EXPECT_TRUE(screen.state().hasUnsavedMaintenanceChanges);
    // A new value from the holder does not overwrite unsaved edits.
    screen.setMaintenanceConfig(saved);
    EXPECT_FALSE(screen.state().maintenanceEndTime.has_value());
    ASSERT_TRUE(screen.submitMaintenance(&notice));
    ASSERT_EQ(save.size(), 1u);
    const MaintenanceConfig sent = save.front();
    EXPECT_FALSE(sent.endTime.has_value());
    EXPECT_EQ(sent.startTime, saved.startTime);
}

} // namespace

namespace {

class FailingStore : public DeveloperPasscodeStore {
public:
    QCoro::Task<std::optional<QString>> read() override { co_return std::optional<QString>(); }
    QCoro::Task<void> write(QString) override
    {
        throw pagora::Exception(QStringLiteral("Credential store: locked"));
        co_return;
    }
};

TEST(DeveloperScreen, PasscodeDialogKeepsOpenWhenTheStoreRefuses)
{
    qputenv("PAGORA_DEVELOPER_PASSCODE", "start-code");
    pagora::state::Container c({developerPasscodeStoreProvider.overrideWithValue(
        std::shared_ptr<DeveloperPasscodeStore>(std::make_shared<FailingStore>()))});
    std::unique_ptr<QWidget> page(buildDeveloperConsolePage(c));
    page->resize(1200, 800);
    page->show();
    auto *console = static_cast<AdminDeveloperScreen *>(page.get());
    console->finishGate(true);
    emit console->changePasscodeRequested();
    auto *dialog = page->findChild<DialogFrame *>(QStringLiteral("admin_dev_passcode_dialog"));
    ASSERT_NE(dialog, nullptr);
    const QList<AppTextField *> fields = dialog->findChildren<AppTextField *>();
    ASSERT_EQ(fields.size(), 3);
    auto *save = dialog->findChild<AppButton *>(QStringLiteral("admin_dev_save_passcode"));
    auto visibleTexts = [&] {
        QStringList out;
        for (QLabel *l : dialog->findChildren<QLabel *>())
            if (l->isVisible() && !l->text().isEmpty())
                out << l->text();
        return out;
    };
    fields[0]->setText(QStringLiteral("start-code"));
    fields[1]->setText(QStringLiteral("abc "));
    fields[2]->setText(QStringLiteral("abc "));
    save->click();
    EXPECT_TRUE(visibleTexts().contains(QStringLiteral("Must be at least 4 characters")));
    EXPECT_FALSE(dialog->isBusy());

    fields[1]->setText(QStringLiteral("new-code"));
    fields[2]->setText(QStringLiteral("new-code"));
    save->click();
    pagora::testing::runUntil([&] {
        return visibleTexts().contains(
            QStringLiteral("Passcode could not be saved: Credential store: locked"));
    });
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_TRUE(dialog->isOpen());
    qunsetenv("PAGORA_DEVELOPER_PASSCODE");
}

} // namespace

namespace {

QCoro::Task<SystemHealthSnapshot> countedSweep(std::shared_ptr<int> sweeps)
{
    ++*sweeps;
    SystemHealthSnapshot s;
    s.completedAt = QDateTime::currentDateTime();
    co_return s;
}

TEST(DeveloperScreen, EachShowingOfHealthRunsANewSweepAndTheProbeResultStays)
{
    auto sweeps = std::make_shared<int>(0);
    pagora::state::Container c(
        {systemHealthProvider.overrideWith(
             [sweeps](const pagora::state::Ref &) { return countedSweep(sweeps); }),
         developerPasscodeStoreProvider.overrideWithValue(
             std::shared_ptr<DeveloperPasscodeStore>(std::make_shared<FailingStore>()))});
    std::unique_ptr<QWidget> page(buildDeveloperConsolePage(c));
    auto *console = static_cast<AdminDeveloperScreen *>(page.get());
    console->finishGate(true);
    pagora::testing::runUntil([&] { return *sweeps == 1; });
    console->selectTab(1);
    ConnectivityDiagnosticReport report;
    report.host = QStringLiteral("probe.example");
    console->setProbeReport(report);
    c.disposeUnused();
    console->selectTab(0);
    pagora::testing::runUntil([&] { return *sweeps == 2; });
    console->selectTab(1);
    EXPECT_EQ(console->state().lastConnectivityReport->host, QStringLiteral("probe.example"));
    console->lock();
    c.disposeUnused();
    console->selectTab(0);
    console->finishGate(true);
    pagora::testing::runUntil([&] { return *sweeps == 3; });
}

} // namespace
