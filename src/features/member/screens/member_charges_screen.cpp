/*
 * Turns one profile state into a balance card, two tabs and a list of charge cards.
 * setProfileState sorts the charges into unpaid and settled lists, and rebuild draws everything
 * below the top bar from those lists, the state and the current tab. The top bar with its refresh
 * button is built once and outlives each rebuild, so the busy mark can change without drawing the
 * page again. The screen loads nothing itself: back and refresh go out as signals, and new data
 * has to come in through setProfileState.
 */
#include "features/member/screens/member_charges_screen.h"

#include "core/theme/app_theme.h"
#include "core/theme/member_colors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/screen_top_bar.h"
#include "core/widgets/skeleton_box.h"
#include "features/member/models/member_money.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The fixed English locale keeps month names the same whatever the system language. The change to
// local time can move the day: 20:00 UTC on May 4 prints as May 5 for a reader at UTC+5:30.
QString chargeDate(const QDateTime &d)
{
    return QLocale(QLocale::English).toString(d.toLocalTime(), QStringLiteral("MMM d, yyyy"));
}

// Builds the card without a parent; the column it is added to passes it to the scrolled canvas.
// Only the unpaid status gives the red border and red amount, and any other status gets the calm
// colours.
QWidget *chargeCard(const ChargeItem &c)
{
    const bool unpaid = c.status == ChargeStatus::unpaid;
    auto *card = new RoundedPanel;
    card->setObjectName(QStringLiteral("chargeCard"));
    card->setFill(AppColors::surface);
    card->setBorder(unpaid ? AppColors::memberRedBorder : AppColors::memberGreyBorder, 1);
    card->setRadius(16);
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(16, 14, 16, 14);
    l->setSpacing(6);
    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(
        makeLabel(c.reason, AppTheme::inter(15, QFont::Bold), AppColors::ink, nullptr, Qt::AlignLeft, true));
    left->addWidget(makeLabel(QStringLiteral("Recorded ") + chargeDate(c.date), AppTheme::inter(12),
                              AppColors::greyText));
    top->addLayout(left, 1);
    top->addWidget(makeLabel(formatMemberRupees(c.amount), AppTheme::inter(16, QFont::Bold),
                             unpaid ? AppColors::errorRed : AppColors::forestGreen),
                   0, Qt::AlignTop);
    l->addLayout(top);
    // The book row is left out altogether when the charge names no book, so there is no lone icon.
    if (const auto book = MemberChargesScreen::bookLine(c)) {
        auto *row = new QHBoxLayout;
        row->addWidget(new IconView(QStringLiteral("menu_book"), 16, AppColors::slateGrey));
        auto *text = makeLabel(*book, AppTheme::inter(12, QFont::Medium), AppColors::slateText);
        text->setMinimumWidth(0);
        // With the Ignored policy and a minimum width of 0, the label takes whatever width the row
        // has left. Otherwise a long title could force the card, and with it the whole column,
        // wider than the view.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(text, 1);
        l->addLayout(row);
    }
    // A note of nothing but spaces counts as no note. Trimming is for this test only; the text is
    // shown as it was entered.
    if (c.adminNotes && !c.adminNotes->trimmed().isEmpty()) {
        QFont f = AppTheme::inter(12);
        f.setItalic(true);
        l->addWidget(makeLabel(QStringLiteral("Note: ") + *c.adminNotes, f, AppColors::greyText, nullptr,
                               Qt::AlignLeft, true));
    }
    return card;
}

} // namespace

MemberChargesScreen::MemberChargesScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MemberChargesScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::pageBackground);
    setPalette(pal);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *bar = new ScreenTopBar(QStringLiteral("Library Charges"), QStringLiteral("Back"),
                                 ScreenTopBar::TitleAlignment::centred);
    m_refresh = new AppButton(QString(), AppButton::Variant::text);
    m_refresh->setIconName(QStringLiteral("refresh"));
    m_refresh->setToolTip(QStringLiteral("Refresh (F5)"));
    connect(m_refresh, &AppButton::clicked, this, &MemberChargesScreen::refreshRequested);
    bar->addTrailingAction(m_refresh);
    connect(bar, &ScreenTopBar::backRequested, this, &MemberChargesScreen::backRequested);
    l->addWidget(bar);
    // The host layout holds the part that rebuild replaces, so it has to exist before the first
    // rebuild.
    m_host = new QVBoxLayout;
    l->addLayout(m_host, 1);
    rebuild();
}

