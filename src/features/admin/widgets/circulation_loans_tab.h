#pragma once

#include "features/admin/models/circulation_models.h"

#include <QWidget>
#include <state/async_value.h>

class DeskFilterBar;
class QVBoxLayout;

// The desk's loans: filter bar, one page as a table (from 900 px) or cards, and the pages.
class CirculationLoansTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int tableWidth = 900;

    explicit CirculationLoansTab(QWidget *parent = nullptr);

    void setFilter(const LoanFilter &filter);
    void setLoans(const pagora::state::AsyncValue<LoansResult> &loans);

    DeskFilterBar *filterBar() const { return m_bar; }
    // "loading", "error", "empty", "table" or "cards".
    QString listState() const { return m_state; }
    QWidget *listArea() const { return m_list; }

    // The status behind each drop-down choice, in order.
    static std::optional<LoanStatus> statusOfChoice(int index);
    static int choiceOf(std::optional<LoanStatus> status);

signals:
    void searchChanged(const QString &text);
    void statusSelected(std::optional<LoanStatus> status);
    void pageRequested(int page);
    void resetRequested();
    void refreshRequested();
    void retryRequested();
    void returnRequested(const Loan &loan);
    void renewRequested(const Loan &loan);
    void incidentRequested(const Loan &loan);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *tableOf(const QList<Loan> &loans);
    QWidget *cardOf(const Loan &loan);

    DeskFilterBar *m_bar;
    QVBoxLayout *m_listLayout;
    QWidget *m_list = nullptr;
    LoanFilter m_filter;
    pagora::state::AsyncValue<LoansResult> m_loans;
    QString m_state;
    bool m_table = false;
};
