/*
 * Builds per-parameter keyword names in one allocation: the digits go backwards into a small
 * buffer and are copied out reversed.
 */
#include "fcs/KeywordAccess.h"

namespace zentrel {

QString TKeywordAccess::ParKeyName(int n, QStringView suffix) {
    char16_t digits[12];
    int length = 0;
    // With n = 11 this stores '2' then '1', read back as "$P12"; the length test makes n = -1 give
    // a single '0'.
    for (uint32_t number = static_cast<uint32_t>(n) + 1; number > 0 || length == 0; number /= 10)
        digits[length++] = static_cast<char16_t>(u'0' + number % 10);
    QString key(2 + length + suffix.size(), Qt::Uninitialized);
    QChar* out = key.data();
    *out++ = u'$';
    *out++ = u'P';
    while (length > 0) *out++ = digits[--length];
    std::copy(suffix.begin(), suffix.end(), out);
    return key;
}

}  // namespace zentrel