// A missing value and an empty one are treated alike. Title "Atlas" with accession 1042 gives
// "Atlas • Acc #1042", the title alone gives "Atlas", the accession alone gives "Book • Acc
// #1042", and neither gives no line at all.
std::optional<QString> MemberChargesScreen::bookLine(const ChargeItem &c)
{
    const bool hasTitle = c.bookTitle && !c.bookTitle->isEmpty();
    const bool hasAccession = c.accessionNumber && !c.accessionNumber->isEmpty();
    if (!hasTitle && !hasAccession)
        return std::nullopt;
    QString line = hasTitle ? *c.bookTitle : QStringLiteral("Book");
    if (hasAccession)
        line += QStringLiteral(" • Acc #") + *c.accessionNumber;
    return line;
}

// Both lists are emptied first, so repeated calls do not pile up charges, and each keeps the order
// of the incoming state. A charge that is neither unpaid nor paid lands in neither list, so it is
// not counted on a tab. The chosen tab survives the new state.
void MemberChargesScreen::setProfileState(const MemberProfileState &state)
{
    m_state = state;
    m_unpaid.clear();
    m_settled.clear();
    for (const ChargeItem &c : state.charges) {
        if (c.status == ChargeStatus::unpaid)
            m_unpaid.append(c);
        else if (c.status == ChargeStatus::paid)
            m_settled.append(c);
    }
    rebuild();
}

void MemberChargesScreen::setRefreshing(bool refreshing)
{
    m_refresh->setLoading(refreshing);
}

// Tab 0 is the unpaid list and tab 1 the settled one. Other numbers, and the tab already open, are
// ignored, which keeps m_tab a valid index for the code in rebuild and spares a needless redraw.
void MemberChargesScreen::selectTab(int tab)
{
    if (tab == m_tab || tab < 0 || tab > 1)
        return;
    m_tab = tab;
    rebuild();
}

