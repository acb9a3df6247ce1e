#include "pictureregistry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kovar::screens {

QList<PictureRegistry::Picture> &PictureRegistry::registered()
{
    // A function-local list: the areas' registrations run during static initialisation, in
    // an order the linker chooses.
    static QList<Picture> list;
    return list;
}

PictureRegistry::Entry::Entry(const QString &name, PictureScenario scenario)
{
    for (const Picture &picture : registered()) {
        if (picture.name == name) {
            // Two areas writing the same file would overwrite each other's picture.
            std::fprintf(stderr, "kovar-screens: the picture \"%s\" is registered twice\n", qPrintable(name));
            std::abort();
        }
    }
    registered().append({name, std::move(scenario)});
}

QList<PictureRegistry::Picture> PictureRegistry::pictures()
{
    QList<Picture> sorted = registered();
    std::sort(sorted.begin(), sorted.end(), [](const Picture &a, const Picture &b) { return a.name < b.name; });
    return sorted;
}

} // namespace kovar::screens
