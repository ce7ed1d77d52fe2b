/*
 * Builds the developer console of the admin area as two stacked pages: a passcode gate at index 0
 * and the tabbed console at index 1. The widgets do no network or storage work themselves: clicks
 * leave as signals, and results come back through the set..., finish... and ...Saved methods,
 * which update the members and m_state and then redraw the part concerned. Tabs are known by their
 * index in tabSpecs, and that number ties together the bar, the page stack, the slots and the
 * tabShown signal. Health, probe, log and environment results are redrawn by emptying a body
 * layout and filling it again, whereas the maintenance form keeps its widgets and has their texts
 * and colours updated. The maintenance form also holds two versions of its data, the edited values
 * in m_state and the last known server values in m_savedConfig, and a dirty flag decides which one
 * wins.
 */
#include "features/admin/screens/admin_developer_screen.h"

#include "core/config/motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/wrap_layout.h"
#include "features/admin/utils/developer_console_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStackedWidget>
#include <QSysInfo>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono;

namespace {

struct TabSpec {
    const char *label;
    const char *icon;
};

// The position in this table is the tab's identity. The switch in buildConsole, the fallback index
// 6 in selectTab and the "index >= 7" test in ConsoleTab all rely on this order, so moving or
// inserting a row means changing those numbers too. The icon strings are names handed to IconView.
const TabSpec tabSpecs[AdminDeveloperScreen::tabCount] = {
    {"System Health", "monitor_heart"},         {"Connectivity Diagnostics", "wifi_tethering"},
    {"Application Logs", "receipt_long"},       {"Environment & Build", "build_circle"},
    {"Admin Accounts", "admin_panel_settings"}, {"Audit Logs", "history"},
    {"Maintenance Gate", "construction"},       {"Book Deletion", "delete_forever"},
    {"User Deletion", "person_remove"},
};

QFont consoleFont(int size, QFont::Weight weight = QFont::Normal)
{
    return AppTheme::inter(size, weight);
}

// Returns a label without a parent; the layout it is added to gives it one and so takes care of
// its deletion. Wrapping is on by default, so pass false for captions that must stay on one line.
QLabel *text(const QString &t, int size = 13, QFont::Weight w = QFont::Normal,
             const QColor &c = AppColors::ink, bool wrap = true)
{
    return makeLabel(t, consoleFont(size, w), c, nullptr, Qt::AlignLeft | Qt::AlignVCenter, wrap);
}

RoundedPanel *card(QWidget *parent = nullptr)
{
    auto *panel = new RoundedPanel(parent);
    panel->setFill(AppColors::surface);
    panel->setBorder(AppColors::hairline, 1);
    panel->setRadius(14);
    return panel;
}

// The constructor installs the layout on the panel, and a widget holds one layout at a time, so
// call this once for a panel. Callers that need another gap change the spacing on the returned
// layout afterwards.
QVBoxLayout *cardLayout(QWidget *panel, int margin = 20)
{
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(margin, margin, margin, margin);
    l->setSpacing(10);
    return l;
}

QLabel *pill(const QString &t, const QColor &fg, const QColor &bg)
{
    auto *l = new QLabel(t);
    l->setFont(consoleFont(11, QFont::Bold));
    // The background is written as #AARRGGBB because callers pass tints with a low alpha; plain
    // name() would drop the alpha and paint a solid block. An alpha of 30, for example, becomes
    // the leading 1e.
    l->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 2px 9px; }")
            .arg(fg.name(), bg.name(QColor::HexArgb)));
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return l;
}

// Empties a layout but leaves the layout itself in place, so the render methods can fill it again.
// It goes down into nested layouts because their widgets are children of the surrounding widget,
// not of the layout, and would stay on screen if just the nested layout were deleted.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Deletion is deferred because a redraw can be started by a widget inside the very area
        // being cleared, such as the Retry button in the health body. Deleting at once would
        // destroy an object whose clicked signal is still being delivered.
        if (QWidget *w = item->widget())
            w->deleteLater();
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        // For a nested layout the item is the layout object itself, so this also frees it; for a
        // widget it frees just the wrapper around the widget.
        delete item;
    }
}

// Title, description and the action at the right.
QWidget *heading(const QString &title, const QString &description, QWidget *action)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(text(title, 18, QFont::Bold));
    // This must remain the second label created in the heading. buildLogsTab looks it up by
    // position to turn it into the live entry counter, and an empty description still creates the
    // label.
    col->addWidget(text(description, 13, QFont::Normal, AppColors::greyText));
    row->addLayout(col, 1);
    if (action)
        row->addWidget(action, 0, Qt::AlignTop);
    return w;
}

// The label column has a fixed width of 170 so that the values line up across separate rows, each
// of which has its own layout. Values can be selected with the mouse for copying.
QWidget *infoRow(const QString &label, const QString &value)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 2, 0, 2);
    QLabel *l = text(label, 13, QFont::DemiBold, AppColors::greyText, true);
    l->setFixedWidth(170);
    row->addWidget(l, 0, Qt::AlignTop);
    QLabel *v = text(value, 13, QFont::Medium, AppColors::ink);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(v, 1);
    return w;
}

// The switch has no default branch, so a compiler can warn when a new status is added. The unknown
// status, like a value outside the enum, ends at the grey return below.
QColor statusColor(DiagnosticHealthStatus s)
{
    switch (s) {
    case DiagnosticHealthStatus::healthy:
        return AppColors::activeGreen;
    case DiagnosticHealthStatus::degraded:
        return AppColors::pendingAmber;
    case DiagnosticHealthStatus::unavailable:
        return AppColors::errorRed;
    case DiagnosticHealthStatus::unknown:
        break;
    }
    return AppColors::slateGrey;
}

// Converts microseconds to whole milliseconds by integer division, which cuts off instead of
// rounding: 1999 µs gives "1" and 999 µs gives "0".
QString whole(microseconds us)
{
    return QString::number(us.count() / 1000);
}

// Errors leave the switch and take the final red, so a value with no case of its own is also shown
// as an error and not hidden in a quiet colour.
QColor severityColor(DiagnosticSeverity s)
{
    switch (s) {
    case DiagnosticSeverity::debug:
        return AppColors::slateGrey;
    case DiagnosticSeverity::info:
        return AppColors::adminAccent;
    case DiagnosticSeverity::warning:
        return AppColors::pendingAmber;
    case DiagnosticSeverity::error:
        break;
    }
    return AppColors::errorRed;
}

// Formats in the viewer's local time zone with zero padding and drops the seconds. A local time of
// 5 March 2026, 9:07:45 becomes "2026-03-05 09:07"; an empty optional becomes "Not scheduled".
QString scheduleText(const std::optional<QDateTime> &t)
{
    if (!t)
        return QStringLiteral("Not scheduled");
    const QDateTime l = t->toLocalTime();
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(l.date().year())
        .arg(l.date().month(), 2, 10, QLatin1Char('0'))
        .arg(l.date().day(), 2, 10, QLatin1Char('0'))
        .arg(l.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(l.time().minute(), 2, 10, QLatin1Char('0'));
}

// A clickable tab of the console's bar.
class ConsoleTab : public QWidget {
public:
    // The index is used on tabSpecs without a check, so it must lie between 0 and tabCount - 1.
    // The loop in buildConsole keeps to that range.
    ConsoleTab(int index, std::function<void(int)> onTap) : m_index(index), m_onTap(std::move(onTap))
    {
        // The name has to be set before the setSelected call at the end, because setSelected
        // writes it into the style sheet selector.
        setObjectName(QStringLiteral("admin_dev_tab_%1").arg(index));
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 8, 14, 8);
        row->setSpacing(6);
        m_icon = new IconView(QString::fromLatin1(tabSpecs[index].icon), 18, AppColors::greyText);
        m_label =
            text(QString::fromLatin1(tabSpecs[index].label), 13, QFont::DemiBold, AppColors::greyText, false);
        row->addWidget(m_icon);
        row->addWidget(m_label);
        // A subclass of QWidget does not paint a style sheet background by itself; without this
        // attribute the fill and border of a selected tab would not appear.
        setAttribute(Qt::WA_StyledBackground);
        // Applies the unselected look once, after the icon and label exist, since setSelected uses
        // both pointers.
        setSelected(false);
    }
    void setSelected(bool selected)
    {
        // Covers indexes 7 and 8, Book Deletion and User Deletion. They stay red whether selected
        // or not, and selection shows just in their fill and border. Index 6, for example, turns
        // from grey to green when selected.
        const bool destructive = m_index >= 7;
        const QColor fg =
            destructive ? AppColors::errorRed : (selected ? AppColors::brandGreen : AppColors::greyText);
        m_icon->setColor(fg);
        m_label->setStyleSheet(QStringLiteral("color: %1;").arg(fg.name()));
        QString fill = QStringLiteral("transparent"), border = QStringLiteral("transparent");
        if (selected) {
            fill = destructive ? AppColors::errorFill.name() : AppColors::mint.name();
            border = destructive ? AppColors::offlineBorder.name() : AppColors::infoGreenBorder.name();
        }
        // The object name selector is the one that carries the style: the class has no Q_OBJECT
        // macro, so style sheets see its type as plain QWidget. Naming the widget also keeps the
        // border from spreading to the icon and label inside it.
        setStyleSheet(
            QStringLiteral(
                "ConsoleTab, QWidget#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                .arg(objectName(), fill, border));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A tap counts on release and inside the tab's own area, so the user can press, drag away
        // and let go without switching tabs.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_onTap(m_index);
    }

private:
    int m_index;
    std::function<void(int)> m_onTap;
    IconView *m_icon;
    QLabel *m_label;
};

} // namespace

// An index out of range is clamped instead of refused: -1 gives the label of tab 0 and 20 gives
// that of the last tab. selectTab treats such values differently and goes to tab 6.
QString AdminDeveloperScreen::tabLabel(int index)
{
    return QString::fromLatin1(tabSpecs[std::clamp(index, 0, tabCount - 1)].label);
}

AdminDeveloperScreen::AdminDeveloperScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdminDeveloperScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    root->addWidget(m_pages);
    // The lock page must be added first, because showUnlocked addresses the pages as 0 for locked
    // and 1 for unlocked.
    m_pages->addWidget(buildLockScreen());
    m_pages->addWidget(buildConsole());
    // Both pages have to exist by now, as this call puts the focus in the passcode field. It also
    // emits tabShown(-1), which no outside object can receive yet because the constructor is still
    // running; owners must take the locked state as the starting point.
    showUnlocked(false);
}

