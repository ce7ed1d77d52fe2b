#pragma once

#include <QDateTime>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QHBoxLayout;
class RoundedPanel;

// What a member sees during a maintenance window: the window's title and message, a countdown
// to its announced end and a button to check again. The staff preview shows it with a banner.
// Lives in core so that the staff side can show the preview too.
class MemberMaintenanceScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString defaultTitle = QStringLiteral("We'll Be Back Soon");
    static inline const QString defaultMessage =
        QStringLiteral("We're making improvements to Pagora to provide you with a better library "
                       "experience. Please check back soon.");

    MemberMaintenanceScreen(const QString &title, const QString &message, std::optional<QDateTime> endTime,
                            bool isPreview, QWidget *parent = nullptr);

    // New texts and end time; the countdown restarts only when the end time differs.
    void setStatus(const QString &title, const QString &message, std::optional<QDateTime> endTime);
    // Tests: the local clock; recomputes at once.
    void setClock(std::function<QDateTime()> clock);

    QString title() const;
    QString message() const;
    std::optional<QDateTime> endTime() const { return m_endTime; }
    bool isPreview() const { return m_preview; }
    std::chrono::milliseconds remaining() const { return m_remaining; }
    bool countdownShown() const;
    bool timerRunning() const { return m_timer.isActive(); }
    // The numbers of the shown boxes ("03", "05", "09"); empty while the countdown is hidden.
    QStringList countdownBoxes() const;
    bool illustrationShown() const { return m_illustrationLoaded; }

    // The countdown's boxes for a remaining time: hours only when at least one.
    static QStringList countdownBoxesFor(std::chrono::milliseconds remaining);

signals:
    // The check button.
    void checkRequested();

private:
    void updateRemaining();
    void restartCountdown();
    void showCountdown();

    QString m_title, m_message;
    std::optional<QDateTime> m_endTime;
    bool m_preview;
    std::chrono::milliseconds m_remaining{0};
    std::function<QDateTime()> m_clock;
    QTimer m_timer;
    bool m_illustrationLoaded = false;
    QLabel *m_titleLabel;
    QLabel *m_messageLabel;
    RoundedPanel *m_countdown;
    QHBoxLayout *m_boxes;
};
