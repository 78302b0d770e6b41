#pragma once

#include "base/html_escape.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

// The one place that writes markup. Every text handed in is plain text from
// a hostile archive or from the organiser; it is escaped for where it goes.
// Tag and attribute names are the tool's own literals.
namespace report {

// Texts and attribute values are escaped by base's escaper (base/html_escape.h).
using base::escapeAttribute;
using base::escapeText;

// A relative URL of a file the tool wrote: every byte outside letters, digits
// and "-._~/" percent-encoded, so that no scheme or query can be formed.
std::string localUrl(std::string_view name);

class Html {
public:
    using Attribute = std::pair<std::string_view, std::string_view>;

    // A whole page: the doctype, the policy `contentSecurityPolicy`, the title
    // and the style. `body` is added by the calls below until `finish()`.
    Html(std::string_view title, std::string_view contentSecurityPolicy, std::string_view style);

    void open(std::string_view tag, std::initializer_list<Attribute> attributes = {});
    void close(std::string_view tag);
    // An element with text content, isolated from the text around it.
    void element(std::string_view tag, std::string_view text, std::initializer_list<Attribute> attributes = {});
    void text(std::string_view utf8);
    // A void element (img) or one with no content (video).
    void empty(std::string_view tag, std::initializer_list<Attribute> attributes);

    std::string finish();

private:
    void startTag(std::string_view tag, std::initializer_list<Attribute> attributes);

    std::string m_page;
};

} // namespace report
