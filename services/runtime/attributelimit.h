#pragma once

#include <QByteArray>

namespace kovar::soap {

// Counts the attributes (namespace declarations included) of every start tag of raw XML, in one
// pass and without parsing it. Qt's XML reader checks a tag's attributes for repeats pair by pair
// once the whole tag has arrived, so an answer with one element of a hundred thousand attributes
// would hold the thread for a minute before any check of ours could run: the count has to come
// first. Comments, CDATA sections, processing instructions and declarations are stepped over;
// a quote left open ends the scan, since the parser refuses such a document by itself.
class AttributeLimit
{
public:
    // The offset of the first start tag that has more than `maxAttributes` attributes, or -1.
    static qsizetype firstExcess(const QByteArray &xml, int maxAttributes);

private:
    static qsizetype skipPast(const QByteArray &xml, qsizetype from, const char *terminator);
    // Returns the offset just after the tag's '>' (or -1 at a quote left open) and counts in `count`.
    static qsizetype scanTag(const QByteArray &xml, qsizetype from, int &count);
};

} // namespace kovar::soap
