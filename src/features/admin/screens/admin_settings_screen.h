#pragma once

#include "features/admin/models/admin_workspace_mode.h"
#include "features/admin/models/session_models.h"
#include "features/auth/models/profile.h"

#include <QList>
#include <QWidget>
#include <optional>

class QGridLayout;
class QLabel;
class QVBoxLayout;

// The weekly hours as the settings page shows them.
struct SettingsHours {
    bool loading = true;
    std::optional<QString> error;
    QList<LibraryOpeningSchedule> rows;
};

// The staff settings page: account, default starting view, password, borrowing rules and weekly
// hours. Passive: values come through setters, choices leave through signals.
class AdminSettingsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int twoColumnWidth = 980;

    explicit AdminSettingsScreen(QWidget *parent = nullptr);

    void setProfile(const std::optional<Profile> &profile);
    void setMode(AdminWorkspaceMode mode);
    void setHours(const SettingsHours &hours);
    bool isTwoColumn() const { return m_twoColumn; }
    // "HH:MM – HH:MM" of an active row, "Closed" of an inactive one.
    static QString hoursText(const LibraryOpeningSchedule &row);

signals:
    void modeChosen(AdminWorkspaceMode mode);
    void changePasswordRequested();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QWidget *buildProfileCard();
    QWidget *buildModeCard();
    QWidget *buildSecurityCard();
    QWidget *buildPoliciesCard();
    QWidget *buildHoursCard();
    void arrange(bool twoColumns);
    void renderModes();

    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_cards;
    bool m_twoColumn = false;
    bool m_arranged = false;
    QLabel *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_idLine = nullptr;
    QList<QWidget *> m_modeTiles;
    AdminWorkspaceMode m_mode = AdminWorkspaceMode::admin;
    QVBoxLayout *m_hours = nullptr;
};
