#pragma once

#include "core/widgets/bottom_sheet.h"
#include "features/member/models/member_notification.h"

#include <state/async_value.h>

class QCheckBox;
class QVBoxLayout;

// "Notification Settings": the push switch, the permission warning and the four push topics.
class MemberNotificationPreferencesSheet : public BottomSheet {
    Q_OBJECT
public:
    enum class Topic { reservations, dueDates, clearanceCharges, announcements };

    explicit MemberNotificationPreferencesSheet(QWidget *anchor);

    void setPreferences(const MemberNotificationPreferences &prefs);
    void setPermission(const pagora::state::AsyncValue<bool> &granted);

    QCheckBox *pushSwitch() const { return m_push; }
    bool warningShown() const;
    bool topicsShown() const { return m_prefs.pushEnabled; }
    // Taps the topic's pill (asks for the opposite of the value shown).
    void tapTopic(Topic topic);

signals:
    void pushToggled(bool enabled);
    void topicToggled(MemberNotificationPreferencesSheet::Topic topic, bool enabled);
    void openSettingsRequested();

private:
    void rebuild();

    MemberNotificationPreferences m_prefs;
    pagora::state::AsyncValue<bool> m_permission = pagora::state::AsyncValue<bool>::loading();
    QCheckBox *m_push;
    QWidget *m_dynamic = nullptr;
    QVBoxLayout *m_dynamicHost;
};
