/*
 * Draws the month grid, the legend, the picked day's hours and the month's total from two dates,
 * the day picked and the month on view, plus the sessions last handed in. The two dates move
 * apart: the arrows turn the month and leave the picked day alone, while a tap on a cell does the
 * reverse. A change to the dates or the sessions ends in rebuild, which throws the column away and
 * builds it anew, so no label or cell is updated in place. Month turns and the Today button pass
 * through monthChanged, which may ask for more sessions; setSessions takes the answer and draws
 * again.
 */
#include "features/member/screens/member_calendar_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/screen_top_bar.h"
#include "features/member/models/member_calendar_models.h"
#include "features/member/widgets/member_ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>

namespace {

QString S(const char *t)
{
    return QString::fromUtf8(t);
}

// One day of the grid.
class DayCell : public QWidget {
public:
    // The cell keeps just the flags it is drawn from, so a changed state means a new cell. onTap
    // must hold a function, because the release handler calls it without a test.
    DayCell(int day, bool selected, bool today, bool past, bool sessions, std::function<void()> onTap)
        : m_day(day), m_selected(selected), m_today(today), m_past(past), m_sessions(sessions),
          m_tap(std::move(onTap))
    {
        setFixedHeight(44);
        setMinimumWidth(36);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QString::number(day));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        QColor fill = Qt::transparent, border = Qt::transparent, number;
        qreal borderWidth = 1;
        // Selection overrides the fill, border and number of the other states, so a picked day
        // looks the same whether it is today, past or open. Only the session dot still tells an
        // open day from a closed one.
        if (m_selected) {
            fill = border = AppColors::forestGreen;
        } else {
            // Sessions choose the fill before today does, but today chooses the border before
            // sessions do, so one cell can show both. Today with sessions is mint with a 1.5 px
            // green border, today without them is cream with that same border, and another open
            // day has the okFill colour with a thin mint border.
            if (m_sessions)
                fill = m_today ? AppColors::mint : AppColors::okFill;
            else if (m_today)
                fill = AppColors::cream;
            if (m_today) {
                border = AppColors::brandGreen;
                borderWidth = 1.5;
            } else if (m_sessions) {
                border = AppColors::mint;
            }
        }
        if (m_selected)
            number = Qt::white;
        else if (m_past)
            number = m_sessions ? AppColors::ink : AppColors::memberMutedDay;
        else
            number = m_sessions ? AppColors::forestGreen : AppColors::ink;
        // A border left transparent has alpha 0 and switches the pen off, so plain days get no
        // outline.
        p.setPen(border.alpha() ? QPen(border, borderWidth) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, 10, 10);
        p.setPen(number);
        p.setFont(AppTheme::inter(14, m_selected || m_today ? QFont::Bold : QFont::Medium));
        // The number is centred in a box that stops short of the dot. In a cell 44 high, r runs
        // from 2 to 42, the text box from 6 to 32, and the dot, centred at 35 with radius 2.5,
        // from 32.5 to 37.5.
        p.drawText(QRectF(r.left(), r.top() + 4, r.width(), r.height() - 14), Qt::AlignCenter,
                   QString::number(m_day));
        if (m_sessions) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_selected ? AppColors::mint : AppColors::brandGreen);
            p.drawEllipse(QPointF(r.center().x(), r.bottom() - 7), 2.5, 2.5);
        }
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Letting go outside the cell does not count as a tap. The call has to stay the last
        // statement: it leads through selectDate to rebuild, which hides this very cell and
        // schedules its deletion.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_tap();
    }

private:
    int m_day;
    bool m_selected, m_today, m_past, m_sessions;
    std::function<void()> m_tap;
};