QWidget *AdminDeveloperScreen::buildLockScreen()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->addStretch();
    RoundedPanel *panel = card();
    // The card may shrink in a narrow window but grows no wider than 440; the stretches around it
    // keep it in the middle.
    panel->setMaximumWidth(440);
    panel->setObjectName(QStringLiteral("admin_dev_lock_card"));
    QVBoxLayout *l = cardLayout(panel, 28);
    auto *icon = new IconView(QStringLiteral("lock"), 36, AppColors::brandGreen);
    icon->setBackdrop(AppColors::mint, 32, 64);
    icon->setFixedSize(64, 64);
    l->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *title = text(QStringLiteral("Developer Mode Protected"), 20, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    l->addWidget(title);
    QLabel *intro =
        text(QStringLiteral(
                 "Please enter the developer passcode to access server maintenance and system controls."),
             13, QFont::Normal, AppColors::greyText);
    intro->setAlignment(Qt::AlignCenter);
    l->addWidget(intro);
    // Holds the answer to a finished attempt and is shown by finishGate. It is separate from
    // m_passcodeHint, which reports input that fails the local rule before anything is sent.
    m_gateError = text({}, 13, QFont::Medium, AppColors::bannerErrorText);
    m_gateError->setObjectName(QStringLiteral("admin_dev_gate_error"));
    m_gateError->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 8px; padding: 8px; }")
            .arg(AppColors::bannerErrorFill.name(), AppColors::bannerErrorBorder.name()));
    m_gateError->hide();
    l->addWidget(m_gateError);
    l->addWidget(text(QStringLiteral("Developer Passcode"), 12, QFont::DemiBold, AppColors::greyText, false));
    m_passcode = new AppTextField(QStringLiteral("Developer Passcode"), true);
    m_passcode->setObjectName(QStringLiteral("admin_dev_passcode"));
    m_passcode->setLeadingIcon(QStringLiteral("key"));
    QToolButton *eye = m_passcode->addVisibilityToggle();
    // Copies the field's visibility into m_state after a click, so the state follows the field and
    // never drives it here.
    connect(eye, &QToolButton::clicked, this,
            [this] { m_state.obscureGatePasscode = m_passcode->isObscured(); });
    l->addWidget(m_passcode);
    m_passcodeHint = text({}, 12, QFont::Normal, AppColors::errorRed);
    m_passcodeHint->hide();
    l->addWidget(m_passcodeHint);
    m_unlock = new AppButton(QStringLiteral("Unlock Developer Mode"));
    m_unlock->setObjectName(QStringLiteral("admin_dev_unlock"));
    m_unlock->setIconName(QStringLiteral("lock_open"));
    l->addWidget(m_unlock);
    // Shared by the button and the Enter key. A local rule runs first, and its message appears
    // under the field; with no message the hint is hidden again, so an old one does not linger.
    auto verify = [this] {
        const std::optional<QString> error = DeveloperConsoleRules::gatePasscodeError(m_passcode->text());
        m_passcodeHint->setVisible(error.has_value());
        m_passcodeHint->setText(error.value_or(QString()));
        if (error)
            return;
        // The screen does not decide whether the passcode is right. It sends the trimmed text out
        // and stays locked until finishGate(true) is called. Surrounding spaces are removed, so "
        // abc " is sent as "abc".
        emit unlockRequested(m_passcode->text().trimmed());
    };
    connect(m_unlock, &AppButton::clicked, this, verify);
    connect(m_passcode, &QLineEdit::returnPressed, this, verify);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(panel, 1);
    row->addStretch();
    outer->addLayout(row);
    outer->addStretch();
    return page;
}

QWidget *AdminDeveloperScreen::buildConsole()
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("admin_dev_console"));
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(24, 20, 24, 24);
    l->setSpacing(16);

    // Header
    auto *header = new QHBoxLayout;
    auto *icon = new IconView(QStringLiteral("terminal"), 26, AppColors::brandGreen);
    icon->setBackdrop(AppColors::mint, 10, 44);
    icon->setFixedSize(44, 44);
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(text(QStringLiteral("Developer Console"), 22, QFont::Bold, AppColors::ink, false));
    titles->addWidget(
        text(QStringLiteral("Inspect system health, diagnose issues, and review application diagnostics."),
             13, QFont::Normal, AppColors::greyText));
    header->addLayout(titles, 1);
    auto *copy = new AppButton(QStringLiteral("Copy Summary"), AppButton::Variant::outlined);
    copy->setObjectName(QStringLiteral("admin_dev_copy_summary"));
    copy->setIconName(QStringLiteral("content_copy"));
    auto *passcode = new AppButton(QStringLiteral("Passcode"), AppButton::Variant::outlined);
    passcode->setObjectName(QStringLiteral("admin_dev_change_passcode"));
    passcode->setIconName(QStringLiteral("password"));
    auto *lockButton = new AppButton(QStringLiteral("Lock"));
    lockButton->setObjectName(QStringLiteral("admin_dev_lock"));
    lockButton->setIconName(QStringLiteral("lock"));
    for (AppButton *b : {copy, passcode, lockButton})
        header->addWidget(b, 0, Qt::AlignTop);
    // Copying and changing the passcode are left to whoever receives these signals, while Lock
    // acts on the screen directly and reports afterwards.
    connect(copy, &AppButton::clicked, this, &AdminDeveloperScreen::copySummaryRequested);
    connect(passcode, &AppButton::clicked, this, &AdminDeveloperScreen::changePasscodeRequested);
    connect(lockButton, &AppButton::clicked, this, &AdminDeveloperScreen::lock);
    l->addLayout(header);

    // Tab bar, scrolling sideways
    auto *barScroll = new QScrollArea;
    // The bar has a scroll area of its own so that a narrow window scrolls the tabs sideways and
    // not the whole console. The fixed height stops this area from taking vertical space from the
    // page below.
    barScroll->setFrameShape(QFrame::NoFrame);
    barScroll->setWidgetResizable(true);
    barScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    barScroll->setFixedHeight(58);
    auto *bar = new QWidget;
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(2, 2, 2, 2);
    barRow->setSpacing(6);
    for (int i = 0; i < tabCount; ++i) {
        // The tab reports its own index and selectTab does the rest; the tab does not mark itself
        // as selected. Appending in loop order keeps m_tabs[i] equal to tab i, which refreshTabBar
        // relies on.
        auto *tab = new ConsoleTab(i, [this](int index) { selectTab(index); });
        m_tabs << tab;
        barRow->addWidget(tab);
    }
    barRow->addStretch();
    barScroll->setWidget(bar);
    l->addWidget(barScroll);

    // Pages are added in the same order as the tabs, so the index of a tab is also its index in
    // this stack and in m_tabSlots.
    m_tabPages = new QStackedWidget;
    for (int i = 0; i < tabCount; ++i) {
        QWidget *page = nullptr;
        switch (i) {
        case 0:
            page = buildHealthTab();
            break;
        case 1:
            page = buildConnectivityTab();
            break;
        case 2:
            page = buildLogsTab();
            break;
        case 3:
            page = buildEnvironmentTab();
            break;
        case 6:
            page = buildMaintenanceTab();
            break;
        // Indexes 4, 5, 7 and 8 arrive here and get a placeholder page. setTabContent later
        // replaces the placeholder text, and for that the page needs the layout created here.
        default: {
            page = new QWidget;
            auto *slot = new QVBoxLayout(page);
            slot->setContentsMargins(0, 0, 0, 0);
            slot->addWidget(text(tabLabel(i) + QStringLiteral(" is not available in this build."), 13,
                                 QFont::Normal, AppColors::greyText));
            slot->addStretch();
        }
        }
        page->setObjectName(QStringLiteral("admin_dev_tab_page_%1").arg(i));
        m_tabSlots << page;
        m_tabPages->addWidget(page);
    }
    l->addWidget(m_tabPages, 1);
    // The content is handed over after its layout is complete, as QScrollArea expects; a layout
    // added after setWidget may leave the widget invisible.
    scroll->setWidget(content);
    return scroll;
}

