/*
 * Turns a chosen report preset into a concrete pair of local instants and supplies the texts that
 * name it. ReportDateFilter::fromPreset takes the time from ReportClock, so a test that sets the
 * clock first gets fixed periods. The replaced clock is shared by the whole process and stays
 * until setForTesting is called again.
 */
#include "features/admin/models/report_models.h"

#include <QLocale>

namespace ReportTimePresets {

QString text(ReportTimePreset preset)
{
    switch (preset) {
    case ReportTimePreset::today:
        return QStringLiteral("ReportTimePreset.today");
    case ReportTimePreset::last7Days:
        return QStringLiteral("ReportTimePreset.last7Days");
    case ReportTimePreset::last30Days:
        return QStringLiteral("ReportTimePreset.last30Days");
    case ReportTimePreset::thisMonth:
        return QStringLiteral("ReportTimePreset.thisMonth");
    case ReportTimePreset::custom:
        break;
    }
    return QStringLiteral("ReportTimePreset.custom");
}

QString chipLabel(ReportTimePreset preset)
{
    switch (preset) {
    case ReportTimePreset::today:
        return QStringLiteral("Today");
    case ReportTimePreset::last7Days:
        return QStringLiteral("7 Days");
    case ReportTimePreset::last30Days:
        return QStringLiteral("30 Days");
    case ReportTimePreset::thisMonth:
        return QStringLiteral("This Month");
    case ReportTimePreset::custom:
        break;
    }
    return QStringLiteral("Custom");
}

QString periodName(ReportTimePreset preset)
{
    switch (preset) {
    case ReportTimePreset::today:
        return QStringLiteral("Today");
    case ReportTimePreset::last7Days:
        return QStringLiteral("Last 7 Days");
    case ReportTimePreset::last30Days:
        return QStringLiteral("Last 30 Days");
    case ReportTimePreset::thisMonth:
        return QStringLiteral("This Month");
    case ReportTimePreset::custom:
        break;
    }
    return QStringLiteral("Custom Range");
}

} // namespace ReportTimePresets

namespace ReportClock {

namespace {
// The static inside the function is built on first use, so the clock can be asked for during
// start-up of other static objects. It begins empty, which now() takes as the system clock.
std::function<QDateTime()> &clock()
{
    static std::function<QDateTime()> c;
    return c;
}
} // namespace

QDateTime now()
{
    return clock() ? clock()() : QDateTime::currentDateTime();
}

void setForTesting(std::function<QDateTime()> c)
{
    clock() = std::move(c);
}

} // namespace ReportClock

namespace {

QDateTime midnightOf(QDate day)
{
    return QDateTime(day, QTime(0, 0));
}

// The last millisecond of the day, so the end belongs to the period and comparisons should include
// it.
QDateTime endOf(QDate day)
{
    return QDateTime(day, QTime(23, 59, 59, 999));
}

} // namespace

ReportDateFilter ReportDateFilter::fromPreset(ReportTimePreset preset, std::optional<QDateTime> customStart,
                                              std::optional<QDateTime> customEnd)
{
    // The clock is read once, so start and end rest on the same day even when midnight passes
    // during the call.
    const QDateTime now = ReportClock::now().toLocalTime();
    const QDateTime midnightToday = midnightOf(now.date());
    const QDateTime endToday = endOf(now.date());
    constexpr qint64 day = 24 * 60 * 60;
    ReportDateFilter f;
    f.preset = preset;
    f.end = endToday;
    switch (preset) {
    case ReportTimePreset::today:
        f.start = midnightToday;
        break;
    case ReportTimePreset::last7Days:
        // Today is one of the seven days, hence six days back: on 15 March the period starts on 9
        // March.
        f.start = midnightToday.addSecs(-6 * day);
        break;
    case ReportTimePreset::last30Days:
        // Again today counts: 29 days before 15 March 2025 is 14 February.
        f.start = midnightToday.addSecs(-29 * day);
        break;
    case ReportTimePreset::thisMonth:
        f.start = midnightOf(QDate(now.date().year(), now.date().month(), 1));
        break;
    case ReportTimePreset::custom:
        // Only the local dates of the custom instants count; their times of day are dropped.
        // Without a start the period begins 30 days back, one day earlier than last30Days. The two
        // dates are not compared, so the caller has to pass them in order.
        f.start = midnightOf(customStart ? customStart->toLocalTime().date()
                                         : midnightToday.addSecs(-30 * day).date());
        f.end = customEnd ? endOf(customEnd->toLocalTime().date()) : endToday;
        break;
    }
    return f;
}

QString ReportDateFilter::rangeText() const
{
    // The default locale supplies the month names, so the text follows the application's language
    // setting.
    const QLocale locale;
    const QString format = QStringLiteral("MMM d, yyyy");
    return locale.toString(start, format) + QStringLiteral(" – ") + locale.toString(end, format);
}
