#pragma once

#include <QString>

#include <functional>

namespace kovar::ui {

// The texts that the grid and editor widgets show of their own (menu items, buttons, hints,
// dialog captions), each under a key. Until a source is installed every widget keeps its
// built-in Portuguese text; the session installs the translation file that it finds at start-up
// as the source. Widgets read their texts when they are built.
class PackTexts
{
public:
    using Source = std::function<QString(const QString &key, const QString &builtIn)>;

    // Installs the source of the texts; an empty one restores the built-in texts.
    static void setSource(Source source);
    static bool hasSource();

    // The text for `key`: the source's, or `builtIn` when there is none or it has no text.
    static QString text(const QString &key, const QString &builtIn);

    // The keys of the texts the widgets ask for.
    static constexpr const char *GridExport = "sdxGridExport";              // "Exportar..." (grid menu)
    static constexpr const char *GridExportCaption = "sdxGridExportCaption"; // "Exportar" (file dialog)
    static constexpr const char *GridExportFilter = "sdxGridExportFilter";   // "Arquivos CSV (*.csv)"
    static constexpr const char *DateEditCalendar = "sdxDateEditCalendar";   // calendar button hint
    static constexpr const char *CalendarPreviousMonth = "sdxCalendarPreviousMonth";
    static constexpr const char *CalendarNextMonth = "sdxCalendarNextMonth";
};

} // namespace kovar::ui
