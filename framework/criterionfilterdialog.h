#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace kovar::db {
class Query;
}

namespace kovar::framework {

// What the list screen needs of its filter dialog: the dialog's own criterion rows, the filter
// run on the screen's main query, and whether the user confirmed it. The filter dialog implements
// this and registers a factory; the list screen creates one dialog per use through it.
class CriterionFilterDialog
{
public:
    virtual ~CriterionFilterDialog() = default;

    // The dialog's criterion rows (conector, campo, operador, valor1, valor2).
    virtual kovar::db::Query &Q_Criterio() = 0;
    // Lets the user edit the criterion and applies it to `table`'s statement.
    virtual void Filtro(kovar::db::Query &table) = 0;
    // True when the user confirmed the filter.
    virtual bool OK() const = 0;

    // Creates the dialog owned by `owner`; the list screen releases it after one use.
    using Factory = std::function<std::unique_ptr<CriterionFilterDialog>(QWidget *owner)>;
    // Returns the factory installed before; none leaves the filter command without a dialog.
    static Factory setFactory(Factory factory);
    static const Factory &factory();
};

} // namespace kovar::framework
