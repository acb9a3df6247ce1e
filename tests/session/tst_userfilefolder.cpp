// The user's private folder for the files the module leaves for its user, and the owner-only
// files written into it.

#include <session/sessionerror.h>
#include <session/userfilefolder.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using kovar::session::SessionError;
using kovar::session::UserFileFolder;

namespace {

// lstat reports a link itself, not its target. A missing path yields 0, and the 07777 mask keeps
// the permission and special bits while dropping the file-type bits.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Returns a marker instead of empty bytes, so a missing file never compares equal to empty
// content.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class tst_UserFileFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void folderIsTheUsersAlone_data();
    void folderIsTheUsersAlone();
    void filesAreOwnerOnlyAndReplaceLinks();

private:
    QString sharedFolder() const { return m_shared->path(); }
    // The folder expected when no usable runtime folder exists; for effective uid 1000 it is
    // <shared>/kovar-1000.
    QString fallbackFolder() const { return QDir(sharedFolder()).filePath(QStringLiteral("kovar-%1").arg(::geteuid())); }

    std::unique_ptr<QTemporaryDir> m_shared;  // stands for the system's temporary folder
    std::unique_ptr<QTemporaryDir> m_runtime; // a candidate runtime folder
    // The caller's TMPDIR and XDG_RUNTIME_DIR, restored in cleanup.
    QByteArray m_tmpdir;
    QByteArray m_runtimeDir;
};

void tst_UserFileFolder::init()
{
    m_shared = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_shared->isValid() && m_runtime->isValid());
    m_tmpdir = qgetenv("TMPDIR");
    m_runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    // TMPDIR points at the test's folder and XDG_RUNTIME_DIR is removed, so each row starts with
    // only the fallback in play.
    qputenv("TMPDIR", sharedFolder().toUtf8());
    qunsetenv("XDG_RUNTIME_DIR");
}

void tst_UserFileFolder::cleanup()
{
    qputenv("TMPDIR", m_tmpdir);
    // An unset variable is left unset, not set empty.
    if (m_runtimeDir.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", m_runtimeDir);
    // A folder made another user's or read-only must still go.
    ::chmod(QFile::encodeName(fallbackFolder()).constData(), 0700);
    // Each QTemporaryDir removes its folder when destroyed.
    m_shared.reset();
    m_runtime.reset();
}

void tst_UserFileFolder::folderIsTheUsersAlone_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("expected"); // "fallback", "runtime" or the refusal's reason
    QTest::newRow("made in the temporary folder") << "none" << "fallback";
    QTest::newRow("an own folder others may enter is closed") << "open" << "fallback";
    QTest::newRow("a link in its place") << "link" << "não é uma pasta";
    QTest::newRow("a file in its place") << "file" << "não é uma pasta";
    QTest::newRow("another user's folder") << "foreign" << "pertence a outro usuário";
    QTest::newRow("a private runtime folder") << "runtime" << "runtime";
    QTest::newRow("a runtime folder others may enter is passed over") << "open runtime" << "fallback";
}

void tst_UserFileFolder::folderIsTheUsersAlone()
{
    QFETCH(QString, situation);
    QFETCH(QString, expected);
    const QByteArray fallback = QFile::encodeName(fallbackFolder());
    // The target a planted link points at; it must stay empty, proving nothing was made through
    // the link.
    const QString elsewhere = QDir(sharedFolder()).filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    if (situation == QLatin1String("open")) {
        QCOMPARE(::mkdir(fallback.constData(), 0700), 0);
        // chmod after mkdir, because the umask could strip the open bits from mkdir's mode.
        QCOMPARE(::chmod(fallback.constData(), 0777), 0);
    } else if (situation == QLatin1String("link")) {
        QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(), fallback.constData()), 0);
    } else if (situation == QLatin1String("file")) {
        QFile file(fallbackFolder());
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (situation == QLatin1String("foreign")) {
        // Only root can give a folder away; as another user, another user's folder is at hand.
        if (::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QCOMPARE(::mkdir(fallback.constData(), 0700), 0);
        // Hands the folder to a different user and group.
        QCOMPARE(::chown(fallback.constData(), 65534, 65534), 0);
    } else if (situation == QLatin1String("runtime") || situation == QLatin1String("open runtime")) {
        // A runtime folder of mode 0700 is accepted; one of 0755 is passed over for the fallback.
        QCOMPARE(::chmod(QFile::encodeName(m_runtime->path()).constData(), situation == QLatin1String("runtime") ? 0700 : 0755), 0);
        qputenv("XDG_RUNTIME_DIR", m_runtime->path().toUtf8());
    }

    QString folder;
    QString refusal;
    try {
        // A refusal arrives as a SessionError whose message gives the reason.
        folder = UserFileFolder::path();
    } catch (const SessionError &error) {
        refusal = error.message();
    }
    if (expected == QLatin1String("fallback") || expected == QLatin1String("runtime")) {
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        // The runtime case yields a kovar subfolder inside the runtime folder.
        const QString wanted = expected == QLatin1String("runtime") ? QDir(m_runtime->path()).filePath(QStringLiteral("kovar"))
                                                                    : fallbackFolder();
        QCOMPARE(folder, wanted);
        // Even the folder found open is expected back at 0700.
        QCOMPARE(modeOf(folder), mode_t(0700));
        QVERIFY(QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink());
        QCOMPARE(QFileInfo(folder).ownerId(), uint(::geteuid()));
    } else {
        QVERIFY2(refusal.contains(expected), qPrintable(refusal));
        // The refusal names the fallback path it rejected.
        QVERIFY2(refusal.contains(fallbackFolder()), qPrintable(refusal));
        // What was found is left as it was.
        QVERIFY(QDir(elsewhere).isEmpty());
    }
}

void tst_UserFileFolder::filesAreOwnerOnlyAndReplaceLinks()
{
    // A loose umask would otherwise leave new files readable by everybody.
    const mode_t umaskBefore = ::umask(0);
    const auto restoreUmask = qScopeGuard([&] { ::umask(umaskBefore); });
    const QString outside = QDir(sharedFolder()).filePath(QStringLiteral("alvo.txt"));
    {
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("alheio");
    }
    const QString folder = UserFileFolder::path();
    const QString name = QStringLiteral("Relatorio.pdf");
    // Plants a link, in the file's place, that points at the outside file.
    QCOMPARE(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(QDir(folder).filePath(name)).constData()), 0);

    const QString written = UserFileFolder::writeFile(name, "primeiro");
    QCOMPARE(written, QDir(folder).filePath(name));
    // The link is replaced by a real file with the new content, and the outside file is untouched.
    QVERIFY(!QFileInfo(written).isSymLink());
    QCOMPARE(contentOf(written), QByteArray("primeiro"));
    QCOMPARE(modeOf(written), mode_t(0600));
    QCOMPARE(contentOf(outside), QByteArray("alheio"));

    // A second write returns the same path and replaces the content.
    QCOMPARE(UserFileFolder::writeFile(name, "segundo"), written);
    QCOMPARE(contentOf(written), QByteArray("segundo"));
    // Nothing but the file itself is left behind.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{name});
}

QTEST_GUILESS_MAIN(tst_UserFileFolder)
#include "tst_userfilefolder.moc"
