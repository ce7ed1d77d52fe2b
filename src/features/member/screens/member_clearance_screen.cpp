/*
 * Draws a member's library clearance page: a status banner, a certificate card once clearance is
 * approved, and a list of prerequisites. State and profile come in through setters that store them
 * and have rebuild() discard the scroll area and build it anew. The banner and check texts come
 * from static functions that depend on their arguments alone. The screen loads nothing and makes
 * no PDF itself; it emits signals. Whoever handles downloadRequested has to call
 * setDownloading(false) afterwards, because the busy flag blocks further downloads and survives
 * rebuilds.
 */
#include "features/member/screens/member_clearance_screen.h"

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

// Colours and icon name of the status banner; text colours the icon as well as the labels.
struct Palette {
    QColor fill, border, text;
    QString icon;
};

// Has no default label, so a compiler that warns about unhandled enum values can point out a new
// status. Until it gets a case, such a status falls out of the switch to the neutral look, the
// same one notInitiated reaches by its break.
Palette paletteFor(ClearanceStatus status)
{
    switch (status) {
    case ClearanceStatus::pending:
        return {AppColors::amberTint, AppColors::memberAmberBorder, AppColors::memberAmberText,
                QStringLiteral("hourglass_top")};
    case ClearanceStatus::approved:
        return {AppColors::mint, AppColors::withOpacity(AppColors::brandGreen, 0.3), AppColors::forestGreen,
                QStringLiteral("verified")};
    case ClearanceStatus::rejected:
        return {AppColors::redTint, AppColors::memberRedBorder, AppColors::memberRedText,
                QStringLiteral("block")};
    case ClearanceStatus::notInitiated:
        break;
    }
    return {AppColors::surface, AppColors::memberGreyBorder, AppColors::ink,
            QStringLiteral("pending_actions")};
}

// Returns a panel without a parent. The caller must add it to a layout that belongs to a widget,
// which then takes ownership; otherwise it leaks.
QWidget *card()
{
    auto *c = new RoundedPanel;
    c->setFill(AppColors::surface);
    c->setBorder(AppColors::memberGreyBorder, 1);
    c->setRadius(20);
    return c;
}

} // namespace

MemberClearanceScreen::MemberClearanceScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MemberClearanceScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::pageBackground);
    setPalette(pal);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *bar = new ScreenTopBar(QStringLiteral("Library Clearance"), QStringLiteral("Back"),
                                 ScreenTopBar::TitleAlignment::centred);
    // Sits in the top bar, outside the area that rebuild() replaces, so its loading look lasts
    // across state changes.
    m_refresh = new AppButton(QString(), AppButton::Variant::text);
    m_refresh->setIconName(QStringLiteral("refresh"));
    m_refresh->setToolTip(QStringLiteral("Refresh (F5)"));
    connect(m_refresh, &AppButton::clicked, this, &MemberClearanceScreen::refreshRequested);
    bar->addTrailingAction(m_refresh);
    connect(bar, &ScreenTopBar::backRequested, this, &MemberClearanceScreen::backRequested);
    l->addWidget(bar);
    // m_host has no initial value in the class, so it must be set before rebuild() adds the scroll
    // area to it. The stretch of 1 gives that area the height the bar leaves over.
    m_host = new QVBoxLayout;
    l->addLayout(m_host, 1);
    rebuild();
}

