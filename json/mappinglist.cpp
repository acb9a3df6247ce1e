/*
 * Keeps keyed mappings that the list owns: add appends even when the key is already present, and
 * indexOf scans from the front.
 */
#include "mappinglist.h"

namespace kovar::json {

MappingList::~MappingList()
{
    release();
}

void MappingList::add(const QString &key, std::unique_ptr<TDeDadosParaJSON> mapping)
{
    m_entries.emplace_back(key, std::move(mapping));
}

int MappingList::indexOf(const QString &key) const
{
    for (int i = 0; i < count(); ++i) {
        // The comparison is exact and case-sensitive, and the first match wins.
        if (m_entries.at(i).first == key)
            return i;
    }
    return -1;
}

void MappingList::release()
{
    // Frees mappings front to back before clearing the vector.
    for (auto &entry : m_entries)
        entry.second.reset();
    m_entries.clear();
}

} // namespace kovar::json
