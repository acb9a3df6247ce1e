#pragma once

#include <QIcon>

namespace kovar::ui {

// The tool-bar glyphs, drawn here so the module carries no artwork of its own.
class Glyphs
{
public:
    enum Glyph { New, Edit, Delete, Find, Filter, Print, Save, Exit, Add, View, Search, Close, Reopen };

    static QIcon icon(Glyph glyph);
};

} // namespace kovar::ui
