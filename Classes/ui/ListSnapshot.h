#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/NotificationCenter.h"

// The items of one list section as last read from the model, so that a table asking for a few
// painted rows reads (and sorts) the list once per reload rather than once per row. The copy is
// read again when the table counts the rows (the start of every reload) and whenever a
// notification was posted since it was read: every change of the model is announced, so a copy
// with no notification since is the list the model would give.
template <typename Items> class ListSnapshot {
public:
    using List = std::decay_t<std::invoke_result_t<Items&>>;

    explicit ListSnapshot(Items items)
        : m_items(std::move(items)) {}

    // The list read afresh.
    const List& reread() {
        m_list = m_items();
        m_readAt = NotificationCenter::defaultCenter().postCount();
        return *m_list;
    }
    // The list as read before, unless something was announced since.
    const List& current() {
        if (!m_list || m_readAt != NotificationCenter::defaultCenter().postCount())
            return reread();
        return *m_list;
    }

private:
    Items m_items;
    std::optional<List> m_list;
    std::uint64_t m_readAt = 0;
};
