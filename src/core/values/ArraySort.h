#pragma once

#include <QList>
#include <QString>
#include <algorithm>
#include <numeric>
#include <vector>

// The platform's parallel sort: one array is sorted ascending and further arrays
// of the same length are reordered alongside it by the same permutation.
namespace ArraySort {

using Permutation = std::vector<qsizetype>;

// The stable permutation that sorts keys ascending by less(a, b).
template <class T, class Less>
Permutation SortPermutation(const QList<T>& keys, Less less) {
    Permutation order(size_t(keys.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return less(keys[a], keys[b]); });
    return order;
}

template <class T>
Permutation SortPermutation(const QList<T>& keys) {
    return SortPermutation(keys, [](const T& a, const T& b) { return a < b; });
}

// Reorders column so that element i becomes the element at order[i].
template <class T>
void ApplyPermutation(QList<T>& column, const Permutation& order) {
    Q_ASSERT(size_t(column.size()) == order.size());
    QList<T> sorted;
    sorted.reserve(column.size());
    for (qsizetype index : order)
        sorted.append(std::move(column[index]));
    column = std::move(sorted);
}

// Sorts keys ascending by less and reorders every further column alongside.
template <class K, class Less, class... Columns>
void SortWith(QList<K>& keys, Less less, Columns&... columns) {
    const Permutation order = SortPermutation(keys, less);
    ApplyPermutation(keys, order);
    (ApplyPermutation(columns, order), ...);
}

// Texts in ascending order without regard to letter case.
inline bool TextLess(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; }

}  // namespace ArraySort
