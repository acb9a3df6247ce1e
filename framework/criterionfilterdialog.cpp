/*
 * Keeps one process-wide dialog factory in a function-local static, built on first use.
 * `setFactory` swaps in a new factory and returns the old one, so a caller can put it back later.
 */
#include "criterionfilterdialog.h"

namespace kovar::framework {

namespace {
CriterionFilterDialog::Factory &installedFactory()
{
    static CriterionFilterDialog::Factory factory;
    return factory;
}
} // namespace

CriterionFilterDialog::Factory CriterionFilterDialog::setFactory(Factory factory)
{
    Factory previous = std::move(installedFactory());
    installedFactory() = std::move(factory);
    return previous;
}

const CriterionFilterDialog::Factory &CriterionFilterDialog::factory()
{
    return installedFactory();
}

} // namespace kovar::framework
