/*
 * Declares a widget that is handed its data through setState and setFaculty and reports the user's
 * choices through signals, so the owner does the actual work. The static helpers derive status and
 * badge texts from a loan or reservation alone, without needing a widget. The small const getters
 * expose what the screen currently holds.
 */
#pragma once

#include "features/member/providers/my_books_provider.h"

#include <QDateTime>
#include <QWidget>

class AppButton;
class QLabel;
class QVBoxLayout;

// The My Books tab: Borrowed, Reservations and History, renew (students) and cancel.
class MemberMyBooksScreen : public QWidget {
    Q_OBJECT
public:
    explicit MemberMyBooksScreen(QWidget *parent = nullptr);

    void setState(const MyBooksState &state);
    void setFaculty(bool faculty);
    void setRefreshing(bool refreshing);
    bool isFaculty() const { return m_faculty; }

    // "ACTIVE • …" texts: "Overdue by 3 days", "Due in 5 hrs", "1 day remaining"; none without a due date.
    static std::optional<QString> dueStatus(const Loan &loan,
                                            const QDateTime &now = QDateTime::currentDateTime());
    // Passing a fixed time makes the answer repeatable; left out, the clock is read afresh on
    // every call, because C++ evaluates default arguments at the call.
    static bool isOverdue(const Loan &loan, const QDateTime &now = QDateTime::currentDateTime());
    static QString reservationBadge(const Reservation &r);
    // The loan card's status badge for the view.
    static QString loanBadge(const Loan &loan, bool faculty,
                             const QDateTime &now = QDateTime::currentDateTime());
    static QString renewName(const Loan &loan);
    static QString cancelName(const Reservation &r);

    // Ask first; renewConfirmed / cancelConfirmed follow a yes.
    void confirmRenew(const Loan &loan);
    void confirmCancel(const Reservation &r);
    int shownCards() const { return m_cards; }
    QString shownError() const { return m_error; }
    // Like shownCards and shownError, this reads a stored member, so it can be queried without
    // searching the child widgets.
    QString emptyTitle() const { return m_emptyTitle; }

signals:
    void tabSelected(MyBooksTab tab);
    void retryRequested();
    void refreshRequested();
    void renewConfirmed(const Loan &loan);
    void cancelConfirmed(const Reservation &r);
    void detailsRequested(const BookTitle &title);
    void exploreRequested();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void rebuild();
    QWidget *loanCard(const Loan &loan);
    QWidget *reservationCard(const Reservation &r);
    QWidget *historyCard(const Loan &loan);
    QWidget *emptyState(const QString &icon, const QString &title, const QString &text,
                        const QString &button);

    MyBooksState m_state;
    bool m_faculty = false;
    int m_cards = 0;
    QString m_error, m_emptyTitle;
    QWidget *m_content = nullptr;
    // This pointer and the three below have no initializer, unlike m_content, so they must be
    // assigned before anything reads them.
    QVBoxLayout *m_host;
    QLabel *m_subtitle;
    QLabel *m_roleBadge;
    AppButton *m_refresh;
};
