/*
 * Builds the member's profile page as one scrolling column of header, card banner and grouped
 * tiles, then keeps the changing parts in step with the values handed in. The constructor lays
 * everything out once; later setProfile rewrites the header labels and setProfileState restyles
 * the charges and clearance tiles in place, so the page is never rebuilt. Clicks leave as signals,
 * and the owner decides what they open. Signing out takes one more step, because its tile first
 * opens a confirmation dialog. The text helpers read the stored profile, so it has to be stored
 * before the labels are filled.
 */
#include "features/member/screens/member_profile_screen.h"

#include "core/theme/app_theme.h"
#include "core/theme/member_colors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/confirm_overlay.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "features/member/models/member_money.h"
#include "features/member/widgets/member_clearance_palette.h"
#include "features/member/widgets/member_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The digital card banner, clickable as a whole.
class CardBanner : public RoundedPanel {
public:
    // With no Q_OBJECT the class has no signal of its own, so a click is reported through this
    // callback.
    explicit CardBanner(std::function<void()> onClick) : m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
        setFill(AppColors::forestGreen);
        setRadius(20);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(18, 16, 16, 16);
        l->setSpacing(14);
        auto *icon = new IconView(QStringLiteral("qr_code_2"), 26, AppColors::forestGreen);
        icon->setBackdrop(AppColors::mint, 14, 46);
        icon->setFixedSize(46, 46);
        l->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->addWidget(
            makeLabel(QStringLiteral("Digital Library Card"), AppTheme::inter(16, QFont::Bold), Qt::white));
        texts->addWidget(makeLabel(QStringLiteral("View official barcode & scannable QR pass"),
                                   AppTheme::inter(12), AppColors::paleGreenText, nullptr, Qt::AlignLeft,
                                   true));
        // The stretch gives the texts the spare width and so pushes the chevron to the right edge.
        l->addLayout(texts, 1);
        l->addWidget(new IconView(QStringLiteral("chevron_right"), 22, Qt::white));
    }

protected:
    // A QLabel ignores mouse events by default, so a click on the banner's texts travels up to
    // this handler. The test of m_onClick matters because calling an empty std::function throws
    // std::bad_function_call.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

