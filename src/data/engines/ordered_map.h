#pragma once

// A map that keeps its keys in the order in which they were first inserted, as the statistics walk
// their groups (armies, layouts, players, wars) in order of first appearance.

#include <QHash>
#include <QList>

#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

template <typename Key, typename Value>
class OrderedMap {
public:
    using Entry = std::pair<Key, Value>;

    // The value of the key, created as Value() at the end when the key is new.
    Value &operator[](const Key &key)
    {
        const auto it = m_index.constFind(key);
        if (it != m_index.cend())
            return m_entries[std::size_t(*it)].second;
        m_index.insert(key, qsizetype(m_entries.size()));
        m_entries.emplace_back(key, Value());
        return m_entries.back().second;
    }

    // The value of the key; nullptr when absent.
    const Value *find(const Key &key) const
    {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &m_entries[std::size_t(*it)].second;
    }
    bool contains(const Key &key) const { return m_index.contains(key); }

    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }
    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }

    bool operator==(const OrderedMap &other) const { return m_entries == other.m_entries; }

private:
    std::vector<Entry> m_entries;
    QHash<Key, qsizetype> m_index;
};

namespace ordered_map_detail {
template <typename T>
const T *addressOf(const T &item)
{
    return &item;
}
template <typename T>
const T *addressOf(const T *const &item)
{
    return item;
}
} // namespace ordered_map_detail

// The items (values or pointers to values) grouped by key, each group keeping the input order as
// pointers to the values, which must outlive the result.
template <typename Key, typename Range, typename KeyOf>
auto groupBy(const Range &items, KeyOf keyOf)
{
    using Item = std::remove_cvref_t<decltype(*ordered_map_detail::addressOf(*std::begin(items)))>;
    OrderedMap<Key, QList<const Item *>> groups;
    for (const auto &item : items) {
        const Item *p = ordered_map_detail::addressOf(item);
        groups[keyOf(*p)].append(p);
    }
    return groups;
}
