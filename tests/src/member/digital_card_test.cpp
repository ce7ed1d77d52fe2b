// Builds member ID card modals, reads their texts back and decodes their QR image with ZXing, so
// the payload is checked by a real reader as well as by its bytes. A further test drags the sheet
// down and waits for it to be destroyed. The helpers make a profile from a library ID and role and
// turn an image into text. The define below has to stand before the ZXing header, because it makes
// the decoded text a UTF-8 std::string, which the helper returns.
#define ZX_USE_UTF8 1
#include "async/testing.h"
#include "core/config/motion.h"
#include "core/widgets/qr_code.h"
#include "features/member/widgets/member_digital_id_card.h"
#include "qt_print.h"

#include <QPointer>
#include <QSet>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

namespace {

std::string decode(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view borrows the pixels of grey, so grey has to outlive the read. The row stride is
    // passed because QImage pads rows to four bytes: a 181 pixel wide image has rows of 184 bytes.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    return ZXing::ReadBarcode(view, hints).text();
}

Profile profile(const QString &libraryId, UserRole role = UserRole::student)
{
    Profile p;
    p.id = QStringLiteral("p1");
    p.libraryId = libraryId;
    p.fullName = QStringLiteral("Amara Nwosu");
    p.role = role;
    return p;
}

TEST(MemberDigitalIdCard, QrHoldsThePayloadOnWholePixels)
{
    QWidget window;
    window.resize(420, 800);
    const MemberDigitalIdCardModal card(&window, profile(QStringLiteral("2025lib12")));
    EXPECT_EQ(MemberDigitalIdCardModal::qrPayload(profile(QStringLiteral("2025lib12"))),
              QByteArray(R"({"lib_id":"2025lib12"})"));
    ASSERT_TRUE(card.showsQr());
    EXPECT_EQ(card.qrImage().size(), QSize(180, 180));
    EXPECT_EQ(decode(card.qrImage()), std::string(R"({"lib_id":"2025lib12"})"));
    // Smoothed scaling would leave in-between shades at the module borders, so a third colour in
    // this set means the modules do not fall on whole pixels.
    QSet<QRgb> colours;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 180; ++x)
            colours.insert(card.qrImage().pixel(x, y));
    EXPECT_EQ(colours.size(), 2) << "no blended module edges";
    EXPECT_EQ(card.roleBadge(), QStringLiteral("STUDENT"));
    // The ID line is upper-cased for display, while the payload above keeps the case of the stored
    // ID.
    EXPECT_EQ(card.idLine(), QStringLiteral("ID: 2025LIB12"));

    // Quotes and other characters in the ID stay inside the JSON string.
    const QString odd = QStringLiteral("a\"b\\c");
    const std::optional<QrMatrix> qr = QrMatrix::encode(MemberDigitalIdCardModal::qrPayload(profile(odd)));
    ASSERT_TRUE(qr);
    // The ID a"b\c has to come back as a\"b\\c, with the quote and the backslash each escaped
    // once.
    EXPECT_EQ(QString::fromStdString(decode(renderQr(*qr, 180, 10, Qt::black, Qt::white))),
              QStringLiteral(R"({"lib_id":"a\"b\\c"})"));
}

TEST(MemberDigitalIdCard, Texts)
{
    QWidget window;
    const struct {
        const char *name;
        QString libraryId;
        UserRole role;
        bool qr;
        const char *id;
        const char *badge;
    } cases[] = {
        {"faculty", QStringLiteral("fac01"), UserRole::faculty, true, "ID: FAC01", "FACULTY"},
        {"unknown role reads as faculty", QStringLiteral("x1"), UserRole::unknown, true, "ID: X1", "FACULTY"},
        {"empty ID", QString(), UserRole::student, false, "ID: -", "STUDENT"},
        {"spaces only", QStringLiteral("   "), UserRole::student, false, "ID:    ", "STUDENT"},
    };
    // An empty ID shows a dash, but three spaces are printed as they are; neither gets a QR code.
    for (const auto &c : cases) {
        const MemberDigitalIdCardModal card(&window, profile(c.libraryId, c.role));
        EXPECT_EQ(card.showsQr(), c.qr) << c.name;
        EXPECT_EQ(card.idLine(), QString::fromLatin1(c.id)) << c.name;
        EXPECT_EQ(card.roleBadge(), QString::fromLatin1(c.badge)) << c.name;
    }
    Profile p = profile(QStringLiteral("a"));
    p.fullName.clear();
    p.batchYear = QStringLiteral("2025");
    const MemberDigitalIdCardModal noName(&window, p);
    EXPECT_EQ(noName.nameLine(), QStringLiteral("Library Member"));
    EXPECT_EQ(noName.departmentLine(), QString()) << "a batch year alone shows no line";
}

TEST(BottomSheetDrag, ClosesWhenPulledDownFarEnough)
{
    Motion::setReduceMotionForTesting(true);
    QWidget window;
    window.resize(420, 800);
    window.show();
    // QPointer turns null when the sheet is deleted, which is how the last wait sees the close.
    QPointer<MemberDigitalIdCardModal> sheet =
        MemberDigitalIdCardModal::show(&window, profile(QStringLiteral("k")));
    // The height is taken before any drag; a pull of 0.2 of it stays open and one of 0.5 closes.
    const int h = sheet->sheetPanel()->height();
    sheet->dragTo(h * 0.2);
    sheet->endDrag();
    EXPECT_TRUE(sheet->isOpen()) << "a short pull springs back";
    sheet->dragTo(h * 0.5);
    sheet->endDrag();
    pagora::testing::runUntil([&] { return sheet.isNull(); });
    // The motion override is process-wide, so it is handed back for later tests.
    Motion::setReduceMotionForTesting(std::nullopt);
}

} // namespace