// The button has no parent until the caller puts it in a layout that sits on a widget, which then
// owns it. It shows no text, so the tip also serves as its accessible name.
QToolButton *chevron(const QString &icon, const QString &tip)
{
    auto *b = new QToolButton;
    b->setIcon(MaterialIcons::icon(icon, AppColors::forestGreen, 24));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

MemberCalendarScreen::MemberCalendarScreen(std::optional<QDate> initialDate, Clock today, QWidget *parent)
    : QWidget(parent), m_today(std::move(today))
{
    setObjectName(S("MemberCalendarScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::cream);
    setPalette(pal);
    // The member function is named through this because the parameter of the same name hides it
    // and was already moved from. It needs m_today, which the initialiser list has set by now, and
    // falls back to the system date when no clock was given.
    m_selected = initialDate.value_or(this->today());
    // The month is held as its first day everywhere in this class, which month steps and the cell
    // dates build on.
    m_month = QDate(m_selected.year(), m_selected.month(), 1);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *bar = new ScreenTopBar(S("Library Timetable"), S("Back"), ScreenTopBar::TitleAlignment::centred);
    auto *todayButton = new AppButton(S("Today"), AppButton::Variant::text);
    todayButton->setObjectName(S("calendarToday"));
    connect(todayButton, &AppButton::clicked, this, &MemberCalendarScreen::goToToday);
    bar->addTrailingAction(todayButton);
    connect(bar, &ScreenTopBar::backRequested, this, &MemberCalendarScreen::backRequested);
    root->addWidget(bar);
    m_progress = new QProgressBar;
    // A range of 0 to 0 turns the bar into a busy indicator without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setFixedHeight(2);
    m_progress->setTextVisible(false);
    m_progress->hide();
    root->addWidget(m_progress);
    // This call sets m_content, the column that rebuild empties and fills, so it must come before
    // the first rebuild.
    root->addWidget(MemberUi::scrollColumn(&m_content), 1);
    rebuild();
}

// The new list replaces the old one instead of being merged with it. The month is stored along
// with it, cut to its first day, as the centre that later month turns are checked against.
void MemberCalendarScreen::setSessions(const QDate &month, QList<LibrarySessionItem> sessions)
{
    m_fetchedMonth = QDate(month.year(), month.month(), 1);
    m_sessions = std::move(sessions);
    rebuild();
}

// Loading touches only the thin bar, so the grid stays in place and can be used while a fetch
// runs.
void MemberCalendarScreen::setLoading(bool loading)
{
    m_progress->setVisible(loading);
}

// The shown month does not follow the date. A caller that passes a day of another month gets its
// hours in the details card, but no highlighted cell until that month is turned to.
void MemberCalendarScreen::selectDate(const QDate &d)
{
    m_selected = d;
    rebuild();
}

void MemberCalendarScreen::goToPreviousMonth()
{
    // Starting from the first day keeps the step exact: 1 March goes to 1 February, and 1 January
    // to 1 December of the year before. No day number ever has to be clamped to a shorter month.
    m_month = m_month.addMonths(-1);
    monthChanged();
}

void MemberCalendarScreen::goToNextMonth()
{
    m_month = m_month.addMonths(1);
    monthChanged();
}

void MemberCalendarScreen::goToToday()
{
    // The clock is asked again here, so a screen left open past midnight jumps to the new day.
    m_selected = today();
    m_month = QDate(m_selected.year(), m_selected.month(), 1);
    monthChanged();
}

void MemberCalendarScreen::monthChanged()
{
    // Drawing comes before the signal, so a receiver that answers at once with setSessions has its
    // result drawn last.
    rebuild();
    // Before the first setSessions there is no fetched month and nothing is asked for, so the
    // first window has to be supplied without a request.
    if (m_fetchedMonth && !MemberCalendar::covers(*m_fetchedMonth, m_month))
        emit windowRequested(m_month);
}

void MemberCalendarScreen::rebuild()
{
    // takeAt hands over the layout item but not its widget, so each is disposed of separately. The
    // widget is hidden at once and deleted later, because the arrow or day cell whose click led
    // here is still in its own event handler. The closing stretch has no widget and only its item
    // is deleted.
    while (QLayoutItem *item = m_content->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    // Today is read once per build, so all cells are judged against the same date even around
    // midnight.
    const QDate now = today();

    // Month navigator.
    auto *nav = new QWidget;
    auto *nl = new QHBoxLayout(nav);
    nl->setContentsMargins(0, 0, 0, 0);
    QToolButton *previous = chevron(S("chevron_left"), S("Previous month"));
    connect(previous, &QToolButton::clicked, this, &MemberCalendarScreen::goToPreviousMonth);
    QToolButton *next = chevron(S("chevron_right"), S("Next month"));
    connect(next, &QToolButton::clicked, this, &MemberCalendarScreen::goToNextMonth);
    nl->addWidget(previous);
    nl->addStretch(1);
    nl->addWidget(new IconView(S("calendar_month"), 20, AppColors::forestGreen));
    QLabel *monthLabel =
        MemberUi::text(MemberCalendar::monthTitle(m_month), 17, QFont::Bold, AppColors::forestGreen);
    monthLabel->setObjectName(S("calendarMonth"));
    monthLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    nl->addWidget(monthLabel);
    nl->addStretch(1);
    nl->addWidget(next);
    m_content->addWidget(nav);

    // Calendar card.
    QFrame *card = MemberUi::card();
    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    const QStringList heads = {S("M"), S("T"), S("W"), S("T"), S("F"), S("S"), S("S")};
    for (int c = 0; c < 7; ++c) {
        QLabel *h = MemberUi::text(heads[c], 12, QFont::Bold, AppColors::greyText);
        h->setAlignment(Qt::AlignCenter);
        grid->addWidget(h, 0, c);
    }
    const int rows = MemberCalendar::rows(m_month);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 7; ++c) {
            const int day = MemberCalendar::dayAt(m_month, r, c);
            // Zero marks a slot outside the month. An empty widget of the same height as a day
            // cell holds the place, and the shift by one row leaves row 0 to the weekday letters.
            if (day == 0) {
                auto *empty = new QWidget;
                empty->setFixedHeight(44);
                grid->addWidget(empty, r + 1, c);
                continue;
            }
            const QDate date(m_month.year(), m_month.month(), day);
            const bool sessions = !MemberCalendar::sessionsOn(m_sessions, date).isEmpty();
            // The lambda copies the date, since the loop variable is gone by the time the cell is
            // tapped.
            grid->addWidget(new DayCell(day, date == m_selected, date == now, date < now, sessions,
                                        [this, date] { selectDate(date); }),
                            r + 1, c);
        }
    }
    // The cast is unchecked and relies on MemberUi::card giving its frame a vertical box layout;
    // the same holds for the two cards below.
    static_cast<QVBoxLayout *>(card->layout())->addLayout(grid);
    m_content->addWidget(card);

    // Legend.
    auto *legend = new QWidget;
    auto *ll = new QHBoxLayout(legend);
    ll->setContentsMargins(4, 0, 4, 0);
    auto legendItem = [&](const QColor &fill, const QColor &border, const QString &label) {
        auto *square = new QLabel;
        square->setFixedSize(14, 14);
        square->setStyleSheet(QStringLiteral("background:%1;border:1.5px solid %2;border-radius:4px;")
                                  .arg(AppColors::css(fill), AppColors::css(border)));
        ll->addWidget(square);
        QLabel *l = MemberUi::text(label, 12, QFont::Medium, AppColors::ink);
        l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        ll->addWidget(l);
        ll->addSpacing(12);
    };
    legendItem(AppColors::mint, AppColors::brandGreen, S("Available (Session Open)"));
    legendItem(Qt::white, AppColors::memberChipBorder, S("Closed"));
    ll->addStretch(1);
    m_content->addWidget(legend);

    // Selected day.
    const QList<LibrarySessionItem> day = MemberCalendar::sessionsOn(m_sessions, m_selected);
    QFrame *details = MemberUi::card();
    details->setObjectName(S("memberCard"));
    auto *dl = static_cast<QVBoxLayout *>(details->layout());
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(MemberUi::text(S("Selected Date"), 12, QFont::Medium, AppColors::greyText));
    QLabel *dayLabel =
        MemberUi::text(MemberCalendar::dayTitle(m_selected), 16, QFont::Bold, AppColors::ink, true);
    dayLabel->setObjectName(S("calendarSelectedDay"));
    titles->addWidget(dayLabel);
    head->addLayout(titles, 1);
    // The chip and the rows below read the same list, so they cannot disagree. A day that the held
    // sessions do not reach also reads as closed until a new list arrives.
    head->addWidget(day.isEmpty()
                        ? MemberUi::chip(S("Closed"), AppColors::memberDarkRed, AppColors::redTint, 12)
                        : MemberUi::chip(S("Available"), AppColors::brandGreen, AppColors::mint, 12),
                    0, Qt::AlignTop);
    dl->addLayout(head);
    auto *rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(S("background:#E5E7EB;"));
    dl->addWidget(rule);
    if (day.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->addWidget(new IconView(S("info"), 18, AppColors::greyText));
        row->addWidget(MemberUi::text(S("No scheduled library operational session on this day."), 13,
                                      QFont::Normal, AppColors::greyText, true),
                       1);
        dl->addLayout(row);
    } else {
        dl->addWidget(MemberUi::text(S("Operating Sessions & Hours:"), 13, QFont::DemiBold, AppColors::ink));
        for (const LibrarySessionItem &s : day) {
            auto *row = new QHBoxLayout;
            row->addWidget(new IconView(S("schedule"), 18, AppColors::brandGreen));
            QLabel *hours =
                MemberUi::text(MemberCalendar::hoursText(s), 14, QFont::DemiBold, AppColors::forestGreen);
            hours->setObjectName(S("calendarHours"));
            row->addWidget(hours, 1);
            if (s.createdByName) {
                QLabel *by =
                    MemberUi::text(S("by ") + *s.createdByName, 12, QFont::Normal, AppColors::greyText);
                by->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
                row->addWidget(by);
            }
            dl->addLayout(row);
        }
    }
    m_content->addWidget(details);

    // Month summary.
    QFrame *summary = MemberUi::card(nullptr, AppColors::forestGreen, AppColors::forestGreen);
    auto *sl = static_cast<QVBoxLayout *>(summary->layout());
    sl->addWidget(
        MemberUi::text(MemberCalendar::monthTitle(m_month) + S(" Overview"), 15, QFont::Bold, Qt::white));
    // The count follows the month on view, not the picked day, so it changes with the arrows while
    // the details card stays as it was.
    QLabel *count = MemberUi::text(QString::number(MemberCalendar::operatingDays(m_sessions, m_month)) +
                                       S(" available library operating days scheduled"),
                                   13, QFont::Medium, AppColors::mint, true);
    count->setObjectName(S("calendarSummary"));
    sl->addWidget(count);
    m_content->addWidget(summary);
    m_content->addStretch(1);
}
