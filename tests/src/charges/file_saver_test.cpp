// The Downloads saver: names, the folder chain, encoding and refusals, in a temporary home.
#include "async/testing.h"
#include "features/admin/services/file_saver_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a temporary home and configuration folder, and HOME and XDG_CONFIG_HOME point
// there while it runs, so the saver resolves its folders inside the temporary directory.
class FileSaverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagora::testing::ensureApplication();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its temporary directory.
        ASSERT_TRUE(root.isValid());
        home = root.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        QDir().mkpath(root.filePath(QStringLiteral("config")));
        // The old values must be read before the two qputenv calls below overwrite them; TearDown
        // writes them back.
        oldHome = qgetenv("HOME");
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
        // This only names the folder. It is not created here, so a test that wants the XDG folder
        // to be found has to make it first.
        setXdgDownloads(QStringLiteral("$HOME/Fetched"));
    }
    // The environment belongs to the whole process, so later tests would otherwise inherit paths
    // into a directory that is deleted with this fixture.
    void TearDown() override
    {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    // Rewrites the whole file, so a second call replaces the first setting. "$HOME" is written
    // literally and left for the reader to expand, which means a later change of HOME also changes
    // what the entry refers to. Documents always points to "$HOME/Docs".
    void setXdgDownloads(const QString &value)
    {
        QFile dirs(root.filePath(QStringLiteral("config/user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dirs.write(QStringLiteral("XDG_DOWNLOAD_DIR=\"%1\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n")
                       .arg(value)
                       .toUtf8());
    }
    FileSaveResult saveBytes(const QString &name, const QByteArray &bytes, const QString &ext)
    {
        return pagora::testing::runTask(saver.saveBytesToDownloads(name, bytes, ext));
    }
    // The marker for a file that cannot be opened differs from the empty result of an empty file,
    // so a comparison cannot confuse the two.
    QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Creates an empty file, or empties an existing one. ASSERT_TRUE returns from this helper
    // only, not from the calling test, and needs the void return type.
    void touch(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // QTemporaryDir deletes the directory and its contents when the fixture is destroyed, which is
    // after TearDown.
    QTemporaryDir root;
    QString home;
    QByteArray oldHome, oldConfig;
    DirectDownloadsFileSaverService saver;
};

// The cases share one folder and their files pile up, so each uses a base name of its own. A new
// case that reuses a name would be given a number.
TEST_F(FileSaverTest, NamesTheFileAsRequested)
{
    const QString folder = home + QStringLiteral("/Fetched");
    QDir().mkpath(folder);
    struct Case {
        const char *label;
        QString requested;
        QString extension;
        QStringList existing;
        QString expected;
    };
    // An extension already present is matched without regard to case and written as requested:
    // "Report.CSV" with "csv" becomes "Report.csv". Numbering starts at _2 and only when the plain
    // name is taken, so c_2.pdf alone does not stop c.pdf from being used.
    const QList<Case> cases = {
        {"extension not repeated",
         QStringLiteral("report.csv"),
         QStringLiteral("csv"),
         {},
         QStringLiteral("report.csv")},
        {"upper-case extension dropped",
         QStringLiteral("Report.CSV"),
         QStringLiteral("csv"),
         {},
         QStringLiteral("Report.csv")},
        {"other extension kept",
         QStringLiteral("data.txt"),
         QStringLiteral("csv"),
         {},
         QStringLiteral("data.txt.csv")},
        {"leading point ignored",
         QStringLiteral("bundle"),
         QStringLiteral(".zip"),
         {},
         QStringLiteral("bundle.zip")},
        {"trimmed outside only",
         QStringLiteral("  my file  "),
         QStringLiteral("pdf"),
         {},
         QStringLiteral("my file.pdf")},
        {"taken name numbered",
         QStringLiteral("a.pdf"),
         QStringLiteral("pdf"),
         {QStringLiteral("a.pdf")},
         QStringLiteral("a_2.pdf")},
        {"next number",
         QStringLiteral("b.pdf"),
         QStringLiteral("pdf"),
         {QStringLiteral("b.pdf"), QStringLiteral("b_2.pdf")},
         QStringLiteral("b_3.pdf")},
        {"plain name free again",
         QStringLiteral("c.pdf"),
         QStringLiteral("pdf"),
         {QStringLiteral("c_2.pdf")},
         QStringLiteral("c.pdf")},
    };
    for (const Case &c : cases) {
        // The files put in place are empty, so finding "x" later proves that the bytes went to the
        // expected name.
        for (const QString &e : c.existing)
            touch(folder + QLatin1Char('/') + e);
        const FileSaveResult r = saveBytes(c.requested, QByteArray("x"), c.extension);
        ASSERT_TRUE(r.success) << c.label << ": " << r.errorMessage.value_or(QString()).toStdString();
        EXPECT_EQ(r.fileName, c.expected) << c.label;
        EXPECT_EQ(r.filePath, folder + QLatin1Char('/') + c.expected) << c.label;
        EXPECT_FALSE(r.errorMessage) << c.label;
        EXPECT_EQ(contents(folder + QLatin1Char('/') + c.expected), QByteArray("x")) << c.label;
    }
    // The loop has left a.pdf and a_2.pdf in the folder, so the next free name is a_3.pdf.
    EXPECT_EQ(DirectDownloadsFileSaverService::resolveUniqueFilename(QStringLiteral("a.pdf"), folder,
                                                                     QStringLiteral("pdf")),
              QStringLiteral("a_3.pdf"));
}

// The candidates are taken away one by one, so each check rests on the folders left by the step
// before it.
TEST_F(FileSaverTest, FolderChain)
{
    // Both Downloads candidates exist: the XDG one wins.
    QDir().mkpath(home + QStringLiteral("/Fetched"));
    QDir().mkpath(home + QStringLiteral("/Downloads"));
    EXPECT_EQ(DirectDownloadsFileSaverService::resolveDownloadsDirectory(),
              home + QStringLiteral("/Fetched"));

    // The XDG folder is missing: the home's Downloads.
    setXdgDownloads(QStringLiteral("$HOME/Elsewhere"));
    // "Fetched" still exists on disk but the settings no longer name it, so it must not be chosen.
    EXPECT_EQ(DirectDownloadsFileSaverService::resolveDownloadsDirectory(),
              home + QStringLiteral("/Downloads"));

    // Neither: Documents, created.
    QDir(home + QStringLiteral("/Downloads")).removeRecursively();
    // "Docs" comes from the documents entry of the same settings file. No step has created it, so
    // a successful save shows that it was made along the way.
    const FileSaveResult r = saveBytes(QStringLiteral("doc"), QByteArray("pdf"), QStringLiteral("pdf"));
    ASSERT_TRUE(r.success) << r.errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(r.filePath, home + QStringLiteral("/Docs/doc.pdf"));
    EXPECT_EQ(contents(home + QStringLiteral("/Docs/doc.pdf")), QByteArray("pdf"));
}

TEST_F(FileSaverTest, NoUsableFolderIsAFailureResult)
{
    // A home that is a plain file: no folder can be found or created under it.
    const QString fileHome = root.filePath(QStringLiteral("not-a-folder"));
    touch(fileHome);
    // The settings file lies outside the home and stays readable; only the "$HOME" in its entries
    // now leads to a plain file.
    qputenv("HOME", fileHome.toUtf8());
    setXdgDownloads(QStringLiteral("$HOME/Fetched"));
    const FileSaveResult r = saveBytes(QStringLiteral("x"), QByteArray("1"), QStringLiteral("pdf"));
    EXPECT_FALSE(r.success);
    EXPECT_FALSE(r.fileName);
    EXPECT_FALSE(r.filePath);
    // The optional is dereferenced below, so an absent message must end the test here.
    ASSERT_TRUE(r.errorMessage);
    EXPECT_TRUE(r.errorMessage->contains(QStringLiteral("Could not resolve or access Downloads folder: ")))
        << r.errorMessage->toStdString();
}

TEST_F(FileSaverTest, CsvIsUtf8WithoutByteOrderMark)
{
    QDir().mkpath(home + QStringLiteral("/Fetched"));
    // The text mixes both kinds of line ending with a character outside ASCII, so the byte
    // comparison below would reveal a translated line ending or another encoding.
    const QString text = QStringLiteral("Amount\r\n\u20B9150.50\n");
    const FileSaveResult r = pagora::testing::runTask(saver.saveCsvToDownloads(QStringLiteral("fees"), text));
    ASSERT_TRUE(r.success);
    EXPECT_EQ(r.fileName, QStringLiteral("fees.csv"));
    const QByteArray bytes = contents(*r.filePath);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes, text.toUtf8());
}

TEST_F(FileSaverTest, OwnerOnlyCsvIsCreatedUnreadableByOthers)
{
    QDir().mkpath(home + QStringLiteral("/Fetched"));
    const FileSaveResult r = pagora::testing::runTask(
        saver.saveOwnerOnlyCsvToDownloads(QStringLiteral("secrets"), QStringLiteral("a,b")));
    ASSERT_TRUE(r.success);
    EXPECT_EQ(r.fileName, QStringLiteral("secrets.csv"));
    // Qt reports the owner's rights and the current user's rights as separate flags. The user
    // flags are masked out, so what remains must be the owner's read and write alone; any bit for
    // the group or others breaks the equality.
    EXPECT_EQ(QFile(*r.filePath).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(contents(*r.filePath), QByteArray("a,b"));
}

TEST_F(FileSaverTest, SavesOfOneNameNeverShareAFile)
{
    QDir().mkpath(home + QStringLiteral("/Fetched"));
    // Started together, awaited after: each gets a name of its own and keeps its bytes.
    auto first =
        saver.saveBytesToDownloads(QStringLiteral("same.pdf"), QByteArray("one"), QStringLiteral("pdf"));
    auto second =
        saver.saveBytesToDownloads(QStringLiteral("same.pdf"), QByteArray("two"), QStringLiteral("pdf"));
    // The tasks are moved into runTask, which gives up the local handles. Both saves were already
    // requested before either result is awaited.
    const FileSaveResult a = pagora::testing::runTask(std::move(first));
    const FileSaveResult b = pagora::testing::runTask(std::move(second));
    ASSERT_TRUE(a.success && b.success);
    // Only the difference is checked, so either save may end up with the plain name.
    EXPECT_NE(a.filePath, b.filePath);
    EXPECT_EQ(contents(*a.filePath), QByteArray("one"));
    EXPECT_EQ(contents(*b.filePath), QByteArray("two"));
}

TEST_F(FileSaverTest, RefusesAFolderSeparatorInTheName)
{
    QDir().mkpath(home + QStringLiteral("/Fetched"));
    // The backslash is refused as well, although Unix file systems accept it as an ordinary
    // character in a name.
    for (const QString &name : {QStringLiteral("../escape"), QStringLiteral("a\\b")}) {
        const FileSaveResult r = saveBytes(name, QByteArray("1"), QStringLiteral("pdf"));
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.errorMessage, QStringLiteral("Invalid file name: ") + name);
    }
    // From the "Fetched" folder, "../escape" would lead to this path in the home.
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/escape.pdf")));
}

TEST_F(FileSaverTest, FailedWriteLeavesNoPartialFile)
{
    QDir().mkpath(home + QStringLiteral("/Fetched"));
    // A read-only folder refuses the file; nothing stays behind.
    QFile::setPermissions(home + QStringLiteral("/Fetched"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const FileSaveResult r = saveBytes(QStringLiteral("ro"), QByteArray("1"), QStringLiteral("pdf"));
    // The rights are restored before any check can leave the test, so the folder is writable again
    // on every path.
    QFile::setPermissions(home + QStringLiteral("/Fetched"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // An account such as root ignores the permission bits and the save succeeds. The refusal
    // cannot be tested then, so the test is skipped rather than failed.
    if (r.success)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_TRUE(r.errorMessage);
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Fetched/ro.pdf")));
}

} // namespace
