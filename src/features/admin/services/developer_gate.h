#pragma once

#include "features/admin/services/developer_passcode_store.h"

#include <QCoroTask>
#include <chrono>
#include <memory>

// Unlocking the developer console and changing its passcode.
class DeveloperGate {
public:
    enum class ChangeOutcome { changed, wrongCurrent };

    DeveloperGate(std::shared_ptr<DeveloperPasscodeStore> store, std::optional<QString> initialPasscode,
                  std::chrono::milliseconds pause = std::chrono::milliseconds(250));

    // The trimmed input against the current passcode, after the pause. False when there is none.
    QCoro::Task<bool> verify(QString input);
    // Stores the trimmed new passcode when the trimmed current one matches. A failed write raises
    // "Passcode could not be saved: " followed by the store's text.
    QCoro::Task<ChangeOutcome> change(QString current, QString next);

private:
    std::shared_ptr<DeveloperPasscodeStore> m_store;
    std::optional<QString> m_initial;
    std::chrono::milliseconds m_pause;
};
