/*
 * Checks a picked file, stores it as an attachment row of a request, and writes stored attachments
 * back to the user's folder for viewing. Both paths report through an Outcome: refusals carry only
 * a user message, and successes set ok (and path when a copy was written). Every file name,
 * whether it is stored or written, first passes through safeBaseName, which cuts it to its last
 * path part, drops control characters and colons, and shortens it with fittedToNameLimit.
 */
#include "attachmentstore.h"

#include <purchasing/requestrules/requesteditorstatements.h>

#include <platform/db/query.h>
#include <session/helperroutines.h>
#include <session/sessionerror.h>
#include <session/userfilefolder.h>

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace kovar::purchasing {

namespace {

// The Outcome keeps ok false and path empty, so callers only show the message.
AttachmentStore::Outcome refused(const QString &message)
{
    AttachmentStore::Outcome outcome;
    outcome.message = message;
    return outcome;
}

// A file name holds at most 255 bytes on the systems the module runs on; a longer name (stored
// by another client, or of another system) keeps its extension and loses characters before it,
// a character made of two UTF-16 units as a whole.
QString fittedToNameLimit(const QString &name)
{
    // For example, a name of 296 "x" followed by ".pdf" is 300 bytes. The stem is chopped to 251
    // characters, so the result is 255 bytes.
    constexpr qsizetype NameLimit = 255;
    if (name.toUtf8().size() <= NameLimit)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 (".bashrc") or a tail longer than 16 units is not treated as an extension,
    // so the whole name is shortened from its end.
    const QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    QString stem = name.left(name.size() - extension.size());
    while (!stem.isEmpty() && (stem + extension).toUtf8().size() > NameLimit)
        stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
    return stem + extension;
}

} // namespace

QString AttachmentStore::safeBaseName(const QString &storedName)
{
    QString name = storedName;
    // Turning backslashes into slashes first lets section take "a.pdf" from "C:\docs\a.pdf" as
    // well as from "/docs/a.pdf".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    QString clean;
    // Colons are dropped with control characters, so "C:a.pdf" becomes "Ca.pdf".
    for (const QChar c : name)
        if (c.unicode() >= 0x20 && c != QLatin1Char(':'))
            clean.append(c);
    clean = clean.trimmed();
    // "." or ".." would name the folder itself or its parent, and an empty name names nothing.
    if (clean.isEmpty() || clean == QStringLiteral(".") || clean == QStringLiteral(".."))
        return QStringLiteral("anexo");
    return fittedToNameLimit(clean);
}

AttachmentStore::Outcome AttachmentStore::add(const QVariant &anoSolicitacao, const QVariant &numeroSolicitacao,
                                              const QString &filePath)
{
    const QFileInfo info(filePath);
    // A directory exists but is not a file, so it is refused here too.
    if (filePath.trimmed().isEmpty() || !info.exists() || !info.isFile())
        return refused(QStringLiteral("O arquivo \"%1\" não existe.").arg(filePath));
    // The size is checked before the file is opened, so an oversized file is never read.
    if (info.size() > MaxBytes)
        return refused(QStringLiteral("O arquivo \"%1\" tem %2 bytes e o limite de um anexo é de %3 bytes (20 MB).")
                           .arg(info.fileName(), QLocale(QLocale::Portuguese, QLocale::Brazil).toString(info.size()),
                                QLocale(QLocale::Portuguese, QLocale::Brazil).toString(MaxBytes)));
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(info.fileName(), file.errorString()));
    // Read at most one byte past the limit, in case the file grew since it was measured.
    const QByteArray content = file.read(MaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refused(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(info.fileName(), file.errorString()));
    // Only a file that grew after it was measured reaches this point with too many bytes.
    if (content.size() > MaxBytes)
        return refused(QStringLiteral("O arquivo \"%1\" passa do limite de um anexo (20 MB).").arg(info.fileName()));

    kovar::db::Query insert(QStringLiteral("Data_Base"));
    insert.setSql(RequestEditorStatements::anexoNovo());
    // The key comes from the sequence before the insert runs.
    insert.paramByName(QStringLiteral("id_solicitacao_compra_anexos"))
        .setAsInteger(qint64(kovar::session::ProximoSequencial(QStringLiteral("KOVAR_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS"))));
    insert.paramByName(QStringLiteral("ano_solicitacao")).setAsInteger(anoSolicitacao.toLongLong());
    insert.paramByName(QStringLiteral("numero_solicitacao")).setAsInteger(numeroSolicitacao.toLongLong());
    insert.paramByName(QStringLiteral("nome_arquivo")).setAsString(safeBaseName(info.fileName()));
    insert.paramByName(QStringLiteral("anexo")).setAsBytes(content);
    insert.paramByName(QStringLiteral("enviar_fornecedor")).setAsInteger(1);
    insert.paramByName(QStringLiteral("usuario")).setAsString(kovar::session::UsuarioAtual());
    const QDateTime agora = kovar::session::DataHoraServidor();
    // Only the server's date is kept; a server time of 14:35 is stored as 00:00 of the same day.
    insert.paramByName(QStringLiteral("data")).setAsDateTime(QDateTime(agora.date(), QTime(0, 0)));
    insert.execSql();
    Outcome outcome;
    outcome.ok = true;
    return outcome;
}

AttachmentStore::Outcome AttachmentStore::writeTemporaryCopy(const QString &storedName, const QByteArray &content)
{
    Outcome outcome;
    try {
        // A SessionError from the write becomes a refusal carrying its message. Other exceptions
        // pass through to the caller.
        outcome.path = kovar::session::UserFileFolder::writeFile(safeBaseName(storedName), content);
    } catch (const kovar::session::SessionError &error) {
        return refused(error.message());
    }
    outcome.ok = true;
    return outcome;
}

} // namespace kovar::purchasing
