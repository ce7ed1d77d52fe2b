#pragma once

#include "features/member/models/member_home_models.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;
class QLabel;
class QScrollArea;

// The home tab: greeting, live status, the day strip and the two title rows. Passive; a 60-second
// tick asks the wiring to recompute the status.
class MemberHomeScreen : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    explicit MemberHomeScreen(Clock clock = {}, QWidget *parent = nullptr);

    void setState(const MemberHomeState &state);
    void setFullName(const std::optional<QString> &fullName);
    const MemberHomeState &state() const { return m_state; }

signals:
    void searchRequested();
    void calendarRequested(const QDateTime &selectedDate);
    void exploreRequested();
    void titleRequested(const BookTitle &title);
    void dateSelected(const QDateTime &date);
    void retryRequested();
    void refreshRequested(); // the header button and F5
    void liveStatusTick();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void rebuild();
    QWidget *header();
    QWidget *statusCard();
    QWidget *strip();
    QWidget *bookSection(const QString &name, const QList<BookTitle> &titles, const QString &emptyText);
    QWidget *skeleton();
    QWidget *errorCard();
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    Clock m_clock;
    MemberHomeState m_state = MemberHomeState::initial(QDateTime::currentDateTime());
    std::optional<QString> m_fullName;
    QVBoxLayout *m_content = nullptr;
    QTimer m_tick;
    QPointer<QScrollArea> m_strip; // kept across rebuilds: its offset stays where the member left it
};
