/*
 * Builds the member pass once, in the constructor, from a profile the sheet keeps as its own
 * member. The QR image is made first, because its presence decides between the code and a
 * placeholder, and the small text methods then supply the lines with their fallbacks. Nothing is
 * rebuilt later, so a changed profile needs a new sheet.
 */
#include "features/member/widgets/member_digital_id_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/member_colors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/qr_code.h"
#include "core/widgets/rounded_panel.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The green pass with its diagonal gradient.
class PassCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient runs between the corners of the current rectangle, so it is made anew on
        // each paint and follows the card's size.
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, AppColors::forestGreen);
        g.setColorAt(1, AppColors::brandGreen);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), 24, 24);
    }
};

} // namespace

// Building the text through QJsonObject escapes quotes and backslashes in the ID. The ID keeps its
// stored case here although idLine shows capitals: "lib-7" is encoded as {"lib_id":"lib-7"} and
// displayed as "ID: LIB-7".
QByteArray MemberDigitalIdCardModal::qrPayload(const Profile &profile)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("lib_id"), profile.libraryId}})
        .toJson(QJsonDocument::Compact);
}

MemberDigitalIdCardModal::MemberDigitalIdCardModal(QWidget *anchor, const Profile &profile)
    : BottomSheet(anchor), m_profile(profile)
{
    setObjectName(QStringLiteral("MemberDigitalIdCardModal"));
    // A blank ID is never encoded. In that case, and when encoding gives no matrix, m_qr stays
    // null, which is what the layout below and showsQr go by.
    if (!profile.libraryId.trimmed().isEmpty())
        if (const auto qr = QrMatrix::encode(qrPayload(profile)))
            m_qr = renderQr(*qr, 180, 10, AppColors::forestGreen, Qt::white);

    auto *col = new QVBoxLayout(contentWidget());
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    // Created without a parent; adding it to the sheet's column further down hands it over to the
    // content widget.
    auto *pass = new PassCard;
    pass->setMaximumWidth(380);
    auto *pl = new QVBoxLayout(pass);
    pl->setContentsMargins(22, 20, 22, 22);
    pl->setSpacing(10);
    auto *head = new QHBoxLayout;
    auto *book = new IconView(QStringLiteral("menu_book"), 18, Qt::white);
    book->setBackdrop(AppColors::withOpacity(Qt::white, 0.15), 8, 32);
    book->setFixedSize(32, 32);
    head->addWidget(book);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(makeLabel(QStringLiteral("PAGORA CENTRAL LIBRARY"),
                                AppTheme::inter(12, QFont::ExtraBold, 0.8), Qt::white));
    titles->addWidget(
        makeLabel(QStringLiteral("Official Member Pass"), AppTheme::inter(11), AppColors::paleGreenText));
    // The stretch gives the titles the spare width and so pushes the role badge to the right edge.
    head->addLayout(titles, 1);
    auto *role = makeLabel(roleBadge(), AppTheme::inter(10, QFont::Bold, 0.8), AppColors::forestGreen);
    role->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 3px 8px; color: %2;")
                            .arg(AppColors::css(AppColors::mint), AppColors::css(AppColors::forestGreen)));
    head->addWidget(role);
    pl->addLayout(head);

    auto *box = new RoundedPanel;
    box->setFill(Qt::white);
    box->setRadius(16);
    auto *bl = new QVBoxLayout(box);
    bl->setContentsMargins(12, 12, 12, 12);
    // Both branches fill the same 180 by 180 box, so the pass keeps its proportions with or
    // without a code.
    if (!m_qr.isNull()) {
        auto *qr = new QLabel;
        qr->setObjectName(QStringLiteral("qrCode"));
        qr->setPixmap(QPixmap::fromImage(m_qr));
        qr->setFixedSize(180, 180);
        bl->addWidget(qr, 0, Qt::AlignCenter);
    } else {
        auto *placeholder = new QWidget;
        placeholder->setFixedSize(180, 180);
        auto *phl = new QVBoxLayout(placeholder);
        phl->setAlignment(Qt::AlignCenter);
        phl->addWidget(new IconView(QStringLiteral("qr_code_2"), 56, AppColors::disabledGrey), 0,
                       Qt::AlignHCenter);
        phl->addWidget(makeLabel(QStringLiteral("Library ID Unavailable"),
                                 AppTheme::inter(13, QFont::DemiBold), AppColors::greyText, nullptr,
                                 Qt::AlignCenter));
        bl->addWidget(placeholder, 0, Qt::AlignCenter);
    }
    pl->addWidget(box, 0, Qt::AlignHCenter);
    auto *name = makeLabel(nameLine(), AppTheme::inter(19, QFont::Bold), Qt::white, nullptr, Qt::AlignCenter);
    // Ignoring the label's width hint keeps a long name from widening the pass; the name gets
    // whatever width the column has.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pl->addWidget(name);
    pl->addWidget(makeLabel(idLine(), AppTheme::inter(13, QFont::DemiBold, 1.0), AppColors::mint, nullptr,
                            Qt::AlignCenter));
    // Without a department no label is added at all, so no empty row or extra spacing remains
    // under the ID.
    if (!departmentLine().isEmpty())
        pl->addWidget(makeLabel(departmentLine(), AppTheme::inter(12), AppColors::paleGreenText, nullptr,
                                Qt::AlignCenter));
    col->addWidget(pass, 0, Qt::AlignHCenter);

    auto *hint = new QHBoxLayout;
    // Equal stretches on both sides keep the icon and the hint together in the middle.
    hint->addStretch(1);
    hint->addWidget(new IconView(QStringLiteral("photo_camera"), 16, AppColors::greyText));
    hint->addWidget(makeLabel(QStringLiteral("Present this QR at circulation desks for checkout & return"),
                              AppTheme::inter(12), AppColors::greyText));
    hint->addStretch(1);
    col->addLayout(hint);
    auto *close = new AppButton(QStringLiteral("Close"), AppButton::Variant::text);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &AppButton::clicked, this, &BottomSheet::dismiss);
    col->addWidget(close);
}

