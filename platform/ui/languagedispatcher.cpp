/*
 * Stores the active language number and emits languageChanged only when a different number is set.
 */
#include "languagedispatcher.h"

namespace kovar::ui {

LanguageDispatcher::LanguageDispatcher(QObject *parent)
    : QObject(parent)
{
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    if (language == m_language)
        return;
    m_language = language;
    emit languageChanged(language);
}

} // namespace kovar::ui