// Widgets are made without a parent here and gain one when their layout or the scroll area takes
// them in, so deleting the screen deletes them too. Those that later setters change are kept in
// members; the rest stay local.
MemberProfileScreen::MemberProfileScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MemberProfileScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the canvas follow the viewport's width. Without it the canvas would keep its own size,
    // and with the horizontal bar switched off an overhanging part could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto *canvas = new QWidget;
    scroll->setWidget(canvas);
    auto *col = new QVBoxLayout(canvas);
    col->setContentsMargins(20, 20, 20, 130);
    col->setSpacing(12);

    // Header.
    auto *header = new RoundedPanel;
    header->setFill(AppColors::surface);
    header->setBorder(AppColors::hairline, 1);
    header->setRadius(22);
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(18, 18, 14, 18);
    hl->setSpacing(14);
    m_avatar = makeLabel({}, AppTheme::inter(22, QFont::Bold), Qt::white, nullptr, Qt::AlignCenter);
    m_avatar->setFixedSize(64, 64);
    // A radius of 32 is half the fixed side of 64, which turns the square label into a circle.
    // Change the two together.
    m_avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: 32px; color: white;")
                                .arg(AppColors::css(AppColors::brandGreen)));
    hl->addWidget(m_avatar, 0, Qt::AlignTop);
    auto *who = new QVBoxLayout;
    who->setSpacing(3);
    m_role = makeLabel({}, AppTheme::inter(10, QFont::Bold, 0.8), AppColors::brandGreen);
    m_role->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 2px 8px; color: %2;")
                              .arg(AppColors::css(AppColors::mint), AppColors::css(AppColors::brandGreen)));
    who->addWidget(m_role, 0, Qt::AlignLeft);
    m_name = makeLabel({}, AppTheme::inter(20, QFont::Bold), AppColors::ink);
    who->addWidget(m_name);
    m_libraryId = makeLabel({}, AppTheme::inter(13, QFont::Medium), AppColors::greyText);
    who->addWidget(m_libraryId);
    m_department = makeLabel({}, AppTheme::inter(12), AppColors::greyText);
    who->addWidget(m_department);
    hl->addLayout(who, 1);
    // Kept in a member because setRefreshing switches its loading state later.
    m_refresh = new AppButton(QString(), AppButton::Variant::text);
    m_refresh->setIconName(QStringLiteral("refresh"));
    m_refresh->setToolTip(QStringLiteral("Refresh (F5)"));
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    connect(m_refresh, &AppButton::clicked, this, &MemberProfileScreen::refreshRequested);
    hl->addWidget(m_refresh, 0, Qt::AlignTop);
    col->addWidget(header);

    col->addSpacing(6);
    col->addWidget(memberSectionTitle(QStringLiteral("Digital Identification")));
    // The banner lives inside this screen, so the captured pointer is valid for as long as the
    // banner can be clicked.
    col->addWidget(new CardBanner([this] { emit cardRequested(); }));

    col->addSpacing(6);
    col->addWidget(memberSectionTitle(QStringLiteral("My Library")));
    // The subtitles of the charges and clearance tiles are starting texts: setProfileState
    // overwrites them, the first time at the end of this constructor.
    m_charges = new MemberTile(QStringLiteral("receipt_long"), QStringLiteral("Library Charges & Dues"),
                               QStringLiteral("No pending unpaid charges"));
    m_clearance = new MemberTile(QStringLiteral("verified_user"), QStringLiteral("Institutional Clearance"),
                                 QStringLiteral("Check requirements and clearance status"));
    // Nothing changes this tile after construction, so a local pointer is enough.
    auto *sessions =
        new MemberTile(QStringLiteral("calendar_month"), QStringLiteral("Library Sessions & Hours"),
                       QStringLiteral("View operational timetable and availability schedule"));
    connect(m_charges, &MemberTile::clicked, this, &MemberProfileScreen::chargesRequested);
    connect(m_clearance, &MemberTile::clicked, this, &MemberProfileScreen::clearanceRequested);
    connect(sessions, &MemberTile::clicked, this, &MemberProfileScreen::calendarRequested);
    col->addWidget(memberTileGroup({m_charges, m_clearance, sessions}));

    col->addSpacing(6);
    col->addWidget(memberSectionTitle(QStringLiteral("Account & Preferences")));
    auto *prefs =
        new MemberTile(QStringLiteral("notifications_active"), QStringLiteral("Notification Preferences"),
                       QStringLiteral("In-app reminders and circulation notices"));
    auto *password = new MemberTile(QStringLiteral("lock_reset"), QStringLiteral("Change Password"),
                                    QStringLiteral("Update your authentication password credentials"));
    connect(prefs, &MemberTile::clicked, this, &MemberProfileScreen::preferencesRequested);
    connect(password, &MemberTile::clicked, this, &MemberProfileScreen::changePasswordRequested);
    col->addWidget(memberTileGroup({prefs, password}));

    col->addSpacing(6);
    col->addWidget(memberSectionTitle(QStringLiteral("Legal & Information")));
    auto *privacy = new MemberTile(QStringLiteral("privacy_tip"), QStringLiteral("Privacy Policy"),
                                   QStringLiteral("Data governance, records handling, and confidentiality"));
    auto *terms =
        new MemberTile(QStringLiteral("gavel"), QStringLiteral("Terms of Service"),
                       QStringLiteral("Campus circulation rules, member responsibilities, and guidelines"));
    auto *about =
        new MemberTile(QStringLiteral("info"), QStringLiteral("About Pagora"),
                       QStringLiteral("App version, campus attribution, and institutional overview"));
    connect(privacy, &MemberTile::clicked, this, &MemberProfileScreen::privacyRequested);
    connect(terms, &MemberTile::clicked, this, &MemberProfileScreen::termsRequested);
    connect(about, &MemberTile::clicked, this, &MemberProfileScreen::aboutRequested);
    col->addWidget(memberTileGroup({privacy, terms, about}));

    col->addSpacing(6);
    col->addWidget(memberSectionTitle(QStringLiteral("Session")));
    auto *signOut = new MemberTile(QStringLiteral("logout"), QStringLiteral("Sign Out"),
                                   QStringLiteral("Securely sign out of your library account"));
    signOut->setObjectName(QStringLiteral("signOutTile"));
    signOut->setTitleColor(AppColors::errorRed);
    signOut->setIconColors(AppColors::errorRed, AppColors::redTint);
    // Goes to the dialog instead of straight to a signal, so a stray click cannot end the session.
    connect(signOut, &MemberTile::clicked, this, &MemberProfileScreen::confirmSignOut);
    col->addWidget(memberTileGroup({signOut}));

    col->addSpacing(12);
    col->addWidget(makeLabel(QStringLiteral("PAGORA • CAMPUS LIBRARY SYSTEM"),
                             AppTheme::inter(11, QFont::Bold, 1.0), AppColors::disabledGrey, nullptr,
                             Qt::AlignCenter));
    col->addWidget(makeLabel(QStringLiteral("Orvianta Campus Central Library"), AppTheme::inter(11),
                             AppColors::disabledGrey, nullptr, Qt::AlignCenter));
    // Takes up the leftover height on a tall window, which keeps the sections packed at the top.
    col->addStretch(1);

    // These two calls have to come last, since they write to labels and tiles created above. They
    // put the page in a defined signed-out, empty state before the owner supplies real values.
    setProfile(std::nullopt);
    setProfileState(MemberProfileState{});
}

QString MemberProfileScreen::initials(const QString &fullName)
{
    // Trimming first means a name of blanks counts as empty and a leading space cannot become the
    // first part. "ada lovelace byron" gives "AL", and the single word "plato" gives "P".
    const QString trimmed = fullName.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("MB");
    const QStringList parts = trimmed.split(QLatin1Char(' '));
    QString out;
    // Consecutive spaces make split return empty parts, and at(0) on an empty string is out of
    // range, hence the check before it.
    for (qsizetype i = 0; i < parts.size() && i < 2; ++i)
        if (!parts[i].isEmpty())
            out += parts[i].at(0);
    return out.toUpper();
}

