/*
 * Presents one member's library card with a turn between front and back, and starts its PDF
 * download. A tap on the card, the flip link or a segment button sets a target of 0 or 1; runTo
 * animates towards it, and the values arrive in setController, which eases them, hands them to the
 * card view and moves the ticked segment as the card passes halfway. The download runs as a
 * detached coroutine that can outlive the dialog, so it works on its own copies and checks that
 * the dialog is still there before touching it.
 */
#include "features/admin/widgets/library_id_card_preview_dialog.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/config/motion.h"
#include "core/services/vesko_notification.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/spinner.h"
#include "features/admin/utils/library_id_card_generator.h"
#include "features/admin/widgets/elided_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace Card = LibraryIdCardGenerator;

namespace {

// The buttons are checkable but form no exclusive group: showSide() is what keeps exactly one of
// them ticked.
QPushButton *segmentButton(const QString &text)
{
    auto *b = new QPushButton(text);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(AppTheme::inter(13, QFont::DemiBold));
    b->setMinimumHeight(36);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 6px 14px; }"
                       "QPushButton:checked { background: %4; color: white; border-color: %4; }")
            .arg(AppColors::css(Qt::white), AppColors::css(AppColors::ink),
                 AppColors::css(AppColors::hairline), AppColors::css(AppColors::brandGreen)));
    return b;
}

// The download button; while generating it shows a small white ring in place of its icon.
class DownloadCardButton : public AppButton {
public:
    DownloadCardButton() : AppButton(QStringLiteral("Download Card PDF")), m_ring(new Spinner(this))
    {
        setIconName(QStringLiteral("download"));
    }
    // Disabling the button along with the text change blocks further clicks while a PDF is being
    // made. The text set here is also what paintEvent measures and draws.
    void setGenerating(bool generating)
    {
        m_generating = generating;
        m_ring->setRunning(generating);
        setText(generating ? QStringLiteral("Generating PDF...") : QStringLiteral("Download Card PDF"));
        setEnabled(!generating);
        update();
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        if (!m_generating) {
            AppButton::paintEvent(e);
            return;
        }
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withOpacity(AppColors::brandGreen, 0.7));
        p.drawRoundedRect(r, 16, 16);
        const QFont font = AppTheme::inter(14, QFont::DemiBold);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
        const double ring = 16, gap = 8;
        // Ring, gap and text are centred as one group. With a text 100 wide the group is 16 + 8 +
        // 100 = 124, so it starts 62 left of the centre, the ring's middle lies 54 left and the
        // text begins 38 left.
        const double x = r.center().x() - (ring + gap + textWidth) / 2;
        m_ring->paint(p, QPointF(x + ring / 2, r.center().y()), ring, Qt::white);
        p.setFont(font);
        p.setPen(Qt::white);
        // The extra unit of width keeps a fractional text advance from clipping the last letter.
        p.drawText(QRectF(x + ring + gap, r.top(), textWidth + 1, r.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    Spinner *m_ring;
    bool m_generating = false;
};

} // namespace

// Two Bezier segments joined at (0.166666, 0.4): the first sixth of the controller's range already
// covers 40 percent of the turn, and the rest slows down towards the end. Each segment must start
// where the previous one ended, and the last must end at (1, 1) for the turn to finish flat.
QEasingCurve LibraryIdCardPreviewDialog::emphasizedCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.05, 0), QPointF(0.133333, 0.06), QPointF(0.166666, 0.4));
    curve.addCubicBezierSegment(QPointF(0.208333, 0.82), QPointF(0.25, 1), QPointF(1, 1));
    return curve;
}

// A missing department or batch becomes an empty string, which the card front leaves out together
// with its caption. The expiry text is worked out from the registration date, for which `now` is
// passed on, so a fixed `now` can be supplied instead of the clock.
LibraryIdCardFaceData LibraryIdCardPreviewDialog::faceData(const Profile &profile, const QDateTime &now)
{
    LibraryIdCardFaceData d;
    d.fullName = profile.fullName;
    d.libraryId = profile.libraryId;
    d.roleLabel = Card::roleLabel(profile.role);
    d.department = profile.department.value_or(QString());
    d.batchYear = profile.batchYear.value_or(QString());
    d.expiryText = Card::formatExpiryDate(
        Card::calculateExpiryDate(Card::getAuthoritativeRegistrationDate(profile, now).date()));
    d.qrPayload = Card::generateQrPayload(profile.libraryId);
    return d;
}

