#pragma once

#include "features/admin/models/book_models.h"
#include "features/admin/models/circulation_models.h"

#include <QHash>
#include <QSet>
#include <QWidget>
#include <state/async_value.h>

class AppTextField;
class QVBoxLayout;

// The member's search over physical copies: one read per distinct trimmed text. Passive.
class MemberBookSearchScreen : public QWidget {
    Q_OBJECT
public:
    explicit MemberBookSearchScreen(QWidget *parent = nullptr);

    QString query() const { return m_query; }
    void setQueryText(const QString &text); // as if typed
    void setResults(const pagora::state::AsyncValue<BookCatalogueResult> &results);

    // "Available", "Issued", ...
    static QString statusLabel(CopyStatus status);

signals:
    void backRequested();
    void queryChanged(const QString &trimmed);
    void entryRequested(const BookCatalogueEntry &entry);

protected:
    void showEvent(QShowEvent *) override;

private:
    AppTextField *m_field = nullptr;
    QVBoxLayout *m_body = nullptr;
    QString m_query;
};

// What a Fast Reserve card shows of one title.
struct QuickReserveCard {
    QString availability; // "<n> available" or "All copies issued"
    QString queue;        // "0 in queue" or "<n> in queue"
    QString own;          // "READY FOR PICKUP", "YOUR QUEUE: #n", "RESERVED" or empty
    QString hint;
    QString action; // "Reserve Now", "Cancel Reserve", or empty while busy

    static QuickReserveCard of(const BookTitle &title, const std::optional<Reservation> &own, int queueCount,
                               bool busy);
};

// "Fast Reserve": find a title and join or leave its queue in one tap. Passive: it keeps the
// member's reservations by title, the queue counts and the busy titles it is given.
class MemberQuickReserveScreen : public QWidget {
    Q_OBJECT
public:
    explicit MemberQuickReserveScreen(QWidget *parent = nullptr);

    QString query() const { return m_query; }
    void setQueryText(const QString &text);
    void setResults(const pagora::state::AsyncValue<QList<BookTitle>> &results);
    // The member's open reservations, replacing the map.
    void setReservations(const QList<Reservation> &reservations);
    void setReservation(const QString &titleId, std::optional<Reservation> reservation);
    void setQueueCount(const QString &titleId, int count);
    // +1 after a reserve that waits in the queue; -1 after cancelling a pending one.
    void adjustQueueCount(const QString &titleId, int delta);
    void setBusy(const QString &titleId, bool busy);
    const QHash<QString, Reservation> &reservations() const { return m_reservations; }
    std::optional<int> queueCount(const QString &titleId) const;
    // Asks before cancelling; emits cancelConfirmed on yes.
    void askCancel(const BookTitle &title);

signals:
    void backRequested();
    void queryChanged(const QString &text);
    void queueCountNeeded(const QString &titleId);
    void reserveRequested(const BookTitle &title);
    void cancelConfirmed(const BookTitle &title, const Reservation &reservation);
    void titleRequested(const BookTitle &title);

protected:
    void showEvent(QShowEvent *) override;

private:
    void rebuild();

    AppTextField *m_field = nullptr;
    QVBoxLayout *m_body = nullptr;
    QString m_query;
    pagora::state::AsyncValue<QList<BookTitle>> m_results =
        pagora::state::AsyncValue<QList<BookTitle>>::loading();
    QHash<QString, Reservation> m_reservations;
    QHash<QString, int> m_queueCounts;
    QSet<QString> m_busy;
};
