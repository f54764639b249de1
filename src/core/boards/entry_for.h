#pragma once

#include <vector>

namespace kestrove::Boards {

// The entry whose id() is `key`, made by `make` when none is there yet. Entries keep the order in
// which their keys first came up, so a stable sort leaves ties in that order.
template <class Entry, class Key, class Make> Entry& entryFor(std::vector<Entry>& entries, const Key& key, Make make)
{
    for (Entry& entry : entries) {
        if (entry.id() == key)
            return entry;
    }
    return entries.emplace_back(make());
}

} // namespace kestrove::Boards
