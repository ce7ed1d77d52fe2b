/*
 * Shows the administrator's home page from the last name, metrics, activity and refreshing flag
 * passed to the setters, and reports clicks as signals without loading data itself. The
 * constructor sets up a scrolling page with a header on top and a body below. Header widgets are
 * kept and updated in place by updateHeader(), while rebuild() throws the body away and builds it
 * again for new data or a new arrangement. layoutKey() condenses the content width into a few
 * yes/no facts, so a resize leads to a rebuild when one of them changes. Colours are fixed as the
 * widgets are built, so a switch between light and dark replaces both header and body.
 */
#include "features/admin/screens/admin_dashboard_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/skeleton_box.h"
#include "features/admin/utils/text_case.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Shared by the page set-up and contentWidth(), which must agree or the width thresholds would be
// tested against the wrong width.
constexpr int pageMargin = 24;

// The label starts without a parent; the layout it is added to gives it one.
QLabel *text(const QString &t, int size, QFont::Weight weight, const QColor &color, bool wrap = false)
{
    return makeLabel(t, AppTheme::inter(size, weight), color, nullptr, Qt::AlignLeft | Qt::AlignVCenter,
                     wrap);
}

// A Quick Access tile: icon on a tint, label, subtitle, chevron; a click reports its route.
class QuickTile : public QWidget {
public:
    // Takes a callback rather than a signal, as the class has no Q_OBJECT macro. The action is
    // copied, so the tile does not depend on the list it came from.
    QuickTile(const QuickAction &a, std::function<void(QString)> go) : m_action(a), m_go(std::move(go))
    {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(64);
        setAccessibleName(a.label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Tones are looked up at each paint rather than stored, so a plain repaint is enough to
        // pick up changed tones.
        const DashTones &t = DashTones::of(this);
        const QColor accent = t.onSurface(m_action.accent);
        p.setPen(QPen(t.hairline, 1));
        p.setBrush(t.surface);
        // The half-pixel inset centres the 1 px outline on whole pixels; on the bare rectangle
        // half of the line would fall outside the widget and be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // A 36 px square, centred vertically: at the minimum height of 64 it runs from y 14 to 50.
        const QRectF icon(12, (height() - 36) / 2.0, 36, 36);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withOpacity(accent, 0.12));
        p.drawRoundedRect(icon, 10, 10);
        MaterialIcons::paint(p, icon.adjusted(8, 8, -8, -8), m_action.icon, accent);
        // The text starts 10 px right of the icon square, and the 30 px kept back hold the
        // chevron. In a tile 300 px wide, x is 58 and w is 212, so the text ends at 270 and the
        // chevron begins at 274.
        const qreal x = icon.right() + 10;
        const qreal w = width() - x - 30;
        const QFont lf = AppTheme::inter(13, QFont::DemiBold);
        const QFont sf = AppTheme::inter(11);
        p.setFont(lf);
        p.setPen(t.text);
        // The two lines sit around the vertical middle: at height 64 the label fills y 14 to 32
        // and the subtitle 33 to 49. Longer text is cut with an ellipsis, as it may not wrap into
        // the other line.
        p.drawText(QRectF(x, height() / 2.0 - 18, w, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(lf).elidedText(m_action.label, Qt::ElideRight, w));
        p.setFont(sf);
        p.setPen(t.muted);
        p.drawText(QRectF(x, height() / 2.0 + 1, w, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(sf).elidedText(m_action.subtitle, Qt::ElideRight, w));
        MaterialIcons::paint(p, QRectF(width() - 26, height() / 2.0 - 8, 16, 16),
                             QStringLiteral("chevron_right"), t.faint);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Acts on release and tests the position, so a press that is dragged off the tile before
        // letting go does nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_go(m_action.route);
    }

private:
    QuickAction m_action;
    std::function<void(QString)> m_go;
};

// The icon and the unadapted palette colour for one audit action; buildActivity() passes the
// colour through onSurface() before drawing with it.
struct ActionLook {
    QColor color;
    QString icon;
};

// Maps an action code to its look. The comparison ignores case, and a code without an entry gets
// the green history icon, so new audit actions still show a row.
ActionLook lookOf(const QString &action)
{
    const QString a = action.toUpper();
    if (a == QLatin1String("ISSUE_BOOK"))
        return {AppColors::adminAccent, QStringLiteral("upload")};
    if (a == QLatin1String("RETURN_BOOK"))
        return {AppColors::brandGreen, QStringLiteral("download")};
    if (a == QLatin1String("GENERATE_ACCESSION"))
        return {AppColors::dashTeal, QStringLiteral("add_circle")};
    if (a == QLatin1String("MARK_DAMAGED") || a == QLatin1String("MARK_LOST"))
        return {AppColors::errorRed, QStringLiteral("warning")};
    if (a == QLatin1String("EXPIRE_RESERVATION"))
        return {AppColors::expiryOrange, QStringLiteral("timer_off")};
    if (a == QLatin1String("APPROVE_CLEARANCE"))
        return {AppColors::activeGreen, QStringLiteral("verified_user")};
    if (a == QLatin1String("GENERATE_SESSIONS"))
        return {AppColors::specialViolet, QStringLiteral("schedule")};
    return {AppColors::brandGreen, QStringLiteral("history")};
}

// A box with an icon, a heading, a line and a button (the error states).
QWidget *messageBox(const DashTones &t, const QString &icon, const QColor &tone, const QString &heading,
                    const QString &line, AppButton *button)
{
    // The returned box has no parent, so the caller must place it in a layout. The box takes over
    // the button by adding it to its own layout.
    QWidget *box = dashboardCard(t);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(8);
    col->addWidget(new IconView(icon, 32, tone), 0, Qt::AlignHCenter);
    QLabel *h = text(heading, 15, QFont::Bold, t.text, true);
    h->setAlignment(Qt::AlignCenter);
    col->addWidget(h);
    // An empty line is left out altogether, since an empty label would still take up a row and its
    // spacing.
    if (!line.isEmpty()) {
        QLabel *l = text(line, 13, QFont::Normal, t.muted, true);
        l->setAlignment(Qt::AlignCenter);
        col->addWidget(l);
    }
    if (button)
        col->addWidget(button, 0, Qt::AlignHCenter);
    return box;
}

} // namespace

AdminDashboardScreen::AdminDashboardScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdminDashboardScreen"));
    // The page's own refresh callback has the same guard as the header button, so neither can ask
    // for a second refresh while one is running.
    const ScrollingPage page =
        buildScrollingPage(this, QStringLiteral("dashboardContent"), pageMargin, 24, [this] {
            if (!m_refreshing)
                emit refreshRequested();
        });
    // These pointers and m_dark must be set before the two build calls: buildHeader() inserts into
    // m_page and colours m_content, and rebuild() reads the viewport width through m_scroll.
    m_scroll = page.scroll;
    m_content = page.content;
    m_page = page.column;
    m_dark = markPageDarkness(this);
    buildHeader();
    rebuild();
}

void AdminDashboardScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Other change events, such as a font or enabled change, end here and leave the widgets in
    // place.
    if (!darkPaletteFlipped(this, event, m_dark))
        return;
    // Both parts are needed, as their labels, icons and style sheets hold colours picked from the
    // previous tones. The stored name, metrics, activity and flag refill them.
    buildHeader();
    rebuild();
}

// Replaces the header and everything in it. m_greeting, m_live and m_refresh then point at new
// widgets, so a pointer obtained from refreshButton() must not be kept across a light/dark switch.
void AdminDashboardScreen::buildHeader()
{
    const DashTones &t = DashTones::of(m_dark);
    setPageGround(m_content, t);
    dropFromColumn(m_page, m_header);
    auto *header = new QWidget;
    m_header = header;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(text(QStringLiteral("Dashboard"), 26, QFont::Bold, t.text));
    // Created empty, like the live label below; updateHeader() fills both at the end, which keeps
    // the wording in one place.
    m_greeting = text(QString(), 13, QFont::Normal, t.muted, true);
    titles->addWidget(m_greeting);
    row->addLayout(titles, 1);
    auto *chip = new QWidget;
    // The style rule selects by this name. Without it the border and background would also apply
    // to the icon and label inside the chip.
    chip->setObjectName(QStringLiteral("liveChip"));
    chip->setStyleSheet(
        QStringLiteral("#liveChip { background: %1; border: 1px solid %2; border-radius: 14px; }")
            .arg(t.liveTint.name(), t.hairline.name()));
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(12, 6, 12, 6);
    chipRow->setSpacing(6);
    chipRow->addWidget(new IconView(QStringLiteral("circle"), 10, AppColors::activeGreen));
    m_live = text(QString(), 12, QFont::DemiBold, t.brandText);
    chipRow->addWidget(m_live);
    row->addWidget(chip, 0, Qt::AlignVCenter);
    m_refresh = new AppButton(QStringLiteral("Refresh"), AppButton::Variant::outlined);
    m_refresh->setIconName(QStringLiteral("refresh"));
    // Measured while the button carries the short label, with 40 px added because updateHeader()
    // later swaps in the longer "Refreshing...".
    m_refresh->setMinimumWidth(m_refresh->sizeHint().width() + 40);
    m_refresh->setColors(Qt::transparent, t.brandText);
    // The flag is read at the time of the click, not when the connection is made, so the button
    // follows later calls to setRefreshing().
    connect(m_refresh, &AppButton::clicked, this, [this] {
        if (!m_refreshing)
            emit refreshRequested();
    });
    row->addWidget(m_refresh, 0, Qt::AlignVCenter);
    // Index 0 keeps the header above the body, which is still in the column when a light/dark
    // switch replaces the header first.
    m_page->insertWidget(0, header);
    updateHeader();
}

