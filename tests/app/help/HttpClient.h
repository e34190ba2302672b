#pragma once
// A small HTTP client on libcurl for the manual server's tests: the path is
// sent as given (no "." or ".." folding), the reply's status, content type,
// headers and body are kept.

#include <map>
#include <string>

namespace zentrel::test {

struct THttpReply {
    int Curl = 0;     // CURLcode; 0 when the exchange took place
    long Status = 0;  // HTTP status
    std::string ContentType;
    std::map<std::string, std::string> Headers;  // names in lower case
    std::string Body;
};

// Method "HEAD" asks without a body; others are sent as named.
THttpReply HttpRequest(const std::string& url, const std::string& method = "GET");

}  // namespace zentrel::test
