/*
 * Shows a full-page maintenance notice with an optional countdown to the expected end. The
 * constructor builds the whole page once; afterwards setStatus() changes the texts and the end
 * time, and only the countdown's boxes are rebuilt. A one-second timer drives updateRemaining(),
 * which derives the time left from the clock, and then showCountdown(), which displays it; that
 * order matters because the second reads what the first stores. The check button just emits
 * checkRequested, leaving the actual check to whoever is connected.
 */
#include "core/widgets/member_maintenance_screen.h"

#include "core/config/app_assets.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace std::chrono;

namespace {

// Pads to at least two digits and never cuts: 7 gives 07 and 120 stays 120.
QString twoDigits(qint64 v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

// The illustration within 520 by 380 and the width it is given, with rounded corners.
class Illustration : public QWidget {
public:
    explicit Illustration(QPixmap art) : m_art(std::move(art))
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Lets the layout ask heightForWidth(), so the row's height follows the scaled picture
        // when the page gets narrower.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setMinimumWidth(120);
    }
    // The largest size with the picture's proportions inside the limits. At a width of 800, a 1000
    // by 500 picture becomes 520 by 260, while a 600 by 600 one is limited by the height and
    // becomes 380 by 380. Size hint, height and painting all use this, so they agree.
    QSize boxFor(int width) const
    {
        return m_art.size().scaled(std::min(width, 520), 380, Qt::KeepAspectRatio);
    }
    QSize sizeHint() const override { return boxFor(520); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return boxFor(w).height(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QSize box = boxFor(width());
        // Centres the picture across but keeps it at the top: a box 520 wide in a widget 680 wide
        // starts at x = 80.
        const QRectF target(QPointF((width() - box.width()) / 2.0, 0), QSizeF(box));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(target, 20, 20);
        p.setClipPath(clip);
        p.drawPixmap(target, m_art, QRectF(m_art.rect()));
    }

private:
    QPixmap m_art;
};

// Stands in when the picture cannot be loaded. It is returned without a parent; the layout it is
// added to gives it one.
QWidget *placeholderIllustration()
{
    auto *box = new RoundedPanel;
    box->setFill(AppColors::subtleFill);
    box->setRadius(20);
    box->setFixedSize(280, 200);
    auto *l = new QVBoxLayout(box);
    l->setAlignment(Qt::AlignCenter);
    l->addWidget(new IconView(QStringLiteral("construction"), 56, AppColors::slateGrey), 0, Qt::AlignHCenter);
    l->addWidget(makeLabel(QStringLiteral("System Maintenance"), AppTheme::inter(15, QFont::DemiBold),
                           AppColors::slateGrey, nullptr, Qt::AlignCenter));
    return box;
}

} // namespace

// The order inside matters: the labels and the countdown card have to exist and sit in the column
// before the texts are set and restartCountdown() runs at the end.
MemberMaintenanceScreen::MemberMaintenanceScreen(const QString &title, const QString &message,
                                                 std::optional<QDateTime> endTime, bool isPreview,
                                                 QWidget *parent)
    : QWidget(parent), m_title(title), m_message(message), m_endTime(std::move(endTime)), m_preview(isPreview)
{
    setObjectName(QStringLiteral("MemberMaintenanceScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::pageBackground);
    setPalette(pal);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(canvas);
    auto *centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(24, 32, 24, 32);
    auto *columnWidget = new QWidget;
    columnWidget->setMaximumWidth(680);
    centre->addWidget(columnWidget);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    // This stretch and the one at the end of the column share the spare height, which centres the
    // content on tall windows; on low ones the page scrolls.
    column->addStretch(1);

    // Read only during construction, so setStatus() neither adds nor removes this banner.
    if (m_preview) {
        auto *banner = new RoundedPanel;
        banner->setFill(AppColors::amberTint);
        banner->setBorder(AppColors::noticeWarning, 1);
        banner->setRadius(12);
        auto *bl = new QHBoxLayout(banner);
        bl->setContentsMargins(16, 10, 16, 10);
        bl->addStretch(1);
        bl->addWidget(new IconView(QStringLiteral("visibility"), 18, AppColors::deepAmber));
        bl->addWidget(makeLabel(QStringLiteral("ADMIN PREVIEW MODE — MEMBER VIEW"),
                                AppTheme::inter(13, QFont::Bold, 0.6), AppColors::deepAmber));
        bl->addStretch(1);
        banner->setObjectName(QStringLiteral("previewBanner"));
        column->addWidget(banner);
    }

    auto *brand = new QHBoxLayout;
    brand->addStretch(1);
    auto *brandIcon = new IconView(QStringLiteral("local_library"), 20, Qt::white);
    brandIcon->setBackdrop(AppColors::brandGreen, 8, 34);
    brandIcon->setFixedSize(34, 34);
    brand->addWidget(brandIcon);
    brand->addSpacing(8);
    brand->addWidget(makeLabel(QStringLiteral("PAGORA"), AppTheme::inter(18, QFont::ExtraBold, 2.0),
                               AppColors::brandGreen));
    brand->addStretch(1);
    column->addLayout(brand);

    const QPixmap art = AppAssets::image(QStringLiteral("assets/images/maintanence.webp"));
    m_illustrationLoaded = !art.isNull();
    if (m_illustrationLoaded) {
        column->addWidget(new Illustration(art));
    } else {
        column->addWidget(placeholderIllustration(), 0, Qt::AlignHCenter);
    }

    // Both labels start empty and get their text at the end of the constructor, through title()
    // and message(), which supply the defaults.
    m_titleLabel =
        makeLabel({}, AppTheme::inter(30, QFont::Bold), AppColors::ink, nullptr, Qt::AlignCenter, true);
    column->addWidget(m_titleLabel);
    m_messageLabel = makeLabel({}, AppTheme::inter(16), AppColors::greyText, nullptr, Qt::AlignCenter, true);
    column->addWidget(m_messageLabel);

    m_countdown = new RoundedPanel;
    m_countdown->setFill(AppColors::surface);
    m_countdown->setBorder(AppColors::hairline, 1);
    m_countdown->setRadius(20);
    m_countdown->setObjectName(QStringLiteral("countdownCard"));
    auto *cl = new QVBoxLayout(m_countdown);
    cl->setContentsMargins(24, 18, 24, 20);
    cl->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->addStretch(1);
    head->addWidget(new IconView(QStringLiteral("schedule"), 18, AppColors::brandGreen));
    head->addWidget(makeLabel(QStringLiteral("Estimated Return in"), AppTheme::inter(14, QFont::DemiBold),
                              AppColors::brandGreen));
    head->addStretch(1);
    cl->addLayout(head);
    m_boxes = new QHBoxLayout;
    m_boxes->setSpacing(10);
    cl->addLayout(m_boxes);
    // Added to the column before its first setVisible(), because showing a widget without a parent
    // would open it as a separate window.
    column->addWidget(m_countdown, 0, Qt::AlignHCenter);

    auto *check = new AppButton(QStringLiteral("Check Application Availability"));
    check->setIconName(QStringLiteral("refresh"));
    check->setColors(AppColors::brandGreen, Qt::white);
    check->setObjectName(QStringLiteral("checkButton"));
    connect(check, &AppButton::clicked, this, &MemberMaintenanceScreen::checkRequested);
    column->addWidget(check, 0, Qt::AlignHCenter);

    column->addWidget(makeLabel(QStringLiteral("Campus Library System • Automated Service Window"),
                                AppTheme::inter(12), AppColors::disabledGrey, nullptr, Qt::AlignCenter));
    column->addStretch(1);

    m_timer.setInterval(1000);
    // Each tick works out the time left anew and does not subtract a second, so late or missed
    // ticks cause no drift.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        updateRemaining();
        showCountdown();
    });
    // The parameters hide the methods of the same name, hence this->; the plain names would give
    // the raw texts without the defaults.
    m_titleLabel->setText(this->title());
    m_messageLabel->setText(this->message());
    restartCountdown();
}

QString MemberMaintenanceScreen::title() const
{
    // Only an empty text is replaced; one made of spaces is shown as it is.
    return m_title.isEmpty() ? defaultTitle : m_title;
}

QString MemberMaintenanceScreen::message() const
{
    return m_message.isEmpty() ? defaultMessage : m_message;
}

void MemberMaintenanceScreen::setStatus(const QString &title, const QString &message,
                                        std::optional<QDateTime> endTime)
{
    m_title = title;
    m_message = message;
    m_titleLabel->setText(this->title());
    m_messageLabel->setText(this->message());
    // An unchanged end time, including none both times, leaves the timer running undisturbed, so
    // repeated status updates do not shift its ticks.
    if (endTime == m_endTime)
        return;
    m_endTime = std::move(endTime);
    restartCountdown();
}

void MemberMaintenanceScreen::setClock(std::function<QDateTime()> clock)
{
    // An empty function goes back to the system clock. The display is refreshed at once and does
    // not wait for the next tick.
    m_clock = std::move(clock);
    updateRemaining();
    showCountdown();
}

void MemberMaintenanceScreen::restartCountdown()
{
    m_timer.stop();
    updateRemaining();
    // The timer runs only while there is an end time; without one the card stays hidden and there
    // is nothing to update.
    if (m_endTime)
        m_timer.start();
    showCountdown();
}

void MemberMaintenanceScreen::updateRemaining()
{
    if (!m_endTime) {
        m_remaining = 0ms;
        return;
    }
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    // An end time already past counts as zero, so the remaining time is never negative.
    m_remaining = milliseconds(std::max<qint64>(0, now.msecsTo(*m_endTime)));
}

bool MemberMaintenanceScreen::countdownShown() const
{
    // Below one second the boxes would read 00 and 00, so the card is hidden: 1000 ms still shows,
    // 999 ms does not.
    return m_endTime && m_remaining >= 1s;
}

QStringList MemberMaintenanceScreen::countdownBoxes() const
{
    return countdownShown() ? countdownBoxesFor(m_remaining) : QStringList{};
}

// Part seconds are dropped, and the hours box appears only from one hour up. 3,725,000 ms is 3725
// s and gives 01, 02, 05; 125,000 ms gives 02, 05. Hours are not wrapped into days, so 25 hours
// show as 25.
QStringList MemberMaintenanceScreen::countdownBoxesFor(milliseconds remaining)
{
    const qint64 secs = duration_cast<seconds>(remaining).count();
    QStringList boxes;
    if (secs / 3600 >= 1)
        boxes << twoDigits(secs / 3600);
    boxes << twoDigits(secs / 60 % 60) << twoDigits(secs % 60);
    return boxes;
}

void MemberMaintenanceScreen::showCountdown()
{
    const QStringList values = countdownBoxes();
    m_countdown->setVisible(!values.isEmpty());
    // Empties the row before refilling it. Deleting a layout item does not delete its widget, so
    // both are deleted; for a stretch the widget is null and that delete does nothing.
    while (QLayoutItem *item = m_boxes->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (values.isEmpty())
        return;
    static const QStringList labels{QStringLiteral("HOURS"), QStringLiteral("MINUTES"),
                                    QStringLiteral("SECONDS")};
    // Aligns the labels with the values from the right: three values start at HOURS, two start at
    // index 1, MINUTES.
    const qsizetype first = 3 - values.size();
    m_boxes->addStretch(1);
    for (qsizetype i = 0; i < values.size(); ++i) {
        // A colon goes before each box except the first, so there is none at either end.
        if (i > 0)
            m_boxes->addWidget(
                makeLabel(QStringLiteral(":"), AppTheme::inter(26, QFont::Bold), AppColors::brandGreen), 0,
                Qt::AlignTop);
        auto *box = new QWidget;
        auto *bl = new QVBoxLayout(box);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->setSpacing(4);
        auto *number = new RoundedPanel;
        number->setFill(AppColors::mint);
        number->setRadius(12);
        number->setMinimumWidth(64);
        auto *nl = new QVBoxLayout(number);
        nl->setContentsMargins(12, 8, 12, 8);
        nl->addWidget(makeLabel(values[i], AppTheme::inter(26, QFont::Bold), AppColors::forestGreen, nullptr,
                                Qt::AlignCenter));
        bl->addWidget(number);
        bl->addWidget(makeLabel(labels[first + i], AppTheme::inter(11, QFont::DemiBold, 0.8),
                                AppColors::greyText, nullptr, Qt::AlignCenter));
        m_boxes->addWidget(box);
    }
    m_boxes->addStretch(1);
}
