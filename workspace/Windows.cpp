#include "Windows.h"

#include <algorithm>

namespace workspace {

namespace {
QList<WindowKind>& table() {
    static QList<WindowKind> kinds;
    return kinds;
}
} // namespace

void registerWindow(const WindowKind& kind) {
    for (WindowKind& k : table()) {
        if (k.caption == kind.caption) {
            k = kind;
            return;
        }
    }
    // Kept in the order the navigation bar shows them.
    auto at = std::upper_bound(
        table().begin(), table().end(), kind,
        [](const WindowKind& a, const WindowKind& b) { return a.position < b.position; });
    table().insert(at, kind);
}

void unregisterWindow(const QString& caption) {
    table().removeIf([&](const WindowKind& k) { return k.caption == caption; });
}

const QList<WindowKind>& registeredWindows() {
    return table();
}

const WindowKind* findWindow(const QString& caption) {
    for (const WindowKind& k : table())
        if (k.caption == caption)
            return &k;
    return nullptr;
}

} // namespace workspace