// Replaces what a tab page holds, and the page becomes the parent of the content. An index out of
// range or a null widget is ignored. Use it for the placeholder tabs: on a built-in tab such as 0
// it would delete widgets, like m_healthBody, that the render methods still reach through member
// pointers.
void AdminDeveloperScreen::setTabContent(int index, QWidget *content)
{
    if (index < 0 || index >= tabCount || !content)
        return;
    QWidget *page = m_tabSlots[index];
    // Everything in the slot is scheduled for deletion, so the new content must not be the widget
    // already shown there; it would be added back and then deleted.
    clearLayout(page->layout());
    page->layout()->addWidget(content);
}

// Switches the visible page and announces it, but does not touch isAuthenticated; finishGate and
// lock set that flag before they call this.
void AdminDeveloperScreen::showUnlocked(bool unlocked)
{
    m_pages->setCurrentIndex(unlocked ? 1 : 0);
    if (!unlocked) {
        m_passcode->setFocus();
        // The value -1 stands for "no tab visible", so a receiver can tell locking apart from a
        // change of tab.
        emit tabShown(-1);
        return;
    }
    // The bar and page are brought up to date before the signal goes out, so a receiver already
    // finds the right tab on display. The selected index survives locking, and unlocking returns
    // to the same tab.
    refreshTabBar();
    emit tabShown(m_state.selectedTabIndex);
}

void AdminDeveloperScreen::refreshTabBar()
{
    // The cast is valid because buildConsole puts nothing but ConsoleTab objects in this list. A
    // qobject_cast would not work, as the class has no Q_OBJECT macro.
    for (int i = 0; i < m_tabs.size(); ++i)
        static_cast<ConsoleTab *>(m_tabs[i])->setSelected(i == m_state.selectedTabIndex);
    m_tabPages->setCurrentIndex(m_state.selectedTabIndex);
}

void AdminDeveloperScreen::selectTab(int index)
{
    // Any index outside the range leads to the Maintenance Gate tab: both -1 and 9 become 6. The
    // replacement comes before the comparison below, so it has no effect if tab 6 is already
    // selected.
    if (index < 0 || index >= tabCount)
        index = 6;
    // Choosing the current tab again neither replays the fade nor emits tabShown, so receivers
    // cannot use a second tap as a request to reload.
    if (index == m_state.selectedTabIndex)
        return;
    m_state.selectedTabIndex = index;
    refreshTabBar();
    // The new tab fades in over 180 ms.
    QWidget *shown = m_tabPages->currentWidget();
    // The widget takes ownership of the effect, and setting a new one deletes the one before. A
    // quick return to a tab that is still fading therefore replaces its effect.
    auto *fade = new QGraphicsOpacityEffect(shown);
    shown->setGraphicsEffect(fade);
    // The page is the parent of the animation, so if the page goes away during the fade the
    // animation goes with it.
    auto *animation = new QPropertyAnimation(fade, "opacity", shown);
    animation->setDuration(180);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Connected before the start so that the end of the fade cannot be missed, however short it
    // is.
    connect(animation, &QAbstractAnimation::finished, shown, [shown, fade, animation] {
        // The effect is removed once the page is fully opaque, which spares the page from being
        // drawn through it from then on. The comparison protects a newer fade on the same page:
        // the end of an older animation must not remove an effect it did not create.
        if (shown->graphicsEffect() == fade)
            shown->setGraphicsEffect(nullptr);
        // Deferred because this code runs inside the animation's own finished signal.
        animation->deleteLater();
    });
    Motion::start(animation);
    // A tab can be chosen in code while the gate is closed. The choice is stored but not
    // announced; showUnlocked emits the index once the console opens.
    if (m_state.isAuthenticated)
        emit tabShown(index);
}

// Puts the gate into or out of its waiting state. Starting an attempt hides the previous error,
// while ending one shows nothing by itself; finishGate decides what follows.
void AdminDeveloperScreen::setGateVerifying(bool verifying)
{
    m_state.isVerifyingGate = verifying;
    if (verifying) {
        m_state.gateError.reset();
        m_gateError->hide();
    }
    m_unlock->setText(verifying ? QStringLiteral("Authenticating...")
                                : QStringLiteral("Unlock Developer Mode"));
    m_unlock->setLoading(verifying);
    m_unlock->setEnabled(!verifying);
}

void AdminDeveloperScreen::finishGate(bool unlocked)
{
    // Runs for both outcomes, so the button is usable again whether the attempt succeeded or
    // failed.
    setGateVerifying(false);
    if (unlocked) {
        // The flag must be set before showUnlocked, because that call emits tabShown. A receiver
        // that answers at once with setMaintenanceConfig gets the form filled just when the flag
        // is already true.
        m_state.isAuthenticated = true;
        m_state.gateError.reset();
        m_gateError->hide();
        // The passcode does not stay in the hidden field after a success. After a failure the text
        // is kept, so the user can correct it.
        m_passcode->clear();
        showUnlocked(true);
        return;
    }
    m_state.gateError = QStringLiteral("Incorrect developer passcode. Please try again.");
    m_gateError->setText(*m_state.gateError);
    m_gateError->show();
}

// Does nothing when already locked, so locked() is emitted once for each successful unlock. The
// order is: flag off, field cleared, lock page shown with tabShown(-1), then locked(). Unsaved
// maintenance edits are not reset here.
void AdminDeveloperScreen::lock()
{
    if (!m_state.isAuthenticated)
        return;
    m_state.isAuthenticated = false;
    m_passcode->clear();
    showUnlocked(false);
    emit locked();
}

// ---- System health (tab 0)

QWidget *AdminDeveloperScreen::buildHealthTab()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(14);
    auto *refresh = new AppButton(QStringLiteral("Refresh All Checks"), AppButton::Variant::outlined);
    refresh->setObjectName(QStringLiteral("admin_dev_refresh_health"));
    refresh->setIconName(QStringLiteral("refresh"));
    connect(refresh, &AppButton::clicked, this, &AdminDeveloperScreen::healthRefreshRequested);
    l->addWidget(heading(
        QStringLiteral("Core Subsystems Health"),
        QStringLiteral("Live diagnostic probe results across network, database, auth, and push services."),
        refresh));
    // This inner widget is the part renderHealth empties and refills, which leaves the heading and
    // its refresh button untouched.
    m_healthBody = new QWidget;
    new QVBoxLayout(m_healthBody);
    m_healthBody->layout()->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_healthBody);
    l->addStretch();
    renderHealth();
    return page;
}

void AdminDeveloperScreen::setHealth(const ConsoleArea<SystemHealthSnapshot> &health)
{
    // While a refresh runs the last result stays.
    if (health.loading && (m_health.value || m_health.error))
        return;
    // Reached with a finished result, or with a loading state when there is nothing to keep. The
    // first load therefore shows the probing text, while a later refresh leaves the old snapshot
    // visible, and its loading flag is not stored either.
    m_health = health;
    renderHealth();
}

