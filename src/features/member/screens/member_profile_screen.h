#pragma once

#include "features/auth/models/profile.h"
#include "features/member/models/member_profile_state.h"

#include <QWidget>
#include <optional>

class AppButton;
class MemberTile;
class QLabel;

// The Profile tab: who is signed in, the card banner, the charges and clearance summary and the
// entries to the member's other account pages. Passive: values come in, choices go out.
class MemberProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit MemberProfileScreen(QWidget *parent = nullptr);

    void setProfile(const std::optional<Profile> &profile);
    void setProfileState(const MemberProfileState &state);
    void setRefreshing(bool refreshing);

    // "AB" from the first two words, "MB" for a blank name.
    static QString initials(const QString &fullName);
    QString displayName() const;
    QString roleBadge() const;
    QString libraryIdLine() const;
    QString departmentLine() const; // empty: not shown
    MemberTile *chargesTile() const { return m_charges; }
    MemberTile *clearanceTile() const { return m_clearance; }
    // Asks first; signOutConfirmed follows once the dialog has closed.
    void confirmSignOut();

signals:
    void cardRequested();
    void chargesRequested();
    void clearanceRequested();
    void calendarRequested();
    void preferencesRequested();
    void changePasswordRequested();
    void privacyRequested();
    void termsRequested();
    void aboutRequested();
    void signOutConfirmed();
    void refreshRequested();

private:
    std::optional<Profile> m_profile;
    QLabel *m_avatar;
    QLabel *m_role;
    QLabel *m_name;
    QLabel *m_libraryId;
    QLabel *m_department;
    MemberTile *m_charges;
    MemberTile *m_clearance;
    AppButton *m_refresh;
};
