/*
 * Declares the desk screen as a view that holds the latest summary, the selected tab and the
 * current width-dependent arrangement, and draws from them. Setters store or forward incoming
 * values, private rebuild methods turn that state into widgets, and the signals tell the owner
 * what the user asked for. The const getters expose what is currently displayed.
 */
#pragma once

#include "features/admin/models/circulation_models.h"

#include <QWidget>
#include <state/async_value.h>

class AppButton;
class CirculationLoansTab;
class CirculationReservationsTab;
class ConfirmOverlay;
class QBoxLayout;
class QLabel;
class QVBoxLayout;

// The circulation desk: header with the five desk actions, summary cards, the tab selector and
// the loans or reservations tab. Passive: values come through setters, intent leaves as signals.
class AdminCirculationScreen : public QWidget {
    Q_OBJECT
public:
    // Applied on all four sides, so the widths compared with the thresholds below are the content
    // width less 48.
    static constexpr int pagePadding = 24;
    static constexpr int headerWrapWidth = 650;
    static constexpr int headerInlineWidth = 1300;
    static constexpr int cardsRowWidth = 750;

    // The trailing underscore is needed because inline is a C++ keyword.
    enum class HeaderLayout { stacked, wrap, inline_ };
    static HeaderLayout headerLayoutFor(int width);

    explicit AdminCirculationScreen(int initialTabIndex, QWidget *parent = nullptr);

    void setSummary(const pagora::state::AsyncValue<CirculationSummary> &summary);
    void setLoanFilter(const LoanFilter &filter);
    void setLoans(const pagora::state::AsyncValue<LoansResult> &loans);
    void setReservationFilter(const ReservationFilter &filter);
    void setReservations(const pagora::state::AsyncValue<ReservationsResult> &reservations);
    // Switches tabs without emitting a signal; clicking a tab takes the same path.
    void selectTab(int index);

    int selectedTabIndex() const { return m_tab; }
    HeaderLayout headerLayout() const { return m_headerLayout; }
    bool cardsInRow() const { return m_cardsInRow; }
    // The cards' (label, value) pairs; empty while loading or failed. "loading", "error", "data".
    QList<QPair<QString, int>> summaryCards() const { return m_cardTexts; }
    QString summaryState() const { return m_summaryState; }
    QString loansBadge() const;
    // Empty when hidden.
    QString readyBadge() const;
    CirculationLoansTab *loansTab() const { return m_loansTab; }
    CirculationReservationsTab *reservationsTab() const { return m_reservationsTab; }
    AppButton *actionButton(const QString &label) const;

    // The two confirmations the desk asks itself; each emits its signal on confirm.
    ConfirmOverlay *openExpiryConfirmation();
    ConfirmOverlay *openCancelConfirmation(const Reservation &reservation);

signals:
    void refreshAllRequested();
    void issueRequested();
    // Holds nullopt when the request comes from the header button, and the loan when it comes from
    // the loans tab; incidentRequested works the same way.
    void returnRequested(const std::optional<Loan> &loan);
    void reservationRequested();
    void incidentRequested(const std::optional<Loan> &loan);
    void renewRequested(const Loan &loan);
    // Emitted after the user confirms, not when the dialog opens; cancelConfirmed follows the same
    // rule.
    void expiryConfirmed();
    void cancelConfirmed(const Reservation &reservation);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void arrangeHeader(HeaderLayout layout);
    void rebuildCards();
    void updateTabs();

    QWidget *m_content;
    QWidget *m_header;
    QLabel *m_title;
    QLabel *m_subtitle;
    // Kept in creation order, which the constructor and arrangeHeader use as fixed indices.
    QList<AppButton *> m_actions;
    QWidget *m_cards;
    QBoxLayout *m_cardsLayout;
    QWidget *m_tabLoans;
    QWidget *m_tabReservations;
    QLabel *m_loansBadge;
    QLabel *m_readyBadge;
    QLabel *m_tabLoansText;
    QLabel *m_tabReservationsText;
    CirculationLoansTab *m_loansTab;
    CirculationReservationsTab *m_reservationsTab;
    pagora::state::AsyncValue<CirculationSummary> m_summary;
    // Compared on resize to decide whether the header needs rearranging, so it must match the
    // layout actually built.
    HeaderLayout m_headerLayout = HeaderLayout::stacked;
    bool m_cardsInRow = false;
    bool m_headerArranged = false;
    int m_tab = 0;
    // Rebuilt together with the card widgets, so the pairs match the cards on display.
    QList<QPair<QString, int>> m_cardTexts;
    QString m_summaryState;
};
