#pragma once

#include "features/auth/models/profile.h"
#include "features/member/models/member_profile_state.h"

#include <QWidget>
#include <optional>

class AppButton;
class QVBoxLayout;

// Where the member's clearance stands: status banner, the certificate card once approved, the
// three prerequisites and a note on who approves. One certificate download at a time.
class MemberClearanceScreen : public QWidget {
    Q_OBJECT
public:
    struct Banner {
        QString title;
        QString label;
        QString text;
    };
    struct Check {
        QString title;
        bool passed = false;
        QString detail;
    };

    explicit MemberClearanceScreen(QWidget *parent = nullptr);

    void setProfileState(const MemberProfileState &state);
    void setProfile(const std::optional<Profile> &profile);
    void setRefreshing(bool refreshing);
    // Ends the busy state of a download.
    void setDownloading(bool busy);
    bool isDownloading() const { return m_busy; }
    // The button's press: emits downloadRequested once, unless busy or not approved.
    void requestDownload();

    static Banner bannerFor(ClearanceStatus status, const std::optional<ClearanceRecord> &record);
    static QList<Check> checksFor(const std::optional<ClearanceEligibility> &eligibility,
                                  const std::optional<Profile> &profile);
    Banner banner() const;
    QList<Check> checks() const { return checksFor(m_state.clearanceEligibility, m_profile); }
    bool certificateOffered() const;
    // The record handed to the certificate: the latest record with the member's identity.
    std::optional<ClearanceRecord> certificateRecord() const;

signals:
    void backRequested();
    void refreshRequested();
    void downloadRequested(const ClearanceRecord &record);

private:
    void rebuild();

    MemberProfileState m_state;
    std::optional<Profile> m_profile;
    bool m_busy = false;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_host;
    AppButton *m_refresh;
    AppButton *m_download = nullptr;
};
