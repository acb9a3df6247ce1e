/*
 * Loads an INI file's sections as languages in file order and keeps each section's keys and texts
 * in memory. text() then looks the key up in the selected language, falling back to the caller's
 * built-in text.
 */
#include "localizer.h"

#include <QFile>
#include <QSettings>

#include <algorithm>

namespace kovar::session {

bool Localizer::loadFromFile(const QString &path)
{
    if (!QFile::exists(path))
        return false;
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return false;
    // The tables are cleared before the raw read, so a file that fails to open leaves the
    // localizer empty and text() returns built-ins.
    m_languages.clear();
    m_texts.clear();
    // QSettings sorts groups; the file's own order decides the language index, so read it again.
    QFile raw(path);
    if (!raw.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!raw.atEnd()) {
        const QString line = QString::fromUtf8(raw.readLine()).trimmed();
        // Any trimmed line in brackets counts as a section, and its position sets the language
        // index.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            m_languages.append(line.mid(1, line.size() - 2));
    }
    for (const QString &language : std::as_const(m_languages)) {
        file.beginGroup(language);
        QHash<QString, QString> texts;
        for (const QString &key : file.childKeys())
            texts.insert(key, file.value(key).toString());
        file.endGroup();
        m_texts.insert(language, texts);
    }
    // This re-clamps the kept index to the new language count.
    setLanguageIndex(m_languageIndex);
    return true;
}

void Localizer::setLanguageIndex(int index)
{
    const int last = std::max(0, int(m_languages.size()) - 1);
    m_languageIndex = std::clamp(index, 0, last);
}

QString Localizer::text(const QString &key, const QString &builtIn) const
{
    if (!m_active || m_languages.isEmpty())
        return builtIn;
    const auto language = m_texts.constFind(m_languages.at(m_languageIndex));
    if (language == m_texts.constEnd())
        return builtIn;
    // A key missing from the language yields builtIn.
    return language->value(key, builtIn);
}

} // namespace kovar::session
