/*
 * Finds each entry's component by object name below a root and maps its abstract property to a
 * real Qt property. It reads the object's untranslated text once as a fallback and writes the text
 * of the chosen language. attach repeats this whenever the dispatcher changes language.
 */
#include "translationtable.h"

#include "languagedispatcher.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QVariant>
#include <QWidget>

namespace kovar::ui {

TranslationTable::TranslationTable(QObject *parent)
    : QObject(parent)
{
}

void TranslationTable::add(const QString &component, const QByteArray &property, const QString &portuguese,
                           const QString &spanish, const QString &english)
{
    // Entries keep their order and duplicates, and apply runs them in order, so a later entry for
    // the same component and property wins.
    m_entries.push_back({component, property, {portuguese, spanish, english}});
}

void TranslationTable::addString(const QString &id, const QString &portuguese, const QString &spanish,
                                 const QString &english)
{
    // A second string with the same id replaces the first.
    m_strings.insert(id, {portuguese, spanish, english});
}

QString TranslationTable::textFor(const std::array<QString, 3> &texts, int language)
{
    // Languages outside 1 to 3 give a null text. string() then falls back to the Portuguese text
    // and apply() to the original.
    if (language < 1 || language > 3)
        return QString();
    return texts[language - 1];
}

QString TranslationTable::string(const QString &id, int language) const
{
    const auto it = m_strings.constFind(id);
    if (it == m_strings.constEnd())
        return QString();
    const QString text = textFor(*it, language);
    // Example: a string given only in Portuguese and asked for in language 3 finds a null English
    // text and returns the Portuguese one. An empty text that is not null is returned as it is.
    return text.isNull() ? (*it)[0] : text;
}

QByteArray TranslationTable::qtProperty(const QObject *object, const QByteArray &property)
{
    // Menus are top-level popup windows, so they are kept out here and get "title" below.
    const bool window = object->isWidgetType() && static_cast<const QWidget *>(object)->isWindow()
        && !qobject_cast<const QMenu *>(object);
    if (property == Hint)
        return QByteArrayLiteral("toolTip");
    if (property == Caption || property == Title) {
        // Grid columns and bands carry their own "caption".
        if (object->metaObject()->indexOfProperty("caption") >= 0)
            return QByteArrayLiteral("caption");
        if (window)
            return QByteArrayLiteral("windowTitle");
        if (qobject_cast<const QGroupBox *>(object) || qobject_cast<const QMenu *>(object))
            return QByteArrayLiteral("title");
        return QByteArrayLiteral("text");
    }
    // Any other name is used unchanged as the Qt property, for example "placeholderText".
    return property;
}

QObject *TranslationTable::find(QWidget *root, const QString &name) const
{
    if (root->objectName() == name)
        return root;
    // Only one object per name is translated: the root is checked first, then a single match among
    // its descendants.
    return root->findChild<QObject *>(name);
}

QString TranslationTable::original(QObject *object, const QByteArray &qtName)
{
    // The first read for an object and property is kept, so the text it had before any translation
    // remains the fallback for every later language.
    const auto key = qMakePair(static_cast<const QObject *>(object), qtName);
    auto it = m_originals.find(key);
    if (it == m_originals.end())
        it = m_originals.insert(key, object->property(qtName.constData()).toString());
    return *it;
}

void TranslationTable::apply(QWidget *root, int language)
{
    m_language = language;
    if (!root)
        return;
    for (const Entry &entry : m_entries) {
        QObject *object = find(root, entry.component);
        if (!object)
            continue;
        const QByteArray qtName = qtProperty(object, entry.property);
        const QString fallback = original(object, qtName);
        const QString text = textFor(entry.texts, language);
        object->setProperty(qtName.constData(), text.isNull() ? fallback : text);
    }
}

void TranslationTable::attach(QWidget *root, LanguageDispatcher *dispatcher)
{
    // Rebinding drops the connection to the previous dispatcher before the new root is taken.
    disconnect(m_connection);
    m_root = root;
    apply(root, LanguageDispatcher::Portuguese);  // remembers the originals before anything changes
    // Without a dispatcher the root stays in Portuguese, with the originals already cached.
    if (!dispatcher)
        return;
    apply(root, dispatcher->activeLanguage());
    // m_root is a QPointer, so after the root is destroyed a language change only updates
    // language().
    m_connection = connect(dispatcher, &LanguageDispatcher::languageChanged, this,
                           [this](int language) { apply(m_root, language); });
}

} // namespace kovar::ui