// Maps a status to title, short label and explanation. The record matters only for approved
// (completion date) and rejected (notes); the other statuses ignore it.
MemberClearanceScreen::Banner MemberClearanceScreen::bannerFor(ClearanceStatus status,
                                                               const std::optional<ClearanceRecord> &record)
{
    switch (status) {
    case ClearanceStatus::pending:
        return {
            QStringLiteral("Clearance Under Review"), ClearanceStatuses::label(status),
            QStringLiteral("Your clearance request has been submitted and is currently being verified by the "
                           "Library Clearance Division.")};
    case ClearanceStatus::approved: {
        // The time is turned into local time before its date is taken: a clearance completed at
        // 20:00 UTC on March 4 reads March 5 on a machine set to UTC+5:30. The fixed English
        // locale keeps the month name in the language of the sentence around it.
        const QString date =
            record && record->completedAt
                ? QLocale(QLocale::English)
                      .toString(record->completedAt->toLocalTime().date(), QStringLiteral("MMMM d, yyyy"))
                : QStringLiteral("Recently Cleared");
        return {QStringLiteral("Clearance Approved"), ClearanceStatuses::label(status),
                QStringLiteral("Official No-Dues institutional clearance has been granted on ") + date +
                    QStringLiteral(". Your digital clearance certificate is ready for download below.")};
    }
    case ClearanceStatus::rejected: {
        // Notes go in before the full stop: "Lost book" gives "outstanding obligations: Lost book.
        // Please review...". Absent or empty notes add nothing, so no stray colon appears.
        const QString notes = record && record->notes && !record->notes->isEmpty()
                                  ? QStringLiteral(": ") + *record->notes
                                  : QString();
        return {QStringLiteral("Clearance Blocked"), ClearanceStatuses::label(status),
                QStringLiteral("Clearance cannot be approved due to outstanding obligations") + notes +
                    QStringLiteral(". Please review the requirements below.")};
    }
    case ClearanceStatus::notInitiated:
        break;
    }
    return {QStringLiteral("Clearance Not Initiated"),
            ClearanceStatuses::label(ClearanceStatus::notInitiated),
            QStringLiteral(
                "Institutional clearance is issued upon graduation, programme completion, or department "
                "transfer after all borrowed materials are returned and fees settled.")};
}

// Derives the checks from its arguments, in the order they appear on screen. Missing eligibility
// counts as zero loans and zero charges, so those two checks pass; a missing profile counts as
// inactive, so the third fails.
QList<MemberClearanceScreen::Check>
MemberClearanceScreen::checksFor(const std::optional<ClearanceEligibility> &eligibility,
                                 const std::optional<Profile> &profile)
{
    const int loans = eligibility ? eligibility->activeLoanCount : 0;
    const int unpaid = eligibility ? eligibility->unpaidChargeCount : 0;
    const double amount = eligibility ? eligibility->unpaidAmount : 0.0;
    const bool active = profile && profile->isActive;
    // The plural s starts at 2: "1 active loan pending return", but "3 active loans pending
    // return". The charges check passes or fails on the number of records; the amount only appears
    // in its text.
    return {
        {QStringLiteral("All Borrowed Materials Returned"), loans == 0,
         loans == 0 ? QStringLiteral("Zero active loans on record")
                    : QString::number(loans) + QStringLiteral(" active loan") +
                          (loans >= 2 ? QStringLiteral("s") : QString()) + QStringLiteral(" pending return")},
        {QStringLiteral("All Charges & Penalties Settled"), unpaid == 0,
         unpaid == 0 ? QStringLiteral("No outstanding fines on record")
                     : formatMemberRupees(amount) + QStringLiteral(" in pending dues (") +
                           QString::number(unpaid) + QStringLiteral(" record") +
                           (unpaid >= 2 ? QStringLiteral("s") : QString()) + QStringLiteral(")")},
        {QStringLiteral("Account In Good Standing"), active,
         active ? QStringLiteral("Member account is active and verified")
                : QStringLiteral("Account is currently inactive")},
    };
}

// The error is looked at first, so an unavailable clearance shows its own message instead of a
// status. That banner has an empty label, which rebuild() takes as the cue to leave the label line
// out.
MemberClearanceScreen::Banner MemberClearanceScreen::banner() const
{
    if (const auto error = m_state.clearanceUnavailable())
        return {QStringLiteral("Clearance Status Unavailable"), QString(), *error};
    const auto record =
        m_state.clearanceEligibility ? m_state.clearanceEligibility->latestClearance : std::nullopt;
    return bannerFor(m_state.clearanceStatus(), record);
}

// The one test for approval: rebuild() uses it to show the card and certificateRecord() to hand
// out data, so button and download cannot disagree.
bool MemberClearanceScreen::certificateOffered() const
{
    return m_state.clearanceStatus() == ClearanceStatus::approved;
}

