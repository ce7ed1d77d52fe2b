/*
 * Draws a list of notifications as clickable cards and turns clicks and F5 into signals; it
 * neither loads nor changes notifications itself. A new feed arrives through setFeed, which stores
 * it and has rebuild throw away the old content and choose between progress, error, empty text and
 * cards. Sign-in and marking states touch only the "Mark all read" button, so they leave the list
 * and its scroll position alone. The button's visibility depends on both the sign-in flag and the
 * feed, so it is worked out again whenever either changes.
 */
#include "features/member/screens/member_notifications_screen.h"

#include "core/theme/app_theme.h"
#include "core/theme/member_colors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/screen_top_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The icon and action chip share color and tint; border is applied to unread cards only.
struct Look {
    QString icon;
    QColor color, tint, border;
};

// Picks the styling from the category, with the raw type consulted only to split reservations in
// two.
Look lookFor(const MemberNotification &n)
{
    switch (n.category()) {
    case NotificationCategory::reservation:
        // The type is upper-cased first so the match ignores case: "book_ready" becomes
        // "BOOK_READY" and gets the mail icon, while a reservation type without that word gets the
        // hourglass.
        if (n.type.toUpper().contains(QLatin1String("READY")))
            return {QStringLiteral("mark_email_read"), AppColors::brandGreen, AppColors::mint,
                    AppColors::withOpacity(AppColors::brandGreen, 0.4)};
        return {QStringLiteral("hourglass_top"), AppColors::brandGreen, AppColors::activeTint,
                AppColors::memberGreyBorder};
    case NotificationCategory::dueSoon:
        return {QStringLiteral("schedule"), AppColors::deskAmber, AppColors::amberTint,
                AppColors::memberAmberBorder};
    case NotificationCategory::overdue:
        return {QStringLiteral("warning"), AppColors::errorRed, AppColors::redTint,
                AppColors::memberRedBorder};
    case NotificationCategory::clearance:
        return {QStringLiteral("verified_user"), AppColors::brandGreen, AppColors::mint,
                AppColors::withOpacity(AppColors::brandGreen, 0.3)};
    case NotificationCategory::charge:
        return {QStringLiteral("receipt_long"), AppColors::deepAmber, AppColors::amberTint,
                AppColors::memberAmberBorder};
    // Both leave the switch for the neutral style below, which also catches a value outside the
    // listed ones. With no default label, a compiler can warn when a new category is added but not
    // handled here.
    case NotificationCategory::announcement:
    case NotificationCategory::general:
        break;
    }
    return {QStringLiteral("info"), AppColors::greyText, AppColors::cream, AppColors::memberGreyBorder};
}