// Writes the stored state into the current header widgets, so buildHeader() must have run before.
// It can be called any number of times, as it creates nothing.
void AdminDashboardScreen::updateHeader()
{
    m_greeting->setText(QStringLiteral("Your library at a glance • Welcome, ") +
                        (m_name.isEmpty() ? QStringLiteral("Admin") : m_name));
    // The English locale is named so that the AM/PM marker does not follow the system language.
    // Without metrics there is no refresh time to show, hence the fixed text.
    m_live->setText(m_metrics.hasData()
                        ? QStringLiteral("Live • ") +
                              QLocale(QLocale::English)
                                  .toString(m_metrics.value.lastRefreshed, QStringLiteral("hh:mm AP"))
                        : QStringLiteral("Live System"));
    m_refresh->setText(m_refreshing ? QStringLiteral("Refreshing...") : QStringLiteral("Refresh"));
    m_refresh->setEnabled(!m_refreshing);
    m_refresh->setIconTurning(m_refreshing);
}

void AdminDashboardScreen::setProfileName(const QString &name)
{
    m_name = name;
    updateHeader();
}

void AdminDashboardScreen::setMetrics(const DashboardArea<DashboardMetrics> &metrics)
{
    // Stored first, as both calls below read m_metrics: the header for the time in the live chip,
    // the body for the cards and the distribution.
    m_metrics = metrics;
    updateHeader();
    rebuild();
}

void AdminDashboardScreen::setActivity(const DashboardArea<QList<RecentActivityItem>> &activity)
{
    m_activity = activity;
    // The whole body is rebuilt, metric cards included; the header shows nothing from the activity
    // and is left alone.
    rebuild();
}

void AdminDashboardScreen::setRefreshing(bool refreshing)
{
    // Touches the header and not the body, so the figures already on the page stay visible during
    // a refresh.
    m_refreshing = refreshing;
    updateHeader();
}

