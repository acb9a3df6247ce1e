#pragma once

#include "tdedadosparajson.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace kovar::json {

// A string list of mappings: unsorted, duplicate keys accepted, each entry owning its mapping
// object. Looking a key up finds its first entry; code that needs every field walks the list.
class MappingList
{
public:
    MappingList() = default;
    ~MappingList();
    MappingList(const MappingList &) = delete;
    MappingList &operator=(const MappingList &) = delete;

    void add(const QString &key, std::unique_ptr<TDeDadosParaJSON> mapping);
    int count() const { return int(m_entries.size()); }
    QString key(int index) const { return m_entries.at(index).first; }
    const TDeDadosParaJSON &mapping(int index) const { return *m_entries.at(index).second; }
    // The first entry with this key, -1 when there is none.
    int indexOf(const QString &key) const;

    // Frees every mapping object in list order, then empties the list.
    void release();

private:
    std::vector<std::pair<QString, std::unique_ptr<TDeDadosParaJSON>>> m_entries;
};

} // namespace kovar::json
