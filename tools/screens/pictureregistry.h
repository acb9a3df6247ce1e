#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace kovar::screens {

class PictureContext;

// How one picture comes about: the scenario opens its screen on the demo data through the
// context, which waits for the data, saves the picture and closes the screen again.
using PictureScenario = std::function<void(PictureContext &)>;

// The named picture scenarios of kovar-screens. Each area registers its pictures in its own
// source file with a static PictureRegistry::Entry:
//
//     const PictureRegistry::Entry lotBrowser(QStringLiteral("lot_browser"), [](PictureContext &c) { ... });
//
// The picture is written as DIR/<name>.png; pictures are taken in the order of their names.
class PictureRegistry
{
public:
    struct Picture
    {
        QString name;
        PictureScenario scenario;
    };

    // Adds a picture at start-up (static initialisation of the area's file).
    struct Entry
    {
        Entry(const QString &name, PictureScenario scenario);
    };

    // Every registered picture, sorted by name.
    static QList<Picture> pictures();

private:
    static QList<Picture> &registered();
};

} // namespace kovar::screens