// The order is the order on the page, and buildMetrics() reads indices 0 to 7 in two groups of
// four. Adding or removing a card means changing those loops too.
QList<MetricData> AdminDashboardScreen::metricCards(const DashboardMetrics &m)
{
    const auto n = [](int v) { return QString::number(v); };
    return {
        {QStringLiteral("Book Titles"), n(m.totalTitles), QStringLiteral("Catalogued titles"),
         QStringLiteral("menu_book"), AppColors::brandGreen, true},
        {QStringLiteral("Total Copies"), n(m.totalCopies), QStringLiteral("Physical inventory"),
         QStringLiteral("library_books"), AppColors::adminAccent, false},
        {QStringLiteral("Available Copies"), n(m.availableCopies), QStringLiteral("Ready on shelves"),
         QStringLiteral("check_circle"), AppColors::activeGreen, false},
        {QStringLiteral("Active Loans"), n(m.activeLoans), QStringLiteral("Currently issued"),
         QStringLiteral("swap_horiz"), AppColors::dashTeal, false},
        {QStringLiteral("Pending Reservations"), n(m.pendingReservations), QStringLiteral("Queue requests"),
         QStringLiteral("pending_actions"), AppColors::expiryOrange, false},
        {QStringLiteral("Ready for Collection"), n(m.readyReservations), QStringLiteral("Awaiting pickup"),
         QStringLiteral("inventory"), AppColors::specialViolet, false},
        {QStringLiteral("Active Users"), n(m.activeUsers), QStringLiteral("Students & Faculty"),
         QStringLiteral("group"), AppColors::adminAccent, false},
        {QStringLiteral("Unpaid Charges"), n(m.unpaidChargesCount), unpaidSubtitle(m.unpaidChargesAmount),
         QStringLiteral("payments"), AppColors::errorRed, false},
    };
}

QString AdminDashboardScreen::unpaidSubtitle(double amount)
{
    // For example 1234.5 becomes "₹1234.50 total". QString::number() ignores the system locale, so
    // the decimal sign is a point everywhere.
    return QStringLiteral("₹") + QString::number(amount, 'f', 2) + QStringLiteral(" total");
}

// Two tiles lead to /admin/users, so a route does not identify a tile. The accents are unadapted
// palette colours; QuickTile fits them to the surface as it paints.
QList<QuickAction> AdminDashboardScreen::quickActions()
{
    return {
        {QStringLiteral("Register User"), QStringLiteral("Students & staff accounts"),
         QStringLiteral("person_add"), QStringLiteral("/admin/users"), AppColors::adminAccent},
        {QStringLiteral("Manage Roles"), QStringLiteral("Staff privileges & access"),
         QStringLiteral("admin_panel_settings"), QStringLiteral("/admin/users"), AppColors::specialViolet},
        {QStringLiteral("Library Sessions"), QStringLiteral("Timetables & slot tracking"),
         QStringLiteral("event"), QStringLiteral("/admin/sessions"), AppColors::dashTeal},
        {QStringLiteral("System Reports"), QStringLiteral("Analytics & usage stats"),
         QStringLiteral("analytics"), QStringLiteral("/admin/reports"), AppColors::brandGreen},
        {QStringLiteral("Audit Logs"), QStringLiteral("Trace admin & system actions"),
         QStringLiteral("history"), QStringLiteral("/admin/audit-logs"), AppColors::expiryOrange},
        {QStringLiteral("Library Settings"), QStringLiteral("Policies, rules & limits"),
         QStringLiteral("settings"), QStringLiteral("/admin/settings"), AppColors::slateGrey},
    };
}

// Looks for a readable name in the entry's details first and falls back to the entity id. With
// full_name "Sample Reader" on a USER_PROFILE entry the result is "User: Sample Reader".
QString AdminDashboardScreen::activityTarget(const RecentActivityItem &item)
{
    const QString type = item.entityType.toUpper();
    const QString label = type == QLatin1String("USER_PROFILE") || type == QLatin1String("USER")
                              ? QStringLiteral("User")
                              : text_case::codeWords(item.entityType);
    // The first key that is present and not null decides. If its value is blank, the loop ends and
    // the id is used; the later keys are not tried.
    for (const char *key : {"full_name", "user_name", "title_name"}) {
        const QJsonValue v = item.details.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            continue;
        // A value that is not a string is written as compact JSON. It has to be wrapped in an
        // array for that, and the brackets are then cut off again: 42 becomes "[42]" and then
        // "42".
        const QString name =
            v.isString() ? v.toString()
                         : QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact))
                               .mid(1)
                               .chopped(1);
        if (!name.trimmed().isEmpty())
            return label + QStringLiteral(": ") + name;
        break;
    }
    // Accepts 36 characters made of hex digits and hyphens without checking where the hyphens
    // stand. It is static so that the pattern is set up once and not for each row.
    static const QRegularExpression uuidLike(QStringLiteral("^[0-9A-Fa-f-]{36}$"));
    // A long id of this kind is shortened to its first 8 characters, as in "User (#0a1b2c3d)";
    // other ids are shown in full.
    if (uuidLike.match(item.entityId).hasMatch())
        return label + QStringLiteral(" (#") + item.entityId.left(8) + QLatin1Char(')');
    return label + QStringLiteral(": ") + item.entityId;
}

