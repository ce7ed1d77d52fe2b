/*
 * Builds the sheet that stands where a card scanner would be and leads the user to typed Library
 * ID entry. The middle button and the footer button both go through chooseManualEntry(), which
 * records the choice and dismisses the sheet; the handler on finished then runs the stored
 * callback. show() wraps one such sheet in a coroutine that ends with the same signal. Placement
 * and panel style both depend on the overlay width and are worked out again on a resize.
 */
#include "features/admin/widgets/student_qr_scanner_sheet.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "features/admin/widgets/hairline.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <qcorosignal.h>

namespace {

// The caller creates the button, keeps its pointer and connects it; adding it to this layout makes
// it a child of the view. The equal stretches at top and bottom keep the block centred vertically.
QWidget *unsupportedPlatformView(AppButton *search)
{
    auto *view = new QWidget;
    auto *v = new QVBoxLayout(view);
    v->setContentsMargins(28, 24, 28, 24);
    v->setSpacing(14);
    v->addStretch(1);
    auto *icon = new IconView(QStringLiteral("desktop_windows"), 36, AppColors::scannerMuted);
    icon->setBackdrop(AppColors::scannerTile, 40, 80);
    v->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *heading = makeLabel(QStringLiteral("Desktop Camera Scanning Not Supported"),
                                AppTheme::inter(17, QFont::Bold), Qt::white);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    v->addWidget(heading);
    QLabel *text =
        makeLabel(QStringLiteral("Live camera barcode scanning is supported on mobile devices and web "
                                 "browsers. On Windows desktop, please use the manual Library ID search."),
                  AppTheme::inter(13), AppColors::scannerMuted);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    v->addWidget(text);
    v->addSpacing(6);
    v->addWidget(search, 0, Qt::AlignHCenter);
    v->addStretch(1);
    return view;
}

} // namespace

StudentQrScannerSheet::StudentQrScannerSheet(QWidget *opener, std::function<void()> onManualEntry)
    : BottomSheet(opener), m_onManualEntry(std::move(onManualEntry))
{
    setObjectName(QStringLiteral("StudentQrScannerSheet"));
    // The panel has no margins of its own, so the hairlines can run its full width; header,
    // message and footer each set their own insets.
    setContentMargins(QMargins(0, 0, 0, 0));
    auto *v = new QVBoxLayout(contentWidget());
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto *header = new QWidget;
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(20, 18, 14, 14);
    h->setSpacing(12);
    auto *tile = new IconView(QStringLiteral("qr_code_scanner"), 22, Qt::white);
    tile->setBackdrop(AppColors::scannerTile, 10, 42);
    h->addWidget(tile, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        makeLabel(QStringLiteral("Scan Student QR"), AppTheme::inter(17, QFont::Bold), Qt::white));
    titles->addWidget(makeLabel(QStringLiteral("Hold card QR code within the frame"), AppTheme::inter(12),
                                AppColors::scannerMuted));
    h->addLayout(titles, 1);
    m_close = new AppButton(QStringLiteral("\u2715"), AppButton::Variant::text);
    m_close->setColors(Qt::transparent, Qt::white);
    m_close->setToolTip(QStringLiteral("Close"));
    connect(m_close, &AppButton::clicked, this, [this] { dismiss(); });
    h->addWidget(m_close, 0, Qt::AlignTop);
    v->addWidget(header);
    v->addWidget(new Hairline(AppColors::scannerRule));

    m_search = new AppButton(QStringLiteral("Search by Library ID"));
    m_search->setIconName(QStringLiteral("search"));
    m_search->setColors(AppColors::adminAccent, Qt::white);
    connect(m_search, &AppButton::clicked, this, &StudentQrScannerSheet::chooseManualEntry);
    // The stretch factor gives the message all spare height, which keeps the footer at the bottom
    // edge.
    v->addWidget(unsupportedPlatformView(m_search), 1);

    v->addWidget(new Hairline(AppColors::scannerRule));
    auto *footer = new QWidget;
    footer->setObjectName(QStringLiteral("scanner_footer"));
    auto *f = new QHBoxLayout(footer);
    f->setContentsMargins(12, 8, 12, 12);
    m_manual = new AppButton(QStringLiteral("Enter Library ID Manually"), AppButton::Variant::text);
    m_manual->setIconName(QStringLiteral("keyboard"));
    m_manual->setColors(Qt::transparent, Qt::white);
    m_manual->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_manual, &AppButton::clicked, this, &StudentQrScannerSheet::chooseManualEntry);
    f->addWidget(m_manual);
    v->addWidget(footer);

    // Typed entry is handed back only after the sheet has gone, so the focus it sets stays.
    connect(this, &ModalOverlay::finished, this, [this] {
        // Closing with the header button leaves the flag false, so nothing is called. The second
        // test matters because calling an empty std::function throws.
        if (m_manualChosen && m_onManualEntry)
            m_onManualEntry();
    });
    applyForm();
}

// The wait on finished is set up before open(), so a close that comes early is still noticed. The
// constructor connected its own handler first, so the manual entry callback runs before the caller
// resumes.
QCoro::Task<void> StudentQrScannerSheet::show(QWidget *opener, std::function<void()> onManualEntry)
{
    auto *sheet = new StudentQrScannerSheet(opener, std::move(onManualEntry));
    auto closed = qCoro(sheet, &ModalOverlay::finished);
    sheet->open();
    co_await closed;
}

void StudentQrScannerSheet::chooseManualEntry()
{
    // With two buttons leading here, a second click must not dismiss again, and a click on a sheet
    // that is no longer open must not count as a choice.
    if (m_manualChosen || !isOpen())
        return;
    // Set before dismiss(), because the finished handler reads the flag and may run inside that
    // call.
    m_manualChosen = true;
    dismiss();
}

// A width of 701 already gets the card, 700 the full-width form. An overlay of 1000 x 800 gives a
// 480 x 620 card at (260, 90); one only 500 high shrinks the card to 460, leaving 20 above and
// below. An overlay of 400 x 800 gives a panel 680 high that starts at y = 120 and touches the
// bottom edge.
QRect StudentQrScannerSheet::restingRectFor(const QSize &size)
{
    if (size.width() >= wideFromWidth) {
        const int w = qMin(480, size.width() - 40);
        const int h = qMin(620, size.height() - 40);
        return QRect((size.width() - w) / 2, (size.height() - h) / 2, w, h);
    }
    const int h = qRound(size.height() * 0.85);
    return QRect(0, size.height() - h, size.width(), h);
}

QRect StudentQrScannerSheet::restingRect() const
{
    return restingRectFor(size());
}

void StudentQrScannerSheet::resizeEvent(QResizeEvent *e)
{
    BottomSheet::resizeEvent(e);
    applyForm();
}

// Must test the same threshold as restingRectFor(), or the panel would be placed in one form and
// styled in the other.
void StudentQrScannerSheet::applyForm()
{
    const bool wide = width() >= wideFromWidth;
    setPanelStyle({AppColors::scannerPanel, wide ? 24 : 20, wide, false});
}