std::optional<ClearanceRecord> MemberClearanceScreen::certificateRecord() const
{
    if (!certificateOffered())
        return std::nullopt;
    // Both dereferences are unchecked. They rely on the state reporting approved only while it
    // holds an eligibility with a latest clearance, so a change to clearanceStatus() must keep
    // that true.
    const ClearanceEligibility &e = *m_state.clearanceEligibility;
    ClearanceRecord record = *e.latestClearance;
    // The identity comes from the profile inside the eligibility, not from m_profile, which may
    // still be empty. It is written to a local copy, so the stored state keeps its own values.
    record.userFullName = e.profile.fullName;
    record.userLibraryId = e.profile.libraryId;
    record.userRole = UserRoles::toString(e.profile.role);
    record.userDepartment = e.profile.department;
    record.userBatchYear = e.profile.batchYear;
    return record;
}

// The scroll area is replaced as well, so the page returns to the top with each new state.
void MemberClearanceScreen::setProfileState(const MemberProfileState &state)
{
    m_state = state;
    rebuild();
}

// Feeds only the account check; banner and certificate do not read m_profile.
void MemberClearanceScreen::setProfile(const std::optional<Profile> &profile)
{
    m_profile = profile;
    rebuild();
}

void MemberClearanceScreen::setRefreshing(bool refreshing)
{
    m_refresh->setLoading(refreshing);
}

// Stores the flag even when there is no button, so that a card built later picks it up. On an
// existing button, text, loading look and enabled state change together.
void MemberClearanceScreen::setDownloading(bool busy)
{
    m_busy = busy;
    if (m_download) {
        m_download->setText(busy ? QStringLiteral("Generating Certificate...")
                                 : QStringLiteral("Download Certificate (PDF)"));
        m_download->setLoading(busy);
        m_download->setEnabled(!busy);
    }
}

// Checks approval and the busy flag itself, so it may also be called from elsewhere than the
// button.
void MemberClearanceScreen::requestDownload()
{
    const std::optional<ClearanceRecord> record = certificateRecord();
    if (!record || m_busy)
        return;
    // Busy is set before the signal goes out. A directly connected slot may finish and call
    // setDownloading(false) during the emit; in the reverse order the screen would then stay busy.
    setDownloading(true);
    emit downloadRequested(*record);
}

