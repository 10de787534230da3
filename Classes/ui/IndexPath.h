#pragma once

#include <QDebug>

// A row of a table screen: its section and its row within the section.
struct IndexPath {
    int section = 0;
    int row = 0;

    friend bool operator==(const IndexPath& a, const IndexPath& b) { return a.section == b.section && a.row == b.row; }
    friend bool operator!=(const IndexPath& a, const IndexPath& b) { return !(a == b); }
};

inline QDebug operator<<(QDebug debug, const IndexPath& indexPath) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "IndexPath(" << indexPath.section << ", " << indexPath.row << ")";
    return debug;
}
