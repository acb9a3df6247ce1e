/*
 * Reports where raw XML first has a start tag with too many attributes. firstExcess jumps from one
 * '<' to the next and lets skipPast step over comments, CDATA, processing instructions,
 * declarations and end tags. Each start tag goes to scanTag to be counted. Any unfinished
 * construct ends the search with -1.
 */
#include "attributelimit.h"

namespace kovar::soap {

qsizetype AttributeLimit::skipPast(const QByteArray &xml, qsizetype from, const char *terminator)
{
    const qsizetype found = xml.indexOf(terminator, from);
    // The offset just past the terminator: "-->" found at 20 gives 23.
    return found < 0 ? -1 : found + qsizetype(qstrlen(terminator));
}

qsizetype AttributeLimit::scanTag(const QByteArray &xml, qsizetype from, int &count)
{
    count = 0;
    // Holds the quote that opened a value, so '=' and '>' inside title="a>b" are neither counted
    // nor taken as the tag's end; the other quote kind does not close it.
    char quote = 0;
    for (qsizetype i = from; i < xml.size(); ++i) {
        const char c = xml.at(i);
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '=') {
            ++count; // outside a value, '=' only joins an attribute's name to its value
        } else if (c == '>') {
            return i + 1;
        }
    }
    return -1;
}

qsizetype AttributeLimit::firstExcess(const QByteArray &xml, int maxAttributes)
{
    const auto startsAt = [&xml](qsizetype at, const char *text) { return QByteArrayView(xml).sliced(at).startsWith(text); };
    qsizetype i = xml.indexOf('<');
    while (i >= 0 && i + 1 < xml.size()) {
        const char next = xml.at(i + 1);
        qsizetype after = -1;
        // The comment and CDATA openers are tested before the general '!' case, which would end
        // them at their first '>'.
        if (startsAt(i, "<!--"))
            after = skipPast(xml, i + 4, "-->");
        else if (startsAt(i, "<![CDATA["))
            after = skipPast(xml, i + 9, "]]>");
        else if (next == '?')
            after = skipPast(xml, i + 2, "?>");
        else if (next == '!' || next == '/')
            after = skipPast(xml, i + 2, ">");
        else {
            int count = 0;
            after = scanTag(xml, i + 1, count);
            if (count > maxAttributes)
                return i;
        }
        if (after < 0)
            return -1;
        i = xml.indexOf('<', after);
    }
    return -1;
}

} // namespace kovar::soap