// Drops the kept result, so the next loading state passes the check in setHealth and the probing
// text is shown instead of an old snapshot.
void AdminDeveloperScreen::clearHealth()
{
    m_health = {};
    renderHealth();
}

void AdminDeveloperScreen::clearEnvironment()
{
    // The card has to go first. setEnvironment keeps a visible card when it is given a loading
    // state, and with the layout already empty that shortcut cannot apply.
    clearLayout(m_envBody->layout());
    setEnvironment({});
}

// Rebuilds the health area from m_health in a fixed order of precedence: an error hides any value,
// a missing value shows the probing text, and otherwise the banner and the cards are drawn from
// the snapshot.
void AdminDeveloperScreen::renderHealth()
{
    QLayout *l = m_healthBody->layout();
    clearLayout(l);
    if (m_health.error) {
        RoundedPanel *panel = card();
        QVBoxLayout *c = cardLayout(panel);
        c->addWidget(new IconView(QStringLiteral("error"), 32, AppColors::errorRed), 0, Qt::AlignHCenter);
        QLabel *t = text(QStringLiteral("Diagnostics Execution Failed"), 16, QFont::Bold);
        t->setAlignment(Qt::AlignCenter);
        c->addWidget(t);
        QLabel *e = text(*m_health.error, 13, QFont::Normal, AppColors::greyText);
        e->setAlignment(Qt::AlignCenter);
        c->addWidget(e);
        auto *retry = new AppButton(QStringLiteral("Retry"));
        connect(retry, &AppButton::clicked, this, &AdminDeveloperScreen::healthRetryRequested);
        c->addWidget(retry, 0, Qt::AlignHCenter);
        l->addWidget(panel);
        return;
    }
    if (!m_health.value) {
        RoundedPanel *panel = card();
        QVBoxLayout *c = cardLayout(panel);
        c->addWidget(text(QStringLiteral("Probing network, Supabase gateway, and session state..."), 14,
                          QFont::Medium, AppColors::greyText));
        l->addWidget(panel);
        return;
    }
    const SystemHealthSnapshot &s = *m_health.value;
    const DiagnosticHealthStatus overall = s.overallStatus();
    struct Banner {
        const char *title;
        const char *icon;
    };
    // Indexed by the numeric value of DiagnosticHealthStatus, so the rows must follow the order of
    // that enum, and a new status needs a row here. Without one the lookup would read past the end
    // of the array.
    const Banner banners[] = {{"All Subsystems Operational", "check_circle"},
                              {"Degraded Performance Detected", "warning"},
                              {"Critical Subsystem Offline", "cancel"},
                              {"System Health Unknown", "help"}};
    const Banner &b = banners[static_cast<int>(overall)];
    const QColor colour = statusColor(overall);
    RoundedPanel *banner = card();
    banner->setObjectName(QStringLiteral("admin_dev_health_banner"));
    // The banner reuses the status colour as its background at alpha 24 of 255, about 9 percent,
    // so that title and icon in the full colour remain readable on it.
    QColor tint = colour;
    tint.setAlpha(24);
    banner->setFill(tint);
    banner->setBorder(colour, 1);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(18, 14, 18, 14);
    row->addWidget(new IconView(QString::fromLatin1(b.icon), 30, colour));
    auto *col = new QVBoxLayout;
    col->addWidget(text(QString::fromLatin1(b.title), 16, QFont::Bold, colour));
    col->addWidget(text(QStringLiteral("Last automated sweep completed at ") +
                            s.completedAt.toLocalTime().toString(QStringLiteral("HH:mm:ss")),
                        12, QFont::Normal, AppColors::greyText));
    row->addLayout(col, 1);
    l->addWidget(banner);

    auto *cards = new QWidget;
    auto *wrap = new WrapLayout(cards, 14);
    // The pairs point into the snapshot held by m_health and are used within this call. Their
    // order is the order of the cards on screen.
    const std::pair<const SubsystemHealthCheck *, const char *> checks[] = {
        {&s.internet, "wifi"},
        {&s.supabaseApi, "cloud_done"},
        {&s.authSession, "key"},
        {&s.databaseRead, "storage"},
        {&s.pushNotification, "notifications"}};
    for (const auto &[check, iconName] : checks) {
        RoundedPanel *p = card();
        // All cards have the same fixed width, so the wrapping layout can place as many side by
        // side as fit and the columns still line up.
        p->setFixedWidth(380);
        QVBoxLayout *c = cardLayout(p, 16);
        const QColor sc = statusColor(check->status);
        auto *top = new QHBoxLayout;
        top->addWidget(new IconView(QString::fromLatin1(iconName), 24, sc));
        top->addWidget(text(check->name, 14, QFont::Bold, AppColors::ink, false), 1);
        QColor fill = sc;
        fill.setAlpha(30);
        top->addWidget(pill(diagnosticHealthStatusName(check->status), sc, fill));
        c->addLayout(top);
        c->addWidget(text(check->message, 12, QFont::Normal, AppColors::greyText));
        // Latency is optional: a check without a measurement gets no latency line, instead of a
        // misleading "0 ms".
        if (check->latency) {
            auto *lat = new QHBoxLayout;
            lat->addWidget(new IconView(QStringLiteral("timer"), 14, AppColors::slateGrey));
            lat->addWidget(text(QStringLiteral("Latency: ") + whole(*check->latency) + QStringLiteral(" ms"),
                                12, QFont::Medium, AppColors::slateGrey, false),
                           1);
            c->addLayout(lat);
        }
        wrap->addWidget(p);
    }
    l->addWidget(cards);
}

// ---- Connectivity (tab 1)

QWidget *AdminDeveloperScreen::buildConnectivityTab()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(14);
    m_probe = new AppButton(QStringLiteral("Run Connectivity Diagnostics"));
    m_probe->setObjectName(QStringLiteral("admin_dev_run_probe"));
    m_probe->setIconName(QStringLiteral("network_check"));
    connect(m_probe, &AppButton::clicked, this, &AdminDeveloperScreen::probeRequested);
    l->addWidget(
        heading(QStringLiteral("Network & Reachability Diagnostics"),
                QStringLiteral("Authoritative connectivity state managed by ConnectivityNotifier and HTTPS "
                               "probe architecture."),
                m_probe));
    RoundedPanel *stateCard = card();
    QVBoxLayout *c = cardLayout(stateCard);
    auto *top = new QHBoxLayout;
    auto *col = new QVBoxLayout;
    // Created empty, like the badge below; the setConnectivityState call at the end of this method
    // fills in both.
    m_stateLabel = text({}, 15, QFont::Bold);
    col->addWidget(m_stateLabel);
    col->addWidget(
        text(QStringLiteral("Powered by bounded retry reachability engine on connectivityProvider"), 12,
             QFont::Normal, AppColors::greyText));
    top->addLayout(col, 1);
    m_stateBadge = new QLabel;
    m_stateBadge->setFont(consoleFont(11, QFont::Bold));
    top->addWidget(m_stateBadge, 0, Qt::AlignTop);
    c->addLayout(top);
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::hairline.name()));
    c->addWidget(line);
    auto *tiles = new QWidget;
    auto *wrap = new WrapLayout(tiles, 12);
    // Takes finished labels instead of strings, so the caller can keep a pointer to those that
    // change later, such as m_probeTarget, and forget the fixed ones. It captures local variables
    // by reference and must not be used after this method returns.
    auto tile = [&](const QString &label, QLabel *value, QLabel *caption) {
        auto *t = new RoundedPanel;
        t->setFill(AppColors::subtleFill);
        t->setRadius(10);
        t->setFixedWidth(230);
        auto *tl = cardLayout(t, 12);
        tl->setSpacing(4);
        tl->addWidget(text(label, 11, QFont::DemiBold, AppColors::greyText, false));
        tl->addWidget(value);
        tl->addWidget(caption);
        wrap->addWidget(t);
    };
    m_probeTarget = text({}, 14, QFont::Bold);
    m_probeSecondary = text({}, 11, QFont::Normal, AppColors::greyText);
    tile(QStringLiteral("Probe Target"), m_probeTarget, m_probeSecondary);
    // The values in this tile and the next are fixed text and are not read from any setting. If
    // the probe's timeout or failure threshold changes, the wording has to be changed here by
    // hand.
    tile(QStringLiteral("Probe Timeout"), text(QStringLiteral("3.0 seconds"), 14, QFont::Bold),
         text(QStringLiteral("Bounded HTTP socket retry"), 11, QFont::Normal, AppColors::greyText));
    tile(QStringLiteral("Failure Threshold"), text(QStringLiteral("2 consecutive"), 14, QFont::Bold),
         text(QStringLiteral("Absorbs transient interface drops"), 11, QFont::Normal, AppColors::greyText));