QString MemberProfileScreen::displayName() const
{
    // The fallback covers both a missing profile and an empty name. A name made of blanks is not
    // empty, so it is returned as it stands.
    return m_profile && !m_profile->fullName.isEmpty() ? m_profile->fullName
                                                       : QStringLiteral("Library Member");
}

QString MemberProfileScreen::roleBadge() const
{
    // The student text needs a profile whose role is student; every other case, a missing profile
    // included, takes the second text.
    return m_profile && m_profile->role == UserRole::student ? QStringLiteral("STUDENT MEMBER")
                                                             : QStringLiteral("FACULTY MEMBER");
}

QString MemberProfileScreen::libraryIdLine() const
{
    // A missing profile is treated like an empty id, so both give "Library ID: -". Otherwise the
    // id is shown in capitals: "lib-7a" becomes "Library ID: LIB-7A".
    const QString id = m_profile ? m_profile->libraryId : QString();
    return QStringLiteral("Library ID: ") + (id.isEmpty() ? QStringLiteral("-") : id.toUpper());
}

QString MemberProfileScreen::departmentLine() const
{
    // The batch is shown only beside a department: with a missing or blank department the whole
    // line is empty, even if a batch year is set.
    if (!m_profile || !m_profile->department || m_profile->department->trimmed().isEmpty())
        return {};
    // Department "Physics" with batch year "2024" gives "Physics • Batch 2024"; without a batch
    // year the line is just "Physics".
    QString line = *m_profile->department;
    if (m_profile->batchYear)
        line += QStringLiteral(" • Batch ") + *m_profile->batchYear;
    return line;
}

void MemberProfileScreen::setProfile(const std::optional<Profile> &profile)
{
    // Must precede the lines below, as the helpers they call read m_profile and would otherwise
    // show the previous member.
    m_profile = profile;
    // Built from the display name, not the raw one, so with no profile the avatar reads "LM" from
    // "Library Member". The "MB" fallback is reached here by a name of blanks.
    m_avatar->setText(initials(displayName()));
    m_role->setText(roleBadge());
    m_name->setText(displayName());
    m_libraryId->setText(libraryIdLine());
    m_department->setText(departmentLine());
    // A hidden label takes no room in the layout, so an empty line leaves no gap under the library
    // ID.
    m_department->setVisible(!departmentLine().isEmpty());
}

void MemberProfileScreen::setProfileState(const MemberProfileState &state)
{
    // The tile is reused between calls, so each of the three branches sets subtitle, icon colours
    // and badge. A branch that left one out would keep the look of the previous state.
    const double unpaid = state.totalUnpaidChargesAmount();
    // Tested before the amount, so that charges which could not be loaded never appear as "All
    // cleared" on the strength of a zero total.
    if (const auto error = state.chargesUnavailable()) {
        m_charges->setSubtitle(*error);
        m_charges->setIconColors(AppColors::slateGrey, AppColors::memberGreyFill);
        m_charges->setBadge(QStringLiteral("Unavailable"), AppColors::greyText, AppColors::memberGreyFill);
    } else if (unpaid > 0) {
        m_charges->setSubtitle(QStringLiteral("Outstanding liabilities requiring desk payment"));
        m_charges->setIconColors(AppColors::errorRed, AppColors::redTint);
        m_charges->setBadge(formatMemberRupees(unpaid) + QStringLiteral(" pending"), AppColors::errorRed,
                            AppColors::redTint);
    } else {
        m_charges->setSubtitle(QStringLiteral("No pending unpaid charges"));
        m_charges->setIconColors(AppColors::brandGreen, AppColors::mint);
        m_charges->setBadge(QStringLiteral("All cleared"), AppColors::brandGreen, AppColors::mint);
    }
    const ClearanceStatus status = state.clearanceStatus();
    // Approval alone changes the subtitle; the other statuses share one text and are told apart by
    // the badge below.
    m_clearance->setSubtitle(status == ClearanceStatus::approved
                                 ? QStringLiteral("Approved • Official certificate available for download")
                                 : QStringLiteral("Check requirements and clearance status"));
    const MemberClearancePalette palette = memberClearanceBadge(status);
    m_clearance->setBadge(ClearanceStatuses::label(status), palette.text, palette.fill);
}

void MemberProfileScreen::setRefreshing(bool refreshing)
{
    m_refresh->setLoading(refreshing);
}

void MemberProfileScreen::confirmSignOut()
{
    // The screen is the dialog's parent. Nothing is emitted here: cancelling leaves the page as it
    // was, and confirming is passed on as signOutConfirmed.
    auto *dialog =
        new ConfirmOverlay(this, QStringLiteral("Sign Out"),
                           QStringLiteral("Are you sure you want to sign out of your library account?"),
                           QStringLiteral("Cancel"), QStringLiteral("Sign Out"), true);
    dialog->setObjectName(QStringLiteral("signOutDialog"));
    // Emitted once the dialog has closed.
    connect(dialog, &ConfirmOverlay::confirmed, this, &MemberProfileScreen::signOutConfirmed);
    dialog->open();
}
