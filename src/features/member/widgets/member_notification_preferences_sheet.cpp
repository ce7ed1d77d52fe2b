/*
 * Lays out a bottom sheet that shows a member's push preferences and reports taps, leaving every
 * change of value to its owner. The constructor builds the fixed parts once; what depends on state
 * sits in m_dynamic, which rebuild() discards and makes again. setPreferences() and
 * setPermission() store their argument and call rebuild(), so the display follows m_prefs and
 * m_permission. Input runs the other way: the switch, the pills and the settings button end in
 * signals, and the stored values stay as they are until the owner passes new ones in.
 */
#include "features/member/widgets/member_notification_preferences_sheet.h"

#include "core/theme/app_theme.h"
#include "core/theme/member_colors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// A tappable pill whose colours and icon are fixed at construction. It has no setter for the on
// state: a changed topic gets a new pill from rebuild().
class TopicPill : public RoundedPanel {
public:
    TopicPill(const QString &label, bool on, std::function<void()> onTap) : m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setRadius(14);
        setFill(on ? AppColors::activeTint : Qt::white);
        setBorder(on ? AppColors::withOpacity(AppColors::brandGreen, 0.4) : AppColors::memberGreyBorder, 1);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(12, 10, 12, 10);
        l->addWidget(
            new IconView(on ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"), 18,
                         on ? AppColors::brandGreen : AppColors::disabledGrey));
        auto *text = makeLabel(label, AppTheme::inter(13, QFont::DemiBold), AppColors::ink);
        // Ignored keeps the label's own width out of the layout's sums, so a long label can't
        // widen its grid column.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        l->addWidget(text, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The test of m_onTap matters because calling an empty std::function throws.
        if (e->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The card comes back without a parent; the caller must add it to a layout, which then gives it an
// owner.
RoundedPanel *sheetCard(const QColor &fill, const QColor &border)
{
    auto *p = new RoundedPanel;
    p->setFill(fill);
    p->setBorder(border, 1);
    p->setRadius(16);
    return p;
}

} // namespace

MemberNotificationPreferencesSheet::MemberNotificationPreferencesSheet(QWidget *anchor) : BottomSheet(anchor)
{
    setObjectName(QStringLiteral("MemberNotificationPreferencesSheet"));
    auto *col = new QVBoxLayout(contentWidget());
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(
        makeLabel(QStringLiteral("Notification Settings"), AppTheme::inter(20, QFont::Bold), AppColors::ink));
    col->addWidget(makeLabel(
        QStringLiteral("Manage institutional notification updates and optional device push alerts."),
        AppTheme::inter(13), AppColors::greyText, nullptr, Qt::AlignLeft, true));

    auto *info = sheetCard(AppColors::activeTint, AppColors::okBorder);
    auto *il = new QHBoxLayout(info);
    il->setContentsMargins(14, 12, 14, 12);
    il->setSpacing(12);
    il->addWidget(new IconView(QStringLiteral("notifications"), 22, AppColors::brandGreen), 0, Qt::AlignTop);
    auto *it = new QVBoxLayout;
    it->addWidget(makeLabel(QStringLiteral("In-App Notification Center"), AppTheme::inter(14, QFont::Bold),
                            AppColors::forestGreen));
    it->addWidget(
        makeLabel(QStringLiteral("You will always receive your book updates, due dates, fines, and library "
                                 "notices right inside the app."),
                  AppTheme::inter(12), AppColors::slateText, nullptr, Qt::AlignLeft, true));
    il->addLayout(it, 1);
    col->addWidget(info);

    m_push = new QCheckBox;
    m_push->setObjectName(QStringLiteral("pushSwitch"));
    m_push->setCursor(Qt::PointingHandCursor);
    // Uses clicked, not toggled: setChecked() in rebuild() emits toggled but not clicked, so
    // writing the stored value into the box isn't reported as a request.
    connect(m_push, &QCheckBox::clicked, this, [this](bool checked) { emit pushToggled(checked); });

    // A lasting slot between the info card and the Close button. rebuild() swaps the widget inside
    // it, so the order of the column holds.
    m_dynamicHost = new QVBoxLayout;
    m_dynamicHost->setContentsMargins(0, 0, 0, 0);
    col->addLayout(m_dynamicHost);

    auto *close = new AppButton(QStringLiteral("Close"), AppButton::Variant::outlined);
    connect(close, &AppButton::clicked, this, &BottomSheet::dismiss);
    col->addWidget(close);
    // Has to follow the creation of m_push and m_dynamicHost, which it uses. Until the setters are
    // called it shows default preferences and a loading permission.
    rebuild();
}

void MemberNotificationPreferencesSheet::setPreferences(const MemberNotificationPreferences &prefs)
{
    m_prefs = prefs;
    rebuild();
}

void MemberNotificationPreferencesSheet::setPermission(const pagora::state::AsyncValue<bool> &granted)
{
    m_permission = granted;
    rebuild();
}

bool MemberNotificationPreferencesSheet::warningShown() const
{
    // While the permission is loading the warning is held back, so it can't flash up before the
    // answer is known. After that only a value of true hides it: false, or a finished state with
    // no value, returns true.
    if (!m_prefs.pushEnabled || m_permission.isLoading())
        return false;
    return !(m_permission.hasValue() && m_permission.value());
}

void MemberNotificationPreferencesSheet::tapTopic(Topic topic)
{
    // The last branch stands for announcements, so a Topic added later would read that flag until
    // it gets a branch here. With dueDatesEnabled true, a tap on dueDates emits (dueDates, false),
    // and m_prefs still says true until setPreferences().
    const bool shown = topic == Topic::reservations       ? m_prefs.reservationsEnabled
                       : topic == Topic::dueDates         ? m_prefs.dueDatesEnabled
                       : topic == Topic::clearanceCharges ? m_prefs.clearanceChargesEnabled
                                                          : m_prefs.announcementsEnabled;
    emit topicToggled(topic, !shown);
}

void MemberNotificationPreferencesSheet::rebuild()
{
    // The switch sits inside the old push card and would be destroyed with m_dynamic. Detaching it
    // first keeps the one instance that pushSwitch() hands out and that carries the clicked
    // connection. On the first call m_dynamic is null and the delete does nothing.
    m_push->setParent(nullptr);
    delete m_dynamic;
    m_dynamic = new QWidget;
    auto *col = new QVBoxLayout(m_dynamic);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    m_dynamicHost->addWidget(m_dynamic);

    const bool on = m_prefs.pushEnabled;
    auto *push = sheetCard(Qt::white, on ? AppColors::withOpacity(AppColors::brandGreen, 0.35)
                                         : AppColors::memberGreyBorder);
    auto *pl = new QHBoxLayout(push);
    pl->setContentsMargins(14, 12, 14, 12);
    pl->setSpacing(12);
    auto *phone = new IconView(QStringLiteral("smartphone"), 22,
                               on ? AppColors::memberInfoBlue : AppColors::disabledGrey);
    phone->setBackdrop(on ? AppColors::blueTint : AppColors::memberGreyFill, 12, 40);
    phone->setFixedSize(40, 40);
    pl->addWidget(phone, 0, Qt::AlignTop);
    auto *pt = new QVBoxLayout;
    pt->addWidget(
        makeLabel(QStringLiteral("Show notification"), AppTheme::inter(14, QFont::Bold), AppColors::ink));
    pt->addWidget(makeLabel(
        QStringLiteral("Get pop-up alerts on your phone screen even when you are not using the app."),
        AppTheme::inter(12), AppColors::greyText, nullptr, Qt::AlignLeft, true));
    pl->addLayout(pt, 1);
    // A click flips the box before the owner has answered. This sets it back to the stored value,
    // so a change that was not accepted is undone at the next rebuild.
    m_push->setChecked(on);
    pl->addWidget(m_push, 0, Qt::AlignVCenter);
    col->addWidget(push);

    if (warningShown()) {
        auto *warn = sheetCard(AppColors::warnFill, AppColors::warnBorder);
        warn->setObjectName(QStringLiteral("permissionWarning"));
        auto *wl = new QVBoxLayout(warn);
        wl->setContentsMargins(14, 12, 14, 12);
        wl->addWidget(makeLabel(QStringLiteral("Android Notifications Disabled"),
                                AppTheme::inter(14, QFont::Bold), AppColors::warnOrange));
        wl->addWidget(
            makeLabel(QStringLiteral("Push is enabled in your Vesko account, but Android is blocking "
                                     "notifications for this app. Open settings to allow notifications."),
                      AppTheme::inter(12), AppColors::slateText, nullptr, Qt::AlignLeft, true));
        auto *settings = new AppButton(QStringLiteral("Open App Settings"), AppButton::Variant::outlined);
        connect(settings, &AppButton::clicked, this,
                &MemberNotificationPreferencesSheet::openSettingsRequested);
        wl->addWidget(settings, 0, Qt::AlignLeft);
        col->addWidget(warn);
    }

    // With push off the topics are left out, but their flags stay in m_prefs and show again once
    // push is on.
    if (on) {
        col->addWidget(makeLabel(QStringLiteral("Choose what to get alerted about"),
                                 AppTheme::inter(14, QFont::Bold), AppColors::ink));
        col->addWidget(makeLabel(QStringLiteral("Pick the topics you want to see as phone notifications."),
                                 AppTheme::inter(12), AppColors::greyText));
        auto *grid = new QGridLayout;
        grid->setSpacing(10);
        const struct {
            Topic topic;
            const char *label;
            bool value;
        } pills[] = {
            {Topic::reservations, "Reservations", m_prefs.reservationsEnabled},
            {Topic::dueDates, "Due Dates", m_prefs.dueDatesEnabled},
            {Topic::clearanceCharges, "Clearance & Fees", m_prefs.clearanceChargesEnabled},
            {Topic::announcements, "Announcements", m_prefs.announcementsEnabled},
        };
        int i = 0;
        for (const auto &p : pills) {
            // The lambda outlives the local pills array, so it captures a copy of the topic and
            // not a reference to p.
            const Topic topic = p.topic;
            // Fills two columns row by row: index 2 lands in row 1, column 0.
            grid->addWidget(
                new TopicPill(QString::fromUtf8(p.label), p.value, [this, topic] { tapTopic(topic); }), i / 2,
                i % 2);
            ++i;
        }
        col->addLayout(grid);
    }
}