QString AdminDashboardScreen::activityTime(const RecentActivityItem &item)
{
    // Together with the AP marker, hh counts in twelve hours: 15:05 local time reads "03:05 PM".
    return QLocale(QLocale::English)
        .toString(item.timestamp.toLocalTime(), QStringLiteral("MMM d, hh:mm AP"));
}

int AdminDashboardScreen::contentWidth() const
{
    // A viewport 1048 px wide gives 1000. The lower bound of 0 covers a viewport narrower than its
    // margins, so the builders do not get a negative width.
    return std::max(0, m_scroll->viewport()->width() - 2 * pageMargin);
}

// Packs four threshold tests into one number; equal keys mean that no threshold was crossed. At
// 1100 in two columns, left is 1076 * 7 / 12 = 627 and all four hold, giving 15. At 960, left is
// 546, so the 1000 and 600 tests fail and the key is 2 + 8 = 10.
int AdminDashboardScreen::layoutKey(int width) const
{
    // Uses the arrangement now on the page, not the one the new width would get. Crossing 960 is
    // noticed all the same, as it flips a bit of its own.
    const int left = m_twoColumns ? (width - 24) * 7 / 12 : width;
    // The 960 and 440 limits repeat those in rebuild() and buildDistribution(). Change them
    // together, or a resize could cross a limit without a rebuild.
    return (width >= 1000) | (width >= 960) << 1 | (left >= 600) << 2 | (left - 40 >= 440) << 3;
}

bool AdminDashboardScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport's width decides the arrangement; it is known once the viewport itself resized.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize &&
        layoutKey(contentWidth()) != m_key)
        runAfterLayoutPass(this, m_rebuildQueued, [this] {
            // Tested again because a setter may have rebuilt the body for the new width in the
            // meantime, which makes this rebuild needless.
            if (layoutKey(contentWidth()) != m_key)
                rebuild();
        });
    // The event is passed on in every case, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void AdminDashboardScreen::rebuild()
{
    const int width = contentWidth();
    // Must be set before layoutKey(), which reads it to work out the left column. In the other
    // order m_key would describe the previous arrangement and the next resize would compare
    // against a wrong key.
    m_twoColumns = width >= 960;
    m_key = layoutKey(width);
    // Out of the page at once; deleted later, as its button may be the one reporting.
    dropFromColumn(m_page, m_body);
    m_body = new QWidget;
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(24);
    body->addWidget(buildMetrics(width));

    // The new widgets have no size yet, so the left column's width is calculated: the 24 px gap
    // comes off, then 7 of 12 parts. A content width of 1200 gives 686. The stretch factors 7 and
    // 5 below must match this split.
    const int leftWidth = m_twoColumns ? (width - 24) * 7 / 12 : width;
    auto *left = new QWidget;
    auto *leftCol = new QVBoxLayout(left);
    leftCol->setContentsMargins(0, 0, 0, 0);
    leftCol->setSpacing(24);
    leftCol->addWidget(buildQuickAccess(leftWidth));
    // The distribution needs real figures, so it is left out while metrics load or after they
    // fail. The flag is cleared then, since buildDistribution() does not run to set it.
    if (m_metrics.hasData())
        leftCol->addWidget(buildDistribution(m_metrics.value, leftWidth));
    else
        m_circlesBeside = false;
    leftCol->addStretch(1);
    QWidget *right = buildActivity();
    if (m_twoColumns) {
        auto *lower = new QWidget;
        auto *row = new QHBoxLayout(lower);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(24);
        row->addWidget(left, 7);
        // Top alignment lets the activity card keep its own height instead of being stretched to
        // that of the left column.
        row->addWidget(right, 5, Qt::AlignTop);
        body->addWidget(lower);
    } else {
        body->addWidget(left);
        body->addWidget(right);
    }
    body->addStretch(1);
    m_page->addWidget(m_body, 1);
}

