/*
 * Supplies the parts that the schedule and session forms share: builders for fields and buttons, a
 * button shaped like an input box, and dialogs for picking a time or a date. The box just shows a
 * text and reports clicks. The form answers by opening a picker with its current value, and on
 * confirmation the picker emits chosen() and then accepts itself. Cancel rejects without that
 * signal, so the form keeps its value.
 */
#include "features/admin/widgets/session_pickers.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/make_label.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLocale>
#include <QTimeEdit>
#include <QVBoxLayout>

// The system locale decides the form, such as "17:05" or "5:05 PM". An hour like 25 makes the
// QTime invalid, and the plain fallback then shows "25:00" instead of an empty text.
QString systemTimeText(const TimeOfDay &time)
{
    const QTime t(time.hour, time.minute);
    if (!t.isValid())
        return QStringLiteral("%1:%2")
            .arg(time.hour, 2, 10, QLatin1Char('0'))
            .arg(time.minute, 2, 10, QLatin1Char('0'));
    return QLocale::system().toString(t, QLocale::ShortFormat);
}

// The layout makes the field a child of the returned box, which itself has no parent until the
// caller places it.
QWidget *labelledField(const QString &label, QWidget *field)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(makeLabel(label, AppTheme::inter(13, QFont::DemiBold), AppColors::ink));
    column->addWidget(field);
    return box;
}

AppButton *sessionDialogButton(const QString &text, bool filled, const QColor &color, const QString &icon)
{
    auto *b = new AppButton(text, filled ? AppButton::Variant::filled : AppButton::Variant::outlined);
    // The one colour plays two roles: it is the ground of a filled button under white text, and
    // the text colour of an outlined one.
    b->setColors(filled ? color : QColor(Qt::transparent), filled ? QColor(Qt::white) : color);
    b->setRadius(10);
    b->setFont(AppTheme::inter(14, QFont::DemiBold));
    if (!icon.isEmpty())
        b->setIconName(icon);
    return b;
}

SessionPickerBox::SessionPickerBox(const QString &iconName, QWidget *parent) : QPushButton(parent)
{
    setIcon(QIcon(MaterialIcons::pixmap(iconName, 18, AppColors::brandGreen, 2.0)));
    setIconSize(QSize(18, 18));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    setFont(AppTheme::inter(14, QFont::Medium));
    // The five colours go in with a single arg() call, which replaces all markers in one pass, so
    // their order must match %1 to %5.
    setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 12px; color: %1; background: %2;"
                                 " border: 1px solid %3; border-radius: 10px; }"
                                 "QPushButton:hover { border-color: %4; }"
                                 "QPushButton:disabled { color: %5; }")
                      .arg(AppColors::css(AppColors::ink), AppColors::css(AppColors::fieldFill),
                           AppColors::css(AppColors::fieldBorder), AppColors::css(AppColors::brandGreen),
                           AppColors::css(AppColors::disabledGrey)));
}

namespace {

AppButton *pickerButton(const QString &text, bool filled)
{
    auto *b = new AppButton(text, filled ? AppButton::Variant::filled : AppButton::Variant::text);
    b->setColors(filled ? AppColors::brandGreen : QColor(Qt::transparent),
                 filled ? QColor(Qt::white) : AppColors::brandGreen);
    b->setRadius(10);
    return b;
}

} // namespace

TimePickerDialog::TimePickerDialog(QWidget *anchor, const TimeOfDay &initial)
    : DialogFrame(anchor, QStringLiteral("Select time")), m_editor(new QTimeEdit)
{
    setMaximumCardWidth(320);
    // Uses the same short system format as systemTimeText(), so the editor and the box that opened
    // it show the time alike.
    m_editor->setDisplayFormat(QLocale::system().timeFormat(QLocale::ShortFormat));
    const QTime t(initial.hour, initial.minute);
    // An initial time that is out of range, such as hour 25, is replaced by 9:00.
    m_editor->setTime(t.isValid() ? t : QTime(9, 0));
    m_editor->setMinimumHeight(44);
    m_editor->setFont(AppTheme::inter(18, QFont::DemiBold));
    setBody(m_editor);
    setInitialFocus(m_editor);
    AppButton *cancel = pickerButton(QStringLiteral("Cancel"), false);
    AppButton *ok = pickerButton(QStringLiteral("OK"), true);
    connect(cancel, &AppButton::clicked, this, [this] { reject(); });
    connect(ok, &AppButton::clicked, this, &TimePickerDialog::choose);
    addAction(cancel);
    addAction(ok);
}

void TimePickerDialog::choose()
{
    const QTime t = m_editor->time();
    // Emitted before accept(), so a directly connected form has the new time by the time the
    // picker finishes.
    emit chosen(TimeOfDay{t.hour(), t.minute()});
    accept();
}

DatePickerDialog::DatePickerDialog(QWidget *anchor, const QDate &initial, const QDate &first,
                                   const QDate &last)
    : DialogFrame(anchor, QStringLiteral("Select date")), m_calendar(new QCalendarWidget)
{
    setMaximumCardWidth(380);
    // The range comes before the selection, so the initial date is held within it.
    m_calendar->setDateRange(first, last);
    m_calendar->setSelectedDate(initial);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Month names, day names and the first day of the week follow US English here, whatever the
    // system locale is.
    m_calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    m_calendar->setMinimumHeight(260);
    setBody(m_calendar);
    AppButton *cancel = pickerButton(QStringLiteral("Cancel"), false);
    AppButton *ok = pickerButton(QStringLiteral("OK"), true);
    connect(cancel, &AppButton::clicked, this, [this] { reject(); });
    connect(ok, &AppButton::clicked, this, &DatePickerDialog::choose);
    // A double click or the Enter key on a date confirms it just as OK does.
    connect(m_calendar, &QCalendarWidget::activated, this, &DatePickerDialog::choose);
    addAction(cancel);
    addAction(ok);
}

void DatePickerDialog::choose()
{
    emit chosen(m_calendar->selectedDate());
    accept();
}
