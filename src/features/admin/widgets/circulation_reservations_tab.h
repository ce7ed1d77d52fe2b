/*
 * Displays a page of reservations that is handed in from outside and reports what the user wants
 * as signals. The owner pushes state in with setFilter and setReservations, then answers signals
 * such as pageRequested or cancelRequested. The interface has no loader or action callback of its
 * own.
 */
#pragma once

#include "features/admin/models/circulation_models.h"

#include <QWidget>
#include <state/async_value.h>

class AppButton;
class DeskFilterBar;
class QVBoxLayout;

// The desk's reservations queue: the expiry notice, filter bar, one page as a table (from
// 900 px) or cards, and the pages.
class CirculationReservationsTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int tableWidth = 900;

    explicit CirculationReservationsTab(QWidget *parent = nullptr);

    void setFilter(const ReservationFilter &filter);
    void setReservations(const pagora::state::AsyncValue<ReservationsResult> &reservations);

    DeskFilterBar *filterBar() const { return m_bar; }
    AppButton *runNowButton() const { return m_runNow; }
    QString listState() const { return m_state; }
    QWidget *listArea() const { return m_list; }

    static std::optional<ReservationStatus> statusOfChoice(int index);
    static int choiceOf(std::optional<ReservationStatus> status);
    // "QUEUE #" cell / card lead: "#3", "READY" or "—" (table); "Queue #3" or the label (card).
    static QString queueCell(const Reservation &r);
    static QString cardLead(const Reservation &r);

signals:
    void searchChanged(const QString &text);
    // An empty optional means that no single status is selected.
    void statusSelected(std::optional<ReservationStatus> status);
    void pageRequested(int page);
    void resetRequested();
    void refreshRequested();
    void retryRequested();
    void expiryRequested();
    void cancelRequested(const Reservation &reservation);

protected:
    // Overridden because the width decides the form of the page: growing from 899 to 900 px
    // crosses tableWidth.
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *tableOf(const QList<Reservation> &rows);
    QWidget *cardOf(const Reservation &r);

    // These three pointers have no initialiser here, so the constructor must set them before an
    // accessor reads them.
    DeskFilterBar *m_bar;
    AppButton *m_runNow;
    QVBoxLayout *m_listLayout;
    // Starts as null, so listArea() can return null until a list widget is assigned.
    QWidget *m_list = nullptr;
    ReservationFilter m_filter;
    pagora::state::AsyncValue<ReservationsResult> m_reservations;
    QString m_state;
    bool m_table = false;
};
