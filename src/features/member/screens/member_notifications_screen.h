#pragma once

#include "features/member/models/member_notification.h"

#include <QList>
#include <QWidget>
#include <state/async_value.h>

class AppButton;
class QVBoxLayout;

// The member's notification centre: the live list as cards, newest first, and "Mark all read".
class MemberNotificationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit MemberNotificationsScreen(QWidget *parent = nullptr);

    void setFeed(const pagora::state::AsyncValue<QList<MemberNotification>> &feed);
    // A profile is signed in (the mark-all action needs one).
    void setSignedIn(bool signedIn);
    void setMarking(bool marking);
    bool isMarking() const { return m_marking; }
    bool markAllShown() const;
    // The cards shown, in order; empty while loading or failed.
    QList<MemberNotification> shownNotifications() const { return m_shown; }
    QString errorText() const { return m_error; }
    // "dd MMM" of local time.
    static QString dateLabel(const QDateTime &t);

signals:
    void backRequested();
    void retryRequested();
    void refreshRequested();
    void markAllRequested();
    void notificationTapped(const MemberNotification &n);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void rebuild();

    pagora::state::AsyncValue<QList<MemberNotification>> m_feed =
        pagora::state::AsyncValue<QList<MemberNotification>>::loading();
    bool m_signedIn = false;
    bool m_marking = false;
    QList<MemberNotification> m_shown;
    QString m_error;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_host;
    AppButton *m_markAll;
};