// Replaces the whole scroll area, so the view starts at the top again after new data or a change
// of tab.
void MemberChargesScreen::rebuild()
{
    delete m_content;
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    m_content = scroll;
    auto *canvas = new QWidget;
    scroll->setWidget(canvas);
    auto *col = new QVBoxLayout(canvas);
    col->setContentsMargins(20, 16, 20, 24);
    col->setSpacing(12);
    m_host->addWidget(scroll);

    // Loading comes before everything else, even charges already held. The grey blocks stand
    // roughly where the balance, the tabs and three cards will be, and the return means there are
    // no tabs to press meanwhile.
    if (m_state.isLoading) {
        col->addWidget(new SkeletonBox(std::nullopt, 140, 22));
        col->addWidget(new SkeletonBox(std::nullopt, 44, 14));
        for (int i = 0; i < 3; ++i)
            col->addWidget(new SkeletonBox(std::nullopt, 84, 16));
        col->addStretch(1);
        // An empty balance title thus marks a page that is still loading, as each of the three
        // cases below sets one.
        m_balanceTitle.clear();
        return;
    }

    // Balance card.
    const double total = m_state.totalUnpaidChargesAmount();
    const std::optional<QString> unavailable = m_state.chargesUnavailable();
    auto *balance = new RoundedPanel;
    balance->setObjectName(QStringLiteral("balanceCard"));
    balance->setRadius(22);
    auto *bl = new QVBoxLayout(balance);
    bl->setContentsMargins(20, 18, 20, 18);
    bl->setSpacing(8);
    auto *head = new QHBoxLayout;
    QString icon, text;
    QColor fill, figure, body;
    // This case has to be tested before the total. A failed load may leave no charges to add up,
    // and a total of zero would then wrongly tell the member that all dues are cleared.
    if (unavailable) {
        icon = QStringLiteral("cloud_off");
        m_balanceTitle = QStringLiteral("Charges Unavailable");
        m_balanceBadge = QString();
        m_balanceFigure = QString();
        text = *unavailable;
        fill = AppColors::memberGreyFill;
        figure = body = AppColors::slateText;
    } else if (total > 0) {
        icon = QStringLiteral("warning");
        m_balanceTitle = QStringLiteral("Outstanding Liabilities");
        // The badge counts charges while the figure below gives their amount, so two open charges
        // read "2 Pending" whatever they cost.
        m_balanceBadge = QString::number(m_unpaid.size()) + QStringLiteral(" Pending");
        m_balanceFigure = formatMemberRupees(total);
        text =
            QStringLiteral("Outstanding fines or replacement fees must be settled with the library desk to "
                           "qualify for institutional clearance.");
        fill = AppColors::errorFill;
        figure = AppColors::memberDeepRedText;
        body = AppColors::deepRed;
    } else {
        // What remains is a total that is not above zero. The figure is still shown here, unlike
        // in the unavailable case, because the amount is known.
        icon = QStringLiteral("check_circle");
        m_balanceTitle = QStringLiteral("All Dues Cleared");
        m_balanceBadge = QStringLiteral("Clear");
        m_balanceFigure = formatMemberRupees(total);
        text =
            QStringLiteral("You have no unpaid charges. Your library financial account is in good standing.");
        fill = AppColors::mint;
        figure = body = AppColors::forestGreen;
    }
    balance->setFill(fill);
    head->addWidget(new IconView(icon, 22, figure));
    head->addWidget(makeLabel(m_balanceTitle, AppTheme::inter(15, QFont::Bold), figure), 1);
    // The unavailable case leaves the badge and the figure empty, and an empty string means that
    // no label is made for it.
    if (!m_balanceBadge.isEmpty()) {
        auto *badge = makeLabel(m_balanceBadge, AppTheme::inter(11, QFont::Bold), figure);
        badge->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 9px; padding: 3px 10px; color: %2;")
                .arg(AppColors::css(AppColors::surface), AppColors::css(figure)));
        head->addWidget(badge);
    }
    bl->addLayout(head);
    if (!m_balanceFigure.isEmpty())
        bl->addWidget(makeLabel(m_balanceFigure, AppTheme::inter(32, QFont::ExtraBold), figure));
    bl->addWidget(makeLabel(text, AppTheme::inter(13), body, nullptr, Qt::AlignLeft, true));
    col->addWidget(balance);

    // Tabs.
    auto *tabs = new RoundedPanel;
    tabs->setFill(AppColors::surface);
    tabs->setBorder(AppColors::hairline, 1);
    tabs->setRadius(14);
    auto *tl = new QHBoxLayout(tabs);
    tl->setContentsMargins(4, 4, 4, 4);
    tl->setSpacing(4);
    const QString names[2] = {QStringLiteral("Unpaid Dues"), QStringLiteral("Settled History")};
    // The counts come from the sorted lists, so both tabs show their number whichever is open, as
    // in "Unpaid Dues  2".
    const qsizetype counts[2] = {m_unpaid.size(), m_settled.size()};
    for (int i = 0; i < 2; ++i) {
        auto *b = new AppButton(names[i] + QStringLiteral("  ") + QString::number(counts[i]),
                                i == m_tab ? AppButton::Variant::filled : AppButton::Variant::text);
        b->setObjectName(i == 0 ? QStringLiteral("unpaidTab") : QStringLiteral("settledTab"));
        b->setRadius(10);
        if (i == m_tab)
            b->setColors(AppColors::forestGreen, Qt::white);
        else
            b->setColors(Qt::transparent, AppColors::slateText);
        // The index is copied into the lambda, so each button keeps its own number after the loop
        // ends.
        connect(b, &AppButton::clicked, this, [this, i] { selectTab(i); });
        tl->addWidget(b, 1);
    }
    col->addWidget(tabs);

    const QList<ChargeItem> shown = shownCharges();
    // An empty list gets an icon, a title and a sentence in place of cards, each chosen by the
    // open tab.
    if (shown.isEmpty()) {
        m_emptyTitle =
            m_tab == 0 ? QStringLiteral("No Outstanding Charges") : QStringLiteral("No Settled History");
        const QString emptyText =
            m_tab == 0 ? QStringLiteral("Great news! You have no unpaid fines or penalties on your "
                                        "library account.")
                       : QStringLiteral("No past paid or settled charges found.");
        col->addSpacing(20);
        auto *icon2 = new IconView(m_tab == 0 ? QStringLiteral("task_alt") : QStringLiteral("history"), 30,
                                   AppColors::brandGreen);
        icon2->setBackdrop(AppColors::mint, 32, 64);
        icon2->setFixedSize(64, 64);
        col->addWidget(icon2, 0, Qt::AlignHCenter);
        col->addWidget(makeLabel(m_emptyTitle, AppTheme::inter(16, QFont::Bold), AppColors::ink, nullptr,
                                 Qt::AlignCenter));
        col->addWidget(
            makeLabel(emptyText, AppTheme::inter(13), AppColors::greyText, nullptr, Qt::AlignCenter, true));
    } else {
        // Clearing the title keeps it in step with the page: it holds text only while the empty
        // message is on show.
        m_emptyTitle.clear();
        for (const ChargeItem &c : shown)
            col->addWidget(chargeCard(c));
    }
    // The stretch takes up spare height, so a short list keeps its natural size at the top.
    col->addStretch(1);
}
