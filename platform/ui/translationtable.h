#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <vector>

class QWidget;

namespace kovar::ui {

class LanguageDispatcher;

// One screen's translations: component texts (by objectName and property) and named strings, each
// in Portuguese, Spanish and English. A null text means the language has none: the component keeps
// the text it had when the table first touched it, and a string falls back to its Portuguese text.
class TranslationTable : public QObject
{
    Q_OBJECT

public:
    // Caption is the visible text of the component's kind (button and action text, group box and
    // menu title, window title); Hint is the tool tip. Any other name is taken as a Qt property.
    static inline const char *const Caption = "caption";
    static inline const char *const Hint = "hint";
    static inline const char *const Title = "title";

    explicit TranslationTable(QObject *parent = nullptr);

    void add(const QString &component, const QByteArray &property, const QString &portuguese,
             const QString &spanish = QString(), const QString &english = QString());
    void addString(const QString &id, const QString &portuguese, const QString &spanish = QString(),
                   const QString &english = QString());

    // The named string in the given language, or in the language last applied.
    QString string(const QString &id, int language) const;
    QString string(const QString &id) const { return string(id, m_language); }

    // Sets every listed component below `root` (root included) to its text in `language`.
    void apply(QWidget *root, int language);

    // Remembers the originals, translates `root` now to the dispatcher's language and again every
    // time the dispatcher changes language. A later call replaces the earlier binding.
    void attach(QWidget *root, LanguageDispatcher *dispatcher);

    int language() const { return m_language; }

private:
    struct Entry
    {
        QString component;
        QByteArray property;
        std::array<QString, 3> texts;
    };

    static QString textFor(const std::array<QString, 3> &texts, int language);
    static QByteArray qtProperty(const QObject *object, const QByteArray &property);
    QObject *find(QWidget *root, const QString &name) const;
    QString original(QObject *object, const QByteArray &qtName);

    std::vector<Entry> m_entries;
    QHash<QString, std::array<QString, 3>> m_strings;
    QHash<QPair<const QObject *, QByteArray>, QString> m_originals;
    QPointer<QWidget> m_root;
    QMetaObject::Connection m_connection;
    int m_language = 1;
};

} // namespace kovar::ui
