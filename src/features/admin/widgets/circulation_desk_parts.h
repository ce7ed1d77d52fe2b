#pragma once

#include "features/admin/models/circulation_models.h"

#include <state/async_value.h>

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class AppButton;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

// Texts, badges and controls the two tabs of the circulation desk share.
namespace DeskTexts {
// "MMM d, yyyy" in US English.
QString day(const QDateTime &at);
// "MMM d, hh:mm AP" in US English.
QString deadline(const QDateTime &at);
// "ADMIN", "STUDENT", "FACULTY", "UNKNOWN"; empty without a profile.
QString role(const std::optional<Profile> &profile);
QString loanStatusLabel(LoanStatus status);
QString reservationStatusLabel(ReservationStatus status);
// The cancel confirmation's text for one reservation.
QString cancelText(const Reservation &r);
QString expiryText();
} // namespace DeskTexts

struct BadgeColours {
    QColor text;
    QColor ground;
};

namespace DeskBadges {
BadgeColours role(const QString &upperRole);
BadgeColours loan(LoanStatus status);
BadgeColours reservation(ReservationStatus status);
QLabel *badge(const QString &text, BadgeColours colours, const QColor &border = QColor());
} // namespace DeskBadges

// The numbers the pagination bar shows.
struct PageWindow {
    int first = 0;
    int last = 0;
    int pages = 0;
    int count = 0;
    bool previous = false;
    bool next = false;
    QString text() const; // "Showing 21-40 of 45 items"

    static PageWindow of(int page, int pageSize, int count);
};

// "Showing a-b of n items" with previous and next buttons.
class PaginationBar : public QWidget {
    Q_OBJECT
public:
    PaginationBar(int page, int pageSize, int count, QWidget *parent = nullptr);
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QString text() const;

signals:
    void pageRequested(int page);

private:
    QLabel *m_label;
    QToolButton *m_previous;
    QToolButton *m_next;
};

// A search box, a status drop-down and a refresh button: one line from 750 px, two below.
class DeskFilterBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int oneLineWidth = 750;

    DeskFilterBar(const QString &hint, const QString &statusLabel, const QStringList &choices,
                  const QString &refreshTip, QWidget *parent = nullptr);
    // Shows the filter's text and choice without reporting them back.
    void show(const QString &search, int choice);
    bool isOneLine() const { return m_oneLine; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *statusPicker() const { return m_status; }
    QToolButton *refreshButton() const { return m_refresh; }

signals:
    void searchChanged(const QString &text);
    void choiceSelected(int index);
    void refreshRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool oneLine);

    QGridLayout *m_grid;
    QLineEdit *m_search;
    QComboBox *m_status;
    QToolButton *m_refresh;
    bool m_oneLine = false;
    bool m_showing = false;
};

namespace DeskLists {
// Five full-width placeholder bars.
QWidget *loading();
// "Failed to load <name>: <text>" with Retry.
QWidget *error(const QString &name, const QString &text, const std::function<void()> &retry);
// Icon, title, line and "Clear Filters".
QWidget *empty(const QString &icon, const QString &title, const QString &line,
               const std::function<void()> &clear);
QLabel *text(const QString &text, int size, QFont::Weight weight, const QColor &color);
// The borrower's name over the Library ID in upper case.
QWidget *borrowerCell(const std::optional<Profile> &profile);
// "Name • LIBID" for a card.
QString borrowerLine(const std::optional<Profile> &profile);
// A small grey or coloured chip.
QLabel *chip(const QString &text, const QColor &textColour, const QColor &ground,
             const QColor &border = QColor());
// Whether `next` changes what is drawn for `shown`: a refresh of a settled answer keeps showing
// it until its own answer comes.
template <class T>
bool changesDrawn(const pagora::state::AsyncValue<T> &shown, const pagora::state::AsyncValue<T> &next)
{
    const bool settled = !shown.isLoading() && (shown.hasValue() || shown.hasError());
    return !(next.isRefreshing() && settled);
}
} // namespace DeskLists