// One notification, clickable as a whole.
class NotificationCard : public RoundedPanel {
public:
    NotificationCard(const MemberNotification &n, std::function<void()> onTap) : m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("notificationCard"));
        setCursor(Qt::PointingHandCursor);
        const Look look = lookFor(n);
        setRadius(18);
        // Read cards fade into the page with a translucent fill and a thin grey border; unread
        // ones are solid, with a 1.5 wide border in the category's colour.
        if (n.isRead) {
            setFill(AppColors::withOpacity(Qt::white, 0.7));
            setBorder(AppColors::withOpacity(AppColors::memberGreyBorder, 0.6), 1);
        } else {
            setFill(Qt::white);
            setBorder(look.border, 1.5);
        }
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(14, 14, 14, 14);
        l->setSpacing(12);
        auto *icon = new IconView(look.icon, 22, look.color);
        icon->setBackdrop(look.tint, 12, 42);
        icon->setFixedSize(42, 42);
        l->addWidget(icon, 0, Qt::AlignTop);
        auto *col = new QVBoxLayout;
        col->setSpacing(4);
        auto *head = new QHBoxLayout;
        head->setSpacing(6);
        if (!n.isRead) {
            auto *dot = new QLabel;
            // An 8 pixel square with a 4 pixel corner radius comes out as a circle.
            dot->setFixedSize(8, 8);
            dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;")
                                   .arg(AppColors::css(AppColors::brandGreen)));
            head->addWidget(dot, 0, Qt::AlignVCenter);
        }
        auto *title = makeLabel(n.title, AppTheme::inter(14, n.isRead ? QFont::DemiBold : QFont::ExtraBold),
                                AppColors::ink);
        // Ignoring the title's own width hint keeps a long title from widening the card, which
        // matters because the list has no horizontal scroll bar. The title takes what is left
        // beside the date.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        head->addWidget(title, 1);
        head->addWidget(makeLabel(MemberNotificationsScreen::dateLabel(n.createdAt), AppTheme::inter(11),
                                  AppColors::greyText));
        col->addLayout(head);
        col->addWidget(makeLabel(n.message, AppTheme::inter(13),
                                 n.isRead ? AppColors::greyText : AppColors::ink, nullptr, Qt::AlignLeft,
                                 true));
        // The chip exists only when the notification offers an action label. It has no handler of
        // its own; the card carries the tap callback.
        if (const auto hint = n.actionLabel()) {
            auto *chip = makeLabel(*hint, AppTheme::inter(11, QFont::Bold), look.color);
            chip->setStyleSheet(
                QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 3px 9px;")
                    .arg(AppColors::css(look.tint), AppColors::css(look.color)));
            col->addWidget(chip, 0, Qt::AlignLeft);
        }
        l->addLayout(col, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Calling an empty std::function would throw, hence the second test.
        if (e->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

MemberNotificationsScreen::MemberNotificationsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MemberNotificationsScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::pageBackground);
    setPalette(pal);
    // Without a focus policy the screen could not take keyboard focus by click or Tab, and F5
    // reaches keyPressEvent through focus.
    setFocusPolicy(Qt::StrongFocus);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *bar = new ScreenTopBar(QStringLiteral("Notifications"), QStringLiteral("Back"),
                                 ScreenTopBar::TitleAlignment::leading);
    m_markAll = new AppButton(QStringLiteral("Mark all read"), AppButton::Variant::text);
    m_markAll->setObjectName(QStringLiteral("markAllButton"));
    m_markAll->setIconName(QStringLiteral("done_all"));
    connect(m_markAll, &AppButton::clicked, this, [this] {
        // Backs up the disabled state set in setMarking, so no second request goes out while one
        // is running.
        if (!m_marking)
            emit markAllRequested();
    });
    bar->addTrailingAction(m_markAll);
    auto *refresh = new AppButton(QString(), AppButton::Variant::text);
    refresh->setIconName(QStringLiteral("refresh"));
    refresh->setToolTip(QStringLiteral("Refresh (F5)"));
    connect(refresh, &AppButton::clicked, this, &MemberNotificationsScreen::refreshRequested);
    bar->addTrailingAction(refresh);
    connect(bar, &ScreenTopBar::backRequested, this, &MemberNotificationsScreen::backRequested);
    l->addWidget(bar);
    m_host = new QVBoxLayout;
    l->addLayout(m_host, 1);
    // Has to come last, since rebuild uses both m_markAll and m_host.
    rebuild();
}

// Converts to local time before formatting, so the day can differ from the stored one: 23:30 UTC
// on 5 March reads "06 Mar" at UTC+2. Month names stay English whatever the system language, and
// an invalid time gives an empty text.
QString MemberNotificationsScreen::dateLabel(const QDateTime &t)
{
    return QLocale(QLocale::English).toString(t.toLocalTime(), QStringLiteral("dd MMM"));
}

void MemberNotificationsScreen::setFeed(const pagora::state::AsyncValue<QList<MemberNotification>> &feed)
{
    m_feed = feed;
    rebuild();
}

void MemberNotificationsScreen::setSignedIn(bool signedIn)
{
    m_signedIn = signedIn;
    m_markAll->setVisible(markAllShown());
}

