#pragma once

#include "features/auth/models/profile.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>

class QVBoxLayout;

// The administrator list of the developer console: read whenever the tab shows or is refreshed.
class DeveloperAdminAccountsTab : public QWidget {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<QList<Profile>>()>;

    explicit DeveloperAdminAccountsTab(Fetch fetch, QWidget *parent = nullptr);

    // Reads the list again; an older read that answers late is dropped.
    void refresh();
    // The button of each row: "Change Password" for the own account, "Reset Password" for others.
    void setOwnAccountIds(QStringList ids) { m_ownIds = std::move(ids); }
    bool isOwn(const Profile &p) const { return m_ownIds.contains(p.id); }

    // Shows a result without reading (screenshots).
    void showResult(const QList<Profile> &rows, const std::optional<QString> &error) { show(rows, error); }

signals:
    void passwordRequested(const Profile &profile);

private:
    void show(const QList<Profile> &rows, const std::optional<QString> &error);

    Fetch m_fetch;
    QStringList m_ownIds;
    int m_generation = 0;
    QVBoxLayout *m_list = nullptr;
};