// The profile is moved into m_profile, so the body must read the member and not the parameter. The
// face data is built once here; a dialog left open keeps the expiry text it started with.
LibraryIdCardPreviewDialog::LibraryIdCardPreviewDialog(QWidget *anchor, Profile profile,
                                                       Downloader downloader, const QDateTime &now)
    : DialogFrame(anchor), m_profile(std::move(profile)), m_downloader(std::move(downloader)),
      m_curve(emphasizedCurve()), m_animation(new QVariantAnimation(this))
{
    setMaximumCardWidth(580);
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(24, 20, 24, 20);
    v->setSpacing(14);

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new IconView(QStringLiteral("credit_card"), 26, AppColors::brandGreen), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(makeLabel(QStringLiteral("Library ID Card Preview"), AppTheme::inter(18, QFont::Bold),
                                AppColors::darkSlate));
    titles->addWidget(
        new ElidedLabel(m_profile.fullName + QStringLiteral(" \u2022 ") + m_profile.libraryId.toUpper(),
                        AppTheme::inter(12), AppColors::slateGrey));
    head->addLayout(titles, 1);
    auto *close = new AppButton(QStringLiteral("\u2715"), AppButton::Variant::text);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &AppButton::clicked, this, [this] { reject(); });
    head->addWidget(close, 0, Qt::AlignTop);
    v->addLayout(head);

    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    const QString labels[2] = {QStringLiteral("Front Side (Identity)"),
                               QStringLiteral("Back Side (Validity & Kovra)")};
    for (int side = 0; side < 2; ++side) {
        // QPushButton reads a single '&' as a shortcut marker and would swallow it; doubled, it is
        // shown as one character.
        QPushButton *b = segmentButton(QString(labels[side]).replace(QLatin1Char('&'), QStringLiteral("&&")));
        m_segments[side] = b;
        connect(b, &QPushButton::clicked, this, [this, side] {
            // Qt has already toggled the clicked button by now. In an animated turn showSide()
            // therefore puts the tick back on the side still in view, and it moves over when
            // setController passes halfway.
            onSegmentChanged(side);
            showSide(); // a click never unticks the shown side
        });
        segments->addWidget(b, 1);
    }
    v->addLayout(segments);

    m_card = new LibraryIdCardView(faceData(m_profile, now));
    connect(m_card, &LibraryIdCardView::tapped, this, &LibraryIdCardPreviewDialog::flipCard);
    v->addWidget(m_card, 0, Qt::AlignHCenter);

    auto *note = new QHBoxLayout;
    note->addWidget(new IconView(QStringLiteral("straighten"), 16, AppColors::slateGrey));
    note->addWidget(makeLabel(QStringLiteral("CR80 (3.375\" \u00d7 2.125\")"), AppTheme::inter(12),
                              AppColors::slateGrey));
    note->addStretch(1);
    auto *flipLink = new AppButton(QStringLiteral("Tap card to flip in 3D"), AppButton::Variant::text);
    flipLink->setIconName(QStringLiteral("flip"));
    connect(flipLink, &AppButton::clicked, this, &LibraryIdCardPreviewDialog::flipCard);
    note->addWidget(flipLink);
    v->addLayout(note);

    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    auto *cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::outlined);
    connect(cancel, &AppButton::clicked, this, [this] { reject(); });
    m_download = new DownloadCardButton;
    connect(m_download, &AppButton::clicked, this, &LibraryIdCardPreviewDialog::handleDownload);
    footer->addWidget(cancel);
    footer->addWidget(m_download);
    v->addLayout(footer);
    setContent(content);

    // Connected after the card and the segments exist, because setController uses both.
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setController(value.toDouble()); });
    // Ticks the front segment, as m_selectedSide starts at 0.
    showSide();
}

LibraryIdCardPreviewDialog::~LibraryIdCardPreviewDialog()
{
    // Stopped while the dialog's own members still exist, so that no animation step can reach
    // setController during destruction.
    m_animation->stop();
}

double LibraryIdCardPreviewDialog::flipValue() const
{
    return m_curve.valueForProgress(m_controller);
}

