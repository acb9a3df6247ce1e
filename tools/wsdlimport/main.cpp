// kovar-wsdlimport: completes a SOAP binding's description file from the provider's WSDL.
//
//   kovar-wsdlimport [-o OUTPUT] DESCRIPTION.xml SERVICE.wsdl [SCHEMA.xsd ...]
//
// Reads the unit's description, the WSDL and any schema files it imports (given as files: the
// tool never fetches anything), adds the member lists, enumeration values, missing classes and
// operation signatures, checks that the result resolves, and writes it over the description (or
// to OUTPUT). What it did and what it could not map goes to standard error.

#include "wsdlschemaimporter.h"

#include <services/runtime/descriptionreader.h>
#include <services/runtime/descriptionwriter.h>
#include <services/runtime/soaperror.h>
#include <services/runtime/typecatalog.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <stdexcept>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return file.readAll();
}

int run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Completes a SOAP binding's description from the provider's WSDL."));
    parser.addHelpOption();
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write the description here instead of over the input."),
                                    QStringLiteral("file"));
    parser.addOption(output);
    parser.addPositionalArgument(QStringLiteral("description"), QStringLiteral("The unit's description file."));
    parser.addPositionalArgument(QStringLiteral("wsdl"), QStringLiteral("The WSDL and the schema files it imports."),
                                 QStringLiteral("wsdl [schema...]"));
    parser.process(arguments);
    const QStringList files = parser.positionalArguments();
    if (files.size() < 2)
        parser.showHelp(2);

    QTextStream err(stderr);
    const kovar::soap::BindingDescription description = kovar::soap::DescriptionReader::readFile(files.front());
    kovar::wsdlimport::WsdlSchemaImporter importer(description);
    for (const QString &path : files.mid(1))
        importer.addDocument(readFile(path), path);
    const kovar::soap::BindingDescription result = importer.result();
    kovar::soap::TypeCatalog::create(result.unit, result.types); // refuses a description that does not resolve
    for (const QString &note : importer.notes())
        err << note << '\n';

    const QString target = parser.isSet(output) ? parser.value(output) : files.front();
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(kovar::soap::DescriptionWriter::write(result)) < 0 || !file.commit())
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()).toStdString());
    err << "wrote " << target << '\n';
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kovar-wsdlimport"));
    try {
        return run(QCoreApplication::arguments());
    } catch (const std::exception &error) {
        QTextStream(stderr) << "kovar-wsdlimport: " << error.what() << '\n';
        return 1;
    }
}
