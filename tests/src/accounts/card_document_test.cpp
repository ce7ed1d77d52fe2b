// The library ID card document read back with the poppler tools: information, pages, fonts,
// one embedded template per page, the page texts, and the QR code decoded from a rendered page.
#include "async/exception.h"
#include "async/testing.h"
#include "core/config/app_assets.h"
#include "features/admin/utils/library_id_card_generator.h"
#include "qr_decode.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Card = LibraryIdCardGenerator;

namespace {

// The batch year 2026 and the creation year 2025 differ, so a date on the card shows which of the
// two it was taken from.
Profile member(const QString &libraryId, const QString &name, UserRole role = UserRole::student)
{
    Profile p;
    p.id = QStringLiteral("id-") + libraryId;
    p.libraryId = libraryId;
    p.fullName = name;
    p.role = role;
    p.department = QStringLiteral("Computer Science");
    p.batchYear = QStringLiteral("2026");
    p.createdAt = QDateTime(QDate(2025, 8, 15), QTime(10, 0), Qt::LocalTime);
    return p;
}

// Keeps one document on disk, since the poppler tools work on files. The directory and everything
// rendered into it vanish with the object.
class PdfFile {
public:
    // The QFile closes when the constructor ends, which flushes the bytes before a tool opens the
    // file.
    explicit PdfFile(const QByteArray &bytes)
    {
        path = dir.filePath(QStringLiteral("card.pdf"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // Appends the document after the given options and returns what the tool prints. A tool that
    // cannot start yields an empty string, which then fails the caller's checks.
    QString run(const QString &tool, QStringList args = {}) const
    {
        QProcess p;
        args << path;
        // Without the dash pdftotext writes a text file beside the document and prints nothing.
        if (tool == QLatin1String("pdftotext"))
            args << QStringLiteral("-");
        p.start(tool, args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Pages count from 1; first and last are the same page, so texts of neighbouring pages cannot
    // satisfy a check.
    QString pageText(int page) const
    {
        return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page),
                                                 QStringLiteral("-l"), QString::number(page)});
    }
    // The page rendered at `dpi`.
    QImage render(int page, int dpi) const
    {
        // With -singlefile the tool adds no page number, so the result is page.png. A later render
        // overwrites it, but the earlier QImage has been loaded by then. If the tool fails on the
        // first render, the image is null.
        const QString stem = dir.filePath(QStringLiteral("page"));
        QProcess p;
        p.start(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                 QString::number(page), QStringLiteral("-l"), QString::number(page),
                 QStringLiteral("-singlefile"), path, stem});
        p.waitForFinished(60000);
        return QImage(stem + QStringLiteral(".png"));
    }
    QTemporaryDir dir;
    QString path;
};

// Reads one line of pdfinfo output: "Pages:   2" gives "2" for the key "Pages". The colon keeps
// that key from matching "Page size". The key goes into the pattern unescaped, so it must be plain
// text; a missing key gives an empty string.
QString infoField(const QString &info, const QString &key)
{
    const QRegularExpression re(QStringLiteral("^") + key + QStringLiteral(":\\s*(.*)$"),
                                QRegularExpression::MultilineOption);
    return re.match(info).captured(1).trimmed();
}

class CardDocument : public ::testing::Test {
protected:
    void SetUp() override { AppAssets::setPath(QStringLiteral(PAGORA_SOURCE_ASSETS)); }
    // Clears the path even after a test that pointed it elsewhere, as Failures does.
    void TearDown() override { AppAssets::setPath(QString()); }
};

// Records what it was asked to save and answers with a set result.
class RecordingSaver : public FileSaverService {
public:
    // Names and extensions grow by one entry per call, while saved keeps just the latest bytes.
    QCoro::Task<FileSaveResult> saveBytesToDownloads(QString fileName, QByteArray bytes,
                                                     QString extension) override
    {
        names << fileName;
        extensions << extension;
        saved = bytes;
        co_return answer;
    }
    // The cards are saved as bytes, so a flow that came through here would get a failure back.
    QCoro::Task<FileSaveResult> saveCsvToDownloads(QString, QString) override
    {
        co_return FileSaveResult::failure(QStringLiteral("unused"));
    }
    QStringList names, extensions;
    QByteArray saved;
    FileSaveResult answer = FileSaveResult::succeeded(QStringLiteral("x.pdf"), QStringLiteral("/tmp/x.pdf"));
};

TEST_F(CardDocument, SingleCardInformationPagesFontsAndImages)
{
    const PdfFile file(
        pagora::testing::runTask(Card::generateIndividualCardBytes(member("2026lib01", "Ayesha Khan"))));
    const QString info = file.run(QStringLiteral("pdfinfo"));
    // The title keeps the ID as stored, in lower case, while the printed card shows it in
    // capitals.
    EXPECT_EQ(infoField(info, QStringLiteral("Title")), "Pagora ID Card - 2026lib01");
    EXPECT_EQ(infoField(info, QStringLiteral("Author")), "Orvianta Campus Central Library");
    EXPECT_EQ(infoField(info, QStringLiteral("Pages")), "2");
    // The same proportions as the template image checked below: 972 x 612 pixels is four times 243
    // x 153 points.
    EXPECT_EQ(infoField(info, QStringLiteral("Page size")), "243 x 153 pts");
    EXPECT_FALSE(infoField(info, QStringLiteral("CreationDate")).isEmpty());

    // Header, rule, then one row per font: none embedded, only the two Helvetica faces.
    const QStringList fonts = file.run(QStringLiteral("pdffonts")).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString &row : fonts) {
        const QStringList cols = row.simplified().split(' ');
        EXPECT_TRUE(cols.first() == "Helvetica" || cols.first() == "Helvetica-Bold") << row.toStdString();
        // Counted from the end, because the type column can hold a space, as in "Type 1". The last
        // five cells are emb, sub, uni and the two numbers of the object ID.
        EXPECT_EQ(cols.at(cols.size() - 5), "no") << row.toStdString(); // emb
    }

