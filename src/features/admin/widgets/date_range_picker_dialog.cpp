/*
 * Lets the user choose a period by clicking its two ends in a month calendar. The dialog holds the
 * real span; the calendar keeps a copy that it uses only for painting. A click goes to pickDate,
 * which changes the span and calls showSpan to bring the text, the calendar and the OK button into
 * line. When the dialog finishes, its result becomes either rangeSelected or cancelled.
 */
#include "features/admin/widgets/date_range_picker_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/make_label.h"

#include <QLabel>
#include <QPainter>
#include <QTextCharFormat>
#include <QVBoxLayout>

DateRangeCalendar::DateRangeCalendar(QWidget *parent) : QCalendarWidget(parent)
{
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setFirstDayOfWeek(Qt::Monday);
    // QCalendarWidget paints weekends in red by default; this gives them the same ink as the other
    // days.
    QTextCharFormat weekend;
    weekend.setForeground(AppColors::ink);
    setWeekdayTextFormat(Qt::Saturday, weekend);
    setWeekdayTextFormat(Qt::Sunday, weekend);
    setStyleSheet(QStringLiteral("QCalendarWidget QWidget { background: %1; color: %2; }"
                                 "QCalendarWidget QToolButton { color: %3; font-weight: 600; border: none; "
                                 "padding: 4px 8px; }"
                                 "QCalendarWidget QAbstractItemView { selection-background-color: %3; "
                                 "selection-color: %1; }")
                      .arg(AppColors::surface.name(), AppColors::ink.name(), AppColors::brandGreen.name()));
}

void DateRangeCalendar::setSpan(QDate start, QDate end)
{
    m_start = start;
    m_end = end;
    updateCells();
}

void DateRangeCalendar::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    // A null start equals no real day, so an empty span marks nothing.
    const bool isEnd = date == m_start || (m_end.isValid() && date == m_end);
    const bool inside = m_start.isValid() && m_end.isValid() && date > m_start && date < m_end;
    if (!isEnd && !inside) {
        QCalendarWidget::paintCell(painter, rect, date);
        return;
    }
    // The same painter goes on to other cells, so pen, brush, font and render hint are put back at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The base class paints nothing for these cells, so the ground has to be filled here.
    painter->fillRect(rect, AppColors::surface);
    const QRectF band = QRectF(rect).adjusted(0, 3, 0, -3);
    // No band for a lone start or a one-day span: the circle alone marks the day.
    if (m_end.isValid() && m_start != m_end) {
        // The band runs between the two ends' centres.
        QRectF b = band;
        // For a start cell from x = 100 with a width of 40, the band begins at 120 and fills the
        // right half; the end cell fills its left half.
        if (date == m_start)
            b.setLeft(band.center().x());
        if (date == m_end)
            b.setRight(band.center().x());
        painter->fillRect(b, AppColors::mint);
    }
    QFont f = font();
    if (isEnd) {
        // The smaller side keeps the circle whole: a cell of 44 by 36 leaves a band 30 high, so
        // the circle is 30 across.
        const qreal d = std::min(band.width(), band.height());
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppColors::brandGreen);
        painter->drawEllipse(QRectF(band.center().x() - d / 2, band.center().y() - d / 2, d, d));
        f.setBold(true);
        painter->setPen(Qt::white);
    } else {
        // Days of the neighbouring months are greyed even inside the span.
        painter->setPen(date.month() == monthShown() ? AppColors::forestGreen : AppColors::disabledGrey);
    }
    painter->setFont(f);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}

DateRangePickerDialog::DateRangePickerDialog(QWidget *anchor, QDate firstDate, QDate lastDate,
                                             QDate initialStart, QDate initialEnd)
    : DialogFrame(anchor, QStringLiteral("Select Date Range")), m_first(firstDate), m_last(lastDate)
{
    setObjectName(QStringLiteral("DateRangePickerDialog"));
    // A null date passes through as "not chosen". std::clamp needs firstDate not to be after
    // lastDate. With limits of 1 to 31 March, an initial 20 February becomes 1 March.
    auto clamp = [this](QDate d) { return d.isValid() ? std::clamp(d, m_first, m_last) : d; };
    m_start = clamp(initialStart);
    m_end = clamp(initialEnd);
    if (m_start.isValid() && m_end.isValid() && m_end < m_start)
        std::swap(m_start, m_end);

    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_spanText = makeLabel(QString(), AppTheme::inter(16, QFont::DemiBold), AppColors::brandGreen);
    layout->addWidget(m_spanText);
    m_calendar = new DateRangeCalendar;
    m_calendar->setDateRange(m_first, m_last);
    if (m_start.isValid())
        m_calendar->setSelectedDate(m_start);
    m_calendar->setMinimumSize(320, 250);
    layout->addWidget(m_calendar);
    setBody(body);
    // Connected to clicked, which setSelectedDate does not emit, so the preselected start is not
    // taken for a pick.
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateRangePickerDialog::pickDate);

    m_cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text);
    m_cancel->setColors(Qt::transparent, AppColors::slateGrey);
    m_ok = new AppButton(QStringLiteral("OK"));
    m_ok->setColors(AppColors::brandGreen, Qt::white);
    m_ok->setRadius(12);
    m_ok->setFixedHeight(42);
    addAction(m_cancel);
    addAction(m_ok);
    connect(m_cancel, &AppButton::clicked, this, &ModalOverlay::reject);
    // Tests the span again, so the dialog is accepted only when both ends are set, whatever the
    // button's state.
    connect(m_ok, &AppButton::clicked, this, [this] {
        if (m_start.isValid() && m_end.isValid())
            accept();
    });
    // One handler covers every way of closing: any result other than Accepted counts as cancelled.
    connect(this, &ModalOverlay::finished, this, [this](int result) {
        if (result == Accepted)
            emit rangeSelected(m_start, m_end);
        else
            emit cancelled();
    });
    setMaximumCardWidth(420);
    // Comes last because it writes to the text, the calendar and the OK button, which must all
    // exist by then.
    showSpan();
}

void DateRangePickerDialog::pickDate(QDate date)
{
    if (!date.isValid() || date < m_first || date > m_last)
        return;
    // Clicks on 5, 9 and 3 give a start of 5, the span 5 to 9, then a new start of 3. A second
    // click on the start itself falls through to the else branch and makes a one-day span.
    if (!m_start.isValid() || m_end.isValid() || date < m_start) {
        m_start = date;
        m_end = QDate();
    } else {
        m_end = date;
    }
    showSpan();
}

void DateRangePickerDialog::showSpan()
{
    const QString format = QStringLiteral("d MMM yyyy");
    const QString from = m_start.isValid() ? m_start.toString(format) : QStringLiteral("Start date");
    const QString to = m_end.isValid() ? m_end.toString(format) : QStringLiteral("End date");
    m_spanText->setText(from + QStringLiteral(" – ") + to);
    m_calendar->setSpan(m_start, m_end);
    m_ok->setEnabled(m_start.isValid() && m_end.isValid());
}
