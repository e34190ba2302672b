#pragma once
// A compiled PCRE2 pattern over UTF-16 text. Match gives the captured groups
// (group 0 the whole match; an unset group is a null text) or an empty list
// when the text does not match.

#include <QString>
#include <QStringList>
#include <memory>

namespace zentrel {

class TPcre2Pattern {
public:
    explicit TPcre2Pattern(const QString& pattern, bool ignoreCase = false);
    ~TPcre2Pattern();
    TPcre2Pattern(const TPcre2Pattern&) = delete;
    TPcre2Pattern& operator=(const TPcre2Pattern&) = delete;

    QStringList Match(const QString& text) const;

private:
    struct TCode;
    std::unique_ptr<TCode> FCode;
};

}  // namespace zentrel