    // One full-size template image per page.
    const QStringList images = file.run(QStringLiteral("pdfimages"), {QStringLiteral("-list")})
                                   .split('\n', Qt::SkipEmptyParts)
                                   .mid(2);
    ASSERT_EQ(images.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Columns of pdfimages -list: page first, then width, height and colour at 3, 4 and 5.
        const QStringList cols = images[i].simplified().split(' ');
        EXPECT_EQ(cols[0], QString::number(i + 1));
        EXPECT_EQ(cols[3], "972");
        EXPECT_EQ(cols[4], "612");
        EXPECT_EQ(cols[5], "rgb");
    }
}

TEST_F(CardDocument, PagesCarryTheMembersTextsAndDates)
{
    const PdfFile file(
        pagora::testing::runTask(Card::generateIndividualCardBytes(member("2026lib01", "Ayesha Khan"))));
    // simplified() turns line breaks and runs of blanks into single spaces, so a phrase that wraps
    // on the card is still found.
    const QString front = file.pageText(1).simplified();
    for (const char *text :
         {"Ayesha Khan", "STUDENT", "2026LIB01", "DEPARTMENT", "Computer Science", "BATCH / YEAR", "2026"})
        EXPECT_TRUE(front.contains(QLatin1String(text))) << text << " in " << front.toStdString();
    const QString back = file.pageText(2).simplified();
    // Batch 2026 with createdAt's 15 August: registered 15 Aug 2026, valid until 15 Aug 2028.
    for (const char *text : {"MEMBERSHIP VALID UNTIL", "15 Aug 2028", "MEMBER ID", "2026LIB01",
                             "property of Orvianta Campus Central Library.", "book borrowing and clearance.",
                             "Report lost cards immediately to the Chief Librarian desk."})
        EXPECT_TRUE(back.contains(QLatin1String(text))) << text << " in " << back.toStdString();
}

TEST_F(CardDocument, FrontFollowsTheProfile)
{
    // Texts in present are compared without regard to case, so "SARA ALI" matches either spelling.
    // Texts in absent are compared exactly, as captions and roles are printed in capitals.
    struct Case {
        const char *name;
        Profile profile;
        QStringList present, absent;
    };
    Profile blankName = member("2026lib02", "   ");
    Profile noDepartment = member("2026lib03", "Omar Farooq");
    // Blanks alone must count as no department; otherwise the caption would stand over an empty
    // line.
    noDepartment.department = QStringLiteral("  ");
    Profile noBatch = member("2026lib04", "Sara Ali");
    noBatch.batchYear = QStringLiteral(" ");
    // The unset value, next to the blank one above: both have to drop the caption.
    noBatch.department.reset();
    const Case cases[] = {
        {"blankNameIsLibraryMember", blankName, {"Library Member"}, {}},
        {"blankDepartmentLeftOut", noDepartment, {"BATCH / YEAR"}, {"DEPARTMENT"}},
        {"neitherCaption", noBatch, {"SARA ALI", "2026LIB04"}, {"DEPARTMENT", "BATCH / YEAR"}},
        {"adminIsFaculty",
         member("adm01", "Head Librarian", UserRole::admin),
         {"FACULTY", "ADM01"},
         {"STUDENT"}},
        {"idWithDotUpperCase", member("fac.07 x", "Dr Noor", UserRole::faculty), {"FAC.07 X", "FACULTY"}, {}},
    };
    for (const Case &c : cases) {
        const PdfFile file(pagora::testing::runTask(Card::generateIndividualCardBytes(c.profile)));
        const QString front = file.pageText(1).simplified();
        for (const QString &t : c.present)
            EXPECT_TRUE(front.contains(t, Qt::CaseInsensitive)) << c.name << ": " << t.toStdString();
        for (const QString &t : c.absent)
            EXPECT_FALSE(front.contains(t)) << c.name << ": " << t.toStdString();
    }
}

TEST_F(CardDocument, RenderedFrontDecodesToThePayload)
{
    // The blanks around the ID must not reach the code, or a scan would not match the stored ID.
    // Unlike the printed text, the payload keeps lower case.
    Profile p = member("  2026lib01 ", "Ayesha Khan");
    const PdfFile file(pagora::testing::runTask(Card::generateIndividualCardBytes(p)));
    // At 300 dpi the 243 points of width become about 1012 pixels, since a point is 1/72 inch.
    const QImage page = file.render(1, 300);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(decodeQr(page), R"({"lib_id":"2026lib01"})");
    // The back carries no code.
    EXPECT_TRUE(decodeQr(file.render(2, 300)).isEmpty());
}

// Counting from 0, member k owns pages 2k + 1 (front) and 2k + 2 (back), so three members make six
// pages.
TEST_F(CardDocument, BulkDocumentKeepsTheListOrder)
{
    const QList<Profile> members = {member("2026lib01", "First Member"), member("2026lib02", "Second Member"),
                                    member("2026lib03", "Third Member")};
    const PdfFile file(pagora::testing::runTask(Card::generateBulkCardBytes(members)));
    const QString info = file.run(QStringLiteral("pdfinfo"));
    EXPECT_EQ(infoField(info, QStringLiteral("Title")), "Pagora Bulk ID Cards");
    EXPECT_EQ(infoField(info, QStringLiteral("Pages")), "6");
    const QStringList images = file.run(QStringLiteral("pdfimages"), {QStringLiteral("-list")})
                                   .split('\n', Qt::SkipEmptyParts)
                                   .mid(2);
    ASSERT_EQ(images.size(), 6);
    // One image on every page, in page order; a template missing from one page and doubled on
    // another would break the sequence.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(images[i].simplified().split(' ').first(), QString::number(i + 1));
    const char *names[] = {"First Member", "Second Member", "Third Member"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(file.pageText(2 * k + 1).contains(QLatin1String(names[k]))) << k;
        // The ID is looked for on the back and the name on the front, so swapped or mixed-up sides
        // of two members fail.
        EXPECT_TRUE(file.pageText(2 * k + 2).contains(QStringLiteral("2026LIB0%1").arg(k + 1))) << k;
    }
    // Page 5 is the front for k = 2, the third member.
    EXPECT_EQ(decodeQr(file.render(5, 300)), R"({"lib_id":"2026lib03"})");
}

TEST_F(CardDocument, SavingPassesNamesAndResultsThrough)
{
    auto saver = std::make_shared<RecordingSaver>();
    FileSaveResult r =
        pagora::testing::runTask(Card::downloadIndividualCard(saver, member("2026.lib 01", "Ayesha Khan")));
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.fileName, "x.pdf");
    ASSERT_EQ(saver->names.size(), 1);
    // The dot and the space both become underscores, so "2026.lib 01" turns into 2026_lib_01. The
    // name carries no extension; that travels as its own argument.
    EXPECT_EQ(saver->names[0], "Vesko_ID_Card_2026_lib_01");
    EXPECT_EQ(saver->extensions[0], "pdf");
    EXPECT_TRUE(saver->saved.startsWith("%PDF-"));

