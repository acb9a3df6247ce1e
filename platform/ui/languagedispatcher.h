#pragma once

#include <QObject>

namespace kovar::ui {

// The module's language switch. Every screen's translation table listens to it and re-translates
// when the active language changes. The number is passed on as given: a value outside 1..3 leaves
// each screen with its original texts.
class LanguageDispatcher : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int activeLanguage READ activeLanguage WRITE setActiveLanguage NOTIFY languageChanged)

public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    explicit LanguageDispatcher(QObject *parent = nullptr);

    int activeLanguage() const { return m_language; }
    void setActiveLanguage(int language);

signals:
    void languageChanged(int language);

private:
    int m_language = Portuguese;
};

} // namespace kovar::ui
