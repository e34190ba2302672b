#pragma once
// A function applied to every element of a vector or a matrix, giving a new
// one of the same shape (rows keep their own lengths).

#include <algorithm>
#include <vector>

namespace zentrel {

template <typename T, typename F>
std::vector<T> EachOf(const std::vector<T>& values, F f) {
    std::vector<T> result(values.size());
    std::transform(values.begin(), values.end(), result.begin(), f);
    return result;
}

template <typename T, typename F>
std::vector<std::vector<T>> EachOf(const std::vector<std::vector<T>>& rows, F f) {
    std::vector<std::vector<T>> result;
    result.reserve(rows.size());
    for (const std::vector<T>& row : rows) result.push_back(EachOf(row, f));
    return result;
}

}  // namespace zentrel
