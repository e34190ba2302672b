/*
 * Compiles a pattern once in the constructor and runs it on each Match call, turning the offsets
 * PCRE2 reports into pieces of the searched text. The compiled code sits behind FCode, so users of
 * the header need no pcre2.h.
 */
#include "fcs/Pcre2Pattern.h"

// Must stand before pcre2.h, which maps the unsuffixed names to functions of this width; 16 bits
// is the code unit of a QString.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "platform/Exceptions.h"

namespace zentrel {

// The patterns are plain ASCII, so the text is matched code unit by code
// unit: no UTF mode, and any UTF-16 text (even a broken one) is safe input.
struct TPcre2Pattern::TCode {
    pcre2_code* code = nullptr;
    ~TCode() { pcre2_code_free(code); }
};

TPcre2Pattern::TPcre2Pattern(const QString& pattern, bool ignoreCase) : FCode(new TCode) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    FCode->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), pattern.size(),
                                ignoreCase ? PCRE2_CASELESS : 0, &error, &offset, nullptr);
    if (!FCode->code) throw Exception(QStringLiteral("Bad pattern: ") + pattern);
}

// Defaulted here, where TCode is complete, because unique_ptr needs the full type to delete it.
TPcre2Pattern::~TPcre2Pattern() = default;

QStringList TPcre2Pattern::Match(const QString& text) const {
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(FCode->code, nullptr), &pcre2_match_data_free);
    int found = pcre2_match(FCode->code, reinterpret_cast<PCRE2_SPTR>(text.utf16()), text.size(),
                            0, 0, data.get(), nullptr);
    if (found <= 0) return {};
    // The count comes from the pattern, not from the match, so the list has the same length for
    // each match: (a)|(b) on "xb" gives "b", null, "b".
    uint32_t groups = pcre2_get_ovector_count(data.get());
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data.get());
    QStringList result;
    for (uint32_t g = 0; g < groups; ++g) {
        if (vector[2 * g] == PCRE2_UNSET)
            result.append(QString());
        else
            result.append(text.mid(static_cast<qsizetype>(vector[2 * g]),
                                   static_cast<qsizetype>(vector[2 * g + 1] - vector[2 * g])));
    }
    return result;
}

}  // namespace zentrel