QWidget *AdminDashboardScreen::buildMetrics(int width)
{
    const DashTones &t = DashTones::of(m_dark);
    // Set before the early returns, so metricsPerLine() is up to date in the error and loading
    // states too.
    m_metricsPerLine = dashboard_math::adminMetricsPerLine(width);
    // Tested before the missing data, as otherwise a failed load could show the loading
    // placeholders without a way to retry. The button just emits the signal; the box stays until
    // setMetrics() is called.
    if (m_metrics.kind == DashboardArea<DashboardMetrics>::Kind::error) {
        auto *retry = new AppButton(QStringLiteral("Retry Metrics"));
        connect(retry, &AppButton::clicked, this, &AdminDashboardScreen::retryMetricsRequested);
        return messageBox(t, QStringLiteral("cloud_off"), t.errorText,
                          QStringLiteral("Failed to load library metrics"),
                          QStringLiteral("Please verify your connection and try again."), retry);
    }
    if (!m_metrics.hasData()) {
        QList<QWidget *> boxes;
        const int cardWidth = dashboard_math::itemWidth(width, m_metricsPerLine, 12);
        // The placeholder height follows the card width with a floor of 60: a card 250 px wide
        // gives 113, one of 100 px would give 45 and is raised to 60.
        for (int i = 0; i < 4; ++i)
            boxes << dashboardSkeleton(t, std::nullopt, std::max(60, int(cardWidth / 2.2)), 14);
        return cardGrid(boxes, 12, dashboard_math::adminMetricsPerLine);
    }
    const QList<MetricData> cards = metricCards(m_metrics.value);
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    // Cards 0 to 3 and 4 to 7 go into separate grids, so each group of four starts on a new line
    // whatever the number per line.
    for (int group = 0; group < 2; ++group) {
        QList<QWidget *> items;
        for (int i = group * 4; i < group * 4 + 4; ++i)
            items << new DashboardMetricCard(cards[i], false, i == 0);
        col->addWidget(cardGrid(items, 12, dashboard_math::adminMetricsPerLine));
    }
    return w;
}

QWidget *AdminDashboardScreen::buildQuickAccess(int width)
{
    const DashTones &t = DashTones::of(m_dark);
    // Kept for tilesPerLine(); cardGrid() below is given the rule itself rather than this number.
    m_tilesPerLine = dashboard_math::quickTilesPerLine(width);
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(dashboardSectionTitle(QStringLiteral("bolt"), QStringLiteral("Quick Access"), t));
    QList<QWidget *> tiles;
    // The list is a temporary that lasts as long as the loop, which is fine because each tile
    // copies its action.
    for (const QuickAction &a : quickActions())
        tiles << new QuickTile(a, [this](const QString &route) { emit navigateRequested(route); });
    col->addWidget(cardGrid(tiles, 10, dashboard_math::quickTilesPerLine));
    return w;
}