// Creates the sheet and opens it in one step. The returned pointer is for reaching the open sheet,
// not for owning it: because the sheet deletes itself, a caller must not delete it or keep using
// it after closing.
MemberDigitalIdCardModal *MemberDigitalIdCardModal::show(QWidget *anchor, const Profile &profile)
{
    auto *sheet = new MemberDigitalIdCardModal(anchor, profile);
    sheet->open();
    return sheet;
}

QString MemberDigitalIdCardModal::roleBadge() const
{
    // A two-way choice: a role other than student reads FACULTY.
    return m_profile.role == UserRole::student ? QStringLiteral("STUDENT") : QStringLiteral("FACULTY");
}

QString MemberDigitalIdCardModal::idLine() const
{
    // The dash stands in for an empty ID only; other IDs are capitalised for display, while the
    // stored value is left alone.
    return QStringLiteral("ID: ") +
           (m_profile.libraryId.isEmpty() ? QStringLiteral("-") : m_profile.libraryId.toUpper());
}

QString MemberDigitalIdCardModal::nameLine() const
{
    // The fallback keeps the name row filled when the profile has no name.
    return m_profile.fullName.isEmpty() ? QStringLiteral("Library Member") : m_profile.fullName;
}

QString MemberDigitalIdCardModal::departmentLine() const
{
    // The department leads the line, so a batch year without one is not shown. A missing
    // department and one made of spaces both give an empty result, which the constructor takes as
    // no row.
    if (!m_profile.department || m_profile.department->trimmed().isEmpty())
        return {};
    QString line = *m_profile.department;
    // "Physics" with batch "2021" becomes "Physics • Batch 2021"; without a batch year the
    // department stands alone.
    if (m_profile.batchYear)
        line += QStringLiteral(" • Batch ") + *m_profile.batchYear;
    return line;
}