    // The saver's refusal has to come back with its text unchanged, as the screen shows it to the
    // user.
    saver->answer = FileSaveResult::failure(QStringLiteral("Disk full"));
    r = pagora::testing::runTask(
        Card::downloadBulkCards(saver, {member("2026lib01", "A"), member("2026lib02", "B")}));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.errorMessage, "Disk full");
    // Index 1 because the recorder still holds the first call's name. The combined file is named
    // after the day, not after a member.
    EXPECT_EQ(saver->names[1], "Vesko_Bulk_ID_Cards_" + QDate::currentDate().toString("yyyy-MM-dd"));
}

// Through the real saver into a Downloads folder of a throwaway home.
TEST_F(CardDocument, SavingTwiceKeepsBothFiles)
{
    QTemporaryDir root;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Both variables matter: Qt on Linux looks for the Downloads folder in the user-dirs file of
    // the config directory and falls back to the one under HOME.
    qputenv("HOME", root.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
    QDir(root.path()).mkpath(QStringLiteral("Downloads"));
    auto saver = std::make_shared<DirectDownloadsFileSaverService>();
    const FileSaveResult first =
        pagora::testing::runTask(Card::downloadIndividualCard(saver, member("2026lib01", "A")));
    const FileSaveResult second =
        pagora::testing::runTask(Card::downloadIndividualCard(saver, member("2026lib01", "A")));
    // Done before the ASSERT lines, which leave the test at once on failure and would hand the
    // throwaway home to later tests.
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    ASSERT_TRUE(first.success) << first.errorMessage.value_or(QString()).toStdString();
    ASSERT_TRUE(second.success);
    EXPECT_EQ(first.fileName, "Vesko_ID_Card_2026lib01.pdf");
    // A taken name gets a number before its extension, so the first card is not overwritten.
    EXPECT_EQ(second.fileName, "Vesko_ID_Card_2026lib01_2.pdf");
    // Reads the second file back from disk and counts its pages, so a cut-off or empty copy fails
    // as well.
    const PdfFile saved([&] {
        QFile f(root.filePath(QStringLiteral("Downloads/Vesko_ID_Card_2026lib01_2.pdf")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    EXPECT_EQ(infoField(saved.run(QStringLiteral("pdfinfo")), QStringLiteral("Pages")), "2");
}

TEST_F(CardDocument, Failures)
{
    auto saver = std::make_shared<RecordingSaver>();
    // An empty list fails before any template is read.
    AppAssets::setPath(QStringLiteral("/nonexistent-assets"));
    const FileSaveResult empty = pagora::testing::runTask(Card::downloadBulkCards(saver, {}));
    EXPECT_FALSE(empty.success);
    // The assets path is already broken at this point, so getting this message and no exception
    // shows which check comes first.
    EXPECT_EQ(empty.errorMessage, "No members selected for bulk generation.");

    // Missing templates raise and save nothing.
    EXPECT_THROW(pagora::testing::runTask(Card::downloadIndividualCard(saver, member("2026lib01", "A"))),
                 pagora::Exception);
    EXPECT_THROW(pagora::testing::runTask(Card::downloadBulkCards(saver, {member("2026lib01", "A")})),
                 pagora::Exception);
    // The document is built before the saver is asked, so a failed build leaves no file name
    // behind.
    EXPECT_TRUE(saver->names.isEmpty());

    // A template the writer cannot decode raises.
    PdfDocument doc(QStringLiteral("t"));
    // The template bytes are handed in directly, so the broken assets path plays no part and the
    // exception comes from decoding.
    EXPECT_THROW(Card::addCardPages(doc, member("2026lib01", "A"), "not a png", "not a png",
                                    QDateTime::currentDateTime()),
                 pagora::Exception);
}

} // namespace