QWidget *AdminDashboardScreen::buildDistribution(const DashboardMetrics &m, int width)
{
    const DashTones &t = DashTones::of(m_dark);
    using namespace dashboard_math;
    // With no copies in the library the base becomes 1, so the shares are not taken against zero.
    const double base = m.totalCopies > 0 ? m.totalCopies : 1;
    const double available = share(m.availableCopies, base);
    const double loaned = share(m.activeLoans, base);
    // Both waiting and collectable reservations count as holds: 12 pending and 5 ready show as "17
    // queued". Each share is measured against all copies on its own, so the three need not add up
    // to 100%.
    const int reservedCount = m.pendingReservations + m.readyReservations;
    const double reserved = share(reservedCount, base);

    auto *section = new QWidget;
    auto *outer = new QVBoxLayout(section);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);
    outer->addWidget(dashboardSectionTitle(
        QStringLiteral("donut_large"), QStringLiteral("Collection Availability & Asset Distribution"), t));
    QWidget *card = dashboardCard(t);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(16);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(QStringLiteral("Collection Distribution"), 15, QFont::Bold, t.text));
    titles->addWidget(text(QStringLiteral("Track physical copy availability across campus stacks"), 12,
                           QFont::Normal, t.muted, true));
    head->addLayout(titles, 1);
    QLabel *badge = text(QStringLiteral("Live Today"), 11, QFont::DemiBold, t.brandText);
    // name() writes the colour as #rrggbb and drops any alpha, so the tint has to be an opaque
    // colour to look right here.
    badge->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 8px; padding: 3px 8px;").arg(t.greenTint.name()));
    head->addWidget(badge, 0, Qt::AlignTop);
    col->addLayout(head);

    // Created before the arrangement is known; each branch at the end adds it and the bars to a
    // layout, which gives them their parent. The last circle is a fixed 100% and the matching bar
    // a fixed 1.
    auto *circles = new PercentCircles(
        {{96, QString::number(percent(available)) + QLatin1Char('%'), {}, AppColors::forestGreen},
         {82, QString::number(percent(loaned)) + QLatin1Char('%'), {}, AppColors::leafGreen},
         {58, QString::number(percent(reserved)) + QLatin1Char('%'), {}, AppColors::librarianAccent},
         {52, QStringLiteral("100%"), {}, AppColors::idleSlate}},
        QSize(175, 165));
    auto *bars = new QWidget;
    auto *barCol = new QVBoxLayout(bars);
    barCol->setContentsMargins(0, 0, 0, 0);
    barCol->setSpacing(10);
    barCol->addWidget(new DashboardBarRow(QStringLiteral("menu_book"), QStringLiteral("Available on Shelf"),
                                          QString::number(m.availableCopies) + QStringLiteral(" copies"),
                                          available, AppColors::brandGreen));
    barCol->addWidget(new DashboardBarRow(
        QStringLiteral("swap_horiz"), QStringLiteral("Active Borrowed Loans"),
        QString::number(m.activeLoans) + QStringLiteral(" loaned"), loaned, AppColors::adminAccent));
    barCol->addWidget(new DashboardBarRow(QStringLiteral("bookmark"), QStringLiteral("Reserved Holds Queue"),
                                          QString::number(reservedCount) + QStringLiteral(" queued"),
                                          reserved, AppColors::expiryOrange));
    barCol->addWidget(new DashboardBarRow(
        QStringLiteral("inventory_2"), QStringLiteral("Total Catalog Assets"),
        QString::number(m.totalCopies) + QStringLiteral(" total units"), 1, AppColors::slateGrey));
    // The 40 px are the card's left and right margins of 20 each, so side by side needs a section
    // of at least 480 px.
    m_circlesBeside = width - 40 >= 440;
    if (m_circlesBeside) {
        auto *row = new QHBoxLayout;
        row->setSpacing(20);
        row->addWidget(circles, 0, Qt::AlignVCenter);
        row->addWidget(bars, 1);
        col->addLayout(row);
    } else {
        col->addWidget(circles, 0, Qt::AlignHCenter);
        col->addWidget(bars);
    }
    outer->addWidget(card);
    return section;
}