// The one place where the controller moves, for animated and immediate changes alike. The visible
// side follows the eased value, not the raw one: forwards, with the eased value at 0.4 after a
// sixth of the way, the side changes shortly after that and not at half time. Segments are
// refreshed on a change of side, not on every step.
void LibraryIdCardPreviewDialog::setController(double value)
{
    m_controller = std::clamp(value, 0.0, 1.0);
    const double eased = flipValue();
    m_card->setValue(eased);
    const int visible = eased >= 0.5 ? 1 : 0;
    if (visible != m_selectedSide) {
        m_selectedSide = visible;
        showSide();
    }
}

void LibraryIdCardPreviewDialog::showSide()
{
    for (int side = 0; side < 2; ++side)
        m_segments[side]->setChecked(side == m_selectedSide);
}

// Turns from wherever the card stands now, so a turn redirected midway neither jumps nor takes the
// full time. The duration shrinks with the distance: from 0.25 to 1 it is 900 * 0.75 = 675 ms.
void LibraryIdCardPreviewDialog::runTo(double target)
{
    m_animation->stop();
    const double from = m_controller;
    const int duration = static_cast<int>(std::lround(flipDurationMs * std::abs(target - from)));
    // A distance that rounds to 0 ms needs no animation; the target is set at once, which also
    // puts the controller exactly on 0 or 1.
    if (duration <= 0) {
        setController(target);
        return;
    }
    m_animation->setStartValue(from);
    m_animation->setEndValue(target);
    m_animation->setDuration(duration);
    Motion::start(m_animation);
}

void LibraryIdCardPreviewDialog::flipCard()
{
    // The target is the side opposite to the one in view.
    const double target = m_selectedSide != 0 ? 0 : 1;
    // Checked before the running test below, so with reduced motion a turn in progress is cut
    // short and the card jumps to its end position.
    if (Motion::reduceMotion()) {
        m_animation->stop();
        setController(target);
        m_selectedSide = static_cast<int>(target);
        showSide();
        return;
    }
    // Taps during a turn are ignored, whereas a segment click may redirect it.
    if (m_animation->state() == QAbstractAnimation::Running)
        return;
    runTo(target);
}

void LibraryIdCardPreviewDialog::onSegmentChanged(int side)
{
    if (side == m_selectedSide)
        return;
    const double target = side == 1 ? 1 : 0;
    if (Motion::reduceMotion()) {
        m_animation->stop();
        setController(target);
        m_selectedSide = side;
        showSide();
        return;
    }
    // May start in the middle of a turn: runTo stops the running animation and goes on from the
    // current position. Turned back at 0.5, the card needs 450 ms.
    runTo(target);
}

void LibraryIdCardPreviewDialog::setGenerating(bool generating)
{
    m_generating = generating;
    // The unchecked cast holds because the constructor creates m_download as a DownloadCardButton;
    // another button type there would break it.
    static_cast<DownloadCardButton *>(m_download)->setGenerating(generating);
}

void LibraryIdCardPreviewDialog::handleDownload()
{
    // One download at a time, and none when no downloader was given.
    if (m_generating || !m_downloader)
        return;
    // Set before the coroutine starts, so that a second call is already turned away while the
    // first one runs.
    setGenerating(true);
    pagora::detach(download(m_downloader, m_profile));
}

// Both parameters are taken by value: they live in the coroutine frame and stay valid across the
// wait even if the dialog and its members are gone.
QCoro::Task<void> LibraryIdCardPreviewDialog::download(Downloader downloader, Profile profile)
{
    // Taken before the first suspension, while `this` is certainly alive; after the wait the
    // dialog is reached through this pointer alone.
    QPointer<LibraryIdCardPreviewDialog> self(this);
    std::optional<FileSaveResult> result;
    QString error;
    try {
        result = co_await downloader(profile);
    } catch (const std::exception &e) {
        error = pagora::displayErrorText(e);
    }
    // Two separate cases: the dialog may have been destroyed, or it may still exist but be closed.
    if (!self || !self->isOpen())
        co_return; // closed meanwhile: the file is saved, nothing is shown
    self->setGenerating(false);
    // No result means the downloader threw, and `error` then holds the text. A result without
    // success is a save that failed in the ordinary way and brings its own message, if it has one.
    if (!result) {
        VeskoNotification::error(QStringLiteral("Error generating ID card: ") + error);
    } else if (result->success) {
        VeskoNotification::success(QStringLiteral("Library ID card saved as ") +
                                   result->fileName.value_or(QStringLiteral("PDF")) + QLatin1Char('.'));
    } else {
        VeskoNotification::error(result->errorMessage.value_or(QStringLiteral("Failed to save ID card.")));
    }
}
