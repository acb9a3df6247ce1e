#pragma once

#include <QByteArray>
#include <QStringList>

namespace kovar::test {

// An XML document as lines that do not depend on prefixes, namespace declaration placement,
// attribute order or indentation: one line per element ("{uri}name" and its attributes, sorted),
// one per non-blank text. xsi:type values are resolved to "{uri}name". Two envelopes are the same
// document when their lines are equal.
QStringList canonicalXml(const QByteArray &xml);

} // namespace kovar::test