#ifdef Q_OS_WIN
    const QString desktop = QStringLiteral("Windows Desktop");
#else
    // Gives the kernel name with a capital letter, so "linux" becomes "Linux Desktop". The check
    // for an empty string is needed because the first character is accessed directly.
    QString kernel = QSysInfo::kernelType();
    if (!kernel.isEmpty())
        kernel[0] = kernel[0].toUpper();
    const QString desktop = kernel + QStringLiteral(" Desktop");
#endif
    tile(QStringLiteral("Desktop Mode"), text(desktop, 14, QFont::Bold),
         text(QStringLiteral("5s periodic background reachability"), 11, QFont::Normal, AppColors::greyText));
    c->addWidget(tiles);
    l->addWidget(stateCard);
    m_probeResult = new QWidget;
    new QVBoxLayout(m_probeResult);
    m_probeResult->layout()->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_probeResult);
    l->addStretch();
    // Comes last because it writes to the state label and the badge, which must both exist.
    setConnectivityState(ConnectivityState::checking);
    return page;
}

void AdminDeveloperScreen::setProbeTarget(const QString &host, const QString &secondary)
{
    m_probeTarget->setText(host + QStringLiteral("/generate_204"));
    m_probeSecondary->setText(QStringLiteral("Secondary: ") + secondary);
}

void AdminDeveloperScreen::setConnectivityState(ConnectivityState state)
{
    m_connectivity = state;
    const char *name = state == ConnectivityState::online    ? "ONLINE"
                       : state == ConnectivityState::offline ? "OFFLINE"
                                                             : "CHECKING";
    // The text is rebuilt from the state on each call, so the label needs no memory of what it
    // showed before.
    m_stateLabel->setText(QStringLiteral("Authoritative Connectivity State: ") + QLatin1String(name));
    const bool online = state == ConnectivityState::online;
    const QColor fg = online ? AppColors::activeGreen : AppColors::errorRed;
    const QColor bg = online ? AppColors::activeTint : AppColors::errorFill;
    m_stateBadge->setText(online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE"));
    m_stateBadge->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 3px 10px; }")
            .arg(fg.name(), bg.name(QColor::HexArgb)));
}

// Disables the button while a probe runs so that a second click cannot start another. A report
// does not end this state: setProbeReport leaves the button alone, so a call with false has to
// follow on failure as well as on success.
void AdminDeveloperScreen::setProbeRunning(bool running)
{
    m_state.isRunningConnectivityProbe = running;
    m_probe->setText(running ? QStringLiteral("Testing Endpoints...")
                             : QStringLiteral("Run Connectivity Diagnostics"));
    m_probe->setLoading(running);
    m_probe->setEnabled(!running);
}

// One report is kept, so a new one replaces the result shown before.
void AdminDeveloperScreen::setProbeReport(const ConnectivityDiagnosticReport &report)
{
    m_state.lastConnectivityReport = report;
    renderProbe();
}

// Clears first and then returns if there is no report, which leaves the area empty instead of
// showing a placeholder.
void AdminDeveloperScreen::renderProbe()
{
    clearLayout(m_probeResult->layout());
    if (!m_state.lastConnectivityReport)
        return;
    const ConnectivityDiagnosticReport &r = *m_state.lastConnectivityReport;
    RoundedPanel *panel = card();
    panel->setObjectName(QStringLiteral("admin_dev_probe_result"));
    QVBoxLayout *c = cardLayout(panel);
    c->addWidget(text(QStringLiteral("Latest Probe Execution Result"), 15, QFont::Bold));
    const QDateTime local = r.completedAt.toLocalTime();
    c->addWidget(
        infoRow(QStringLiteral("Executed At:"), local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))));
    // A report without a host falls back to the configured target. The label text
    // "host/generate_204" is split at the slash and the first part is used.
    c->addWidget(infoRow(QStringLiteral("Target Endpoint Host:"),
                         r.host.value_or(m_probeTarget->text().section(QLatin1Char('/'), 0, 0))));
    c->addWidget(
        infoRow(QStringLiteral("Measured Roundtrip Latency:"), whole(r.latency) + QStringLiteral(" ms")));
    c->addWidget(infoRow(QStringLiteral("Probe Reachable Status:"),
                         r.reachable ? QStringLiteral("Successful (204 No Content)")
                                     : QStringLiteral("Probe Failed")));
    // Depends on the reason being present and not on the reachable flag, so a successful probe
    // that carries a reason shows it too.
    if (r.failureReason)
        c->addWidget(infoRow(QStringLiteral("Failure Explanation:"), *r.failureReason));
    m_probeResult->layout()->addWidget(panel);
}

// ---- Logs (tab 2)

QWidget *AdminDeveloperScreen::buildLogsTab()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    auto *actions = new QWidget;
    auto *ar = new QHBoxLayout(actions);
    ar->setContentsMargins(0, 0, 0, 0);
    auto *exportButton = new AppButton(QStringLiteral("Export Logs"), AppButton::Variant::outlined);
    exportButton->setIconName(QStringLiteral("ios_share"));
    auto *clear = new AppButton(QStringLiteral("Clear"), AppButton::Variant::outlined);
    clear->setObjectName(QStringLiteral("admin_dev_clear_logs"));
    clear->setIconName(QStringLiteral("delete_sweep"));
    ar->addWidget(exportButton);
    ar->addWidget(clear);
    connect(exportButton, &AppButton::clicked, this, &AdminDeveloperScreen::exportLogsRequested);
    connect(clear, &AppButton::clicked, this, &AdminDeveloperScreen::clearLogsRequested);
    auto *head = heading(QStringLiteral("Diagnostic Application Logs"), QString(), actions);
    // Picks the second label of the heading, its empty description, to serve as the counter line.
    // value(1) returns null instead of failing if there is no such label, and renderLogs checks
    // for that.
    m_logCount = head->findChildren<QLabel *>().value(1);
    l->addWidget(head);
    auto *filters = new QHBoxLayout;
    m_logSearch = new AppTextField(QStringLiteral("Search logs by message or component..."));
    m_logSearch->setObjectName(QStringLiteral("admin_dev_log_search"));
    m_logSearch->setLeadingIcon(QStringLiteral("search"));
    m_logSearch->setClearButtonEnabled(true);
    filters->addWidget(m_logSearch, 1);
    m_logSeverity = new QComboBox;
    m_logSeverity->setObjectName(QStringLiteral("admin_dev_log_severity"));
    // The item data is the numeric severity, with -1 meaning no filter. This works as long as the
    // values of DiagnosticSeverity are not negative. The filter goes by the data, so the entries
    // can be reordered freely.
    m_logSeverity->addItem(QStringLiteral("All Severities"), -1);
    m_logSeverity->addItem(QStringLiteral("Info Only"), static_cast<int>(DiagnosticSeverity::info));
    m_logSeverity->addItem(QStringLiteral("Warning Only"), static_cast<int>(DiagnosticSeverity::warning));
    m_logSeverity->addItem(QStringLiteral("Error Only"), static_cast<int>(DiagnosticSeverity::error));
    m_logSeverity->addItem(QStringLiteral("Debug Only"), static_cast<int>(DiagnosticSeverity::debug));
    filters->addWidget(m_logSeverity);
    l->addLayout(filters);
    // Each change of the text filters again from the full list in m_logs, so deleting characters
    // brings entries back. Spaces at the ends do not count as part of the search.
    connect(m_logSearch, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_state.logSearchQuery = t.trimmed();
        renderLogs();
    });
    // Connected after the items are added on purpose: the first addItem moves the current index
    // from -1 to 0, and a handler connected by then would call renderLogs before m_logList exists.
    connect(m_logSeverity, &QComboBox::currentIndexChanged, this, [this](int i) {
        const int v = m_logSeverity->itemData(i).toInt();
        m_state.logSeverityFilter =
            v < 0 ? std::nullopt : std::optional<DiagnosticSeverity>(static_cast<DiagnosticSeverity>(v));
        renderLogs();
    });
    m_logList = new QWidget;
    auto *list = new QVBoxLayout(m_logList);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    l->addWidget(m_logList);
    l->addStretch();
    // Needs the counter, the list widget and its layout, so it stays at the end. It shows the
    // empty notice until setLogs supplies entries.
    renderLogs();
    return page;
}

