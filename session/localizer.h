#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace kovar::session {

// The localizer of the grid and editor pack's own texts (captions of grid menus, editor buttons
// and the like). It reads an INI file in which each section is one language and each key one
// text; it stays inactive, and the pack keeps its built-in texts, until a file is loaded and
// activated.
class Localizer
{
public:
    // Reads the file's languages (sections, in file order). False when it cannot be read.
    bool loadFromFile(const QString &path);

    QStringList languages() const { return m_languages; }
    // Selects a language by its index in the file, counted from 0; clamped to the last one.
    void setLanguageIndex(int index);
    int languageIndex() const { return m_languageIndex; }

    void setActive(bool active) { m_active = active; }
    bool active() const { return m_active; }

    // The selected language's text for `key`, or `builtIn` when inactive or not translated.
    QString text(const QString &key, const QString &builtIn) const;

private:
    QStringList m_languages;
    QHash<QString, QHash<QString, QString>> m_texts; // language -> key -> text
    int m_languageIndex = 0;
    bool m_active = false;
};

} // namespace kovar::session
