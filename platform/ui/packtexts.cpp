/*
 * Holds one process-wide text source in a function-local static and sends every widget text lookup
 * through it, falling back to the built-in text.
 */
#include "packtexts.h"

namespace kovar::ui {

namespace {

PackTexts::Source &installedSource()
{
    static PackTexts::Source source;
    return source;
}

} // namespace

void PackTexts::setSource(Source source)
{
    installedSource() = std::move(source);
}

bool PackTexts::hasSource()
{
    return static_cast<bool>(installedSource());
}

QString PackTexts::text(const QString &key, const QString &builtIn)
{
    const Source &source = installedSource();
    if (!source)
        return builtIn;
    const QString translated = source(key, builtIn);
    // An empty translation counts as no text, so the built-in one shows.
    return translated.isEmpty() ? builtIn : translated;
}

} // namespace kovar::ui
