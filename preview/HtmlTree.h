#pragma once

#include <QByteArrayView>

#include <gumbo.h>

#include <memory>

namespace korvane {

// A text parsed as a browser parses it, by the HTML5 parsing algorithm (gumbo): whatever the text,
// a document with html, head and body, every element closed and nested as a browser nests it, and
// character references read.
//
// The tree may be as deep as the text makes it, so it is freed without recursion: every block the
// parser takes is known here and freed at once, not through the parser's own recursive destroy.
class HtmlTree {
public:
    explicit HtmlTree(QByteArrayView utf8);
    ~HtmlTree();
    HtmlTree(const HtmlTree&) = delete;
    HtmlTree& operator=(const HtmlTree&) = delete;

    // The <html> element.
    const GumboNode* root() const { return m_output->root; }

private:
    struct Allocations;
    std::unique_ptr<Allocations> m_allocations;
    GumboOutput* m_output = nullptr;
};

} // namespace korvane
