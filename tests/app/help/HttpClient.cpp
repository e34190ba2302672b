/*
 * Performs one blocking HTTP exchange through libcurl and gathers the answer in a single reply
 * object. That object is handed to both callbacks as their user pointer, so body chunks and header
 * lines fill it while the transfer runs. The content type is copied out of the collected headers
 * once the transfer has ended.
 */
#include "HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace zentrel::test {

namespace {

size_t CollectBody(char* data, size_t size, size_t count, void* reply) {
    static_cast<THttpReply*>(reply)->Body.append(data, size * count);
    return size * count;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* reply) {
    // The status line has no colon and is skipped. An empty value, "\r\n" after the colon, ends as
    // an empty string because npos + 1 is 0.
    const std::string line(data, size * count);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of("\r\n") + 1);
        static_cast<THttpReply*>(reply)->Headers[name] = value;
    }
    // libcurl aborts the transfer when a callback returns a count other than the bytes it was
    // given.
    return size * count;
}

}  // namespace

THttpReply HttpRequest(const std::string& url, const std::string& method) {
    THttpReply reply;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    if (method == "HEAD")
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    else if (method != "GET")
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
    reply.Curl = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.Status);
    reply.ContentType = reply.Headers["content-type"];
    curl_easy_cleanup(curl);
    return reply;
}

}  // namespace zentrel::test