void MemberNotificationsScreen::setMarking(bool marking)
{
    m_marking = marking;
    m_markAll->setText(marking ? QStringLiteral("Marking...") : QStringLiteral("Mark all read"));
    m_markAll->setLoading(marking);
    m_markAll->setEnabled(!marking);
}

// Needs a signed-in user and a loaded, non-empty list. During a refresh the old cards stay visible
// but the button hides, because the feed counts as loading.
bool MemberNotificationsScreen::markAllShown() const
{
    return m_signedIn && !m_feed.isLoading() && m_feed.hasValue() && !m_feed.value().isEmpty();
}

void MemberNotificationsScreen::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F5) {
        emit refreshRequested();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void MemberNotificationsScreen::rebuild()
{
    // Deleting the scroll area also destroys its canvas and cards and takes it out of m_host, so
    // the layout never holds two contents at once.
    delete m_content;
    m_shown.clear();
    m_error.clear();
    m_markAll->setVisible(markAllShown());
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Recorded before the early returns below, so the next rebuild can delete the content
    // whichever branch built it.
    m_content = scroll;
    auto *canvas = new QWidget;
    scroll->setWidget(canvas);
    auto *col = new QVBoxLayout(canvas);
    col->setContentsMargins(20, 12, 20, 24);
    col->setSpacing(10);
    m_host->addWidget(scroll);

    // While a reload runs after a refresh the previous list stays; a first load shows progress.
    const bool showList = m_feed.hasValue() && (!m_feed.isLoading() || m_feed.isRefreshing());
    if (!showList && m_feed.isLoading()) {
        col->addStretch(1);
        auto *wait = new AppButton(QString(), AppButton::Variant::text);
        wait->setLoading(true);
        col->addWidget(wait, 0, Qt::AlignHCenter);
        col->addStretch(1);
        return;
    }
    if (!showList && m_feed.hasError()) {
        m_error = QStringLiteral("Failed to load notifications: ") + m_feed.errorText();
        col->addStretch(1);
        col->addWidget(new IconView(QStringLiteral("error_outline"), 44, AppColors::errorRed), 0,
                       Qt::AlignHCenter);
        col->addWidget(
            makeLabel(m_error, AppTheme::inter(14), AppColors::ink, nullptr, Qt::AlignCenter, true));
        auto *retry = new AppButton(QStringLiteral("Retry"));
        retry->setObjectName(QStringLiteral("retryButton"));
        retry->setColors(AppColors::brandGreen, Qt::white);
        connect(retry, &AppButton::clicked, this, &MemberNotificationsScreen::retryRequested);
        col->addWidget(retry, 0, Qt::AlignHCenter);
        col->addStretch(1);
        return;
    }
    // Reached only when cards or the empty text are due; in the progress and error cases m_shown
    // keeps the cleared state from above.
    m_shown = m_feed.value();
    if (m_shown.isEmpty()) {
        col->addStretch(1);
        auto *bell = new IconView(QStringLiteral("notifications_none"), 34, AppColors::brandGreen);
        bell->setBackdrop(AppColors::mint, 36, 72);
        bell->setFixedSize(72, 72);
        col->addWidget(bell, 0, Qt::AlignHCenter);
        col->addWidget(makeLabel(QStringLiteral("No notifications right now"),
                                 AppTheme::inter(16, QFont::Bold), AppColors::ink, nullptr, Qt::AlignCenter));
        col->addWidget(makeLabel(QStringLiteral("All your due dates, reservations, and charges are clear."),
                                 AppTheme::inter(13), AppColors::greyText, nullptr, Qt::AlignCenter, true));
        // Twice the stretch of the top sets the block above the middle: of 300 spare pixels, 100
        // go above and 200 below.
        col->addStretch(2);
        return;
    }
    // The lambda copies n, so a later tap does not depend on the loop reference or on m_shown,
    // which the next rebuild clears.
    for (const MemberNotification &n : m_shown)
        col->addWidget(new NotificationCard(n, [this, n] { emit notificationTapped(n); }));
    // Takes up the spare height so that a short list stays at the top with its cards unstretched.
    col->addStretch(1);
}