// Keeps a full copy of the entries, so a changed filter can be applied without asking for the logs
// again. The search and severity filters stay in force when new entries arrive.
void AdminDeveloperScreen::setLogs(const std::vector<DiagnosticLogEntry> &entries)
{
    m_logs = entries;
    renderLogs();
}

void AdminDeveloperScreen::renderLogs()
{
    if (m_logCount)
        m_logCount->setText(
            QStringLiteral("Bounded in-memory log buffer (%1/300 entries). Passwords, tokens & secrets "
                           "are sanitized before storage.")
                .arg(m_logs.size()));
    QLayout *l = m_logList->layout();
    clearLayout(l);
    const std::vector<DiagnosticLogEntry> shown =
        DeveloperConsoleRules::filterLogs(m_logs, m_state.logSearchQuery, m_state.logSeverityFilter);
    // Covers an empty buffer as well as filters that match nothing; both show the same notice.
    if (shown.empty()) {
        RoundedPanel *box = card();
        box->setObjectName(QStringLiteral("admin_dev_logs_empty"));
        QVBoxLayout *c = cardLayout(box);
        c->addWidget(new IconView(QStringLiteral("notes"), 28, AppColors::slateGrey), 0, Qt::AlignHCenter);
        QLabel *t = text(QStringLiteral("No diagnostic logs match the filter criteria."), 13, QFont::Normal,
                         AppColors::greyText);
        t->setAlignment(Qt::AlignCenter);
        c->addWidget(t);
        l->addWidget(box);
        return;
    }
    for (const DiagnosticLogEntry &e : shown) {
        RoundedPanel *row = card();
        row->setObjectName(QStringLiteral("admin_dev_log_row"));
        auto *r = new QHBoxLayout(row);
        r->setContentsMargins(12, 8, 8, 8);
        const QColor sc = severityColor(e.severity);
        QColor fill = sc;
        fill.setAlpha(28);
        r->addWidget(pill(diagnosticSeverityName(e.severity), sc, fill), 0, Qt::AlignTop);
        r->addWidget(pill(e.module, AppColors::ink, AppColors::subtleFill), 0, Qt::AlignTop);
        // The message wraps and can be selected, so a long entry is readable in full without
        // widening the page.
        QLabel *m = new QLabel(e.message);
        QFont mono(QStringLiteral("monospace"));
        // If no font family is called "monospace" on the system, the hint makes Qt choose another
        // one with fixed width.
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(12);
        m->setFont(mono);
        m->setWordWrap(true);
        m->setTextInteractionFlags(Qt::TextSelectableByMouse);
        r->addWidget(m, 1);
        r->addWidget(text(e.time.toLocalTime().toString(QStringLiteral("HH:mm:ss")), 11, QFont::Normal,
                          AppColors::greyText, false),
                     0, Qt::AlignTop);
        auto *copy = new QToolButton;
        copy->setIcon(MaterialIcons::icon(QStringLiteral("content_copy"), AppColors::slateGrey, 16));
        copy->setToolTip(QStringLiteral("Copy entry"));
        copy->setAutoRaise(true);
        // The entry is captured by value because the filtered list is local to this call. A
        // reference would dangle by the time the button is clicked.
        connect(copy, &QToolButton::clicked, this, [this, e] { emit copyLogEntryRequested(e); });
        r->addWidget(copy, 0, Qt::AlignTop);
        l->addWidget(row);
    }
}

// ---- Environment (tab 3)

QWidget *AdminDeveloperScreen::buildEnvironmentTab()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(14);
    auto *refresh = new AppButton(QStringLiteral("Refresh Metadata"), AppButton::Variant::outlined);
    refresh->setIconName(QStringLiteral("refresh"));
    connect(refresh, &AppButton::clicked, this, &AdminDeveloperScreen::environmentRefreshRequested);
    l->addWidget(
        heading(QStringLiteral("Build & Environment Information"),
                QStringLiteral("Runtime package details, execution mode, platform architecture, and backend "
                               "endpoint."),
                refresh));
    // Only this inner widget is rebuilt by setEnvironment. Unlike health and logs, the data is not
    // kept in a member, so the widgets shown are the only record of the last result.
    m_envBody = new QWidget;
    new QVBoxLayout(m_envBody);
    m_envBody->layout()->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_envBody);
    l->addStretch();
    setEnvironment({});
    return page;
}

void AdminDeveloperScreen::setEnvironment(const ConsoleArea<EnvironmentMetadata> &env)
{
    QLayout *l = m_envBody->layout();
    // The object name of the first widget tells whether real facts are on display. An error or
    // "Loading..." label has another name and is replaced, while the card stays during a refresh.
    // The name must match the one given to the panel below.
    if (env.loading && !l->isEmpty() && l->itemAt(0)->widget() &&
        l->itemAt(0)->widget()->objectName() == QLatin1String("admin_dev_env_card"))
        return; // a refresh keeps the facts shown
    clearLayout(l);
    // A failed refresh removes the card shown before and leaves just the error line, because the
    // layout has already been cleared.
    if (env.error) {
        l->addWidget(text(QStringLiteral("Error loading metadata: ") + *env.error, 13, QFont::Normal,
                          AppColors::errorRed));
        return;
    }
    if (!env.value) {
        QLabel *t = text(QStringLiteral("Loading..."), 13, QFont::Normal, AppColors::greyText);
        t->setAlignment(Qt::AlignCenter);
        l->addWidget(t);
        return;
    }
    const EnvironmentMetadata &m = *env.value;
    RoundedPanel *panel = card();
    panel->setObjectName(QStringLiteral("admin_dev_env_card"));
    QVBoxLayout *c = cardLayout(panel);
    c->addWidget(text(QStringLiteral("Runtime Environment Details"), 15, QFont::Bold));
    c->addWidget(infoRow(QStringLiteral("Application Name:"), m.appName));
    // Joins version and build number, so version 1.2.0 with build 5 reads "v1.2.0 (Build 5)".
    c->addWidget(infoRow(QStringLiteral("Application Version:"), QStringLiteral("v") + m.version +
                                                                     QStringLiteral(" (Build ") +
                                                                     m.buildNumber + QLatin1Char(')')));
    c->addWidget(infoRow(QStringLiteral("Package Identifier:"), m.packageName));
    c->addWidget(infoRow(QStringLiteral("Operating System:"),
                         m.platform.toUpper() + QStringLiteral(" (") + m.osVersion + QLatin1Char(')')));
    // This value, like the push and migration rows below, is fixed text that does not come from
    // the metadata. It has to be edited here when the facts change.
    c->addWidget(infoRow(QStringLiteral("Compilation Mode:"), QStringLiteral("Release Mode (AOT)")));
    c->addWidget(infoRow(QStringLiteral("Active Workspace Mode:"), m.workspaceMode));
    c->addWidget(infoRow(QStringLiteral("Supabase Gateway Host:"), m.supabaseHost));
    c->addWidget(
        infoRow(QStringLiteral("Native Push Supported:"), QStringLiteral("No (In-App Messaging Bound)")));
    c->addWidget(infoRow(QStringLiteral("Database Migration:"),
                         QStringLiteral("20261018200000_maintenance_mode.sql")));
    l->addWidget(panel);
}

// ---- Maintenance (tab 6)

