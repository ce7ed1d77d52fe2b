#pragma once

#include "features/member/models/member_profile_state.h"

#include <QWidget>

class AppButton;
class QVBoxLayout;
class ScreenTopBar;

// The member's charges: the balance card, "Unpaid Dues" and "Settled History" tabs and one card
// per charge. Shows what the profile state holds; loads only on refresh.
class MemberChargesScreen : public QWidget {
    Q_OBJECT
public:
    explicit MemberChargesScreen(QWidget *parent = nullptr);

    void setProfileState(const MemberProfileState &state);
    void setRefreshing(bool refreshing);
    void selectTab(int tab);
    int selectedTab() const { return m_tab; }

    QString balanceTitle() const { return m_balanceTitle; }
    QString balanceBadge() const { return m_balanceBadge; }
    QString balanceFigure() const { return m_balanceFigure; }
    QList<int> tabCounts() const { return {int(m_unpaid.size()), int(m_settled.size())}; }
    // The charges of the selected tab, in order.
    QList<ChargeItem> shownCharges() const { return m_tab == 0 ? m_unpaid : m_settled; }
    QString emptyTitle() const { return m_emptyTitle; }
    bool showsPlaceholder() const { return m_state.isLoading; }

    // "Book • Acc #A-1", or none without title and accession number.
    static std::optional<QString> bookLine(const ChargeItem &c);

signals:
    void backRequested();
    void refreshRequested();

private:
    void rebuild();

    MemberProfileState m_state;
    QList<ChargeItem> m_unpaid, m_settled;
    int m_tab = 0;
    QString m_balanceTitle, m_balanceBadge, m_balanceFigure, m_emptyTitle;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_host;
    AppButton *m_refresh;
};
