#include "userfilefolder.h"

#include "sessionerror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace kovar::session {

namespace {

constexpr mode_t OwnerOnly = S_IRWXU;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The session's runtime folder, when it is what the desktop standard promises: a folder of the
// user that nobody else may enter.
QString privateRuntimeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !runtime.startsWith('/'))
        return QString();
    struct stat info {};
    if (::lstat(runtime.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()
        || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QString();
    return QString::fromLocal8Bit(runtime);
}

QString folderPath()
{
    const QString runtime = privateRuntimeFolder();
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(QStringLiteral("kovar"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("kovar-%1").arg(::geteuid()));
}

[[noreturn]] void refuse(const QString &folder, const QString &reason)
{
    throw SessionError(QStringLiteral("A pasta particular \"%1\" não pode ser usada: %2.")
                           .arg(QDir::toNativeSeparators(folder), reason));
}

// Creates the folder owner-only, or checks the one found: a real folder (not a link) of this
// user. Rights that let others in are taken back; it is the user's own folder.
void makePrivate(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), OwnerOnly) != 0 && errno != EEXIST)
        refuse(folder, systemError(errno));
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        refuse(folder, systemError(errno));
    if (!S_ISDIR(info.st_mode))
        refuse(folder, QStringLiteral("não é uma pasta"));
    if (info.st_uid != ::geteuid())
        refuse(folder, QStringLiteral("pertence a outro usuário"));
    if ((info.st_mode & 07777) != OwnerOnly && ::chmod(name.constData(), OwnerOnly) != 0)
        refuse(folder, systemError(errno));
}

} // namespace

QString UserFileFolder::path()
{
    const QString folder = folderPath();
    makePrivate(folder);
    return folder;
}

QString UserFileFolder::writeFile(const QString &fileName, const QByteArray &content)
{
    const QString folder = path();
    const QString target = QDir(folder).filePath(fileName);
    // A temporary file is created owner-only under a short name nobody else picks (the file's own
    // name may already use all the bytes a name may have).
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral(".kovar-XXXXXX")));
    if (!file.open())
        throw SessionError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                               .arg(QDir::toNativeSeparators(target), file.errorString()));
    if (file.write(content) != content.size() || !file.flush())
        throw SessionError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                               .arg(QDir::toNativeSeparators(target), file.errorString()));
    file.close();
    // rename() replaces the name itself, a link of that name included, never what it points to.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        throw SessionError(QStringLiteral("Não foi possível substituir o arquivo \"%1\": %2")
                               .arg(QDir::toNativeSeparators(target), systemError(errno)));
    file.setAutoRemove(false);
    return target;
}

} // namespace kovar::session