QWidget *AdminDeveloperScreen::buildMaintenanceTab()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    RoundedPanel *panel = card();
    panel->setObjectName(QStringLiteral("admin_dev_maintenance_card"));
    QVBoxLayout *l = cardLayout(panel, 22);
    l->setSpacing(12);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(QStringLiteral("Maintenance Mode & Availability Gate"), 17, QFont::Bold));
    titles->addWidget(
        text(QStringLiteral("Server-controlled availability gate for the student & faculty member app."), 12,
             QFont::Normal, AppColors::greyText));
    head->addLayout(titles, 1);
    // renderMaintenance takes a non-null m_badge as the sign that the form exists, yet it also
    // uses widgets created further down. Nothing between here and the end of this method may
    // trigger a redraw.
    m_badge = new QLabel;
    m_badge->setObjectName(QStringLiteral("admin_dev_maintenance_badge"));
    m_badge->setFont(consoleFont(11, QFont::Bold));
    head->addWidget(m_badge, 0, Qt::AlignTop);
    l->addLayout(head);

    m_enableRow = new QWidget;
    m_enableRow->setObjectName(QStringLiteral("admin_dev_maintenance_enable_row"));
    // Lets the plain widget paint the background colour that renderMaintenance sets through its
    // style sheet.
    m_enableRow->setAttribute(Qt::WA_StyledBackground);
    auto *er = new QHBoxLayout(m_enableRow);
    er->setContentsMargins(14, 10, 14, 10);
    auto *ec = new QVBoxLayout;
    m_enableTitle = text({}, 14, QFont::Bold);
    m_enableText = text({}, 12, QFont::Normal, AppColors::greyText);
    ec->addWidget(m_enableTitle);
    ec->addWidget(m_enableText);
    er->addLayout(ec, 1);
    m_enable = new QCheckBox;
    m_enable->setObjectName(QStringLiteral("admin_dev_maintenance_switch"));
    er->addWidget(m_enable);
    l->addWidget(m_enableRow);
    // Runs for clicks and for changes made by fillMaintenanceForm; m_filling tells the two apart,
    // so loading a config does not count as an edit. The redraw is needed in both cases, since the
    // title, text and colour of the row depend on the switch.
    connect(m_enable, &QCheckBox::toggled, this, [this](bool on) {
        m_state.maintenanceEnabled = on;
        if (!m_filling)
            markMaintenanceDirty();
        renderMaintenance();
    });

    l->addWidget(text(QStringLiteral("Screen Title"), 12, QFont::DemiBold, AppColors::greyText, false));
    m_title = new AppTextField(QStringLiteral("e.g., We'll Be Back Soon"));
    m_title->setObjectName(QStringLiteral("admin_dev_maintenance_title"));
    l->addWidget(m_title);
    m_titleError = text({}, 12, QFont::Normal, AppColors::errorRed);
    m_titleError->hide();
    l->addWidget(m_titleError);
    l->addWidget(
        text(QStringLiteral("Member Notification Message"), 12, QFont::DemiBold, AppColors::greyText, false));
    m_message =
        new AppTextField(QStringLiteral("Explain the planned maintenance or upgrade to campus members..."));
    m_message->setObjectName(QStringLiteral("admin_dev_maintenance_message"));
    l->addWidget(m_message);
    m_messageError = text({}, 12, QFont::Normal, AppColors::errorRed);
    m_messageError->hide();
    l->addWidget(m_messageError);
    // Stores the text as typed; trimming waits until preview or save, so spaces are not removed
    // under the user's hands. There is no redraw here because nothing in renderMaintenance depends
    // on the text, apart from the first edit, which markMaintenanceDirty handles.
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_state.maintenanceTitle = t;
        if (!m_filling)
            markMaintenanceDirty();
    });
    connect(m_message, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_state.maintenanceMessage = t;
        if (!m_filling)
            markMaintenanceDirty();
    });

    m_schedule = new QWidget;
    // A QBoxLayout is used because its direction can change at run time, and resizeEvent casts to
    // exactly this type to place the two fields side by side or one above the other.
    auto *sched = new QBoxLayout(QBoxLayout::LeftToRight, m_schedule);
    sched->setContentsMargins(0, 0, 0, 0);
    sched->setSpacing(12);
    // Builds one date field and stores its value label and clear button in the members for start
    // or end, which renderMaintenance then updates. The flag is copied into the button handlers,
    // so both fields share this code.
    auto field = [this, sched](const QString &label, bool start) {
        RoundedPanel *box = card();
        box->setFill(AppColors::fieldFill);
        auto *bl = new QHBoxLayout(box);
        bl->setContentsMargins(12, 8, 8, 8);
        auto *col = new QVBoxLayout;
        col->addWidget(text(label, 11, QFont::DemiBold, AppColors::greyText, false));
        QLabel *value =
            text(QStringLiteral("Not scheduled"), 14, QFont::Medium, AppColors::disabledGrey, false);
        col->addWidget(value);
        bl->addLayout(col, 1);
        auto *pick = new QToolButton;
        pick->setIcon(MaterialIcons::icon(QStringLiteral("calendar_month"), AppColors::brandGreen, 20));
        pick->setAutoRaise(true);
        pick->setObjectName(start ? QStringLiteral("admin_dev_pick_start")
                                  : QStringLiteral("admin_dev_pick_end"));
        auto *clear = new QToolButton;
        clear->setIcon(MaterialIcons::icon(QStringLiteral("close"), AppColors::slateGrey, 18));
        clear->setAutoRaise(true);
        // Hidden until a time is set; renderMaintenance shows it when there is something to clear.
        clear->hide();
        bl->addWidget(pick);
        bl->addWidget(clear);
        // Sends the present value along so that a picker can open at it. The choice is expected
        // back through setMaintenanceTime, and if none comes, the form stays as it is.
        connect(pick, &QToolButton::clicked, this, [this, start] {
            emit maintenanceTimePickRequested(start, start ? m_state.maintenanceStartTime
                                                           : m_state.maintenanceEndTime);
        });
        connect(clear, &QToolButton::clicked, this,
                [this, start] { setMaintenanceTime(start, std::nullopt); });
        (start ? m_startValue : m_endValue) = value;
        (start ? m_startClear : m_endClear) = clear;
        sched->addWidget(box, 1);
    };
    field(QStringLiteral("Scheduled Start"), true);
    field(QStringLiteral("Scheduled End (Optional)"), false);
    l->addWidget(m_schedule);

    auto *actions = new QHBoxLayout;
    auto *preview = new AppButton(QStringLiteral("Preview Maintenance Screen"), AppButton::Variant::outlined);
    preview->setObjectName(QStringLiteral("admin_dev_maintenance_preview"));
    preview->setIconName(QStringLiteral("visibility"));
    actions->addWidget(preview);
    actions->addStretch();
    m_discard = new AppButton(QStringLiteral("Discard"), AppButton::Variant::text);
    m_discard->setObjectName(QStringLiteral("admin_dev_maintenance_discard"));
    m_save = new AppButton(QStringLiteral("Save Settings"));
    m_save->setObjectName(QStringLiteral("admin_dev_maintenance_save"));
    actions->addWidget(m_discard);
    actions->addWidget(m_save);
    l->addLayout(actions);
    // Works on the form as it stands, saved or not, so edits can be seen before they are sent. A
    // title or message that is blank after trimming gets a default text, whereas saving runs the
    // same fields through the validation rules.
    connect(preview, &AppButton::clicked, this, [this] {
        const QString t = m_state.maintenanceTitle.trimmed();
        const QString m = m_state.maintenanceMessage.trimmed();
        emit maintenancePreviewRequested(
            t.isEmpty() ? QStringLiteral("We'll Be Back Soon") : t,
            m.isEmpty()
                ? QStringLiteral("We're making improvements to Vesko to provide you with a better library "
                                 "experience.")
                : m,
            m_state.maintenanceEndTime);
    });
    connect(m_discard, &AppButton::clicked, this, &AdminDeveloperScreen::maintenanceDiscardRequested);
    // Field errors are already shown beside their inputs and leave the notice empty, so the signal
    // is kept for refusals that belong to no single field, such as an end time before the start.
    connect(m_save, &AppButton::clicked, this, [this] {
        QString notice;
        if (!submitMaintenance(&notice) && !notice.isEmpty())
            emit maintenanceSaveRefused(notice);
    });
    outer->addWidget(panel);
    outer->addStretch();
    // The first drawing happens after all widgets of the form exist, since it writes to most of
    // them.
    renderMaintenance();
    return page;
}

void AdminDeveloperScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Guards against a resize that arrives before the maintenance tab is built. From a width of
    // 440 the two date fields sit side by side; at 439 they are stacked.
    if (m_schedule)
        static_cast<QBoxLayout *>(m_schedule->layout())
            ->setDirection(m_schedule->width() >= 440 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Takes in a config from outside. The saved copy is always replaced by a given config, but the
// form is filled just when the console is unlocked and there are no unsaved edits to lose. An
// empty optional keeps the last known config and merely redraws.
void AdminDeveloperScreen::setMaintenanceConfig(const std::optional<MaintenanceConfig> &config)
{
    if (config)
        m_savedConfig = config;
    // Edits are protected only once the form has been filled from a config; before that, the first
    // config to arrive overwrites whatever was typed. While locked, a new config changes the badge
    // and the form waits for a later fill.
    if (m_state.isAuthenticated && config &&
        !(m_state.maintenanceFormInitialized && m_state.hasUnsavedMaintenanceChanges))
        fillMaintenanceForm(*config);
    renderMaintenance();
}

// Copies a config into the widgets and m_state and marks the form as clean. It does not finish
// with a redraw, so callers must call renderMaintenance afterwards to update the dates and
// buttons.
void AdminDeveloperScreen::fillMaintenanceForm(const MaintenanceConfig &config)
{
    // Setting the widgets below fires their change signals at once, and without this flag their
    // handlers would mark the freshly loaded form as edited.
    m_filling = true;
    m_state.maintenanceEnabled = config.isEnabled;
    m_enable->setChecked(config.isEnabled);
    m_title->setText(config.title);
    m_message->setText(config.message);
    // Assigned directly as well, because textChanged is not emitted when the field already holds
    // the same text. This way m_state is right in either case.
    m_state.maintenanceTitle = config.title;
    m_state.maintenanceMessage = config.message;
    m_state.maintenanceStartTime = config.startTime;
    m_state.maintenanceEndTime = config.endTime;
    m_state.hasUnsavedMaintenanceChanges = false;
    m_state.maintenanceFormInitialized = true;
    m_filling = false;
}

void AdminDeveloperScreen::markMaintenanceDirty()
{
    // Just the first edit after a clean state causes a redraw, which brings up Discard and "Save
    // Changes *". Further typing returns here and costs nothing.
    if (m_state.hasUnsavedMaintenanceChanges)
        return;
    m_state.hasUnsavedMaintenanceChanges = true;
    renderMaintenance();
}

// Used for a picked time and, with an empty value, by the clear buttons. Whether the end lies
// after the start is not checked until submitMaintenance, so the two can be changed in either
// order.
void AdminDeveloperScreen::setMaintenanceTime(bool start, const std::optional<QDateTime> &value)
{
    (start ? m_state.maintenanceStartTime : m_state.maintenanceEndTime) = value;
    markMaintenanceDirty();
    // Needed although markMaintenanceDirty may have drawn already: if the form was dirty before,
    // that call returns early and the new time would not appear.
    renderMaintenance();
}

void AdminDeveloperScreen::setMaintenanceSaving(bool saving)
{
    m_state.isSavingMaintenance = saving;
    renderMaintenance();
}

// Refills the form from m_savedConfig, so the stored config must be passed to setMaintenanceConfig
// beforehand; otherwise the form goes back to the old values. That earlier call leaves the dirty
// form alone, and this one then loads the stored values and clears the flag.
void AdminDeveloperScreen::maintenanceSaved()
{
    m_state.hasUnsavedMaintenanceChanges = false;
    if (m_savedConfig)
        fillMaintenanceForm(*m_savedConfig);
    renderMaintenance();
}

// Validates the form and sends it out. True means that the request was emitted, not that it was
// stored. On false, either the messages under the fields explain why or the notice is set; the
// notice pointer may be null.
bool AdminDeveloperScreen::submitMaintenance(QString *notice)
{
    const std::optional<QString> titleError =
        DeveloperConsoleRules::maintenanceTitleError(m_state.maintenanceTitle);
    const std::optional<QString> messageError =
        DeveloperConsoleRules::maintenanceMessageError(m_state.maintenanceMessage);
    // Both fields are updated before returning, so two faults show together and messages from an
    // earlier attempt disappear.
    m_titleError->setText(titleError.value_or(QString()));
    m_titleError->setVisible(titleError.has_value());
    m_messageError->setText(messageError.value_or(QString()));
    m_messageError->setVisible(messageError.has_value());
    if (titleError || messageError)
        return false;
    // Applies when both times are set, so a start or an end alone is accepted. The end must be
    // strictly later: 10:00 to 10:00 is refused, 10:00 to 10:01 passes.
    if (m_state.maintenanceStartTime && m_state.maintenanceEndTime &&
        *m_state.maintenanceEndTime <= *m_state.maintenanceStartTime) {
        if (notice)
            *notice = QStringLiteral("Maintenance end time must be after the start time.");
        return false;
    }
    // Starting from the saved config keeps the fields this form does not edit. Without one, a
    // default config serves as the base.
    const MaintenanceConfig base = m_savedConfig.value_or(MaintenanceConfig{});
    MaintenanceConfig::Changes changes;
    changes.isEnabled = m_state.maintenanceEnabled;
    changes.title = m_state.maintenanceTitle.trimmed();
    changes.message = m_state.maintenanceMessage.trimmed();
    changes.startTime = m_state.maintenanceStartTime;
    changes.endTime = m_state.maintenanceEndTime;
    // An empty optional alone cannot tell "leave unchanged" from "remove". The flag is true
    // exactly when the form has no time, so clearing a date really removes it from the saved base.
    changes.clearStartTime = !m_state.maintenanceStartTime;
    changes.clearEndTime = !m_state.maintenanceEndTime;
    emit maintenanceSaveRequested(base.copyWith(changes));
    return true;
}

// Throws away the edits and returns to the last known config; without one there is nothing to
// return to and the form stays as it is. The Discard button does not call this, it emits
// maintenanceDiscardRequested and leaves the decision to the receiver.
void AdminDeveloperScreen::discardMaintenance()
{
    if (!m_savedConfig)
        return;
    fillMaintenanceForm(*m_savedConfig);
    renderMaintenance();
}

// Brings the form's badge, switch texts, dates and buttons in line with m_state and m_savedConfig.
// It sets no input values, so it can run while the user is typing without moving the cursor or
// causing change signals.
void AdminDeveloperScreen::renderMaintenance()
{
    if (!m_badge)
        return;
    // The badge follows the saved config when there is one, while the switch texts below follow
    // the form. With an unsaved change the row can say ENABLED and the badge INACTIVE. The form's
    // switch decides the badge just as long as no config is known.
    MaintenanceStatusState s =
        m_state.maintenanceEnabled ? MaintenanceStatusState::active : MaintenanceStatusState::inactive;
    if (m_savedConfig)
        s = m_savedConfig->computeState(QDateTime::currentDateTime());
    struct Look {
        const char *name;
        QColor colour;
    };
    // Indexed by the numeric value of MaintenanceStatusState, so the rows must keep the order of
    // that enum. The colours describe the member app: green while the gate is off, red while it
    // blocks.
    const Look looks[] = {{"INACTIVE", AppColors::activeGreen},
                          {"SCHEDULED", AppColors::pendingAmber},
                          {"ACTIVE", AppColors::errorRed},
                          {"ENDED", AppColors::slateGrey}};
    const Look &look = looks[static_cast<int>(s)];
    QColor fill = look.colour;
    fill.setAlpha(30);
    m_badge->setText(QString::fromLatin1(look.name));
    // The background needs the form with alpha, because the fill is the text colour at alpha 30 of
    // 255; without it, text and background would be the same solid colour.
    m_badge->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 3px 10px; }")
            .arg(look.colour.name(), fill.name(QColor::HexArgb)));
    const bool on = m_state.maintenanceEnabled;
    m_enableTitle->setText(on ? QStringLiteral("Maintenance Mode is ENABLED")
                              : QStringLiteral("Maintenance Mode is DISABLED"));
    m_enableText->setText(
        on ? QStringLiteral("Member-facing apps will display the maintenance screen during the "
                            "configured time window.")
           : QStringLiteral("Student and faculty applications are accessible normally."));
    m_enableRow->setStyleSheet(
        QStringLiteral("QWidget#admin_dev_maintenance_enable_row { background: %1; border-radius: 10px; }")
            .arg(on ? AppColors::activeTint.name() : AppColors::subtleFill.name()));
    for (const bool start : {true, false}) {
        const std::optional<QDateTime> &t = start ? m_state.maintenanceStartTime : m_state.maintenanceEndTime;
        QLabel *v = start ? m_startValue : m_endValue;
        v->setText(scheduleText(t));
        // A set time is drawn in the normal ink colour and "Not scheduled" in grey, so the two
        // cases differ at a glance.
        v->setStyleSheet(
            QStringLiteral("color: %1;").arg((t ? AppColors::ink : AppColors::disabledGrey).name()));
        (start ? m_startClear : m_endClear)->setVisible(t.has_value());
    }
    const bool dirty = m_state.hasUnsavedMaintenanceChanges;
    // Discard is offered only when there are edits, and it is disabled during a save so that the
    // form cannot be reset while its values are on their way.
    m_discard->setVisible(dirty);
    m_discard->setEnabled(!m_state.isSavingMaintenance);
    // Saving takes precedence over dirty, because the form usually still counts as edited until
    // maintenanceSaved clears the flag.
    m_save->setText(m_state.isSavingMaintenance ? QStringLiteral("Saving...")
                    : dirty                     ? QStringLiteral("Save Changes *")
                                                : QStringLiteral("Save Settings"));
    m_save->setLoading(m_state.isSavingMaintenance);
    m_save->setEnabled(!m_state.isSavingMaintenance);
}