QWidget *AdminDashboardScreen::buildActivity()
{
    const DashTones &t = DashTones::of(m_dark);
    auto *section = new QWidget;
    auto *outer = new QVBoxLayout(section);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);
    outer->addWidget(dashboardSectionTitle(QStringLiteral("receipt_long"),
                                           QStringLiteral("Recent Circulation Activity"), t));
    // Returns before the card is made, as messageBox() brings a card of its own. The section title
    // stays, so the page keeps its structure when the activity fails.
    if (m_activity.kind == DashboardArea<QList<RecentActivityItem>>::Kind::error) {
        auto *retry = new AppButton(QStringLiteral("Retry"), AppButton::Variant::text);
        connect(retry, &AppButton::clicked, this, &AdminDashboardScreen::retryActivityRequested);
        outer->addWidget(messageBox(t, QStringLiteral("error"), t.errorText,
                                    QStringLiteral("Failed to load recent activity."), QString(), retry));
        return section;
    }
    QWidget *card = dashboardCard(t);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 12, 16, 12);
    // No spacing here: the rows bring their own 10 px above and below, and the dividers should sit
    // directly between them. The empty state sets its own margins and spacing instead.
    col->setSpacing(0);
    if (!m_activity.hasData()) {
        for (int i = 0; i < 3; ++i) {
            col->addWidget(dashboardSkeleton(t, std::nullopt, 44, 10));
            col->addSpacing(10);
        }
    } else if (m_activity.value.isEmpty()) {
        col->setContentsMargins(20, 24, 20, 24);
        col->setSpacing(8);
        col->addWidget(new IconView(QStringLiteral("receipt"), 32, t.faint), 0, Qt::AlignHCenter);
        QLabel *h = text(QStringLiteral("No recent activity logged yet"), 14, QFont::DemiBold, t.text);
        h->setAlignment(Qt::AlignCenter);
        col->addWidget(h);
        QLabel *l = text(
            QStringLiteral("Library actions such as loans, returns, and catalog changes will appear here."),
            12, QFont::Normal, t.muted, true);
        l->setAlignment(Qt::AlignCenter);
        col->addWidget(l);
    } else {
        for (qsizetype i = 0; i < m_activity.value.size(); ++i) {
            const RecentActivityItem &item = m_activity.value[i];
            // The divider goes above every row but the first, so none is left at the top or bottom
            // of the card.
            if (i) {
                auto *line = new QWidget;
                line->setFixedHeight(1);
                line->setStyleSheet(QStringLiteral("background: %1;").arg(t.divider.name()));
                col->addWidget(line);
            }
            // The adapted colour serves both the icon and its 12% backdrop, which keeps the two in
            // the same hue.
            const ActionLook look{t.onSurface(lookOf(item.action).color), lookOf(item.action).icon};
            auto *tile = new QWidget;
            auto *row = new QHBoxLayout(tile);
            row->setContentsMargins(0, 10, 0, 10);
            row->setSpacing(12);
            auto *icon = new IconView(look.icon, 18, look.color);
            icon->setBackdrop(AppColors::withOpacity(look.color, 0.12), 10, 36);
            row->addWidget(icon, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            // Only the underscores change, so "ISSUE_BOOK" reads "ISSUE BOOK". The copy leaves the
            // stored entry intact for lookOf(), which needs the original code.
            QString title = item.action;
            title.replace(QLatin1Char('_'), QLatin1Char(' '));
            texts->addWidget(text(title, 13, QFont::DemiBold, t.text));
            texts->addWidget(text(activityTarget(item), 12, QFont::Normal, t.muted, true));
            row->addLayout(texts, 1);
            row->addWidget(text(activityTime(item), 11, QFont::Normal, t.faint), 0, Qt::AlignTop);
            col->addWidget(tile);
        }
    }
    outer->addWidget(card);
    return section;
}

// Collects the texts from the live widgets rather than from the stored data, so it reflects what
// was built. A metric card gives "Book Titles=120|Catalogued titles". Quick Access tiles paint
// their text themselves and do not appear.
QStringList AdminDashboardScreen::texts() const
{
    QStringList out;
    const QList<QWidget *> all = findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (auto *l = qobject_cast<QLabel *>(w))
            out << l->text();
        else if (auto *card = dynamic_cast<DashboardMetricCard *>(w))
            out << card->data().label + QLatin1Char('=') + card->data().value + QLatin1Char('|') +
                       card->data().subtitle;
        else if (auto *bar = dynamic_cast<DashboardBarRow *>(w))
            out << bar->label() + QLatin1Char('=') + bar->count();
        else if (auto *circles = dynamic_cast<PercentCircles *>(w))
            out << circles->texts().join(QLatin1Char(' '));
    }
    return out;
}
