#pragma once
// A window with a page to open the sessions dialogs over, a fake repository behind the holders
// and the notices they show.

#include "async/testing.h"
#include "core/services/vesko_notification.h"
#include "fake_sessions_repository.h"
#include "features/admin/providers/sessions_provider.h"

#include <QWidget>
#include <gtest/gtest.h>

class SessionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VeskoNotificationService::instance().resetForTesting();
        repo = std::make_shared<FakeSessionsRepository>();
        container = std::make_unique<pagora::state::Container>(std::vector<pagora::state::Override>{
            sessionsRepositoryProvider.overrideWithValue(std::shared_ptr<SessionsRepository>(repo))});
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        window->show();
        notices =
            QObject::connect(&VeskoNotificationService::instance(), &VeskoNotificationService::itemEmitted,
                             [this](const VeskoNotificationItem &item) { shown << item.message; });
    }
    void TearDown() override
    {
        QCoreApplication::processEvents(); // notices still queued reach this test's list
        QObject::disconnect(notices);
        window.reset();
        container.reset();
    }
    // Keeps the three holders read, as the screen does, and clears the calls of their reads.
    void watchHolders()
    {
        subs.push_back(container->watch(librarySessionsListProvider, [](const auto &) {}));
        subs.push_back(container->watch(sessionsMetricsProvider, [](const auto &) {}));
        subs.push_back(container->watch(openingSchedulesProvider, [](const auto &) {}));
        pagora::testing::runUntil(
            [&] { return repo->calls.size() == 3 && !container->read(sessionsMetricsProvider).isLoading(); });
        repo->calls.clear();
    }

    std::shared_ptr<FakeSessionsRepository> repo;
    std::unique_ptr<pagora::state::Container> container;
    std::unique_ptr<QWidget> window;
    std::vector<pagora::state::Subscription> subs;
    QMetaObject::Connection notices;
    QStringList shown;
};