void MemberClearanceScreen::rebuild()
{
    // Deleting the old scroll area also takes it out of m_host and destroys its children, the
    // download button among them. m_download is therefore cleared next, or setDownloading() would
    // touch a dead button. On the first run m_content is null and the delete does nothing.
    delete m_content;
    m_download = nullptr;
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the canvas follow the width of the viewport, so the cards stretch and shrink with the
    // window.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    m_content = scroll;
    auto *canvas = new QWidget;
    scroll->setWidget(canvas);
    auto *col = new QVBoxLayout(canvas);
    col->setContentsMargins(20, 16, 20, 24);
    col->setSpacing(20);
    m_host->addWidget(scroll);

    // While loading, three placeholders stand in for the cards and the method ends early.
    // m_download stays null, so setDownloading() only records its flag in the meantime.
    if (m_state.isLoading) {
        col->addWidget(new SkeletonBox(std::nullopt, 150, 22));
        col->addWidget(new SkeletonBox(std::nullopt, 220, 20));
        col->addWidget(new SkeletonBox(std::nullopt, 70, 16));
        col->addStretch(1);
        return;
    }

    const bool unavailable = m_state.clearanceUnavailable().has_value();
    // The unavailable look is put together here because paletteFor() has no case for it.
    const Palette pal = unavailable ? Palette{AppColors::memberGreyFill, AppColors::memberGreyBorder,
                                              AppColors::slateText, QStringLiteral("cloud_off")}
                                    : paletteFor(m_state.clearanceStatus());
    // Has to come before the local variable banner below, which hides the method of that name for
    // the rest of the function.
    const Banner b = banner();
    auto *banner = new RoundedPanel;
    banner->setObjectName(QStringLiteral("statusBanner"));
    banner->setFill(pal.fill);
    banner->setBorder(pal.border, 1);
    banner->setRadius(22);
    auto *bl = new QVBoxLayout(banner);
    bl->setContentsMargins(20, 18, 20, 18);
    bl->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new IconView(pal.icon, 30, pal.text), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(makeLabel(b.title, AppTheme::inter(18, QFont::Bold), pal.text));
    if (!b.label.isEmpty())
        titles->addWidget(makeLabel(b.label, AppTheme::inter(12, QFont::DemiBold), pal.text));
    head->addLayout(titles, 1);
    bl->addLayout(head);
    bl->addWidget(makeLabel(b.text, AppTheme::inter(13), pal.text, nullptr, Qt::AlignLeft, true));
    col->addWidget(banner);

    if (certificateOffered()) {
        auto *cert = card();
        cert->setObjectName(QStringLiteral("certificateCard"));
        auto *cl = new QVBoxLayout(cert);
        cl->setContentsMargins(20, 18, 20, 18);
        cl->setSpacing(10);
        auto *ch = new QHBoxLayout;
        auto *pdf = new IconView(QStringLiteral("picture_as_pdf"), 24, AppColors::errorRed);
        pdf->setBackdrop(AppColors::redTint, 12, 42);
        pdf->setFixedSize(42, 42);
        ch->addWidget(pdf);
        ch->addWidget(makeLabel(QStringLiteral("Institutional No-Dues Certificate"),
                                AppTheme::inter(15, QFont::Bold), AppColors::ink),
                      1);
        cl->addLayout(ch);
        cl->addWidget(
            makeLabel(QStringLiteral("Official A4 Portrait verified PDF with institutional seal, authorized "
                                     "librarian sign-off, and clearance verification metadata."),
                      AppTheme::inter(12), AppColors::greyText, nullptr, Qt::AlignLeft, true));
        m_download = new AppButton(QStringLiteral("Download Certificate (PDF)"));
        m_download->setObjectName(QStringLiteral("downloadButton"));
        m_download->setIconName(QStringLiteral("download"));
        m_download->setColors(AppColors::brandGreen, Qt::white);
        connect(m_download, &AppButton::clicked, this, &MemberClearanceScreen::requestDownload);
        cl->addWidget(m_download);
        // Carries the current busy state over to the new button, so a state change during a
        // download does not bring back an enabled one.
        setDownloading(m_busy);
        col->addWidget(cert);
    }

    auto *pre = card();
    auto *pl = new QVBoxLayout(pre);
    pl->setContentsMargins(20, 18, 20, 12);
    pl->setSpacing(8);
    pl->addWidget(makeLabel(QStringLiteral("Institutional Pre-requisites"), AppTheme::inter(15, QFont::Bold),
                            AppColors::ink));
    pl->addWidget(
        makeLabel(QStringLiteral("The following criteria are systematically verified before clearance can "
                                 "be finalized by administration:"),
                  AppTheme::inter(12), AppColors::greyText, nullptr, Qt::AlignLeft, true));
    // One row for each check. The mark and the detail line share the pass or fail colour, while
    // the title stays neutral.
    for (const Check &c : checks()) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 8, 0, 8);
        row->setSpacing(12);
        const QColor fg = c.passed ? AppColors::deepGreen : AppColors::deepRed;
        auto *mark = new IconView(c.passed ? QStringLiteral("check") : QStringLiteral("close"), 18, fg);
        mark->setBackdrop(c.passed ? AppColors::greenTint : AppColors::redTint, 16, 32);
        mark->setFixedSize(32, 32);
        row->addWidget(mark);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(makeLabel(c.title, AppTheme::inter(14, QFont::DemiBold), AppColors::ink));
        texts->addWidget(makeLabel(c.detail, AppTheme::inter(12, QFont::Medium), fg));
        row->addLayout(texts, 1);
        pl->addLayout(row);
    }
    col->addWidget(pre);

    auto *info = new RoundedPanel;
    info->setFill(AppColors::blueTint);
    info->setRadius(16);
    auto *il = new QHBoxLayout(info);
    il->setContentsMargins(16, 14, 16, 14);
    il->setSpacing(12);
    il->addWidget(new IconView(QStringLiteral("info"), 20, AppColors::memberInfoBlue), 0, Qt::AlignTop);
    il->addWidget(
        makeLabel(QStringLiteral("Clearance approvals are governed strictly by the Central Library "
                                 "administration. Members cannot approve their own clearance or bypass "
                                 "institutional hold policies."),
                  AppTheme::inter(12), AppColors::slateText, nullptr, Qt::AlignLeft, true),
        1);
    col->addWidget(info);
    // Takes up spare height, so the cards keep to the top in a tall window.
    col->addStretch(1);
}
